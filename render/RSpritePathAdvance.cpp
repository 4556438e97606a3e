#include "render/RSpritePathAdvance.h"

#include <algorithm>
#include <cmath>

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

RPointF NormalOf(const RPointF& direction) { return {-direction.y, direction.x}; }

}  // namespace

RSpritePathAdvance::RSpritePathAdvance() { ClearPath(true); }

RSpritePathAdvance::RSpritePathAdvance(const RSpritePathAdvance& other) : RSpritePathAdvance() {
  Assign(other);
}

RSpritePathAdvance& RSpritePathAdvance::operator=(const RSpritePathAdvance& other) {
  return Assign(other);
}

RSpritePathAdvance::~RSpritePathAdvance() {
  QueueVertexBufferForDeletion(uStripBuffer);
  QueueVertexBufferForDeletion(uLengthBuffer);
  uStripBuffer = uLengthBuffer = kNoBuffer;
  iStripBufferSize = iLengthBufferSize = 0;
  vecStrip.clear();
  vecPathLengths.clear();
  fLineWidthS = fLineWidthE = -1.0f;
  bPathIsShadow = bDoubleLine = false;
  RSpritePath::Clear(true);
}

RSpritePathAdvance& RSpritePathAdvance::Assign(const RSpritePathAdvance& other) {
  if (&other == this) return *this;
  vecStrip = other.vecStrip;
  vecPathLengths = other.vecPathLengths;
  ptDashedLineSpec = other.ptDashedLineSpec;
  fLineWidthS = other.fLineWidthS;
  fLineWidthE = other.fLineWidthE;
  bPathIsShadow = other.bPathIsShadow;
  bDoubleLine = other.bDoubleLine;
  bZoomIndependentWidth = other.bZoomIndependentWidth;
  RSpritePath::Assign(other);
  return *this;
}

void RSpritePathAdvance::ClearPath(bool resetFlags) {
  vecStrip.clear();
  vecPathLengths.clear();
  ptDashedLineSpec = {0, 0};
  fLineWidthS = fLineWidthE = -1.0f;
  if (resetFlags) bPathIsShadow = bDoubleLine = false;
  RSpritePath::Clear(resetFlags);
}

void RSpritePathAdvance::RebuildGeometry() {
  UpdateBounds();
  bRebuild = false;
  vecStrip.clear();
  vecPathLengths.clear();
  const std::vector<RPointF>& p = vecPoints;
  const size_t n = p.size();
  if (n < 2) return;

  const bool closed = p[0] == p[n - 1];
  const bool dashed = IsDashed();
  const bool tapered = IsTapered();
  const float step = tapered ? (fLineWidthS - fLineWidthE) / static_cast<float>(n - 1) : 0;
  const float lineWidth = fLineWidth;
  const float inner = lineWidth > kFringeWidth ? lineWidth - kFringeWidth : 0;
  float length = 0;
  vecStrip.reserve(2 * n);
  if (dashed) vecPathLengths.reserve(2 * n);

  RPointF incoming = closed ? Direction(p[n - 2], p[0]) : Direction(p[0], p[1]);
  for (size_t i = 0; i < n; ++i) {
    RPointF outgoing;
    if (i + 1 < n) {
      outgoing = Direction(p[i], p[i + 1]);
    } else {
      outgoing = closed ? Direction(p[n - 1], p[1]) : Direction(p[n - 2], p[n - 1]);
    }
    const RPointF inNormal = NormalOf(incoming);
    const RPointF outNormal = NormalOf(outgoing);
    const RPointF m = Normalised({inNormal.x + outNormal.x, inNormal.y + outNormal.y});

    float w = lineWidth;
    if (tapered) w = (i == n - 1) ? fLineWidthE : fLineWidthS - static_cast<float>(i) * step;
    const float dot = inNormal.x * m.x + inNormal.y * m.y;
    if (std::fabs(dot) >= kEpsilon) w = std::min(kMitreLimit * w, w / dot);

    if (bPathIsShadow) {
      vecStrip.push_back({p[i].x, p[i].y, inner});
    } else {
      vecStrip.push_back({p[i].x + m.x * w, p[i].y + m.y * w, -lineWidth});
    }
    vecStrip.push_back({p[i].x - m.x * w, p[i].y - m.y * w, lineWidth});

    if (dashed) {
      if (i > 0) length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
      vecPathLengths.push_back(length);
      vecPathLengths.push_back(length);
    }
    incoming = outgoing;
  }
}

void RSpritePathAdvance::BuildOutline(std::vector<RPointF>& points) {
  const bool tapered = IsTapered();
  const float widthS = fLineWidthS, widthE = fLineWidthE;
  if (tapered) {
    fLineWidthS *= 0.25f;
    fLineWidthE *= 0.25f;
  }
  RebuildGeometry();
  if (vecStrip.size() >= 4) {
    const size_t k = (vecStrip.size() & ~static_cast<size_t>(1)) / 2;
    points.assign(2 * k, RPointF{});
    for (size_t j = 0; j < k; ++j) {
      const RStripVertex& a = vecStrip[2 * j];
      const RStripVertex& b = vecStrip[2 * j + 1];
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
