/*
 * Shares one unowned application pointer through an atomic.
 */
#include "gui/core/RAppInterface.h"

#include <atomic>

namespace {
std::atomic<RAppInterface*> g_app{nullptr};
}

void RAppInterface::Register(RAppInterface* app) { g_app.store(app); }
RAppInterface* RAppInterface::Get() { return g_app.load(); }
bool RAppInterface::IsStarted() {
  // Loaded once, so the null test and the call use the same pointer.
  RAppInterface* app = g_app.load();
  return app && app->IsAppStarted();
}
