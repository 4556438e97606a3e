// The peanut pop-up on screen, per skin (Day and Night) and for an edge and
// a corner anchor: real frames (tick, then draw when the frame is marked)
// with the application clock set between them. Both halves show their
// icons, and the blink colour moves from the outside to the inside half
// once its interval has passed, the pop-up having asked for that frame and
// for no frame in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPeanutButton.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "support/TestEnv.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 480;
constexpr int kHeight = 360;
const RRectF kOrigin{0, 0, kHeight, kWidth};
constexpr int64_t kStart = 100000;
constexpr uint32_t kInterval = 700;

int Distance(const uint8_t* a, const RColorRGBA& c) {
  return std::max({std::abs(a[0] - c.r), std::abs(a[1] - c.g), std::abs(a[2] - c.b)});
}

// The mean colour of a rectangle.
RColorRGBA Mean(const Picture& p, const RRectF& r) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = int(r.top); y < int(r.bottom); ++y) {
    for (int x = int(r.left); x < int(r.right); ++x) {
      for (int k = 0; k < 3; ++k) sum[k] += p.At(x, y)[k];
      ++n;
    }
  }
  if (n == 0) return {};
  return RColorRGBA(uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n), 255);
}

// Pixels of the rectangle further than `threshold` from the colour.
int CountFar(const Picture& p, const RRectF& r, const RColorRGBA& c, int threshold) {
  int count = 0;
  for (int y = int(r.top); y < int(r.bottom); ++y) {
    for (int x = int(r.left); x < int(r.right); ++x) count += Distance(p.At(x, y), c) > threshold;
  }
  return count;
}

RRectF Inset(const RGUIButton& b, float share) {
  const float dx = b.iWidth * share, dy = b.iHeight * share;
  return {b.iRelativeY + dy, b.iRelativeX + dx, b.iRelativeY + b.iHeight - dy,
          b.iRelativeX + b.iWidth - dx};
}

// A band of the circle just inside its rim, left of the centre: the fill,
// clear of any icon.
RRectF FillBand(const RGUIButton& b) {
  const float cy = b.iRelativeY + b.iHeight / 2;
  return {cy - 2, b.iRelativeX + b.iWidth * 0.1f, cy + 2, b.iRelativeX + b.iWidth * 0.16f};
}

struct Case {
  const char16_t* skin;
  int position;
  const char* name;
};

class PeanutFramesGLTest : public GLHarness, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    InstallGuiCoreHooks();
    ClearGuiRegistriesAtStart();
    RAppInterface::Register(&m_app);
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    SetDpi(96, 96);
    SetScreenRect(kOrigin);
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(kStart);
    // Asserts count the frames this case asks for: none left by another.
    RFrameDamage::Reset();

    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    RFont::EnumerateFonts(u"");
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Buttons/Round", u"Icons/Simple/64x64"}));

    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    RGLCaps::SetScreenRect({0, 0, float(kHeight), float(kWidth)});
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }

  void TearDown() override {
    if (m_root) m_root->DeleteLater();
    if (m_peanut) m_peanut->DeleteLater();
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    m_target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    RFrameDamage::Reset();
    GLHarness::TearDown();
  }

  // One frame at the clock value, as the frame tick runs it: the update
  // (the pop-up's tick), then drawing only when something marked the frame
  // or asked for it by now. The last picture stays when nothing drew.
  bool Frame(int64_t at) {
    RAppClock::SetFrameTime(at);
    m_peanut->Tick();
    if (!RFrameDamage::Take(at)) return false;
    RFrameDamage::BeginDraw();
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    const RColorRGBA back = SkinBackground();
    glClearColor(back.r / 255.0f, back.g / 255.0f, back.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    RRectF rect = kOrigin;
    m_peanut->Draw(rect, 1.0f);
    glDisable(GL_BLEND);
    glFinish();
    m_picture = ReadFramebuffer(kWidth, kHeight);
    RFrameDamage::EndDraw();
    return true;
  }

  // Each half shows its icon: its middle holds pixels far from its fill.
  void ExpectIcons(const char* when) {
    SCOPED_TRACE(when);
    for (RGUIButton* half : {m_peanut->GetInsideHalf(), m_peanut->GetOutsideHalf()}) {
      SCOPED_TRACE(half == m_peanut->GetInsideHalf() ? "inside half" : "outside half");
      const RColorRGBA fill = Mean(m_picture, FillBand(*half));
      EXPECT_GT(CountFar(m_picture, Inset(*half, 0.25f), fill, 60), 40);
    }
  }

  // The half's fill is near the colour.
  void ExpectFill(const RGUIButton* half, const RColorRGBA& colour, const char* what) {
    const RColorRGBA fill = Mean(m_picture, FillBand(*half));
    EXPECT_LT(std::max({std::abs(fill.r - colour.r), std::abs(fill.g - colour.g),
                        std::abs(fill.b - colour.b)}),
              30)
        << what;
  }

  FakeApp m_app;
  std::u16string previousSkin;
  std::unique_ptr<ROffscreenTarget> m_target;
  TestControl* m_root = nullptr;
  RGUIPeanutButton* m_peanut = nullptr;
  Picture m_picture;
};

TEST_P(PeanutFramesGLTest, BothHalvesShowIconsAndBlinkOnTheFrameClock) {
  const Case c = GetParam();
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(c.skin));
  m_root = new TestControl();
  m_root->SetSize(kWidth, kHeight);
  auto* anchor = new TestControl();
  anchor->SetPosition(170, 150);
  anchor->SetSize(140, 90);
  m_root->AddChild(anchor);
  // As the map editor builds and shows it: on the top layer, not sized.
  m_peanut = new RGUIPeanutButton(true);
  AddToTopLayer(m_peanut);
  ProcessTopLayerQueue();
  m_peanut->SetFade(false);
  for (RGUIButton* part :
       {m_peanut->GetInsideHalf(), m_peanut->GetOutsideHalf(), m_peanut->GetCloseButton()}) {
    part->SetFade(false);
  }
  const RColorRGBA blink = SkinAccentLight();
  m_peanut->SetColorAnimated(blink, kInterval, 0);
  m_peanut->ShowWith(anchor, c.position, 11, 12, 13, &m_app, nullptr, true);
  RGUIButton* inside = m_peanut->GetInsideHalf();
  RGUIButton* outside = m_peanut->GetOutsideHalf();

  // The first frames lay it out and draw it; the blink colour is on the
  // outside half.
  ASSERT_TRUE(Frame(kStart + 16));
  Frame(kStart + 32);
  ExpectIcons("first frame");
  ExpectFill(outside, blink, "outside half, first frame");
  ExpectFill(inside, SkinBackground(), "inside half, first frame");
  EXPECT_FALSE(SavePng(std::string(c.name) + "_first", m_picture.rgba.data(), m_picture.width,
                       m_picture.height, 4)
                   .empty());

  // Nothing asks for the frames between blinks, but the next blink has
  // asked for its own frame.
  EXPECT_FALSE(Frame(kStart + 300));
  EXPECT_FALSE(Frame(kStart + 600));
  const int64_t request = RFrameDamage::GetRequestTime();
  EXPECT_GT(request, kStart + kInterval);
  EXPECT_LE(request, kStart + kInterval + 16);

  // That frame draws the colour on the inside half, without any input.
  ASSERT_TRUE(Frame(request));
  ExpectIcons("after the blink");
  ExpectFill(inside, blink, "inside half, after the blink");
  ExpectFill(outside, SkinBackground(), "outside half, after the blink");
  EXPECT_FALSE(SavePng(std::string(c.name) + "_blinked", m_picture.rgba.data(), m_picture.width,
                       m_picture.height, 4)
                   .empty());
}

INSTANTIATE_TEST_SUITE_P(Skins, PeanutFramesGLTest,
                         ::testing::Values(Case{u"Day", 0, "DayEdge"},
                                           Case{u"Night", 0, "NightEdge"},
                                           Case{u"Day", 5, "DayCorner"},
                                           Case{u"Night", 7, "NightCorner"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
