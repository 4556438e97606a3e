/*
 * Turns offsets, colours and buffer names into GL calls for the sprite kinds, and converts the
 * logical clip rectangle into a scissor box. A draw goes in three steps: a Begin routine makes a
 * program current, enables its attributes and sets offset and zoom; Draw routines point those
 * attributes at buffers and issue strips or lines; the matching End routine disables the
 * attributes. Uniforms go to whichever program is current, so colour and Draw calls belong between
 * their own Begin and End.
 */
#include "render/RSpriteDrawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"

namespace {

// Atomic, so a hook can be installed on one thread while another calls it. Callers load the
// pointer once, then test and call that same copy.
std::atomic<RDrawHooks::ActivityFunction> g_activity{nullptr};
std::atomic<RDrawHooks::ScreenRectsFunction> g_screenRects{nullptr};
// Drawing state of the main thread.
RRectF g_clipRect;

void SetOffsetAndZoom(const RShaderProgram& program, const RRectF& offset, float zoom) {
  glUniform1f(program.fZoomIn, zoom);
  glUniform4f(program.v4OffsetIn, offset.left, offset.top, 0.0f, 0.0f);
}

void SetColourUniform(int32_t location, const RColorRGBA& colour) {
  // Byte channels become 0 to 1: 51 gives 0.2 and 255 gives 1.
  glUniform4f(location, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
              colour.a / 255.0f);
}

// glVertexAttribPointer remembers the buffer bound at the moment of the call, hence the bind
// first. The stride of 0 means tightly packed floats, and offset counts bytes. A location below 0
// marks an attribute the program does not have.
void PointAttribute(int32_t location, uint32_t buffer, int components, uint32_t offset = 0) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (location < 0) return;
  glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0,
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
}

void EnableAttribute(int32_t location) {
  if (location >= 0) glEnableVertexAttribArray(static_cast<GLuint>(location));
}

void DisableAttribute(int32_t location) {
  if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}

// Binds the texture for the textured program and tells the program which
// part of the texture's storage its picture covers, when that changes.
void BindTexturedQuadTexture(RShaderProgram& program, uint32_t texture) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  const RTexCoordScale scale = TexCoordScaleOf(texture);
  // Uniform values stay with their program object, so the last scale is cached beside it and the
  // call is saved while textures share a scale. Other code that sets this uniform must update
  // texScaleS and texScaleT too.
  if (scale.s == program.texScaleS && scale.t == program.texScaleT) return;
  if (program.v2TexScaleIn >= 0) glUniform2f(program.v2TexScaleIn, scale.s, scale.t);
  program.texScaleS = scale.s;
  program.texScaleT = scale.t;
}

// Rounds toward zero and lifts negatives to 0: 12.9 gives 12 and -3.5 gives 0. glScissor rejects a
// negative width or height.
int32_t Truncated(float value) {
  const auto whole = static_cast<int32_t>(value);
  return whole < 0 ? 0 : whole;
}

}  // namespace

void RDrawHooks::SetActivityFunction(ActivityFunction function) { g_activity.store(function); }

void RDrawHooks::NoteAnimationActivity() {
  if (ActivityFunction function = g_activity.load()) function();
}

void RDrawHooks::SetScreenRectsFunction(ScreenRectsFunction function) {
  g_screenRects.store(function);
}

RDrawHooks::ScreenRects RDrawHooks::GetScreenRects() {
  if (ScreenRectsFunction function = g_screenRects.load()) return function();
  const RGLCaps::Rect screen = RGLCaps::GetScreenRect();
  const RRectF rect{screen.top, screen.left, screen.bottom, screen.right};
  return {rect, rect};
}

uint32_t GenerateBufferName() {
  GLuint name = 0;
  glGenBuffers(1, &name);
  // The first name is still held when the second is requested, so GL cannot return the same one
  // again.
  if (name == kNoBuffer) glGenBuffers(1, &name);
  return name == kNoBuffer ? 0 : name;
}

bool EnsureVertexBuffer(uint32_t& buffer) {
  if (buffer != kNoBuffer) return true;
  const uint32_t name = GenerateBufferName();
  if (name == 0) return false;
  buffer = name;
  return true;
}

RScissorBox ComputeScissorBox(const RRectF& rect, const RRectF& current, const RRectF& saved) {
  float x, y, width, height;
  // Logical y runs down and GL's runs up, so the box starts from the rectangle's bottom edge: on a
  // screen 600 high, top 100 and bottom 200 give y = 400 and height 100.
  if (current == saved) {
    x = rect.left;
    y = (current.bottom - current.top) - rect.bottom;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
  } else {
    const float savedWidth = saved.right - saved.left;
    const float savedHeight = saved.bottom - saved.top;
    // Saved 800 by 600 and current 400 by 300 give factors of 2: left 10, right 60, top 20 and
    // bottom 70 become x = 20, y = 600 - 140 = 460, width 100 and height 100.
    const float sx = savedWidth / (current.right - current.left);
    const float sy = savedHeight / (current.bottom - current.top);
    x = rect.left * sx;
    y = savedHeight - rect.bottom * sy;
    width = rect.right * sx - rect.left * sx;
    height = rect.bottom * sy - rect.top * sy;
  }
  return {Truncated(x), Truncated(y), Truncated(width), Truncated(height)};
}

// The box is computed once, from the screen rectangles of this moment; after those change, the
// clip needs setting again. The scissor test itself is not switched on here.
void SetClipRect(const RRectF& rect) {
  g_clipRect = rect;
  const RDrawHooks::ScreenRects screens = RDrawHooks::GetScreenRects();
  const RScissorBox box = ComputeScissorBox(rect, screens.current, screens.saved);
  glScissor(box.x, box.y, box.width, box.height);
}

RRectF GetCurrentClipRect() { return g_clipRect; }

bool ClipBoundsOutput() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

bool GetClipReach(RRectF& reach) {
  if (!ClipBoundsOutput()) return false;
  const RDrawHooks::ScreenRects screens = RDrawHooks::GetScreenRects();
  // Two pixels of the target in logical units: each edge of the box is
  // truncated once from its position and once through its extent.
  float unit = 1.0f;
  if (!(screens.current == screens.saved)) {
    const float sx = (screens.saved.right - screens.saved.left) /
                     (screens.current.right - screens.current.left);
    const float sy = (screens.saved.bottom - screens.saved.top) /
                     (screens.current.bottom - screens.current.top);
    if (!(sx > 0.0f) || !(sy > 0.0f)) return false;
    // A target half the logical size has sx = 0.5, so one pixel spans 2 units and the margin
    // becomes 4; an enlarged target keeps a unit of 1 and a margin of 2.
    unit = std::max({1.0f, 1.0f / sx, 1.0f / sy});
  }
  const float margin = 2.0f * unit;
  reach = {g_clipRect.top - margin, g_clipRect.left - margin, g_clipRect.bottom + margin,
           g_clipRect.right + margin};
  // reach is already filled in when this fails, so callers must go by the result and not by the
  // values.
  return std::isfinite(reach.top) && std::isfinite(reach.left) && std::isfinite(reach.bottom) &&
         std::isfinite(reach.right);
}

void BeginTexturedQuadProgram(const RRectF& offset, float zoom, const RColorRGBA& colour) {
  const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderTextured);
  glUseProgram(program.program);
  EnableAttribute(program.v4Position);
  EnableAttribute(program.v2TexCoordIn0);
  SetOffsetAndZoom(program, offset, zoom);
  SetColourUniform(program.v4DiffuseIn, colour);
}

// Quad 4 reads vertices 16 to 19 from both buffers. The shared default buffer holds a single quad,
// so kNoBuffer goes with index 0 only.
void DrawTexturedQuad(uint32_t vertexBuffer, uint32_t texCoordBuffer, int32_t index,
                      uint32_t texture) {
  RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderTextured);
  PointAttribute(program.v4Position, vertexBuffer, 2);
  BindTexturedQuadTexture(program, texture);
  const uint32_t coords =
      texCoordBuffer == kNoBuffer ? RShaderPrograms::DefaultTexCoordBuffer() : texCoordBuffer;
  PointAttribute(program.v2TexCoordIn0, coords, 2);
  glDrawArrays(GL_TRIANGLE_STRIP, 4 * index, 4);
}

// Both offsets are in bytes and the draw starts at vertex 0. RSprite::Draw keeps four corners of
// two floats, 32 bytes, in front of its own texture coordinates and so passes offset + 32 for
// them.
void DrawTexturedQuadAt(uint32_t vertexBuffer, uint32_t positionOffset, uint32_t texCoordBuffer,
                        uint32_t texCoordOffset, uint32_t texture) {
  RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderTextured);
  PointAttribute(program.v4Position, vertexBuffer, 2, positionOffset);
  BindTexturedQuadTexture(program, texture);
  if (texCoordBuffer == kNoBuffer) {
    PointAttribute(program.v2TexCoordIn0, RShaderPrograms::DefaultTexCoordBuffer(), 2);
  } else {
    PointAttribute(program.v2TexCoordIn0, texCoordBuffer, 2, texCoordOffset);
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void DrawTintedQuad(uint32_t vertexBuffer, uint32_t texCoordBuffer, int32_t index,
                    uint32_t texture, const RColorRGBA& colour) {
  // The tint stays in the program after this quad, so a following DrawTexturedQuad would use it
  // too.
  SetColourUniform(RShaderPrograms::Get(RShaderPrograms::ShaderTextured).v4DiffuseIn, colour);
  DrawTexturedQuad(vertexBuffer, texCoordBuffer, index, texture);
}

// Attribute arrays left enabled would still be read by later draws of other programs. The program
// and the texture stay bound.
void EndTexturedQuadProgram() {
  const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderTextured);
  DisableAttribute(program.v2TexCoordIn0);
  DisableAttribute(program.v4Position);
}

namespace {

// Sets no colour: the caller supplies one before drawing, or the program's previous colour is
// used.
void BeginColourProgram(RShaderPrograms::Index index, const RRectF& offset, float zoom) {
  const RShaderProgram& program = RShaderPrograms::Get(index);
  glUseProgram(program.program);
  EnableAttribute(program.v4Position);
  SetOffsetAndZoom(program, offset, zoom);
}

}  // namespace

void BeginFlatColourProgram(const RRectF& offset, float zoom) {
  BeginColourProgram(RShaderPrograms::ShaderColour, offset, zoom);
}

void BeginPlotColourProgram(const RRectF& offset, float zoom) {
  BeginColourProgram(RShaderPrograms::ShaderPlot, offset, zoom);
}

void SetFlatColour(const RColorRGBA& colour) {
  SetColourUniform(RShaderPrograms::Get(RShaderPrograms::ShaderColour).v4ColorIn, colour);
}

void SetPlotColour(const RColorRGBA& colour) {
  SetColourUniform(RShaderPrograms::Get(RShaderPrograms::ShaderPlot).v4ColorIn, colour);
}

void EndFlatColourProgram() {
  DisableAttribute(RShaderPrograms::Get(RShaderPrograms::ShaderColour).v4Position);
  DisableAttribute(RShaderPrograms::Get(RShaderPrograms::ShaderPlot).v4Position);
}

void EndPlotColourProgram() {
  DisableAttribute(RShaderPrograms::Get(RShaderPrograms::ShaderPlot).v4Position);
}

void DrawLineList(uint32_t buffer, int32_t first, int32_t count) {
  glLineWidth(1.0f);
  PointAttribute(RShaderPrograms::Get(RShaderPrograms::ShaderColour).v4Position, buffer, 2);
  glDrawArrays(GL_LINES, first, count);
}

void BeginAntiAliasedLineProgram(const RRectF& offset, float zoom) {
  BeginColourProgram(RShaderPrograms::ShaderLine, offset, zoom);
}

void EndAntiAliasedLineProgram() {
  DisableAttribute(RShaderPrograms::Get(RShaderPrograms::ShaderLine).v4Position);
}

void BeginDashedLineProgram(const RRectF& offset, float zoom) {
  BeginColourProgram(RShaderPrograms::ShaderDashedLine, offset, zoom);
  EnableAttribute(RShaderPrograms::Get(RShaderPrograms::ShaderDashedLine).fLineLen);
}

void EndDashedLineProgram() {
  const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderDashedLine);
  DisableAttribute(program.fLineLen);
  DisableAttribute(program.v4Position);
}

namespace {

// Vertices are three floats each. The uniforms reach this program only while it is current, so the
// caller's Begin must have picked the same one.
void DrawStrip(const RShaderProgram& program, uint32_t stripBuffer, int32_t count,
               const float widthSpec[4], const RColorRGBA& colour, int32_t first) {
  PointAttribute(program.v4Position, stripBuffer, 3);
  glUniform4f(program.v4WidthSpec, widthSpec[0], widthSpec[1], widthSpec[2], widthSpec[3]);
  SetColourUniform(program.v4ColorIn, colour);
  glDrawArrays(GL_TRIANGLE_STRIP, first, count);
}

}  // namespace

void DrawAntiAliasedStrip(uint32_t stripBuffer, int32_t count, const float widthSpec[4],
                          const RColorRGBA& colour, int32_t first) {
  DrawStrip(RShaderPrograms::Get(RShaderPrograms::ShaderLine), stripBuffer, count, widthSpec,
            colour, first);
}

void DrawDashedStrip(uint32_t stripBuffer, uint32_t lengthBuffer, int32_t count,
                     const float widthSpec[4], const RColorRGBA& colour, float dash, float gap,
                     int32_t first) {
  const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderDashedLine);
  // One float per strip vertex: first and count index both buffers alike, so the lengths must line
  // up with the strip. DrawStrip binding another buffer afterwards does not disturb this pointer.
  PointAttribute(program.fLineLen, lengthBuffer, 1);
  glUniform4f(program.v4DashSpec, dash, gap, 0.0f, 0.0f);
  DrawStrip(program, stripBuffer, count, widthSpec, colour, first);
}
