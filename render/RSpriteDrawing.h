#pragma once
// Drawing support shared by the sprite kinds: the routines that set up the
// shader programs and draw quads and line lists, the scissor clip
// rectangle, and the two things the renderer needs from the layers above
// it (the animation-activity mark and the screen rectangles), which those
// layers install here at start-up. The GL routines run on the main thread
// with a context current; everything else is plain CPU work.
#include <cstdint>

#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"

class RDrawHooks {
 public:
  RDrawHooks() = delete;

  // Records the animation activity that keeps the main loop at its fast
  // frame interval. The toolkit installs it (InstallGuiCoreHooks); without
  // it nothing happens.
  using ActivityFunction = void (*)();
  static void SetActivityFunction(ActivityFunction function);
  static void NoteAnimationActivity();

  // The current and the saved screen rectangles (top, left, bottom, right)
  // that the clip rectangle is converted with. The toolkit installs its
  // source; without one both are RGLCaps' screen rectangle.
  struct ScreenRects {
    RRectF current;
    RRectF saved;
  };
  using ScreenRectsFunction = ScreenRects (*)();
  static void SetScreenRectsFunction(ScreenRectsFunction function);
  static ScreenRects GetScreenRects();
};

// The scissor box (x, y, width, height in viewport pixels, y counted from
// the bottom) of a clip rectangle in logical screen pixels, given the
// current screen rectangle and the saved one (the window's size while
// something renders off screen at another size).
struct RScissorBox {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const RScissorBox&) const = default;
};
RScissorBox ComputeScissorBox(const RRectF& rect, const RRectF& current, const RRectF& saved);

// Remembers the rectangle as the current clip rectangle and sets the
// scissor box from it (main thread).
void SetClipRect(const RRectF& rect);
// The rectangle last given to SetClipRect.
RRectF GetCurrentClipRect();
// Whether the scissor test is on: only then does the clip rectangle bound
// what a draw reaches (main thread, context current).
bool ClipBoundsOutput();
// The clip rectangle grown by what the scissor box's rounding to whole
// pixels may add, in logical screen units: nothing drawn wholly outside it
// reaches the target. False while the scissor test is off.
bool GetClipReach(RRectF& reach);

// Makes a vertex buffer in `buffer` when it holds none (main thread);
// false when GL yields none.
bool EnsureVertexBuffer(uint32_t& buffer);
// A new buffer name, never the "no buffer" mark (kNoBuffer): should the
// driver hand that name out, it stays taken and unused, so it cannot come
// back; 0 when GL yields none.
uint32_t GenerateBufferName();

// The textured tinted-quad program with both attributes enabled, the zoom,
// the owner's offset (its top-left) and the colour. Also known as
// UseTexturedQuadProgram (and BeginFlatColourProgram as UseFlatColourProgram).
void BeginTexturedQuadProgram(const RRectF& offset, float zoom, const RColorRGBA& colour);
// Quad `index` (vertices 4 x index .. + 3) of the vertex buffer as a
// triangle strip with the texture; kNoBuffer as texture-coordinate buffer
// means the shared default one.
void DrawTexturedQuad(uint32_t vertexBuffer, uint32_t texCoordBuffer, int32_t index,
                      uint32_t texture);
// The same quad read at byte offsets: its positions at `positionOffset` in
// `vertexBuffer`, its texture corners at `texCoordOffset` in
// `texCoordBuffer` (kNoBuffer: the shared default ones, from their start).
// For quads kept in the shared vertex arena.
void DrawTexturedQuadAt(uint32_t vertexBuffer, uint32_t positionOffset, uint32_t texCoordBuffer,
                        uint32_t texCoordOffset, uint32_t texture);
void DrawTintedQuad(uint32_t vertexBuffer, uint32_t texCoordBuffer, int32_t index,
                    uint32_t texture, const RColorRGBA& colour);
void EndTexturedQuadProgram();

// The first flat-colour program (the second one serves the plots).
void BeginFlatColourProgram(const RRectF& offset, float zoom);
void BeginPlotColourProgram(const RRectF& offset, float zoom);
void SetFlatColour(const RColorRGBA& colour);
void SetPlotColour(const RColorRGBA& colour);
// Either ends both colour programs' position attribute.
void EndFlatColourProgram();
void EndPlotColourProgram();
// GL_LINES over `count` vertices from `first`, 1 pixel wide.
void DrawLineList(uint32_t buffer, int32_t first, int32_t count);

// The anti-aliased line programs: positions carry (x, y, distance); the
// dashed one also takes a running length per vertex.
void BeginAntiAliasedLineProgram(const RRectF& offset, float zoom);
void EndAntiAliasedLineProgram();
void BeginDashedLineProgram(const RRectF& offset, float zoom);
void EndDashedLineProgram();
// One strip of (x, y, distance) vertices with the band (inner0, inner1,
// outer0, outer1) over |distance| and the colour, in the program begun
// above; the dashed form adds the running lengths and (dash, gap). first
// (even) is the strip's first vertex drawn.
void DrawAntiAliasedStrip(uint32_t stripBuffer, int32_t count, const float widthSpec[4],
                          const RColorRGBA& colour, int32_t first = 0);
void DrawDashedStrip(uint32_t stripBuffer, uint32_t lengthBuffer, int32_t count,
                     const float widthSpec[4], const RColorRGBA& colour, float dash, float gap,
                     int32_t first = 0);
