// The pull-down: entries numbered index + 1 through insertions and
// removals, choices made in its drop list by a real click and tap, the
// inert drop list of entries read from XML, SetText of the shown text, its
// 20-unit layout, XML round trip and clone.
#include <memory>
#include <string>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIPullDown.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "render/RSpriteTextSingleline.h"

namespace {

// Tests run against real controls: events go from the injected input through the top layer to the
// root, so a choice takes the same path as a user's click. AddPullDown and Choose depend on each
// other, because Choose presses a fixed point that lies inside the box AddPullDown places.
class PullDownTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    app.onEvent = [this](const RInputEvent& event) {
      // The order is walked from its back, and the root gets an event only if no top-layer control
      // takes it. The vector is a local copy, so a control that died while an earlier one handled
      // the event must be skipped.
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true)) {
          return;
        }
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // A test may end with its drop list still open, so the top layer is emptied before the base
    // fixture tears down.
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    WidgetTest::TearDown();
  }
  RGUIPullDown* AddPullDown(std::initializer_list<const char16_t*> texts) {
    auto* p = new RGUIPullDown(true);
    // With this position and size the centre is (200 + 300 / 2, 300 + 50 / 2) = (350, 325), the
    // point Choose clicks.
    p->SetPosition(200, 300);
    p->SetSize(300, 50);
    root->AddChild(p);
    for (const char16_t* t : texts) p->AddItem(t);
    return p;
  }
  std::vector<int> Commands(const RGUIPullDown* p) {
    std::vector<int> ids;
    for (const auto& item : p->GetItems()) ids.push_back(item.iCommand);
    return ids;
  }
  // Opens the drop list with a click and taps the row with the text; the
  // open menu afterwards (null when it closed).
  RGUIContextMenu* Choose(RGUIPullDown* p, const std::u16string& text) {
    Press(350, 325);
    Release(350, 325);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    EXPECT_NE(menu, nullptr);
    if (!menu) return nullptr;
    ProcessTopLayerQueue();
    // 200 frames of 16 ms are 3.2 seconds on the test clock, so the rows have their final places
    // before their positions are read.
    for (int i = 0; i < 200; ++i) {
      AdvanceClock(16);
      menu->Update();
      menu->Tick();
    }
    RGUIListView* list = menu->GetList();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      RGUIControl* row = list->GetItem(i);
      // A text that no row shows leads to no tap, and the menu comes back still open.
      if (text != row->GetText()) continue;
      const float x = list->iRelativeX + row->iRelativeX + row->iWidth / 2;
      const float y = list->iRelativeY + row->iRelativeY + row->iHeight / 2;
      Press(x, y);
      Release(x, y);
      // The tap's command waits in the message queue, so it must be delivered before IsOpen is
      // read.
      RInput::DeliverQueuedMessages();
      break;
    }
    (void)p;
    return menu->IsOpen() ? menu : nullptr;
  }
};

TEST_F(PullDownTest, InsertedEntriesAreNumberedAndTheDropListSelectsByIndex) {
  RGUIPullDown* p = AddPullDown({u"A", u"B", u"C"});
  EXPECT_EQ(p->GetSelectedText(), u"");
  EXPECT_GE(p->GetSelectedIndex(), 3u);  // nothing chosen yet
  // The entries become A, x, B, C and are renumbered. B then carries command 3, which selects
  // index 2.
  p->InsertItem(u"x", 1);
  EXPECT_EQ(Commands(p), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(p->GetItems()[1].sText, u"x");
  EXPECT_EQ(p->GetItems()[1].target, p);
  EXPECT_EQ(Choose(p, u"B"), nullptr);  // closed on the choice
  EXPECT_EQ(p->GetSelectedIndex(), 2u);
  EXPECT_EQ(std::u16string(p->GetText()), u"B");
  p->InsertItem(u"end", 99);  // past the end: appended
  EXPECT_EQ(p->GetItems().back().iCommand, 5);
}

TEST_F(PullDownTest, RemovingRenumbersAndOutOfRangeIndicesAreIgnored) {
  RGUIPullDown* p = AddPullDown({u"A", u"B", u"C"});
  p->RemoveItem(0);
  EXPECT_EQ(Commands(p), (std::vector<int>{1, 2}));
  Choose(p, u"C");
  EXPECT_EQ(p->GetSelectedIndex(), 1u);
  EXPECT_EQ(p->GetSelectedText(), u"C");
  p->RemoveItem(5);
  p->SelectIndex(5);
  EXPECT_EQ(p->GetItems().size(), 2u);
  EXPECT_EQ(p->GetSelectedIndex(), 1u);
  // With two entries left the valid commands are 1 and 2, so 0 and 3 test both sides of the range.
  EXPECT_FALSE(p->OnCommand(0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(p->OnCommand(3, nullptr, nullptr, nullptr));
  p->SelectIndex(0);
  EXPECT_EQ(std::u16string(p->GetText()), u"B");
}

TEST_F(PullDownTest, SettingTheShownTextAgainChangesNothing) {
  RGUIPullDown* p = AddPullDown({});
  EXPECT_TRUE(p->SetText(u"Same"));
  // The flags are cleared so that a later true can only come from the SetText calls below.
  p->bNeedsLayout = p->bNeedsRebuild = false;
  EXPECT_FALSE(p->SetText(u"Same"));
  EXPECT_FALSE(p->bNeedsLayout);
  EXPECT_FALSE(p->SetText(nullptr));
  EXPECT_TRUE(p->SetText(u"Other"));
  EXPECT_TRUE(p->bNeedsLayout);
}

TEST_F(PullDownTest, EntriesReadFromXmlKeepTheirIdsAndTheirDropListIsInert) {
  RGUIPullDown* p = AddPullDown({u"A", u"B"});
  p->SetText(u"A");
  std::unique_ptr<RXMLTag> tag(p->SaveXml());
  EXPECT_EQ(tag->GetName(), u"PullDown");
  EXPECT_EQ(*tag->GetAttribute(u"sText"), u"A");
  ASSERT_EQ(tag->GetChildCount(), 2u);
  EXPECT_EQ(tag->GetChildAt(1)->GetName(), u"MenuItem");
  // An id of 40 cannot come from numbering by index, which would give 2, so finding it after
  // loading proves the stored id was kept.
  tag->GetChildAt(1)->SetAttributeInt(u"iCommand", 40);

  auto* loaded = AddPullDown({});
  ASSERT_TRUE(loaded->LoadXml(tag.get()));
  EXPECT_EQ(std::u16string(loaded->GetText()), u"A");
  ASSERT_EQ(loaded->GetItems().size(), 2u);
  EXPECT_EQ(loaded->GetItems()[1].iCommand, 40);
  EXPECT_EQ(loaded->GetItems()[1].target, nullptr);
  // Both pull-downs lie at the same place, so the first is hidden to let the click reach the
  // loaded one.
  p->SetVisible(false);
  RGUIContextMenu* stillOpen = Choose(loaded, u"B");
  EXPECT_NE(stillOpen, nullptr);  // nothing to send: the list stays open
  EXPECT_EQ(std::u16string(loaded->GetText()), u"A");
}

// The rows agree with an arrow of height - 20 and a text of height - 30, but at least 5: 50 gives
// 30 and 20, while 20 gives 0 and 5.
TEST_F(PullDownTest, TheLayoutOfALowBoxWithoutDpi) {
  const struct {
    float height;
    bool useDpi;
    float textHeight;
    float arrow;
  } cases[] = {{20, false, 5, 0}, {50, false, 20, 30}, {60, true, 30, 40}};
  for (const auto& c : cases) {
    auto* p = new RGUIPullDown(c.useDpi);
    p->SetSize(200, c.height);
    root->AddChild(p);
    p->Update();
    EXPECT_FLOAT_EQ(p->text->GetTextHeight(), c.textHeight) << c.height;
    EXPECT_FLOAT_EQ(p->arrow.GetWidth(), c.arrow) << c.height;
    // The arrow ends 10 units before the right edge: 200 - (30 + 10) = 160 for the box 50 high.
    EXPECT_FLOAT_EQ(p->arrow.GetX(), 200 - (c.arrow + 10)) << c.height;
  }
}

TEST_F(PullDownTest, TheFactoryAndClonesCopyEntriesButNotTheChoice) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(8, true));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsPullDown());
  auto* p = static_cast<RGUIPullDown*>(made.get());
  p->AddItem(u"one");
  p->AddItem(u"two");
  p->SelectIndex(1);
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(p));
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<RGUIPullDown*>(clone.get());
  ASSERT_EQ(copy->GetItems().size(), 2u);
  // The copied entries must point at the copy, or a choice in its list would go to the original.
  EXPECT_EQ(copy->GetItems()[0].target, copy);
  EXPECT_GE(copy->GetSelectedIndex(), 2u);
}

}  // namespace
