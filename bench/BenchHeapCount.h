// The heap a benchmark's program holds, counted by its own operator new
// and delete: gHeap is what is held now while gCounting is on, gPeak the
// highest gHeap since the caller last set it. The timed passes run without
// counting, whose atomics would be timed too; one more pass, untimed,
// counts. Include in one source of a benchmark program only: it replaces
// the program's operator new and delete.
#pragma once

#include <malloc.h>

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
