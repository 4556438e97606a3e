// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: the shared alert with one button, with two buttons, with a check
// box and the round close button, and with a picture; an action bar with
// two buttons. Also how many drawn frames the alert takes to fade in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 900;
constexpr int kHeight = 640;
const RRectF kScreen{0, 0, float(kHeight), float(kWidth)};
const RColorRGBA kWhite(255, 255, 255, 255);

int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

int CountNear(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) <= tolerance;
    }
  }
  return count;
}

// Pixels of the rectangle whose red stands above green and blue: the thin
// anti-aliased cross of the close button.
int CountReddish(const Picture& p, const RRectF& r) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      const uint8_t* px = p.At(x, y);
      count += px[0] > px[1] + 50 && px[0] > px[2] + 50;
    }
  }
  return count;
}

// The screen rectangle of a child of a top-layer control.
RRectF ChildRect(const RGUIControl* owner, const RGUIControl* child) {
  const float x = owner->iRelativeX + child->iRelativeX;
  const float y = owner->iRelativeY + child->iRelativeY;
  return {y, x, y + child->iHeight, x + child->iWidth};
}

RRectF OwnRect(const RGUIControl* c) {
  return {c->iRelativeY, c->iRelativeX, c->iRelativeY + c->iHeight, c->iRelativeX + c->iWidth};
}

class OverlaySheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallGuiWidgets();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kScreen);
    GetSavedScreenRect(true);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(
        RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Buttons/Round", u"GUI/Buttons/Flat",
                                    u"GUI/CheckBoxes/Default", u"App", u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));

    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
    receiver = new TestControl();
    AheadOfTheMonotonicClock();
  }

  // Sprites stamp the monotonic clock when they are made and count their
  // fade steps on the frame clock from there, as the shell's clocks agree.
  // The test's frame clock runs by 30 ms a frame whatever the real time, so
  // it is set well ahead before new controls appear.
  static void AheadOfTheMonotonicClock() {
    RAppClock::SetFrameTime(
        std::max<int64_t>(RAppClock::GetFrameTime(), MonotonicMilliseconds() + 60000));
  }

  void TearDown() override {
    LetGo();
    receiver->DeleteLater();
    DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    background.reset();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  // The shared alert and every bar closed and deleted.
  void LetGo() {
    ProcessTopLayerQueue();
    RGUIAlert* alert = GetSharedAlert();
    CloseSharedAlert();
    if (alert) alert->DeleteLater();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && (c->ctControlType == 33 || c->ctControlType == 84)) {
        c->DeleteLater();
      }
    }
    DeleteQueuedControls();
    AheadOfTheMonotonicClock();
  }

  void UseSkin(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    ApplySkinToAllViews();
    background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
  }

  // One frame of 30 ms: the top-layer queue, ticks, posts; then a drawing
  // of the background and the top layer.
  Picture DrawFrames(int frames) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    for (int i = 0; i < frames; ++i) {
      ProcessTopLayerQueue();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 30);
      for (RGUIControl* c : GetTopLayerOrder()) {
        if (IsControlAlive(c) && c->bVisible) c->Tick();
      }
      RInput::DispatchPending(&app);
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      SetClipRect(kScreen);
      background->Draw(kScreen, 1.0f);
      for (RGUIControl* c : GetTopLayerOrder()) {
        if (!IsControlAlive(c)) continue;
        RRectF rect = kScreen;
        c->Draw(rect, 1.0f);
      }
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  void Save(const Picture& p, const std::string& name) {
    EXPECT_FALSE(SavePng(name, p.rgba.data(), p.width, p.height, 4).empty());
  }

  // The screen outside the box, dimmed by the backdrop.
  static void ExpectDimmedOutside(const Picture& p) {
    const RColorRGBA back = SkinBackground();
    const auto dim = [](uint8_t c) { return uint8_t((c * 55 + 20 * 200) / 255); };
    EXPECT_LT(Distance(p.At(5, 5), RColorRGBA(dim(back.r), dim(back.g), dim(back.b), 255)), 8);
  }

  FakeApp app;
  TestControl* receiver = nullptr;
  std::u16string previousSkin;
  std::unique_ptr<RSpritePath> background;
  std::unique_ptr<ROffscreenTarget> target;
};

TEST_F(OverlaySheetTest, AlertsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    UseSkin(skin);

    // One button.
    ShowAlertMessage(u"The map was saved in your documents folder.");
    Picture p = DrawFrames(14);
    Save(p, name + "OneButton");
    RGUIAlert* alert = GetSharedAlert();
    ASSERT_NE(alert, nullptr);
    const RRectF box = OwnRect(alert);
    ExpectDimmedOutside(p);
    // The box's top margin in the menu colour.
    EXPECT_GT(
        CountNear(p, {box.top + 2, box.left + 40, box.top + 9, box.right - 40}, SkinMenu(), 6),
        1500);
    // The full-width button in the accent colour, framed in the text colour.
    const RRectF ok = ChildRect(alert, alert->pFirstButton);
    EXPECT_GT(CountNear(p, {ok.top + 8, ok.left + 30, ok.bottom - 8, ok.left + 120},
                        SkinAccentLight(), 10),
              1500);
    EXPECT_GT(CountNear(p, ok, SkinText(), 40), 100);
    LetGo();

    // Two buttons.
    ShowAlertTwoButtons(u"Delete the selected nodes?", u"Delete", 1, u"Cancel", 2, receiver, u"",
                        kWhite);
    p = DrawFrames(14);
    Save(p, name + "TwoButtons");
    alert = GetSharedAlert();
    const RRectF second = ChildRect(alert, alert->pSecondButton);
    const RRectF first = ChildRect(alert, alert->pFirstButton);
    EXPECT_LT(second.right, first.left);
    EXPECT_GT(CountNear(p, {second.top + 8, second.left + 25, second.bottom - 8, second.left + 60},
                        SkinBackground(), 10),
              500);
    EXPECT_GT(CountNear(p, {first.top + 8, first.left + 25, first.bottom - 8, first.left + 60},
                        SkinAccentLight(), 10),
              500);
    LetGo();

    // Yes / No / Cancel with the check box and the round close button.
    SetAlertCheckBox(1004, u"Always save changes", false);
    ShowAlertYesNoCancel(u"  Save Changes?", u"Save", 1001, u"Discard", 1002, 1003, receiver, u"",
                         kWhite);
    p = DrawFrames(14);
    Save(p, name + "CheckBoxAndClose");
    alert = GetSharedAlert();
    const RRectF check = ChildRect(alert, alert->pCheckBox);
    EXPECT_GT(CountNear(p, check, SkinText(), 60), 60);
    const RRectF close = ChildRect(alert, alert->pCloseButton);
    EXPECT_GT(CountReddish(p, close), 20);
    EXPECT_GT(CountNear(p, close, SkinBackground(), 10), 300);
    LetGo();

    // A picture beside the text.
    ShowAlertMessageWithIcon(u"A newer version of this software is now available.",
                             u"App/ZozuVedOdod", kWhite);
    p = DrawFrames(14);
    Save(p, name + "Picture");
    alert = GetSharedAlert();
    const RSprite& picture = alert->sprPicture;
    const RRectF pic{alert->iRelativeY + picture.GetY(), alert->iRelativeX + picture.GetX(),
                     alert->iRelativeY + picture.GetY() + picture.GetHeight(),
                     alert->iRelativeX + picture.GetX() + picture.GetWidth()};
    const int area = int(picture.GetWidth() * picture.GetHeight());
    EXPECT_LT(CountNear(p, pic, SkinMenu(), 6), area * 9 / 10);
    LetGo();
  }
}

TEST_F(OverlaySheetTest, TheAlertFadesInInElevenDrawnFrames) {
  UseSkin(u"Night");
  ShowAlertMessage(u"Fading in");
  RGUIAlert* alert = GetSharedAlert();
  ASSERT_NE(alert, nullptr);
  int frames = 0;
  while (alert->shpBackground.pathFill.uCurrentAlpha < 255 && frames < 40) {
    DrawFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(alert->sprBackdrop.uCurrentAlpha, 200);
}

TEST_F(OverlaySheetTest, AnActionBarWithTwoButtonsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    UseSkin(skin);
    ShowActionBarWithTwoButtons(u"3 nodes deleted", u"Keep", 1, u"Undo", 2, receiver, 0, true, 0,
                                false, 0);
    const Picture p = DrawFrames(14);
    Save(p, name + "TwoButtons");
    std::vector<RGUIControl*> layer = GetTopLayerOrder();
    ASSERT_FALSE(layer.empty());
    auto* bar = static_cast<RGUIActionBar*>(layer.back());
    const RRectF r = OwnRect(bar);
    EXPECT_FLOAT_EQ(r.bottom, kHeight + 55 - 56);
    // The bar in the background colour at its ends, the text field in the
    // menu colour, the buttons' captions in the text colour, the grey line.
    const RRectF keep = ChildRect(bar, bar->pButtons[0]);
    const RRectF undo = ChildRect(bar, bar->pButtons[1]);
    EXPECT_GT(CountNear(p, keep, SkinText(), 60), 40);
    EXPECT_GT(CountNear(p, undo, SkinText(), 60), 40);
    const RRectF text = ChildRect(bar, bar->pMessage);
    EXPECT_GT(CountNear(p, {text.top + 10, text.left + 15, text.bottom - 10, text.right - 15},
                        SkinMenu(), 6),
              500);
    EXPECT_GT(CountNear(p, {r.top + 12, keep.left - 2, r.bottom - 14, keep.left + 2},
                        RColorRGBA(170, 170, 170, 255), 40),
              8);
    LetGo();
  }
}

// A plain message: the text stands in the middle of its field, as much
// room on its left as on its right.
TEST_F(OverlaySheetTest, AMessageBarKeepsItsTextCentredPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    UseSkin(skin);
    ShowActionBarMessage(u"The map was saved", 0, 5000);
    const Picture p = DrawFrames(14);
    Save(p, name + "Message");
    std::vector<RGUIControl*> layer = GetTopLayerOrder();
    ASSERT_FALSE(layer.empty());
    auto* bar = static_cast<RGUIActionBar*>(layer.back());
    const RRectF field = ChildRect(bar, bar->pMessage);
    // The text's ink: far from the field's menu colour, inside its frame.
    const RColorRGBA menu = SkinMenu();
    int left = p.width, right = -1, inkLeft = 0, inkRight = 0;
    const float middle = (field.left + field.right) / 2;
    for (int y = int(field.top) + 6; y < int(field.bottom) - 6; ++y) {
      for (int x = int(field.left) + 4; x < int(field.right) - 4; ++x) {
        if (Distance(p.At(x, y), menu) < 80) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        (x < middle ? inkLeft : inkRight) += 1;
      }
    }
    ASSERT_GT(right, left);
    const float gapLeft = left - field.left;
    const float gapRight = field.right - 1 - right;
    EXPECT_GT(gapLeft, 6);
    EXPECT_NEAR(gapLeft, gapRight, 3);
    EXPECT_NEAR(inkLeft, inkRight, (inkLeft + inkRight) / 5);
    LetGo();
  }
}

}  // namespace
