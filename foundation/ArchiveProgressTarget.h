#pragma once
// ArchiveProgressTarget: the job state that the archive calls (RunSevenZip.h)
// report their progress to while one is set. A scope object: constructing it
// sets the job for the calling thread, destroying it restores the previous
// one, so a job that extracts or stores an archive shows how far it got
// without the archive layer knowing about jobs. Per thread; a null key
// reports nowhere.
#include <cstdint>

#include "foundation/RProcessInterface.h"

class ArchiveProgressTarget {
 public:
  explicit ArchiveProgressTarget(RProcessInterface::Key job);
  ~ArchiveProgressTarget();
  ArchiveProgressTarget(const ArchiveProgressTarget&) = delete;
  ArchiveProgressTarget& operator=(const ArchiveProgressTarget&) = delete;

  // The job set on this thread, or the null key.
  static RProcessInterface::Key Current();
  // done of total bytes (or items) as a percentage on the current job;
  // nothing without one or for a total of 0.
  static void Report(uint64_t done, uint64_t total);

 private:
  RProcessInterface::Key m_previous;
};
