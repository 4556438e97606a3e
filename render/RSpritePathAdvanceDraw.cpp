// Drawing of the anti-aliased path (main thread): one triangle strip with a
// signed distance per vertex, through the line or the dashed-line program.
#include <algorithm>

#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"

namespace {

// Uploads the data into the buffer, made when none; false when GL yields
// none.
bool Upload(uint32_t& buffer, const void* data, size_t bytes) {
  if (buffer == kNoBuffer) {
    const uint32_t name = GenerateBufferName();
    if (name == 0) return false;
    buffer = name;
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
  return true;
}

}  // namespace

void RSpritePathAdvance::UpdateVertexBuffer() {
  if (!bDirty) return;
  RSpritePath::UpdateVertexBuffer();
  if (bDirty) return;  // no buffer could be made; try again next draw
  if (vecStrip.empty()) {
    iStripBufferSize = iLengthBufferSize = 0;
    return;
  }
  const size_t stripBytes = vecStrip.size() * sizeof(RStripVertex);
  if (Upload(uStripBuffer, vecStrip.data(), stripBytes)) {
    iStripBufferSize = static_cast<int32_t>(stripBytes);
  }
  iLengthBufferSize = static_cast<int32_t>(vecPathLengths.size() * sizeof(float));
  if (!vecPathLengths.empty()) {
    Upload(uLengthBuffer, vecPathLengths.data(), vecPathLengths.size() * sizeof(float));
  }
}

void RSpritePathAdvance::Draw(const RRectF& origin, float scale) {
  if (bRebuild) RebuildGeometry();
  UpdateAlpha();
  UpdateVertexBuffer();
  if (uPositionBuffer == kNoBuffer) return;
  if (bFill) DrawFillOnly(origin, scale);
  if (uStripBuffer == kNoBuffer) return;

  const bool dashed = IsDashed();
  if (dashed) {
    BeginDashedLineProgram(origin, scale);
  } else {
    BeginAntiAliasedLineProgram(origin, scale);
  }
  if (vecStrip.size() >= 4) {
    if (bFade) cLineColor.a = uCurrentAlpha;
    const float width = bZoomIndependentWidth ? fLineWidth : fLineWidth * scale;
    float fringe = std::min(kFringeWidth, width);
    if (dashed || !bPathIsShadow) fringe *= scale;
    float band[4] = {0, 0, width - fringe, width};
    if (bDoubleLine) {
      band[0] = 0.1f;
      band[1] = fringe + 0.1f;
    }
    const auto count = static_cast<int32_t>(vecStrip.size());
    if (dashed) {
      DrawDashedStrip(uStripBuffer, uLengthBuffer, count, band, cLineColor, ptDashedLineSpec.x,
                      ptDashedLineSpec.y);
    } else {
      DrawAntiAliasedStrip(uStripBuffer, count, band, cLineColor);
    }
  }
  if (dashed) {
    EndDashedLineProgram();
  } else {
    EndAntiAliasedLineProgram();
  }
}
