#include "app/RJobRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/RDevice.h"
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

TEST(RJobRunnerTest, ReportsTheJobsOutcomeToItsCallerAtThePoll) {
  Caller caller;
  std::atomic<uint64_t> jobThread{0};
  RBackgroundTask finished = TaskEndingIn(RProcessInterface::kFinished, &jobThread);
  finished.caller = &caller;
  RBackgroundTask failed = TaskEndingIn(RProcessInterface::kFailed);
  failed.caller = &caller;
  ASSERT_TRUE(RJobRunner::Start(finished));
  ASSERT_TRUE(RJobRunner::Start(failed));
  RJobRunner::WaitForAll();
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{11, 12}));
  EXPECT_NE(jobThread.load(), RDevice::GetCurrentThreadId());  // a thread of its own
  EXPECT_EQ(RJobRunner::GetJobCount(), 0u);
}

TEST(RJobRunnerTest, ACancelRequestIsReportedOnceWhileTheJobStillRuns) {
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
  RJobRunner::WaitForAll();
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{13}));
}

TEST(RJobRunnerTest, InstallsItselfAsTheRenderersJobStarter) {
  Caller caller;
  RBackgroundTask task = TaskEndingIn(RProcessInterface::kFinished);
  task.caller = &caller;
  ASSERT_TRUE(StartBackgroundTask(task));
  EXPECT_FALSE(task.body);  // taken by the runner
  RJobRunner::WaitForAll();
  RInput::DeliverQueuedMessages();
  EXPECT_EQ(caller.ids, (std::vector<int>{11}));
  RBackgroundTask empty;
  EXPECT_FALSE(StartBackgroundTask(empty));
}

}  // namespace
