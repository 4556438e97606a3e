/*
 * Passes job requests to a starter function held in an atomic pointer.
 */
#include "foundation/RBackgroundTask.h"

#include <atomic>

namespace {
std::atomic<RBackgroundTasks::Starter> g_starter{nullptr};
}  // namespace

void RBackgroundTasks::SetStarter(Starter starter) { g_starter.store(starter); }

RBackgroundTasks::Starter RBackgroundTasks::GetStarter() { return g_starter.load(); }

bool RBackgroundTasks::Start(RProcessRequest& request) {
  // Loaded once, so the null test and the call see the same starter even if another is set
  // meanwhile.
  Starter starter = g_starter.load();
  if (!starter || !request.procedure) return false;
  return starter(request);
}
