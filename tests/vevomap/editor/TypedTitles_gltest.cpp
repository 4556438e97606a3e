// Titles typed on new nodes, Day and Night: Ctrl+Insert and Ctrl+Enter
// make the nodes, the characters come through the window callbacks and the
// input ring, editing ends as a user ends it (the next node, Escape, a tap
// on the canvas), and frames run as the program runs them, with the
// program's snapshot step before each drawing. Each title at rest must
// look as it does in the same map saved and opened again: its whole text,
// in its box's middle, no scroll bar. The sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/RApp.h"
#include "app/RWindowCallbacks.h"
#include "bench/BenchMaps.h"
#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapEditorUi.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kWhite(255, 255, 255, 255);
constexpr int kTitleSignificance = 1;
// Titles typed into one map: as many as the sheet shows beside their root.
constexpr int kTitlesPerMap = 8;
constexpr int kLongestTitle = 40;

// The title of n characters: words and figures, never a space at its end.
std::u16string TitleText(int n) {
  static const std::u16string kWords =
      u"Item 5.6 plan for the quarterly review of goals, budget and team";
  std::u16string title = kWords.substr(0, size_t(n));
  if (title.back() == u' ') title.back() = u'x';
  return title;
}

class TypedTitlesGlTest : public SheetHarness {
 protected:
  TypedTitlesGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/ScrollBars/Default",
                                            u"GUI/ScrollBars/Mobile", u"Icons/Colored"}));
    BenchMaps::InstallOnce();
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    // The program's frame step over the panel snapshots; the sheet's own
    // application stays the one the input ring serves.
    program = std::make_unique<VevoMapApp>();
    RAppInterface::Register(&app);
    folder = TestEnv::MakeTempDir("typed-titles");
    // The records as the program routes them: the top layer (a title being
    // typed into) first, then the editor.
    app.onEvent = [this](const RInputEvent& event) {
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top) || !top->bVisible) continue;
        RGUIControl* parent = top->GetParent();
        RRectF rect = parent ? parent->GetScreenRect(true, false) : Sheet();
        const float scale = parent ? parent->fScreenScale : 1.0f;
        if (top->HandleInput(rect, scale > 0 ? scale : 1.0f, &event, true)) return;
      }
      RRectF rect = Sheet();
      if (editor && IsControlAlive(editor)) editor->HandleInput(rect, 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    SheetHarness::TearDown();
    program.reset();
    RAppInterface::Register(nullptr);
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor covering the sheet, in edit mode, for the map
  // at path; with a root node when the map is new.
  void NewEditor(const std::u16string& path, bool open) {
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    if (open) {
      BenchMaps::KeepJobs();
      ASSERT_TRUE(editor->OpenFile(path, true));
      ASSERT_EQ(BenchMaps::RunStartedJob(), RProcessInterface::kFinished);
    } else {
      editor->SetDocumentPath(path);
    }
    editor->ShowEditor(0, 0, 0, nullptr);
    editor->EnterEditMode();
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    if (!open) {
      ASSERT_NE(editor->CreateNode(u"Titles", 40, 380, false), nullptr);
    }
    Frames(30);
  }
  RGUIVevoMapNode* Top() const {
    const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
    return tops.empty() ? nullptr : tops.front();
  }

  // One frame as the program runs it: the input ring and the posts, the
  // tick; drawn with the snapshot step before the drawing when asked.
  void Frames(int count, bool draw = false) {
    for (int i = 0; i < count; ++i) {
      RInput::DispatchPending(&app);
      Settle(1);
      if (draw) Draw();
    }
  }
  Picture Draw() {
    program->ProcessPanelSnapshots();
    return DrawSheet({}, 1);
  }
  // Frames drawn until no title waits for its snapshot and two frames in a
  // row agree (the fades ended); the picture of the last. A minute of
  // frames is the bound only a failure reaches.
  Picture DrawnAtRest() {
    Picture last = Draw();
    const int64_t until = RAppClock::GetFrameTime() + 60000;
    while (RAppClock::GetFrameTime() < until) {
      Frames(1);
      Picture now = Draw();
      const bool same = now.rgba == last.rgba;
      last = std::move(now);
      if (same && GetPendingSnapshotCount() == 0) return last;
    }
    ADD_FAILURE() << "the map did not come to rest";
    return last;
  }

  static void Key(int key, int mods) {
    Main_OnKey(nullptr, key, 0, GLFW_PRESS, mods);
    Main_OnKey(nullptr, key, 0, GLFW_RELEASE, mods);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      Main_OnChar(nullptr, c);
      Frames(1);
    }
  }
  void Tap(float x, float y) {
    for (const uint32_t message : {513u, 514u}) {
      RInputEvent e;
      e.uMessage = message;
      e.fX = e.fRawX = x;
      e.fY = e.fRawY = y;
      e.bHasPosition = true;
      e.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(e));
      Frames(1);
    }
  }

  static RGUIEditTextMultiline* TitleOf(RGUIVevoMapNode* node) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* item = node->GetChild(i);
      if (item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      auto* box = dynamic_cast<RGUIEditTextMultiline*>(item->GetChild(0));
      if (box && box->GetSignificance() == kTitleSignificance) return box;
    }
    return nullptr;
  }
  bool OnSheet(const RRectF& r) const {
    return r.left >= 0 && r.top >= 0 && r.right <= float(sheetWidth) &&
           r.bottom <= float(sheetHeight);
  }
  // How far the title's ink (pixels of its text colour) reaches right of
  // its rectangle's centre; -1e9 without ink. A bar over the text's end
  // hides the last letter.
  static float InkReach(const Picture& p, RGUIEditTextMultiline* title, const RRectF& r) {
    const RColorRGBA ink = title->GetTextColor();
    int right = -1;
    for (int y = int(r.top); y < int(r.bottom); ++y) {
      for (int x = int(r.left); x < int(r.right); ++x) {
        if (Distance(p.At(x, y), ink) <= 60) right = std::max(right, x);
      }
    }
    return right < 0 ? -1e9f : float(right) - (r.left + r.right) / 2;
  }
  // How far the middle of the title's ink lies below its rectangle's
  // middle; 1e9 without ink. A box scrolled off its top margin shows its
  // text high.
  static float InkDrop(const Picture& p, RGUIEditTextMultiline* title, const RRectF& r) {
    const RColorRGBA ink = title->GetTextColor();
    int top = -1;
    int bottom = -1;
    for (int y = int(r.top); y < int(r.bottom); ++y) {
      for (int x = int(r.left); x < int(r.right); ++x) {
        if (Distance(p.At(x, y), ink) > 60) continue;
        if (top < 0) top = y;
        bottom = y;
      }
    }
    return top < 0 ? 1e9f : (float(top + bottom) - (r.top + r.bottom)) / 2;
  }
  static bool ShowsBar(RGUIEditTextMultiline* title) {
    return title->HasScrollBars() && title->GetVerticalScrollBar()->bVisible;
  }
  // The root's title, then its sub-nodes' in order.
  static std::vector<RGUIEditTextMultiline*> Titles(RGUIVevoMapNode* top) {
    std::vector<RGUIEditTextMultiline*> titles{TitleOf(top)};
    for (int i = 0; i < top->GetSubNodeCount(); ++i) titles.push_back(TitleOf(top->GetSubNode(i)));
    return titles;
  }

  std::unique_ptr<VevoMapApp> program;
  std::string folder;
  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(TypedTitlesGlTest, ATypedTitleAtRestLooksAsItDoesInTheReopenedMap) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    for (int first = 1; first <= kLongestTitle; first += kTitlesPerMap) {
      const int last = std::min(kLongestTitle, first + kTitlesPerMap - 1);
      SCOPED_TRACE("titles of " + std::to_string(first) + " to " + std::to_string(last));
      const std::u16string path = RStringUtils::ToUTF16(folder + "/Typed_" + name + "_" +
                                                        std::to_string(first) + ".nodl");
      NewEditor(path, false);
      RGUIVevoMapNode* top = Top();
      ASSERT_NE(top, nullptr);
      // Sub-nodes listed to the right, close together, so that all show.
      top->eSubNodeLayout = 1;
      top->eSubNodeLayoutDirection = 4;
      top->fSubNodeLayoutSpacing = 6;
      // The root chosen by a tap, its first sub-node made with Ctrl+Insert;
      // each later one with Ctrl+Enter from the title being typed.
      const RRectF rootRect = top->GetScreenRect(true, false);
      Tap(rootRect.left + 10, (rootRect.top + rootRect.bottom) / 2);
      for (int n = first; n <= last; ++n) {
        Key(n == first ? GLFW_KEY_INSERT : GLFW_KEY_ENTER, GLFW_MOD_CONTROL);
        Frames(3);
        Type(TitleText(n));
        Frames(2);
      }
      ASSERT_EQ(top->GetSubNodeCount(), last - first + 1);
      // The last title is left with Escape, or a tap on the empty canvas.
      if ((first / kTitlesPerMap) % 2 == 0)
        Key(GLFW_KEY_ESCAPE, 0);
      else
        Tap(float(sheetWidth) - 200, 120);
      Frames(30);
      ASSERT_EQ(GetActivatedControl(), nullptr);
      const Picture typed = DrawnAtRest();
      struct Seen {
        std::u16string text;
        RRectF rect;
      };
      std::vector<Seen> seen;
      std::vector<float> reach;
      std::vector<float> drop;
      for (RGUIEditTextMultiline* title : Titles(top)) {
        ASSERT_NE(title, nullptr);
        seen.push_back({title->GetText(), title->GetScreenRect(true, false)});
        EXPECT_FALSE(ShowsBar(title)) << RStringUtils::ToUTF8(seen.back().text);
        reach.push_back(InkReach(typed, title, seen.back().rect));
        drop.push_back(InkDrop(typed, title, seen.back().rect));
      }
      for (int n = first; n <= last; ++n) EXPECT_EQ(seen[size_t(n - first + 1)].text, TitleText(n));
      ASSERT_TRUE(BenchMaps::SaveNodl(editor, path));

      NewEditor(path, true);
      top = Top();
      ASSERT_NE(top, nullptr);
      const std::vector<RGUIEditTextMultiline*> read = Titles(top);
      ASSERT_EQ(read.size(), seen.size());
      const Picture reopened = DrawnAtRest();
      if (first == 1) {
        Save(typed, "TypedTitles_Typed_" + name);
        Save(reopened, "TypedTitles_Reopened_" + name);
      }
      for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_NE(read[i], nullptr);
        SCOPED_TRACE(RStringUtils::ToUTF8(seen[i].text));
        EXPECT_EQ(std::u16string(read[i]->GetText()), seen[i].text);
        const RRectF r = read[i]->GetScreenRect(true, false);
        ASSERT_TRUE(OnSheet(r) && OnSheet(seen[i].rect)) << "off the sheet";
        // The whole text shows in both, to its last letter; a new title
        // keeps inner margins that a title read from a file does not, and
        // both centre their text.
        const float readReach = InkReach(reopened, read[i], r);
        EXPECT_GT(readReach, -1e8f);
        EXPECT_NEAR(reach[i], readReach, 2.5f);
        // Upright too: each shows its text in its box's middle.
        EXPECT_NEAR(drop[i], InkDrop(reopened, read[i], r), 1.0f);
      }
    }
  }
}

}  // namespace
