#pragma once
// Runs a piece of a test on a thread with a small stack, so that a walk that
// recursed once per level of a chain a few thousand deep would overflow it,
// where the same chain on the 8 MiB main stack would need to be a hundred
// times deeper to show the fault. The calling thread waits for the run; the
// run is taken for the main thread meanwhile (the controls' main-thread
// checks answer for it) and the former main thread is restored after.
// GoogleTest's EXPECT_* work inside; an ASSERT_* ends only the run. Fails
// (returns false) when the thread cannot be started.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/RDevice.h"

namespace SmallStack {

// The stack of the runs. A recursive walk needs at least a return address
// and one saved pointer a level: 16 bytes, so 262144 / 16 = 16384 levels
// fill it even at that unreachable minimum (the sanitizer Debug build
// spends 64 bytes or more a level). Chains of kDepth levels therefore
// overflow it with any recursion, while a loop needs only its own frames
// (text layout and shaping among them, hence not less).
constexpr size_t kStackBytes = 256 * 1024;
constexpr int kDepth = 20000;

inline bool Run(const std::function<void()>& run, size_t stackBytes = kStackBytes) {
  struct Job {
    const std::function<void()>* run;
  };
  const uint64_t formerMain = RDevice::GetMainThreadId();
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, stackBytes);
  Job job{&run};
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        // The main-thread checks answer for this thread while the caller waits.
        RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
        (*static_cast<Job*>(argument)->run)();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) return false;
  pthread_join(thread, nullptr);
  RDevice::SetMainThreadId(formerMain);
  return true;
}

}  // namespace SmallStack
