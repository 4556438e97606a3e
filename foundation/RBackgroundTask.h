#pragma once
// Background jobs as the lower folders ask for them. The job runner belongs
// to the application shell at the top; it installs its start operation here
// at start-up, and the foundation's copies and moves, the renderer's image
// saves and resizes and the toolkit's snapshot watcher start their jobs
// through it. Each job runs on a thread of its own and reports through the
// job-state record (RProcessInterface) of its progress display, whose key
// it receives; a job without a display receives the null key, on which
// every report is a no-op.
//
// Any thread may start a job without a display; a job with one must be
// started on the main thread, which creates the control. Failures are
// results: Start answers false when no runner is installed or the request
// has no procedure, and leaves the request untouched then.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/RProcessInterface.h"

class RInput;

// The values that start one job, in the order the runner takes them.
struct RProcessRequest {
  // The job body, called on the job's thread with its record's key and the
  // argument. It owns whatever it captured and the argument, and ends by
  // setting the job's state (finished, failed or cancelled).
  std::function<void(RProcessInterface::Key job, void* argument)> procedure;
  // Handed to the procedure unchanged; the runner never keys anything on
  // it, so null or the same pointer for two jobs is fine.
  void* argument = nullptr;
  bool cancellable = false;
  // Posted by the progress display to `receiver` once the job has written
  // its end state: finished, failed or cancelled; 0 posts nothing. A job
  // without a display gets no post.
  int32_t finishedId = 0;
  int32_t failedId = 0;
  int32_t cancelledId = 0;
  RInput* receiver = nullptr;
  // Progress display: 1 modal dialog, 2 slide-in, anything else none.
  int32_t displayKind = 0;
  // The dialog's Cancel caption; empty gives the translated "Cancel".
  std::u16string cancelCaption;
  // The display's title from the moment it is shown; empty leaves the
  // display's own until the job sets one.
  std::u16string title;
};

class RBackgroundTasks {
 public:
  RBackgroundTasks() = delete;

  // Moves the request out of its argument only when it accepts it.
  using Starter = bool (*)(RProcessRequest& request);
  static void SetStarter(Starter starter);
  static Starter GetStarter();

  // True when the runner took the job: it runs, or (when no thread could be
  // made for it) its failed id has been posted. False, with the procedure
  // not run and the request left to the caller, when no job runner is
  // installed or the request has no procedure.
  static bool Start(RProcessRequest& request);
};

// The name by which callers start jobs.
inline bool StartBackgroundTask(RProcessRequest& request) {
  return RBackgroundTasks::Start(request);
}
