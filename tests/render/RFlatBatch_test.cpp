// The flat batch's polylines without a GL context: which points a polyline
// keeps. The points are walked several at a time; a corner, a step back or
// the end at every place within such a group must end the segment there.
#include "render/RFlatBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const RColorRGBA kInk(30, 60, 90, 255);
const RRectF kOrigin{0, 0, 800, 1200};

size_t Kept(const std::vector<RPointF>& points, const RRectF& origin = kOrigin,
            float scale = 1) {
  RFlatBatch batch;
  batch.AddPolyline(points.data(), points.size(), origin, scale, kInk);
  return batch.GetVertexCount();
}

// count points 10 apart along x from (100, 100).
std::vector<RPointF> StraightRun(size_t count) {
  std::vector<RPointF> points;
  for (size_t i = 0; i < count; ++i) points.push_back({100 + 10 * float(i), 100});
  return points;
}

TEST(RFlatBatchTest, AStraightRunOfAnyLengthKeepsItsTwoEnds) {
  for (size_t count = 2; count <= 14; ++count) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Kept(StraightRun(count)), 2u);
  }
  // Wobbling by less than the tolerance about the first segment's axis,
  // scaled and moved.
  std::vector<RPointF> wobbly = StraightRun(301);
  for (size_t i = 2; i < wobbly.size(); ++i) wobbly[i].y += (i % 2 ? 0.2f : -0.2f);
  EXPECT_EQ(Kept(wobbly), 2u);
  for (RPointF& p : wobbly) p = {p.x * 7, p.y * 7};
  EXPECT_EQ(Kept(wobbly, {40, 25, 840, 1225}, 7), 2u);
}

TEST(RFlatBatchTest, ACornerAnywhereIsKept) {
  // Along x to the corner, then down.
  for (size_t corner = 1; corner <= 11; ++corner) {
    SCOPED_TRACE(corner);
    std::vector<RPointF> points = StraightRun(corner + 1);
    for (size_t i = 1; i <= 12 - corner; ++i)
      points.push_back({points[corner].x, 100 + 10 * float(i)});
    EXPECT_EQ(Kept(points), 3u);
  }
}

TEST(RFlatBatchTest, AStepBackAnywhereEndsTheSegmentBeforeIt) {
  // The point at `back` lies behind the one before it: that one, the step
  // and the two ends are kept.
  for (size_t back = 2; back <= 11; ++back) {
    SCOPED_TRACE(back);
    std::vector<RPointF> points = StraightRun(13);
    points[back].x = points[back - 1].x - 5;
    EXPECT_EQ(Kept(points), 4u);
  }
}

TEST(RFlatBatchTest, APointOutsideTheSleeveEndsTheSegmentBeforeIt) {
  // Straight on to `bend`, then one point a pixel aside and straight on
  // from there: each change of direction is kept.
  for (size_t bend = 2; bend <= 11; ++bend) {
    SCOPED_TRACE(bend);
    std::vector<RPointF> points = StraightRun(13);
    for (size_t i = bend; i < points.size(); ++i) points[i].y += 1;
    EXPECT_EQ(Kept(points), 4u);
  }
}

// A quarter circle of radius r about (0, 0), n points.
std::vector<RPointF> Arc(float r, size_t n) {
  std::vector<RPointF> points;
  for (size_t i = 0; i < n; ++i) {
    const float a = 1.5707963f * float(i) / float(n - 1);
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return points;
}

float DistanceToSegment(const RPointF& p, const RPointF& a, const RPointF& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST(RFlatBatchTest, ThinningKeepsTheVeryPointsTheWalkKeepsAndStaysWithinTheTolerance) {
  struct Case {
    const char* name;
    std::vector<RPointF> points;
    float tolerance;
  };
  std::vector<RPointF> corner = StraightRun(6);
  for (size_t i = 1; i <= 6; ++i) corner.push_back({corner[5].x, 100 + 10 * float(i)});
  const Case cases[] = {{"straight", StraightRun(40), 0.5f},
                        {"corner", corner, 0.5f},
                        {"arc", Arc(3000, 500), 0.5f},
                        {"arc, wide tolerance", Arc(3000, 500), 40.0f},
                        {"two points", StraightRun(2), 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RPointF> thin;
    RFlatBatch::ThinPolyline(c.points.data(), c.points.size(), c.tolerance, thin);
    ASSERT_GE(thin.size(), 2u);
    // The walk at scale 1 with the same tolerance keeps as many.
    if (c.tolerance == RFlatBatch::kPolylineTolerance) {
      EXPECT_EQ(thin.size(), Kept(c.points));
    }
    // Given points, unchanged and in their order, both ends among them.
    EXPECT_EQ(thin.front(), c.points.front());
    EXPECT_EQ(thin.back(), c.points.back());
    size_t at = 0;
    for (const RPointF& p : thin) {
      while (at < c.points.size() && !(c.points[at] == p)) ++at;
      ASSERT_LT(at, c.points.size());
    }
    // Every point passed over lies near the thinned line.
    for (const RPointF& p : c.points) {
      float nearest = 1e30f;
      for (size_t k = 0; k + 1 < thin.size(); ++k)
        nearest = std::min(nearest, DistanceToSegment(p, thin[k], thin[k + 1]));
      EXPECT_LT(nearest, c.tolerance * 1.5f);
    }
  }
  // The wider the tolerance, the fewer points.
  std::vector<RPointF> near, far;
  const std::vector<RPointF> arc = Arc(3000, 500);
  RFlatBatch::ThinPolyline(arc.data(), arc.size(), 0.5f, near);
  RFlatBatch::ThinPolyline(arc.data(), arc.size(), 40.0f, far);
  EXPECT_LT(far.size(), near.size());
}

}  // namespace
