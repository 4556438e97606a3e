#include "render/RFrameHeap.h"

#include <malloc.h>

#if defined(__GLIBC__)
bool RFrameHeap::KeepPad() { return mallopt(M_TOP_PAD, kTopPad) == 1; }

// Setting the bound also ends the allocator's own raising of it.
bool RFrameHeap::ReturnLargeBlocks() { return mallopt(M_MMAP_THRESHOLD, kLargeBlock) == 1; }

bool RFrameHeap::ReturnFreePages() { return malloc_trim(0) == 1; }
#else
// Other allocators keep their own ways.
bool RFrameHeap::KeepPad() { return false; }
bool RFrameHeap::ReturnLargeBlocks() { return false; }
bool RFrameHeap::ReturnFreePages() { return false; }
#endif
