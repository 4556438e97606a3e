// The app bar: where the title goes with and without a picture, a title
// shrunk into the room left and hidden when the room is 70 units or less,
// menu buttons with separators, commands forwarded to the items' receivers
// by real clicks, the XML form (a "Foo" element in the menu list skipped)
// and loaded colours that survive a skin change.
#include <memory>
#include <string>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

constexpr char16_t kPicture[] = u"Icons/Simple/64x64/Star";

class AppBarTest : public WidgetTest {
 protected:
  RGUIAppBar* AddBar(float w, float h) {
    auto* bar = new RGUIAppBar(true);
    bar->SetSize(w, h);
    root->AddChild(bar);
    return bar;
  }
  // Item i carries the command 100 + i, so an id found in a check tells which item it came from:
  // 102 is the third. The target may be null where no click is made.
  std::vector<RGUIMenuItem> Items(int n, RInput* target) {
    std::vector<RGUIMenuItem> items;
    for (int i = 0; i < n; ++i) {
      items.push_back(RGUIMenuItem::ConstructFromSpec(u"Icons/Simple/64x64/Play", u"", 100 + i,
                                                      target, true, true, u""));
    }
    return items;
  }
};

TEST_F(AppBarTest, TheTitleStandsAtTheMarginOrBesideThePicture) {
  const float H = 80;
  const float m = 7;
  for (bool picture : {false, true}) {
    RGUIAppBar* bar = AddBar(800, H);
    bar->SetTitle(u"Maps");
    if (picture) bar->SetImage(kPicture);
    bar->Update();
    // For a height of 80 and a margin of 7 the picture's side is 80 - 17.5 = 62.5, within both
    // limits (25 and 73). The title then starts at 62.5 + 14 = 76.5, or at 7 without a picture.
    const float s = std::min(H - m, std::max(H - 2.5f * m, 25.0f));
    const float x = picture ? s + 2 * m : m;
    EXPECT_FLOAT_EQ(bar->GetTitle()->iRelativeX, x) << picture;
    EXPECT_EQ(bar->GetImage()->bVisible, picture);
    if (picture) {
      EXPECT_FLOAT_EQ(bar->GetImage()->iWidth, s);
    }
    EXPECT_FLOAT_EQ(bar->GetTitle()->iHeight, 30);
    EXPECT_TRUE(bar->GetTitle()->bVisible);
  }
}

TEST_F(AppBarTest, AWideTitleShrinksInBothDirectionsAndNoRoomHidesIt) {
  RGUIAppBar* bar = AddBar(300, 80);
  bar->SetTitle(u"A title far too long for the little room this bar leaves");
  bar->SetMenuItems(Items(1, nullptr));
  bar->Update();
  // Valid only after Update, which places the menu bar; the title's room ends where the menu
  // begins.
  const float menuLeft = bar->GetMenuBar()->iRelativeX;
  const float space = menuLeft - 7;
  RGUIStaticText* title = bar->GetTitle();
  ASSERT_TRUE(title->bVisible);
  EXPECT_NEAR(title->iWidth, space, 0.01f);
  EXPECT_LT(title->iHeight, 30);
  // Width and height shrink by one factor.
  title->SetTextHeight(30);
  const float full = title->GetTextWidth(0);
  EXPECT_NEAR(bar->GetTitle()->iHeight, 30 * space / full, 0.05f);

  // These bars have no menu items, so the room is the width less a margin of 7 on each side. The
  // first two rows sit on either side of the limit: 71 shows the title, exactly 70 hides it.
  const struct {
    float width;
    bool shown;
  } rooms[] = {{7 + 71 + 7, true}, {7 + 70 + 7, false}, {7 + 40 + 7, false}};
  for (const auto& r : rooms) {
    RGUIAppBar* narrow = AddBar(r.width, 80);
    narrow->SetTitle(u"T");
    narrow->Update();
    EXPECT_EQ(narrow->GetTitle()->bVisible, r.shown) << r.width;
  }
}

TEST_F(AppBarTest, SeparatorsBetweenItemsAndClicksReachTheReceivers) {
  RGUIAppBar* bar = AddBar(800, 80);
  bar->ReplaceMenuItems(Items(3, receiver), true);
  RGUIToolBar* menu = bar->GetMenuBar();
  // Three items with a separator between neighbours make five children: items at 0, 2 and 4,
  // separators at 1 and 3, none at the ends.
  ASSERT_EQ(menu->GetChildCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(menu->GetItemRecord(i)->type, i % 2 == 1 ? RGUIMenuItem::kSeparatorType : 0) << i;
  }
  bar->Update();
  EXPECT_TRUE(menu->bVisible);
  EXPECT_EQ(menu->GetButton(0)->iconPosition, 1);
  EXPECT_NEAR(menu->iRelativeX + menu->iWidth, 800 - 7, 0.01f);
  // Child 4 is the third item, whose command is 102. Its offset is added to the menu's to find the
  // point to press; the bar adds none, since AddBar leaves it unmoved.
  RGUIControl* last = menu->GetChild(4);
  const float x = menu->iRelativeX + last->iRelativeX + last->iWidth / 2;
  const float y = menu->iRelativeY + last->iRelativeY + last->iHeight / 2;
  Press(x, y);
  Release(x, y);
  // The click's command is queued, so the receiver has nothing to show until the messages are
  // delivered.
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver->received.size(), 1u);
  EXPECT_EQ(receiver->received[0].id, 102);

  // An empty list must also take the menu bar off the screen at the next Update, not leave an
  // empty strip.
  bar->SetMenuItemsFromVector({}, false);
  bar->Update();
  EXPECT_FALSE(menu->bVisible);
}

TEST_F(AppBarTest, XmlRoundTripSkipsForeignElementsAndKeepsLoadedColours) {
  RGUIAppBar* bar = AddBar(800, 80);
  bar->SetTitle(u"Library");
  bar->SetImage(kPicture);
  bar->SetMenuItems(Items(2, receiver));
  // The caller owns the saved tag; the test edits it before loading it into a second bar.
  std::unique_ptr<RXMLTag> tag(bar->SaveXml());
  EXPECT_EQ(tag->GetName(), u"AppBar");
  EXPECT_EQ(*tag->GetAttribute(u"sTitle"), u"Library");
  EXPECT_EQ(*tag->GetAttribute(u"sImage"), kPicture);
  RXMLTag* list = tag->FindChild(u"lMenuItems");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetChildCount(), 2u);
  // Put in front of the real items, so a loader that stopped at the first unknown element or
  // counted it as an item would fail the checks on the size and on the second item's command.
  list->InsertNewChildAt(u"Foo", u"", 0);
  tag->SetAttributeColor(u"cTopPanelColor", RColorRGBA(1, 2, 3, 255));
  tag->SetAttributeColor(u"cTitleColor", RColorRGBA(4, 5, 6, 255));

  RGUIAppBar* loaded = AddBar(800, 80);
  ASSERT_TRUE(loaded->LoadXml(tag.get()));
  EXPECT_EQ(std::u16string(loaded->GetTitle()->GetText()), u"Library");
  ASSERT_EQ(loaded->GetMenuItems().size(), 2u);
  EXPECT_EQ(loaded->GetMenuItems()[1].iCommand, 101);
  EXPECT_EQ(loaded->GetMenuBar()->GetChildCount(), 2);
  // One saved panel colour fills both the background and its frame.
  EXPECT_EQ(loaded->background.cBackColor, RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(loaded->background.cFrameColor, RColorRGBA(1, 2, 3, 255));

  // The skin belongs to a shared instance, so its name is kept and set again below for the tests
  // that follow. Choosing whichever of Day and Night is not current makes the change a real one.
  const std::u16string skin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin == u"Day" ? u"Night" : u"Day"));
  ApplySkinToAllViews();
  loaded->ApplySkin();
  // The bar built in code gets the same call as the loaded one, so the differing results come only
  // from the colours read from the XML.
  bar->ApplySkin();
  EXPECT_EQ(loaded->background.cBackColor, RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(loaded->GetTitle()->GetTextColor(), RColorRGBA(4, 5, 6, 255));
  EXPECT_EQ(bar->background.cBackColor, SkinAccent());  // a built bar follows the skin
  RGUIColorManager::GetInstance().SetSkin(skin);

  // Without lMenuItems the menu is emptied all the same.
  RXMLTag bare(u"AppBar");
  ASSERT_TRUE(loaded->LoadXml(&bare));
  EXPECT_TRUE(loaded->GetMenuItems().empty());
  EXPECT_EQ(loaded->GetMenuBar()->GetChildCount(), 0);
}

// The factory's bar belongs to the test through the unique_ptr, and it carries a title before any
// is set.
TEST_F(AppBarTest, TheFactoryMakesAppBars) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(74, true));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsAppBar());
  EXPECT_EQ(std::u16string(static_cast<RGUIAppBar*>(made.get())->GetTitle()->GetText()),
            u"Tarlen");
}

}  // namespace
