#include "render/ROffscreenRender.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <unistd.h>

#include "foundation/RDevice.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"

namespace {
std::atomic<int32_t> g_renderbufferOverride{0};

// A buffer larger than the machine's memory is refused without asking:
// overcommit would hand it out and the rendering would fail later.
bool TryAllocate(size_t bytes) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0 &&
      static_cast<double>(bytes) > static_cast<double>(pages) * static_cast<double>(pageSize)) {
    return false;
  }
  void* block = std::malloc(bytes);
  if (block == nullptr) return false;
  std::free(block);
  return true;
}
}  // namespace

int32_t GetMaxRenderbufferSide() {
  const int32_t injected = g_renderbufferOverride.load();
  if (injected > 0) return injected;
  GLint side = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &side);
  return side > 0 ? side : 4096;
}

void SetMaxRenderbufferSideOverride(int32_t side) { g_renderbufferOverride.store(side); }

void FitOffscreenImageSizeWith(float& width, float& height, int renderbufferLimit,
                               RTryAllocate tryAllocate) {
  // A size that is not a number can never be fitted; it becomes empty.
  if (!std::isfinite(width) || !std::isfinite(height)) {
    width = 0;
    height = 0;
    return;
  }
  width = std::floor(width);
  height = std::floor(height);
  if (width <= 1 || height <= 1) return;
  if (renderbufferLimit > 0) {
    const float limit = static_cast<float>(renderbufferLimit);
    if (width >= height && width > limit) {
      height = static_cast<float>(std::floor(static_cast<double>(height) * limit / width));
      width = limit;
    } else if (height > width && height > limit) {
      width = static_cast<float>(std::floor(static_cast<double>(width) * limit / height));
      height = limit;
    }
  }
  // The byte count is checked in double first: a product that wraps size_t
  // would make a huge image look small.
  constexpr double kMaxBytes = static_cast<double>(std::numeric_limits<size_t>::max() / 2);
  for (;;) {
    const double w = std::floor(width);
    const double h = std::floor(height);
    // Nothing smaller is worth shrinking to.
    if (w <= 1 || h <= 1) break;
    const double bytes = w * h * 4.0;
    if (bytes <= kMaxBytes && tryAllocate != nullptr && tryAllocate(static_cast<size_t>(bytes))) {
      break;
    }
    if (tryAllocate == nullptr) break;
    width *= 0.9f;
    height *= 0.9f;
  }
  width = std::floor(width);
  height = std::floor(height);
}

void FitOffscreenImageSize(float& width, float& height) {
  const bool context = RDevice::IsMainThread() && RGLCaps::GetFeatureLevel() > 0;
  const int limit = context || g_renderbufferOverride.load() > 0 ? GetMaxRenderbufferSide() : 0;
  FitOffscreenImageSizeWith(width, height, limit, TryAllocate);
}

bool ComputeOffscreenSize(float w, float h, ROffscreenSize& out) {
  // NaN sizes fail these tests too; sizes beyond the buffer limit are
  // refused before they are converted to integers.
  if (!(w >= 1.0f) || !(h >= 1.0f)) return false;
  const auto limit = static_cast<float>(GetMaxRenderbufferSide());
  if (w > limit || h > limit) return false;
  out.bufferWidth = static_cast<int32_t>(w);
  out.bufferHeight = static_cast<int32_t>(h);
  out.width = out.bufferWidth - (out.bufferWidth & 1);
  out.height = out.bufferHeight - (out.bufferHeight & 1);
  return out.width > 0 && out.height > 0;
}

uint8_t* RenderOffscreenPixels(float w, float h, const ROffscreenSize& size,
                               const RColorRGBA& background,
                               const std::function<void(const RRectF& whole)>& draw) {
  const RScreenState saved = RScreenStateHooks::Get();
  RScreenState offscreen = saved;
  offscreen.screenRect.bottom = h;
  offscreen.screenRect.right = w;
  offscreen.viewportRect = {offscreen.screenRect.top, offscreen.screenRect.left, h, w};
  offscreen.viewWidth = w;
  offscreen.viewHeight = h;
  RScreenStateHooks::Set(offscreen);

  uint8_t* pixels = nullptr;
  const RRectF savedClip = GetCurrentClipRect();
  {
    ROffscreenTarget target(size.bufferWidth, size.bufferHeight);
    glViewport(0, 0, size.bufferWidth, size.bufferHeight);
    const RRectF whole{0, 0, h, w};
    SetClipRect(whole);
    if (target.IsComplete()) {
      glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      draw(whole);
    }
    glFlush();
    glFinish();
    if (target.IsComplete()) {
      uint64_t bytes = 0;
      pixels = RImg::ReadFramebufferPixels(0, 0, size.width, size.height, bytes);
    }
  }

  RScreenState restored = saved;
  restored.viewWidth = saved.screenRect.right - saved.screenRect.left;
  restored.viewHeight = saved.screenRect.bottom - saved.screenRect.top;
  RScreenStateHooks::Set(restored);
  const auto viewportWidth = static_cast<int32_t>(saved.viewportRect.right - saved.viewportRect.left);
  const auto viewportHeight =
      static_cast<int32_t>(saved.viewportRect.bottom - saved.viewportRect.top);
  glViewport(0, 0, viewportWidth < 0 ? 0 : viewportWidth, viewportHeight < 0 ? 0 : viewportHeight);
  // The scissor box of the saved clip is computed against the restored
  // screen, not the off-screen one.
  SetClipRect(savedClip);
  return pixels;
}
