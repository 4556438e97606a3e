#include "render/RFrameHeap.h"

#include <malloc.h>

bool RFrameHeap::KeepPad() {
#if defined(__GLIBC__)
  return mallopt(M_TOP_PAD, kTopPad) == 1;
#else
  return false;
#endif
}
