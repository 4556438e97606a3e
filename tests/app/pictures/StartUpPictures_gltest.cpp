// The program's own pictures, started for real in each skin: the first
// frame of the loading screen, the home screen once settled and the home
// screen with its main menu open, each compared pixel for pixel with a
// reference in reference/. Faster loading, leaner textures and the like
// must leave every one of them unchanged. With TARLEN_WRITE_REFERENCE=1
// the run writes the references instead.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "../KeepGlDriverLoaded.h"
#include "../SettleQuiet.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/RWindowCallbacks.h"
#include "app/VevoMapView.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "render/RFrameDamage.h"
#include "render/RPngWriter.h"
#include "render/RSprite.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

// The program's clock, a frame interval on at each tick of the test, so the
// frames do not depend on how fast the machine draws them. Fades began on
// the real clock, which it never falls behind.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

// A tick a frame interval later; whether it drew.
bool Tick() {
  g_now = std::max(g_now + 17, MonotonicMilliseconds());
  const bool drew = Main_OnTick();
  glfwPollEvents();
  return drew;
}

void Ticks(int count) {
  for (int i = 0; i < count; ++i) Tick();
}

// The frames a step began (fades, a hover's tint, details arriving) have
// ended.
bool Settle() { return SettleQuiet(g_now, Tick); }

// The frame drawn last, read back; the window's alpha is no part of it.
ImageProbe::Picture ReadFrame(int width, int height) {
  ImageProbe::Picture picture = ImageProbe::ReadFramebuffer(width, height);
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  return picture;
}

// A frame drawn now, whatever the damage, read back.
ImageProbe::Picture DrawnFrame(int width, int height) {
  RFrameDamage::Mark();
  EXPECT_TRUE(Tick());
  return ReadFrame(width, height);
}

// The pointer moved there and a left click.
void Click(GLFWwindow* window, double x, double y) {
  glfwSetCursorPos(window, x, y);
  Main_OnCursorPos(window, x, y);
  Tick();
  Main_OnMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
  Tick();
  Main_OnMouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
  Tick();
}

// Writes the reference, or compares with it: the count of pixels that
// differ, with the first one described in `first`.
int CompareWithReference(const ImageProbe::Picture& picture, const std::string& name,
                         std::string& first) {
  const std::string reference = std::string(TARLEN_PICTURE_REFERENCES) + "/" + name + ".png";
  const std::string shot = TestEnv::ArtifactDir() + "/StartUpPictures_" + name + ".png";
  WritePngFile(RStringUtils::ToUTF16(shot), picture.width, picture.height, 4, picture.rgba.data(),
               0);
  if (const char* write = std::getenv("TARLEN_WRITE_REFERENCE"); write && *write == '1') {
    EXPECT_EQ(WritePngFile(RStringUtils::ToUTF16(reference), picture.width, picture.height, 4,
                           picture.rgba.data(), 0),
              1);
    return 0;
  }
  const ImageProbe::Picture expected = ImageProbe::LoadPng(reference);
  if (expected.width != picture.width || expected.height != picture.height) {
    first = "no reference of this size: " + reference;
    return picture.width * picture.height;
  }
  int differing = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* a = picture.At(x, y);
      const uint8_t* b = expected.At(x, y);
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      if (differing++ == 0) {
        first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a[0]) + " " +
                std::to_string(a[1]) + " " + std::to_string(a[2]) + " instead of " +
                std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
      }
    }
  }
  return differing;
}

// The program starts once a process, as for a user: each skin is a suite
// of its own (instantiated below), which CTest runs in a process of its
// own.
class StartUpPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(StartUpPictures, LoadingScreenHomeScreenAndMainMenuPerSkin) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  Main_SetClockFunction(&TestClock);
  const char* skin = GetParam();
  // The stored choice, as the settings menu stores it; the colour manager
  // lives as long as the process, so it is told here rather than at its
  // first use.
  RGUIColorManager::GetInstance().SetSkin(RStringUtils::ToUTF16(skin));
  char name[] = "tarlen";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(Main_Start(1, argv), -1);
  KeepGlDriverLoaded();
  GLFWwindow* window = GetMainWindow();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  ASSERT_EQ(width, 1200);  // the display is 1600 x 1200
  ASSERT_EQ(height, 800);
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  ASSERT_NE(app, nullptr);

  struct Shot {
    const char* what;
    ImageProbe::Picture picture;
  };
  std::vector<Shot> shots;
  // The first frame shows the loading screen before any group loads.
  ASSERT_TRUE(Tick());
  shots.push_back({"Loading", ReadFrame(width, height)});
  // The asset groups load on workers; only a failure reaches the bound.
  const auto limit = std::chrono::steady_clock::now() + TestEnv::kWaitLimit;
  while (app->IsLoadingAssets() || !app->GetView() || !app->GetView()->IsBuilt()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the start-up never ended";
    Tick();
  }
  Ticks(200);
  ASSERT_TRUE(Settle());
  shots.push_back({"Home", DrawnFrame(width, height)});
  Click(window, 1170, 23);  // the main-menu button at the bar's right end
  Ticks(200);
  ASSERT_TRUE(Settle());
  shots.push_back({"MainMenu", DrawnFrame(width, height)});
  // A click beside it closes the menu, which the end would leave behind.
  Click(window, 600, 600);
  Ticks(100);

  for (const Shot& shot : shots) {
    std::string first;
    EXPECT_EQ(CompareWithReference(shot.picture, std::string(shot.what) + "_" + skin, first), 0)
        << shot.what << ", first at " << first;
  }
  RequestWindowClose();
  Main_LoopIteration();
  EXPECT_EQ(Main_Finish(), 0);
  Main_SetClockFunction(nullptr);
}

// A suite (so a process) per skin: "Day/StartUpPictures" and
// "Night/StartUpPictures".
INSTANTIATE_TEST_SUITE_P(Day, StartUpPictures, ::testing::Values("Day"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Night, StartUpPictures, ::testing::Values("Night"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
