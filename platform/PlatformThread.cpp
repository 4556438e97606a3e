#include "platform/PlatformThread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace Platform {
namespace {
// The kernel's id of the calling thread, asked once a thread: the frame's
// counters and the main-thread checks ask for it many times a node. A
// forked child's one thread asks again (its id is new).
thread_local uint64_t t_threadId = 0;

void ForgetThreadIdInChild() { t_threadId = 0; }
}  // namespace

uint64_t CurrentThreadId() {
  if (t_threadId == 0) {
    static const bool kForgetInChild = pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild) == 0;
    (void)kForgetInChild;
    t_threadId = static_cast<uint64_t>(syscall(SYS_gettid));
  }
  return t_threadId;
}

void SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}  // namespace Platform
