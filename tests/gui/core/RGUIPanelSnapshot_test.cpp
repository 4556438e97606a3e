// The panels' snapshot requests and render jobs as the registries see
// them, the refused renders, and the progress watcher run on a scripted
// job runner: the watcher starts above 4 outstanding entries, reports
// 100 - outstanding x 100 / initial, and clears its running flag on every
// way out (done, cancel, refused start, quitting).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RProcessInterface.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPanelSnapshots.h"
#include "foundation/RBackgroundTask.h"
#include "render/RGLCaps.h"

namespace {

// The scripted job runner: keeps the last task, or refuses.
RProcessRequest g_task;
bool g_taskStarted = false;
bool g_refuse = false;

bool KeepTask(RProcessRequest& task) {
  if (g_refuse) return false;
  g_task = std::move(task);
  g_taskStarted = true;
  return true;
}

// The watcher's pause: drops one snapshot request (or asks for a cancel)
// and notes the progress the watcher reported before it.
std::vector<RGUIPanel*>* g_panels = nullptr;
std::vector<int32_t> g_progress;
RProcessInterface::Key g_job;
bool g_cancelAfterFirst = false;

void ScriptedPause(int64_t) {
  g_progress.push_back(RProcessInterface::GetProgress(g_job));
  if (g_cancelAfterFirst) {
    RProcessInterface::RequestCancel(g_job);
    return;
  }
  for (RGUIPanel* panel : *g_panels) {
    if (panel->IsSnapshotPending()) {
      panel->DropSnapshot();
      return;
    }
  }
}

// A panel whose snapshot state a test can set as a render would.
class SnapshotPanel : public RGUIPanel {
 public:
  using RGUIPanel::RGUIPanel;
  void MarkSnapshotShown() { MutableSnapshot().bSnapshotShown = true; }
  // As a frame leaves a panel it drew on screen.
  void MarkDrawnInView() { bDrawnInView = true; }
};

class PanelSnapshotTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    previousLevel = RGLCaps::GetFeatureLevel();
    RGLCaps::SetFeatureLevel(3.0f);
    RGLCaps::SetQuitting(false);
    RBackgroundTasks::SetStarter(&KeepTask);
    RDevice::SetSleepFunction(&ScriptedPause);
    g_task = RProcessRequest();
    g_taskStarted = g_refuse = g_cancelAfterFirst = false;
    g_progress.clear();
    g_panels = &panels;
    ConsumeSnapshotsOutstanding();
  }
  void TearDown() override {
    for (RGUIPanel* panel : panels) delete panel;
    panels.clear();
    RDevice::SetSleepFunction(nullptr);
    RBackgroundTasks::SetStarter(nullptr);
    RGLCaps::SetFeatureLevel(previousLevel);
    RGLCaps::SetQuitting(false);
    GuiTest::TearDown();
  }

  // A panel on screen unless told otherwise (a panel not drawn yet keeps
  // a request without delay to itself until its first draw).
  SnapshotPanel* NewPanel(bool drawn = true) {
    auto* panel = new SnapshotPanel(false);
    panels.push_back(panel);
    panel->SetSize(200, 100);
    if (drawn) panel->MarkDrawnInView();
    return panel;
  }

  // n panels with pending requests.
  void Request(int n) {
    for (int i = 0; i < n; ++i) NewPanel()->RequestSnapshot(1, 0);
  }

  // Runs the kept watcher body with a job record of its own.
  void RunWatcher(RProcessInterface& record) {
    ASSERT_TRUE(g_taskStarted);
    g_job = record.GetKey();
    g_task.procedure(record.GetKey(), g_task.argument);
  }

  std::vector<RGUIPanel*> panels;
  float previousLevel = 0;
};

TEST_F(PanelSnapshotTest, RequestsEnterThePendingRegistryOnlyFromFeatureLevel29) {
  RGUIPanel* panel = NewPanel();
  RGLCaps::SetFeatureLevel(2.8f);
  panel->RequestSnapshot(1, 0);
  EXPECT_FALSE(panel->IsSnapshotPending());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  EXPECT_FALSE(ConsumeSnapshotsOutstanding());

  RGLCaps::SetFeatureLevel(2.9f);
  panel->RequestSnapshot(2, 500);
  EXPECT_TRUE(panel->IsSnapshotPending());
  EXPECT_EQ(panel->GetSnapshotScale(), 2);
  EXPECT_EQ(panel->GetSnapshotDelay(), 500);
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
  EXPECT_TRUE(HasRunningSnapshots());
  EXPECT_TRUE(ConsumeSnapshotsOutstanding());
  EXPECT_FALSE(ConsumeSnapshotsOutstanding());

  panel->RequestSnapshot(1, 0);  // again: still one entry
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
  panel->DropSnapshot();
  EXPECT_FALSE(panel->IsSnapshotPending());
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  EXPECT_FALSE(HasRunningSnapshots());

  // A destroyed panel leaves the registry.
  RGUIPanel* gone = NewPanel();
  gone->RequestSnapshot(1, 0);
  panels.pop_back();
  delete gone;
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
}

// A map read queues its titles mostly at rising addresses (each then goes in
// at the queue's end): in either order each stands once, the lowest is
// served first, and each leaves with its drop; a drop of a panel that never
// queued leaves the others.
TEST_F(PanelSnapshotTest, PanelsQueuedInAnyOrderStandOnceAndAreServedLowestFirst) {
  for (const bool rising : {true, false}) {
    SCOPED_TRACE(rising ? "rising addresses" : "falling addresses");
    std::vector<RGUIPanel*> made;
    for (int i = 0; i < 5; ++i) made.push_back(NewPanel());
    std::sort(made.begin(), made.end());
    if (!rising) std::reverse(made.begin(), made.end());
    for (RGUIPanel* panel : made) panel->RequestSnapshot(1, 500);
    made.front()->RequestSnapshot(1, 500);  // again: replaced, not added
    EXPECT_EQ(GetPendingSnapshotCount(), 5);
    NewPanel()->DropSnapshot();
    EXPECT_EQ(GetPendingSnapshotCount(), 5);
    std::sort(made.begin(), made.end());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(GetFirstPendingSnapshotPanel(), made[i]);
      made[i]->DropSnapshot();
      EXPECT_FALSE(made[i]->IsSnapshotPending());
      EXPECT_EQ(GetPendingSnapshotCount(), static_cast<int>(made.size() - i - 1));
    }
  }
}

TEST_F(PanelSnapshotTest, ARequestWithoutDelayFromAPanelNotInViewHoldsNoRecordOrEntry) {
  struct Case {
    const char* name;
    bool drawn;
    bool leftView;
    int64_t delayMs;
    bool queued;
  };
  const Case cases[] = {
      {"never drawn", false, false, 0, false},
      {"never drawn, delayed", false, false, 500, true},
      {"drawn", true, false, 0, true},
      {"drawn, then left the view", true, true, 0, false},
      {"drawn, then left the view, delayed", true, true, 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsumeSnapshotsOutstanding();
    SnapshotPanel* panel = NewPanel(c.drawn);
    if (c.leftView) panel->OnLeftView();
    panel->RequestSnapshot(1, c.delayMs);
    EXPECT_EQ(panel->IsSnapshotPending(), c.queued);
    EXPECT_EQ(panel->GetSnapshotSprite() != nullptr, c.queued);
    EXPECT_EQ(GetPendingSnapshotCount(), c.queued ? 1 : 0);
    EXPECT_EQ(HasRunningSnapshots(), c.queued);
    EXPECT_EQ(ConsumeSnapshotsOutstanding(), c.queued);
    EXPECT_EQ(panel->GetSnapshotDelay(), c.queued ? c.delayMs : 0);
    // Asked again: still nothing, or still one entry; a queued request
    // replaced by one without delay stays queued.
    panel->RequestSnapshot(1, c.delayMs);
    EXPECT_EQ(GetPendingSnapshotCount(), c.queued ? 1 : 0);
    panel->RequestSnapshot(1, 0);
    EXPECT_EQ(GetPendingSnapshotCount(), c.queued ? 1 : 0);
    EXPECT_EQ(panel->IsSnapshotPending(), c.queued);
    panel->DropSnapshot();
    EXPECT_EQ(GetPendingSnapshotCount(), 0);
  }
}

TEST_F(PanelSnapshotTest, ScrollingRestartsAPendingTimerOrReplacesAShownSnapshot) {
  SnapshotPanel* panel = NewPanel();
  panel->RequestSnapshot(1, 0);
  AdvanceClock(400);
  panel->RenewSnapshotTimer();
  EXPECT_EQ(panel->GetSnapshotRequestTime(), RAppClock::GetFrameTime());
  EXPECT_EQ(panel->GetSnapshotDelay(), 0);

  panel->DropSnapshot();
  panel->MarkSnapshotShown();  // as after a render
  AdvanceClock(100);
  panel->RenewSnapshotTimer();
  EXPECT_FALSE(panel->IsSnapshotShown());
  EXPECT_TRUE(panel->IsSnapshotPending());
  EXPECT_EQ(panel->GetSnapshotDelay(), 3000);
  EXPECT_EQ(panel->GetSnapshotScale(), 1);
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
}

TEST_F(PanelSnapshotTest, ARefusedRenderClearsPendingSoTheSnapshotCanBeRequestedAgain) {
  struct Case {
    const char* name;
    bool activated;
    int type;
  };
  const Case cases[] = {
      {"activated panel", true, 7},
      {"empty multi-line editor", false, 42},
      {"empty single-line editor", false, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIPanel* panel = NewPanel();
    panel->ctControlType = c.type;
    panel->bActivated = c.activated;
    panel->RequestSnapshot(1, 0);
    EXPECT_FALSE(panel->RenderSnapshot());
    EXPECT_FALSE(panel->IsSnapshotPending());
    EXPECT_FALSE(panel->IsSnapshotShown());
  }
}

TEST_F(PanelSnapshotTest, RenderJobsRegisterWithTheirRecordAndAreReleased) {
  RGUIPanel* panel = NewPanel();
  TestControl receiver;
  panel->StartRenderJob(2, 31, 32, &receiver, 700, 0x1234, 5, nullptr, 6);
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
  ASSERT_NE(panel->GetRenderJob(), nullptr);
  const RRenderJob& job = *panel->GetRenderJob();
  EXPECT_EQ(job.fScale, 2);
  EXPECT_EQ(job.fValue, 100);
  EXPECT_EQ(job.uFlags[0], 0x34);
  EXPECT_EQ(job.uFlags[1], 5);
  EXPECT_EQ(job.uFlags[2], 6);
  EXPECT_EQ(job.tStart, RAppClock::GetFrameTime());
  EXPECT_EQ(job.tDelay, 700);
  EXPECT_EQ(job.iDoneId, 31);
  EXPECT_EQ(job.iFailedId, 32);
  EXPECT_EQ(job.pReceiver, &receiver);
  EXPECT_FALSE(panel->IsRenderJobRunning());
  panel->GetRenderJob()->bRunning = true;
  EXPECT_TRUE(panel->IsRenderJobRunning());

  panel->StartRenderJobWithText(10, 50, 33, u"Exporting", &receiver, 0, 1, 0, nullptr, 0);
  EXPECT_EQ(GetPendingSnapshotCount(), 1);  // replaced, not added
  EXPECT_EQ(panel->GetRenderJob()->fScale, 1);
  EXPECT_EQ(panel->GetRenderJob()->fProgress, 10);
  EXPECT_EQ(panel->GetRenderJob()->fValue, 50);
  EXPECT_EQ(panel->GetRenderJob()->sText, u"Exporting");
  EXPECT_FALSE(panel->IsRenderJobRunning());

  panel->RequestSnapshot(1, 0);
  EXPECT_EQ(GetPendingSnapshotCount(), 2);  // both registries count
  panel->ReleaseSnapshotJob();
  EXPECT_EQ(panel->GetRenderJob(), nullptr);
  EXPECT_EQ(GetPendingSnapshotCount(), 1);
}

TEST_F(PanelSnapshotTest, TheWatcherStartsAboveFourEntriesAndReportsProgress) {
  Request(4);
  EXPECT_TRUE(StartSnapshotWatcher());
  EXPECT_FALSE(g_taskStarted);
  EXPECT_FALSE(IsSnapshotWatcherRunning());

  Request(1);
  EXPECT_TRUE(StartSnapshotWatcher());
  ASSERT_TRUE(g_taskStarted);
  EXPECT_EQ(g_task.displayKind, 2);
  EXPECT_TRUE(IsSnapshotWatcherRunning());
  g_taskStarted = false;
  EXPECT_TRUE(StartSnapshotWatcher());  // already running: no second task
  EXPECT_FALSE(g_taskStarted);
  g_taskStarted = true;

  RProcessInterface record;
  RunWatcher(record);
  // 5 outstanding, then one fewer per pause: 2 done of 5 gives 40.
  EXPECT_EQ(g_progress, (std::vector<int32_t>{0, 20, 40, 60, 80}));
  EXPECT_EQ(GetPendingSnapshotCount(), 0);
  EXPECT_FALSE(IsSnapshotWatcherRunning());
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
}

TEST_F(PanelSnapshotTest, EveryWayOutOfTheWatcherClearsItsRunningFlag) {
  // A cancel with entries left: the request is raised for a later restart.
  Request(5);
  ConsumeSnapshotsOutstanding();
  StartSnapshotWatcher();
  g_cancelAfterFirst = true;
  {
    RProcessInterface record;
    RunWatcher(record);
    EXPECT_EQ(g_progress.size(), 1u);
  }
  EXPECT_FALSE(IsSnapshotWatcherRunning());
  EXPECT_TRUE(ConsumeSnapshotsOutstanding());
  g_taskStarted = false;
  StartSnapshotWatcher();
  EXPECT_TRUE(g_taskStarted);  // starts again

  // Quitting ends the loop before its first pause.
  RGLCaps::SetQuitting(true);
  g_progress.clear();
  {
    RProcessInterface record;
    RunWatcher(record);
  }
  EXPECT_TRUE(g_progress.empty());
  EXPECT_FALSE(IsSnapshotWatcherRunning());

  // A runner that refuses the task leaves nothing running.
  g_refuse = true;
  g_taskStarted = false;
  StartSnapshotWatcher();
  EXPECT_FALSE(g_taskStarted);
  EXPECT_FALSE(IsSnapshotWatcherRunning());
}

}  // namespace
