#include "app/RGLQueues.h"

#include <chrono>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "render/RTexture.h"

bool RGLQueues::RunTickStep() {
  RMutexLock lock(GetAppLock());
  DeleteOnePendingTexture();
  DeleteOnePendingFramebuffer();
  DeleteOnePendingRenderbuffer();
  const bool hadUpload = GetGLQueueSizes().uploads != 0;
  // A budget of real time, not of the injected clock: it bounds what the
  // frame costs.
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::microseconds(kUploadBudgetMicroseconds);
  while (UploadOnePendingTexture()) {
    if (std::chrono::steady_clock::now() - start >= budget) break;
  }
  return hadUpload;
}
