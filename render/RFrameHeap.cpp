#include "render/RFrameHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
bool RFrameHeap::KeepPad() { return mallopt(M_TOP_PAD, kTopPad) == 1; }

// Setting the bound also ends the allocator's own raising of it.
bool RFrameHeap::ReturnLargeBlocks() { return mallopt(M_MMAP_THRESHOLD, kLargeBlock) == 1; }

bool RFrameHeap::ReturnFreePages() { return malloc_trim(0) == 1; }

namespace {
// The allocator's own bound for giving the top of the heap back.
constexpr int kTrimThreshold = 128 << 10;
bool g_startingUp = false;
// The reserved range FillStartUp() fills, once.
std::atomic<uintptr_t> g_fillBegin{0};
std::atomic<uintptr_t> g_fillEnd{0};
}  // namespace

bool RFrameHeap::ReserveStartUp() {
  // The block comes from the heap itself, not from a mapping of its own.
  if (mallopt(M_MMAP_THRESHOLD, 2 * kStartUpHeap) != 1) return false;
  mallopt(M_TRIM_THRESHOLD, 2 * kStartUpHeap);
  g_startingUp = true;
  void* block = malloc(kStartUpHeap);
  ReturnLargeBlocks();
  if (!block) return false;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  g_fillBegin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  g_fillEnd = (reinterpret_cast<uintptr_t>(block) + kStartUpHeap) & ~(page - 1);
  // Freed, the block stays at the top of the heap (the bound above keeps
  // it), where the next allocations take it, filled or not yet.
  free(block);
  return true;
}

bool RFrameHeap::FillStartUp() {
  const uintptr_t begin = g_fillBegin.exchange(0);
  const uintptr_t end = g_fillEnd.exchange(0);
  if (begin == 0 || end <= begin) return false;
  // Filling never changes what a page holds: pages already in use keep
  // their bytes, so other threads may allocate from the range meanwhile.
  return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
}

bool RFrameHeap::PrepareStartUp() { return ReserveStartUp() && FillStartUp(); }

bool RFrameHeap::EndStartUp() {
  if (!g_startingUp) return false;
  g_startingUp = false;
  return mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
}
#else
// Other allocators keep their own ways.
bool RFrameHeap::KeepPad() { return false; }
bool RFrameHeap::ReturnLargeBlocks() { return false; }
bool RFrameHeap::ReturnFreePages() { return false; }
bool RFrameHeap::ReserveStartUp() { return false; }
bool RFrameHeap::FillStartUp() { return false; }
bool RFrameHeap::PrepareStartUp() { return false; }
bool RFrameHeap::EndStartUp() { return false; }
#endif
