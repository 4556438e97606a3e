#include "render/RDriverWarmUp.h"

#include <atomic>

#include "render/RFlatBatch.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RScreenCopy.h"

namespace {

std::atomic<bool> g_requested{false};
std::atomic<bool> g_done{false};

}  // namespace

void RDriverWarmUp::Request() {
  if (!g_done.load()) g_requested.store(true);
}

void RDriverWarmUp::ForgetContext() {
  g_done.store(false);
  g_requested.store(false);
}

bool RDriverWarmUp::RunIfRequested() {
  if (!g_requested.exchange(false) || g_done.exchange(true)) return false;
  if (!RGLCaps::IsGraphicsInitialized()) {
    g_done.store(false);
    return false;
  }
  // The far view's batch: a polyline and a rectangle, opaque and not.
  {
    RFlatBatch batch;
    const RPointF line[3] = {{0, 0}, {4, 0}, {4, 4}};
    const RRectF origin{0, 0, 8, 8};
    for (const uint8_t alpha : {uint8_t{255}, uint8_t{128}}) {
      const RColorRGBA colour{0, 0, 0, alpha};
      batch.AddPolyline(line, 3, origin, 1.0f, colour);
      batch.AddRect(RRectF{0, 0, 2, 2}, colour);
    }
    batch.Flush();
    batch.Clear(true);
  }
  // The window's copy taken and put back, one pixel of it.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] > 0 && viewport[3] > 0) {
    glViewport(viewport[0], viewport[1], 1, 1);
    RScreenCopy copy;
    copy.Capture();
    copy.Restore();
    copy.Drop();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
  return true;
}
