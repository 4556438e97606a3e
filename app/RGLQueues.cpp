#include "app/RGLQueues.h"

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "render/RTexture.h"

bool RGLQueues::RunTickStep() {
  RMutexLock lock(GetAppLock());
  DeleteOnePendingTexture();
  DeleteOnePendingFramebuffer();
  DeleteOnePendingRenderbuffer();
  const bool hadUpload = GetGLQueueSizes().uploads != 0;
  UploadOnePendingTexture();
  return hadUpload;
}
