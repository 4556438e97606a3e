/*
 * These tests check that the screen view, a rectangle with a view height and two shader units, is
 * replaced and read as one value. One thread alternates between two known views while another
 * reads through the view, rectangle and screen state getters, counting every result that fits
 * neither. The other tests change parts of the view and read the whole back. The view is shared by
 * the whole process, so the fixture saves it before each test and restores it afterwards.
 */
#include "render/RGLCaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "render/RSpriteTextSingleline.h"

namespace {

class GLCapsViewTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = RGLCaps::GetScreenView(); }
  void TearDown() override { RGLCaps::SetScreenView(saved); }
  RGLCaps::ScreenView saved;
};

// Two views a resize switches between; each is consistent in itself.
const RGLCaps::ScreenView kSmall{{0, 0, 600, 800}, 600, 400, 300};
// The rectangle's third value is its bottom and the fourth its right, so this view is 1920 wide
// and 1080 high, with shader units of half each: 960 and 540.
const RGLCaps::ScreenView kLarge{{0, 0, 1080, 1920}, 1080, 960, 540};

bool IsWhole(const RGLCaps::ScreenView& view) { return view == kSmall || view == kLarge; }

TEST_F(GLCapsViewTest, ReadersNeverSeeHalfAView) {
  RGLCaps::SetScreenView(kSmall);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000 && !stop.load(); ++i) {
      // Starts with kLarge, since kSmall is already set, so the first write is a real change.
      RGLCaps::SetScreenView(i % 2 ? kSmall : kLarge);
    }
  });
  int mixed = 0;
  for (int i = 0; i < 20000; ++i) {
    if (!IsWhole(RGLCaps::GetScreenView())) ++mixed;
    const RGLCaps::Rect rect = RGLCaps::GetScreenRect();
    if (!(rect == kSmall.screen || rect == kLarge.screen)) ++mixed;
    // The default screen state pairs the rectangle with its view height.
    const RScreenState state = RScreenStateHooks::Get();
    const bool small = state.screenRect.bottom == 600 && state.screenRect.right == 800 &&
                       state.viewHeight == 600 && state.viewWidth == 800;
    const bool large = state.screenRect.bottom == 1080 && state.screenRect.right == 1920 &&
                       state.viewHeight == 1080 && state.viewWidth == 1920;
    if (!small && !large) ++mixed;
  }
  // Ends the writer early if the reads finish first; the join must come before the locals it
  // captures by reference go away.
  stop.store(true);
  writer.join();
  EXPECT_EQ(mixed, 0);
}

TEST_F(GLCapsViewTest, SingleSettersKeepTheRestOfTheView) {
  RGLCaps::SetScreenView(kSmall);
  RGLCaps::SetViewHeight(300);
  RGLCaps::SetShaderUnits(5, 6);
  RGLCaps::SetScreenRect({1, 2, 3, 4});
  EXPECT_EQ(RGLCaps::GetScreenView(), (RGLCaps::ScreenView{{1, 2, 3, 4}, 300, 5, 6}));
  RGLCaps::SetViewSize(64, 32, 16);
  EXPECT_EQ(RGLCaps::GetScreenView(), (RGLCaps::ScreenView{{1, 2, 3, 4}, 64, 32, 16}));
  EXPECT_EQ(RGLCaps::GetViewHeight(), 64.0f);
  EXPECT_EQ(RGLCaps::GetShaderUnitX(), 32.0f);
  EXPECT_EQ(RGLCaps::GetShaderUnitY(), 16.0f);
}

TEST_F(GLCapsViewTest, DefaultScreenStateWritesTheWholeView) {
  RScreenState state;
  state.screenRect = {0, 0, 64, 128};
  state.viewportRect = state.screenRect;
  state.viewWidth = 128;
  state.viewHeight = 64;
  RScreenStateHooks::Set(state);
  // The shader units come out as half the width and height: 128 / 2 = 64 and 64 / 2 = 32.
  EXPECT_EQ(RGLCaps::GetScreenView(), (RGLCaps::ScreenView{{0, 0, 64, 128}, 64, 64, 32}));
  const RScreenState back = RScreenStateHooks::Get();
  EXPECT_EQ(back.screenRect, state.screenRect);
  EXPECT_EQ(back.viewportRect, state.screenRect);
  EXPECT_EQ(back.viewWidth, 128.0f);
  EXPECT_EQ(back.viewHeight, 64.0f);
}

}  // namespace
