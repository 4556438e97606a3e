// Drawing of the plain path (main thread): the fill as a triangle fan and
// the outline as separate GL_LINES pairs, at most kMaxDrawnPoints points.
#include <algorithm>

#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"

namespace {

RColorRGBA WithAlpha(RColorRGBA colour, uint8_t alpha) {
  colour.a = alpha;
  return colour;
}

}  // namespace

// The dirty flag is cleared only at the end, so when GL yields no buffer name the points stay due
// and the next draw tries again. An empty path clears the flag without touching an existing
// buffer.
void RSpritePath::UpdateVertexBuffer() {
  if (!bDirty) return;
  if (!vecPoints.empty()) {
    if (uPositionBuffer == kNoBuffer) {
      const uint32_t name = GenerateBufferName();
      if (name == 0) return;
      uPositionBuffer = name;
    }
    glBindBuffer(GL_ARRAY_BUFFER, uPositionBuffer);
    iPositionBufferSize = static_cast<int32_t>(vecPoints.size() * sizeof(RPointF));
    glBufferData(GL_ARRAY_BUFFER, iPositionBufferSize, vecPoints.data(), GL_DYNAMIC_DRAW);
  }
  bDirty = false;
}

void RSpritePath::DrawFillWithProgram(uint32_t count) {
  // A fading sprite takes the running alpha in place of the colour's own. Otherwise the lower of
  // the two holds: a target of 128 and a colour alpha of 200 give 128.
  const uint8_t alpha = bFade ? uCurrentAlpha : std::min(uTargetAlpha, cFillColor.a);
  SetFlatColour(WithAlpha(cFillColor, alpha));
  const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderColour);
  glBindBuffer(GL_ARRAY_BUFFER, uPositionBuffer);
  if (program.v4Position >= 0) {
    glVertexAttribPointer(static_cast<GLuint>(program.v4Position), 2, GL_FLOAT, GL_FALSE, 0,
                          nullptr);
  }
  // The fan turns about point 0: five points give triangles 0-1-2, 0-2-3 and 0-3-4.
  glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));
}

void RSpritePath::DrawLinesWithProgram(uint32_t count) {
  const uint8_t alpha = bFade ? uCurrentAlpha : std::min(uTargetAlpha, cLineColor.a);
  SetFlatColour(WithAlpha(cLineColor, alpha));
  // Separate pairs (0-1, 2-3, ...): made for outlines of AddLine segments.
  DrawLineList(uPositionBuffer, 0, static_cast<int32_t>(count));
}

void RSpritePath::Draw(const RRectF& origin, float scale) {
  if (bRebuild) RebuildGeometry();
  UpdateAlpha();
  if (!IsDrawn()) return;
  UpdateVertexBuffer();
  // Still no buffer: either GL gave no name or the path has never had points.
  if (uPositionBuffer == kNoBuffer) return;
  BeginFlatColourProgram(origin, scale);
  if (!vecPoints.empty()) {
    const uint32_t count = GetDrawnPointCount();
    if (bFill) DrawFillWithProgram(count);
    if (bDrawLine) DrawLinesWithProgram(count);
  }
  EndFlatColourProgram();
}

// Neither advances the alpha nor uploads points, so the caller must have done both, as
// RSpritePathAdvance::Draw does before it adds its own strip.
void RSpritePath::DrawFillOnly(const RRectF& origin, float scale) {
  if (uPositionBuffer == kNoBuffer || vecPoints.empty()) return;
  BeginFlatColourProgram(origin, scale);
  DrawFillWithProgram(GetDrawnPointCount());
  EndFlatColourProgram();
}
