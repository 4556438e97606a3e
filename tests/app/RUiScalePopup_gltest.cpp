// A screenshot per skin (Day and Night), probed and saved for a person to
// look at: the screen DPI popup below a settings button, its slider
// showing the value on the knob above "Reset Defaults" and "Apply Changes".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/RUiScalePopup.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"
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

namespace {

using namespace ImageProbe;

constexpr int kWidth = 900;
constexpr int kHeight = 600;
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};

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

class UiScaleSheetTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallGuiWidgets();
    InstallGuiContent();
    RAppInterface::Register(&app);
    RSettings::RemoveGroup(u"Graphics", u"UI");
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Sliders/Default",
                                            u"GUI/Buttons/Flat", u"GUI/ScrollBars/Mobile",
                                            u"GUI/ListViews/White", u"Icons/Simple/64x64"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }

  void TearDown() override {
    DropAll();
    RInput::DeliverQueuedMessages();
    background.reset();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RSettings::RemoveGroup(u"Graphics", u"UI");
    SetDpi(150, 150);
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  void DropAll() {
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    if (root) root->DeleteLater();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    root = nullptr;
  }

  void NewRoot() {
    DropAll();
    root = new TestControl();
    root->SetSize(float(kWidth), float(kHeight));
    background = std::make_unique<RSpritePath>();
    background->SetFade(false);
    background->bFill = true;
    background->cFillColor = SkinBackground();
    background->AddRectFromPoints({0, 0}, {float(kWidth), float(kHeight)});
  }

  void Settle() {
    for (int i = 0; i < 120; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      for (int c = 0; c < root->GetChildCount(); ++c) root->GetChild(c)->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }

  Picture DrawSheet(int times) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    for (int i = 0; i < times; ++i) {
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      SetClipRect(kSheet);
      background->Draw(kSheet, 1.0f);
      for (int c = 0; c < root->GetChildCount(); ++c) {
        RRectF rect = kSheet;
        root->GetChild(c)->Draw(rect, 1.0f);
      }
      for (RGUIControl* top : GetTopLayerOrder()) {
        RRectF rect = kSheet;
        if (IsControlAlive(top)) top->Draw(rect, 1.0f);
      }
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  TestControl* root = nullptr;
  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<RSpritePath> background;
  std::unique_ptr<ROffscreenTarget> target;
};

TEST_F(UiScaleSheetTest, DpiPopupPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* button = new RGUIButton(1, root, nullptr, true);
    button->SetCurrentResource(u"GUI/Buttons/Flat");
    button->SetText(u"Screen DPI");
    button->SetTextHeight(24);
    button->SetTextColor(SkinText());
    button->SetPosition(300, 60);
    button->SetSize(300, 60);
    button->SetFade(false);
    root->AddChild(button);
    SetLastPointerPosition(450, 90);
    ShowUiScalePopup(button, root);
    RGUIContextMenu* menu = GetUiScaleMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetFade(false);
    Settle();
    // The knob shows the value: 140 at the measured DPI floor.
    RGUISliderH* slider = GetUiScaleSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->fVal, 140);
    const Picture p = DrawSheet(20);
    EXPECT_FALSE(SavePng("DpiPopup_" + name, p.rgba.data(), p.width, p.height, 4).empty());

    const RRectF list = menu->GetList()->GetScreenRect(true, false);
    EXPECT_GT(list.bottom - list.top, 100);
    EXPECT_GT(list.right - list.left, 270);
    EXPECT_GT(CountNear(p, list, RGUIColorManager::GetInstance().GetMenuColor(), 8), 8000);
    // The slider's meter in the accent colour, and the items' text.
    EXPECT_GT(CountNear(p, list, RGUIColorManager::GetInstance().GetColor(5), 40), 100);
    EXPECT_GT(CountNear(p, list, SkinText(), 60), 100);
    menu->Close(false);
    DropAll();
  }
}

}  // namespace
