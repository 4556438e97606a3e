#include "render/RFrameHeap.h"

#include <malloc.h>

bool RFrameHeap::KeepPad() {
#if defined(__GLIBC__)
  return mallopt(M_TOP_PAD, kTopPad) == 1;
#else
  return false;
#endif
}

bool RFrameHeap::ReturnLargeBlocks() {
#if defined(__GLIBC__)
  // Setting the bound also ends the allocator's own raising of it.
  return mallopt(M_MMAP_THRESHOLD, kLargeBlock) == 1;
#else
  return false;
#endif
}

bool RFrameHeap::ShareOneHeap() {
#if defined(__GLIBC__)
  return mallopt(M_ARENA_MAX, 1) == 1;
#else
  return false;
#endif
}
