#include "render/ROffscreenRender.h"

#include "render/RBitmap.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"

namespace {

// The largest side an off-screen buffer may have here.
int32_t MaxRenderbufferSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &side);
  return side > 0 ? side : 4096;
}

}  // namespace

bool ComputeOffscreenSize(float w, float h, ROffscreenSize& out) {
  // NaN sizes fail these tests too; sizes beyond the buffer limit are
  // refused before they are converted to integers.
  if (!(w >= 1.0f) || !(h >= 1.0f)) return false;
  const auto limit = static_cast<float>(MaxRenderbufferSide());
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
