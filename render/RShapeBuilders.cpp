/*
 * Turns boxes, control points and vertex lists into outlines, appended as points to a list the
 * caller owns. Curved pieces pass through a point count taken from the length of their control
 * polygon and then through weight tables cached per count, the one piece of state shared between
 * calls and threads. Some closed builders end on their own first point and others on the first
 * point of the whole list, so for the latter it matters whether the list was empty on entry. The
 * last part maps shape kinds to names, default parameters and path operations, which must stay in
 * step with the enum.
 */
#include "render/RShapeBuilders.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "render/RSpritePath.h"

namespace RShapeBuilders {

namespace {

// An absolute tolerance, not scaled to the input. It is compared with percentages, side lengths,
// tangents and cross products alike.
constexpr float kEpsilon = 0.000001f;
constexpr float kTwoPi = 6.2831855f;
// Angles grow clockwise on screen from the rightmost point, so 90 degrees is the bottom and these
// two bracket the callout's tip.
constexpr float kCalloutStart = 1.4835298f;  // 85 degrees
constexpr float kCalloutEnd = 1.6580629f;    // 95 degrees

float Manhattan(const RPointF& a, const RPointF& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

RPointF Add(const RPointF& a, const RPointF& b) { return {a.x + b.x, a.y + b.y}; }
RPointF Sub(const RPointF& a, const RPointF& b) { return {a.x - b.x, a.y - b.y}; }
RPointF Mul(const RPointF& a, float f) { return {a.x * f, a.y * f}; }

// A zero vector stays zero instead of becoming NaN, so when two neighbouring vertices coincide the
// rounded curve simply starts or ends at the vertex itself.
RPointF Unit(const RPointF& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0) return {0, 0};
  return {v.x / length, v.y / length};
}

// The bounds carry two guarantees for CurveWeights: at least 10 keeps its division by n - 1 away
// from zero, and at most 500 stays inside its 501 slots. The conversion comes before the clamp, so
// n must be finite and fit an int64_t.
int32_t ClampCount(double n) {
  const auto count = static_cast<int64_t>(n);  // toward zero
  return static_cast<int32_t>(std::clamp<int64_t>(count, 10, 500));
}

// Room for `count` more points, growing geometrically so that many small
// appends stay linear.
void Reserve(Points& out, size_t count) {
  const size_t needed = out.size() + count;
  // With size 90, capacity 100 and count 20, 110 points are needed and room for 200 is reserved.
  if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
}

// Appends `count` points to be written by index and returns the first:
// loops that write by index (not push_back) are vectorised.
RPointF* Extend(Points& out, size_t count) {
  const size_t base = out.size();
  out.resize(base + count);
  // Taken after the resize, which may move the storage. The pointer is good only until the list
  // grows again.
  return out.data() + base;
}

// The Bernstein weights of the curve points for one point count: with
// t = i / (n - 1) and u = 1 - t, a quadratic curve's are u u, 2 t u and t t,
// a cubic's u u u, 3 t u u, 3 t t u and t t t, each kind's weights stored
// one after the other, n of each. Computed once per count (10 to 500, as
// counts are clamped) and shared by every thread; a curve point is then the
// weighted sum of its control points, the same float operations as
// evaluating the polynomial in t for every point.
const float* CurveWeights(int32_t n, int32_t order) {
  // Slots are indexed by the count itself, hence 501 of them, and order must be 3 or 4. A null
  // slot means the table has not been computed yet.
  static std::atomic<const float*> tables[2][501];
  std::atomic<const float*>& slot = tables[order - 3][n];
  // The acquire pairs with the release in the exchange below: a thread that sees the pointer also
  // sees the finished weights behind it.
  if (const float* table = slot.load(std::memory_order_acquire)) return table;
  auto* weights = new float[static_cast<size_t>(order * n)];
  for (int32_t i = 0; i < n; ++i) {
    // t is exactly 0 for the first point and exactly 1 for the last, so a curve begins and ends on
    // its end points without rounding error. For n = 11 and i = 5, t is 0.5 and the quadratic
    // weights are 0.25, 0.5 and 0.25.
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const float u = 1 - t;
    if (order == 3) {
      weights[i] = u * u;
      weights[n + i] = 2 * t * u;
      weights[2 * n + i] = t * t;
    } else {
      weights[i] = u * u * u;
      weights[n + i] = 3 * t * u * u;
      weights[2 * n + i] = 3 * t * t * u;
      weights[3 * n + i] = t * t * t;
    }
  }
  const float* expected = nullptr;
  // Threads may compute the same table at once, but one pointer is published. On failure the
  // exchange loads the winner's pointer into expected, with acquire ordering, so that table can be
  // returned straight away. Published tables are not freed, which keeps returned pointers valid.
  if (slot.compare_exchange_strong(expected, weights, std::memory_order_acq_rel)) return weights;
  delete[] weights;  // another thread was first
  return expected;
}

// Points i = first .. n - 1 of the quadratic curve of n points.
void AppendQuadCurve(Points& out, const RPointF& a, const RPointF& c, const RPointF& b,
                     int32_t first, int32_t n) {
  const float* w = CurveWeights(n, 3);
  const float *wa = w, *wc = w + n, *wb = w + 2 * n;
  // The coordinates are copied before Extend because growing the list would invalidate a, c or b
  // if they referred to points in it.
  const float ax = a.x, ay = a.y, cx = c.x, cy = c.y, bx = b.x, by = b.y;
  // With first = 1 the start point is left out and n - 1 points are written. The spacing along the
  // curve does not change, since the weights are still those for n.
  RPointF* __restrict dst = Extend(out, static_cast<size_t>(n - first));
  for (int32_t i = first; i < n; ++i) {
    dst[i - first] = {wa[i] * ax + wc[i] * cx + wb[i] * bx,
                      wa[i] * ay + wc[i] * cy + wb[i] * by};
  }
}

// A quadratic curve from a via the control point c to b.
struct Quad {
  RPointF a, c, b;
};

void AddQuad(Points& out, const Quad& q) { QuadCurve(out, q.a, q.c, q.b, true); }

// The box corners and their rounded-corner insets, which follow the box's
// orientation.
struct Box {
  float x0, y0, x1, y1;
  float x0i, x1i, y0i, y1i;
  // w and h are signed: negative when p1 lies left of or above p0.
  float mx, my, w, h;

  Box(const RPointF& p0, const RPointF& p1, float r)
      : x0(p0.x), y0(p0.y), x1(p1.x), y1(p1.y) {
    // The insets move towards the inside whichever way the box runs. With x0 = 100, x1 = 0 and r =
    // 10, x0i is 90 and x1i is 10.
    x0i = x1 > x0 ? x0 + r : x0 - r;
    x1i = x1 > x0 ? x1 - r : x1 + r;
    y0i = y1 > y0 ? y0 + r : y0 - r;
    y1i = y1 > y0 ? y1 - r : y1 + r;
    mx = (x0 + x1) / 2;
    my = (y0 + y1) / 2;
    w = x1 - x0;
    h = y1 - y0;
  }
  // The corner curves; the control point is the sharp corner.
  Quad TRQuad() const { return {{x1i, y0}, {x1, y0}, {x1, y0i}}; }
  Quad BRQuad() const { return {{x1, y1i}, {x1, y1}, {x1i, y1}}; }
  Quad BLQuad() const { return {{x0i, y1}, {x0, y1}, {x0, y1i}}; }
  Quad TLQuad() const { return {{x0, y0i}, {x0, y0}, {x0i, y0}}; }
  // Each corner runs clockwise, from the edge that leads into it to the edge that leaves it.
  // Appending corners in the order TR, BR, BL, TL therefore needs no points for the straight
  // sides, which are the gaps between one curve's end and the next one's start.
  void TR(Points& out) const { AddQuad(out, TRQuad()); }
  void BR(Points& out) const { AddQuad(out, BRQuad()); }
  void BL(Points& out) const { AddQuad(out, BLQuad()); }
  void TL(Points& out) const { AddQuad(out, TLQuad()); }
  // (u, v) as fractions of the box from p0.
  RPointF At(float u, float v) const { return {x0 + u * w, y0 + v * h}; }
};

// Since y grows downward, a growing angle moves clockwise on screen.
RPointF EllipsePoint(float cx, float cy, float rx, float ry, float angle) {
  return {cx + std::cos(angle) * rx, cy + std::sin(angle) * ry};
}

// The closing point of builders that close on the list's first point: the
// shape's own first point when the list was empty before it.
void CloseOnFirst(Points& out) {
  if (!out.empty()) out.push_back(out.front());
}

}  // namespace

int32_t QuadCurvePointCount(const RPointF& a, const RPointF& c, const RPointF& b) {
  // For a = (0, 0), c = (100, 0), b = (100, 100) the length is 200, and 2.5 x 14.14 = 35.4 gives
  // 35 points.
  return ClampCount(2.5 * std::sqrt(static_cast<double>(Manhattan(a, c) + Manhattan(c, b))));
}

int32_t CubicCurvePointCount(const RPointF& a, const RPointF& b, const RPointF& c,
                             const RPointF& d) {
  // Three legs of 100 each give 5 x 17.32 = 86.6, so 86 points.
  return ClampCount(
      5.0 * std::sqrt(static_cast<double>(Manhattan(a, b) + Manhattan(b, c) + Manhattan(c, d))));
}

int32_t EllipsePointCount(float rx, float ry) {
  const double sum = static_cast<double>(rx) + ry;
  // Radii of 50 and 50 give 5 x 10 = 50 points. A negative sum counts as zero, which avoids the
  // root of a negative number and yields the minimum of 10.
  return ClampCount(5.0 * std::sqrt(sum > 0 ? sum : 0.0));
}

// Pass includeStart = false when the list already ends at a, as CloudArcs does, so that the joint
// is not stored twice.
void QuadCurve(Points& out, const RPointF& a, const RPointF& c, const RPointF& b,
               bool includeStart) {
  AppendQuadCurve(out, a, c, b, includeStart ? 0 : 1, QuadCurvePointCount(a, c, b));
}

void CubicCurve(Points& out, const RPointF& a, const RPointF& b, const RPointF& c,
                const RPointF& d) {
  // The count depends only on the control polygon, so equal control points give equal point
  // counts, and the table for that count is reused.
  const int32_t n = CubicCurvePointCount(a, b, c, d);
  const float* w = CurveWeights(n, 4);
  const float *wa = w, *wb = w + n, *wc = w + 2 * n, *wd = w + 3 * n;
  const float ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y, dx = d.x, dy = d.y;
  RPointF* __restrict dst = Extend(out, static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    dst[i] = {wa[i] * ax + wb[i] * bx + wc[i] * cx + wd[i] * dx,
              wa[i] * ay + wb[i] * by + wc[i] * cy + wd[i] * dy};
  }
}

void Ellipse(Points& out, float cx, float cy, float rx, float ry) {
  const int32_t n = EllipsePointCount(rx, ry);
  for (int32_t i = 0; i < n; ++i) {
    // Dividing by n, not n - 1, leaves the last sample one step short of the start, so the closing
    // point below does not repeat it.
    out.push_back(EllipsePoint(cx, cy, rx, ry, static_cast<float>(i) * kTwoPi / n));
  }
  out.push_back(out.front());
}

void EllipseCallout(Points& out, float cx, float cy, float rx, float ry, bool fill) {
  const int32_t n = EllipsePointCount(rx, ry);
  if (fill) out.push_back({cx, cy});
  // Before the tip, skipping the samples it replaces, after it.
  enum { kBefore, kInGap, kAfter } state = kBefore;
  for (int32_t i = 0; i < n; ++i) {
    const float angle = static_cast<float>(i) * kTwoPi / n;
    if (state == kBefore && angle >= kCalloutStart) {
      out.push_back(EllipsePoint(cx, cy, rx, ry, kCalloutStart));
      out.push_back({cx, cy + ry + 0.2f * ry});
      state = kInGap;
    }
    // A separate test, not an else, because one sample can jump the whole gap. With 10 points the
    // step is 36 degrees, and the sample at 108 emits the 85 degree point, the tip and the 95
    // degree point before itself.
    if (state == kInGap) {
      if (angle < kCalloutEnd) continue;
      out.push_back(EllipsePoint(cx, cy, rx, ry, kCalloutEnd));
      state = kAfter;
    }
    out.push_back(EllipsePoint(cx, cy, rx, ry, angle));
  }
  // With fill, index 0 is the hub, so the rim closes on index 1. Both positions count from the
  // start of the list, so this expects a list that was empty on entry.
  out.push_back(fill ? out[1] : out.front());
}

float RadiusFromPercent(const RPointF& p0, const RPointF& p1, float percent) {
  if (percent < 0 || std::fabs(percent) < kEpsilon) return 0;
  const float side = std::min(std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y));
  // The cap keeps two corners on one side below its full length, leaving a short straight piece. A
  // 100 x 40 box at 20 % gets a radius of 8, and at 80 % it gets 19.8.
  return side * std::min(percent, 49.5f) / 100;
}

float RadiusFromLength(const RPointF& p0, const RPointF& p1, float radius) {
  const float side = std::min(std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y));
  // Dividing by slightly more than 2 keeps opposite corner curves from touching: a side of 40
  // allows at most about 19.9. Only the upper end is limited here.
  return std::min(side / 2.01f, radius);
}

void Rect(Points& out, const RRectF& rect) {
  out.push_back({rect.left, rect.top});
  out.push_back({rect.right, rect.top});
  out.push_back({rect.right, rect.bottom});
  out.push_back({rect.left, rect.bottom});
  out.push_back({rect.left, rect.top});
}

void RectFromPoints(Points& out, const RPointF& p0, const RPointF& p1) {
  // The values go in as y0, x0, y1, x1, so the result depends on the order in which RRectF takes
  // them.
  Rect(out, RRectF{p0.y, p0.x, p1.y, p1.x});
}

void RoundRectCorners(Points& out, const RPointF& p0, const RPointF& p1, float r,
                      uint32_t corners) {
  const Box box(p0, p1, r);
  // Clockwise from the top right; a corner that is not rounded is its
  // sharp point. The counts come first so that the points are stored once.
  const Quad quads[4] = {box.TRQuad(), box.BRQuad(), box.BLQuad(), box.TLQuad()};
  // In the same order as quads: top right, bottom right, bottom left, top left. Changing one array
  // without the other would round the wrong corners.
  const uint32_t bits[4] = {2, 8, 4, 1};
  int32_t counts[4];
  // Starts at 1 for the opening point pushed before the loop. With all four corners rounded at r =
  // 10, each curve has 11 points and the total is 45.
  size_t total = 1;
  for (int k = 0; k < 4; ++k) {
    const Quad& q = quads[k];
    counts[k] = corners & bits[k] ? QuadCurvePointCount(q.a, q.c, q.b) : 1;
    total += static_cast<size_t>(counts[k]);
  }
  Reserve(out, total);
  // This is the point at which the last corner ends, rounded or sharp, so the outline closes on
  // itself without using earlier points of the list.
  out.push_back(corners & 1 ? RPointF{box.x0i, box.y0} : RPointF{box.x0, box.y0});
  for (int k = 0; k < 4; ++k) {
    if (corners & bits[k]) {
      AppendQuadCurve(out, quads[k].a, quads[k].c, quads[k].b, 0, counts[k]);
    } else {
      out.push_back(quads[k].c);
    }
  }
}

// The corner numbers are not the bits of RoundRectCorners: 0, 2, 8 and 6 stand for bits 1, 2, 8
// and 4. Each case passes the three other bits, so corner 6 leaves out 4, the bottom left.
void RoundRectOneSharp(Points& out, const RPointF& p0, const RPointF& p1, float r,
                       int32_t corner) {
  switch (corner) {
    case 0: RoundRectCorners(out, p0, p1, r, 2 | 4 | 8); break;
    case 2: RoundRectCorners(out, p0, p1, r, 1 | 4 | 8); break;
    case 8: RoundRectCorners(out, p0, p1, r, 1 | 2 | 4); break;
    case 6: RoundRectCorners(out, p0, p1, r, 1 | 2 | 8); break;
    default: break;
  }
}

// Each case starts with the pointer and goes on clockwise through the corners. At a corner
// position the pointer takes the place of that corner's curve; at the middle positions 1 and 7 all
// four curves remain. The pointer adds and subtracts r directly, unlike the insets of Box, so it
// expects p0 to be the upper left corner.
void RoundRectPointer(Points& out, const RPointF& p0, const RPointF& p1, float r,
                      int32_t position) {
  const Box b(p0, p1, r);
  switch (position) {
    case 0:
      out.insert(out.end(), {{b.x0, b.y0}, {b.x0, b.y0 - r}, {b.x0 + r, b.y0}});
      b.TR(out);
      b.BR(out);
      b.BL(out);
      break;
    case 1:
      out.insert(out.end(), {{b.mx - r / 2, b.y0}, {b.mx, b.y0 - r}, {b.mx + r / 2, b.y0}});
      b.TR(out);
      b.BR(out);
      b.BL(out);
      b.TL(out);
      break;
    case 2:
      // Two points are enough: the sharp corner lies on the straight line from the tip down to the
      // start of the bottom right curve. Position 6 works the same way along the left edge.
      out.insert(out.end(), {{b.x1 - r, b.y0}, {b.x1, b.y0 - r}});
      b.BR(out);
      b.BL(out);
      b.TL(out);
      break;
    case 6:
      out.insert(out.end(), {{b.x0 + r, b.y1}, {b.x0, b.y1 + r}});
      b.TL(out);
      b.TR(out);
      b.BR(out);
      break;
    case 7:
      out.insert(out.end(), {{b.mx + r / 2, b.y1}, {b.mx, b.y1 + r}, {b.mx - r / 2, b.y1}});
      b.BL(out);
      b.TL(out);
      b.TR(out);
      b.BR(out);
      break;
    case 8:
      out.insert(out.end(), {{b.x1, b.y1}, {b.x1, b.y1 + r}, {b.x1 - r, b.y1}});
      b.BL(out);
      b.TL(out);
      b.TR(out);
      break;
    default:
      // Returns before the closing step; otherwise a list that already held points would gain a
      // stray copy of its first one.
      return;
  }
  CloseOnFirst(out);
}

// r is a Manhattan distance taken from the shorter leg, and r / ac and r / cb turn it into
// fractions of each leg. With legs of 100 and 40 and 20 %, r is 8: the curve starts 0.08 of the
// way from c to a and ends 0.2 of the way from c to b. `rounded` tells the caller which form was
// appended.
void RoundedCorner(Points& out, const RPointF& a, const RPointF& c, const RPointF& b,
                   float percent, bool& rounded) {
  rounded = false;
  if (percent > 0) {
    const float ac = Manhattan(a, c), cb = Manhattan(c, b);
    const float r = std::min(ac, cb) * std::min(percent, 50.0f) / 100;
    // Below 2 the corner is drawn sharp. The test also rules out a leg of zero length, so the
    // divisions below never divide by zero.
    if (r >= 2) {
      out.push_back(a);
      QuadCurve(out, Add(c, Mul(Sub(a, c), r / ac)), c, Add(c, Mul(Sub(b, c), r / cb)), true);
      out.push_back(b);
      rounded = true;
      return;
    }
  }
  out.insert(out.end(), {a, c, b});
}

void RoundedCorners(Points& out, const RPointF& a, const RPointF& b, const RPointF& c,
                    const RPointF& d, float percent, bool& rounded) {
  rounded = false;
  if (percent > 0) {
    const float ab = Manhattan(a, b), bc = Manhattan(b, c), cd = Manhattan(c, d);
    // One radius, from the shortest of the three legs, serves both corners. The 50 % cap lets the
    // two curves at most meet halfway along b to c: with legs of 100, 40 and 100, r can reach 20.
    const float r = std::min({ab, bc, cd}) * std::min(percent, 50.0f) / 100;
    if (r >= 2) {
      out.push_back(a);
      QuadCurve(out, Add(b, Mul(Sub(a, b), r / ab)), b, Add(b, Mul(Sub(c, b), r / bc)), true);
      QuadCurve(out, Add(c, Mul(Sub(b, c), r / bc)), c, Add(c, Mul(Sub(d, c), r / cd)), true);
      out.push_back(d);
      rounded = true;
      return;
    }
  }
  out.insert(out.end(), {a, b, c, d});
}

// Four curves joined end to end. In a 100 x 100 box they run from (0, 40) to (50, 0), (100, 40),
// (50, 100) and back, so no closing point is added. Each joint is stored twice, as the end of one
// curve and the start of the next.
void Shield(Points& out, const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  QuadCurve(out, b.At(0, 0.4f), {b.x0, b.y0}, {b.mx, b.y0}, true);
  QuadCurve(out, {b.mx, b.y0}, {b.x1, b.y0}, b.At(1, 0.4f), true);
  QuadCurve(out, b.At(1, 0.4f), b.At(1, 0.8f), {b.mx, b.y1}, true);
  QuadCurve(out, {b.mx, b.y1}, b.At(0, 0.8f), b.At(0, 0.4f), true);
}

// Six curves, closed by the last one. In a 100 x 100 box the joints are (0, 20), (25, 0), the
// notch at (50, 20), (75, 0), (100, 20) and the lower tip (50, 100).
void Heart(Points& out, const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  QuadCurve(out, b.At(0, 0.2f), b.At(0, 0), b.At(0.25f, 0), true);
  QuadCurve(out, b.At(0.25f, 0), {b.mx, b.y0}, {b.mx, b.y0 + 0.2f * b.h}, true);
  QuadCurve(out, {b.mx, b.y0 + 0.2f * b.h}, {b.mx, b.y0}, b.At(0.75f, 0), true);
  QuadCurve(out, b.At(0.75f, 0), b.At(1, 0), b.At(1, 0.2f), true);
  QuadCurve(out, b.At(1, 0.2f), b.At(1, 0.4f), {b.mx, b.y1}, true);
  QuadCurve(out, {b.mx, b.y1}, b.At(0, 0.4f), b.At(0, 0.2f), true);
}

// Starts a third along the top edge, with the points at the left and right. A 90 x 60 box gives
// (30, 0), (60, 0), (90, 30), (60, 60), (30, 60), (0, 30).
Points HexagonVertices(const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  return {{b.x0 + b.w / 3, b.y0}, {b.x0 + 2 * b.w / 3, b.y0}, {b.x1, b.my},
          {b.x0 + 2 * b.w / 3, b.y1}, {b.x0 + b.w / 3, b.y1}, {b.x0, b.my}};
}

// The upright form: it starts at the top middle, and the thirds are taken from the height.
Points HexagonTallVertices(const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  return {{b.mx, b.y0}, {b.x1, b.y0 + b.h / 3}, {b.x1, b.y0 + 2 * b.h / 3},
          {b.mx, b.y1}, {b.x0, b.y0 + 2 * b.h / 3}, {b.x0, b.y0 + b.h / 3}};
}

// The cuts are a third of the width and a third of the height, so they slant at 45 degrees only in
// a square box.
Points OctagonVertices(const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  return {{b.x0 + b.w / 3, b.y0},     {b.x0 + 2 * b.w / 3, b.y0}, {b.x1, b.y0 + b.h / 3},
          {b.x1, b.y0 + 2 * b.h / 3}, {b.x0 + 2 * b.w / 3, b.y1}, {b.x0 + b.w / 3, b.y1},
          {b.x0, b.y0 + 2 * b.h / 3}, {b.x0, b.y0 + b.h / 3}};
}

// A positive offset moves the top edge right and the bottom edge left; a negative one does the
// reverse. Its size is capped at 90 % of the width so that both edges keep a tenth of it: at width
// 100 an offset of 120 becomes 90, and the top runs from 90 to 100. The cap uses the signed width,
// so p1 is expected to the right of p0.
Points ParallelogramVertices(const RPointF& p0, const RPointF& p1, float offset) {
  const Box b(p0, p1, 0);
  if (offset >= 0) {
    const float d = std::min(0.9f * b.w, offset);
    return {{b.x0 + d, b.y0}, {b.x1, b.y0}, {b.x1 - d, b.y1}, {b.x0, b.y1}};
  }
  const float d = std::max(-0.9f * b.w, offset);
  return {{b.x0, b.y0}, {b.x1 + d, b.y0}, {b.x1, b.y1}, {b.x0 - d, b.y1}};
}

void ClosedPolygon(Points& out, const Points& vertices) {
  if (vertices.empty()) return;
  out.insert(out.end(), vertices.begin(), vertices.end());
  out.push_back(vertices.front());
}

// Here r is a true distance along each edge, unlike the Manhattan one in RoundedCorner. It is not
// limited here: above half an edge's length, the curves at its two ends overlap.
void RoundedPolygon(Points& out, const Points& vertices, float r) {
  const size_t n = vertices.size();
  if (n == 0) return;
  // An index, because the list may reallocate while it grows. It lets the outline close on its own
  // start even when other points come before it.
  const size_t first = out.size();
  for (size_t k = 0; k < n; ++k) {
    const RPointF& v = vertices[k];
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at k = 0.
    const RPointF& previous = vertices[(k + n - 1) % n];
    const RPointF& next = vertices[(k + 1) % n];
    QuadCurve(out, Add(v, Mul(Unit(Sub(previous, v)), r)), v,
              Add(v, Mul(Unit(Sub(next, v)), r)), true);
  }
  out.push_back(out[first]);
}

// A chain of arcs running clockwise from (2/5, 1/5) of the box. Only the first stores its start;
// every later one begins where the previous ended.
void CloudArcs(Points& out, const RPointF& p0, const RPointF& p1, bool sevenArcs, bool fill) {
  const Box b(p0, p1, 0);
  if (fill) out.push_back({b.mx, b.my});
  const RPointF start = b.At(2.0f / 5, 1.0f / 5);
  QuadCurve(out, start, {b.mx, b.y0 - b.h / 10}, b.At(3.0f / 5, 1.0f / 5), true);
  QuadCurve(out, b.At(3.0f / 5, 1.0f / 5), b.At(4.0f / 5, 0), b.At(4.0f / 5, 2.0f / 5), false);
  QuadCurve(out, b.At(4.0f / 5, 2.0f / 5), b.At(19.0f / 20, 2.0f / 3), b.At(3.0f / 4, 4.0f / 5),
            false);
  // The two forms differ only along the bottom: two arcs meeting at 9/10 of the height, or a
  // single one. The single arc's control point lies at 6/5 so that its middle, 0.5 x 4/5 + 0.5 x
  // 6/5, just reaches the bottom edge.
  if (sevenArcs) {
    QuadCurve(out, b.At(3.0f / 4, 4.0f / 5), b.At(2.0f / 3, 6.0f / 5), {b.mx, b.y0 + 9 * b.h / 10},
              false);
    QuadCurve(out, {b.mx, b.y0 + 9 * b.h / 10}, b.At(1.0f / 3, 6.0f / 5), b.At(1.0f / 4, 4.0f / 5),
              false);
  } else {
    QuadCurve(out, b.At(3.0f / 4, 4.0f / 5), {b.mx, b.y0 + 6 * b.h / 5}, b.At(1.0f / 4, 4.0f / 5),
              false);
  }
  QuadCurve(out, b.At(1.0f / 4, 4.0f / 5), b.At(1.0f / 10, 2.0f / 3), b.At(1.0f / 5, 2.0f / 5),
            false);
  // Ends on start, so the rim is closed without a further point, also when the hub comes first in
  // the list.
  QuadCurve(out, b.At(1.0f / 5, 2.0f / 5), b.At(1.0f / 5, 0), start, false);
}

void Diamond(Points& out, const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  ClosedPolygon(out, {{b.mx, b.y0}, {b.x1, b.my}, {b.mx, b.y1}, {b.x0, b.my}});
}

void Triangle(Points& out, const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  ClosedPolygon(out, {{b.mx, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}});
}

// Six tips and six notches in turn, starting at the upper left notch; the outline is that of two
// overlapping triangles.
void Star(Points& out, const RPointF& p0, const RPointF& p1) {
  const Box b(p0, p1, 0);
  ClosedPolygon(out, {b.At(1.0f / 3, 0.25f), {b.mx, b.y0}, b.At(2.0f / 3, 0.25f), b.At(1, 0.25f),
                      {b.x0 + 5 * b.w / 6, b.my}, b.At(1, 0.75f), b.At(2.0f / 3, 0.75f),
                      {b.mx, b.y1}, b.At(1.0f / 3, 0.75f), b.At(0, 0.75f),
                      {b.x0 + b.w / 6, b.my}, b.At(0, 0.25f)});
}

// The offset is the horizontal run of a side that rises by h at this angle: h = 60 at 45 degrees
// gives 60. When the result is false, offset is left untouched.
bool ParallelogramOffsetForAngle(const RPointF& p0, const RPointF& p1, float angle,
                                 float& offset) {
  const float w = p1.x - p0.x, h = p1.y - p0.y;
  if (std::fabs(h) < kEpsilon || std::fabs(w) < kEpsilon) return false;
  const float t = std::tan(angle);
  // A nearly flat angle would give a huge offset, so it counts as no lean at all.
  offset = std::fabs(t) < kEpsilon ? 0 : h / t;
  return true;
}

// Takes its points by value because it reorders them. The steps depend on each other: the anchor
// must sit at index 0 before the sort, and both the filter and the scan rely on the sorted order.
Points ConvexHull(Points points) {
  const size_t n = points.size();
  if (n < 3) return {};
  size_t anchor = 0;
  for (size_t i = 1; i < n; ++i) {
    const RPointF& p = points[i];
    const RPointF& a = points[anchor];
    // The smallest y, then the smallest x, is certain to be on the hull, and every other point
    // lies within a half turn around it.
    if (p.y < a.y || (p.y == a.y && p.x < a.x)) anchor = i;
  }
  std::swap(points[0], points[anchor]);
  SortPointsByAngle(points, 1, static_cast<int64_t>(n) - 1);

  // Of each run at one angle only the farthest (the last) stays.
  const RPointF a = points[0];
  Points kept{a};
  for (size_t i = 1; i < n; ++i) {
    if (i + 1 < n) {
      const RPointF u = Sub(points[i], a), v = Sub(points[i + 1], a);
      // A cross product near zero means that this point and the next lie in one direction from the
      // anchor, so the nearer one goes: with the anchor at (0, 0), (10, 10) gives way to (20, 20).
      // The last point has no successor and is kept.
      if (std::fabs(u.x * v.y - u.y * v.x) < kEpsilon) continue;
    }
    kept.push_back(points[i]);
  }
  // Points that all lie on one line end here, with the anchor and one other left.
  if (kept.size() < 3) return {};

  Points hull;
  for (const RPointF& p : kept) {
    while (hull.size() >= 2) {
      const RPointF& top = hull[hull.size() - 1];
      const RPointF& below = hull[hull.size() - 2];
      const RPointF u = Sub(top, below), v = Sub(p, top);
      // Zero does not pass, so points along a straight edge are dropped too. From (0, 0) over (10,
      // 0), a next point (10, 10) gives 100 and keeps (10, 0), while (20, 0) gives 0 and removes
      // it.
      if (u.x * v.y - u.y * v.x > 0) break;  // a clockwise turn on screen
      hull.pop_back();
    }
    hull.push_back(p);
  }
  if (hull.size() < 3) return {};
  return hull;
}

void RoundedHull(Points& out, const Points& hull) {
  const size_t n = hull.size();
  if (n == 0) return;
  for (size_t k = 0; k < n; ++k) {
    const RPointF& vertex = hull[k];
    // The direction of travel into the vertex, so it is subtracted to step back. For (100, 0)
    // between (0, 0) and (100, 100) the curve runs from (90, 0) to (100, 10).
    const RPointF in = Unit(Sub(vertex, hull[(k + n - 1) % n]));
    const RPointF outward = Unit(Sub(hull[(k + 1) % n], vertex));
    QuadCurve(out, Sub(vertex, Mul(in, 10)), vertex, Add(vertex, Mul(outward, 10)), true);
  }
  out.push_back(out.front());
}

}  // namespace RShapeBuilders

// ---- Builders by kind ----

namespace {

// Indexed by the value of RShapeKind, so the order must match the enum.
const char* const kKindNames[] = {
    "AddLine",          "AddCorner",          "AddRoundedCorner",
    "AddCorners",       "AddRoundedCorners",  "AddCubicCurve",
    "AddQuadCurve",     "AddEllipseInRect",   "AddEllipseCalloutInRect",
    "AddShield",        "AddHeart",           "AddRectFromPoints",
    "AddRoundRect",     "AddRoundRectCorners", "AddRoundRectRadius",
    "AddRoundRectOneSharp", "AddRoundRectPointer", "AddRoundHexagon",
    "AddHexagon",       "AddRoundHexagonTall", "AddHexagonTall",
    "AddRoundOctagon",  "AddOctagon",         "AddCloudSevenArcs",
    "AddCloudSixArcs",  "AddDiamond",         "AddTriangle",
    "AddStar",          "AddParallelogram",   "AddParallelogramRatio",
    "AddParallelogramAngle", "AddRoundParallelogram", "AddRoundParallelogramRatio",
    "AddRoundParallelogramAngle"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) ==
              static_cast<size_t>(RShapeKind::Count));

}  // namespace

const char* RShapeKindName(RShapeKind kind) {
  const auto index = static_cast<size_t>(kind);
  // The unsigned cast turns a negative kind into a large index, so one comparison rejects both
  // ends. The result is an empty string, never null.
  return index < static_cast<size_t>(RShapeKind::Count) ? kKindNames[index] : "";
}

// The match is exact, including case. The Count returned for an unknown name can be passed on:
// AddShapeOfKind adds nothing for it.
RShapeKind RShapeKindFromName(const std::string& name) {
  for (int32_t i = 0; i < static_cast<int32_t>(RShapeKind::Count); ++i) {
    if (name == kKindNames[i]) return static_cast<RShapeKind>(i);
  }
  return RShapeKind::Count;
}

// The unit depends on the kind: a percentage, a length, a corner or position number, a ratio, or
// an angle in radians (1.2 is about 69 degrees). Kinds that take no parameter get 20 as well.
float RShapeKindDefaultParameter(RShapeKind kind) {
  switch (kind) {
    case RShapeKind::RoundRectCorners: return 15;  // radius length, corners 1 | 8 below
    case RShapeKind::RoundRectRadius: return 15;
    case RShapeKind::RoundRectOneSharp: return 2;
    case RShapeKind::RoundRectPointer: return 7;
    case RShapeKind::Parallelogram: return 20;
    case RShapeKind::ParallelogramRatio:
    case RShapeKind::RoundParallelogramRatio: return 0.25f;
    case RShapeKind::ParallelogramAngle:
    case RShapeKind::RoundParallelogramAngle: return 1.2f;
    case RShapeKind::RoundParallelogram: return 20;
    default: return 20;  // percent
  }
}

void AddShapeOfKind(RSpritePath& path, RShapeKind kind, const RPointF& p0, const RPointF& p1,
                    float parameter) {
  const RPointF tr{p1.x, p0.y}, bl{p0.x, p1.y};
  const RPointF mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  // Used where the parameter already carries something else, such as the corner, position or
  // offset.
  constexpr float kRoundPercent = 20;
  switch (kind) {
    case RShapeKind::Line: path.AddLine(p0, p1); break;
    case RShapeKind::Corner: path.AddCorner(bl, p0, tr); break;
    case RShapeKind::RoundedCorner: path.AddRoundedCorner(bl, p0, tr, parameter); break;
    case RShapeKind::Corners: path.AddCorners(bl, p0, tr, p1); break;
    case RShapeKind::RoundedCorners: path.AddRoundedCorners(bl, p0, tr, p1, parameter); break;
    case RShapeKind::CubicCurve: path.AddCubicCurve(bl, p0, p1, tr); break;
    case RShapeKind::QuadCurve: path.AddQuadCurve(bl, {mid.x, p0.y}, p1); break;
    case RShapeKind::Ellipse: path.AddEllipseInRect(p0, p1); break;
    case RShapeKind::EllipseCallout: path.AddEllipseCalloutInRect(p0, p1); break;
    case RShapeKind::Shield: path.AddShield(p0, p1); break;
    case RShapeKind::Heart: path.AddHeart(p0, p1); break;
    case RShapeKind::Rect: path.AddRectFromPoints(p0, p1); break;
    case RShapeKind::RoundRect: path.AddRoundRect(p0, p1, parameter); break;
    case RShapeKind::RoundRectCorners: path.AddRoundRectCorners(p0, p1, parameter, 1 | 8); break;
    case RShapeKind::RoundRectRadius: path.AddRoundRectRadius(p0, p1, parameter); break;
    case RShapeKind::RoundRectOneSharp:
      // The cast drops any fraction, so 2.9 selects corner 2.
      path.AddRoundRectOneSharp(p0, p1, kRoundPercent, static_cast<int32_t>(parameter));
      break;
    case RShapeKind::RoundRectPointer:
      path.AddRoundRectPointer(p0, p1, kRoundPercent, static_cast<int32_t>(parameter));
      break;
    case RShapeKind::RoundHexagon: path.AddRoundHexagon(p0, p1, parameter); break;
    case RShapeKind::Hexagon: path.AddHexagon(p0, p1); break;
    case RShapeKind::RoundHexagonTall: path.AddRoundHexagonTall(p0, p1, parameter); break;
    case RShapeKind::HexagonTall: path.AddHexagonTall(p0, p1); break;
    case RShapeKind::RoundOctagon: path.AddRoundOctagon(p0, p1, parameter); break;
    case RShapeKind::Octagon: path.AddOctagon(p0, p1); break;
    case RShapeKind::CloudSevenArcs: path.AddCloudSevenArcs(p0, p1); break;
    case RShapeKind::CloudSixArcs: path.AddCloudSixArcs(p0, p1); break;
    case RShapeKind::Diamond: path.AddDiamond(p0, p1); break;
    case RShapeKind::Triangle: path.AddTriangle(p0, p1); break;
    case RShapeKind::Star: path.AddStar(p0, p1); break;
    case RShapeKind::Parallelogram: path.AddParallelogram(p0, p1, parameter); break;
    case RShapeKind::ParallelogramRatio: path.AddParallelogramRatio(p0, p1, parameter); break;
    case RShapeKind::ParallelogramAngle: path.AddParallelogramAngle(p0, p1, parameter); break;
    case RShapeKind::RoundParallelogram:
      path.AddRoundParallelogram(p0, p1, parameter, kRoundPercent);
      break;
    case RShapeKind::RoundParallelogramRatio:
      path.AddRoundParallelogramRatio(p0, p1, parameter, kRoundPercent);
      break;
    case RShapeKind::RoundParallelogramAngle:
      path.AddRoundParallelogramAngle(p0, p1, parameter, kRoundPercent);
      break;
    // Listed in place of a default label, which lets compilers warn when a new kind has no case
    // here.
    case RShapeKind::Count: break;
  }
}
