// The program's first frames of the home screen, started for real: the
// frame after the last asset group loaded draws the views fitted to the
// screen even when it comes before the next update is due, so nothing of
// the home screen moves into place after it. One process opens one program
// window: a suite of its own.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "../KeepGlDriverLoaded.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/RWindowCallbacks.h"
#include "app/VevoMapView.h"
#include "gui/content/RGUIView.h"
#include "gui/widgets/RGUITabBar.h"
#include "library/RGUIFileListManager.h"
#include "render/RSprite.h"
#include "support/TestEnv.h"

namespace {

// The program's clock: the test sets each tick's time, so whether an update
// is due does not depend on how fast the machine draws.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }

// A tick `ms` later on the program's clock (never behind the real one,
// where fades began, unless `exact`); whether it drew.
bool TickAfter(int64_t ms, bool exact = false) {
  g_now = exact ? g_now + ms : std::max(g_now + ms, MonotonicMilliseconds());
  const bool drew = Main_OnTick();
  glfwPollEvents();
  return drew;
}

TEST(RMainFirstHomeFrame, TheFrameAfterLoadingDrawsTheViewsFittedAndNothingGlidesAfter) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  Main_SetClockFunction(&TestClock);
  g_now = MonotonicMilliseconds();
  char name[] = "tarlen";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(Main_Start(1, argv), -1);
  KeepGlDriverLoaded();
  int width = 0, height = 0;
  glfwGetFramebufferSize(GetMainWindow(), &width, &height);
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  ASSERT_NE(app, nullptr);
  const auto limit = std::chrono::steady_clock::now() + TestEnv::kWaitLimit;
  while (app->IsLoadingAssets()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the start-up never ended";
    TickAfter(17);
  }
  VevoMapView* view = app->GetView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->library, nullptr);
  RGUITabBar* bar = view->library->GetTabBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetIndicator(), nullptr);

  // The loading frame ran long: the next frame comes 1 ms after the last
  // update, which at the fast pace is not due for another 7 ms.
  ASSERT_TRUE(TickAfter(1, true));
  EXPECT_EQ(view->iWidth, width);
  EXPECT_EQ(view->iHeight, height);
  // From that first frame of the home screen on, the tab bar's indicator
  // stands under its tab (it glided in from where the unfitted layout put
  // it, for some forty frames).
  std::vector<float> placesDrawn{bar->GetIndicator()->iRelativeX};
  for (int i = 0; i < 120; ++i) {
    if (TickAfter(17)) placesDrawn.push_back(bar->GetIndicator()->iRelativeX);
  }
  const float tab = bar->GetChild(0)->iRelativeX;
  EXPECT_GT(tab, 0);
  const auto away = std::find_if(placesDrawn.begin(), placesDrawn.end(),
                                 [&](float x) { return x != tab; });
  EXPECT_TRUE(away == placesDrawn.end())
      << "frame " << (away - placesDrawn.begin()) << " of " << placesDrawn.size()
      << " drew it at " << *away << ", its tab at " << tab;

  RequestWindowClose();
  Main_LoopIteration();
  EXPECT_EQ(Main_Finish(), 0);
  Main_SetClockFunction(nullptr);
}

}  // namespace
