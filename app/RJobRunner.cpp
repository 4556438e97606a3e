/*
 * Starts background jobs on threads of their own and keeps count of them. Start files the
 * procedure and the display's job key under a fresh number, and the new thread gets only that
 * number: BackgroundTaskThread looks up both, runs the procedure without a lock, ends the state
 * record and removes the remaining entry. The tables are shared under the application lock, the
 * running count under its own mutex.
 */
#include "app/RJobRunner.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/RGUIProcessDialog.h"
#include "app/RGUIProcessSlideIn.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"

namespace {

struct Job {
  std::function<void(RProcessInterface::Key, void*)> procedure;
  // Not owned: the runner passes it on and never frees it, so it has to stay valid until the
  // procedure is done with it.
  void* argument = nullptr;
};

struct Tables {
  // Both guarded by the application lock.
  std::map<uint64_t, std::shared_ptr<Job>> procedures;
  // An entry lasts only until the job's thread picks up the key, while the procedure's entry stays
  // until the procedure has returned.
  std::map<uint64_t, RProcessInterface::Key> progress;
  uint64_t lastJob = 0;
};

Tables& TheTables() {
  // Never deleted, so a detached thread still running while the program exits finds the tables
  // intact.
  static auto* tables = new Tables();
  return *tables;
}

// Counts jobs whose procedure has not returned, for WaitForAll. A plain
// mutex of its own: it is never held while another lock is taken.
struct RunningCount {
  std::mutex mutex;
  std::condition_variable ended;
  size_t count = 0;
};

RunningCount& Running() {
  static auto* running = new RunningCount();
  return *running;
}

bool SystemThread(std::function<void()>& body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

std::atomic<RJobRunner::ThreadCreator> g_creator{&SystemThread};

void JobEnded() {
  RunningCount& running = Running();
  std::lock_guard<std::mutex> lock(running.mutex);
  --running.count;
  running.ended.notify_all();
}

void BackgroundTaskThread(uint64_t jobNumber) {
  RProcessInterface::Key key;
  std::shared_ptr<Job> job;
  {
    RMutexLock lock(GetAppLock());
    Tables& t = TheTables();
    auto progress = t.progress.find(jobNumber);
    if (progress != t.progress.end()) {
      key = progress->second;
      t.progress.erase(progress);
    }
    auto procedure = t.procedures.find(jobNumber);
    if (procedure != t.procedures.end()) job = procedure->second;
  }
  if (job && job->procedure) job->procedure(key, job->argument);
  // A body that returned without an end state would leave its dialog up
  // for good: it ends cancelled when cancel was asked, else failed.
  RProcessInterface::EndIfRunning(key);
  {
    RMutexLock lock(GetAppLock());
    // Drops the table's reference while job still holds one, so the captures are not destroyed
    // under the lock.
    TheTables().procedures.erase(jobNumber);
  }
  // Whatever the procedure captured goes now, on the job's own thread.
  job.reset();
  // Comes last, so that the job's table entries and captures are gone before WaitForAll can see it
  // as ended.
  JobEnded();
}

}  // namespace

void RJobRunner::SetThreadCreator(ThreadCreator creator) {
  g_creator.store(creator ? creator : &SystemThread);
}

bool RJobRunner::Start(RProcessRequest& request) {
  if (!request.procedure) return false;
  auto job = std::make_shared<Job>();
  job->procedure = std::move(request.procedure);
  job->argument = request.argument;
  uint64_t jobNumber = 0;
  {
    RMutexLock lock(GetAppLock());
    Tables& t = TheTables();
    jobNumber = ++t.lastJob;
    t.procedures[jobNumber] = job;
  }
  // Given up before the thread exists, so that the job's thread holds the last reference and
  // destroys the captures.
  job.reset();

  RGUIControl* display = nullptr;
  RProcessInterface::Key key;
  if (request.displayKind == 1) {
    auto* dialog = new RGUIProcessDialog(request.cancellable, request.finishedId,
                                         request.failedId, request.cancelledId, request.receiver,
                                         true);
    dialog->InvalidateAll(false);
    key = dialog->GetJobKey();
    display = dialog;
  } else if (request.displayKind == 2) {
    auto* slideIn = new RGUIProcessSlideIn(0, true, request.cancellable, request.finishedId,
                                           request.failedId, request.cancelledId,
                                           request.receiver, true);
    slideIn->Show(0, true);
    key = slideIn->GetJobKey();
    display = slideIn;
  }
  {
    RMutexLock lock(GetAppLock());
    // Has to be there before the thread starts, or the job would run with a default key.
    TheTables().progress[jobNumber] = key;
  }
  // Set before the thread exists, so these cannot overwrite a text the job sets itself.
  if (!request.cancelCaption.empty()) RProcessInterface::SetCancelText(key, request.cancelCaption);
  if (!request.title.empty()) RProcessInterface::SetTitle(key, request.title);

  {
    RunningCount& running = Running();
    std::lock_guard<std::mutex> lock(running.mutex);
    // Raised before the thread exists: a quick job could otherwise lower the count from 0, which
    // wraps a size_t.
    ++running.count;
  }
  std::function<void()> body = [jobNumber] { BackgroundTaskThread(jobNumber); };
  if (g_creator.load()(body)) return true;

  // No thread: nothing of the job may stay behind, and its caller must
  // hear of it.
  JobEnded();
  {
    RMutexLock lock(GetAppLock());
    Tables& t = TheTables();
    t.procedures.erase(jobNumber);
    t.progress.erase(jobNumber);
  }
  if (display) {
    if (request.displayKind == 1) {
      static_cast<RGUIProcessDialog*>(display)->Dismiss();
    } else {
      static_cast<RGUIProcessSlideIn*>(display)->Dismiss();
    }
  }
  // Dismiss closes the display without a report, so the failed id is posted here.
  RInput::PostMessageId(request.receiver, request.failedId);
  return true;
}

bool RJobRunner::WaitForAll() {
  if (GetAppLock().IsHeldByCurrentThread()) return false;
  RunningCount& running = Running();
  std::unique_lock<std::mutex> lock(running.mutex);
  // The condition covers a count already at 0 and spurious wake-ups; jobs started during the wait
  // count as well.
  running.ended.wait(lock, [&] { return running.count == 0; });
  return true;
}

size_t RJobRunner::GetJobCount() {
  RunningCount& running = Running();
  std::lock_guard<std::mutex> lock(running.mutex);
  return running.count;
}

size_t RJobRunner::GetProcedureTableSize() {
  RMutexLock lock(GetAppLock());
  return TheTables().procedures.size();
}

size_t RJobRunner::GetProgressTableSize() {
  RMutexLock lock(GetAppLock());
  return TheTables().progress.size();
}
