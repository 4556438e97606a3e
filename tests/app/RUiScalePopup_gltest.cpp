// A screenshot per skin (Day and Night), probed and saved for a person to
// look at: the screen DPI popup below a settings button, its slider
// showing the value on the knob above "Reset Defaults" and "Apply Changes".
#include <gtest/gtest.h>

#include <string>

#include "app/RUiScalePopup.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"
#include "support/SheetHarness.h"

namespace {

using namespace ImageProbe;

class UiScaleSheetTest : public SheetHarness {
 protected:
  UiScaleSheetTest() {
    sheetWidth = 900;
    sheetHeight = 600;
    drawAdvancesFrames = false;  // Settle() has run the animations to their end
    sheetHasTopLayer = true;
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    RSettings::RemoveGroup(u"Graphics", u"UI");
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ListViews/White"}));
  }

  void TearDown() override {
    SheetHarness::TearDown();
    // The popup measured the display's DPI and kept it in the settings.
    RSettings::RemoveGroup(u"Graphics", u"UI");
    SetDpi(150, 150);
  }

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
    const Picture p = DrawSheet({}, 20);
    Save(p, "DpiPopup_" + name);

    const RRectF list = menu->GetList()->GetScreenRect(true, false);
    EXPECT_GT(list.bottom - list.top, 100);
    EXPECT_GT(list.right - list.left, 270);
    EXPECT_GT(CountNear(p, list, RGUIColorManager::GetInstance().GetMenuColor(), 8), 8000);
    // The slider's meter in the accent colour, and the items' text.
    EXPECT_GT(CountNear(p, list, RGUIColorManager::GetInstance().GetColor(5), 40), 100);
    EXPECT_GT(CountNear(p, list, SkinText(), 60), 100);
    menu->Close(false);
    DropRoot();
  }
}

}  // namespace
