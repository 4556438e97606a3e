// Screenshots of the composite controls per skin (Day and Night), probed
// and saved for a person to look at: both button combos open, content
// cards (header, footer, edit button, pressed), the peanut pop-up in its
// eight positions, and the title, navigation and corner bars (which lay
// their parts out themselves).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUITitleToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpriteTextSingleline.h"
#include "support/SheetHarness.h"

namespace {

using namespace ImageProbe;

// Probes need the place a control takes on the drawn sheet, while SetPosition puts a child
// relative to its parent. Ask for it after Settle(), once the controls have come to rest.
RRectF AbsoluteRect(RGUIControl* c) { return c->GetScreenRect(true, false); }

// Each test makes one pass per skin: set the skin, make a new root, build the controls, Settle(),
// draw, save, then probe the picture. The skin has to be set first, because SkinText() and its kin
// are read while the controls are built and again when the pixels are compared.
class CompositeSheetTest : public SheetHarness {
 protected:
  CompositeSheetTest() {
    // The layouts below are fixed numbers that must fit this size. The lower cards and the corner
    // bar end at y = 740, and the rightmost peanut anchor ends at x = 980 + 110 = 1090.
    sheetWidth = 1200;
    sheetHeight = 760;
    drawAdvancesFrames = false;  // Settle() has run the animations to their end
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    // A fatal failure in SetUp keeps googletest from running the test body, so no sheet is drawn
    // without its animations.
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Default", u"GUI/CheckBoxes/Simple",
                                            u"GUI/Panels/Default", u"Icons/Colored"}));
  }

  // Pixels that differ from the colour by more than the tolerance.
  static int CountOff(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
    // The rectangle is clipped to the picture before its area is taken, and it must overlap the
    // picture for the product to mean anything. Pixels that CountNear accepts are then subtracted:
    // a 220 x 200 card has 44000 pixels, so 40000 near ones leave 4000 off.
    const int area = int((std::min(float(p.height), r.bottom) - std::max(0.0f, r.top)) *
                         (std::min(float(p.width), r.right) - std::max(0.0f, r.left)));
    return area - CountNear(p, r, c, tolerance);
  }

  std::vector<RGUIMenuItem> Items(const std::vector<const char16_t*>& icons) const {
    std::vector<RGUIMenuItem> items;
    for (const char16_t* icon : icons) {
      items.push_back(RGUIMenuItem::ConstructFromSpec(icon, u"", 100, nullptr, true, true, u""));
    }
    return items;
  }

  // Builds a card with a static text as its content and hangs it under the current root. A null
  // header or footer switches that part off; the returned pointer is for later probes and must not
  // be used after the next NewRoot().
  RGUIContentButton* Card(float x, float y, int editId, const char16_t* header,
                          const char16_t* footer, const char16_t* body) {
    auto* card = new RGUIContentButton(1, editId, &app, nullptr, true);
    card->SetPosition(x, y);
    card->SetSize(220, 200);
    auto* text = new RGUIStaticText(true);
    text->SetText(body);
    text->SetTextHeight(26);
    card->SetContent(text);
    // The flags only decide what shows. The header and footer texts exist either way, which is why
    // their fades can be set below without a null check.
    card->bShowHeader = header != nullptr;
    card->bShowFooter = footer != nullptr;
    if (header) card->txtHeader->SetText(header);
    if (footer) card->txtFooter->SetText(footer);
    card->fMinLineHeight = 18;
    card->fMaxLineHeight = 26;
    card->SetTextColor(SkinText());
    // Fading is switched off on the card and on each of its texts, so that the probes meet full
    // colours and not half-blended ones.
    card->SetFade(false);
    text->SetFade(false);
    card->txtHeader->SetFade(false);
    card->txtFooter->SetFade(false);
    root->AddChild(card);
    return card;
  }
};

TEST_F(CompositeSheetTest, CombosAndCardsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    // A new root for each skin keeps controls built with the previous skin's colours off this
    // sheet.
    NewRoot();
    auto* receiver = new TestControl();
    root->AddChild(receiver);

    // One slider out to the right, at 65 (its value on the knob).
    auto* single = new RGUIButtonSliderCombo(true);
    single->SetPosition(40, 60);
    single->SetSize(70, 70);
    single->SetIcon(u"Icons/Simple/64x64/Zoom");
    single->SetFade(false);
    root->AddChild(single);
    single->OpenSlider(5, 0, 6, 7, receiver, 3, 380, 0, 100, 65, false, true);

    // Both sliders: right and down.
    auto* both = new RGUIButtonSliderCombo(true);
    both->SetPosition(40, 260);
    both->SetSize(70, 70);
    both->SetFade(false);
    root->AddChild(both);
    both->OpenSliders(5, 8, 6, 7, receiver, true, true, 320, 0, 10, 3, 300, 0, 10, 8, false,
                      true);

    // The tool-bar combo, open to the right.
    auto* bar = new RGUIButtonToolBarCombo(true);
    bar->SetPosition(560, 60);
    bar->SetSize(70, 70);
    bar->SetIcon(u"Icons/Simple/64x64/Menu");
    bar->SetFade(false);
    root->AddChild(bar);
    bar->OpenToolBars(1, 2, receiver, 3, float(sheetWidth), float(sheetHeight),
                      Items({u"Icons/Simple/64x64/Undo", u"Icons/Simple/64x64/Clipboard",
                             u"Icons/Simple/64x64/Duplicate", u"Icons/Simple/64x64/Search"}),
                      false, false, 0.8f);
    bar->SetFade(false);

    // Cards: header and footer; with the edit button; pressed.
    RGUIContentButton* plain = Card(520, 300, 0, u"Header", u"Footer", u"Content");
    RGUIContentButton* edit = Card(780, 300, 9, u"Editable", nullptr, u"Pencil");
    RGUIContentButton* pressed = Card(520, 540, 0, u"Pressed", u"Footer", u"Moved");
    // The twin of the pressed card: same texts, size, colour and height on the sheet. Only
    // bPressed will differ, so a shift between the two comes from the press alone.
    RGUIContentButton* still = Card(780, 540, 0, u"Pressed", u"Footer", u"Moved");
    // One known face colour for all four cards, the same in both skins, gives firstRow below
    // something fixed to search for.
    for (RGUIContentButton* c : {plain, edit, pressed, still}) c->SetColor({90, 140, 220, 255});

    Settle();
    // Set between Settle() and the drawing, so that the settling frames run with the card
    // unpressed and the picture shows the flag as set here.
    pressed->bPressed = true;
    const Picture p = DrawSheet({}, 30);
    Save(p, "Composites_" + name);

    // The single slider reaches to the right of its combo, past 300 px.
    RGUISliderH* h = single->GetHorizontalSlider();
    const RRectF hr = AbsoluteRect(h);
    EXPECT_GT(hr.right - hr.left, 300);
    // RRectF is filled in the order top, left, bottom, right. Cutting 40 px from both ends leaves
    // the middle, over 220 px for a slider wider than 300, so the buttons at the ends add little
    // to the count.
    EXPECT_GT(CountOff(p, {hr.top, hr.left + 40, hr.bottom, hr.right - 40}, SkinBackground(), 8),
              500);
    // The OK button lies over the combo; the cancel button at the far end.
    EXPECT_TRUE(single->GetOkButton()->bVisible);
    const RRectF cancel = AbsoluteRect(single->GetCancelButton());
    EXPECT_GT(cancel.left, hr.right - 40);
    // The wide tolerance of 60 also takes in blended edge pixels of the red, and 20 of them are
    // enough to show that the button was drawn.
    EXPECT_GT(CountNear(p, cancel, RColorRGBA(0xff, 0x55, 0x55, 255), 60), 20);
    // Both sliders out.
    EXPECT_GT(both->GetVerticalSlider()->iHeight, 250);
    EXPECT_GT(both->GetHorizontalSlider()->iWidth, 250);
    // The tool bar beside its combo, with its items drawn.
    const RRectF br = AbsoluteRect(bar->GetHorizontalBar());
    EXPECT_GT(br.right - br.left, 150);
    EXPECT_GT(CountOff(p, br, SkinBackground(), 10), 1000);

    // The pressed card's face is 2 px lower than the still one's.
    const RColorRGBA cardColour(90, 140, 220, 255);
    // Walks down the card's centre column from 4 px above its top to 11 px below and gives the
    // first row in the card colour, relative to the top. A still face found at 0 and a pressed one
    // at 2 give the difference of 2; -100 means no such row.
    const auto firstRow = [&](RGUIControl* card) {
      const RRectF r = AbsoluteRect(card);
      const int x = int((r.left + r.right) / 2);
      for (int y = int(r.top) - 4; y < int(r.top) + 12; ++y) {
        if (Distance(p.At(x, y), cardColour) <= 40) return y - int(r.top);
      }
      return -100;
    };
    EXPECT_EQ(firstRow(pressed) - firstRow(still), 2);
    // A found row is at least -4, so this tells a face that was never drawn from one that merely
    // sits at the wrong height.
    EXPECT_GT(firstRow(still), -100);
    // Its content text moves with it.
    EXPECT_GT(CountNear(p, AbsoluteRect(pressed), SkinText(), 60), 100);
    // The edit button sticks out above the card's top-right corner.
    const RRectF er = AbsoluteRect(edit->GetEditButton());
    const RRectF cr = AbsoluteRect(edit);
    EXPECT_LT(er.top, cr.top);
    EXPECT_GT(er.right, cr.right);
    // The strip runs from the button's top down to the card's top and is as wide as the button, so
    // the white of the card's own area is not counted.
    EXPECT_GT(CountNear(p, {er.top, er.left, cr.top, er.right}, RColorRGBA(255, 255, 255, 255),
                        20),
              50);
  }
}

// The peanuts are kept in a list because they can be probed only after all eight have been shown,
// settled and drawn on one sheet.
TEST_F(CompositeSheetTest, PeanutPositionsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* receiver = new TestControl();
    root->AddChild(receiver);
    std::vector<RGUIPeanutButton*> peanuts;
    for (int position = 0; position < 8; ++position) {
      auto* anchor = new RGUIButton(true);
      anchor->SetText(std::u16string(1, char16_t(u'0' + position)).c_str());
      // Four columns and two rows: position 5 goes to column 1, row 1, at x = 110 + 290 = 400 and
      // y = 150 + 360 = 510. The gaps leave room for a pop-up around each anchor.
      anchor->SetPosition(110 + (position % 4) * 290, 150 + (position / 4) * 360);
      anchor->SetSize(110, 90);
      anchor->SetFade(false);
      root->AddChild(anchor);
      auto* peanut = new RGUIPeanutButton(true);
      // The peanut is given the whole sheet as its size before ShowWith places it by the anchor;
      // the probes therefore ask its halves for their rectangles, not the peanut itself.
      peanut->SetSize(float(sheetWidth), float(sheetHeight));
      root->AddChild(peanut);
      peanut->ShowWith(anchor, position, 1, 2, 3, receiver, nullptr, true);
      peanut->SetFade(false);
      // Settle() runs this colour animation to its end, so the picture holds the final colour and
      // the probe can use a tolerance as narrow as 12.
      peanut->SetColorAnimated(SkinAccentLight(), 700, 0);
      peanuts.push_back(peanut);
    }
    Settle();
    const Picture p = DrawSheet({}, 30);
    Save(p, "Peanuts_" + name);
    // The outside half carries the blink colour, the inside half its icon.
    for (RGUIPeanutButton* peanut : peanuts) {
      EXPECT_GT(CountNear(p, AbsoluteRect(peanut->GetOutsideHalf()), SkinAccentLight(), 12),
                1000);
      EXPECT_GT(CountNear(p, AbsoluteRect(peanut->GetInsideHalf()), SkinText(), 60), 30);
    }
  }
}

TEST_F(CompositeSheetTest, BarsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* receiver = new TestControl();
    root->AddChild(receiver);
    // The icons repeat after four, so any count works: items(3) gives Search, Sort and Menu. The
    // lambda holds the receiver by reference and is called only within this pass.
    const auto items = [&](int n) {
      std::vector<RGUIMenuItem> list;
      const char16_t* icons[] = {u"Icons/Simple/64x64/Search", u"Icons/Simple/64x64/Sort",
                                 u"Icons/Simple/64x64/Menu", u"Icons/Simple/64x64/Save"};
      for (int i = 0; i < n; ++i) {
        list.push_back(
            RGUIMenuItem::ConstructFromSpec(icons[i % 4], u"", 9, receiver, true, true, u""));
      }
      return list;
    };

    // Title bar: picture, title and tool bar placed by the test.
    auto* title = new RGUITitleToolBar(true);
    title->SetPosition(20, 20);
    title->SetSize(700, 80);
    title->SetBackgroundColor(SkinMenu());
    // The cast below is unchecked and relies on the image being an RGUIImageView. Stopping here on
    // null also ends the whole test, including the skins still to come.
    ASSERT_NE(title->GetImage(), nullptr);
    static_cast<RGUIImageView*>(title->GetImage())->SetResourceImage(u"App/ToolBarIcon");
    title->GetImage()->SetPosition(10, 10);
    title->GetImage()->SetSize(60, 60);
    title->GetTitle()->SetText(u"Title bar");
    title->GetTitle()->SetTextHeight(34);
    title->GetTitle()->SetTextColor(SkinText());
    title->GetTitle()->SetPosition(90, 18);
    title->GetTitle()->SetSize(260, 44);
    title->GetToolBar()->SetItems(items(3));
    title->GetToolBar()->SetPosition(420, 10);
    title->GetToolBar()->SetSize(270, 60);
    title->SetFade(false);
    root->AddChild(title);

    // Navigation bar: a title and three tool bars.
    auto* nav = new RGUINavigationToolBar(true);
    nav->SetPosition(20, 130);
    nav->SetSize(1000, 80);
    nav->SetBackgroundColor(SkinAccent());
    nav->GetTitle()->SetText(u"Navigation");
    nav->GetTitle()->SetTextHeight(30);
    nav->GetTitle()->SetTextColor(SkinOnAccent());
    nav->GetTitle()->SetPosition(420, 20);
    nav->GetTitle()->SetSize(200, 40);
    for (int i = 0; i < 3; ++i) {
      RGUIToolBar* tb = nav->GetToolBar(i);
      tb->SetItems(items(2));
      // The bars cover x = 10 to 170, 660 to 820 and 830 to 990, which leaves the title its 420 to
      // 620 within the 1000 px bar.
      tb->SetPosition(i == 0 ? 10 : (i == 1 ? 660 : 830), 10);
      tb->SetSize(160, 60);
      tb->SetIconColor(SkinOnAccent());
    }
    nav->SetFade(false);
    root->AddChild(nav);

    // Corner bar: a row and a column meeting in the bottom-left corner.
    auto* corner = new RGUICornerToolBar(true);
    corner->SetPosition(20, 300);
    corner->SetSize(420, 440);
    corner->SetExpanded(true);
    corner->GetHorizontalBar()->SetItems(items(4));
    // The row starts at y = 370, where the 370 px high column ends, so they touch without
    // overlapping and the corner square belongs to the row. Together they fill the control's
    // height of 440.
    corner->GetHorizontalBar()->SetPosition(0, 370);
    corner->GetHorizontalBar()->SetSize(420, 70);
    corner->GetVerticalBar()->SetItems(items(4));
    corner->GetVerticalBar()->SetPosition(0, 0);
    corner->GetVerticalBar()->SetSize(70, 370);
    corner->SetFade(false);
    root->AddChild(corner);

    Settle();
    const Picture p = DrawSheet({}, 30);
    Save(p, "Bars_" + name);

    // At least 40 percent of the bar must keep its plain background, here 22400 of 56000 pixels;
    // the picture, title and icons may cover the rest.
    EXPECT_GT(CountNear(p, AbsoluteRect(title), SkinMenu(), 6), 0.4 * 700 * 80);
    EXPECT_GT(CountNear(p, AbsoluteRect(title->GetTitle()), SkinText(), 40), 100);
    EXPECT_GT(CountNear(p, AbsoluteRect(nav), SkinAccent(), 6), 0.4 * 1000 * 80);
    EXPECT_GT(CountNear(p, AbsoluteRect(nav->GetTitle()), SkinOnAccent(), 40), 100);
    // The column has 70 x 370 = 25900 pixels, so 2000 that differ from the sheet's background show
    // that something was drawn there without fixing how the icons look.
    EXPECT_GT(CountOff(p, AbsoluteRect(corner->GetVerticalBar()), SkinBackground(), 10), 2000);
    EXPECT_GT(CountOff(p, AbsoluteRect(corner->GetHorizontalBar()), SkinBackground(), 10), 2000);
  }
}

}  // namespace
