#pragma once
#include <cstdint>

namespace Platform {
// A number that identifies the calling thread for as long as it runs.
uint64_t CurrentThreadId();
// Suspends the calling thread.
void SleepMs(uint32_t milliseconds);
}  // namespace Platform
