// Screenshots of the menus and bars per skin (Day and Night), probed and
// saved for a person to look at: a context menu as a list (icons, texts, a
// state icon, dividers and an embedded slider) and as a bar, an app bar
// with picture, title and separated menu buttons, and a pull-down with its
// drop list open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIPullDown.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "support/SheetHarness.h"

namespace {

using namespace ImageProbe;

class MenuSheetTest : public SheetHarness {
 protected:
  MenuSheetTest() {
    sheetWidth = 1200;
    sheetHeight = 760;
    drawAdvancesFrames = false;  // Settle() has run the animations to their end
    sheetHasTopLayer = true;
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default"}));
  }
};

RRectF ScreenRectOf(const RGUIControl* c) {
  return {c->iRelativeY, c->iRelativeX, c->iRelativeY + c->iHeight, c->iRelativeX + c->iWidth};
}

TEST_F(MenuSheetTest, MenusAndBarsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* receiver = new TestControl();
    root->AddChild(receiver);

    // The list presentation, opened below a press at the top left.
    auto* list = new RGUIContextMenu(true);
    list->AddItem(u"Icons/Simple/64x64/Duplicate", u"Duplicate", 1, receiver, true);
    list->AddItem(u"Icons/Simple/64x64/Share", u"Share", 2, receiver, true,
                  u"Icons/Simple/64x64/Check");
    list->AddItem(u"Icons/Simple/64x64/Star?Diffuse=0xE0A020", u"Favourite", 3, receiver, true);
    list->AddItem(u"Icons/Simple/64x64/Save", u"Save a copy", 4, receiver, true);
    auto* slider = new RGUISliderH(5, receiver, true);
    slider->fVal = 60;
    list->AddControlItem(slider, u"Zoom", 0, nullptr, true, false);
    list->SetTextHeight(DpiScaleY(20));
    SetLastPointerPosition(200, 40);
    list->Show(nullptr, true);
    list->SetFade(false);

    // The bar presentation, above a press in the middle.
    auto* bar = new RGUIContextMenu(true);
    for (const char16_t* icon : {u"Icons/Simple/64x64/Undo", u"Icons/Simple/64x64/Clipboard",
                                 u"Icons/Simple/64x64/Duplicate", u"Icons/Simple/64x64/X",
                                 u"Icons/Simple/64x64/Search"}) {
      bar->AddItem(icon, u"", 7, receiver, true);
    }
    bar->fIconLimitW = bar->fIconLimitH = DpiScaleX(30);
    SetLastPointerPosition(800, 120);
    bar->ShowEx(nullptr, false, 0, 0, nullptr, nullptr, DpiScaleY(56), true, SkinMenu(), false,
                true, false, false, true, false);
    bar->SetFade(false);

    // The app bar.
    auto* appBar = new RGUIAppBar(true);
    appBar->SetPosition(560, 200);
    appBar->SetSize(600, 80);
    appBar->SetTitle(u"Tarlen Maps");
    appBar->SetImage(u"Icons/Simple/64x64/ButterFly");
    std::vector<RGUIMenuItem> items;
    for (const char16_t* icon : {u"Icons/Simple/64x64/Search", u"Icons/Simple/64x64/Sort",
                                 u"Icons/Simple/64x64/Menu"}) {
      items.push_back(RGUIMenuItem::ConstructFromSpec(icon, u"", 9, receiver, true, true, u""));
    }
    appBar->ReplaceMenuItems(items, true);
    appBar->SetFade(false);
    root->AddChild(appBar);

    // The pull-down with its drop list open.
    auto* pull = new RGUIPullDown(true);
    pull->SetPosition(650, 360);
    pull->SetSize(320, 50);
    pull->SetFade(false);
    pull->SetTextHeight(24);
    for (const char16_t* t : {u"A4", u"A5", u"Letter", u"Legal"}) pull->AddItem(t);
    pull->SelectIndex(2);
    root->AddChild(pull);
    RRectF sheet = Sheet();
    pull->OnClick(sheet, 1.0f, 800, 385);
    RGUIContextMenu* drop = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(drop, nullptr);
    drop->SetFade(false);

    Settle();
    const Picture p = DrawSheet({}, 30);
    Save(p, "Menus_" + name);

    const RColorRGBA menu = SkinMenu();
    const RColorRGBA text = SkinText();
    const RColorRGBA back = SkinBackground();
    // The list: menu-coloured, with text in it, below the press point.
    const RRectF listRect = ScreenRectOf(list->GetList());
    EXPECT_NEAR(listRect.top, 40, 1);
    EXPECT_GT(listRect.right - listRect.left, 150);
    EXPECT_GT(CountNear(p, listRect, menu, 6), 0.4 * (listRect.right - listRect.left) *
                                                    (listRect.bottom - listRect.top));
    EXPECT_GT(CountNear(p, listRect, text, 40), 200);
    // Dividers in the skin background colour between the rows.
    RGUIListView* rows = list->GetList();
    const float cell = rows->GetItemHeight();
    const float dividerY = listRect.top + cell;
    const RRectF band{dividerY - 2, listRect.left + 20, dividerY + 2, listRect.right - 20};
    const int bandPixels = int((band.bottom - band.top) * (band.right - band.left));
    EXPECT_GT(bandPixels - CountNear(p, band, menu, 3), 60);
    EXPECT_GT(CountNear(p, band, back, 16), 20);
    // The favourite's icon keeps its own tint.
    RGUIControl* favourite = rows->GetItem(2);
    const RRectF favRect{listRect.top + favourite->iRelativeY,
                         listRect.left + favourite->iRelativeX,
                         listRect.top + favourite->iRelativeY + favourite->iHeight,
                         listRect.left + favourite->iRelativeX + favourite->iHeight};
    EXPECT_GT(CountNear(p, favRect, RColorRGBA(0xE0, 0xA0, 0x20, 255), 40), 8);
    // The embedded slider is a row.
    EXPECT_EQ(rows->GetItem(4), slider);

    // The bar: a row of buttons ending at the press point.
    const RRectF barRect = ScreenRectOf(bar);
    EXPECT_NEAR(barRect.bottom, 120, 1);
    EXPECT_GT(barRect.right - barRect.left, 150);
    EXPECT_GT(CountNear(p, barRect, text, 40), 100);  // the icons
    // Nothing of the unused list below the bar (past its drop shadow).
    EXPECT_GE(CountNear(p, {barRect.bottom + 10, barRect.left, barRect.bottom + 20, barRect.right},
                        back, 3),
              int(0.98f * 10 * (barRect.right - barRect.left)));

    // The app bar in the accent colour with its light title and icons.
    const RRectF appRect = ScreenRectOf(appBar);
    EXPECT_GT(CountNear(p, appRect, SkinAccent(), 6), 0.5 * 600 * 80);
    EXPECT_GT(CountNear(p, appRect, SkinOnAccent(), 30), 300);

    // The drop list centred on the pull-down, over it.
    const RRectF dropRect = ScreenRectOf(drop->GetList());
    EXPECT_NEAR((dropRect.left + dropRect.right) / 2, 650 + 160, 2);
    EXPECT_GT(CountNear(p, dropRect, menu, 6), 0.3 * (dropRect.right - dropRect.left) *
                                                   (dropRect.bottom - dropRect.top));
  }
}

}  // namespace
