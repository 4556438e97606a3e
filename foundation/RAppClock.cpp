/*
 * Holds the time in one atomic, which reads 0 until the first store.
 */
#include "foundation/RAppClock.h"

#include <atomic>

namespace {
std::atomic<int64_t> g_frameTime{0};
}  // namespace

int64_t RAppClock::GetFrameTime() { return g_frameTime.load(); }

void RAppClock::SetFrameTime(int64_t milliseconds) { g_frameTime.store(milliseconds); }
