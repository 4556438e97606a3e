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
  GLint framebuffer = -1;
  if (RGLCaps::IsGraphicsInitialized()) glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  // Only into the window, which the next drawn frame clears whole.
  if (framebuffer != 0) {
    g_done.store(false);
    g_requested.store(true);
    return false;
  }
  // Kept for the process, as the far view's batch and the map's copy are:
  // nothing goes through the deletion queues, so this may run outside the
  // application lock.
  static RFlatBatch& batch = *new RFlatBatch();
  static RScreenCopy& copy = *new RScreenCopy();
  // The far view's batch: a polyline and a rectangle, opaque and not.
  const RPointF line[3] = {{0, 0}, {4, 0}, {4, 4}};
  const RRectF origin{0, 0, 8, 8};
  for (const uint8_t alpha : {uint8_t{255}, uint8_t{128}}) {
    const RColorRGBA colour{0, 0, 0, alpha};
    batch.AddPolyline(line, 3, origin, 1.0f, colour);
    batch.AddRect(RRectF{0, 0, 2, 2}, colour);
  }
  batch.Flush();
  // The window's copy taken and put back, one pixel of it.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] > 0 && viewport[3] > 0) {
    glViewport(viewport[0], viewport[1], 1, 1);
    copy.Capture();
    copy.Restore();
    copy.Invalidate();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
  return true;
}
