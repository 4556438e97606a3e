// The list content with its app bar: where bar and list go, the bar kept
// whatever bShowToolBar says, the XML form with its older height key and
// the flat "MainMenuList" form, copies through the factory, and a press on
// a bar button that arrives through the input ring.
#include "gui/content/RGUIDetailListWithBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "text/RTextSetup.h"

namespace {

// Builds list-with-app-bar controls and checks where their two children go, what survives loading,
// saving and copying, and which command a press posts. The fixture installs the text editing and
// content controls before a test builds anything. MakeTitled returns an unattached list with fixed
// command ids, and Place puts a list on the root and lays it out at once. Tests of data alone keep
// the list off the root and delete it themselves, while the layout and input tests attach it and
// work in coordinates measured from the root.
const RColorRGBA kRed(200, 20, 20, 255);
const RColorRGBA kGreen(20, 160, 40, 255);

struct Box {
  float x, y, w, h;
  // Compares the four floats exactly, so the expected sizes in the tests must be values the layout
  // reaches without rounding.
  bool operator==(const Box&) const = default;
};

// gtest prints a Box through this when a comparison fails, so the message shows the place and size
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x << ", " << b.y << ") " << b.w << " x " << b.h;
}

// The place is relative to the parent, so a child's box doesn't change with where the list itself
// was put.
Box BoxOf(const RGUIControl* c) { return {c->iRelativeX, c->iRelativeY, c->iWidth, c->iHeight}; }

// The root element of an XML text.
std::unique_ptr<RXMLTag> Parse(const std::u16string& text) {
  RXMLDocument doc;
  if (!doc.Parse(text)) return nullptr;
  // The root is copied into a tag of its own, because the document is local and ends with this
  // function. Text that doesn't parse gives null, which the callers assert against.
  return std::make_unique<RXMLTag>(doc.GetRoot());
}

class DetailListWithBarTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiContent();
  }
  // A list on the root, without DPI scaling so sizes read as given.
  RGUIDetailListWithBar* Place(RGUIDetailListWithBar* list, float x, float y, float w, float h) {
    root->AddChild(list);
    list->SetPosition(x, y);
    list->SetSize(w, h);
    root->Update();
    return list;
  }
  // The list isn't on the root yet: the caller either hands it to Place or deletes it. The ids 11
  // to 14 and the fixture's receiver are what a later test reads back.
  RGUIDetailListWithBar* MakeTitled(const std::u16string& title,
                                    const std::vector<RGUIMenuItem>* menu = nullptr) {
    return new RGUIDetailListWithBar(11, 12, 13, 14, receiver, u"", title, menu, nullptr, u"",
                                     u"Icons/Simple/64x64/3DotVertical", false, false);
  }
};

TEST_F(DetailListWithBarTest, TheBarTakesItsHeightAtTheTopAndTheListTheRest) {
  for (const bool showToolBar : {true, false}) {
    SCOPED_TRACE(showToolBar);
    auto* list = new RGUIDetailListWithBar(false);
    list->bShowToolBar = showToolBar;
    // A freshly built list has a bar 40 high, and the boxes below are worked out from that.
    ASSERT_EQ(list->fToolBarHeight, 40.0f);
    Place(list, 10, 20, 300, 500);
    EXPECT_EQ(BoxOf(list->GetAppBar()), (Box{0, 0, 300, 40}));
    // The list starts where the bar ends and takes what is left: 500 - 40 = 460. The 10 and 20
    // given to Place don't show up, as both boxes are relative to the parent.
    EXPECT_EQ(BoxOf(list->GetList()), (Box{0, 40, 300, 460}));
    EXPECT_TRUE(list->GetAppBar()->bVisible);
    // A new size lays both out again.
    list->SetSize(200, 100);
    list->Update();
    // The bar keeps its 40 and follows the new width; the list shrinks to 100 - 40 = 60.
    EXPECT_EQ(BoxOf(list->GetAppBar()), (Box{0, 0, 200, 40}));
    EXPECT_EQ(BoxOf(list->GetList()), (Box{0, 40, 200, 60}));
    list->DeleteLater();
  }
}

TEST_F(DetailListWithBarTest, TheOlderIntegerHeightWinsOverTheFloat) {
  struct Case {
    const char16_t* attributes;
    float height;
  };
  // With both keys present the integer one decides, so 55 beats 30. With neither, the height
  // becomes 0 and doesn't stay at the 40 a new list starts with.
  const Case cases[] = {
      {u"iToolBarHeight=\"55\" fToolBarHeight=\"30\"", 55},
      {u"fToolBarHeight=\"30\"", 30},
      {u"iToolBarHeight=\"48\"", 48},
      {u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height);
    auto tag = Parse(u"<DetailListWithBar " + std::u16string(c.attributes) + u"/>");
    ASSERT_TRUE(tag);
    // A new list for each case, so no height is carried over from the case before.
    RGUIDetailListWithBar list(false);
    ASSERT_TRUE(list.LoadXml(tag.get()));
    EXPECT_EQ(list.fToolBarHeight, c.height);
  }
}

TEST_F(DetailListWithBarTest, AnElementWithoutBarOrListLeavesBothAsBuilt) {
  // The title and colour are set before the load, so finding them afterwards shows that an element
  // with no bar child leaves the existing bar alone.
  RGUIDetailListWithBar* list = MakeTitled(u"Groceries");
  list->SetPanelColor(kGreen);
  auto tag = Parse(u"<DetailListWithBar bShowToolBar=\"1\" fToolBarHeight=\"30\"/>");
  ASSERT_TRUE(tag);
  ASSERT_TRUE(list->LoadXml(tag.get()));
  EXPECT_EQ(list->GetTitle(), u"Groceries");
  EXPECT_EQ(list->GetPanelColor(), kGreen);
  int ids[4] = {};
  RInput* commandReceiver = nullptr;
  list->GetCommandIds(ids[0], ids[1], ids[2], ids[3], commandReceiver);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(list->GetReceiver(), receiver);
  delete list;
}

TEST_F(DetailListWithBarTest, SavedAndLoadedItKeepsBarAndSettings) {
  RGUIDetailListWithBar* list = MakeTitled(u"Trip");
  list->SetTitleColor(kRed);
  list->SetPanelColor(kGreen);
  // Differs from the 40 of a new list, so the loaded value can only have come from the XML.
  list->fToolBarHeight = 55;
  list->bShowToolBar = false;
  std::unique_ptr<RXMLTag> tag(list->SaveXml());
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->GetName(), u"DetailListWithBar");
  EXPECT_NE(tag->FindChild(u"AppBar"), nullptr);
  EXPECT_NE(tag->FindChild(u"DetailList"), nullptr);
  // Built without title or colours; what it shows after the load was read from the tag.
  RGUIDetailListWithBar loaded(false);
  ASSERT_TRUE(loaded.LoadXml(tag.get()));
  EXPECT_EQ(loaded.GetTitle(), u"Trip");
  EXPECT_EQ(loaded.GetTitleColor(), kRed);
  EXPECT_EQ(loaded.GetPanelColor(), kGreen);
  EXPECT_EQ(loaded.fToolBarHeight, 55.0f);
  EXPECT_FALSE(loaded.bShowToolBar);
  delete list;
}

TEST_F(DetailListWithBarTest, TheFlatOlderFormFillsBarAndList) {
  struct Case {
    const char16_t* corners;
    int shapeType;
  };
  // A missing bRoundCorners counts as rounded, the same as "1"; only an explicit "0" gives the
  // plain rectangle.
  const Case cases[] = {
      {u"bRoundCorners=\"0\"", RGUIShape::kRect},
      {u"bRoundCorners=\"1\"", RGUIShape::kRoundRect},
      {u"", RGUIShape::kRoundRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shapeType);
    auto tag = Parse(u"<MainMenuList " + std::u16string(c.corners) +
                     u" sTitle=\"Packing\" cTitleColor=\"200,20,20,255\""
                     u" cTopPanelColor=\"20,160,40,255\" bShowCheckBoxes=\"1\">"
                     u"<lMenuItems><MenuItem sIcon=\"Icons/Simple/64x64/ThinPlus\""
                     u" iCommand=\"4040\" bEnabled=\"1\"/></lMenuItems></MainMenuList>");
    ASSERT_TRUE(tag);
    auto* list = new RGUIDetailListWithBar(false);
    ASSERT_TRUE(list->LoadXmlFlat(tag.get()));
    Place(list, 0, 0, 300, 200);
    EXPECT_EQ(list->GetBackShape().type, c.shapeType);
    EXPECT_EQ(list->GetTitle(), u"Packing");
    EXPECT_EQ(list->GetTitleColor(), kRed);
    EXPECT_EQ(list->GetPanelColor(), kGreen);
    EXPECT_TRUE(list->GetList()->bShowCheckBoxes);
    const std::vector<RGUIMenuItem>& menu = list->GetAppBar()->GetMenuItems();
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].iCommand, 4040);
    // The element names no target for its menu item, so the list makes itself the target of the
    // command.
    EXPECT_EQ(menu[0].target, list);
    EXPECT_EQ(list->GetAppBar()->GetMenuBar()->GetButton(0) != nullptr, true);
    list->DeleteLater();
  }
}

TEST_F(DetailListWithBarTest, AFactoryCopyShowsTheSameBar) {
  RGUIDetailListWithBar* list = MakeTitled(u"Trip");
  list->SetTitleColor(kRed);
  list->SetPanelColor(kGreen);
  list->fToolBarHeight = 55;
  list->bShowToolBar = false;
  // The clone comes back as a base pointer that the test owns; the cast shows that the factory
  // built the list's own type.
  std::unique_ptr<RGUIControl> made(CloneControl(list, false));
  auto* copy = dynamic_cast<RGUIDetailListWithBar*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTitle(), u"Trip");
  EXPECT_EQ(copy->GetTitleColor(), kRed);
  EXPECT_EQ(copy->GetPanelColor(), kGreen);
  EXPECT_EQ(copy->fToolBarHeight, 55.0f);
  EXPECT_FALSE(copy->bShowToolBar);
  // The copy constructor is a second way to copy, used here directly and without the factory.
  RGUIDetailListWithBar constructed(*list);
  EXPECT_EQ(constructed.GetTitle(), u"Trip");
  EXPECT_EQ(constructed.GetPanelColor(), kGreen);
  delete list;
}

TEST_F(DetailListWithBarTest, ABarButtonPressedThroughTheInputRingSendsItsCommand) {
  // The item names the receiver as its own target, so the command that arrives there comes from
  // the button.
  const std::vector<RGUIMenuItem> menu = {RGUIMenuItem::ConstructFromSpec(
      u"Icons/Simple/64x64/ThinPlus", u"", 4040, receiver, true, true, u"")};
  RGUIDetailListWithBar* list = Place(MakeTitled(u"Trip", &menu), 50, 60, 300, 400);
  RGUIButton* button = list->GetAppBar()->GetMenuBar()->GetButton(0);
  ASSERT_NE(button, nullptr);
  root->Update();
  const RRectF r = button->GetScreenRect(true, false);
  ASSERT_GT(r.right, r.left);
  // The bar sits at the list's top: the button lies inside the list's
  // first 40 units.
  EXPECT_GE(r.top, 60.0f);
  // The list was placed at y 60 and its bar is 40 high, so the bar ends at 100.
  EXPECT_LE(r.bottom, 100.0f);
  const float x = (r.left + r.right) / 2;
  const float y = (r.top + r.bottom) / 2;
  Press(x, y);
  Release(x, y);
  RInput::DeliverQueuedMessages();
  // Exactly one message: the press and the release together make one command.
  ASSERT_EQ(receiver->received.size(), 1u);
  EXPECT_EQ(receiver->received[0].id, 4040);
  // Below the bar the list has the input: the bar's button is not hit.
  receiver->received.clear();
  // The button's middle lies between 60 and 100, so 100 further down is between 160 and 200: past
  // the bar, yet still inside the list, which ends at 460.
  Press(x, y + 100);
  Release(x, y + 100);
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(receiver->received.empty());
}

}  // namespace
