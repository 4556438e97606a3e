// The program's loop with a map open asks for no frame while nothing
// moves: once the opening has made its titles' pictures, with a node
// selected (its tool bars up), with the node's title in editing (only the
// caret's blink draws, at its own pace) and after a tap on empty canvas put
// the tool bars away, 300 idle frames of the loop draw no marked frame
// beyond the blink's and keep the slow pace (no activity mark). The same
// after a tap on empty canvas in a larger laid-out map, while its titles'
// pictures are still to be made. The program is started for real with a
// generated map on its command line and driven through the window
// callbacks.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../SettleQuiet.h"
#include "LaunchedMap.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/RWindowCallbacks.h"
#include "app/VevoMapView.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RFrameDamage.h"
#include "render/RPngWriter.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using launched_map::g_now;
using launched_map::StartOnMap;
using launched_map::Tick;
using launched_map::TickUntil;

void Click(GLFWwindow* window, double x, double y) {
  glfwSetCursorPos(window, x, y);
  Main_OnCursorPos(window, x, y);
  Tick();
  Main_OnMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
  Tick();
  Main_OnMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
  Tick();
}

// What 300 idle frames did.
struct IdleFrames {
  int marked = 0;        // drawn because something asked for them
  int64_t elapsed = 0;   // clock time they took
  bool activity = false; // the activity mark was renewed (the fast pace)
};

IdleFrames RunIdleFrames() {
  IdleFrames result;
  const int64_t activity = RInput::GetLastActivity();
  const int64_t start = g_now;
  for (int i = 0; i < 300; ++i) {
    if (Tick() && Main_GetLastMarkedDrawTime() == g_now) ++result.marked;
  }
  result.elapsed = g_now - start;
  result.activity = RInput::GetLastActivity() != activity;
  return result;
}

// Frames until the moves and fades the last step began (a picture's draw
// among them) have ended.
bool Settle() { return SettleQuiet(g_now, Tick); }

bool Settled(const RGUIControl* c) { return !c->bNeedsLayout && !launched_map::Moving(c); }

void Shoot(GLFWwindow* window, const char* name) {
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  RFrameDamage::Mark();
  Tick();
  ImageProbe::Picture picture = ImageProbe::ReadFramebuffer(width, height);
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  const std::string shot = TestEnv::ArtifactDir() + "/IdleMap_" + name + ".png";
  WritePngFile(RStringUtils::ToUTF16(shot), picture.width, picture.height, 4, picture.rgba.data(),
               0);
}

// The nodes whose titles show their pictures.
int TitlesWithPictures(RGUIVevoMapEditor* editor) {
  int shown = 0;
  std::vector<RGUIVevoMapNode*> stack = editor->GetTopLevelNodesInOrder();
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
    RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(node);
    if (title && title->IsScrollContainer() && static_cast<RGUIPanel*>(title)->IsSnapshotShown())
      ++shown;
  }
  return shown;
}

// Both corner bars have ended their moves, open or folded away.
bool BarsAtRest(RGUICornerToolBar* bar1, RGUICornerToolBar* bar2, bool open) {
  for (RGUICornerToolBar* bar : {bar1, bar2}) {
    const RGUIControl* h = bar->GetHorizontalBar();
    const RGUIControl* v = bar->GetVerticalBar();
    if (bar->IsExpanded() != open || !Settled(h) || !Settled(v) || (h->iWidth > 0) != open)
      return false;
  }
  return true;
}

TEST(IdleMap, ASelectedNodeAnEditedTitleAndATapOnEmptyCanvasAskForNoFrames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string map = launched_map::WriteMap("Idle", 40, launched_map::Placement::kOneSpot);
  ASSERT_FALSE(map.empty());
  // The map opens in the editor.
  RGUIVevoMapEditor* editor = StartOnMap(map);
  ASSERT_NE(editor, nullptr);
  GLFWwindow* window = GetMainWindow();
  RGUIVevoMapNode* root = editor->GetTopLevelNodesInOrder().front();
  RGUICornerToolBar* bar1 = editor->pCornerBar1;
  RGUICornerToolBar* bar2 = editor->pCornerBar2;
  ASSERT_NE(bar1, nullptr);
  ASSERT_NE(bar2, nullptr);
  // The opening's own moves end.
  ASSERT_TRUE(TickUntil([&] { return Settled(editor->GetCanvas()); }));
  for (int i = 0; i < 120; ++i) Tick();
  // The titles' pictures queued by the opening are made. A title box is
  // laid out by its node, never by a tick of its own: its picture waited
  // for a layout until it was given up, and the title drew live for good.
  EXPECT_TRUE(TickUntil([&] { return TitlesWithPictures(editor) > 0; }));
  // The rest are made or wait for their titles' next draw, and the
  // progress strip of their making closes and goes.
  ASSERT_TRUE(TickUntil([] {
    return !HasRunningSnapshots() && !IsSnapshotWatcherRunning() &&
           GetDockedSlideIns().empty() && GetPendingDeletionCount() == 0;
  }));
  Tick();
  {
    const IdleFrames idle = RunIdleFrames();
    EXPECT_EQ(idle.marked, 0);
    EXPECT_FALSE(idle.activity);
  }

  // A tap on the root's title: it is selected and its tool bars open.
  const RRectF r = root->GetScreenRect(true, false);
  const double x = (r.left + r.right) / 2;
  const double y = (r.top + r.bottom) / 2;
  Click(window, x, y);
  // The map's nodes lie on one another: the tap selects the top one.
  ASSERT_TRUE(TickUntil([&] { return editor->pSelectedNode != nullptr; }));
  ASSERT_TRUE(bar1->IsExpanded());
  ASSERT_TRUE(TickUntil([&] { return BarsAtRest(bar1, bar2, true); }));
  Shoot(window, "selected");
  ASSERT_TRUE(Settle());
  {
    SCOPED_TRACE("a node selected");
    const IdleFrames idle = RunIdleFrames();
    EXPECT_EQ(idle.marked, 0);
    EXPECT_FALSE(idle.activity);
  }

  // A double tap on its title: the title is in editing, its caret blinks.
  RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(editor->pSelectedNode);
  ASSERT_NE(title, nullptr);
  {
    const RRectF t = title->GetScreenRect(true, false);
    const double tx = (t.left + t.right) / 2;
    const double ty = (t.top + t.bottom) / 2;
    glfwSetCursorPos(window, tx, ty);
    Main_OnCursorPos(window, tx, ty);
    // By the time the program handles the taps the pointer has moved on
    // (a hand that moves right after, a loaded machine, another client on
    // the display): the taps lie where it was reported last.
    glfwSetCursorPos(window, 5, 5);
    for (int i = 0; i < 2; ++i) {
      Main_OnMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
      Main_OnMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }
  }
  RGUIVevoMapNode* tapped = editor->pSelectedNode;
  ASSERT_TRUE(TickUntil([&] { return IsControlAlive(title) && title->bActivated; }))
      << "title alive " << IsControlAlive(title) << ", the tapped node selected "
      << (editor->pSelectedNode == tapped) << ", activated control of type "
      << (GetActivatedControl() ? GetActivatedControl()->ctControlType : -1);
  for (int i = 0; i < 120; ++i) Tick();
  Shoot(window, "editing");
  {
    SCOPED_TRACE("its title in editing");
    const IdleFrames idle = RunIdleFrames();
    // The caret's blink: a frame every 300 ms, no more.
    EXPECT_GE(idle.marked, 1);
    EXPECT_LE(idle.marked, idle.elapsed / 300 + 1);
    EXPECT_FALSE(idle.activity);
  }

  // A tap on empty canvas: the selection and the tool bars go.
  Click(window, 20, r.bottom + 150);
  Shoot(window, "deselected");
  ASSERT_TRUE(Settle());
  {
    SCOPED_TRACE("after a tap on empty canvas");
    const IdleFrames idle = RunIdleFrames();
    EXPECT_EQ(idle.marked, 0);
    EXPECT_FALSE(idle.activity);
  }
}

// A larger map laid out from its root, a node selected by a tap and a tap
// on empty canvas right after its bars came up: once the bars have folded
// away and the fades have ended, the loop marks no frame, though pictures
// of the titles are still being waited for or made.
TEST(IdleMapTap, ATapOnEmptyCanvasOfALargerMapAsksForNoFramesOnceItsMovesEnd) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string map =
      launched_map::WriteMap("Idle", 300, launched_map::Placement::kFromRoot);
  ASSERT_FALSE(map.empty());
  RGUIVevoMapEditor* editor = StartOnMap(map);
  ASSERT_NE(editor, nullptr);
  GLFWwindow* window = GetMainWindow();
  RGUICornerToolBar* bar1 = editor->pCornerBar1;
  RGUICornerToolBar* bar2 = editor->pCornerBar2;
  ASSERT_NE(bar1, nullptr);
  ASSERT_NE(bar2, nullptr);
  ASSERT_TRUE(TickUntil([&] { return Settled(editor->GetCanvas()); }));
  ASSERT_TRUE(Settle());
  Shoot(window, "tap_open");

  // A tap on the root selects it and brings its bars up.
  RGUIVevoMapNode* root = editor->GetTopLevelNodesInOrder().front();
  const RRectF r = root->GetScreenRect(true, false);
  Click(window, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_TRUE(TickUntil([&] { return editor->pSelectedNode != nullptr; }));
  ASSERT_TRUE(TickUntil([&] { return BarsAtRest(bar1, bar2, true); }));

  // A tap on empty canvas: the selection goes, the bars fold away and the
  // fades end.
  int width = 0, height = 0;
  glfwGetWindowSize(window, &width, &height);
  Click(window, 20, height - 60);
  ASSERT_TRUE(TickUntil([&] {
    return editor->pSelectedNode == nullptr && BarsAtRest(bar1, bar2, false);
  }));
  // The fades step at their own pace, each asking for its next frame at
  // its time: once none asks, they have ended.
  ASSERT_TRUE(TickUntil([] { return RFrameDamage::GetRequestTime() == 0; }));
  const IdleFrames idle = RunIdleFrames();
  Shoot(window, "tap_deselected");
  EXPECT_EQ(idle.marked, 0);
  EXPECT_FALSE(idle.activity);
}

}  // namespace
