// The list editor driven as a user drives it: the app bar's buttons, the
// items' menus and the input dialog's fields and buttons, all through the
// input ring; the messages the opener receives, the action-bar messages
// shown, and the node's list before and after.
#include "gui/content/RGUIListEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RTextFormatBars.h"
#include "gui/widgets/RUserMessages.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "platform/PlatformShell.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

// The two answers the opener can get, passed to OpenForList in this order: the OK id first, then
// the cancel id. They differ from the list's own ids 501 to 504, so Received() can tell an
// editor's answer from a command of the list.
constexpr int kDone = 4030;
constexpr int kCancelled = 4031;
const RColorRGBA kWhite(255, 255, 255, 255);
const RColorRGBA kBlack(0, 0, 0, 255);
const RColorRGBA kDark(10, 10, 10, 255);

// The colour picker a higher folder installs, as a test double: it
// answers at once with its chosen id and the colour the test set.
RColorRGBA g_pickedColour;
class FakePicker : public RGUIControl {
 public:
  FakePicker() : RGUIControl(31, true) {}
  void Draw(RRectF&, float) override {}
  // Reads the global when asked, not when the picker is made. A test must set g_pickedColour
  // before it chooses the menu entry and leave it alone until the posted answer has been
  // delivered.
  RColorRGBA GetColor() const override { return g_pickedColour; }
};

// Sets a node's list and a closed editor under one root. Input goes from Press, Release or Key
// through the input ring to app.onEvent, which routes it to the controls; what they post in reply
// arrives when Frames or a test delivers the queued messages. Tests then read the work list, the
// dialog, the receiver and, after closing, the node's list.
class ListEditorTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiContent();
    // As the shell delivers input: the top layer first, front-most first,
    // then the window's controls.
    app.onEvent = [this](const RInputEvent& event) {
      // Reset for each event, so the flag speaks of the latest one only.
      handled = false;
      // A copy of the order, since a handler may open or close top-layer controls while the loop
      // runs. For the same reason each pointer is checked with IsControlAlive before it is used.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (!IsControlAlive(*it) || !(*it)->bVisible) continue;
        if ((*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true)) {
          handled = true;
          return;
        }
      }
      handled = root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    // Records the command line instead of starting a program, and returns true so that the caller
    // sees a successful launch.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
    // The ids 501 to 504 and this receiver must be back on the list after an OK;
    // CancelLeavesTheListAndOkTakesTheEdits compares them.
    content = new RGUIDetailListWithBar(501, 502, 503, 504, receiver, u"", u"Groceries",
                                        nullptr, nullptr, u"Icons/Simple/64x64/ThinPlus",
                                        u"Icons/Simple/64x64/3DotVertical", false, true);
    content->SetSize(300, 300);
    root->AddChild(content);
    editor = new RGUIListEditor(true);
    root->AddChild(editor);
  }
  void TearDown() override {
    // The picker callbacks and the launcher are set through static functions and would outlast
    // this test. The launcher's lambda also captures the fixture, so it must be cleared before the
    // fixture is destroyed.
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    RTextFormatBars::ResetColorPickerUi();
    Platform::SetLauncher(nullptr);
    WidgetTest::TearDown();
  }

  RGUIDetailListItem* AddContentItem(const std::u16string& title, const std::u16string& link,
                                     const std::u16string& description) {
    RDetailListItemInfo info;
    info.sTitle = title;
    info.sLink = link;
    RGUIDetailListItem* item = content->AddItem(info);
    // An empty description adds no info entry at all, which differs from an entry with empty text.
    if (item && !description.empty()) item->SetInfoText(0, description);
    return item;
  }
  std::u16string ContentXml() {
    // The caller owns the tag that SaveXml returns, so it is freed here. Having the whole list as
    // one string lets a test detect a change in anything that is saved.
    std::unique_ptr<RXMLTag> tag(content->SaveXml());
    return tag->ToString(true, true);
  }

  // Frames: the top layer's queue, posted messages, layout and ticks.
  void Frames(int count = 3) {
    // Messages are delivered before the layout, so what a handler changes is laid out in the same
    // pass. Each pass moves the clock on by 16: the default three passes make 48, and Frames(30)
    // makes 480.
    for (int i = 0; i < count; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      root->Update();
      for (RGUIControl* c : GetTopLayerOrder()) {
        // The Update or Tick of an earlier control may have deleted this one.
        if (!IsControlAlive(c)) continue;
        c->Update();
        c->Tick();
      }
      for (int k = 0; k < root->GetChildCount(); ++k) root->GetChild(k)->Tick();
    }
  }
  void Open() {
    editor->OpenForList(content, kDone, kCancelled, receiver);
    // The work list and its rows settle over some frames.
    Frames(30);
  }
  void Tap(const RRectF& r) {
    // Aims at the middle of the rectangle: left 100, right 140, top 20 and bottom 60 give the
    // point (120, 40). The frames afterwards deliver what the tap posted, so a caller can check
    // the result at once.
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Release(x, y);
    Frames();
  }
  void Tap(RGUIControl* control) {
    ASSERT_NE(control, nullptr);
    // Lets pending layout finish before the rectangle is read; otherwise the tap could land where
    // the control used to be.
    Frames();
    Tap(control->GetScreenRect(true, false));
  }
  void Key(uint32_t message, uint32_t code) {
    RInputEvent e;
    e.uMessage = message;
    e.uParam = code;
    // A character event carries its text as well as its code. One call sends one UTF-16 unit, so a
    // character outside the basic plane would take two calls.
    if (message == 258) e.sText = std::u16string(1, char16_t(code));
    ASSERT_TRUE(RInput::PushInputEvent(e));
    // Dispatched at once, so the next key already meets the effect of this one. Fill depends on
    // that when it looks up the active field after a Tab.
    RInput::DispatchPending(&app);
  }
  RGUIInputDialog* Dialog() { return editor->GetInputDialog(); }
  int ActiveField() {
    for (int i = 0; i < 3; ++i) {
      if (Dialog()->GetEditBox(i)->bActivated) return i;
    }
    // No field has the focus. Fill then taps the field, as it uses Tab only to move on from an
    // active one.
    return -1;
  }
  // Replaces the texts of the dialog's fields: Tab to each, Backspace
  // over what stands there, then the characters.
  void Fill(const std::vector<std::u16string>& texts) {
    // Fields beyond the given texts keep what they hold: Fill({u"Tea"}) replaces the title and
    // leaves the description and the URL as they were.
    for (size_t i = 0; i < texts.size(); ++i) {
      // At most three moves, so a focus that does not travel ends in the failed assertion below
      // rather than in an endless loop.
      for (int guard = 0; guard < 3 && ActiveField() != int(i); ++guard) {
        if (ActiveField() < 0) {
          Tap(Dialog()->GetEditBox(int(i)));
        } else {
          Key(256, 9);
        }
      }
      ASSERT_EQ(ActiveField(), int(i));
      const size_t had = Dialog()->GetFieldText(int(i)).size();
      for (size_t k = 0; k < had; ++k) Key(256, 8);
      for (char16_t ch : texts[i]) Key(258, ch);
    }
  }
  std::vector<std::u16string> FieldTexts() {
    return {Dialog()->GetFieldText(0), Dialog()->GetFieldText(1), Dialog()->GetFieldText(2)};
  }
  // The work list's bar buttons: 0 "+", 1 the list menu.
  void TapBarButton(int index) {
    Tap(editor->GetWorkList()->GetAppBar()->GetMenuBar()->GetButton(index));
  }
  // Chooses entry `index` of the open context menu.
  void ChooseMenuEntry(int index) {
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    // Gives the menu time to settle, as the entry's rectangle is read right after. The index is
    // checked only then, against the children the menu has by that time.
    Frames(60);
    ASSERT_LT(index, menu->GetChildCount());
    Tap(menu->GetChild(index));
  }
  RGUIDetailList* Work() { return editor->GetWorkList()->GetList(); }
  RGUIDetailListItem* WorkItem(int index) { return Work()->GetItem(index); }
  void OpenItemMenu(int index) {
    RGUIDetailListItem* item = WorkItem(index);
    ASSERT_NE(item, nullptr);
    // A new row is shown and placed by the list's next layouts.
    Frames(30);
    Tap(item->GetSubMenuButton());
  }
  std::vector<std::u16string> ActionBarTexts() {
    std::vector<std::u16string> texts;
    for (RGUIControl* c : GetTopLayerOrder()) {
      // The cast below is unchecked, so this test must first skip every control of another kind,
      // such as a menu or a dialog.
      if (!IsControlAlive(c, 33)) continue;
      const char16_t* text = static_cast<RGUIActionBar*>(c)->pMessage->GetText();
      texts.push_back(text ? text : u"");
      // Reading a message also queues its bar for deletion, so that a later check is not met by an
      // old message.
      c->DeleteLater();
    }
    return texts;
  }
  // Ids in the order they arrived. Comparing the whole vector with a single id shows both that the
  // answer came and that nothing else did.
  std::vector<int> Received() {
    std::vector<int> ids;
    for (const RecordedCommand& c : receiver->received) ids.push_back(c.id);
    return ids;
  }

  // The node's list. One test deletes it while the editor is open, and the pointer must not be
  // used after that.
  RGUIDetailListWithBar* content = nullptr;
  RGUIListEditor* editor = nullptr;
  bool handled = false;
  // One argument list for each call of the launcher.
  std::vector<std::vector<std::string>> launched;
};

TEST_F(ListEditorTest, ANewItemsLinkFollowsTheSchemeRules) {
  struct Case {
    const char16_t* url;
    bool accepted;
    const char16_t* link;
  };
  const Case cases[] = {
      {u"https://", true, u""},
      {u"http://", true, u""},
      {u"", true, u""},
      {u"https://x.org/list", true, u"https://x.org/list"},
      {u"HTTPS://X.org", true, u"HTTPS://X.org"},
      {u" https://x.org", false, u""},
      {u"ftp://x.org", false, u""},
      {u"x.org", false, u""},
  };
  Open();
  // Counts the accepted rows. The first five are accepted, so it ends at 5, and a refused row must
  // leave the work list at the same count.
  int items = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.url, c.url + std::u16string(c.url).size()));
    TapBarButton(0);
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_TRUE(Dialog()->IsOpen());
    EXPECT_EQ(FieldTexts(), (std::vector<std::u16string>{u"", u"", u"https://"}));
    Fill({u"Milk", u"", c.url});
    Tap(Dialog()->GetOkButton());
    if (c.accepted) {
      EXPECT_TRUE(ActionBarTexts().empty());
      EXPECT_FALSE(Dialog()->IsOpen());
      ASSERT_EQ(Work()->GetItemCount(), ++items);
      EXPECT_EQ(WorkItem(items - 1)->GetLink(), c.link);
      EXPECT_EQ(WorkItem(items - 1)->GetTitle(), u"Milk");
      EXPECT_TRUE(WorkItem(items - 1)->GetInfoTexts().empty());
      // Without a link the item menu offers Edit and Delete only.
      OpenItemMenu(items - 1);
      ASSERT_NE(RGUIContextMenu::GetOpenContextMenu(), nullptr);
      EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu()->GetMenuItemCount(),
                std::u16string(c.link).empty() ? 2 : 3);
      // An open menu in the top layer would be offered the next tap before the bar button is.
      RGUIContextMenu::CloseAllContextMenus();
      Frames();
    } else {
      EXPECT_EQ(ActionBarTexts(),
                std::vector<std::u16string>{u"URL must start with http:// or https://"});
      // The dialog stays with what was typed.
      EXPECT_TRUE(Dialog()->IsOpen());
      EXPECT_EQ(FieldTexts(), (std::vector<std::u16string>{u"Milk", u"", c.url}));
      EXPECT_EQ(Work()->GetItemCount(), items);
      Tap(Dialog()->GetCancelButton());
      EXPECT_FALSE(Dialog()->IsOpen());
    }
  }
  // No title: nothing is added.
  TapBarButton(0);
  Fill({u"", u"note"});
  Tap(Dialog()->GetOkButton());
  EXPECT_EQ(ActionBarTexts(), std::vector<std::u16string>{u"Enter a title"});
  EXPECT_TRUE(Dialog()->IsOpen());
  EXPECT_EQ(FieldTexts(), (std::vector<std::u16string>{u"", u"note", u"https://"}));
  EXPECT_EQ(Work()->GetItemCount(), items);
  // The node's list is not touched while editing.
  EXPECT_EQ(content->GetList()->GetItemCount(), 0);
}

TEST_F(ListEditorTest, AnEditKeepsASchemeAloneAsTheLink) {
  struct Case {
    const char16_t* url;
    bool accepted;
  };
  const Case cases[] = {
      {u"http://", true},      {u"https://", true},       {u"HTTP://Y.org", true},
      {u"", true},             {u" http://y.org", false}, {u"y.org", false},
  };
  AddContentItem(u"Bread", u"https://old.org", u"whole grain");
  Open();
  ASSERT_NE(WorkItem(0), nullptr);
  // The item menu of a linked item offers Test Link, which opens the link
  // (a tap on the item itself opens nothing in the editor).
  Tap(WorkItem(0));
  EXPECT_TRUE(launched.empty());
  OpenItemMenu(0);
  ASSERT_NE(RGUIContextMenu::GetOpenContextMenu(), nullptr);
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu()->GetMenuItemCount(), 3);
  ChooseMenuEntry(1);
  // Exactly one launch, so this also confirms that the earlier tap on the row started nothing.
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", "https://old.org"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.url, c.url + std::u16string(c.url).size()));
    // The rows build on one another, as all of them edit the same item. The fourth row empties the
    // link, so both refused rows must leave it empty.
    const std::u16string before = WorkItem(0)->GetLink();
    OpenItemMenu(0);
    ChooseMenuEntry(0);  // Edit
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_TRUE(Dialog()->IsOpen());
    EXPECT_EQ(FieldTexts()[0], u"Bread");
    Fill({u"Bread", u"whole grain", c.url});
    Tap(Dialog()->GetOkButton());
    if (c.accepted) {
      EXPECT_TRUE(ActionBarTexts().empty());
      EXPECT_FALSE(Dialog()->IsOpen());
      EXPECT_EQ(WorkItem(0)->GetLink(), c.url);
    } else {
      EXPECT_EQ(ActionBarTexts(),
                std::vector<std::u16string>{u"URL must start with http:// or https://"});
      EXPECT_TRUE(Dialog()->IsOpen());
      EXPECT_EQ(FieldTexts()[2], c.url);
      EXPECT_EQ(WorkItem(0)->GetLink(), before);
      Tap(Dialog()->GetCancelButton());
    }
  }
  // An emptied description removes the item's info entries.
  OpenItemMenu(0);
  ChooseMenuEntry(0);
  Fill({u"Rye bread", u""});
  Tap(Dialog()->GetOkButton());
  EXPECT_EQ(WorkItem(0)->GetTitle(), u"Rye bread");
  EXPECT_TRUE(WorkItem(0)->GetInfoTexts().empty());
  // No title: refused.
  OpenItemMenu(0);
  ChooseMenuEntry(0);
  // Empties the title alone; the other fields stay as the dialog filled them.
  Fill({u""});
  Tap(Dialog()->GetOkButton());
  EXPECT_EQ(ActionBarTexts(), std::vector<std::u16string>{u"Enter a title"});
  EXPECT_EQ(WorkItem(0)->GetTitle(), u"Rye bread");
}

TEST_F(ListEditorTest, AnotherAddsTheItemAndStartsOver) {
  Open();
  TapBarButton(0);
  Fill({u"Eggs", u"a dozen", u"https://eggs.org"});
  Tap(Dialog()->GetSecondButton());
  ASSERT_TRUE(Dialog()->IsOpen());
  // The dialog stays open but is back to the values a new item starts with, so nothing of "Eggs"
  // can slip into the next one.
  EXPECT_EQ(FieldTexts(), (std::vector<std::u16string>{u"", u"", u"https://"}));
  ASSERT_EQ(Work()->GetItemCount(), 1);
  ASSERT_NE(WorkItem(0), nullptr);
  EXPECT_EQ(WorkItem(0)->GetTitle(), u"Eggs");
  ASSERT_EQ(WorkItem(0)->GetInfoTexts().size(), 1u);
  EXPECT_EQ(WorkItem(0)->GetInfoTexts()[0].sText, u"a dozen");
  EXPECT_EQ(WorkItem(0)->GetLink(), u"https://eggs.org");
  Fill({u"Tea"});
  Tap(Dialog()->GetOkButton());
  EXPECT_FALSE(Dialog()->IsOpen());
  ASSERT_EQ(Work()->GetItemCount(), 2);
  EXPECT_EQ(WorkItem(1)->GetTitle(), u"Tea");
  EXPECT_EQ(WorkItem(1)->GetLink(), u"");
}

TEST_F(ListEditorTest, CancelLeavesTheListAndOkTakesTheEdits) {
  AddContentItem(u"Bread", u"https://bread.org", u"whole grain");
  AddContentItem(u"Jam", u"", u"");
  ASSERT_EQ(content->GetList()->GetItemCount(), 2);
  // A checked row shows whether OK carries an item's state over along with its texts.
  content->GetList()->GetItem(1)->SetChecked(true);
  Frames(30);
  const std::u16string before = ContentXml();
  // Cancel has to come first: it is compared with the XML taken above, and OK then starts from a
  // list that is still unchanged. In the other order the list would already have lost "Bread".
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Each pass is judged by its own answer only.
    receiver->received.clear();
    Open();
    // Some edits: a new item, the first deleted, the title changed.
    TapBarButton(0);
    Fill({u"Milk"});
    Tap(Dialog()->GetOkButton());
    OpenItemMenu(0);
    // Entry 2 exists because "Bread" has a link. The menu of an item without one has two entries,
    // and the index check in ChooseMenuEntry would fail.
    ChooseMenuEntry(2);  // Delete: asks nothing
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    EXPECT_TRUE(menu == nullptr || !menu->IsOpen());
    EXPECT_FALSE(IsAlertShown());
    EXPECT_FALSE(Dialog()->IsOpen());
    TapBarButton(1);
    ChooseMenuEntry(0);  // Change Title
    Fill({u"Shopping"});
    Tap(Dialog()->GetOkButton());
    // Bread and Jam, plus Milk, less the first row, leaves Jam and Milk.
    ASSERT_EQ(Work()->GetItemCount(), 2);
    EXPECT_EQ(editor->GetWorkList()->GetTitle(), u"Shopping");
    Tap(ok ? editor->GetOkButton() : editor->GetCancelButton());
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_FALSE(editor->bVisible);
    EXPECT_EQ(Work()->GetItemCount(), 0);
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(Received(), std::vector<int>{ok ? kDone : kCancelled});
    if (!ok) {
      // More frames, so that a change reaching the node's list late would still show in the XML.
      Frames(30);
      EXPECT_EQ(ContentXml(), before);
      continue;
    }
    RGUIDetailList* list = content->GetList();
    EXPECT_EQ(content->GetTitle(), u"Shopping");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItem(0)->GetTitle(), u"Jam");
    EXPECT_TRUE(list->GetItem(0)->IsChecked());
    EXPECT_EQ(list->GetItem(1)->GetTitle(), u"Milk");
    // The list's own ids and receiver are back.
    int ids[4] = {};
    RInput* commandReceiver = nullptr;
    content->GetCommandIds(ids[0], ids[1], ids[2], ids[3], commandReceiver);
    EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{501, 502, 503, 504}));
    EXPECT_EQ(content->GetReceiver(), receiver);
    EXPECT_TRUE(list->bEnableHyperLinks);
  }
}

// The node's list went while the editor was open (its node was deleted):
// OK takes nothing back and the opener hears a cancel, so that it records
// no edit of a list that is gone.
TEST_F(ListEditorTest, OkForAListThatWentIsACancel) {
  Open();
  TapBarButton(0);
  Fill({u"Milk"});
  Tap(Dialog()->GetOkButton());
  ASSERT_EQ(Work()->GetItemCount(), 1);
  // Detached first, then queued, then deleted by running the queue, so the list is truly gone
  // before OK is tapped and not merely waiting to be deleted.
  root->RemoveChild(content);
  content->DeleteLater();
  DeleteQueuedControls();
  Tap(editor->GetOkButton());
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(Received(), std::vector<int>{kCancelled});
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_EQ(Work()->GetItemCount(), 0);
}

TEST_F(ListEditorTest, TheFirstNewItemColoursReadOnTheListsBackground) {
  struct Case {
    RColorRGBA back;
    RColorRGBA offered;
  };
  const Case cases[] = {{kWhite, kBlack}, {kDark, kWhite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.back.r));
    // A fresh editor: the colours offered are the last ones used.
    editor->DeleteLater();
    editor = new RGUIListEditor(true);
    root->AddChild(editor);
    // Set before the editor opens, so that the work list starts out with this background. A white
    // one must offer black text, a nearly black one white text, for title and description alike.
    content->SetBackgroundColor(c.back);
    Open();
    TapBarButton(0);
    EXPECT_EQ(Dialog()->GetFieldTextColor(0), c.offered);
    EXPECT_EQ(Dialog()->GetFieldTextColor(1), c.offered);
    Tap(Dialog()->GetCancelButton());
    Tap(editor->GetCancelButton());
  }
}

TEST_F(ListEditorTest, WhileOpenItSwallowsPointerInputAndEscapeCancels) {
  // The editor fills a smaller container, so that there is an outside.
  auto* holder = new TestControl();
  holder->SetPosition(100, 100);
  holder->SetSize(400, 300);
  root->AddChild(holder);
  // Taken off the root before it gets its new parent, so that it never has two.
  root->RemoveChild(editor);
  holder->AddChild(editor);
  auto* below = new PressRecorder();
  below->SetSize(800, 600);
  // Inserted at index 0 and 800 by 600 in size, so it also lies under (50, 50), outside the
  // holder, which spans 100 to 500 across and 100 to 400 down. A press the editor let through
  // would be counted here.
  root->AddChild(below, 0);
  struct Case {
    uint32_t message;
    float x, y;
    bool handled;
  };
  const Case cases[] = {
      {513, 50, 50, true},    // a press outside
      {516, 50, 50, true},    // a right press outside
      {512, 50, 50, true},    // a move outside
      {522, 300, 250, true},  // a wheel inside that no child takes
      {256, 0, 0, false},     // a key
      {258, 0, 0, false},     // a character
  };
  // The open pass ends with the Escape that closes the editor, which leaves it closed for the
  // second pass. There every row must come back unhandled.
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    if (open) Open();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      RInputEvent e;
      e.uMessage = c.message;
      e.fX = e.fRawX = c.x;
      e.fY = e.fRawY = c.y;
      // The pointer messages in the table start at 512 and carry a position; the key and the
      // character, 256 and 258, do not.
      e.bHasPosition = c.message >= 512;
      e.uParam = c.message == 258 ? u'a' : 65;
      if (c.message == 258) e.sText = u"a";
      // Called directly, to read the editor's own return value. The press and the Escape further
      // down go through the input ring instead, to test the whole route.
      EXPECT_EQ(editor->HandleInput(holder->GetScreenRect(true, false), 1.0f, &e, true),
                open && c.handled);
    }
    if (open) {
      Press(50, 50);
      Release(50, 50);
      EXPECT_EQ(below->presses, 0);
      RInputEvent escape;
      escape.uMessage = 9999;
      ASSERT_TRUE(RInput::PushInputEvent(escape));
      RInput::DispatchPending(&app);
      EXPECT_FALSE(editor->IsOpen());
      RInput::DeliverQueuedMessages();
      EXPECT_EQ(Received(), std::vector<int>{kCancelled});
    }
  }
}

TEST_F(ListEditorTest, TheColourPickersSetPanelAndBackColours) {
  RTextFormatBars::ColorPickerUi ui;
  ui.create = [] { return static_cast<RGUIControl*>(new FakePicker()); };
  ui.addColorTarget = [](RGUIControl*, const std::u16string&, const std::u16string&,
                         RSprite* preview, float, float, float, float, const RColorRGBA&) {
    // The preview is handed over to this callback. The double keeps no colour targets, so it
    // deletes the sprite at once.
    delete preview;
  };
  ui.show = [](RGUIControl* picker, int32_t chosenId, int32_t, RInput* receiver,
               const std::u16string&, void*, bool, bool, const RRectF&, const RColorRGBA&) {
    // Posted rather than called, so the editor gets the answer only after show has returned. The
    // picker goes along as the sender.
    RInput::PostMessageFrom(receiver, chosenId, picker);
  };
  RTextFormatBars::SetColorPickerUi(ui);
  Open();
  struct Case {
    int entry;  // of the list menu
    RColorRGBA colour;
  };
  const Case cases[] = {{1, RColorRGBA(200, 30, 30, 255)}, {2, RColorRGBA(30, 30, 200, 255)}};
  std::vector<RGUIControl*> pickers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    g_pickedColour = c.colour;
    TapBarButton(1);
    ChooseMenuEntry(c.entry);
    // The answer must be delivered before the next row changes g_pickedColour.
    Frames();
    pickers.push_back(editor->GetColorPicker());
  }
  // A picker that has answered goes when the next one opens.
  DeleteQueuedControls();
  // This pointer may refer to a deleted control; it is only looked up here, not dereferenced.
  EXPECT_FALSE(IsControlAlive(pickers[0]));
  EXPECT_TRUE(IsControlAlive(pickers[1]));
  // Entry 1 changed the panel alone. Entry 2 changed the list's back colour and also the
  // background of its items.
  EXPECT_EQ(editor->GetWorkList()->GetPanelColor(), cases[0].colour);
  EXPECT_EQ(editor->GetWorkList()->GetListBackColor(), cases[1].colour);
  EXPECT_EQ(Work()->cItemBackgroundColor, cases[1].colour);
  // The check boxes switch from the same menu.
  const bool shown = Work()->bShowCheckBoxes;
  TapBarButton(1);
  ChooseMenuEntry(3);
  EXPECT_EQ(Work()->bShowCheckBoxes, !shown);
  Tap(editor->GetOkButton());
  // Until OK these changes were checked on the work list only; now the node's list must have both
  // colours and the switched check boxes.
  EXPECT_EQ(content->GetPanelColor(), cases[0].colour);
  EXPECT_EQ(content->GetListBackColor(), cases[1].colour);
  EXPECT_EQ(content->GetList()->bShowCheckBoxes, !shown);
}

}  // namespace
