// Drawing of the anti-aliased path (main thread): one triangle strip with a
// signed distance per vertex, through the line or the dashed-line program.
#include <algorithm>
#include <cmath>
#include <memory>

#include "render/RFlatBatch.h"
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
  // The sides of the clip that both vertices of a point lie beyond: a
  // segment's four vertices all lie beyond one side (its bounds miss the
  // clip) when its two points share such a side. The walk goes in from both
  // ends to the first segment that meets the clip; along a run of points
  // beyond one side (a line coming from afar) only that side is tested.
  auto beyond = [&](size_t k) {
    const RStripVertex& a = strip[2 * k];
    const RStripVertex& b = strip[2 * k + 1];
    return (a.x < left && b.x < left ? 1u : 0u) | (a.x > right && b.x > right ? 2u : 0u) |
           (a.y < top && b.y < top ? 4u : 0u) | (a.y > bottom && b.y > bottom ? 8u : 0u);
  };
  // Side bit 1, 2, 4, 8 as "sign * coordinate < limit" (negation is exact).
  struct Side {
    float RStripVertex::*coordinate;
    float sign;
    float limit;
  };
  const Side sides[4] = {{&RStripVertex::x, 1, left},
                         {&RStripVertex::x, -1, -right},
                         {&RStripVertex::y, 1, top},
                         {&RStripVertex::y, -1, -bottom}};
  auto beyondSide = [&](size_t k, const Side& side) {
    const float a = strip[2 * k].*side.coordinate * side.sign;
    const float b = strip[2 * k + 1].*side.coordinate * side.sign;
    return a < side.limit && b < side.limit;
  };
  auto sideOf = [&](uint32_t shared) -> const Side& {
    return sides[__builtin_ctz(shared)];
  };
  const size_t segments = strip.size() / 2 - 1;
  size_t low = 0;
  uint32_t start = beyond(0);
  while (low < segments) {
    const uint32_t end = beyond(low + 1);
    const uint32_t shared = start & end;
    if (shared == 0) break;
    // Segment low lies outside, and so does each next one whose far point
    // stays beyond the same side.
    const Side& side = sideOf(shared);
    size_t k = low + 1;
    while (k < segments && beyondSide(k + 1, side)) ++k;
    start = k == low + 1 ? end : beyond(k);
    low = k;
  }
  if (low == segments) return false;
  size_t high = segments - 1;
  uint32_t end = beyond(segments);
  while (high > low) {
    const uint32_t begin = beyond(high);
    const uint32_t shared = begin & end;
    if (shared == 0) break;
    const Side& side = sideOf(shared);
    size_t k = high;
    while (k > low + 1 && beyondSide(k - 1, side)) --k;
    end = k == high ? begin : beyond(k);
    high = k - 1;
  }
  first = static_cast<int32_t>(2 * low);
  count = static_cast<int32_t>(2 * (high - low) + 4);
  return true;
}

}  // namespace

void RSpritePathAdvance::UpdateVertexBuffer() {
  if (!bDirty) return;
  RSpritePath::UpdateVertexBuffer();
  if (bDirty) return;  // no buffer could be made; try again next draw
  if (!strip_) return;
  Strip& own = *strip_;
  const std::vector<RStripVertex>& strip = own.vertices;
  if (strip.empty()) {
    own.iStripBufferSize = own.iLengthBufferSize = 0;
    return;
  }
  const size_t stripBytes = strip.size() * sizeof(RStripVertex);
  if (Upload(own.uStripBuffer, strip.data(), stripBytes)) {
    own.iStripBufferSize = static_cast<int32_t>(stripBytes);
  }
  const std::vector<float>& lengths = own.lengths;
  own.iLengthBufferSize = static_cast<int32_t>(lengths.size() * sizeof(float));
  if (!lengths.empty()) {
    Upload(own.uLengthBuffer, lengths.data(), lengths.size() * sizeof(float));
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

namespace {

constexpr int kFarBandsPerOctave = 5;
constexpr float kFarPointsTolerance = 0.25f;

}  // namespace

const std::vector<RPointF>& RSpritePathAdvance::GetFarPoints(float scale) {
  // Two points or fewer thin to themselves: most lines of a map are
  // straight, and keep nothing for the far view.
  if (vecPoints.size() <= 2) {
    DropFarPoints();
    return GetPoints();
  }
  const int32_t band = FarBandOf(scale);
  if (strip_ && strip_->farBand == band && strip_->farStamp == uPointsStamp &&
      strip_->farCount == vecPoints.size() && strip_->farSource == vecPoints.data())
    return strip_->farPoints;
  Strip& far = OwnStrip();
  far.farStamp = uPointsStamp;
  far.farBand = band;
  far.farCount = vecPoints.size();
  far.farSource = vecPoints.data();
  ThinForFarBand(vecPoints.data(), GetDrawnPointCount(), band, far.farPoints);
  return far.farPoints;
}

int32_t RSpritePathAdvance::FarBandOf(float scale) {
  return scale > 0 ? static_cast<int32_t>(std::floor(std::log2(scale) * kFarBandsPerOctave)) : 0;
}

void RSpritePathAdvance::ThinForFarBand(const RPointF* points, size_t count, int32_t band,
                                        std::vector<RPointF>& out) {
  // Thinned for the nearest scale of the band, where a point unit is
  // largest on screen: at every scale of the band it stays within the
  // tolerance.
  const float nearest = std::exp2(static_cast<float>(band) / kFarBandsPerOctave);
  RFlatBatch::ThinPolyline(points, count, kFarPointsTolerance * nearest, out);
  out.shrink_to_fit();
}

size_t RSpritePathAdvance::GetFarPointsBytes() const {
  if (!strip_ || strip_->farBand == kNoFarBand) return 0;
  // The thinned points' share of the record, and what they hold.
  return sizeof(Strip::farStamp) + sizeof(Strip::farBand) + sizeof(Strip::farCount) +
         sizeof(Strip::farSource) + sizeof(Strip::farPoints) +
         strip_->farPoints.capacity() * sizeof(RPointF);
}

void RSpritePathAdvance::DropFarPoints() {
  if (!strip_ || strip_->farBand == kNoFarBand) return;
  strip_->farBand = kNoFarBand;
  strip_->farSource = nullptr;
  std::vector<RPointF>().swap(strip_->farPoints);
}

void RSpritePathAdvance::Draw(const RRectF& origin, float scale) {
  // Near again: the far view's thinned points are not needed.
  DropFarPoints();
  if (bRebuild) RebuildGeometry();
  UpdateAlpha();
  if (!MeetsClip(origin, scale)) return;
  UpdateVertexBuffer();
  if (uPositionBuffer == kNoBuffer) return;
  if (bFill) DrawFillOnly(origin, scale);
  if (!strip_ || strip_->uStripBuffer == kNoBuffer) return;

  // No segment meets the clip: no program set-up either.
  int32_t first = 0, count = 0;
  const std::vector<RStripVertex>& strip = GetStripVertices();
  if (strip.size() < 4 || !VisibleStripRange(strip, origin, scale, first, count)) return;

  const bool dashed = IsDashed();
  if (dashed) {
    BeginDashedLineProgram(origin, scale);
  } else {
    BeginAntiAliasedLineProgram(origin, scale);
  }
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
    DrawDashedStrip(strip_->uStripBuffer, strip_->uLengthBuffer, count, band, cLineColor,
                    ptDashedLineSpec.x, ptDashedLineSpec.y, first);
  } else {
    DrawAntiAliasedStrip(strip_->uStripBuffer, count, band, cLineColor, first);
  }
  if (dashed) {
    EndDashedLineProgram();
  } else {
    EndAntiAliasedLineProgram();
  }
}
