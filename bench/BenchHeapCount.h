// The heap a benchmark's program holds, counted by its own operator new
// and delete: gHeap is what is held now while gCounting is on, gPeak the
// highest gHeap since the caller last set it. The timed passes run without
// counting, whose atomics would be timed too; one more pass, untimed,
// counts (BenchHeapCount::TimedThenCounted). Include in one source of a
// benchmark program only: it replaces the program's operator new and
// delete.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <chrono>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<int64_t> gHeap{0};
inline std::atomic<int64_t> gPeak{0};
inline std::atomic<bool> gCounting{true};

namespace BenchHeapCount {

inline void Count(void* p) {
  if (!p || !gCounting.load(std::memory_order_relaxed)) return;
  const int64_t now = gHeap.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                      static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

inline void Uncount(void* p) {
  if (p && gCounting.load(std::memory_order_relaxed))
    gHeap.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}

// This thread's CPU time in seconds: on a shared machine it moves less
// with the load than the wall clock does.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What TimedThenCounted measured: the wall and thread CPU seconds of the
// timed passes (their sums), and of the counted pass the heap's peak above
// what was held before it and what it left held.
struct Run {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int64_t peakAbove = 0;
  int64_t held = 0;
  bool ok = true;
};

// The benchmark's timed passes, each between `prepare` and `settle` (both
// untimed and uncounted), as manual time; then one more, counted. A pass
// that gives false ends the benchmark with `failure`.
template <typename Prepare, typename Pass, typename Settle>
Run TimedThenCounted(benchmark::State& state, const char* failure, Prepare prepare, Pass pass,
                     Settle settle) {
  Run run;
  gCounting.store(false);
  for (auto _ : state) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const bool done = pass();
    run.cpuSeconds += ThreadCpuSeconds() - cpuStart;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
      state.SkipWithError(failure);
      gCounting.store(true);
      run.ok = false;
      return run;
    }
    settle();
    state.SetIterationTime(seconds);
    run.wallSeconds += seconds;
  }
  prepare();
  gCounting.store(true);
  const int64_t before = gHeap.load();
  gPeak.store(before);
  pass();
  settle();
  run.held = gHeap.load() - before;
  run.peakAbove = gPeak.load() - before;
  return run;
}

// The same without anything before or after a pass.
template <typename Pass>
Run TimedThenCounted(benchmark::State& state, const char* failure, Pass pass) {
  return TimedThenCounted(state, failure, [] {}, pass, [] {});
}

}  // namespace BenchHeapCount

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  BenchHeapCount::Count(p);
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  BenchHeapCount::Count(p);
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// The replacements above allocate with malloc, so free is the match; the
// compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  BenchHeapCount::Uncount(p);
  std::free(p);
}
#pragma GCC diagnostic pop
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
