// The context menu, driven as a user does through the input ring: the
// placement table (above, below, centred, three rows plus 20 on a short
// screen, centred on the anchor, the press position without an anchor, an
// editor's text moved down 100, both screen edges), choosing from the list
// and the bar, cancelling and Escape, the outside-input policy as one
// table, the sender that is never a dead control, rows of a second show,
// icon tints, closing all menus (also through the editors' hook) and the
// open-menu pointer of a menu deleted without being drawn.
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "text/RGUITextMultilineContent.h"

namespace {

// Each use offers it with hasPosition false, so the record carries no pointer position for a
// control to test against.
constexpr uint32_t kEscape = 9999;

// Records commands with their sender and answers as told.
class Receiver : public TestControl {
 public:
  // The three vectors grow together, so one index describes one command in all of them. Tests that
  // reuse a receiver clear ids and often senders but not data, so data no longer lines up with ids
  // after that. The answer is recorded policy only: it never changes what is stored.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void*) override {
    ids.push_back(id);
    senders.push_back(sender);
    data.push_back(data1);
    return answer;
  }
  std::vector<int> ids;
  std::vector<RGUIControl*> senders;
  std::vector<void*> data;
  bool answer = true;
};

// The fixture routes input by hand: Offer pushes a record, the onEvent hook offers it to the top
// layer and then to root, and lastHandled carries the outcome back. A menu gets input only once
// ProcessTopLayerQueue has put it on the top layer, which Settle does first.
class ContextMenuTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    target = new Receiver();
    root->AddChild(target);
    // The shell offers input to the top layer first, the front-most first.
    app.onEvent = [this](const RInputEvent& event) {
      // Reset for each record, and set again only by a top-layer control. A record that root
      // consumes still counts as unhandled, so a false from Offer means that no menu took it.
      lastHandled = false;
      // The loop walks a local copy of the order, because a handler may close or delete controls
      // on the way. That is also why each entry is checked for being alive before it is called.
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true)) {
          lastHandled = true;
          return;
        }
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // Tests may end with menus still open. They are queued for deletion here, before the base
    // fixture takes the rest down.
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    WidgetTest::TearDown();
  }

  // Item i gets command firstCommand + i, so NewMenu(3, 70) makes the commands 70, 71 and 72. The
  // letters repeat after 26 items: item 26 is "Item A" again, so tell rows apart by command and
  // not by label.
  RGUIContextMenu* NewMenu(int items, int firstCommand = 1) {
    auto* menu = new RGUIContextMenu(true);
    for (int i = 0; i < items; ++i) {
      menu->AddItem(u"", u"Item " + std::u16string(1, char16_t(u'A' + i % 26)), firstCommand + i,
                    target, true);
    }
    return menu;
  }
  // Runs frames until the show animations have ended.
  void Settle(RGUIContextMenu* menu) {
    // Show leaves the menu waiting in a queue; without this step the input hook would not find it
    // on the top layer.
    ProcessTopLayerQueue();
    // The limit of 200 frames of 16 ms, 3200 ms of test clock, keeps the loop finite, and it stops
    // early if the menu dies on the way.
    for (int i = 0; i < 200 && IsControlAlive(menu); ++i) {
      AdvanceClock(16);
      menu->Update();
      menu->Tick();
    }
  }
  // Pushes one record and tells whether some control consumed it.
  bool Offer(uint32_t message, float x, float y, uint32_t param = 0, bool hasPosition = true) {
    // Keeps the stored pointer position in step with the record, since the menu's placement in
    // these tests depends on that position and not on an event.
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.uParam = param;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = hasPosition;
    event.tTime = RAppClock::GetFrameTime();
    EXPECT_TRUE(RInput::PushInputEvent(event));
    // The onEvent hook runs inside this call, so lastHandled is up to date when it returns.
    // Commands that were only posted still wait for DeliverQueuedMessages.
    RInput::DispatchPending(&app);
    return lastHandled;
  }
  // Adds the list's offset and the row's offset within it, but not the menu's own. The row must
  // exist, as the index is not checked.
  RPointF RowCentre(RGUIContextMenu* menu, int row) {
    RGUIListView* list = menu->GetList();
    RGUIControl* r = list->GetItem(row);
    return {list->iRelativeX + r->iRelativeX + r->iWidth / 2,
            list->iRelativeY + r->iRelativeY + r->iHeight / 2};
  }
  // A press and a release at one point, followed by delivery of the queue, so a command posted by
  // the click has reached its receiver when this returns.
  void Tap(float x, float y) {
    Offer(513, x, y);
    Offer(514, x, y);
    RInput::DeliverQueuedMessages();
  }

  Receiver* target = nullptr;
  bool lastHandled = false;
};

// ---------------------------------------------------------------------------
// Placement.

TEST_F(ContextMenuTest, PlacementTable) {
  auto* editor = new TestControl(42);
  editor->SetPosition(50, 300);
  editor->SetSize(400, 100);
  root->AddChild(editor);
  // This label sits at the editor's origin, so its top on the screen is 300, the same as that of
  // the plain label below. Only the parent differs, and the expected points, 400 and 300, show the
  // shift alone.
  auto* editorText = new RGUIStaticText(true);
  editorText->SetText(u"text");
  editorText->SetSize(100, 20);
  editor->AddChild(editorText);
  auto* plainText = new RGUIStaticText(true);
  plainText->SetText(u"text");
  plainText->SetPosition(50, 300);
  plainText->SetSize(100, 20);
  root->AddChild(plainText);
  // Its centre is 100 + 200 / 2 = 200 across and 100 + 40 / 2 = 120 down, the point the anchor
  // case expects although the press is at 10, 10.
  auto* button = new TestControl();
  button->SetPosition(100, 100);
  button->SetSize(200, 40);
  root->AddChild(button);

  // Rows are 30 high with 10-unit margins: a pitch of 50 on a 600-high
  // screen.
  const struct {
    const char* name;
    int rows;
    RGUIControl* anchor;
    bool centre;
    RPointF press;
    // As the cases show, 1 puts the list above the point, 2 below it and 0 centred on it.
    int alignment;
    RPointF point;
    // Three rows give 3 * 50 = 150 and eight give 400. Twenty would need 1000, more than the
    // screen has, so the list is cut to 3 * 50 + 20 = 170. Eight rows at y 300 fit neither above
    // nor below, with 300 units on each side, and so are centred.
    float height;
  } cases[] = {
      {"above", 3, nullptr, false, {400, 500}, 1, {400, 500}, 150},
      {"below", 3, nullptr, false, {400, 100}, 2, {400, 100}, 150},
      {"neither: centred on the screen", 8, nullptr, false, {400, 300}, 0, {400, 300}, 400},
      {"short screen: 3 rows + 20, then above", 20, nullptr, false, {400, 300}, 1, {400, 300},
       170},
      {"short screen, three rows fit nowhere", 20, nullptr, false, {400, 100}, 2, {400, 100},
       170},
      {"centre on the anchor", 3, button, true, {10, 10}, 0, {200, 120}, 150},
      {"a label's top", 3, plainText, false, {120, 500}, 1, {120, 300}, 150},
      {"a label in a multi-line editor moves down 100", 3, editorText, false, {120, 500}, 1,
       {120, 400}, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastPointerPosition(c.press.x, c.press.y);
    RGUIContextMenu* menu = NewMenu(c.rows);
    menu->ShowForPullDown(c.anchor, true, true, false, true, c.centre, false, true, false);
    EXPECT_EQ(menu->GetAnchorAlignment(), c.alignment);
    EXPECT_FLOAT_EQ(menu->GetAnchorPoint().x, c.point.x);
    EXPECT_FLOAT_EQ(menu->GetAnchorPoint().y, c.point.y);
    EXPECT_FLOAT_EQ(menu->GetListHeight(), c.height);
    // Each case closes and deletes its menu, so that the next one starts with none open. The false
    // argument means no cancel id is posted.
    menu->Close(false);
    menu->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(ContextMenuTest, TheListGrowsAtTheCursorAndStaysFiveUnitsInsideBothEdges) {
  const struct {
    float pressX;
    // Works as a selector for the checks below: -2 means centred on the press, and the remaining
    // value picks the left edge, where the check itself holds the scaled inset of 10.
    float expectedLeft;  // -1: the list ends 5 units before the right edge
  } cases[] = {{400, -2}, {2, 5}, {799, -1}};
  for (const auto& c : cases) {
    // Twice the 150 that is set again at the end of the pass, so a scaled inset of 5 becomes 10
    // and an unscaled one stays 5. At 150 the two could not be told apart.
    SetDpi(300, 300);  // left inset scaled (10), right one not (5)
    SetLastPointerPosition(c.pressX, 400);
    RGUIContextMenu* menu = NewMenu(3);
    menu->Show(nullptr, true);
    // Checked before any frame has run: the list only moves to its final place while Settle lets
    // it grow.
    EXPECT_FLOAT_EQ(menu->GetList()->iRelativeX, c.pressX);  // starts at the cursor
    Settle(menu);
    RGUIListView* list = menu->GetList();
    const float w = list->iWidth;
    // With a width of zero the centred check would hold for a list that never grew, because 400 -
    // 0 / 2 is where it started.
    ASSERT_GT(w, 0);
    if (c.expectedLeft == -1) {
      // A list 200 wide would start at 595 and end at 795, 5 units short of the 800-unit screen.
      EXPECT_FLOAT_EQ(list->iRelativeX, 800 - (w + 5));
    } else if (c.expectedLeft == -2) {
      EXPECT_FLOAT_EQ(list->iRelativeX, c.pressX - w / 2);
    } else {
      EXPECT_FLOAT_EQ(list->iRelativeX, 10);
    }
    // Above the press: the list ends at the press point.
    EXPECT_FLOAT_EQ(list->iRelativeY + list->iHeight, 400);
    menu->Close(false);
    menu->DeleteLater();
    DeleteQueuedControls();
    // Undoes the doubled scale so that it does not carry over into whatever runs next.
    SetDpi(150, 150);
  }
}

// ---------------------------------------------------------------------------
// Choosing, cancelling, Escape.

TEST_F(ContextMenuTest, AListRowDeliversItsCommandOnceWithTheSenderAndCloses) {
  auto* about = new TestControl();
  root->AddChild(about);
  SetLastPointerPosition(400, 400);
  RGUIContextMenu* menu = NewMenu(3, 70);
  // The second argument chooses the list (true) or the bar (false). After it come the cancel id,
  // the scroll notification id, the receiver of both, and the sender to report with item commands.
  menu->ShowEx(nullptr, true, 0, 0, nullptr, about, 0, true, SkinMenu(), false, true, false,
               false, true, false);
  Settle(menu);
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu(), menu);
  // The release of the press that opened the menu chooses nothing.
  const RPointF row = RowCentre(menu, 1);
  EXPECT_TRUE(Offer(514, row.x, row.y));
  EXPECT_TRUE(target->ids.empty());
  Tap(row.x, row.y);
  // Row 1 of a menu numbered from 70. The exact vector also proves that the swallowed release and
  // the tap together gave one command, not two.
  ASSERT_EQ(target->ids, std::vector<int>{71});
  EXPECT_EQ(target->senders[0], about);
  EXPECT_EQ(menu->GetClickedItem(), 1);
  EXPECT_FALSE(menu->IsOpen());
}

TEST_F(ContextMenuTest, ABarButtonDeliversItsCommandWithTheAnchorAsSender) {
  auto* anchor = new TestControl();
  anchor->SetPosition(300, 300);
  anchor->SetSize(100, 40);
  root->AddChild(anchor);
  SetLastPointerPosition(350, 320);
  RGUIContextMenu* menu = NewMenu(3, 40);
  menu->Show(anchor, false);
  Settle(menu);
  // In bar form the buttons are children of the menu itself, not of its list, so the click point
  // below starts from the menu's position.
  ASSERT_EQ(menu->GetChildCount(), 3);
  ASSERT_GT(menu->iWidth, 0);
  Offer(514, 0, 0);  // the opening press's release, swallowed
  RGUIControl* b = menu->GetChild(2);
  Tap(menu->iRelativeX + b->iRelativeX + b->iWidth / 2,
      menu->iRelativeY + b->iRelativeY + b->iHeight / 2);
  // Third button of a menu numbered from 40: 40 + 2.
  ASSERT_EQ(target->ids, std::vector<int>{42});
  EXPECT_EQ(target->senders[0], anchor);
  EXPECT_EQ(target->data[0], b);  // the control that reported the click
  EXPECT_FALSE(menu->IsOpen());
}

TEST_F(ContextMenuTest, CommandZeroKeepsTheMenuOpenAndUnknownIdsAreRefused) {
  RGUIContextMenu* menu = NewMenu(0);
  menu->AddItem(u"", u"inert", 0, target, true);
  menu->Show(nullptr, false);
  // The menu receives one-based item numbers, not the items' commands: 1 is the first item, whose
  // command is 0, and 5 lies past the end. Both return false and reach no receiver.
  EXPECT_FALSE(menu->OnCommand(1, nullptr, nullptr, nullptr));
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(menu->OnCommand(5, nullptr, nullptr, nullptr));
  EXPECT_TRUE(target->ids.empty());
}

TEST_F(ContextMenuTest, EscapeAndCancel) {
  auto* notify = new Receiver();
  root->AddChild(notify);
  // Escape is consumed exactly when the receiver of the cancel id answers true, but the menu
  // closes either way.
  for (bool answer : {true, false}) {
    notify->answer = answer;
    notify->ids.clear();
    notify->senders.clear();
    RGUIContextMenu* menu = NewMenu(2);
    menu->ShowEx(nullptr, true, 555, 0, notify, nullptr, 0, true, SkinMenu(), false, true,
                 false, false, true, false);
    // Without this the menu is not yet on the top layer and Escape would pass it by.
    ProcessTopLayerQueue();
    EXPECT_EQ(Offer(kEscape, 0, 0, 0, false), answer);
    // The id is here without DeliverQueuedMessages, so Escape sends the cancel at once, while
    // Close(true) further down only posts it.
    EXPECT_EQ(notify->ids, std::vector<int>{555});
    EXPECT_EQ(notify->senders[0], menu);  // no sender given: the menu
    EXPECT_FALSE(menu->IsOpen());
    // Closed now: a second Escape is not the menu's.
    EXPECT_FALSE(Offer(kEscape, 0, 0, 0, false));
    EXPECT_EQ(notify->ids.size(), 1u);
  }
  // Without a cancel id Escape closes and is consumed.
  RGUIContextMenu* plain = NewMenu(2);
  plain->Show(nullptr, true);
  ProcessTopLayerQueue();
  EXPECT_TRUE(Offer(kEscape, 0, 0, 0, false));
  EXPECT_FALSE(plain->IsOpen());

  // Close(true) posts the cancel id.
  notify->ids.clear();
  RGUIContextMenu* closing = NewMenu(2);
  closing->ShowEx(nullptr, true, 777, 0, notify, nullptr, 0, true, SkinMenu(), false, true, false,
                  false, true, false);
  closing->Close(true);
  EXPECT_TRUE(notify->ids.empty());  // posted, not sent
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(notify->ids, std::vector<int>{777});
  closing->Close(true);  // closed already: nothing more
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(notify->ids.size(), 1u);
}

TEST_F(ContextMenuTest, ADeadSenderOrAnchorIsNeverHandedToTheReceiver) {
  // The sender can come from the explicit argument or from the anchor; both ways must survive the
  // control's deletion.
  for (bool viaSender : {true, false}) {
    auto* gone = new TestControl();
    gone->SetPosition(300, 300);
    gone->SetSize(50, 20);
    root->AddChild(gone);
    target->ids.clear();
    target->senders.clear();
    RGUIContextMenu* menu = NewMenu(2, 10);
    if (viaSender) {
      menu->ShowEx(nullptr, false, 0, 0, nullptr, gone, 0, true, SkinMenu(), false, true, false,
                   false, true, false);
    } else {
      menu->Show(gone, false);
    }
    // The entry the menu was opened for goes while it is open.
    root->DeleteChild(gone);
    // Carries out the queued deletions, so the menu is asked to deliver while the control it
    // remembers no longer exists.
    DeleteQueuedControls();
    // Item number 2 is the second item, and with numbering from 10 its command is 11.
    EXPECT_TRUE(menu->OnCommand(2, menu->GetChild(1), nullptr, nullptr));
    ASSERT_EQ(target->ids, std::vector<int>{11});
    // The command still arrives, but with a null sender, so receivers must accept null. The menu
    // does not step in as the sender here, as it does for a cancel.
    EXPECT_EQ(target->senders[0], nullptr);
    menu->DeleteLater();
    DeleteQueuedControls();
  }
}

// ---------------------------------------------------------------------------
// The outside-input policy.

TEST_F(ContextMenuTest, OutsideInputPolicyTable) {
  auto* edit = new TestControl(13);
  root->AddChild(edit);
  auto* multi = new TestControl(42);
  root->AddChild(multi);
  // Well away from the list, which opens above the press at 600, 400 and is only 150 high.
  const RPointF out{20, 20};
  struct Step {
    uint32_t message;
    // For the wheel records the amount is in the upper 16 bits, hence the shifts in the table.
    uint32_t param;
    bool consumed;
  };
  const struct {
    const char* name;
    bool closeOnOutside;
    bool passOutside;
    RGUIControl* pointerControl;
    std::vector<Step> steps;
    bool openAfter;
    // How many times the cancel id 321 arrived while the steps ran. The loop does not deliver the
    // queue itself.
    int cancels;
  } cases[] = {
      {"keys and text records pass", true, false, nullptr,
       {{256, 0, false}, {257, 0, false}, {258, 65, false}, {99, 0, false}}, true, 0},
      {"a press outside over an edit box passes, open", true, false, edit,
       {{513, 0, false}}, true, 0},
      {"a press outside over a multi-line editor passes, open", true, false, multi,
       {{513, 0, false}}, true, 0},
      {"a left press outside closes without cancel and passes", true, false, nullptr,
       {{513, 0, false}}, false, 0},
      {"pass-outside: press and move pass, the release cancels and closes", true, true, nullptr,
       {{513, 0, false}, {512, 0, false}, {514, 0, true}}, false, 1},
      {"pass-outside: a big wheel passes through, a touch press does not end it", true, true,
       nullptr,
       {{522, uint32_t(360) << 16, false}, {513, 1280, false}, {512, 0, false}}, true, 0},
      {"close-on-outside off: all but the wheel consumed", false, false, nullptr,
       {{256, 0, true}, {513, 0, true}, {512, 0, true}, {522, uint32_t(120) << 16, false},
        {514, 0, true}},
       true, 0},
  };
  auto* notify = new Receiver();
  root->AddChild(notify);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notify->ids.clear();
    // The edit controls are given no place on the screen, so the policy learns of them through
    // this stored pointer and not from the press position.
    SetLastPressedControl(c.pointerControl);
    SetLastPointerPosition(600, 400);
    RGUIContextMenu* menu = NewMenu(3);
    menu->ShowEx(nullptr, true, 321, 0, notify, nullptr, 0, true, SkinMenu(), false,
                 c.closeOnOutside, false, false, true, c.passOutside);
    Settle(menu);
    Offer(516, 600, 400);  // a press inside ends the release swallowing
    for (const Step& s : c.steps) {
      EXPECT_EQ(Offer(s.message, out.x, out.y, s.param), s.consumed) << s.message;
    }
    EXPECT_EQ(menu->IsOpen(), c.openAfter);
    EXPECT_EQ(static_cast<int>(notify->ids.size()), c.cancels);
    menu->Close(false);
    menu->DeleteLater();
    DeleteQueuedControls();
  }
  // The pointer is kept outside the fixture and would otherwise still name a control of this test
  // after teardown.
  SetLastPressedControl(nullptr);
}

// ---------------------------------------------------------------------------
// Rows, tints, lifetime.

TEST_F(ContextMenuTest, ASecondShowWithoutClearShowsFormerControlItemsAsText) {
  auto* embedded = new RGUIButton(true);
  RGUIContextMenu* menu = NewMenu(1);
  menu->AddControlItem(embedded, u"Slider", 9, target, true, false);
  menu->Show(nullptr, true);
  // The same list serves every show of this menu, which is why this pointer stays in use to the
  // end of the test.
  RGUIListView* list = menu->GetList();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItem(1), embedded);
  menu->Close(false);
  menu->Show(nullptr, true);
  // Still two rows: a new show rebuilds them from the menu's items and does not append to the old
  // ones.
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItem(1)->ctControlType, 36);
  EXPECT_EQ(std::u16string(list->GetItem(1)->GetText()), u"Slider");
  DeleteQueuedControls();

  // A caller's row height holds for every show, also the same one again.
  for (int show = 0; show < 2; ++show) {
    menu->Close(false);
    // Set again before each show, because the value lasts for one show only: the show after the
    // loop leaves it out and gets 30.
    menu->fItemContentHeight = 40;
    menu->Show(nullptr, true);
    EXPECT_FLOAT_EQ(list->GetItemContentHeight(), 40) << show;
    EXPECT_FLOAT_EQ(list->GetItem(0)->iHeight, 40) << show;
  }
  menu->Close(false);
  menu->Show(nullptr, true);  // and the list's own height without one
  EXPECT_FLOAT_EQ(list->GetItemContentHeight(), 30);
}

TEST_F(ContextMenuTest, RowIconsTakeTheirDiffuseColourElseTheText) {
  RGUIContextMenu* menu = new RGUIContextMenu(true);
  menu->AddItem(u"Icons/Simple/64x64/Play?Diffuse=0x10A030", u"Tinted", 1, target, true);
  menu->AddItem(u"Icons/Simple/64x64/Play", u"Plain", 2, target, true);
  menu->Show(nullptr, true);
  RGUIListView* list = menu->GetList();
  // The colour after the question mark is split into red 0x10, green 0xA0 and blue 0x30, with an
  // alpha of 254 added.
  EXPECT_EQ(list->GetItem(0)->GetIconColor(), RColorRGBA(0x10, 0xA0, 0x30, 254));
  EXPECT_EQ(list->GetItem(1)->GetIconColor(), SkinText());
}

TEST_F(ContextMenuTest, CloseAllClosesOpenMenusAlsoThroughTheEditorsHook) {
  RGUIContextMenu* a = NewMenu(2);
  a->Show(nullptr, true);
  ProcessTopLayerQueue();
  RGUIContextMenu* b = NewMenu(2);
  b->Show(nullptr, false);  // not yet on the top layer
  // One menu is on the top layer and the other still waits in the queue, so closing has to reach
  // both places.
  RGUIContextMenu::CloseAllContextMenus();
  EXPECT_FALSE(a->IsOpen());
  EXPECT_FALSE(b->IsOpen());
  RGUIContextMenu::CloseAllContextMenus();  // closed menus are skipped

  RGUIContextMenu* c = NewMenu(2);
  c->Show(nullptr, true);
  ::CloseAllContextMenus();  // the text editor's entry point
  EXPECT_FALSE(c->IsOpen());
}

TEST_F(ContextMenuTest, TheOpenMenuPointerNeverOutlivesItsMenu) {
  RGUIContextMenu* menu = NewMenu(2);
  menu->Show(nullptr, true);
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu(), menu);
  // Deleted with nothing drawn (its parent went, or shut-down).
  menu->DeleteLater();
  // Neither Close nor Draw has run, so the deletion itself has to clear the pointer.
  DeleteQueuedControls();
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu(), nullptr);

  // The usual way: closed, faded out, its draw step lets go and queues it.
  RGUIContextMenu* other = NewMenu(2);
  other->Show(nullptr, true);
  // With fading off, the closed menu is finished at once and a single draw is enough to release
  // it.
  other->SetFade(false);
  other->Close(false);
  RRectF screen = ::GetScreenRect();
  other->Draw(screen, 1.0f);
  // The pointer is already null while the menu is merely queued, so nobody can fetch a menu that
  // is about to be deleted.
  EXPECT_EQ(RGUIContextMenu::GetOpenContextMenu(), nullptr);
  EXPECT_TRUE(IsControlPendingDeletion(other));
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(other));
}

TEST_F(ContextMenuTest, TheFontPickerListsFamiliesWithPreviewsAndNumbersThemAll) {
  RFont::EnumerateFonts(u"");
  auto* editor = new TestControl();
  editor->SetSize(100, 30);
  root->AddChild(editor);
  // The old entry with key 1 shows that the picker empties the map first: if it stayed, the
  // smallest key would be 1 and not 9000.
  std::map<int32_t, std::u16string> items{{1, u"stale"}};
  ShowFontPickerMenu(editor, items, 9000, target, -99, 0);
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(items.size(), RFont::GetFamilies().size());
  EXPECT_EQ(items.begin()->first, 9000);
  int withPreview = 0;
  for (const auto& [id, name] : items) {
    // The map names every family, while the menu shows only those with a preview sequence, so the
    // two counts may differ.
    withPreview += RAnimation::SequenceExists(u"Fonts/FNT/Previews/" + name) ? 1 : 0;
  }
  // Guards the comparisons below, which would also hold for an empty menu if no preview were
  // found.
  EXPECT_GT(withPreview, 0);
  EXPECT_EQ(menu->GetMenuItemCount(), withPreview);
  EXPECT_EQ(menu->GetList()->GetItemCount(), withPreview);
  // Closing by Escape hands the menu's command to the receiver.
  ProcessTopLayerQueue();
  Offer(kEscape, 0, 0, 0, false);
  EXPECT_EQ(target->ids, std::vector<int>{-99});
}

TEST_F(ContextMenuTest, ScrollNotificationsArePostedAndAWideBarScrolls) {
  auto* notify = new Receiver();
  root->AddChild(notify);
  RGUIContextMenu* menu = NewMenu(40);
  menu->ShowEx(nullptr, false, 0, 66, notify, nullptr, 0, true, SkinMenu(), false, true, false,
               false, true, false);
  // Forty text buttons do not fit the 800-unit screen: the bar takes its
  // width and scrolls.
  EXPECT_FLOAT_EQ(menu->GetPreferredWidth(), 800);
  EXPECT_TRUE(menu->bAllowHorizontalScroll);
  // Three different scroll sources are all accepted and reported under the caller's one id, 66.
  for (int id : {RGUIContextMenu::kListNotifyId, RGUIPanel::kHBarPositionId,
                 RGUIPanel::kVBarPositionId}) {
    EXPECT_TRUE(menu->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  }
  EXPECT_TRUE(notify->ids.empty());  // posted
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(notify->ids, (std::vector<int>{66, 66, 66}));

  RGUIContextMenu* narrow = NewMenu(2);
  narrow->Show(nullptr, false);
  // The contrast to the wide bar: two buttons keep their natural width, so scrolling stays off.
  EXPECT_LT(narrow->GetPreferredWidth(), 800);
  EXPECT_FALSE(narrow->bAllowHorizontalScroll);
  EXPECT_FLOAT_EQ(narrow->GetPreferredHeight(), 40);
}

TEST_F(ContextMenuTest, TheFactoryMakesMenus) {
  // No parent takes this control, so the test owns it and frees it directly.
  std::unique_ptr<RGUIControl> made(CreateControlByType(20, false));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ctControlType, 20);
  EXPECT_TRUE(made->IsContextMenu());
}

}  // namespace
