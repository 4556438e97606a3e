#pragma once
// Background jobs as the renderer asks for them. The job runner belongs to
// the application shell above the renderer; it installs its start operation
// here, and the renderer's image saves and resizes start their jobs through
// it. Each job runs on a thread of its own and reports through its
// job-state record (RProcessInterface), whose key it receives.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/RProcessInterface.h"

class RInput;

struct RBackgroundTask {
  // The job body. It owns whatever it captured, and sets the job's state
  // (finished, failed) itself before it returns.
  std::function<void(RProcessInterface::Key job)> body;
  bool cancellable = false;
  // Posted to `caller` when the job's state becomes finished, failed or
  // cancel-requested; 0 posts nothing.
  int32_t finishedId = 0;
  int32_t failedId = 0;
  int32_t cancelledId = 0;
  RInput* caller = nullptr;
  // Progress display: 1 modal dialog, 2 slide-in, anything else none.
  int32_t displayKind = 0;
  std::u16string title;
};

class RBackgroundTasks {
 public:
  RBackgroundTasks() = delete;

  // Moves the task out of its argument only when it accepts it.
  using Starter = bool (*)(RBackgroundTask& task);
  static void SetStarter(Starter starter);
  static Starter GetStarter();

  // Starts the job; false (and the body not run, the task left to the
  // caller) when no job runner is installed or it refused the job.
  static bool Start(RBackgroundTask& task);
};

// The name by which callers start jobs.
inline bool StartBackgroundTask(RBackgroundTask& task) { return RBackgroundTasks::Start(task); }
