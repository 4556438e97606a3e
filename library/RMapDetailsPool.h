#pragma once
// RMapDetailsPool: the process-wide workers that run ReadMapDetails for the
// file lists' rows, one per core, rows near the view first. Main thread
// submits and cancels; workers only read files and post results. A list
// cancels its queued tasks before it rebuilds or dies and waits for running
// ones through CancelFor.
#include <string>
#include <vector>

#include "library/RMapDetails.h"

class RMapDetailsPool {
 public:
  static RMapDetailsPool& GetInstance();

  // Queues a task; a lower priority runs sooner (a list passes the row's
  // distance from its view).
  void Submit(const RMapDetailsTask& task, int priority);
  // Runs the queued tasks of these maps first (the view moved).
  void Promote(const RGUIBaseFileList* list, const std::vector<std::u16string>& mapPaths);
  // Drops the list's queued tasks and waits until none of its tasks runs.
  void CancelFor(const RGUIBaseFileList* list);
  // Tasks queued or running (all lists).
  int GetPendingCount() const;
};
