#include "platform/PlatformThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace Platform {
uint64_t CurrentThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

void SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}  // namespace Platform
