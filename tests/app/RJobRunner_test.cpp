// The job runner and its progress displays, driven as the frame tick does:
// jobs on their own threads, the displays ticked on this thread, posts
// delivered by the message pass.
#include "app/RJobRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/RGUIProcessDialog.h"
#include "app/RGUIProcessSlideIn.h"
#include "app/RMain.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RFrameDamage.h"

namespace {

// A receiver that notes the ids of the commands sent to it, in order. An empty list means that
// nothing was reported, and a repeated id would show as a second entry.
class Caller : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    ids.push_back(id);
    return true;
  }
  std::vector<int> ids;
};

// Texts shown through the two hooks. They are globals so that lambdas without captures can fill
// them, and SetUp() empties them because they outlast a test.
std::vector<std::u16string> g_alerts;
std::vector<std::u16string> g_notes;

// Builds a request with the ids that the tests expect back: 11 finished, 12 failed, 13 cancelled.
// displayKind is 0 for no display, 1 for the dialog and 2 for the slide-in.
RProcessRequest Request(RInput* receiver, int displayKind,
                        std::function<void(RProcessInterface::Key, void*)> procedure) {
  RProcessRequest request;
  request.procedure = std::move(procedure);
  request.finishedId = 11;
  request.failedId = 12;
  request.cancelledId = 13;
  request.receiver = receiver;
  request.displayKind = displayKind;
  return request;
}

// A job that waits for the test's word, then ends in the given state (0:
// returns without writing one).
struct Gate {
  // These four are atomic because the job's thread and the test's thread both use them. The test
  // opens the gate last, after choosing finalState.
  std::atomic<bool> open{false};
  std::atomic<bool> entered{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<int> finalState{RProcessInterface::kFinished};
  // The function captures this, so the Gate must outlive the job; a test therefore waits for the
  // jobs before its gate goes out of scope.
  std::function<void(RProcessInterface::Key, void*)> Body() {
    return [this](RProcessInterface::Key job, void*) {
      entered.store(true);
      while (!open.load()) {
        if (RProcessInterface::IsCanceled(job)) sawCancel.store(true);
        std::this_thread::yield();
      }
      // Asked once more after the loop, since the gate may already be open when the job starts, or
      // a cancel may come just after the last check inside the loop.
      if (RProcessInterface::IsCanceled(job)) sawCancel.store(true);
      if (finalState.load() != 0) RProcessInterface::SetState(job, finalState.load());
    };
  }
};

// The hooks and the thread creator are global, so the fixture installs and removes them around
// each test.
class RJobRunnerTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    g_alerts.clear();
    g_notes.clear();
    RGuiHooks::Table hooks;
    hooks.showAlertMessage = [](const std::u16string& text) { g_alerts.push_back(text); };
    hooks.showActionBarMessage = [](const std::u16string& text, int) { g_notes.push_back(text); };
    RGuiHooks::Install(hooks);
  }
  void TearDown() override {
    // The wait comes first: a job still running could otherwise use hooks and GUI state that the
    // next lines take down.
    ASSERT_TRUE(RJobRunner::WaitForAll());
    // Takes out a creator that a test put in, so that later tests get real threads again.
    RJobRunner::SetThreadCreator(nullptr);
    RGuiHooks::Reset();
    GuiTest::TearDown();
  }
  // One frame: the displays' steps, then the deletion step and the posts.
  void Frame() {
    // New displays wait in a queue, and one that is not yet in the order would miss its tick.
    ProcessTopLayerQueue();
    for (RGUIControl* control : GetTopLayerOrder()) {
      // The tick of one control may end another, so each is checked just before its own.
      if (IsControlAlive(control)) control->Tick();
    }
    for (RGUIControl* control : GetDockedSlideIns()) {
      if (IsControlAlive(control)) control->Tick();
    }
    RGUIProcessSlideIn::TickUndocked();
    DeleteQueuedControls();
    // Last, so that an id posted by a tick above reaches its receiver within the same frame.
    RInput::DeliverQueuedMessages();
  }
  // Finds the open progress dialog by its control type, 35, which is what makes the cast valid, or
  // returns null. The pointer must not be used after a Frame() that deletes the dialog.
  static RGUIProcessDialog* Dialog() {
    ProcessTopLayerQueue();
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (IsControlAlive(control, 35)) return static_cast<RGUIProcessDialog*>(control);
    }
    return nullptr;
  }
};

// Two jobs share the null argument and two share &shared. If entries were looked up by argument,
// the ids would reach the wrong caller or get lost.
TEST_F(RJobRunnerTest, SameAndNullArgumentsReportToTheirOwnReceivers) {
  // Each start keeps its own entries: the argument is only handed through.
  int shared = 0;
  struct Case {
    void* argument;
    int kind;
  };
  const Case cases[] = {{nullptr, 1}, {nullptr, 1}, {&shared, 2}, {&shared, 2}};
  // Held by pointer so that callers and gates stay at the same address while the vectors grow;
  // running jobs already refer to them.
  std::vector<std::unique_ptr<Caller>> callers;
  std::vector<std::unique_ptr<Gate>> gates;
  std::atomic<int> argumentsSeen{0};
  for (const Case& c : cases) {
    callers.push_back(std::make_unique<Caller>());
    gates.push_back(std::make_unique<Gate>());
    // body and c go into the lambda by value, because the job may run after this turn of the loop
    // is over.
    auto body = gates.back()->Body();
    RProcessRequest request =
        Request(callers.back().get(), c.kind, [&, body, c](RProcessInterface::Key job, void* arg) {
          if (arg == c.argument && job) argumentsSeen.fetch_add(1);
          body(job, arg);
        });
    request.argument = c.argument;
    ASSERT_TRUE(RJobRunner::Start(request));
    EXPECT_FALSE(request.procedure);  // taken
  }
  // In each pair that shares an argument one job fails and the other finishes, so a mix-up within
  // the pair would swap 12 and 11. Set before the gates open, as the jobs read it afterwards.
  gates[0]->finalState = RProcessInterface::kFailed;
  gates[2]->finalState = RProcessInterface::kFailed;
  for (auto& gate : gates) gate->open.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  EXPECT_EQ(argumentsSeen.load(), 4);
  // Both tables must be empty as soon as the jobs have ended, before a frame has run; the displays
  // close later, in the frames below.
  EXPECT_EQ(RJobRunner::GetProcedureTableSize(), 0u);
  EXPECT_EQ(RJobRunner::GetProgressTableSize(), 0u);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(callers[0]->ids, (std::vector<int>{12}));
  EXPECT_EQ(callers[1]->ids, (std::vector<int>{11}));
  EXPECT_EQ(callers[2]->ids, (std::vector<int>{12}));
  EXPECT_EQ(callers[3]->ids, (std::vector<int>{11}));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(GetDockedSlideIns().empty());
}

// With displayKind 0 nothing watches the job. Its body may still report progress and state as
// usual, and the calls on the null key have to do no harm. The end is not reported either, even
// though the job sets kFinished.
TEST_F(RJobRunnerTest, AJobWithoutDisplayGetsTheNullKeyAndPostsNothing) {
  Caller caller;
  std::atomic<bool> nullKey{false};
  std::atomic<uint64_t> thread{0};
  RProcessRequest request = Request(&caller, 0, [&](RProcessInterface::Key job, void*) {
    nullKey.store(!job);
    thread.store(RDevice::GetCurrentThreadId());
    RProcessInterface::SetProgress(job, 50);
    RProcessInterface::SetState(job, RProcessInterface::kFinished);
  });
  ASSERT_TRUE(RJobRunner::Start(request));
  ASSERT_TRUE(RJobRunner::WaitForAll());
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(nullKey.load());
  EXPECT_NE(thread.load(), RDevice::GetCurrentThreadId());  // a thread of its own
  EXPECT_TRUE(caller.ids.empty());
  EXPECT_EQ(Dialog(), nullptr);
}

// Start() still returns true here: the failure reaches the receiver as id 12, not through the
// return value. That holds for kind 0 too, which posts nothing when its job does run.
TEST_F(RJobRunnerTest, AThreadThatCannotBeMadeLeavesNothingAndReportsTheFailure) {
  RJobRunner::SetThreadCreator([](std::function<void()>&) { return false; });
  for (int kind : {0, 1, 2}) {
    Caller caller;
    std::atomic<bool> ran{false};
    RProcessRequest request =
        Request(&caller, kind, [&](RProcessInterface::Key, void*) { ran.store(true); });
    EXPECT_TRUE(RJobRunner::Start(request));
    // Checked before the first frame: Start() itself has to take back its entries when no thread
    // can be made.
    EXPECT_EQ(RJobRunner::GetProcedureTableSize(), 0u) << kind;
    EXPECT_EQ(RJobRunner::GetProgressTableSize(), 0u) << kind;
    EXPECT_EQ(RJobRunner::GetJobCount(), 0u) << kind;
    Frame();
    Frame();
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(caller.ids, (std::vector<int>{12})) << kind;
    EXPECT_EQ(Dialog(), nullptr) << kind;
    EXPECT_TRUE(GetDockedSlideIns().empty()) << kind;
  }
}

// The caller is on the heap so that it can be deleted while the job still holds at the gate. The
// id then has no one to go to, but closing the dialog must not depend on its delivery.
TEST_F(RJobRunnerTest, AReceiverDeletedMidJobGetsNothingAndTheDialogStillCloses) {
  auto* caller = new Caller();
  Gate gate;
  RProcessRequest request = Request(caller, 1, gate.Body());
  ASSERT_TRUE(RJobRunner::Start(request));
  ASSERT_NE(Dialog(), nullptr);
  delete caller;
  gate.open.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  Frame();  // end seen, id posted and dropped
  Frame();  // deletion queued and done
  EXPECT_EQ(Dialog(), nullptr);
}

// A cancel is only a request that the job may honour or ignore. What counts is the state the job
// writes; if it writes none after a request, the end is taken as cancelled, whereas without a
// request the same return counts as failed.
TEST_F(RJobRunnerTest, CancelAsksAndTheJobsOwnEndIsReported) {
  struct Case {
    int finalState;  // what the job writes after seeing the request (0: nothing)
    int expectedId;
  };
  const Case cases[] = {
      {RProcessInterface::kCancelled, 13},
      {RProcessInterface::kFinished, 11},  // it finished anyway
      {0, 13},                             // returned without an end state
  };
  for (const Case& c : cases) {
    Caller caller;
    Gate gate;
    gate.finalState = c.finalState;
    RProcessRequest request = Request(&caller, 1, gate.Body());
    request.cancellable = true;
    ASSERT_TRUE(RJobRunner::Start(request));
    RGUIProcessDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    while (!gate.entered.load()) std::this_thread::yield();
    // A frame before the cancel, so that the dialog has already taken over the job's own texts and
    // the new message is not simply overwritten by the first tick.
    Frame();
    // The Cancel button sends its command to the dialog.
    ASSERT_TRUE(RInput::SendMessageFrom(dialog, RGUIProcessDialog::kCancelCommand, nullptr));
    EXPECT_EQ(dialog->txtMessage.GetText(), u"Canceling...");
    // Several frames, to show that ticking neither closes the dialog nor puts the old message back
    // while the job holds at the gate.
    for (int i = 0; i < 3; ++i) Frame();
    // Still up: asking is no end.
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_TRUE(caller.ids.empty());
    EXPECT_EQ(dialog->txtMessage.GetText(), u"Canceling...");
    gate.open.store(true);
    ASSERT_TRUE(RJobRunner::WaitForAll());
    EXPECT_TRUE(gate.sawCancel.load());
    Frame();
    Frame();
    EXPECT_EQ(caller.ids, (std::vector<int>{c.expectedId})) << c.finalState;
    EXPECT_EQ(Dialog(), nullptr);
  }
}

// The empty body returns without a call to SetState(). The receiver must hear of it all the same,
// or it would wait for an end that does not come.
TEST_F(RJobRunnerTest, AJobThatReturnsWithoutAnEndStateFails) {
  Caller caller;
  RProcessRequest request = Request(&caller, 2, [](RProcessInterface::Key, void*) {});
  ASSERT_TRUE(RJobRunner::Start(request));
  ASSERT_TRUE(RJobRunner::WaitForAll());
  Frame();
  Frame();
  EXPECT_EQ(caller.ids, (std::vector<int>{12}));
}

// The job writes its texts on its own thread, and the dialog takes them over when it is ticked.
// Before the first frame it therefore still shows its default title and message.
TEST_F(RJobRunnerTest, TheDialogMirrorsTheJobAndShowsItsResult) {
  Caller caller;
  Gate gate;
  gate.finalState = RProcessInterface::kFailed;
  // A plain variable although two threads use it: the job sets it before storing written, and the
  // test reads it only after seeing written.
  RProcessInterface::Key key;
  std::atomic<bool> written{false};
  RProcessRequest request = Request(&caller, 1, [&](RProcessInterface::Key job, void* arg) {
    key = job;
    RProcessInterface::SetTitle(job, u"Importing");
    RProcessInterface::SetMessage(job, u"");
    RProcessInterface::SetIndeterminate(job, true);
    RProcessInterface::SetResultText(job, u"Failed to load opml xml");
    written.store(true);
    gate.Body()(job, arg);
  });
  request.cancelCaption = u"Stop";
  request.cancellable = true;
  ASSERT_TRUE(RJobRunner::Start(request));
  RGUIProcessDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->txtTitle.GetText(), u"Loading Resources");
  EXPECT_EQ(dialog->txtMessage.GetText(), u"Please wait...");
  while (!written.load()) std::this_thread::yield();
  Frame();
  // Frame() brings the values into the dialog, and Update() applies them to its controls; the
  // checks on visibility need both.
  dialog->Update();
  EXPECT_EQ(dialog->txtTitle.GetText(), u"Importing");
  EXPECT_EQ(dialog->txtMessage.GetText(), u"");  // replaced even by an empty text
  EXPECT_EQ(std::u16string(dialog->pCancel->GetText()), u"Stop");
  EXPECT_TRUE(dialog->pBusy->bVisible);
  EXPECT_FALSE(dialog->pBar->bVisible);
  // Called from the test's thread while the job holds at the gate, so the key is still valid.
  // Progress also cancels the indeterminate state.
  RProcessInterface::SetProgress(key, 40);  // a measured step brings the bar back
  Frame();
  dialog->Update();
  EXPECT_FALSE(dialog->pBusy->bVisible);
  EXPECT_TRUE(dialog->pBar->bVisible);
  EXPECT_FLOAT_EQ(dialog->pBar->fVal, 40);
  gate.open.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  Frame();
  EXPECT_EQ(caller.ids, (std::vector<int>{12}));
  // The result text of a dialog job goes to the alert hook; the slide-in sends its own to the
  // action bar.
  EXPECT_EQ(g_alerts, (std::vector<std::u16string>{u"Failed to load opml xml"}));
}

// While its job runs the dialog keeps the loop at its active pace, but asks
// for a frame only when what it shows changed: a job that reports nothing
// new for a while (a long read between two percent steps) draws nothing.
TEST_F(RJobRunnerTest, TheDialogAsksForAFrameOnlyWhenWhatItShowsChanged) {
  Caller caller;
  Gate gate;
  // Both the key and the signal: the job stores it after its first progress, so once it is not
  // null the 10 is already there to be seen.
  std::atomic<RProcessInterface::Key> key{nullptr};
  RProcessRequest request = Request(&caller, 1, [&](RProcessInterface::Key job, void* arg) {
    RProcessInterface::SetProgress(job, 10);
    key.store(job);
    gate.Body()(job, arg);
  });
  ASSERT_TRUE(RJobRunner::Start(request));
  RGUIProcessDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  while (!key.load()) std::this_thread::yield();
  int64_t clock = 5000;
  // One step at a later frame time; whether it asked for a frame.
  auto step = [&] {
    clock += 16;
    RAppClock::SetFrameTime(clock);
    // Empties what earlier work asked for, so that the Take() at the end answers for this step
    // alone.
    RFrameDamage::Take(clock);
    Frame();
    dialog->Update();
    // Holds in quiet steps too: the dialog counts as activity at every step, even when nothing is
    // to be drawn.
    EXPECT_EQ(RInput::GetLastActivity(), clock);
    return RFrameDamage::Take(clock);
  };
  EXPECT_TRUE(step());  // the job's title, message and progress arrive
  // Not checked, because the change before it may or may not need a second frame to settle. The
  // steps after it must be quiet.
  step();               // the layout they asked for
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(step()) << i;
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"progress", [&] { RProcessInterface::SetProgress(key.load(), 11); }},
      {"title", [&] { RProcessInterface::SetTitle(key.load(), u"Saving Content"); }},
      {"message", [&] { RProcessInterface::SetMessage(key.load(), u"Writing..."); }},
  };
  // Each change must ask for a frame at the next step and then fall silent again, so one change
  // cannot keep the drawing going.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_TRUE(step());
    step();
    EXPECT_FALSE(step());
  }
  gate.open.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  Frame();
  EXPECT_EQ(caller.ids, (std::vector<int>{11}));
}

TEST_F(RJobRunnerTest, TheDialogIs400By270And60LowerWithoutCancel) {
  struct Case {
    bool cancellable;
    RRectF screen;
    float width, height;
  };
  const Case cases[] = {
      {true, {0, 0, 600, 800}, 400, 270},
      {false, {0, 0, 600, 800}, 400, 210},
      {true, {0, 0, 600, 300}, 300, 270},  // a narrow screen: as wide as it
  };
  for (const Case& c : cases) {
    SetScreenRect(c.screen);
    // The saved rectangle is read again after the change, so that the dialog is sized from this
    // row's screen and not from the one before.
    GetSavedScreenRect(true);
    RGUIProcessDialog dialog(c.cancellable, 0, 0, 0, nullptr, true);
    dialog.Update();
    EXPECT_FLOAT_EQ(dialog.iWidth, c.width);
    EXPECT_FLOAT_EQ(dialog.iHeight, c.height);
    // Centred across the screen: 400 wide on 800 starts at 200, and the 300 wide one fills its
    // screen and starts at 0.
    EXPECT_FLOAT_EQ(dialog.iRelativeX, (c.screen.right - c.width) / 2);
    EXPECT_EQ(dialog.pCancel->bVisible, c.cancellable);
    EXPECT_EQ(std::u16string(dialog.pCancel->GetText()), u"Cancel");
    // The dialog lives on the stack, so it has to leave the top layer before the end of this turn,
    // or the layer would keep a dangling pointer.
    RemoveFromTopLayer(&dialog);
  }
}

// The slide-in docks at once in Start(), without a frame. One frame after the job's end is enough
// to post the id, show the note and take it off the dock.
TEST_F(RJobRunnerTest, TheSlideInShowsAResultAsANote) {
  Caller caller;
  RProcessRequest request = Request(&caller, 2, [](RProcessInterface::Key job, void*) {
    RProcessInterface::SetResultText(job, u"Saved");
    RProcessInterface::SetState(job, RProcessInterface::kFinished);
  });
  ASSERT_TRUE(RJobRunner::Start(request));
  ASSERT_EQ(GetDockedSlideIns().size(), 1u);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  Frame();
  EXPECT_EQ(caller.ids, (std::vector<int>{11}));
  EXPECT_EQ(g_notes, (std::vector<std::u16string>{u"Saved"}));
  EXPECT_TRUE(GetDockedSlideIns().empty());
}

// Other code starts jobs through StartBackgroundTask(), which depends on this hook. A request
// without a procedure is refused with false, so the caller learns at once that no job runs.
TEST_F(RJobRunnerTest, TheShellsStartUpInstallsItAsTheJobStarter) {
  InstallAppHooks();
  EXPECT_EQ(RBackgroundTasks::GetStarter(), &RJobRunner::Start);
  RProcessRequest empty;
  EXPECT_FALSE(StartBackgroundTask(empty));
  // The control types of the displays must be known to the registry after start-up as well; 35 is
  // the type that Dialog() looks for.
  for (int type : {35, 59}) {
    RGUIControl* control = CreateControlByType(type, true);
    ASSERT_NE(control, nullptr) << type;
    control->DeleteLater();
  }
}

// The job takes the application lock before it returns. A thread that waited for it while holding
// that lock would block for ever, so WaitForAll() has to return false instead.
TEST_F(RJobRunnerTest, WaitingWhileHoldingTheApplicationLockIsRefused) {
  Gate gate;
  RProcessRequest request = Request(nullptr, 0, [&](RProcessInterface::Key job, void* arg) {
    gate.Body()(job, arg);
    RMutexLock lock(GetAppLock());  // as many job bodies do at their end
  });
  ASSERT_TRUE(RJobRunner::Start(request));
  {
    RMutexLock lock(GetAppLock());
    EXPECT_FALSE(RJobRunner::WaitForAll());  // returns at once
    // The refusal changes nothing about the job: it is still counted and still holds at the gate.
    EXPECT_EQ(RJobRunner::GetJobCount(), 1u);
  }
  // Opened only after the block above has given the lock back, so the job can take it and the wait
  // can end.
  gate.open.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  EXPECT_EQ(RJobRunner::GetJobCount(), 0u);
}

}  // namespace
