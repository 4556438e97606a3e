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

// The clip rectangle bounds what reaches the screen only while the scissor
// test (whose box SetClipRect sets from it) is on: otherwise nothing is
// left out.
bool ClipBoundsOutput() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

// A long strip mostly outside the clip (a line that crosses the view) is
// drawn from its first to its last segment that meets the clip: the
// segments left out lie wholly outside it, so the pixels are the same and
// the driver does not walk hundreds of vertices for a few on screen. False
// when no segment meets the clip.
constexpr size_t kRangedStripVertices = 64;

bool VisibleStripRange(const std::vector<RStripVertex>& strip, const RRectF& origin, float scale,
                       int32_t& first, int32_t& count) {
  first = 0;
  count = static_cast<int32_t>(strip.size());
  if (strip.size() < kRangedStripVertices || scale <= 0 || !ClipBoundsOutput()) return true;
  const RRectF clip = GetCurrentClipRect();
  // In the strip's own units, a pixel wider all round for rounding.
  const float left = (clip.left - origin.left - 1) * scale;
  const float right = (clip.right - origin.left + 1) * scale;
  const float top = (clip.top - origin.top - 1) * scale;
  const float bottom = (clip.bottom - origin.top + 1) * scale;
  const size_t segments = strip.size() / 2 - 1;
  size_t low = segments, high = 0;
  for (size_t k = 0; k < segments; ++k) {
    const RStripVertex* v = &strip[2 * k];
    const float minX = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x));
    const float maxX = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
    const float minY = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y));
    const float maxY = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
    if (maxX < left || minX > right || maxY < top || minY > bottom) continue;
    low = std::min(low, k);
    high = k;
  }
  if (low > high) return false;
  first = static_cast<int32_t>(2 * low);
  count = static_cast<int32_t>(2 * (high - low) + 4);
  return true;
}

}  // namespace

void RSpritePathAdvance::UpdateVertexBuffer() {
  if (!bDirty) return;
  RSpritePath::UpdateVertexBuffer();
  if (bDirty) return;  // no buffer could be made; try again next draw
  const std::vector<RStripVertex>& strip = GetStripVertices();
  if (strip.empty()) {
    iStripBufferSize = iLengthBufferSize = 0;
    return;
  }
  const size_t stripBytes = strip.size() * sizeof(RStripVertex);
  if (Upload(uStripBuffer, strip.data(), stripBytes)) {
    iStripBufferSize = static_cast<int32_t>(stripBytes);
  }
  const std::vector<float>& lengths = GetPathLengths();
  iLengthBufferSize = static_cast<int32_t>(lengths.size() * sizeof(float));
  if (!lengths.empty()) {
    Upload(uLengthBuffer, lengths.data(), lengths.size() * sizeof(float));
  }
}

// The points' bounds grown by the widest mitre meet the clip: a sprite of a
// drawn control that lies wholly outside the view (the far end of a line
// that crosses it) costs no draw call.
bool RSpritePathAdvance::MeetsClip(const RRectF& origin, float scale) const {
  if (scale <= 0 || vecPoints.empty() || !ClipBoundsOutput()) return true;
  const float widest = std::max({fLineWidth, fLineWidthS, fLineWidthE, 0.0f});
  const float margin = kMitreLimit * widest + kFringeWidth;
  const RRectF clip = GetCurrentClipRect();
  return origin.left + (fMinX - margin) / scale <= clip.right + 1 &&
         origin.left + (fMaxX + margin) / scale >= clip.left - 1 &&
         origin.top + (fMinY - margin) / scale <= clip.bottom + 1 &&
         origin.top + (fMaxY + margin) / scale >= clip.top - 1;
}

void RSpritePathAdvance::Draw(const RRectF& origin, float scale) {
  if (bRebuild) RebuildGeometry();
  UpdateAlpha();
  if (!MeetsClip(origin, scale)) return;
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
  int32_t first = 0, count = 0;
  const std::vector<RStripVertex>& strip = GetStripVertices();
  if (strip.size() >= 4 && VisibleStripRange(strip, origin, scale, first, count)) {
    if (bFade) cLineColor.a = uCurrentAlpha;
    const float width = bZoomIndependentWidth ? fLineWidth : fLineWidth * scale;
    float fringe = std::min(kFringeWidth, width);
    if (dashed || !bPathIsShadow) fringe *= scale;
    float band[4] = {0, 0, width - fringe, width};
    if (bDoubleLine) {
      band[0] = 0.1f;
      band[1] = fringe + 0.1f;
    }
    if (dashed) {
      DrawDashedStrip(uStripBuffer, uLengthBuffer, count, band, cLineColor, ptDashedLineSpec.x,
                      ptDashedLineSpec.y, first);
    } else {
      DrawAntiAliasedStrip(uStripBuffer, count, band, cLineColor, first);
    }
  }
  if (dashed) {
    EndDashedLineProgram();
  } else {
    EndAntiAliasedLineProgram();
  }
}
