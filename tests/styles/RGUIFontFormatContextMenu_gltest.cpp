// The font format context menu drawn on a real frame buffer in the Day and
// Night skins: shown as a list against a check box it formats (centred,
// bold), its rows in the skin's menu colour, the Done button in its
// accent outline. Pictures: build/test-artifacts/FontFormatMenu_<skin>.png.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIFontFormatContextMenu.h"
#include "styles/RStylesSetup.h"
#include "support/SheetHarness.h"

namespace {

// The font picker as the program fills it, without its pop-up.
void OfferSerif(RGUIControl*, std::map<int32_t, std::u16string>& items, int32_t first, RInput*,
                int32_t, int32_t) {
  items.clear();
  items[first] = u"LiberationSerif";
}

class FontFormatMenuGlTest : public SheetHarness {
 protected:
  FontFormatMenuGlTest() {
    sheetWidth = 900;
    sheetHeight = 900;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ReRegisterSharedControls();
    InstallStyles();
    SetFontPickerMenuHook(&OfferSerif);
  }
  void TearDown() override {
    SetFontPickerMenuHook(nullptr);
    SheetHarness::TearDown();
  }
  // Frames, then the sheet drawn.
  ImageProbe::Picture Frames(int n) {
    ImageProbe::Picture p;
    for (int i = 0; i < n; ++i) {
      Settle(1);
      p = DrawSheet();
    }
    return p;
  }
};

TEST_F(FontFormatMenuGlTest, PicturesPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* sample = new RGUICheckBox(true);
    sample->SetText(u"Sample text");
    sample->SetTextColor(SkinText());
    sample->SetPosition(480, 420);
    sample->SetSize(260, 60);
    root->AddChild(sample);

    auto* menu = dynamic_cast<RGUIFontFormatContextMenu*>(CreateControlByType(46, true));
    ASSERT_NE(menu, nullptr);
    menu->SetFade(false);
    menu->Attach(sample, 0, nullptr, nullptr);
    // At least 280 wide, as an opener shows it against the text.
    menu->ShowEx(sample, true, 0, 0, nullptr, nullptr, DpiScaleX(280), true, SkinMenu(), false,
                 true, false, false, true, false);
    Frames(40);
    ASSERT_TRUE(menu->IsShown());
    // A serif family, centred and bold, chosen as a tap chooses.
    ASSERT_TRUE(menu->OnCommand(100, menu->GetFontButton(), nullptr, nullptr));
    ASSERT_TRUE(menu->OnCommand(1000, nullptr, nullptr, nullptr));
    menu->GetAlignBar()->SelectItem(1);
    ASSERT_TRUE(menu->OnCommand(302, menu->GetAlignBar()->GetButton(1), nullptr, nullptr));
    menu->GetStyleBar()->GetButton(0)->SetToggled(true);
    ASSERT_TRUE(menu->OnCommand(401, menu->GetStyleBar()->GetButton(0), nullptr, nullptr));
    EXPECT_EQ(sample->GetAlignment(), 1);
    EXPECT_TRUE(sample->GetBold());
    const ImageProbe::Picture picture = Frames(10);
    Save(picture, "FontFormatMenu_" + name);

    // Seven rows of 50 and more; the list has no background of its own, the
    // three bars stand white across it.
    RGUIListView* list = menu->GetList();
    const RRectF shown{list->iRelativeY, list->iRelativeX, list->iRelativeY + list->iHeight,
                       list->iRelativeX + list->iWidth};
    EXPECT_GT(list->iHeight, 7 * 50);
    EXPECT_GE(list->iWidth, DpiScaleX(280) - 1);
    EXPECT_GT(CountNear(picture, shown, RColorRGBA(255, 255, 255, 255), 4), 3 * 150 * 30);
    menu->Close(false);
    Frames(4);
  }
}

}  // namespace
