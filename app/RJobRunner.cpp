#include "app/RJobRunner.h"

#include <atomic>
#include <list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "foundation/RProcessInterface.h"
#include "gui/core/RInput.h"

namespace {

struct Job {
  RProcessInterface record;
  RBackgroundTask task;
  std::thread thread;
  std::atomic<bool> ended{false};
  bool delivered = false;
};

std::list<std::unique_ptr<Job>>& Jobs() {
  static auto* jobs = new std::list<std::unique_ptr<Job>>();
  return *jobs;
}

int IdForState(const RBackgroundTask& task, int state) {
  switch (state) {
    case RProcessInterface::kFinished:
      return task.finishedId;
    case RProcessInterface::kFailed:
      return task.failedId;
    case RProcessInterface::kCancelRequested:
      return task.cancelledId;
    default:
      return 0;
  }
}

void JoinAll(std::vector<std::unique_ptr<Job>>& ended) {
  for (auto& job : ended) {
    if (job->thread.joinable()) job->thread.join();
  }
  ended.clear();
}

}  // namespace

bool RJobRunner::Start(RBackgroundTask& task) {
  if (!task.body) return false;
  auto job = std::make_unique<Job>();
  job->task = std::move(task);
  RProcessInterface::SetTitle(job->record.GetKey(), job->task.title);
  Job* running = job.get();
  RMutexLock lock(GetAppLock());
  Jobs().push_back(std::move(job));
  running->thread = std::thread([running] {
    running->task.body(running->record.GetKey());
    // Whatever the body captured goes now, on the job's own thread.
    running->task.body = nullptr;
    running->ended.store(true);
  });
  return true;
}

void RJobRunner::PollJobs() {
  std::vector<std::unique_ptr<Job>> ended;
  {
    RMutexLock lock(GetAppLock());
    auto& jobs = Jobs();
    for (auto it = jobs.begin(); it != jobs.end();) {
      Job& job = **it;
      // Read before the state, so a state set just before the end is seen.
      const bool threadEnded = job.ended.load();
      if (!job.delivered) {
        const int state = RProcessInterface::GetState(job.record.GetKey());
        if (state != RProcessInterface::kRunning) {
          RInput::PostMessageId(job.task.caller, IdForState(job.task, state));
          RProcessInterface::SetDelivered(job.record.GetKey(), true);
          job.delivered = true;
        }
      }
      if (threadEnded) {
        ended.push_back(std::move(*it));
        it = jobs.erase(it);
      } else {
        ++it;
      }
    }
  }
  // An ended thread only has to return; it takes no lock any more.
  JoinAll(ended);
}

bool RJobRunner::WaitForAll() {
  // A job may need the application lock to end; holding it here would wait
  // forever.
  if (GetAppLock().IsHeldByCurrentThread()) return false;
  std::vector<Job*> running;
  {
    RMutexLock lock(GetAppLock());
    for (auto& job : Jobs()) running.push_back(job.get());
  }
  // Joined with no lock held: a job may need the application lock to end.
  for (Job* job : running) {
    if (job->thread.joinable()) job->thread.join();
  }
  PollJobs();
  return true;
}

size_t RJobRunner::GetJobCount() {
  RMutexLock lock(GetAppLock());
  return Jobs().size();
}
