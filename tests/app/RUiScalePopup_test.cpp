// The screen DPI popup: the slider's range from the measured DPI (140
// here: no window gives the floor), the cap at 2000, applying the default
// and applying another value (stored, in force at once and at the next
// start), resetting with the menu kept open, and the commands reaching the
// popup through the menu as a user chooses them.
#include "app/RUiScalePopup.h"

#include <gtest/gtest.h>

#include "app/RScreen.h"
#include "foundation/RSettings.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGuiWidgetsSetup.h"

namespace {

const std::u16string kSection = u"Graphics";
const std::u16string kGroup = u"UI";

// Forwards the popup's two item commands as a menu's owner does.
class Owner : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    ids.push_back(id);
    return HandleUiScaleCommand(id);
  }
  std::vector<int> ids;
};

class UiScalePopupTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    InstallGuiWidgets();
    InstallGuiContent();
    RSettings::RemoveGroup(kSection, kGroup);
    SetUiScaleDpiRefresh(nullptr);
    owner = new Owner();
    owner->SetSize(800, 600);
  }
  void TearDown() override {
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    owner->DeleteLater();
    SetUiScaleDpiRefresh(nullptr);
    RSettings::RemoveGroup(kSection, kGroup);
    RSettings::Save();
    SetDpi(150, 150);
    GuiTest::TearDown();
  }
  RGUISliderH* Open() {
    ShowUiScalePopup(owner, owner);
    ProcessTopLayerQueue();
    RGUISliderH* slider = GetUiScaleSlider();
    EXPECT_NE(slider, nullptr);
    EXPECT_NE(GetUiScaleMenu(), nullptr);
    return slider;
  }
  // Chooses menu row n as the list reports a choice.
  void Choose(int row) {
    RGUIContextMenu* menu = GetUiScaleMenu();
    ASSERT_NE(menu, nullptr);
    menu->GetList()->SelectItem(row);
    menu->OnCommand(RGUIContextMenu::kListSelectId, menu->GetList(), nullptr, nullptr);
  }
  static bool UseDefault() { return RSettings::GetBool(kSection, kGroup, u"bUseDefault", true); }
  static float Get(const char16_t* key) { return RSettings::GetFloat(kSection, kGroup, key, -1); }

  Owner* owner = nullptr;
};

TEST(UiScaleRange, QuarterToSevenQuartersCappedAt10And2000) {
  struct Case {
    float def;
    float min;
    float max;
  };
  const Case cases[] = {{140, 35, 245}, {1200, 300, 2000}, {20, 10, 35}, {0, 10, 0}};
  for (const Case& c : cases) {
    const RUiScaleRange r = ComputeUiScaleRange(c.def);
    EXPECT_FLOAT_EQ(r.fMin, c.min) << c.def;
    EXPECT_FLOAT_EQ(r.fMax, c.max) << c.def;
  }
}

TEST_F(UiScalePopupTest, SliderRunsFrom35To245At140Dpi) {
  RGUISliderH* slider = Open();
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->fMin, 35);
  EXPECT_FLOAT_EQ(slider->fMax, 245);
  EXPECT_FLOAT_EQ(slider->fStep, 1);
  EXPECT_FLOAT_EQ(slider->fVal, 140);
  EXPECT_TRUE(slider->bShowValue);
  RGUIContextMenu* menu = GetUiScaleMenu();
  EXPECT_EQ(menu->GetMenuItemCount(), 3);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FLOAT_EQ(GetDpiX(), 140);
  // A user value in force shows on the slider.
  menu->Close(false);
  RSettings::SetBool(kSection, kGroup, u"bUseDefault", false);
  RSettings::SetFloat(kSection, kGroup, u"fUserDpiX", 170);
  RSettings::SetFloat(kSection, kGroup, u"fUserDpiY", 170);
  EXPECT_FLOAT_EQ(Open()->fVal, 170);
}

TEST_F(UiScalePopupTest, AHighDefaultIsCappedAt2000) {
  SetUiScaleDpiRefresh([] { UpdateDpiFrom({1200, 1200, 96, 96}); });
  RGUISliderH* slider = Open();
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->fMin, 300);
  EXPECT_FLOAT_EQ(slider->fMax, 2000);
  EXPECT_FLOAT_EQ(slider->fVal, 1200);
}

TEST_F(UiScalePopupTest, ApplyingTheDefaultKeepsTheUserValue) {
  RSettings::SetFloat(kSection, kGroup, u"fUserDpiX", 111);
  RGUISliderH* slider = Open();
  RGUIContextMenu* menu = GetUiScaleMenu();
  slider->fVal = 140;
  Choose(2);  // "Apply Changes"
  EXPECT_EQ(owner->ids, std::vector<int>{kUiScaleApplyId});
  EXPECT_TRUE(UseDefault());
  EXPECT_FLOAT_EQ(Get(u"fUserDpiX"), 111);
  EXPECT_FLOAT_EQ(GetDpiX(), 140);
  EXPECT_FALSE(menu->IsOpen());
}

TEST_F(UiScalePopupTest, Applying180ScalesAtOnceAndAtTheNextStart) {
  auto* control = new TestControl();
  control->bNeedsLayout = false;
  control->bNeedsRebuild = false;
  RGUISliderH* slider = Open();
  slider->fVal = 180;
  Choose(2);
  EXPECT_FALSE(UseDefault());
  EXPECT_FLOAT_EQ(Get(u"fUserDpiX"), 180);
  EXPECT_FLOAT_EQ(Get(u"fUserDpiY"), 180);
  // At once: factor 1.2, every control laid out again.
  EXPECT_FLOAT_EQ(DpiScaleX(100), 120);
  EXPECT_FLOAT_EQ(DpiScaleY(100), 120);
  EXPECT_TRUE(control->bNeedsLayout);
  EXPECT_TRUE(control->bNeedsRebuild);
  control->DeleteLater();
  // The next start reads the saved settings.
  RSettings::Load();
  SetDpi(150, 150);
  UpdateDpi();
  EXPECT_FLOAT_EQ(GetDpiX(), 180);
  EXPECT_FLOAT_EQ(GetDpiY(), 180);
}

TEST_F(UiScalePopupTest, ResetMovesTheSliderBackKeepsTheMenuOpenAndSavesNothing) {
  RSettings::SetBool(kSection, kGroup, u"bUseDefault", false);
  RSettings::SetFloat(kSection, kGroup, u"fUserDpiX", 200);
  RSettings::SetFloat(kSection, kGroup, u"fUserDpiY", 200);
  RSettings::SetFloat(kSection, kGroup, u"fDefaultDpiX", 140);
  RSettings::SetFloat(kSection, kGroup, u"fDefaultDpiY", 140);
  RSettings::Save();
  RGUISliderH* slider = Open();
  EXPECT_FLOAT_EQ(GetDpiX(), 200);
  EXPECT_FLOAT_EQ(slider->fVal, 200);
  Choose(1);  // "Reset Defaults"
  EXPECT_EQ(owner->ids, std::vector<int>{kUiScaleResetId});
  EXPECT_FLOAT_EQ(slider->fVal, 140);
  EXPECT_TRUE(UseDefault());
  EXPECT_FLOAT_EQ(GetDpiX(), 140);
  ASSERT_NE(GetUiScaleMenu(), nullptr);
  EXPECT_TRUE(GetUiScaleMenu()->IsOpen());
  // The disk still has the user value until shut-down saves.
  RSettings::Load();
  EXPECT_FALSE(UseDefault());
}

TEST_F(UiScalePopupTest, OtherIdsAreNotOursAndAGoneSliderDoesNothing) {
  EXPECT_FALSE(HandleUiScaleCommand(0));
  EXPECT_FALSE(HandleUiScaleCommand(-11002));
  EXPECT_FALSE(HandleUiScaleCommand(11000));
  // No popup at all: handled, nothing changes.
  RSettings::SetBool(kSection, kGroup, u"bUseDefault", false);
  EXPECT_TRUE(HandleUiScaleCommand(kUiScaleResetId));
  EXPECT_TRUE(HandleUiScaleCommand(kUiScaleApplyId));
  EXPECT_FALSE(UseDefault());
  // The popup's menu deleted: its slider went with it.
  Open();
  GetUiScaleMenu()->DeleteLater();
  for (int i = 0; i < 4; ++i) DeleteQueuedControls();
  EXPECT_EQ(GetUiScaleSlider(), nullptr);
  RSettings::SetBool(kSection, kGroup, u"bUseDefault", false);
  EXPECT_TRUE(HandleUiScaleCommand(kUiScaleResetId));
  EXPECT_FALSE(UseDefault());
}

}  // namespace
