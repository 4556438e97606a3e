// Controls rendered into bitmaps: the size rules (even sides, scale limits),
// transparency where nothing is drawn, the control drawn enlarged at scale
// 2 with its far corner at the bitmap's, everything restored afterwards;
// then a panel's snapshot shown in place of its children, compared with
// its live picture. Screenshots go to test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"

namespace {

constexpr int kWidth = GLHarness::kCanvasWidth;
constexpr int kHeight = GLHarness::kCanvasHeight;
// RRectF lists top, left, bottom, right, so the height comes before the width.
const RRectF kCanvas{0, 0, float(kHeight), float(kWidth)};
const RColorRGBA kBlue(40, 80, 220, 255);
const RColorRGBA kRed(220, 40, 40, 255);

// A control that fills part of itself with a colour and a 10 x 10 marker
// in its bottom-right corner; it notes the fade it was drawn with.
class Patch : public RGUIControl {
 public:
  // Both sprites draw the same white pixel, so cDiffuse alone decides their colour. The area is in
  // the control's own units, ordered top, left, bottom, right. The GUI/Misc animations have to be
  // loaded first, which the fixture's SetUp does.
  Patch(float w, float h, const RRectF& area, const RColorRGBA& colour)
      : RGUIControl(0, false), area(area) {
    SetSize(w, h);
    for (RSprite* s : {&fill, &marker}) {
      s->SetAnimationGroup(u"GUI/Misc");
      s->SetAnimation(u"WhitePixel");
      s->SetAlphaNow(255, 255);
    }
    fill.cDiffuse = colour;
    marker.cDiffuse = kRed;
  }
  // Positions and sizes are divided by scale to get the control's rectangle within rect. At scale
  // 1, a 101 x 50 patch at (30, 40) in a rect starting at 0, 0 gets top 40, left 30, bottom 90,
  // right 131. The marker is drawn last, so it covers the fill where they overlap.
  void Draw(RRectF& rect, float scale) override {
    ++draws;
    fadeWhileDrawn = fade;
    RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
    own.bottom = own.top + iHeight / scale;
    own.right = own.left + iWidth / scale;
    fill.SetPosition(area.left, area.top);
    fill.SetSize(area.right - area.left, area.bottom - area.top);
    fill.Draw(own, scale);
    marker.SetPosition(iWidth - 10, iHeight - 10);
    marker.SetSize(10, 10);
    marker.Draw(own, scale);
  }
  void SetFade(bool f) override { fade = f; }
  bool GetFade() const override { return fade; }

  RRectF area;
  RSprite fill;
  RSprite marker;
  bool fade = true;
  // Starts true, so a test expecting false also proves that Draw ran with the fade off.
  bool fadeWhileDrawn = true;
  int draws = 0;
};

// The largest difference in red, green or blue; alpha is left out and is checked separately. For
// example, (42, 80, 215) is 5 away from kBlue.
int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

class RenderToBitmapTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kCanvas);
    GetSavedScreenRect(true);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/ScrollBars/Default"}));
    Clear(1, 1, 1);  // binds the harness canvas
    RGLCaps::SetScreenView({{0, 0, float(kHeight), float(kWidth)},
                            float(kHeight),
                            kWidth * 0.5f,
                            kHeight * 0.5f});
    UpdateShaderViewUnits();
    SetClipRect(kCanvas);
  }

  // The harness goes last, so the bitmaps, controls and vertex buffers are released before it.
  // Controls handed to DeleteLater are destroyed here, ahead of the queued vertex buffers.
  void TearDown() override {
    for (RImg::RBitmap* b : bitmaps) delete b;
    DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    GLHarness::TearDown();
  }

  // Takes ownership until TearDown, so a failed ASSERT that leaves a test early leaks no bitmap.
  // Null is passed through for the caller to check.
  RImg::RBitmap* Keep(RImg::RBitmap* bitmap) {
    if (bitmap) bitmaps.push_back(bitmap);
    return bitmap;
  }

  // Rows are packed, four bytes a pixel, with row 0 at the top. In a bitmap 100 wide, (20, 25)
  // starts at byte (25 * 100 + 20) * 4 = 10080. Nothing checks the range, so x and y must lie
  // inside the bitmap.
  static const uint8_t* Pixel(const RImg::RBitmap& b, int x, int y) {
    return b.GetPixels() + (size_t(y) * b.GetWidth() + x) * 4;
  }

  ImageProbe::Picture Canvas() {
    ImageProbe::Picture p;
    p.width = kWidth;
    p.height = kHeight;
    p.rgba = ReadCanvas();
    return p;
  }

  FakeApp app;
  std::vector<RImg::RBitmap*> bitmaps;
};

TEST_F(RenderToBitmapTest, SidesAreMadeEvenAndTooSmallScalesGiveNothing) {
  // Blue over the left half only; the rest stays transparent.
  Patch patch(101, 50, {0, 0, 50, 50}, kBlue);
  patch.SetPosition(30, 40);
  RImg::RBitmap* b = Keep(patch.RenderToBitmap(1, kBlue, u"patch", false));
  ASSERT_NE(b, nullptr);
  // The odd side is rounded down, 101 to 100, while 50 is already even.
  EXPECT_EQ(b->GetWidth(), 100);
  EXPECT_EQ(b->GetHeight(), 50);
  EXPECT_EQ(b->GetName(), u"patch");
  EXPECT_TRUE(RImg::RBitmap::IsRegistered(b));
  EXPECT_LE(Distance(Pixel(*b, 20, 25), kBlue), 2);
  EXPECT_EQ(Pixel(*b, 20, 25)[3], 255);
  EXPECT_EQ(Pixel(*b, 70, 20)[3], 0);  // nothing drawn: the background's alpha is ignored
  EXPECT_FALSE(patch.fadeWhileDrawn);
  EXPECT_TRUE(patch.GetFade());
  SavePng("scale1", b->GetPixels(), b->GetWidth(), b->GetHeight(), 4);

  // At this scale the sides would be 0.505 and 0.25, less than one pixel; the next scale would ask
  // for 101 million by 50 million.
  EXPECT_EQ(patch.RenderToBitmap(0.005f, kBlue, u"tiny", false), nullptr);
  EXPECT_EQ(patch.RenderToBitmap(1e6f, kBlue, u"huge", false), nullptr);
}

TEST_F(RenderToBitmapTest, ScaleTwoEnlargesOnceAndEverythingIsRestored) {
  Patch patch(101, 50, {0, 0, 50, 50}, kBlue);
  patch.SetPosition(30, 40);
  // State is noted before the render, including what GL itself reports, to compare with
  // afterwards.
  const RRectF screen = GetScreenRect();
  const RRectF saved = GetSavedScreenRect(false);
  const RRectF clip = GetCurrentClipRect();
  const RGLCaps::ScreenView view = RGLCaps::GetScreenView();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);

  RImg::RBitmap* b = Keep(patch.RenderToBitmap(2, kBlue, u"twice", false));
  ASSERT_NE(b, nullptr);
  // The scale is applied before the side is made even: 101 * 2 = 202, whereas evening first would
  // give 200.
  EXPECT_EQ(b->GetWidth(), 202);
  EXPECT_EQ(b->GetHeight(), 100);
  // The 10 x 10 marker becomes 20 x 20 in the bitmap's bottom-right corner.
  EXPECT_LE(Distance(Pixel(*b, 195, 95), kRed), 2);
  // The marker starts at 91 * 2 = 182 across and 40 * 2 = 80 down, so this point is just inside it
  // and (175, 75) just outside.
  EXPECT_LE(Distance(Pixel(*b, 185, 85), kRed), 2);
  EXPECT_EQ(Pixel(*b, 175, 75)[3], 0);
  EXPECT_LE(Distance(Pixel(*b, 90, 50), kBlue), 2);  // the blue half is 100 wide
  EXPECT_EQ(Pixel(*b, 110, 50)[3], 0);
  SavePng("scale2", b->GetPixels(), b->GetWidth(), b->GetHeight(), 4);

  EXPECT_EQ(patch.iWidth, 101);
  EXPECT_EQ(patch.iHeight, 50);
  EXPECT_EQ(patch.iRelativeX, 30);
  EXPECT_EQ(patch.iRelativeY, 40);
  EXPECT_EQ(GetScreenRect(), screen);
  EXPECT_EQ(GetSavedScreenRect(false), saved);
  EXPECT_EQ(GetCurrentClipRect(), clip);
  EXPECT_EQ(RGLCaps::GetScreenView().viewHeight, view.viewHeight);
  GLint after[4] = {};
  glGetIntegerv(GL_VIEWPORT, after);
  EXPECT_EQ(std::vector<GLint>(after, after + 4), std::vector<GLint>(viewport, viewport + 4));
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, framebuffer);
}

TEST_F(RenderToBitmapTest, APanelShowingItsSnapshotDrawsNoChildAndLooksTheSame) {
  // Raises the feature level to at least 3 and keeps a higher one.
  RGLCaps::SetFeatureLevel(std::max(RGLCaps::GetFeatureLevel(), 3.0f));
  auto* panel = new RGUIPanel(true);
  panel->SetCurrentResource(u"GUI/Misc/WhitePixel");
  panel->SetBackgroundColor(RColorRGBA(235, 235, 220, 255));
  panel->SetSize(220, 180);
  panel->SetPosition(20, 40);
  std::vector<Patch*> patches;
  // The patches step diagonally without overlapping; the last ends at (210, 166), inside the 220 x
  // 180 panel.
  for (int i = 0; i < 4; ++i) {
    auto* p = new Patch(50, 36, {5, 5, 31, 45}, i % 2 ? kBlue : RColorRGBA(40, 160, 60, 255));
    p->SetPosition(10 + 50.0f * i, 10 + 40.0f * i);
    panel->AddChild(p);
    patches.push_back(p);
  }
  panel->Update();
  panel->SetFade(false);  // the live picture without its fade-in
  RGUIPanel::SetDrawingOnScreen(true);

  Clear(1, 1, 1);
  // Draw takes a non-const reference, so it gets a copy of kCanvas, set afresh before the second
  // draw.
  RRectF rect = kCanvas;
  panel->Draw(rect, 1);
  const ImageProbe::Picture live = Canvas();
  SaveCanvas("live");

  // This only asks for the snapshot; RenderSnapshot makes it, after which it is shown and no
  // longer pending.
  panel->RequestSnapshot(1, 0);
  ASSERT_TRUE(panel->RenderSnapshot());
  ASSERT_TRUE(panel->IsSnapshotShown());
  EXPECT_FALSE(panel->IsSnapshotPending());
  panel->GetSnapshotSprite()->SetAlphaNow(255, 255);  // past its fade-in
  // Counts from earlier draws are dropped, so only the draw with the snapshot shown is measured.
  for (Patch* p : patches) p->draws = 0;

  Clear(1, 1, 1);
  rect = kCanvas;
  panel->Draw(rect, 1);
  const ImageProbe::Picture shown = Canvas();
  SaveCanvas("snapshot");
  for (Patch* p : patches) EXPECT_EQ(p->draws, 0);

  size_t different = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* a = live.At(x, y);
      const uint8_t* b = shown.At(x, y);
      // The comparison yields 0 or 1, so this counts pixels with a colour channel more than 24
      // apart, not the sum of differences.
      different += std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]),
                             std::abs(a[2] - b[2])}) > 24;
    }
  }
  // Fewer than one pixel in 200 may differ; 800 x 600 pixels would allow 2399.
  EXPECT_LT(different, size_t(kWidth * kHeight / 200));
  // The switch is static, shared by all panels, so it is turned off again here.
  RGUIPanel::SetDrawingOnScreen(false);
  panel->DeleteLater();
}

}  // namespace
