// A save's preview picture is the map as the program draws it: Ctrl+S in
// the program started on a map file starts the canvas's render job and the
// save job together; the loop's frames step the job while the save waits
// for it, and the archive's "Preview.jpg" shows the map's nodes where they
// stand, in their fill colour, on the canvas colour.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "LaunchedMap.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/RWindowCallbacks.h"
#include "app/VevoMapView.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapDrawing.h"

#include <stb/stb_image.h>

namespace {

using launched_map::Tick;

struct Probe {
  RRectF place;  // in parts of the picture: 0 to 1
  RColorRGBA colour;
};

// The share of the picture's pixels inside `place` within 48 of `colour`
// in every channel.
double ShareOfColour(const std::vector<uint8_t>& rgb, int width, int height, const Probe& probe) {
  const int x0 = int(probe.place.left * width), x1 = int(probe.place.right * width);
  const int y0 = int(probe.place.top * height), y1 = int(probe.place.bottom * height);
  int all = 0, near = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
      const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      ++all;
      if (std::abs(p[0] - probe.colour.r) < 48 && std::abs(p[1] - probe.colour.g) < 48 &&
          std::abs(p[2] - probe.colour.b) < 48)
        ++near;
    }
  }
  return all ? double(near) / all : 0;
}

TEST(SavedPreview, CtrlSSavesThePictureTheRenderJobMade) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string map = launched_map::WriteMap("Preview", 7, launched_map::Placement::kLaidOut);
  ASSERT_FALSE(map.empty());
  RGUIVevoMapEditor* editor = launched_map::StartOnMap(map);
  ASSERT_NE(editor, nullptr);
  GLFWwindow* window = GetMainWindow();
  for (int i = 0; i < 120; ++i) Tick();

  // Where the filled nodes stand in the picture the save asks for: the
  // content with a margin of 100 on every side, the longer side 256.
  std::vector<Probe> nodes;
  Probe margin;
  {
    RMutexLock lock(GetAppLock());
    RGUIPanel* canvas = editor->GetCanvas();
    const RRectF b = canvas->GetChildrenBounds(1.0f, 100.0f, 100.0f);
    const float w = b.right - b.left, h = b.bottom - b.top;
    std::vector<RGUIVevoMapNode*> stack = editor->GetTopLevelNodesInOrder();
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
      if (!RVevoMapDrawing::HasFill(node)) continue;
      const RColorRGBA fill =
          RVevoMapDrawing::NodeSprite(node, RVevoMapDrawing::kFillSprite)->cFillColor;
      // The node's inner half: clear of its frame and rounded corners.
      const float x = node->iRelativeX + node->iWidth / 4, y = node->iRelativeY + node->iHeight / 4;
      nodes.push_back({{(y - b.top) / h, (x - b.left) / w, (y + node->iHeight / 2 - b.top) / h,
                        (x + node->iWidth / 2 - b.left) / w},
                       fill});
    }
    margin = {{0.0f, 0.0f, 60 / h, 60 / w}, canvas->GetBackgroundColor()};
    // A change to save.
    editor->SetModified(true);
  }
  ASSERT_FALSE(nodes.empty()) << "no node of the map is filled";

  // Ctrl+S on the map, as the keyboard gives it.
  Main_OnKey(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
  Main_OnKey(window, GLFW_KEY_S, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
  Tick();
  Main_OnKey(window, GLFW_KEY_S, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
  Main_OnKey(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, 0);
  Tick();
  // The key reaches the editor in a later frame.
  auto started = [&] {
    RMutexLock lock(GetAppLock());
    return editor->IsSaving() || !editor->IsModified();
  };
  for (int i = 0; i < 100 && !started(); ++i) Tick();
  ASSERT_TRUE(started()) << "Ctrl+S started no save";
  // The save job waits on its own thread while the frames step the job.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool saved = false;
  while (!saved && std::chrono::steady_clock::now() < limit) {
    Tick();
    RMutexLock lock(GetAppLock());
    saved = !editor->IsSaving() && !editor->IsModified();
  }
  ASSERT_TRUE(saved) << "the save never ended";

  const std::string out = TestEnv::MakeTempDir("preview");
  ASSERT_TRUE(ArchiveExtract(RStringUtils::ToUTF16(map), RStringUtils::ToUTF16(out)));
  const std::string jpeg = TestEnv::ReadBytes(out + "/Preview.jpg");
  ASSERT_FALSE(jpeg.empty()) << "no Preview.jpg in the saved map";
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(jpeg.data()),
                                          int(jpeg.size()), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  std::vector<uint8_t> rgb(pixels, pixels + size_t(width) * height * 3);
  stbi_image_free(pixels);
  EXPECT_EQ(std::max(width, height), 256);
  EXPECT_GT(ShareOfColour(rgb, width, height, margin), 0.9) << "the canvas colour";
  // A node's inner half shows its fill between the letters of its title;
  // the margin shows none of it.
  for (const Probe& node : nodes) {
    EXPECT_LT(ShareOfColour(rgb, width, height, {margin.place, node.colour}), 0.05);
    EXPECT_GT(ShareOfColour(rgb, width, height, node), 0.2)
        << "fill " << int(node.colour.r) << "," << int(node.colour.g) << "," << int(node.colour.b)
        << " at " << node.place.left * width << "," << node.place.top * height;
  }
  std::string copy = TestEnv::ArtifactDir() + "/SavedPreview.jpg";
  TestEnv::WriteBytes(copy, jpeg);
}

}  // namespace
