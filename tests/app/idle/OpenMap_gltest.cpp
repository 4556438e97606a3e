// A map opened at launch shows first as it ends: no frame draws it while
// its nodes still take their sizes, its layout still moves them, its lines
// are still being placed or its view still zooms to fit. The map was saved
// by a process that sized its nodes otherwise (as a map from another screen
// is), so the program sizes, lays out and fits it anew. Each node is built
// once, at the size its content gives it, and each line once, between its
// nodes so sized; the frames that fade controls in over the finished map
// copy the map rather than draw it. The program is started
// for real with the map on its command line.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LaunchedMap.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/VevoMapView.h"
#include "foundation/RFramePhases.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "render/RFrameDamage.h"
#include "render/RPngWriter.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapDrawing.h"

namespace {

using launched_map::Moving;
using launched_map::Tick;

// What of the map is not yet as it ends; empty when nothing.
std::string Unfinished(RGUIVevoMapEditor* editor) {
  if (editor->bRelayoutRequested) return "a layout is due";
  RGUIPanel* canvas = editor->GetCanvas();
  if (canvas->bZoomToFitRequest || canvas->IsZoomAnimating()) return "the view zooms to fit";
  std::vector<RGUIVevoMapNode*> stack = editor->GetTopLevelNodesInOrder();
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    if (node->bNeedsLayout) return "a node waits for its geometry";
    if (Moving(node)) return "a node moves or takes its size";
    for (const auto& [index, line] : node->connections) {
      if (line->bNeedsLayout) return "a line waits for its path";
    }
    for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
  }
  return {};
}

// The map's lines: each node's lines to its sub-nodes and its cross links.
int CountLines(RGUIVevoMapEditor* editor) {
  int lines = 0;
  launched_map::ForEachNode(editor, [&](RGUIVevoMapNode* node) {
    lines += static_cast<int>(node->connections.size() + node->crossLinks->size());
  });
  return lines;
}

TEST(OpenMap, NoFrameDrawsTheMapBeforeItIsComplete) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  constexpr int kNodes = 120;
  const std::string map =
      launched_map::WriteMap("Opened", kNodes, launched_map::Placement::kLaidOut);
  ASSERT_FALSE(map.empty());
  ASSERT_TRUE(launched_map::Launch(map));
  GLFWwindow* window = GetMainWindow();
  auto* app = static_cast<VevoMapApp*>(RApp::Get());

  // Every frame from the launch until the map stands still: those that
  // draw the editor must show the map complete. Each node's geometry (its
  // shape, lines, buttons) is built once, for the size its content gives it
  // here, not first for the size the file gave it nor again for each pass
  // of the canvas (its first layout, the fit); each line's path once, from
  // its nodes so sized.
  RFramePhases::Enable(true);
  RFramePhases::Clear();
  RGUIVevoMapEditor* editor = nullptr;
  int drawnWithMap = 0;
  int drawnUnfinished = 0;
  int geometryBuilds = 0;
  int pathBuilds = 0;
  // Frames drawn once the map is complete, and how many drew the map:
  // the rest copy it from the last frame.
  int drawnComplete = 0;
  int mapDrawsComplete = 0;
  std::string first;
  int still = 0;
  const launched_map::TickBound bound(5000);
  for (int i = 0; bound.Holds(i) && still < 60; ++i) {
    const bool drew = Tick();
    geometryBuilds += RFramePhases::Get(RFramePhases::kNodeGeometry).count;
    pathBuilds += RFramePhases::Get(RFramePhases::kLinePath).count;
    const int mapDraws = RFramePhases::Get(RFramePhases::kMapDraw).count;
    RFramePhases::Clear();
    if (!editor) {
      VevoMapView* view = app->IsLoadingAssets() ? nullptr : app->GetView();
      editor = view ? view->editor : nullptr;
    }
    if (!editor || editor->IsLoading() || editor->GetTopLevelNodesInOrder().empty()) continue;
    const std::string unfinished = Unfinished(editor);
    still = unfinished.empty() ? still + 1 : 0;
    if (!drew || !editor->IsShown() || !RVevoMapDrawing::DrawsEditor(editor)) continue;
    ++drawnWithMap;
    if (unfinished.empty()) {
      ++drawnComplete;
      mapDrawsComplete += mapDraws;
      continue;
    }
    ++drawnUnfinished;
    if (first.empty()) first = unfinished;
  }
  ASSERT_NE(editor, nullptr);
  ASSERT_GE(still, 60) << "the map never stood still: " << Unfinished(editor);
  EXPECT_GT(drawnWithMap, 0);
  EXPECT_EQ(drawnUnfinished, 0) << "the first: " << first;
  RFramePhases::Enable(false);
  EXPECT_EQ(geometryBuilds, kNodes) << "node geometries built for " << kNodes << " nodes";
  EXPECT_EQ(pathBuilds, CountLines(editor)) << "line paths built";
  // The map's own fade-in draws it, and so does each title picture that
  // arrives (a real change, as many as the loop's timing makes); the
  // controls fading in over it do not, so some frames copy the map.
  EXPECT_GT(drawnComplete, 0);
  EXPECT_LT(mapDrawsComplete, drawnComplete)
      << drawnComplete << " frames drew the map " << mapDrawsComplete << " times";

  // A single change to the map after frames at rest (a message, a control
  // under it gone) draws it once: the frames after it copy it, none draws
  // it again only to keep it.
  RFramePhases::Enable(true);
  for (int i = 0; i < 3; ++i) {
    RFrameDamage::MarkOverLayer();
    Tick();
  }
  RFramePhases::Clear();
  RFrameDamage::MarkLayerChange();
  RFrameDamage::Mark();
  ASSERT_TRUE(Tick());
  for (int i = 0; i < 3; ++i) {
    RFrameDamage::MarkOverLayer();
    ASSERT_TRUE(Tick());
  }
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kMapDraw).count, 1);
  RFramePhases::Enable(false);

  // The map as it ends, fitted into the view.
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  RFrameDamage::Mark();
  Main_OnTick();
  ImageProbe::Picture picture = ImageProbe::ReadFramebuffer(width, height);
  glfwSwapBuffers(window);
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  const std::string shot = TestEnv::ArtifactDir() + "/OpenMap_final.png";
  WritePngFile(RStringUtils::ToUTF16(shot), picture.width, picture.height, 4, picture.rgba.data(),
               0);
}

}  // namespace
