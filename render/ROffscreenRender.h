#pragma once
// One off-screen drawing pass, shared by everything that renders into a
// bitmap: the screen state is switched to a w x h view, a framebuffer with
// an RGBA renderbuffer is bound, cleared to the background colour with
// alpha 0, the caller draws into it, the pixels are read back, and the
// framebuffer binding, viewport, clip rectangle and screen state are
// restored whatever happened. Main thread with a current GL context only.
// Failures (a size below one pixel or beyond the renderbuffer limit, an
// incomplete framebuffer, a failed read-back) give null.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"

struct ROffscreenSize {
  // The renderbuffer: the integer parts of the requested size.
  int32_t bufferWidth = 0;
  int32_t bufferHeight = 0;
  // The pixels read back: the buffer size made even (an odd side loses 1).
  int32_t width = 0;
  int32_t height = 0;
};

// GL_MAX_RENDERBUFFER_SIZE of the current context (4096 when it answers
// nothing), or the figure a test set; main thread.
int32_t GetMaxRenderbufferSide();
// Tests set the limit the passes and exports obey; 0 gives the context's.
void SetMaxRenderbufferSideOverride(int32_t side);

// Makes an image size safe for off-screen rendering: whole numbers, within
// the renderbuffer limit (main thread only), and small enough that a
// width x height x 4 byte buffer can be allocated. Never fails.
void FitOffscreenImageSize(float& width, float& height);

// FitOffscreenImageSize with the renderbuffer limit (0: none) and the
// allocation trial given; tryAllocate answers whether that many bytes could
// be had.
using RTryAllocate = bool (*)(size_t bytes);
void FitOffscreenImageSizeWith(float& width, float& height, int renderbufferLimit,
                               RTryAllocate tryAllocate);

// The sizes of a pass of w x h pixels; false when a side is below one
// pixel (NaN included), above the renderbuffer limit, or even-rounds to 0.
bool ComputeOffscreenSize(float w, float h, ROffscreenSize& out);

// Runs draw(whole) with whole = (0, 0, h, w) into the off-screen buffer and
// answers the size.width x size.height RGBA pixels, top row first (free
// with free()), or null. The draw callback sees the off-screen screen state.
uint8_t* RenderOffscreenPixels(float w, float h, const ROffscreenSize& size,
                               const RColorRGBA& background,
                               const std::function<void(const RRectF& whole)>& draw);
