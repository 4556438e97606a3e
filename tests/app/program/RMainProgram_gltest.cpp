// The program's real start-up under a display: its window, its first frame,
// its hooks, its end. One process opens one program window, so these steps
// form a single test.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../AppHooksCheck.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RPngWriter.h"
#include "support/TestEnv.h"

namespace {

// The back buffer, top row first.
std::vector<uint8_t> ReadFrame(int width, int height) {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<uint8_t> flipped(rows.size());
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(rows.data() + (height - 1 - y) * stride, stride, flipped.data() + y * stride);
  }
  return flipped;
}

std::atomic<uint64_t> g_raisedOn{0};
void RecordRaise() { g_raisedOn.store(RDevice::GetCurrentThreadId()); }

bool IsClearGrey(const uint8_t* p) {
  // (0.1, 0.1, 0.1, 1) in bytes
  return p[0] >= 25 && p[0] <= 26 && p[1] == p[0] && p[2] == p[0] && p[3] == 255;
}

TEST(RMainProgram, StartsWithItsWindowDrawsTheClearGreyAndEnds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  char name[] = "tarlen";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(Main_Start(1, argv), -1);
  GLFWwindow* window = GetMainWindow();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  EXPECT_EQ(width, 1200);  // the display is 1600 x 1200
  EXPECT_EQ(height, 800);
  EXPECT_TRUE(Main_IsInitialized());
  EXPECT_GT(RGLCaps::GetFeatureLevel(), 0.0f);
  ASSERT_NE(RApp::Get(), nullptr);
  EXPECT_TRUE(RApp::Get()->IsAppStarted());
  ExpectAllHooksInstalled();

  // The first frame, with no resize since the start-up's own.
  Main_OnTick();
  const std::vector<uint8_t> frame = ReadFrame(width, height);
  const int probes[][2] = {
      {0, 0}, {width - 1, 0}, {width / 2, height / 2}, {0, height - 1}, {width - 1, height - 1}};
  for (const auto& p : probes) {
    EXPECT_TRUE(IsClearGrey(&frame[(static_cast<size_t>(p[1]) * width + p[0]) * 4]))
        << p[0] << "," << p[1];
  }
  const RScreenPixel pixel = ReadScreenPixel(600, 400);
  EXPECT_TRUE(IsClearGrey(&pixel.r));
  const std::string shot = TestEnv::ArtifactDir() + "/RMainProgram_first_frame.png";
  EXPECT_EQ(WritePngFile(RStringUtils::ToUTF16(shot), width, height, 4, frame.data(), 0), 1);

  // A hand-over from another thread reaches the application at an update
  // and raises the window from the loop, on the main thread.
  RDevice::SetBringToFrontFunction(&RecordRaise);
  std::thread receiver([] { Main_OnCopyData(u"/home/u/handed.nodl"); });
  receiver.join();
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  for (int i = 0; i < 200 && app->GetPendingPath().empty(); ++i) ASSERT_TRUE(Main_LoopIteration());
  EXPECT_EQ(app->GetPendingPath(), u"/home/u/handed.nodl");
  EXPECT_EQ(g_raisedOn.load(), RDevice::GetCurrentThreadId());
  InstallAppHooks();

  // The loop runs until the window is asked to close; the application lets it.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Main_LoopIteration());
  RequestWindowClose();
  EXPECT_FALSE(Main_LoopIteration());
  EXPECT_EQ(Main_Finish(), 0);
  EXPECT_EQ(RApp::Get(), nullptr);
  EXPECT_EQ(GetMainWindow(), nullptr);
}

}  // namespace
