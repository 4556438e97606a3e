// The screen module's rules that need no window: the DPI from settings and
// display, the large-screen and orientation tests, and the off-screen image
// size fit with a scripted allocator.
#include "app/RScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/RSettings.h"
#include "gui/core/RScreenScale.h"

namespace {

const std::u16string kSection = u"Graphics";
const std::u16string kGroup = u"UI";

struct DpiCase {
  const char* name;
  // Settings before; a negative value leaves the key absent.
  int useDefault;  // -1 absent, 0 false, 1 true
  float userX, userY, defaultX, defaultY;
  RDisplayDpi display;
  float expectX, expectY;
  float storedDefaultX;  // -1: not written
  bool storedUseDefault;
};

void Put(const std::u16string& key, float value) {
  // NaN fails this comparison too and is left out like a negative value, so the test writes its
  // NaN case directly.
  if (value >= 0) RSettings::SetFloat(kSection, kGroup, key, value);
}

TEST(RScreen, DpiComesFromTheUserOrTheDisplay) {
  // Where a row measures the display, the result is the largest of the raw DPI, the logical DPI
  // and a floor of 140: raw 100 with logical 192 gives 192, raw 0 with logical 96 gives 140. Raw
  // values count only when both directions have one. The "user 200" row does not measure, so its
  // stored default stays 160 although the display reports 300.
  const DpiCase cases[] = {
      {"96 dpi display, no raw DPI", -1, -1, -1, -1, -1, {0, 0, 96, 96}, 140, 140, 140, true},
      {"raw 160", -1, -1, -1, -1, -1, {160, 160, 96, 96}, 160, 160, 160, true},
      {"raw only in one direction is no raw DPI", -1, -1, -1, -1, -1, {160, 0, 96, 96}, 140, 140,
       140, true},
      {"content scale 2", -1, -1, -1, -1, -1, {100, 100, 192, 192}, 192, 192, 192, true},
      {"user 200", 0, 200, 200, 160, 160, {300, 300, 96, 96}, 200, 200, 160, false},
      {"user 0 restores bUseDefault", 0, 0, 0, 160, 160, {160, 160, 96, 96}, 160, 160, 160, true},
      {"user value not a number", 0, NAN, 200, 160, 160, {0, 0, 96, 96}, 140, 140, 140, true},
      {"user 200, default missing: measured, user kept", 0, 200, 200, -1, -1, {170, 170, 96, 96},
       200, 200, 170, false},
      {"bUseDefault true ignores the user", 1, 200, 200, 160, 160, {0, 0, 96, 96}, 140, 140, 140,
       true},
  };
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the group first makes an absent key really absent and not a value left by the row
    // before.
    RSettings::RemoveGroup(kSection, kGroup);
    if (c.useDefault >= 0) RSettings::SetBool(kSection, kGroup, u"bUseDefault", c.useDefault != 0);
    Put(u"fUserDpiX", c.userX);
    Put(u"fUserDpiY", c.userY);
    if (std::isnan(c.userX)) RSettings::SetFloat(kSection, kGroup, u"fUserDpiX", c.userX);
    Put(u"fDefaultDpiX", c.defaultX);
    Put(u"fDefaultDpiY", c.defaultY);
    // No row expects 1, so an update that set nothing would be noticed.
    SetDpi(1, 1);
    UpdateDpiFrom(c.display);
    EXPECT_FLOAT_EQ(GetDpiX(), c.expectX);
    EXPECT_FLOAT_EQ(GetDpiY(), c.expectY);
    // The fallback of -1 tells a missing key from a stored value.
    EXPECT_FLOAT_EQ(RSettings::GetFloat(kSection, kGroup, u"fDefaultDpiX", -1), c.storedDefaultX);
    EXPECT_EQ(RSettings::GetBool(kSection, kGroup, u"bUseDefault", true), c.storedUseDefault);
  }
  RSettings::RemoveGroup(kSection, kGroup);
}

TEST(RScreen, DisplayDpiFromVideoModeAndPhysicalSize) {
  // One missing side makes the raw DPI unknown in both directions, although 305 mm alone would
  // give a horizontal value.
  RDisplayDpi d = ComputeDisplayDpi(1920, 1080, 305, 0, 1, 1);
  EXPECT_EQ(d.rawX, 0);  // 0 mm: unknown
  EXPECT_EQ(d.rawY, 0);
  d = ComputeDisplayDpi(1920, 1200, 0, 0, 1.5f, 1.25f);
  EXPECT_EQ(d.rawX, 0);
  EXPECT_FLOAT_EQ(d.logicalX, 144);
  EXPECT_FLOAT_EQ(d.logicalY, 120);
  // Raw DPI is pixels per inch of 25.4 mm: 1920 * 25.4 / 254 = 192 and 1080 * 25.4 / 172 is about
  // 159.5. Logical DPI is 96 times the scale, as in 96 * 1.5 = 144 above.
  d = ComputeDisplayDpi(1920, 1080, 254, 172, 0, NAN);
  EXPECT_NEAR(d.rawX, 192, 0.01);
  EXPECT_NEAR(d.rawY, 159.5, 0.1);
  EXPECT_FLOAT_EQ(d.logicalX, 96);  // a scale that is no scale
  EXPECT_FLOAT_EQ(d.logicalY, 96);
}

TEST(RScreen, LargeScreenAndOrientation) {
  SetDpi(150, 150);
  EXPECT_TRUE(IsLargeScreen(800, 600));
  EXPECT_FALSE(IsLargeScreen(799, 600));
  // The same pixels shrink from about 5.33 by 4 inches to 5 by 3.75, so the physical size decides,
  // not the pixel count.
  SetDpi(160, 160);
  EXPECT_FALSE(IsLargeScreen(800, 600));

  // The last two values are bottom and right, so this screen is 800 wide and 600 high. A square
  // counts as neither landscape nor portrait.
  SetScreenRect({0, 0, 600, 800});
  SetSavedScreenRect({0, 0, 800, 600});
  EXPECT_TRUE(IsLandscape());
  EXPECT_TRUE(IsSavedPortrait());
  SetScreenRect({0, 0, 800, 800});
  SetSavedScreenRect({0, 0, 800, 800});
  EXPECT_FALSE(IsLandscape());
  EXPECT_FALSE(IsSavedPortrait());
}

// A scripted allocator: refuses more than a limit, records what was asked.
size_t g_allocLimit = 0;
std::vector<size_t> g_asked;
bool ScriptedAllocate(size_t bytes) {
  g_asked.push_back(bytes);
  return bytes <= g_allocLimit;
}

TEST(RScreen, OffscreenImageSizeFitsTheLimitThenShrinksByTenths) {
  // Over the limit, the longer side becomes the limit and the other follows in proportion: 20000 *
  // 16384 / 30000 = 10922.67, floored to 10922.
  const struct {
    const char* name;
    float w, h;
    int limit;
    float expectW, expectH;
  } fits[] = {
      {"wide, over the limit", 30000, 20000, 16384, 16384, 10922},
      {"tall, over the limit", 20000, 30000, 16384, 10922, 16384},
      {"within the limit, fractions floored", 100.7f, 50.2f, 16384, 100, 50},
      {"no limit known", 30000, 20000, 0, 30000, 20000},
      {"one side 1 or less stops", 0.5f, 99999, 16384, 0, 99999},
      {"not a number becomes empty", NAN, 100, 16384, 0, 0},
      {"infinite becomes empty", INFINITY, 100, 16384, 0, 0},
  };
  for (const auto& c : fits) {
    SCOPED_TRACE(c.name);
    // The cast gives the largest size_t, so the allocator grants everything and only the side
    // limit acts.
    g_allocLimit = static_cast<size_t>(-1);
    g_asked.clear();
    float w = c.w;
    float h = c.h;
    FitOffscreenImageSizeWith(w, h, c.limit, ScriptedAllocate);
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(h, c.expectH);
  }

  // A failing allocator: shrink by 0.9 steps until the buffer fits.
  g_allocLimit = 200u * 1024 * 1024;
  g_asked.clear();
  float w = 30000;
  float h = 20000;
  FitOffscreenImageSizeWith(w, h, 16384, ScriptedAllocate);
  ASSERT_GE(g_asked.size(), 3u);
  // The first request is the size already fitted to the limit, at four bytes a pixel: 715,784,192
  // bytes. Six shrinking steps bring it to about 202 million, under the limit of 209,715,200.
  EXPECT_EQ(g_asked.front(), size_t{16384} * 10922 * 4);
  for (size_t i = 1; i < g_asked.size(); ++i) {
    // Both sides shrink by 0.9, so the bytes shrink by 0.9 * 0.9 = 0.81; the tolerance covers the
    // flooring.
    EXPECT_NEAR(static_cast<double>(g_asked[i]) / static_cast<double>(g_asked[i - 1]), 0.81,
                0.002);
  }
  EXPECT_LE(g_asked.back(), g_allocLimit);
  // The request before the last was still too big, so shrinking stops at the first size that fits.
  EXPECT_GT(g_asked[g_asked.size() - 2], g_allocLimit);
  EXPECT_EQ(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, g_asked.back());
  EXPECT_EQ(w, std::floor(w));

  // A size whose byte count would wrap is refused before it is asked for.
  g_allocLimit = 1u << 30;
  g_asked.clear();
  w = 1e30f;
  h = 1e30f;
  FitOffscreenImageSizeWith(w, h, 0, ScriptedAllocate);
  // Computed in double, since a product in size_t could itself wrap and pass the check.
  EXPECT_LE(static_cast<double>(w) * h * 4, static_cast<double>(g_allocLimit));
  // A wrapped byte count can come out as 0, which the scripted allocator would grant.
  for (size_t bytes : g_asked) EXPECT_GT(bytes, 0u);
}

// Uses the real allocator for 3000 * 2000 * 4 = 24,000,000 bytes; only the fraction of the width
// is dropped.
TEST(RScreen, RealFitKeepsASizeThatFits) {
  float w = 3000.6f;
  float h = 2000;
  FitOffscreenImageSize(w, h);
  EXPECT_EQ(w, 3000);
  EXPECT_EQ(h, 2000);
}

}  // namespace
