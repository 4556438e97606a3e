// The per-frame pass: the input ring, user messages, documents, pending
// child changes and their order, driven the way the frame step drives them.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "gui/core/RPointerState.h"

namespace {

// What the pass did, in order, across the hooks, the application and the
// receivers.
std::vector<std::string> g_log;

// Each UTF-16 unit is cut to one char, so a text is logged faithfully while it stays ASCII, as the
// texts of these tests do.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Writes one line to g_log per delivered command. A handler run without the lock adds " unlocked"
// to its line, so the tests' exact comparisons of g_log check the lock as well without a separate
// expectation.
class LoggingReceiver : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    // Every handler of the pass runs with the application lock held.
    g_log.push_back("message " + std::to_string(id) +
                    (GetAppLock().IsHeldByCurrentThread() ? "" : " unlocked"));
    // The handler posts again for every command it gets while repostId is set, its own repost
    // included, so a test has to zero the field to end the chain.
    if (repostId != 0) PostMessageId(this, repostId);
    return true;
  }
  int repostId = 0;
};

// The parameter serves as a tag: the tests tell records apart by uParam alone, through g_log or
// HandledParams().
RInputEvent Key(uint32_t param) {
  RInputEvent event;
  event.uMessage = 256;
  event.uParam = param;
  return event;
}

// Routes the message hooks and the application's input handler into the one g_log, so a single
// comparison shows the order between different kinds of work. A test may replace app.onEvent;
// app.events is filled regardless of that handler.
class RInputDispatchTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Draining comes before the clears below, because the pass may itself add to app.events,
    // app.openedFiles and g_log.
    RInput::DispatchPending(&app);  // nothing left from an earlier test
    app.events.clear();
    app.openedFiles.clear();
    g_log.clear();
    // Saved before Install() replaces the table, so that TearDown can put back what was there.
    savedHooks = RGuiHooks::Get();
    RGuiHooks::Table hooks;
    hooks.showActionBarMessage = [](const std::u16string& text, int style) {
      g_log.push_back("bar " + Narrow(text) + " " + std::to_string(style));
    };
    hooks.showAlertMessage = [](const std::u16string& text) {
      g_log.push_back("alert " + Narrow(text));
    };
    RGuiHooks::Install(hooks);
    app.onEvent = [](const RInputEvent& event) {
      g_log.push_back("input " + std::to_string(event.uParam));
    };
  }
  void TearDown() override {
    RGuiHooks::Reset();
    RGuiHooks::Install(savedHooks);
    GuiTest::TearDown();
  }
  // The tags of the handled records in handling order, read from the copies in app.events rather
  // than from the ring.
  std::vector<uint32_t> HandledParams() const {
    std::vector<uint32_t> params;
    for (const RInputEvent& event : app.events) params.push_back(event.uParam);
    return params;
  }
  RGuiHooks::Table savedHooks;
};

// A press goes in with several fields set and a key behind it, to show that the whole record comes
// through and not just its message and parameter.
TEST_F(RInputDispatchTest, InputRecordsReachTheApplicationInOrderAndAreMarkedDone) {
  RInputEvent press;
  press.uMessage = 513;
  press.fX = 12;
  press.fY = 34;
  press.tTime = 777;
  press.bShift = true;
  press.sText = u"carried";
  // Overwritten at every event, so after the pass it points to the second record. Reading it then
  // shows that the dispatcher zeroes uMessage in the ring's own storage, while the copy in
  // app.events keeps 513.
  const RInputEvent* handled = nullptr;
  app.onEvent = [&handled](const RInputEvent& event) { handled = &event; };
  ASSERT_TRUE(RInput::PushInputEvent(press));
  ASSERT_TRUE(RInput::PushInputEvent(Key(13)));
  EXPECT_EQ(RInput::GetQueuedInputCount(), 2u);
  RInput::DispatchPending(&app);
  ASSERT_EQ(app.events.size(), 2u);
  EXPECT_EQ(app.events[0].uMessage, 513u);
  EXPECT_EQ(app.events[0].fY, 34.0f);
  EXPECT_EQ(app.events[0].tTime, 777);
  EXPECT_TRUE(app.events[0].bShift);
  EXPECT_EQ(app.events[0].sText, u"carried");
  // The press above does not set iId1, so this is the value an untouched record carries.
  EXPECT_EQ(app.events[0].iId1, -1);
  EXPECT_EQ(app.events[1].uParam, 13u);
  ASSERT_NE(handled, nullptr);
  EXPECT_EQ(handled->uMessage, 0u);  // the ring's record, once dispatched
  EXPECT_EQ(RInput::GetQueuedInputCount(), 0u);
}

// 513 sets the state, 514 clears it, and 512, 516 and 517 leave it as it was. The table has 512
// both while the button is down and while it is up, to show that it keeps either value.
TEST_F(RInputDispatchTest, TheLeftButtonIsDownFromAPressUntilARelease) {
  struct Step {
    uint32_t message;
    bool down;  // seen by the handler of the record and after it
  };
  const Step steps[] = {{513, true}, {512, true}, {517, true}, {514, false},
                        {512, false}, {516, false}, {513, true}, {514, false}};
  bool seen = false;
  // Samples the state from inside the handler, which shows that it is updated before the handler
  // runs and not after it.
  app.onEvent = [&seen](const RInputEvent&) { seen = IsLeftButtonDown(); };
  // The state outlives a single test, so the run begins from a known value.
  SetLeftButtonDown(false);
  for (const Step& step : steps) {
    RInputEvent event;
    event.uMessage = step.message;
    ASSERT_TRUE(RInput::PushInputEvent(event));
    // One pass per record, so that seen belongs to this step alone.
    RInput::DispatchPending(&app);
    EXPECT_EQ(seen, step.down) << step.message;
    EXPECT_EQ(IsLeftButtonDown(), step.down) << step.message;
  }
}

TEST_F(RInputDispatchTest, TheRingWrapsFromItsLastUsedIndexToTheFirst) {
  // Two laps of 200 records cross index 254 -> 0 twice; order is kept.
  std::vector<uint32_t> expected;
  // 600 records go through 255 indices, so the wrap is crossed at least twice wherever the ring
  // stood at the start. Each lap's 200 stay below the 254 the ring can hold, so no push is
  // refused.
  for (uint32_t lap = 0; lap < 3; ++lap) {
    for (uint32_t i = 0; i < 200; ++i) {
      // lap * 1000 + i is different for every record (lap 1 starts at 1000, lap 2 at 2000), so a
      // lost, doubled or swapped record shows in the comparison.
      ASSERT_TRUE(RInput::PushInputEvent(Key(lap * 1000 + i)));
      expected.push_back(lap * 1000 + i);
    }
    EXPECT_EQ(RInput::GetQueuedInputCount(), 200u);
    RInput::DispatchPending(&app);
  }
  EXPECT_EQ(HandledParams(), expected);
}

TEST_F(RInputDispatchTest, AFullRingRefusesNewRecordsAndKeepsTheUnreadOnes) {
  // Start mid-ring so that the full ring straddles the wrap.
  for (int i = 0; i < 100; ++i) RInput::PushInputEvent(Key(0));
  // Handling the 100 records moves the ring's position on and leaves it empty; the clear below
  // then keeps them out of HandledParams().
  RInput::DispatchPending(&app);
  app.events.clear();
  std::vector<uint32_t> kept;
  // Of 300 pushes the first 254 fit: i = 253 is accepted, i = 254 to 299 are refused. A refused
  // push returns false and overwrites nothing, so the kept list must match what is handled.
  for (uint32_t i = 0; i < 300; ++i) {
    const bool accepted = RInput::PushInputEvent(Key(i));
    EXPECT_EQ(accepted, i < 254) << i;
    if (accepted) kept.push_back(i);
  }
  EXPECT_EQ(RInput::GetQueuedInputCount(), 254u);
  RInput::DispatchPending(&app);
  EXPECT_EQ(HandledParams(), kept);
  EXPECT_TRUE(RInput::PushInputEvent(Key(1)));  // room again
}

// The input step goes on until the ring is empty, including what its handlers add, whereas a
// message posted by a handler waits for the next pass.
TEST_F(RInputDispatchTest, RecordsPushedByAnInputHandlerAreHandledInTheSameStep) {
  app.onEvent = [](const RInputEvent& event) {
    // Record 0 pushes 1, 1 pushes 2 and 2 pushes 3; the limit ends the chain there.
    if (event.uParam < 3) RInput::PushInputEvent(Key(event.uParam + 1));
  };
  RInput::PushInputEvent(Key(0));
  RInput::DispatchPending(&app);
  EXPECT_EQ(HandledParams(), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(RInputDispatchTest, ThePassRunsOnlyOnceStartedWithItsMainLoopReady) {
  LoggingReceiver receiver;
  // Queued while the application is started, since input and alerts are refused otherwise. The
  // work is queued as input, message, alert but comes out as alert, input, message.
  RInput::PushInputEvent(Key(5));
  RInput::PostMessageId(&receiver, 6);
  RInput::QueueAlert(u"a");
  app.mainLoopInitialized = false;
  RInput::DispatchPending(&app);
  // Put back before started is cleared, so that each of the two conditions stops a pass by itself.
  app.mainLoopInitialized = true;
  app.started = false;
  RInput::DispatchPending(&app);
  // A null application is accepted and does nothing.
  RInput::DispatchPending(nullptr);
  EXPECT_TRUE(g_log.empty());
  app.started = true;
  RInput::DispatchPending(&app);
  // The three passes that did not run lost nothing: all of the waiting work comes out of this one.
  EXPECT_EQ(g_log, (std::vector<std::string>{"alert a", "input 5", "message 6"}));
}

// The refusal happens when the work is queued. The application counts as started by the time of
// the pass, so anything merely held back would show up in g_log.
TEST_F(RInputDispatchTest, NoInputOrUserMessageIsTakenBeforeTheApplicationHasStarted) {
  app.started = false;
  EXPECT_FALSE(RInput::PushInputEvent(Key(1)));
  RInput::QueueAlert(u"early");
  RInput::QueueActionBarMessage(u"early", 1);
  app.started = true;
  RInput::DispatchPending(&app);
  EXPECT_TRUE(g_log.empty());
}

// One pass with every kind of work waiting. Opened documents are checked apart from g_log, so the
// log fixes the order of the user messages, the input and the posted message.
TEST_F(RInputDispatchTest, ThePassRunsItsStepsInOrderAndHandlersPostsWaitForTheNext) {
  TestControl parent;
  auto* child = new TestControl();
  LoggingReceiver receiver;
  receiver.repostId = 2;
  // Queued in the reverse of the pass's order.
  RInput::PostMessageId(&receiver, 1);
  RInput::PushInputEvent(Key(10));
  RInput::QueueDocument(u"/doc.vmp");
  // Replaces the fixture's handler to log the child count too: "children 1" shows that the pending
  // child change was applied before the input was handled.
  app.onEvent = [&parent](const RInputEvent& event) {
    g_log.push_back("input " + std::to_string(event.uParam) + " children " +
                    std::to_string(parent.GetChildCount()));
  };
  RInput::QueueAlert(u"alert");
  RInput::QueueActionBarMessage(u"bar", 3);
  RInput::QueueChildChange({&parent, child, -1, true});
  RInput::DispatchPending(&app);
  EXPECT_EQ(app.openedFiles, (std::vector<std::u16string>{u"/doc.vmp"}));
  EXPECT_EQ(g_log, (std::vector<std::string>{"alert alert", "bar bar 3", "input 10 children 1",
                                             "message 1"}));
  // The handler's post comes in the next pass, behind that pass's input.
  g_log.clear();
  // Cleared before the second pass, or the handler of message 2 would post it once more.
  receiver.repostId = 0;
  RInput::PushInputEvent(Key(11));
  RInput::DispatchPending(&app);
  EXPECT_EQ(g_log, (std::vector<std::string>{"input 11 children 1", "message 2"}));
}

// Empty texts are dropped, while the others keep the order they were queued in, bars and alerts
// mixed: here the bar comes first, in the step-order test the alert did.
TEST_F(RInputDispatchTest, UserMessagesWithEmptyTextsAreNeverShown) {
  RInput::QueueAlert(u"");
  RInput::QueueActionBarMessage(u"", 2);
  RInput::QueueActionBarMessage(u"saved", 2);
  RInput::QueueAlert(u"failed");
  RInput::DispatchPending(&app);
  EXPECT_EQ(g_log, (std::vector<std::string>{"bar saved 2", "alert failed"}));
  g_log.clear();
  RInput::DispatchPending(&app);  // the queue was emptied
  EXPECT_TRUE(g_log.empty());
}

TEST_F(RInputDispatchTest, ADocumentQueuedBeforeTheApplicationExistsOpensAtItsFirstPass) {
  // With no application registered, a document is still accepted and kept, unlike an alert or an
  // input record queued before the start.
  RAppInterface::Register(nullptr);
  RInput::QueueDocument(u"/first.vmp");
  RInput::DispatchPending(&app);  // no application registered yet
  EXPECT_TRUE(app.openedFiles.empty());
  RAppInterface::Register(&app);
  RInput::QueueDocument(u"/second.vmp");
  RInput::DispatchPending(&app);
  EXPECT_EQ(app.openedFiles, (std::vector<std::u16string>{u"/first.vmp", u"/second.vmp"}));
  // A further pass opens nothing, so each document is opened once.
  RInput::DispatchPending(&app);
  EXPECT_EQ(app.openedFiles.size(), 2u);
}

// Child changes as (queued changes, expected children of the parent).
TEST_F(RInputDispatchTest, PendingChildChangesApplyToLiveControlsOnly) {
  // Index -1 appends and index 0 puts the child first, so a, b and c end up as c, a, b. The last
  // field of a change is true to add the child and false to remove it.
  TestControl parent;
  auto* a = new TestControl();
  auto* b = new TestControl();
  auto* c = new TestControl();
  RInput::QueueChildChange({&parent, a, -1, true});
  RInput::QueueChildChange({&parent, b, -1, true});
  RInput::QueueChildChange({&parent, c, 0, true});
  RInput::DispatchPending(&app);
  ASSERT_EQ(parent.GetChildCount(), 3);
  EXPECT_EQ(parent.GetChild(0), c);
  EXPECT_EQ(parent.GetChild(2), b);

  RInput::QueueChildChange({&parent, c, -1, false});
  RInput::DispatchPending(&app);
  DeleteQueuedControls();
  EXPECT_EQ(parent.GetChildCount(), 2);

  // A child that died before the pass is no reason to empty the parent.
  auto* dying = new TestControl();
  RInput::QueueChildChange({&parent, dying, -1, true});
  // The control still has its memory here, but a queued deletion already makes it count as dead.
  dying->DeleteLater();
  RInput::DispatchPending(&app);
  EXPECT_EQ(parent.GetChildCount(), 2);

  // Only a null child removes all children.
  RInput::QueueChildChange({&parent, nullptr, -1, true});
  RInput::DispatchPending(&app);
  DeleteQueuedControls();
  EXPECT_EQ(parent.GetChildCount(), 0);
}

// Both kinds of change are tried on the dying parent: the null child would have emptied it, the
// other would have given it a second child.
TEST_F(RInputDispatchTest, AChangeWhoseParentDiedChangesNothing) {
  auto* parent = new TestControl();
  auto* child = new TestControl();
  parent->AddChild(child);
  RInput::QueueChildChange({parent, nullptr, -1, false});
  auto* orphan = new TestControl();
  RInput::QueueChildChange({parent, orphan, -1, true});
  parent->DeleteLater();  // pending counts as dead
  RInput::DispatchPending(&app);
  // The parent can still be read, because DeleteLater() only queues it and no deletion step has
  // run since.
  EXPECT_EQ(parent->GetChildCount(), 1);
  EXPECT_EQ(orphan->GetParent(), nullptr);
  // The orphan got no parent, so it has to be queued for deletion by itself.
  orphan->DeleteLater();
}

TEST_F(RInputDispatchTest, AControlMadeLaterAtADeadOnesAddressIsNotChangedInItsPlace) {
  TestControl parent;
  // Placement new in one buffer guarantees that both controls have the same address, which the
  // heap would not. Their destructors must then be called by hand.
  alignas(TestControl) unsigned char storage[sizeof(TestControl)];
  auto* first = new (storage) TestControl();
  RInput::QueueChildChange({&parent, first, -1, true});
  first->~TestControl();
  auto* second = new (storage) TestControl();
  // The queued change still names this address, where a live control now stands. Matching by
  // address alone would add the second control to the parent.
  RInput::DispatchPending(&app);
  EXPECT_EQ(parent.GetChildCount(), 0);
  EXPECT_EQ(second->GetParent(), nullptr);
  second->~TestControl();
}

// The mark holds the frame time of the MarkActivity() call: after the clock moves on by 50 it
// still reads 123456, and a new mark gives 123506.
TEST_F(RInputDispatchTest, ActivityIsMarkedWithTheApplicationClock) {
  RAppClock::SetFrameTime(123456);
  RInput::MarkActivity();
  AdvanceClock(50);
  EXPECT_EQ(RInput::GetLastActivity(), 123456);
  RInput::MarkActivity();
  EXPECT_EQ(RInput::GetLastActivity(), 123506);
}

TEST_F(RInputDispatchTest, AResetRegistryKeepsOnlyTheApplication) {
  LoggingReceiver receiver;
  RInput::PostMessageId(&receiver, 1);
  const uint64_t appSerial = RInput::GetRegisteredSerial(app.GetReceiver());
  // 0 is the answer for an unregistered address, so without this check the comparison below could
  // pass with 0 on both sides.
  ASSERT_NE(appSerial, 0u);
  RInput::ResetRegistry();
  // The receiver object is still alive here; it is its registration that is gone, and that alone
  // stops both the waiting message and the new send.
  EXPECT_FALSE(RInput::IsRegistered(&receiver));
  EXPECT_EQ(RInput::GetRegisteredSerial(app.GetReceiver()), appSerial);
  RInput::DispatchPending(&app);
  EXPECT_TRUE(g_log.empty());  // its receiver left the set
  EXPECT_FALSE(RInput::SendMessageId(&receiver, 2));
}

}  // namespace
