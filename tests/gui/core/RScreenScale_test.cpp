#include "gui/core/RScreenScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

class ScreenScaleTest : public ::testing::Test {
 protected:
  // Leaves what the toolkit tests expect: DPI 150 and an 800 x 600 screen.
  void TearDown() override {
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    GetSavedScreenRect(true);
  }
};

TEST(ScreenScaleFreshProcess, DpiIsOneUntilTheShellSetsIt) {
  // A re-executed child sees the process as the shell finds it, whatever
  // earlier tests of this executable have set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool ok = GetDpiX() == 1.0f && GetDpiY() == 1.0f && DpiScaleX(150) == 1.0f &&
                        DpiScaleY(150) == 1.0f && DpiUnscaleY(1) == 150.0f;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ScreenScaleTest, ScaleFunctionsFollowTheDpi) {
  enum Fn { X, Y, UnY };
  struct Case {
    float dpiX, dpiY;
    Fn fn;
    float value, expected;
  } cases[] = {
      {150, 150, X, 40, 40},
      {150, 150, Y, 40, 40},
      {150, 150, UnY, 40, 40},
      {300, 300, X, 40, 80},
      {300, 300, Y, 40, 80},
      {300, 300, UnY, 80, 40},
      {1, 1, X, 150, 1},
      // Each axis has its own DPI.
      {300, 75, X, 10, 20},
      {300, 75, Y, 10, 5},
      {300, 75, UnY, 10, 20},
      // Worked in double and rounded once: float arithmetic would give
      // 0.723199964 and 0.51562506.
      {96, 96, X, 1.13f, 0.723200023f},
      {96, 96, UnY, 0.33f, 0.515625f},
  };
  for (const Case& c : cases) {
    SetDpi(c.dpiX, c.dpiY);
    const float result = c.fn == X   ? DpiScaleX(c.value)
                         : c.fn == Y ? DpiScaleY(c.value)
                                     : DpiUnscaleY(c.value);
    EXPECT_EQ(result, c.expected) << "dpi " << c.dpiX << "/" << c.dpiY << " fn " << c.fn
                                  << " value " << c.value;
  }
}

TEST_F(ScreenScaleTest, UnusableDpiValuesAreIgnored) {
  SetDpi(300, 300);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {0.0f, -150.0f, nan, inf}) {
    SetDpi(bad, bad);
    EXPECT_EQ(GetDpiX(), 300.0f) << bad;
    EXPECT_EQ(DpiUnscaleY(80), 40.0f) << bad;
  }
  // One good axis is taken even when the other is refused.
  SetDpi(0, 150);
  EXPECT_EQ(GetDpiX(), 300.0f);
  EXPECT_EQ(GetDpiY(), 150.0f);
}

TEST_F(ScreenScaleTest, SavedRectangleIsACopyTakenOnRequest) {
  SetScreenRect({0, 0, 600, 800});
  GetSavedScreenRect(true);
  SetScreenRect({10, 20, 1090, 1940});
  EXPECT_EQ(GetScreenHeight(), 1080.0f);
  EXPECT_EQ(GetScreenWidth(), 1920.0f);

  // Without refresh the old copy stays.
  EXPECT_EQ(GetSavedScreenRect(false), (RRectF{0, 0, 600, 800}));
  EXPECT_EQ(GetSavedScreenHeight(), 600.0f);
  EXPECT_EQ(GetSavedScreenWidth(), 800.0f);

  EXPECT_EQ(GetSavedScreenRect(true), (RRectF{10, 20, 1090, 1940}));
  EXPECT_EQ(GetSavedScreenHeight(), GetScreenHeight());
  EXPECT_EQ(GetSavedScreenWidth(), GetScreenWidth());

  // A returned rectangle is a copy: later changes do not reach it.
  RRectF copy = GetScreenRect();
  SetScreenRect({0, 0, 1, 1});
  EXPECT_EQ(copy, (RRectF{10, 20, 1090, 1940}));
  SetSavedScreenRect({1, 2, 3, 4});
  EXPECT_EQ(GetScreenRects().saved, (RRectF{1, 2, 3, 4}));
  EXPECT_EQ(GetScreenRects().current, (RRectF{0, 0, 1, 1}));
}

TEST_F(ScreenScaleTest, ReadersNeverSeeHalfARectangle) {
  const RRectF a{0, 0, 600, 800};
  const RRectF b{10, 20, 1090, 1940};
  SetScreenRect(a);
  GetSavedScreenRect(true);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000 && !stop.load(); ++i) {
      SetScreenRect(i % 2 ? a : b);
      GetSavedScreenRect(true);
    }
  });
  int mixed = 0;
  for (int i = 0; i < 20000; ++i) {
    const RRectF current = GetScreenRect();
    const RScreenRects both = GetScreenRects();
    const RRectF saved = GetSavedScreenRect(false);
    for (const RRectF& r : {current, both.current, both.saved, saved}) {
      if (!(r == a || r == b)) ++mixed;
    }
    const float height = GetScreenHeight();
    if (height != 600.0f && height != 1080.0f) ++mixed;
  }
  stop.store(true);
  writer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
