#pragma once
// The background job runner: each job runs its body on a thread of its own
// and reports through a job-state record (RProcessInterface) that the
// runner keeps for it, found by the record's key. Every frame the main
// thread polls the records: on a job's first non-zero state the finished,
// failed or cancelled id goes to the calling receiver, and jobs whose thread
// has ended are joined and forgotten. The runner's list is guarded by the
// application lock; it never waits for a thread while holding it.
#include <cstddef>

#include "render/RBackgroundTask.h"

class RJobRunner {
 public:
  RJobRunner() = delete;

  // Starts the job on a new thread (moving the task out of its argument);
  // false, the task untouched, when it has no body.
  static bool Start(RBackgroundTask& task);
  // Main thread, once per frame.
  static void PollJobs();
  // Main thread: waits until every job's thread has ended, then polls once;
  // true then. Refuses at once (false, nothing waited for or polled) when
  // the caller holds the application lock, which a job may need to end.
  static bool WaitForAll();
  static size_t GetJobCount();
};
