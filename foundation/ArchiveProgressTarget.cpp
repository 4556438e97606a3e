/*
 * Keeps one job key per thread; nested scopes chain through m_previous, so they must end in
 * reverse order on the thread that made them.
 */
#include "foundation/ArchiveProgressTarget.h"

namespace {
thread_local RProcessInterface::Key t_current;
}

ArchiveProgressTarget::ArchiveProgressTarget(RProcessInterface::Key job) : m_previous(t_current) {
  t_current = job;
}

ArchiveProgressTarget::~ArchiveProgressTarget() { t_current = m_previous; }

RProcessInterface::Key ArchiveProgressTarget::Current() { return t_current; }

void ArchiveProgressTarget::Report(uint64_t done, uint64_t total) {
  if (!t_current || total == 0) return;
  if (done > total) done = total;
  // Rounds down: 2 of 3 gives 66.
  RProcessInterface::SetProgress(t_current, static_cast<int32_t>(done * 100 / total));
}
