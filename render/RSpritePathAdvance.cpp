#include "render/RSpritePathAdvance.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"

namespace {

constexpr float kEpsilon = 0.000001f;

RPointF Normalised(RPointF v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0) return v;
  return {v.x / length, v.y / length};
}

RPointF Direction(const RPointF& from, const RPointF& to) {
  return Normalised({to.x - from.x, to.y - from.y});
}

// How wide the line is at each point before the mitre.
struct WidthRule {
  bool tapered;
  float lineWidth;
  float startWidth;
  float endWidth;
  float step;
  size_t last;

  float At(size_t i) const {
    if (!tapered) return lineWidth;
    return i == last ? endWidth : startWidth - static_cast<float>(i) * step;
  }
};

// The offset of a point's strip vertices from the point: the unit bisector
// of the normals of the incoming and outgoing directions, times the width
// stretched by the mitre (at most kMitreLimit times).
RPointF MitredOffset(const RPointF& incoming, const RPointF& outgoing, float w) {
  const RPointF inNormal{-incoming.y, incoming.x};
  const RPointF outNormal{-outgoing.y, outgoing.x};
  const RPointF m = Normalised({inNormal.x + outNormal.x, inNormal.y + outNormal.y});
  const float dot = inNormal.x * m.x + inNormal.y * m.y;
  if (std::fabs(dot) >= kEpsilon) w = std::min(RSpritePathAdvance::kMitreLimit * w, w / dot);
  return {m.x * w, m.y * w};
}

// Per-thread working arrays of the strip build, so that rebuilding a path
// allocates nothing once they have grown: the unit segment directions,
// [i] coming into point i and [i + 1] leaving it.
struct StripScratch {
  std::vector<float> dirX, dirY;

  void Resize(size_t points) {
    if (dirX.size() >= points + 1) return;
    dirX.resize(points + 1);
    dirY.resize(points + 1);
  }
};

thread_local StripScratch tScratch;

static_assert(sizeof(RStripVertex) == 3 * sizeof(float), "strip vertices are packed floats");

// The distance values of the two vertices of a point: A on the offset side
// (on the point itself, at the inner edge of the band, for a shadow), B on
// the other side.
struct StripStyle {
  bool shadow;
  float distanceA;
  float distanceB;

  void WritePair(const RPointF& p, const RPointF& offset, RStripVertex* v) const {
    v[0] = shadow ? RStripVertex{p.x, p.y, distanceA}
                  : RStripVertex{p.x + offset.x, p.y + offset.y, distanceA};
    v[1] = {p.x - offset.x, p.y - offset.y, distanceB};
  }
};

#if defined(__SSE2__)
// Four lanes of the scalar steps above. Each lane performs the same IEEE
// operations in the same order as the scalar code (sqrt and division are
// correctly rounded in both), so the results are bit for bit the same.

__m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse) {
  return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

void Normalised4(__m128 x, __m128 y, __m128& ux, __m128& uy) {
  const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)));
  const __m128 zero = _mm_cmpeq_ps(length, _mm_setzero_ps());
  ux = Select(zero, x, _mm_div_ps(x, length));
  uy = Select(zero, y, _mm_div_ps(y, length));
}

// The vertex pairs of two points from their (x, y) pairs and offsets.
void WritePairs2(__m128 points, __m128 offsets, const StripStyle& style, float* out) {
  const __m128 a = style.shadow ? points : _mm_add_ps(points, offsets);  // ax0 ay0 ax1 ay1
  const __m128 b = _mm_sub_ps(points, offsets);                          // bx0 by0 bx1 by1
  const __m128 d =
      _mm_setr_ps(style.distanceA, style.distanceB, style.distanceA, style.distanceB);
  const __m128 low = _mm_unpacklo_ps(d, b);   // dA bx0 dB by0
  const __m128 high = _mm_unpackhi_ps(d, b);  // dA bx1 dB by1
  _mm_storeu_ps(out, _mm_shuffle_ps(a, low, _MM_SHUFFLE(1, 0, 1, 0)));          // ax0 ay0 dA bx0
  _mm_storeu_ps(out + 4, _mm_shuffle_ps(low, a, _MM_SHUFFLE(3, 2, 2, 3)));      // by0 dB ax1 ay1
  _mm_storeu_ps(out + 8, _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 1, 0)));  // dA bx1 by1 dB
}
#endif

// dirX/dirY[k + 1] = the unit direction from p[k] to p[k + 1]; [0] is the
// direction into the first point and [n] the one out of the last.
void SegmentDirections(const RPointF* p, size_t n, bool closed, float* dirX, float* dirY) {
  size_t k = 0;
#if defined(__SSE2__)
  for (; k + 4 < n; k += 4) {
    const __m128 a = _mm_loadu_ps(&p[k].x);      // x0 y0 x1 y1
    const __m128 b = _mm_loadu_ps(&p[k + 2].x);  // x2 y2 x3 y3
    const __m128 c = _mm_loadu_ps(&p[k + 1].x);  // x1 y1 x2 y2
    const __m128 d = _mm_loadu_ps(&p[k + 3].x);  // x3 y3 x4 y4
    const __m128 fromX = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 fromY = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 toX = _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 toY = _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1));
    __m128 ux, uy;
    Normalised4(_mm_sub_ps(toX, fromX), _mm_sub_ps(toY, fromY), ux, uy);
    _mm_storeu_ps(dirX + k + 1, ux);
    _mm_storeu_ps(dirY + k + 1, uy);
  }
#endif
  for (; k + 1 < n; ++k) {
    const RPointF u = Direction(p[k], p[k + 1]);
    dirX[k + 1] = u.x;
    dirY[k + 1] = u.y;
  }
  // Computed from the points themselves, not copied: a closed path's end
  // points compare equal but may differ in the sign of a zero.
  const RPointF first = closed ? Direction(p[n - 2], p[0]) : Direction(p[0], p[1]);
  const RPointF last = closed ? Direction(p[n - 1], p[1]) : Direction(p[n - 2], p[n - 1]);
  dirX[0] = first.x;
  dirY[0] = first.y;
  dirX[n] = last.x;
  dirY[n] = last.y;
}

#if defined(__SSE2__)
// MitredOffset for the four points i .. i + 3, none of them the last.
class MitreLanes {
 public:
  explicit MitreLanes(const WidthRule& width)
      : tapered_(width.tapered),
        step_(_mm_set1_ps(width.step)),
        start_(_mm_set1_ps(width.startWidth)),
        lineWidth_(_mm_set1_ps(width.lineWidth)) {}

  void Offsets(const float* dirX, const float* dirY, size_t i, __m128& offX,
               __m128& offY) const {
    const __m128 inNormalX = _mm_xor_ps(_mm_loadu_ps(dirY + i), sign_);
    const __m128 inNormalY = _mm_loadu_ps(dirX + i);
    const __m128 outNormalX = _mm_xor_ps(_mm_loadu_ps(dirY + i + 1), sign_);
    const __m128 outNormalY = _mm_loadu_ps(dirX + i + 1);
    __m128 mx, my;
    Normalised4(_mm_add_ps(inNormalX, outNormalX), _mm_add_ps(inNormalY, outNormalY), mx, my);
    __m128 w = lineWidth_;
    if (tapered_) {
      const auto index = static_cast<int32_t>(i);
      const __m128 at = _mm_cvtepi32_ps(_mm_setr_epi32(index, index + 1, index + 2, index + 3));
      w = _mm_sub_ps(start_, _mm_mul_ps(at, step_));
    }
    const __m128 dot = _mm_add_ps(_mm_mul_ps(inNormalX, mx), _mm_mul_ps(inNormalY, my));
    const __m128 mitred = _mm_cmpge_ps(_mm_andnot_ps(sign_, dot), epsilon_);
    // minps(q, l) is (q < l ? q : l), as std::min(l, q).
    w = Select(mitred, _mm_min_ps(_mm_div_ps(w, dot), _mm_mul_ps(limit_, w)), w);
    offX = _mm_mul_ps(mx, w);
    offY = _mm_mul_ps(my, w);
  }

 private:
  const __m128 sign_ = _mm_set1_ps(-0.0f);
  const __m128 epsilon_ = _mm_set1_ps(kEpsilon);
  const __m128 limit_ = _mm_set1_ps(RSpritePathAdvance::kMitreLimit);
  bool tapered_;
  __m128 step_, start_, lineWidth_;
};
#endif

// Two vertices per point, offset from it along the mitred normal.
void WriteStrip(const RPointF* p, size_t n, const float* dirX, const float* dirY,
                const WidthRule& width, const StripStyle& style, RStripVertex* strip) {
  size_t i = 0;
#if defined(__SSE2__)
  // Lanes never reach the last point (its own width rule), and indices stay
  // exact as 32-bit integers.
  if (n < (size_t{1} << 30)) {
    const MitreLanes lanes(width);
    for (; i + 4 < n; i += 4) {
      __m128 offX, offY;
      lanes.Offsets(dirX, dirY, i, offX, offY);
      float* out = &strip[2 * i].x;
      WritePairs2(_mm_loadu_ps(&p[i].x), _mm_unpacklo_ps(offX, offY), style, out);
      WritePairs2(_mm_loadu_ps(&p[i + 2].x), _mm_unpackhi_ps(offX, offY), style, out + 12);
    }
  }
#endif
  for (; i < n; ++i) {
    const RPointF offset =
        MitredOffset({dirX[i], dirY[i]}, {dirX[i + 1], dirY[i + 1]}, width.At(i));
    style.WritePair(p[i], offset, &strip[2 * i]);
  }
}

// The running length along the path, twice per point; none unless dashed.
void WritePathLengths(const std::vector<RPointF>& p, bool dashed, std::vector<float>& lengths) {
  if (!dashed) {
    lengths.clear();
    return;
  }
  const size_t n = p.size();
  lengths.resize(2 * n);
  float length = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    lengths[2 * i] = lengths[2 * i + 1] = length;
  }
}

}  // namespace

RSpritePathAdvance::RSpritePathAdvance() { ClearPath(true); }

const std::vector<RStripVertex>& RSpritePathAdvance::GetStripVertices() const {
  static const std::vector<RStripVertex> none;
  return strip_ ? strip_->vertices : none;
}

const std::vector<float>& RSpritePathAdvance::GetPathLengths() const {
  static const std::vector<float> none;
  return strip_ ? strip_->lengths : none;
}

RSpritePathAdvance::Strip& RSpritePathAdvance::OwnStrip() {
  if (!strip_) strip_ = std::make_unique<Strip>();
  return *strip_;
}

void RSpritePathAdvance::AdoptStripBuffers(uint32_t strip, uint32_t lengths) {
  OwnStrip().uStripBuffer = strip;
  strip_->uLengthBuffer = lengths;
}

RSpritePathAdvance::RSpritePathAdvance(const RSpritePathAdvance& other) : RSpritePathAdvance() {
  Assign(other);
}

RSpritePathAdvance& RSpritePathAdvance::operator=(const RSpritePathAdvance& other) {
  return Assign(other);
}

RSpritePathAdvance::~RSpritePathAdvance() {
  if (strip_) {
    QueueVertexBufferForDeletion(strip_->uStripBuffer);
    QueueVertexBufferForDeletion(strip_->uLengthBuffer);
  }
  strip_.reset();
  fLineWidthS = fLineWidthE = -1.0f;
  bPathIsShadow = bDoubleLine = false;
  RSpritePath::Clear(true);
}

RSpritePathAdvance& RSpritePathAdvance::Assign(const RSpritePathAdvance& other) {
  if (&other == this) return *this;
  if (other.strip_) {
    // The data only: the buffers stay with their sprite.
    Strip& strip = OwnStrip();
    strip.vertices = other.strip_->vertices;
    strip.lengths = other.strip_->lengths;
  } else if (strip_) {
    strip_->vertices.clear();
    strip_->lengths.clear();
  }
  ptDashedLineSpec = other.ptDashedLineSpec;
  fLineWidthS = other.fLineWidthS;
  fLineWidthE = other.fLineWidthE;
  bPathIsShadow = other.bPathIsShadow;
  bDoubleLine = other.bDoubleLine;
  bZoomIndependentWidth = other.bZoomIndependentWidth;
  RSpritePath::Assign(other);
  return *this;
}

void RSpritePathAdvance::ReleaseDrawing() {
  QueueVertexBufferForDeletion(uPositionBuffer);
  uPositionBuffer = kNoBuffer;
  iPositionBufferSize = 0;
  bDirty = true;
  if (!strip_) return;
  QueueVertexBufferForDeletion(strip_->uStripBuffer);
  QueueVertexBufferForDeletion(strip_->uLengthBuffer);
  if (!strip_->vertices.empty()) bRebuild = true;
  strip_.reset();
}

void RSpritePathAdvance::TakeWaitingState(bool visible, uint8_t fades) {
  if (!visible) SetVisible(false);
  if (fades >= 1) SetFade(false);
  if (fades == 2) SetFade(true);
  tFadeTime = 0;
}

void RSpritePathAdvance::SkipFadeIn() {
  if (!bFade) return;
  uCurrentAlpha = IsVisible() ? GetAlpha() : 0;
  cLineColor.a = cFillColor.a = uCurrentAlpha;
}

void RSpritePathAdvance::ClearPath(bool resetFlags) {
  if (strip_) {
    strip_->vertices.clear();
    strip_->lengths.clear();
  }
  ptDashedLineSpec = {0, 0};
  fLineWidthS = fLineWidthE = -1.0f;
  if (resetFlags) bPathIsShadow = bDoubleLine = false;
  RSpritePath::Clear(resetFlags);
}

void RSpritePathAdvance::RebuildGeometry() {
  UpdateBounds();
  bRebuild = false;
  ++uPointsStamp;
  const std::vector<RPointF>& p = vecPoints;
  const size_t n = p.size();
  if (n < 2) {
    if (strip_) {
      strip_->vertices.clear();
      strip_->lengths.clear();
    }
    return;
  }

  const bool closed = p[0] == p[n - 1];
  const bool tapered = IsTapered();
  const WidthRule width{tapered,
                        fLineWidth,
                        fLineWidthS,
                        fLineWidthE,
                        tapered ? (fLineWidthS - fLineWidthE) / static_cast<float>(n - 1) : 0,
                        n - 1};

  const float fringe = kFringeWidth;
  const float inner = fLineWidth > fringe ? fLineWidth - fringe : 0;
  const StripStyle style{bPathIsShadow, bPathIsShadow ? inner : -fLineWidth, fLineWidth};

  // Each segment is normalised once and shared by the points at its ends;
  // the strip is written in place, its storage kept from the last build.
  StripScratch& scratch = tScratch;
  scratch.Resize(n);
  SegmentDirections(p.data(), n, closed, scratch.dirX.data(), scratch.dirY.data());
  Strip& strip = OwnStrip();
  strip.vertices.resize(2 * n);
  WriteStrip(p.data(), n, scratch.dirX.data(), scratch.dirY.data(), width, style,
             strip.vertices.data());
  WritePathLengths(p, IsDashed(), strip.lengths);
}

void RSpritePathAdvance::BuildOutline(std::vector<RPointF>& points) {
  const bool tapered = IsTapered();
  const float widthS = fLineWidthS, widthE = fLineWidthE;
  if (tapered) {
    fLineWidthS *= 0.25f;
    fLineWidthE *= 0.25f;
  }
  RebuildGeometry();
  const std::vector<RStripVertex>& strip = GetStripVertices();
  if (strip.size() >= 4) {
    const size_t k = (strip.size() & ~static_cast<size_t>(1)) / 2;
    points.assign(2 * k, RPointF{});
    for (size_t j = 0; j < k; ++j) {
      const RStripVertex& a = strip[2 * j];
      const RStripVertex& b = strip[2 * j + 1];
      points[j] = {a.x, a.y};
      points[2 * k - 1 - j] = {b.x, b.y};
    }
  }
  if (tapered) {
    fLineWidthS = widthS;
    fLineWidthE = widthE;
    RebuildGeometry();
  }
}

void RSpritePathAdvance::BuildSvgPathData(float top, float left, float scale,
                                          std::u16string& text) {
  std::vector<RPointF> outline;
  BuildOutline(outline);
  text.clear();
  if (outline.empty()) return;
  auto number = [](float value) { return RStringUtils::DoubleToWString(value); };
  const RPointF& first = outline.front();
  text = u"M" + number(first.x / scale + left) + u" " + number(first.y / scale + top);
  for (const RPointF& p : outline) {
    text += u" L" + number(p.x / scale + left) + u" " + number(p.y / scale + top);
  }
  text += u" Z";
}

RXMLTag* RSpritePathAdvance::SaveXml(bool withPoints) const {
  RXMLTag* tag = RSpritePath::SaveXml(withPoints);
  tag->SetAttributeFloat(u"fLineWidthS", fLineWidthS);
  tag->SetAttributeFloat(u"fLineWidthE", fLineWidthE);
  tag->SetAttributePoint(u"ptDashedLineSpec", ptDashedLineSpec.x, ptDashedLineSpec.y);
  tag->SetAttributeBool(u"bPathIsShadow", bPathIsShadow);
  tag->SetAttributeBool(u"bDoubleLine", bDoubleLine);
  return tag;
}

bool RSpritePathAdvance::LoadXml(const RXMLTag* tag, bool withPoints) {
  if (!RSpritePath::LoadXml(tag, withPoints)) return false;
  // Absent widths mean "not tapered": 0 would taper the line to nothing.
  fLineWidthS = tag->GetAttributeFloat(u"fLineWidthS", -1.0f);
  fLineWidthE = tag->GetAttributeFloat(u"fLineWidthE", -1.0f);
  const RXMLTag::Point dash = tag->GetAttributePoint(u"ptDashedLineSpec", {0, 0});
  ptDashedLineSpec = {dash[0], dash[1]};
  bPathIsShadow = tag->GetAttributeBool(u"bPathIsShadow", false);
  bDoubleLine = tag->GetAttributeBool(u"bDoubleLine", false);
  return true;
}

void RSpritePathAdvance::ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) {
  const uint32_t before = parent ? parent->GetChildCount() : 0;
  RSpritePath::ExportSvg(origin, scale, parent);
  if (!IsDashed() || !parent || parent->GetChildCount() == before) return;
  parent->GetLastChild()->SetAttribute(
      u"stroke-dasharray", FloatToWString(ptDashedLineSpec.x / scale) + u" " +
                               FloatToWString(ptDashedLineSpec.y / scale));
}

void RSpritePathAdvance::ExportOutlinePdf(const RRectF& origin, float scale,
                                          RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) {
  std::vector<RPointF> outline;
  BuildOutline(outline);
  DrawPdfPoints(origin, scale, cache, doc, page, outline, true);
}
