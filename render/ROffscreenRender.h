#pragma once
// One off-screen drawing pass, shared by everything that renders into a
// bitmap: the screen state is switched to a w x h view, a framebuffer with
// an RGBA renderbuffer is bound, cleared to the background colour with
// alpha 0, the caller draws into it, the pixels are read back, and the
// framebuffer binding, viewport, clip rectangle and screen state are
// restored whatever happened. Main thread with a current GL context only.
// Failures (a size below one pixel or beyond the renderbuffer limit, an
// incomplete framebuffer, a failed read-back) give null.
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

// The sizes of a pass of w x h pixels; false when a side is below one
// pixel (NaN included), above the renderbuffer limit, or even-rounds to 0.
bool ComputeOffscreenSize(float w, float h, ROffscreenSize& out);

// Runs draw(whole) with whole = (0, 0, h, w) into the off-screen buffer and
// answers the size.width x size.height RGBA pixels, top row first (free
// with free()), or null. The draw callback sees the off-screen screen state.
uint8_t* RenderOffscreenPixels(float w, float h, const ROffscreenSize& size,
                               const RColorRGBA& background,
                               const std::function<void(const RRectF& whole)>& draw);
