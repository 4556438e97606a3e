/*
 * Keeps a sprite made of points: appends shapes to the point list, derives position and size from
 * it, and moves, scales, saves and loads it. The shape builders hand the writable list to
 * RShapeBuilders for the geometry and then mark the path. Marking only sets bRebuild and raises
 * uPointsStamp; fX, fY, fWidth and fHeight stay old until RebuildGeometry runs UpdateBounds. Moves
 * and scales start from those stored bounds, so a path that was just built needs its rebuild
 * first. Alpha changes end in the alpha bytes of both the line and the fill colour.
 */
#include "render/RSpritePath.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/RXMLTag.h"
#include "render/RShapeBuilders.h"

namespace {

// Serves two tests: a corner radius this close to 0 gives the sharp shape, and a cross product
// this close to 0 counts as points in one line.
constexpr float kEpsilon = 0.000001f;

// Plain decimal without padding, so index 12 gives "p12". LoadXml looks points up by this name, so
// it must match the names SaveXml writes.
std::u16string PointAttributeName(size_t index) {
  std::u16string name = u"p";
  for (char c : std::to_string(index)) name += static_cast<char16_t>(c);
  return name;
}

}  // namespace

// The copy constructor runs this one first, so Assign works on a fully set up object.
RSpritePath::RSpritePath() {
  fX = fY = kUnsetPosition;
  fWidth = fHeight = 0;
  bDirty = true;
  bPathFlag = false;
}

RSpritePath::RSpritePath(const RSpritePath& other) : RSpritePath() { Assign(other); }

RSpritePath& RSpritePath::operator=(const RSpritePath& other) { return Assign(other); }

RSpritePath::~RSpritePath() {
  fX = fY = kUnsetPosition;
  fWidth = fHeight = 0;
  bPathFlag = bDrawLine = bFill = false;
  vecPoints.clear();
  UpdateBounds();
  bRebuild = false;
}

RSpritePath& RSpritePath::Assign(const RSpritePath& other) {
  if (&other == this) return *this;
  bDrawLine = other.bDrawLine;
  bFill = other.bFill;
  fLineWidth = other.fLineWidth;
  bPathOption = other.bPathOption;
  vecPoints = other.vecPoints;
  fMinX = other.fMinX;
  fMaxX = other.fMaxX;
  fMinY = other.fMinY;
  fMaxY = other.fMaxY;
  cLineColor = other.cLineColor;
  cFillColor = other.cFillColor;
  bRebuild = other.bRebuild;
  // The stamp is raised, not copied: anything made from this path's former points then finds a
  // different stamp, whatever the other path's stamp was.
  ++uPointsStamp;
  RSprite::Assign(other);
  return *this;
}

// ---- Bounds and geometry ----

void RSpritePath::UpdateBounds() {
  // A single point has no extent, so it is treated like an empty list: position and size become 0,
  // not the point's own place. The sprite turns dirty only if something changed, and fMinX to
  // fMaxY keep their old values.
  if (vecPoints.size() < 2) {
    if (fX != 0 || fY != 0 || fWidth != 0 || fHeight != 0) bDirty = true;
    fX = fY = fWidth = fHeight = 0;
    return;
  }
  float minX = vecPoints[0].x, maxX = minX;
  float minY = vecPoints[0].y, maxY = minY;
#if defined(__SSE2__)
  // x and y side by side in one register, point after point in order:
  // minps(p, m) is (p < m ? p : m) like std::min(m, p), and maxps likewise.
  __m128 lowest = _mm_setr_ps(minX, minY, 0, 0), highest = lowest;
  for (const RPointF& p : vecPoints) {
    // Loads 8 bytes, so RPointF must stay two adjacent floats, x then y. This load needs no
    // alignment, and the two upper lanes are 0 and never read.
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
    // The order of the operands matters for NaN: the instruction returns its second operand when
    // the comparison fails, so a NaN coordinate leaves the running value alone, just as the
    // std::min branch does.
    lowest = _mm_min_ps(xy, lowest);
    highest = _mm_max_ps(xy, highest);
  }
  // _mm_store_ps requires a 16-byte aligned target.
  alignas(16) float low[4], high[4];
  _mm_store_ps(low, lowest);
  _mm_store_ps(high, highest);
  minX = low[0];
  minY = low[1];
  maxX = high[0];
  maxY = high[1];
#else
  for (const RPointF& p : vecPoints) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
#endif
  fMinX = minX;
  fMaxX = maxX;
  fMinY = minY;
  fMaxY = maxY;
  fX = fMinX;
  fY = fMinY;
  // A straight line would otherwise have no thickness. Points (10, 0) and (10, 50) with line width
  // 4 give fMaxX 14, so the size is 4 by 50. The box grows only to the right and downward; the
  // position stays at the smallest point.
  if (fLineWidth > fMaxX - fMinX) fMaxX = fMinX + fLineWidth;
  if (fLineWidth > fMaxY - fMinY) fMaxY = fMinY + fLineWidth;
  fWidth = fMaxX - fMinX;
  fHeight = fMaxY - fMinY;
  bDirty = true;
}

// The order in which points were edited doesn't matter here, since the bounds are read afresh from
// the whole list. The stamp rises even if the points are the same as before.
void RSpritePath::RebuildGeometry() {
  UpdateBounds();
  bRebuild = false;
  ++uPointsStamp;
}

void RSpritePath::SetPositionPoint(const RPointF& point) { SetPosition(point.x, point.y); }

// Turns the target into a distance from the stored position: with fX 10, asking for x 30 moves the
// points by 20. If points were added since the last rebuild, fX is stale and so is the distance.
void RSpritePath::SetPosition(float x, float y) { MoveBy(x - fX, y - fY); }

void RSpritePath::MoveBy(float dx, float dy) {
  // Edit gives write access to a list that may be shared with other paths, so points must be
  // changed through it.
  for (RPointF& p : vecPoints.Edit()) {
    p.x += dx;
    p.y += dy;
  }
  fMinX += dx;
  fMaxX += dx;
  fMinY += dy;
  fMaxY += dy;
  if (fX != fMinX || fY != fMinY) {
    fX = fMinX;
    fY = fMinY;
    bDirty = true;
  }
  // Takes the bounds again from the moved points, which also applies the line width minimum and
  // raises the stamp.
  RebuildGeometry();
}

// Passing the current height makes the vertical factor 1. If either stored side is 0 or less,
// SetSize only stores the numbers and no point moves.
void RSpritePath::SetWidth(float width) { SetSize(width, fHeight); }

void RSpritePath::SetHeight(float height) { SetSize(fWidth, height); }

void RSpritePath::SetSize(float width, float height) {
  const bool changed = width != fWidth || height != fHeight;
  // Guards the divisions below. The size stored here is provisional: the points don't change, and
  // the next UpdateBounds replaces it with what they give.
  if (fWidth <= 0 || fHeight <= 0) {
    fWidth = width;
    fHeight = height;
    if (changed) bDirty = true;
    return;
  }
  const float sx = width / fWidth;
  const float sy = height / fHeight;
  bool first = true;
  for (RPointF& p : vecPoints.Edit()) {
    // Scales about the stored position, which therefore stays put. With fX 10 and fWidth 20, a new
    // width of 40 gives factor 2: a point at x 30 goes to 50, and one at 10 stays at 10.
    p.x = sx * (p.x - fX) + fX;
    p.y = sy * (p.y - fY) + fY;
    // The maximum restarts at the first point; carrying on from the old one would keep it too
    // large when the path shrinks.
    fMaxX = first ? p.x : std::max(fMaxX, p.x);
    fMaxY = first ? p.y : std::max(fMaxY, p.y);
    first = false;
  }
  fWidth = width;
  fHeight = height;
  if (changed) bDirty = true;
  // The rebuild has the last word on the size, so a width below fLineWidth doesn't hold: asking
  // for 2 with line width 4 ends with fWidth 4.
  RebuildGeometry();
}

void RSpritePath::SetRect(const RRectF& rect) {
  // Moves first; the scaling that follows is about the new position, so the top-left corner stays
  // where the move put it.
  SetPosition(rect.left, rect.top);
  SetSize(rect.right - rect.left, rect.bottom - rect.top);
}

// ---- Alpha ----

void RSpritePath::UpdateAlpha() {
  // StepFade writes the colours itself, so the direct assignment below is only for a sprite that
  // isn't fading.
  if (bFade) {
    StepFade();
    return;
  }
  // Without a fade the alpha jumps straight to its target, or to 0 when hidden. Line and fill
  // receive the same value, so an alpha set on just one of the colours lasts only until this runs.
  uCurrentAlpha = bVisible ? uTargetAlpha : 0;
  cLineColor.a = uCurrentAlpha;
  cFillColor.a = uCurrentAlpha;
}

void RSpritePath::StepFade() {
  // The base step has to come first, because the two colours copy uCurrentAlpha after it.
  RSprite::StepFade();
  cLineColor.a = uCurrentAlpha;
  cFillColor.a = uCurrentAlpha;
}

void RSpritePath::SetFade(bool fade) {
  if (!fade) {
    // Uses full opacity, not uTargetAlpha; the target reaches the colours when UpdateAlpha next
    // takes its branch without a fade.
    cLineColor.a = bVisible ? 255 : 0;
    cFillColor.a = bVisible ? 255 : 0;
  }
  RSprite::SetFade(fade);
}

void RSpritePath::SetLineColor(const RColorRGBA& colour) {
  cLineColor = colour;
  // Only four zeros turn the outline off. (255, 0, 0, 0) leaves bDrawLine true although its alpha
  // is 0. The alpha also becomes the target for the fill, through UpdateAlpha.
  bDrawLine = !(colour == RColorRGBA(0, 0, 0, 0));
  uTargetAlpha = colour.a;
}

// ---- Points ----

void RSpritePath::AddPoint(const RPointF& point) {
  // Raises the stamp but not bRebuild, so the bounds don't include the new point until the caller
  // marks or rebuilds the path.
  vecPoints.push_back(point);
  ++uPointsStamp;
}

void RSpritePath::AddPointEx(const RPointF& point, bool atEnd, bool markRebuild) {
  if (atEnd) {
    vecPoints.push_back(point);
  } else {
    // Shifts the index of every existing point, and with it which points pair up as line segments.
    vecPoints.insert(vecPoints.begin(), point);
  }
  ++uPointsStamp;
  if (markRebuild) bRebuild = true;
}

void RSpritePath::RemoveLastPoint(bool markRebuild) {
  if (vecPoints.empty()) return;
  vecPoints.pop_back();
  ++uPointsStamp;
  if (markRebuild) bRebuild = true;
}

void RSpritePath::SetPoint(const RPointF& point, size_t index, bool markRebuild) {
  if (index < vecPoints.size()) {
    vecPoints.Edit()[index] = point;
  } else {
    // The point lands at the end, not at the index asked for: index 10 on a list of 3 becomes
    // index 3.
    vecPoints.push_back(point);
  }
  ++uPointsStamp;
  if (markRebuild) bRebuild = true;
}

bool RSpritePath::AnyPointInRect(const RRectF& rect, float scale) const {
  for (const RPointF& p : vecPoints) {
    // The points are taken as offsets from the rectangle's own corner, and the edges count as
    // inside. For a rectangle from (100, 50) to (140, 80) and scale 2, point (60, 20) maps to
    // (130, 60) and is a hit. The scale must not be 0.
    const float x = p.x / scale + rect.left;
    const float y = p.y / scale + rect.top;
    if (rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom) return true;
  }
  return false;
}

void RSpritePath::Clear(bool resetFlags) {
  if (fX != kUnsetPosition || fY != kUnsetPosition || fWidth != 0 || fHeight != 0) bDirty = true;
  fX = fY = kUnsetPosition;
  fWidth = fHeight = 0;
  // With resetFlags false, a caller can refill the path and keep its line and fill settings.
  if (resetFlags) bPathFlag = bDrawLine = bFill = false;
  vecPoints.clear();
  RebuildGeometry();
}

void RSpritePath::BuildHullAroundRects(const std::vector<RRectF>& rects, float margin) {
  std::vector<RPointF> corners;
  corners.reserve(rects.size() * 4);
  for (const RRectF& r : rects) {
    corners.push_back({r.left - margin, r.top - margin});
    corners.push_back({r.left - margin, r.bottom + margin});
    corners.push_back({r.right + margin, r.top - margin});
    corners.push_back({r.right + margin, r.bottom + margin});
  }
  // Runs before the hull is made, so an empty list of rectangles leaves an empty path. It also
  // turns bDrawLine and bFill off, so they have to be set after this call.
  Clear(true);
  if (corners.size() < 3) return;
  const std::vector<RPointF> hull = RShapeBuilders::ConvexHull(std::move(corners));
  if (hull.empty()) return;
  RShapeBuilders::RoundedHull(vecPoints.Edit(), hull);
  // Marks without setting bPathFlag, which Clear has just turned off. The bounds still describe
  // the emptied path until the next rebuild.
  MarkRebuild();
}

// A quicksort with the last point as pivot: it recurses into the left part and loops on the right.
// A range with first >= last is left alone. The order is consistent only if the points lie within
// a half turn around points[0], as they do when that is an extreme point such as the topmost.
void SortPointsByAngle(std::vector<RPointF>& points, int64_t first, int64_t last) {
  while (first < last) {
    const RPointF pivot = points[last];
    const RPointF anchor = points[0];
    const float pivotDistance = (pivot.x - anchor.x) * (pivot.x - anchor.x) +
                                (pivot.y - anchor.y) * (pivot.y - anchor.y);
    int64_t j = first;
    for (int64_t i = first; i < last; ++i) {
      const RPointF p = points[i];
      // The cross product tells on which side of the line to the pivot p lies. With anchor (0, 0),
      // pivot (0, 1) and p (1, 0) it is -1, so p goes before the pivot: right comes before down,
      // which is clockwise with y pointing down.
      const float c = (pivot.x - p.x) * (p.y - anchor.y) - (pivot.y - p.y) * (p.x - anchor.x);
      bool left;
      if (std::fabs(c) < kEpsilon) {
        const float distance =
            (p.x - anchor.x) * (p.x - anchor.x) + (p.y - anchor.y) * (p.y - anchor.y);
        // In line with the anchor, the squared distance decides: (1, 0) goes before pivot (2, 0)
        // because 1 <= 4. If the range includes index 0, the anchor has distance 0 and so keeps
        // its place.
        left = distance <= pivotDistance;
      } else {
        left = c <= 0;
      }
      if (left) std::swap(points[i], points[j++]);
    }
    // Puts the pivot at its final index j, which neither remaining part includes.
    std::swap(points[j], points[last]);
    SortPointsByAngle(points, first, j - 1);
    first = j + 1;
  }
}

// ---- XML ----

RXMLTag* RSpritePath::SaveXml(bool withPoints) const {
  auto* tag = new RXMLTag(u"p");
  tag->SetAttributeBool(u"bDrawLine", bDrawLine);
  tag->SetAttributeBool(u"bFill", bFill);
  tag->SetAttributeFloat(u"fLineWidth", fLineWidth);
  tag->SetAttributeColor(u"cLineColor", cLineColor);
  tag->SetAttributeColor(u"cFillColor", cFillColor);
  if (withPoints) {
    // Set in the order of their names ("p0" < "p1" < "p10" < "p100" <
    // "p2"), the order the tag keeps its attributes in, each point goes at
    // the end: in index order most would go in the middle, and a long path
    // would take time quadratic in its points to save. The indices come in
    // that order from a walk over their digits (a number, then the numbers
    // that begin with it, then the next), in time linear in the points,
    // where sorting the names took N log N.
    const size_t count = vecPoints.size();
    // Fills the buffer from its end, since digits come out lowest first. 24 characters hold the
    // letter and the 20 digits of the largest 64-bit index. The do loop makes index 0 yield one
    // digit.
    const auto set = [&](size_t index) {
      char16_t name[24];
      size_t first = std::size(name);
      size_t v = index;
      do {
        name[--first] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
      } while (v != 0);
      name[--first] = u'p';
      tag->SetAttributePoint(std::u16string_view(name + first, std::size(name) - first),
                             vecPoints[index].x, vecPoints[index].y);
    };
    if (count > 0) set(0);
    // 0 begins no other number; the rest start at 1.
    for (size_t index = 1, done = 1; done < count; ++done) {
      set(index);
      // Goes down a digit if that index exists; otherwise climbs past trailing nines and past the
      // end of the list, then steps on. With 12 points the walk gives 1, 10, 11, 2, 3 and so on to
      // 9. The loop ends by the count in done, because after the last name the index comes round
      // to 1 again.
      if (index * 10 < count) {
        index *= 10;
      } else {
        while (index % 10 == 9 || index + 1 >= count) index /= 10;
        ++index;
      }
    }
  }
  return tag;
}

bool RSpritePath::LoadXml(const RXMLTag* tag, bool withPoints) {
  if (!tag || tag->GetName() != u"p") return false;
  // Comes after the name test, so a wrong tag changes nothing. Attributes missing from the tag
  // then take defaults: no line, no fill, line width 0 and opaque black.
  RSprite::Reset();
  const RColorRGBA black(0, 0, 0, 255);
  bDrawLine = tag->GetAttributeBool(u"bDrawLine", false);
  bFill = tag->GetAttributeBool(u"bFill", false);
  fLineWidth = tag->GetAttributeFloat(u"fLineWidth", 0);
  cLineColor = tag->GetAttributeColor(u"cLineColor", black);
  cFillColor = tag->GetAttributeColor(u"cFillColor", black);
  if (withPoints) {
    for (size_t i = 0;; ++i) {
      const std::u16string name = PointAttributeName(i);
      // The first missing number ends the list: p0, p1 and p3 load as two points. The lookup is by
      // name, so the order of the attributes in the tag has no effect.
      if (!tag->HasAttribute(name)) break;
      const RXMLTag::Point p = tag->GetAttributePoint(name, {0, 0});
      vecPoints.push_back({p[0], p[1]});
    }
  }
  MarkRebuild();
  return true;
}

// ---- Builders ----

void RSpritePath::MarkShapeBuilt() {
  bPathFlag = true;
  MarkRebuild();
}

// Both ends are stored, so successive lines stay separate pairs even where they meet. Straight
// pieces mark a rebuild but don't set bPathFlag.
void RSpritePath::AddLine(const RPointF& a, const RPointF& b) {
  vecPoints.push_back(a);
  vecPoints.push_back(b);
  MarkRebuild();
}

void RSpritePath::AddRoundedCorner(const RPointF& a, const RPointF& corner, const RPointF& b,
                                   float percent) {
  bool rounded = false;
  RShapeBuilders::RoundedCorner(vecPoints.Edit(), a, corner, b, percent, rounded);
  // The flag is only ever raised here; a corner that came out sharp leaves an earlier curve's flag
  // standing.
  if (rounded) bPathFlag = true;
  MarkRebuild();
}

void RSpritePath::AddCorner(const RPointF& a, const RPointF& b, const RPointF& c) {
  vecPoints.insert(vecPoints.end(), {a, b, c});
  MarkRebuild();
}

void RSpritePath::AddRoundedCorners(const RPointF& a, const RPointF& b, const RPointF& c,
                                    const RPointF& d, float percent) {
  bool rounded = false;
  RShapeBuilders::RoundedCorners(vecPoints.Edit(), a, b, c, d, percent, rounded);
  if (rounded) bPathFlag = true;
  MarkRebuild();
}

void RSpritePath::AddCorners(const RPointF& a, const RPointF& b, const RPointF& c,
                             const RPointF& d) {
  vecPoints.insert(vecPoints.end(), {a, b, c, d});
  MarkRebuild();
}

void RSpritePath::AddCubicCurve(const RPointF& a, const RPointF& b, const RPointF& c,
                                const RPointF& d) {
  RShapeBuilders::CubicCurve(vecPoints.Edit(), a, b, c, d);
  MarkShapeBuilt();
}

void RSpritePath::AddQuadCurveEx(const RPointF& a, const RPointF& control, const RPointF& b,
                                 bool includeStart) {
  RShapeBuilders::QuadCurve(vecPoints.Edit(), a, control, b, includeStart);
  MarkShapeBuilt();
}

void RSpritePath::AddQuadCurve(const RPointF& a, const RPointF& control, const RPointF& b) {
  AddQuadCurveEx(a, control, b, true);
}

void RSpritePath::AddEllipse(float cx, float cy, float rx, float ry) {
  RShapeBuilders::Ellipse(vecPoints.Edit(), cx, cy, rx, ry);
  MarkShapeBuilt();
}

void RSpritePath::AddEllipseInRect(const RPointF& p0, const RPointF& p1) {
  // The centre is the mean of the corners and the radii are absolute, so the corners may come in
  // either order. (10, 20) and (50, 40) give centre (30, 30) and radii 20 and 10.
  AddEllipse((p0.x + p1.x) / 2, (p0.y + p1.y) / 2, std::fabs(p1.x - p0.x) / 2,
             std::fabs(p1.y - p0.y) / 2);
}

void RSpritePath::AddEllipseCallout(float cx, float cy, float rx, float ry) {
  // bFill takes part in building the points, so set it before this call; changing it afterwards
  // doesn't alter points already made.
  RShapeBuilders::EllipseCallout(vecPoints.Edit(), cx, cy, rx, ry, bFill);
  MarkShapeBuilt();
}

void RSpritePath::AddEllipseCalloutInRect(const RPointF& p0, const RPointF& p1) {
  AddEllipseCallout((p0.x + p1.x) / 2, (p0.y + p1.y) / 2, std::fabs(p1.x - p0.x) / 2,
                    std::fabs(p1.y - p0.y) / 2);
}

void RSpritePath::AddShield(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::Shield(vecPoints.Edit(), p0, p1);
  MarkShapeBuilt();
}

void RSpritePath::AddHeart(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::Heart(vecPoints.Edit(), p0, p1);
  MarkShapeBuilt();
}

void RSpritePath::AddRect(const RRectF& rect) {
  // Unlike AddRectFromPoints, this doesn't set bPathFlag.
  RShapeBuilders::Rect(vecPoints.Edit(), rect);
  MarkRebuild();
}

void RSpritePath::AddRoundRect(const RPointF& p0, const RPointF& p1, float percent) {
  const float r = RShapeBuilders::RadiusFromPercent(p0, p1, percent);
  // With no radius the plain rectangle is built instead. AddRectFromPoints does its own marking,
  // hence the early return.
  if (std::fabs(r) < kEpsilon) {
    AddRectFromPoints(p0, p1);
    return;
  }
  RShapeBuilders::RoundRectCorners(vecPoints.Edit(), p0, p1, r, 15);
  MarkShapeBuilt();
}

void RSpritePath::AddRectFromPoints(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::RectFromPoints(vecPoints.Edit(), p0, p1);
  MarkShapeBuilt();
}

void RSpritePath::AddRoundRectCorners(const RPointF& p0, const RPointF& p1, float radius,
                                      uint32_t corners) {
  const float r = RShapeBuilders::RadiusFromLength(p0, p1, radius);
  if (std::fabs(r) < kEpsilon) {
    AddRectFromPoints(p0, p1);
    return;
  }
  // The corner bits add up: 9 is 1 + 8, top-left and bottom-right, and 15 is all four.
  RShapeBuilders::RoundRectCorners(vecPoints.Edit(), p0, p1, r, corners);
  MarkShapeBuilt();
}

void RSpritePath::AddRoundRectRadius(const RPointF& p0, const RPointF& p1, float radius) {
  // Goes through the virtual AddRoundRectCorners, so a class that overrides that one changes this
  // form too.
  AddRoundRectCorners(p0, p1, radius, 15);
}

void RSpritePath::AddRoundRectOneSharp(const RPointF& p0, const RPointF& p1, float percent,
                                       int32_t corner) {
  const float r = RShapeBuilders::RadiusFromPercent(p0, p1, percent);
  if (std::fabs(r) < kEpsilon) {
    AddRectFromPoints(p0, p1);
    return;
  }
  RShapeBuilders::RoundRectOneSharp(vecPoints.Edit(), p0, p1, r, corner);
  MarkShapeBuilt();
}

void RSpritePath::AddRoundRectPointer(const RPointF& p0, const RPointF& p1, float percent,
                                      int32_t position) {
  const float r = RShapeBuilders::RadiusFromPercent(p0, p1, percent);
  if (std::fabs(r) < kEpsilon) {
    AddRectFromPoints(p0, p1);
    return;
  }
  RShapeBuilders::RoundRectPointer(vecPoints.Edit(), p0, p1, r, position);
  MarkShapeBuilt();
}

namespace {

// A rounded polygon, or its sharp twin for a radius of about 0.
void RoundOrSharp(std::vector<RPointF>& out, const std::vector<RPointF>& vertices, float r) {
  if (std::fabs(r) < kEpsilon) {
    RShapeBuilders::ClosedPolygon(out, vertices);
  } else {
    RShapeBuilders::RoundedPolygon(out, vertices, r);
  }
}

}  // namespace

void RSpritePath::AddRoundHexagon(const RPointF& p0, const RPointF& p1, float percent) {
  // The radius comes from the box p0, p1, not from the lengths of the polygon's sides.
  RoundOrSharp(vecPoints.Edit(), RShapeBuilders::HexagonVertices(p0, p1),
               RShapeBuilders::RadiusFromPercent(p0, p1, percent));
  MarkShapeBuilt();
}

void RSpritePath::AddHexagon(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::ClosedPolygon(vecPoints.Edit(), RShapeBuilders::HexagonVertices(p0, p1));
  MarkShapeBuilt();
}

void RSpritePath::AddRoundHexagonTall(const RPointF& p0, const RPointF& p1, float percent) {
  RoundOrSharp(vecPoints.Edit(), RShapeBuilders::HexagonTallVertices(p0, p1),
               RShapeBuilders::RadiusFromPercent(p0, p1, percent));
  MarkShapeBuilt();
}

void RSpritePath::AddHexagonTall(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::ClosedPolygon(vecPoints.Edit(), RShapeBuilders::HexagonTallVertices(p0, p1));
  MarkShapeBuilt();
}

void RSpritePath::AddRoundOctagon(const RPointF& p0, const RPointF& p1, float percent) {
  RoundOrSharp(vecPoints.Edit(), RShapeBuilders::OctagonVertices(p0, p1),
               RShapeBuilders::RadiusFromPercent(p0, p1, percent));
  MarkShapeBuilt();
}

void RSpritePath::AddOctagon(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::ClosedPolygon(vecPoints.Edit(), RShapeBuilders::OctagonVertices(p0, p1));
  MarkShapeBuilt();
}

void RSpritePath::AddCloudSevenArcs(const RPointF& p0, const RPointF& p1) {
  // The outline depends on bFill at the time of the call, as with the ellipse callout.
  RShapeBuilders::CloudArcs(vecPoints.Edit(), p0, p1, true, bFill);
  MarkShapeBuilt();
}

void RSpritePath::AddCloudSixArcs(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::CloudArcs(vecPoints.Edit(), p0, p1, false, bFill);
  MarkShapeBuilt();
}

void RSpritePath::AddDiamond(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::Diamond(vecPoints.Edit(), p0, p1);
  MarkShapeBuilt();
}

void RSpritePath::AddTriangle(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::Triangle(vecPoints.Edit(), p0, p1);
  MarkShapeBuilt();
}

void RSpritePath::AddStar(const RPointF& p0, const RPointF& p1) {
  RShapeBuilders::Star(vecPoints.Edit(), p0, p1);
  MarkShapeBuilt();
}

void RSpritePath::AddParallelogram(const RPointF& p0, const RPointF& p1, float offset) {
  RShapeBuilders::ClosedPolygon(vecPoints.Edit(), RShapeBuilders::ParallelogramVertices(p0, p1, offset));
  MarkShapeBuilt();
}

void RSpritePath::AddParallelogramRatio(const RPointF& p0, const RPointF& p1, float ratio) {
  // The offset is a share of the signed width: ratio 0.25 on a box 200 wide gives 50, and swapped
  // corners give a negative offset.
  AddParallelogram(p0, p1, (p1.x - p0.x) * ratio);
}

void RSpritePath::AddParallelogramAngle(const RPointF& p0, const RPointF& p1, float angle) {
  float offset = 0;
  // A degenerate box builds nothing and leaves the path as it was.
  if (!RShapeBuilders::ParallelogramOffsetForAngle(p0, p1, angle, offset)) return;
  // The angle is reduced to an offset, so the three parallelogram forms share one construction.
  AddParallelogram(p0, p1, offset);
}

void RSpritePath::AddRoundParallelogram(const RPointF& p0, const RPointF& p1, float offset,
                                        float percent) {
  RoundOrSharp(vecPoints.Edit(), RShapeBuilders::ParallelogramVertices(p0, p1, offset),
               RShapeBuilders::RadiusFromPercent(p0, p1, percent));
  MarkShapeBuilt();
}

void RSpritePath::AddRoundParallelogramRatio(const RPointF& p0, const RPointF& p1, float ratio,
                                             float percent) {
  // Same conversion as AddParallelogramRatio; the two must agree for the sharp and rounded shapes
  // to slant alike.
  AddRoundParallelogram(p0, p1, (p1.x - p0.x) * ratio, percent);
}

void RSpritePath::AddRoundParallelogramAngle(const RPointF& p0, const RPointF& p1, float angle,
                                             float percent) {
  float offset = 0;
  // A degenerate box builds nothing and leaves the path as it was.
  if (!RShapeBuilders::ParallelogramOffsetForAngle(p0, p1, angle, offset)) return;
  AddRoundParallelogram(p0, p1, offset, percent);
}
