// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: the item-select dialog in confirm mode (a titled grid of shapes
// with captions, one selected, a row of choices, Cancel and OK) and the
// language dialog with its menu of language pictures open.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "support/SheetHarness.h"

namespace {

using namespace ImageProbe;

RRectF ScreenOf(RGUIControl* c) { return c->GetScreenRect(true, false); }

class SelectDialogSheetTest : public SheetHarness {
 protected:
  SelectDialogSheetTest() {
    drawAdvancesFrames = false;  // Settle() has run the animations to their end
    sheetHasTopLayer = true;
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/CheckBoxes/Default", u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default",
         u"GUI/ListViews/White", u"Icons/Lang/black", u"Icons/Lang/white"}));
  }

  // Some text on the background so that the dimming shows.
  void AddBackdropText() {
    for (int i = 0; i < 6; ++i) {
      auto* label = new RGUIStaticText(true);
      label->SetText(u"Holiday plans - the map behind the dialog");
      label->SetTextHeight(26);
      label->SetTextColor(SkinText());
      label->SetPosition(20, 30 + i * 110.0f);
      label->SetSize(600, 40);
      label->SetFade(false);
      root->AddChild(label);
    }
  }
};

TEST_F(SelectDialogSheetTest, ItemSelectPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIColorManager& colours = RGUIColorManager::GetInstance();
    NewRoot();
    AddBackdropText();
    auto* dialog = new RGUIItemSelectDialog(true);
    root->AddChild(dialog);
    dialog->SetFade(false);
    dialog->ClearItems();
    const int types[] = {RGUIShape::kEllipse, RGUIShape::kRect, RGUIShape::kRoundRect,
                         RGUIShape::kHexagon, RGUIShape::kDiamond, RGUIShape::kOctagon,
                         RGUIShape::kShield, RGUIShape::kStar};
    const char16_t* captions[] = {u"Ellipse", u"Box", u"Rounded", u"Hexagon",
                                  u"Diamond", u"Octagon", u"Shield", u"Star"};
    for (int i = 0; i < 8; ++i) {
      RGUIShape shape;
      shape.SetType(types[i]);
      shape.SetBackColor(RColorRGBA(240, 200, 90, 255));
      shape.SetFrameColor(RColorRGBA(120, 80, 20, 255));
      shape.fFrameThickness = 3;
      shape.bDoShadow = false;
      shape.rPadding = {18, 18, 18, 18};
      dialog->AddShapeItem(shape, captions[i], -1, 0, i == 2);
    }
    dialog->AddCheckItem(u"Apply to siblings", true, 24);
    dialog->AddCheckItem(u"Keep size", false, 24);
    dialog->AddButton(u"Reset", 77, root, 24);
    dialog->GetTitle()->SetText(u"Node Shape");
    dialog->Open(4, false, 1, 2, root, true);
    dialog->SetFade(false);
    Settle();
    const Picture p = DrawSheet({}, 20);
    Save(p, "ItemSelect_" + name);

    const RRectF box = ScreenOf(dialog);
    EXPECT_FLOAT_EQ(box.right - box.left, 400);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 600);
    // Outside: the background dimmed by (20, 20, 20) at alpha 200.
    const RColorRGBA back = SkinBackground();
    const auto dim = [](uint8_t c) { return uint8_t((c * 55 + 20 * 200) / 255); };
    EXPECT_LT(Distance(p.At(sheetWidth - 5, sheetHeight - 5),
                       RColorRGBA(dim(back.r), dim(back.g), dim(back.b), 255)),
              8);
    // The grid's panel in colour 3, the shapes' fill, OK in colour 6.
    const RRectF grid = ScreenOf(dialog->GetShapePanel());
    EXPECT_GT(CountNear(p, grid, colours.GetColor(3), 10), 5000);
    EXPECT_GT(CountNear(p, grid, RColorRGBA(240, 200, 90, 255), 10), 5000);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetOkButton()), colours.GetColor(6), 20), 1500);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetChoicePanel()), colours.GetColor(2), 10), 3000);
    // The title's white ink above the grid.
    const RRectF title = ScreenOf(dialog->GetTitle());
    EXPECT_GT(CountNear(p, title, RColorRGBA(255, 255, 255, 255), 40), 100);
    DropRoot();
  }
}

TEST_F(SelectDialogSheetTest, LanguageMenuPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIColorManager& colours = RGUIColorManager::GetInstance();
    NewRoot();
    AddBackdropText();
    RGUILangSelectionDlg* dialog = ShowLanguageSelection();
    ASSERT_TRUE(IsControlAlive(dialog));
    dialog->SetFade(false);
    Settle();
    Picture p = DrawSheet({}, 20);
    Save(p, "LanguageDialog_" + name);
    const RRectF box = ScreenOf(dialog);
    EXPECT_FLOAT_EQ(box.right - box.left, 350);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetLanguageButton()), colours.GetColor(1), 10),
              4000);
    // The title's ink: white on the dark panel, the text colour on the
    // Day skin's white one.
    const RColorRGBA titleInk = std::u16string(skin) == u"Day" ? colours.GetColor(7)
                                                               : RColorRGBA(255, 255, 255, 255);
    EXPECT_GT(CountNear(p, ScreenOf(dialog->GetTitle()), titleInk, 40), 100);

    // The menu of pictures below the language button.
    dialog->OnCommand(RGUILangSelectionDlg::kLanguageButtonId, dialog->GetLanguageButton(),
                      nullptr, nullptr);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetFade(false);
    Settle();
    p = DrawSheet({}, 20);
    Save(p, "LanguageMenu_" + name);
    const RColorRGBA menuColour = colours.GetMenuColor();
    const RRectF list = ScreenOf(menu->GetList());
    // 28 rows do not fit above or below the button: a short list that
    // scrolls.
    EXPECT_EQ(menu->GetList()->GetItemCount(), 28);
    EXPECT_GT(list.bottom - list.top, 150);
    EXPECT_GT(CountNear(p, list, menuColour, 10), 10000);
    // The pictures' ink: black on the light Day menu, white on the dark one.
    const RColorRGBA ink = std::u16string(skin) == u"Day" ? RColorRGBA(0, 0, 0, 255)
                                                          : RColorRGBA(255, 255, 255, 255);
    EXPECT_GT(CountNear(p, list, ink, 60), 300);

    // Dragged up by a finger's worth: later languages come into view.
    const float x = (list.left + list.right) / 2;
    const float y = list.bottom - 20;
    const auto pointer = [&](uint32_t message, float at) {
      RInputEvent event;
      event.uMessage = message;
      event.fX = event.fRawX = x;
      event.fY = event.fRawY = at;
      event.bHasPosition = true;
      event.tTime = RAppClock::GetFrameTime();
      menu->HandleInput(Sheet(), 1.0f, &event, false);
      Settle(1);
    };
    pointer(513, y);
    for (int step = 1; step <= 12; ++step) pointer(512, y - step * 12.0f);
    pointer(514, y - 144);
    Settle();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_GT(menu->GetList()->GetFirstVisible(), 0);
    const Picture scrolled = DrawSheet({}, 20);
    Save(scrolled, "LanguageMenuScrolled_" + name);
    EXPECT_GT(CountNear(scrolled, list, menuColour, 10), 10000);
    EXPECT_GT(CountNear(scrolled, list, ink, 60), 300);
    DropRoot();
  }
}

}  // namespace
