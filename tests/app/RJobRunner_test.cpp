#include "app/RJobRunner.h"
#include "app/RMain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RInput.h"

namespace {

class Caller : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    ids.push_back(id);
    return true;
  }
  std::vector<int> ids;
};

RBackgroundTask TaskEndingIn(int state, std::atomic<uint64_t>* thread = nullptr) {
  RBackgroundTask task;
  task.body = [state, thread](RProcessInterface::Key job) {
    if (thread) thread->store(RDevice::GetCurrentThreadId());
    RProcessInterface::SetState(job, state);
  };
  task.finishedId = 11;
  task.failedId = 12;
  task.cancelledId = 13;
  return task;
}

// Posts reach their receivers only once an application has started.
class RJobRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { RAppInterface::Register(&app); }
  void TearDown() override { RAppInterface::Register(nullptr); }
  FakeApp app;
};

TEST_F(RJobRunnerTest, ReportsTheJobsOutcomeToItsCallerAtThePoll) {
  Caller caller;
  std::atomic<uint64_t> jobThread{0};
  RBackgroundTask finished = TaskEndingIn(RProcessInterface::kFinished, &jobThread);
  finished.caller = &caller;
  RBackgroundTask failed = TaskEndingIn(RProcessInterface::kFailed);
  failed.caller = &caller;
  ASSERT_TRUE(RJobRunner::Start(finished));
  ASSERT_TRUE(RJobRunner::Start(failed));
  ASSERT_TRUE(RJobRunner::WaitForAll());
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{11, 12}));
  EXPECT_NE(jobThread.load(), RDevice::GetCurrentThreadId());  // a thread of its own
  EXPECT_EQ(RJobRunner::GetJobCount(), 0u);
}

TEST_F(RJobRunnerTest, ACancelRequestIsReportedOnceWhileTheJobStillRuns) {
  Caller caller;
  std::atomic<bool> release{false};
  RBackgroundTask task;
  task.cancelledId = 13;
  task.caller = &caller;
  task.cancellable = true;
  RProcessInterface::Key key;
  std::atomic<bool> keySet{false};
  task.body = [&](RProcessInterface::Key job) {
    key = job;
    keySet.store(true);
    while (!release.load()) std::this_thread::yield();
  };
  ASSERT_TRUE(RJobRunner::Start(task));
  while (!keySet.load()) std::this_thread::yield();
  RProcessInterface::RequestCancel(key);
  RJobRunner::PollJobs();
  RJobRunner::PollJobs();
  release.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{13}));
}

TEST_F(RJobRunnerTest, TheShellsStartUpInstallsItAsTheRenderersJobStarter) {
  InstallAppHooks();
  Caller caller;
  RBackgroundTask task = TaskEndingIn(RProcessInterface::kFinished);
  task.caller = &caller;
  ASSERT_TRUE(StartBackgroundTask(task));
  EXPECT_FALSE(task.body);  // taken by the runner
  ASSERT_TRUE(RJobRunner::WaitForAll());
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{11}));
  RBackgroundTask empty;
  EXPECT_FALSE(StartBackgroundTask(empty));
}

TEST_F(RJobRunnerTest, WaitingWhileHoldingTheApplicationLockIsRefused) {
  Caller caller;
  std::atomic<bool> release{false};
  RBackgroundTask task = TaskEndingIn(RProcessInterface::kFinished);
  task.caller = &caller;
  auto body = task.body;
  task.body = [&release, body](RProcessInterface::Key job) {
    // Ends only after taking the lock, as many job bodies do.
    while (!release.load()) std::this_thread::yield();
    RMutexLock lock(GetAppLock());
    body(job);
  };
  ASSERT_TRUE(RJobRunner::Start(task));
  {
    RMutexLock lock(GetAppLock());
    EXPECT_FALSE(RJobRunner::WaitForAll());  // returns at once
    EXPECT_EQ(RJobRunner::GetJobCount(), 1u);
  }
  release.store(true);
  ASSERT_TRUE(RJobRunner::WaitForAll());
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{11}));
}

}  // namespace
