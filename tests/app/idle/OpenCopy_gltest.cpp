// The copy the open job writes of the map it has just read runs while the
// map shows under the job's dialog. Each frame that drew the map then (a
// step of the nodes' fade-in, or any change) drew every node, and the copy
// and the job's last steps waited for each such frame's lock: with a pile
// of 200,000 nodes, some 10 s a frame. The map holds still until the job
// ends: frames meanwhile copy its first picture, and what waited (the
// fade) goes on after. The program is started for real with the map on its command line;
// the job is held at the copy's start until the test lets it go.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "LaunchedMap.h"
#include "app/RApp.h"
#include "app/VevoMapView.h"
#include "foundation/RFramePhases.h"
#include "render/RFrameDamage.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/editor/RVevoMapDrawing.h"

namespace {

using launched_map::Tick;
using launched_map::TickUntil;

std::atomic<bool> g_atCopy{false};
std::atomic<bool> g_letGo{false};

void AtStage(OpenJobStage stage) {
  if (stage != OpenJobStage::kBeforeAutoSave) return;
  g_atCopy.store(true);
  TestEnv::WaitUntil([] { return g_letGo.load(); });
}

TEST(OpenCopy, FramesWhileTheCopyIsWrittenCopyTheMapWhoseFadeGoesOnAfter) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string map = launched_map::WriteMap("Copied", 40, launched_map::Placement::kOneSpot);
  ASSERT_FALSE(map.empty());
  SetOpenJobStageHook(&AtStage);
  ASSERT_TRUE(launched_map::Launch(map));
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  RGUIVevoMapEditor* editor = nullptr;
  RFramePhases::Enable(true);
  RFramePhases::Clear();
  // The job waits at the copy, and a frame has drawn the map read.
  ASSERT_TRUE(TickUntil([&] {
    if (!editor && !app->IsLoadingAssets() && app->GetView()) editor = app->GetView()->editor;
    return g_atCopy.load() && editor && editor->IsShown() &&
           RVevoMapDrawing::DrawsEditor(editor) &&
           RFramePhases::Get(RFramePhases::kMapDraw).count > 0;
  }));

  // Frames while the copy is written, each asked for by a change: none
  // draws the map (before, each drew it again).
  RFramePhases::Clear();
  int drawn = 0;
  for (int i = 0; i < 30; ++i) {
    RFrameDamage::Mark();
    if (Tick()) ++drawn;
  }
  EXPECT_EQ(drawn, 30);
  EXPECT_EQ(RFramePhases::Get(RFramePhases::kMapDraw).count, 0);

  // Written, the map goes on: its fade draws it again, and the job ends.
  RFramePhases::Clear();
  g_letGo.store(true);
  EXPECT_TRUE(TickUntil([] { return launched_map::OpenEditor() != nullptr; }));
  EXPECT_TRUE(TickUntil([] { return RFramePhases::Get(RFramePhases::kMapDraw).count > 1; }));
  EXPECT_EQ(editor->bHoldingReadMap.load(), 0);
  SetOpenJobStageHook(nullptr);
  RFramePhases::Enable(false);
}

}  // namespace
