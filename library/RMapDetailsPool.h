#pragma once
// RMapDetailsPool: the process-wide workers that read the file lists' map
// details, one per core (at least one), rows near the view first. The main
// thread submits, promotes and cancels; workers only read files and hand
// their results back. A finished result waits in its list's mailbox (put
// there without the application lock, so workers keep reading while a
// frame runs); the first of a batch posts the list's result command, with
// no data, and the receiver takes the whole batch with TakeResults. A list
// that cancels (CancelFor) gets none of its old results after the call (a
// signal may still come and finds nothing); what it never took is freed
// then, so a list destroyed before its signal arrives leaks nothing.
// Workers start at the first Submit and are joined by Shutdown (the
// program calls it at exit, without the application lock; the destructor
// does the same for programs that do not). Nothing fails: a task dropped by
// a cancel or a shut-down posts nothing.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/RMapDetails.h"

class RMapDetailsPool {
 public:
  static RMapDetailsPool& GetInstance();
  ~RMapDetailsPool();

  // Queues a task; a lower priority runs sooner (a list passes the row's
  // distance from its view). Refused (nothing posted) during Shutdown.
  void Submit(const RMapDetailsTask& task, int priority);
  // Runs the queued tasks of these maps first (the view moved), in the
  // given order and ahead of any earlier promotion.
  void Promote(const RGUIBaseFileList* list, const std::vector<std::u16string>& mapPaths);
  // Drops the list's queued tasks and waits until none of its tasks runs;
  // results of the list not yet posted are freed. Any thread, with or
  // without the application lock.
  void CancelFor(const RGUIBaseFileList* list);
  // Tasks queued or running (all lists), a task counting until its result
  // is announced to its receiver; results waiting in a mailbox are not
  // counted.
  int GetPendingCount() const;
  // The results waiting for the list, oldest first; the caller owns them.
  // Main thread (the receiver of the signal).
  std::vector<std::unique_ptr<RMapDetailsResult>> TakeResults(const RGUIBaseFileList* list);
  // Results waiting in the list's mailbox.
  size_t GetMailboxCount(const RGUIBaseFileList* list) const;

  // Drops every queued task, lets running ones finish without posting and
  // joins the workers. The next Submit starts them again. Call without the
  // application lock.
  void Shutdown();
  // Workers made at the next start; 0 = one per core.
  void SetWorkerCount(int count);
  int GetWorkerCount() const;
  // Called by a worker before it reads a task (tests watch and hold the
  // order with it); empty for none. Set while no task runs.
  using RunHook = std::function<void(const RMapDetailsTask&)>;
  void SetRunHook(RunHook hook);

 private:
  struct Queued {
    RMapDetailsTask task;
    uint64_t cancelStamp = 0;
  };
  // Queue order: priority, then submission.
  using Key = std::pair<int64_t, uint64_t>;

  RMapDetailsPool() = default;
  void StartLocked();
  void WorkerLoop();
  // Posts the command that says the task's list has results waiting; the
  // caller holds no pool lock.
  void Signal(const RMapDetailsTask& task);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::map<Key, Queued> m_queue;
  std::vector<std::thread> m_workers;
  // Delivered results not yet taken by their list.
  std::map<const RGUIBaseFileList*, std::vector<RMapDetailsResult*>> m_mailbox;
  std::map<const RGUIBaseFileList*, int> m_running;
  std::map<const RGUIBaseFileList*, uint64_t> m_cancelStamps;
  uint64_t m_serial = 0;
  int64_t m_frontPriority = INT32_MIN;
  int m_runningTotal = 0;
  int m_workerCount = 0;
  bool m_stopping = false;
  RunHook m_hook;
};
