#pragma once
// The background job runner: StartBackgroundTask's implementation. Each job
// runs its procedure on an operating-system thread of its own (detached,
// never joined) and reports through the job-state record of its progress
// display (RGUIProcessDialog or RGUIProcessSlideIn), which the runner
// creates on the main thread and which posts the job's end id itself.
//
// Every start makes entries of its own in the two runner tables (procedure
// and progress), keyed by a job number that is never reused, so a null or
// shared argument never hands one job's entries to another. The tables are
// guarded by the application lock "RInput::mtx"; the runner takes it and
// the job-state lock one after the other, never nested, and calls the
// procedure with no lock held.
//
// Failures: a request without procedure is refused (false, untouched).
// When no thread can be created the job's entries go, its display closes
// and the failed id is posted to the receiver; Start still answers true
// (the job was taken and reported).
#include <cstddef>
#include <functional>

#include "foundation/RBackgroundTask.h"

class RJobRunner {
 public:
  RJobRunner() = delete;

  // Starts the job (moving the request's procedure out); see above.
  static bool Start(RProcessRequest& request);

  // How a job's thread is made: runs `body` on a new thread, false when no
  // thread could be made (then `body` is not run). Null restores the
  // system's threads; tests replace it.
  using ThreadCreator = bool (*)(std::function<void()>& body);
  static void SetThreadCreator(ThreadCreator creator);

  // Waits, holding no lock, until every job's thread has finished its
  // procedure; true then. Refused at once (false) while the caller holds
  // the application lock, which a job may need to end.
  static bool WaitForAll();
  // Jobs whose procedure has not returned yet.
  static size_t GetJobCount();
  // Entries in the procedure and progress tables (for tests).
  static size_t GetProcedureTableSize();
  static size_t GetProgressTableSize();
};
