// The exact geometry of the shape builders: point counts, start points,
// direction and the degenerate cases.
#include "render/RShapeBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/RSpritePath.h"

namespace {

// Pins down the points that RSpritePath's shape builders append, mostly by index, so a changed
// start point, direction or sample count fails here. Most tests build a fresh path, call one
// builder and read GetPoints. Expected counts follow from the curve sampling rule: 2.5 times the
// root of the control polygon's length, truncated and kept between 10 and 500. Closed outlines
// repeat their first point at the end, and SignedArea relies on that to tell their direction.
void ExpectPoint(const RPointF& actual, float x, float y) {
  EXPECT_NEAR(actual.x, x, 1e-3) << "y " << actual.y;
  EXPECT_NEAR(actual.y, y, 1e-3) << "x " << actual.x;
}

// Twice the signed area; positive for clockwise on screen (y downward).
double SignedArea(const std::vector<RPointF>& p) {
  double area = 0;
  // The edge from the last point back to the first is not added, so the list must already be
  // closed. For the unit square (0,0), (1,0), (1,1), (0,1), (0,0) the terms are 0, 1, 1 and 0,
  // giving 2. Writing i + 1 < size keeps an empty list from wrapping below zero.
  for (size_t i = 0; i + 1 < p.size(); ++i) area += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  return area;
}

TEST(RShapeBuildersTest, CurvePointCountsGrowWithTheRootOfTheSizeAndAreClamped) {
  // The control polygon is 20 + 20 = 40 long, and 2.5 * sqrt(40) = 15.8 truncates to 15. The next
  // two cases would give 3 and 1118 and so meet the limits 10 and 500.
  EXPECT_EQ(RShapeBuilders::QuadCurvePointCount({0, 0}, {20, 0}, {20, 20}), 15);
  EXPECT_EQ(RShapeBuilders::QuadCurvePointCount({0, 0}, {1, 0}, {1, 1}), 10);
  EXPECT_EQ(RShapeBuilders::QuadCurvePointCount({0, 0}, {1e5f, 0}, {1e5f, 1e5f}), 500);
  EXPECT_EQ(RShapeBuilders::CubicCurvePointCount({0, 0}, {10, 0}, {10, 10}, {20, 10}), 27);
  EXPECT_EQ(RShapeBuilders::EllipsePointCount(0, 0), 10);

  RSpritePath path;
  path.AddQuadCurveEx({0, 0}, {20, 0}, {20, 20}, false);
  // With false as last argument one of the 15 samples is left out, yet the end of the curve is
  // still stored.
  EXPECT_EQ(path.GetPoints().size(), 14u);
  ExpectPoint(path.GetPoints().back(), 20, 20);
  EXPECT_TRUE(path.bPathFlag);
  EXPECT_TRUE(path.NeedsRebuild());
}

TEST(RShapeBuildersTest, RoundRectHasFifteenPointsPerCornerAtTwentyPercent) {
  RSpritePath path;
  path.AddRoundRect({0, 0}, {200, 100}, 20);
  const std::vector<RPointF>& p = path.GetPoints();
  // The radius is 20 % of the shorter side, 20, so each corner takes trunc(2.5 * sqrt(20 + 20)) =
  // 15 samples after the start point. The last corner ends on the start point and closes the
  // outline.
  ASSERT_EQ(p.size(), 1u + 4 * 15);
  ExpectPoint(p[0], 20, 0);
  ExpectPoint(p[1], 180, 0);   // top-right curve from (x1 - r, y0)
  ExpectPoint(p[15], 200, 20);
  ExpectPoint(p[16], 200, 80);  // bottom-right
  ExpectPoint(p.back(), 20, 0);
  EXPECT_GT(SignedArea(p), 0);

  // 80 % is capped at 49.5 %.
  RSpritePath capped;
  capped.AddRoundRect({0, 0}, {200, 100}, 80);
  ExpectPoint(capped.GetPoints()[0], 49.5f, 0);

  // No radius: the five-point rectangle.
  for (float percent : {0.0f, -10.0f}) {
    RSpritePath sharp;
    sharp.AddRoundRect({0, 0}, {200, 100}, percent);
    EXPECT_EQ(sharp.GetPoints().size(), 5u) << percent;
  }
}

TEST(RShapeBuildersTest, RoundRectInsetsFollowAMirroredBox) {
  RSpritePath path;
  path.AddRoundRect({200, 100}, {0, 0}, 20);
  // Insets run from the first point towards the second: 200 - 20 = 180 on the edge y = 100.
  // Swapping both axes is a half turn, so the direction stays the same.
  ExpectPoint(path.GetPoints()[0], 180, 100);
  ExpectPoint(path.GetPoints()[1], 20, 100);
}

TEST(RShapeBuildersTest, CornerBitsAndSharpCorners) {
  RSpritePath path;
  path.AddRoundRectCorners({0, 0}, {100, 100}, 10, 2);  // only top-right rounded
  const std::vector<RPointF>& p = path.GetPoints();
  // The start point, 11 samples for the curve of radius 10, and one point for each of the three
  // sharp corners, the last of which closes the outline.
  ASSERT_EQ(p.size(), 1u + 11 + 3);
  ExpectPoint(p[0], 0, 0);
  ExpectPoint(p[1], 90, 0);
  ExpectPoint(p.back(), 0, 0);

  // A radius longer than half the side is limited to side / 2.01.
  RSpritePath limited;
  limited.AddRoundRectRadius({0, 0}, {100, 40}, 50);
  EXPECT_NEAR(limited.GetPoints()[0].x, 40 / 2.01f, 1e-4);

  RSpritePath oneSharp;
  // The 8 keeps the corner (100, 100) square; the 5 used below selects no corner and adds no
  // points.
  oneSharp.AddRoundRectOneSharp({0, 0}, {100, 100}, 20, 8);
  bool hasCorner = false;
  for (const RPointF& q : oneSharp.GetPoints()) hasCorner |= q == RPointF{100, 100};
  EXPECT_TRUE(hasCorner);
  RSpritePath unknown;
  unknown.AddRoundRectOneSharp({0, 0}, {100, 100}, 20, 5);
  EXPECT_TRUE(unknown.GetPoints().empty());
}

TEST(RShapeBuildersTest, PointerTipsLieOutsideTheirEdge) {
  RSpritePath bottom;
  bottom.AddRoundRectPointer({0, 0}, {200, 100}, 20, 7);
  const std::vector<RPointF>& p = bottom.GetPoints();
  // The tip's base is 20 wide around the middle of the bottom edge, and the tip lies 20 below it,
  // 20 % of the height. The base runs from right to left, as a clockwise outline passes its bottom
  // edge.
  ExpectPoint(p[0], 110, 100);
  ExpectPoint(p[1], 100, 120);
  ExpectPoint(p[2], 90, 100);
  EXPECT_EQ(p.front(), p.back());
  EXPECT_GT(SignedArea(p), 0);

  RSpritePath top;
  top.AddRoundRectPointer({0, 0}, {200, 100}, 20, 0);
  ExpectPoint(top.GetPoints()[1], 0, -20);

  RSpritePath none;
  none.AddRoundRectPointer({0, 0}, {200, 100}, 20, 3);
  EXPECT_TRUE(none.GetPoints().empty());
}

TEST(RShapeBuildersTest, EllipsesStartRightAndRunClockwise) {
  RSpritePath dot;
  dot.AddEllipse(5, 7, 0, 0);
  // Zero radii still give the minimum of 10 samples plus the closing point, all on the centre.
  ASSERT_EQ(dot.GetPoints().size(), 11u);
  for (const RPointF& p : dot.GetPoints()) ExpectPoint(p, 5, 7);

  RSpritePath ellipse;
  ellipse.AddEllipseInRect({0, 0}, {100, 50});
  const std::vector<RPointF>& p = ellipse.GetPoints();
  const size_t n = RShapeBuilders::EllipsePointCount(50, 25);
  ASSERT_EQ(p.size(), n + 1);
  ExpectPoint(p[0], 100, 25);
  EXPECT_GT(p[1].y, 25);  // downward first: clockwise on screen
  EXPECT_EQ(p.front(), p.back());
}

TEST(RShapeBuildersTest, CalloutReplacesTheBottomSamplesByATip) {
  RSpritePath outline;
  outline.AddEllipseCallout(0, 0, 100, 50);
  const std::vector<RPointF>& p = outline.GetPoints();
  bool tip = false;
  for (const RPointF& q : p) tip |= std::fabs(q.x) < 1e-4f && std::fabs(q.y - 60) < 1e-4f;
  EXPECT_TRUE(tip);
  for (const RPointF& q : p) {
    // Nothing between 85 and 95 degrees but the tip.
    const float angle = std::atan2(q.y / 50, q.x / 100);
    // Leaves out the tip at y = 60; the ellipse itself reaches no further than 50.
    if (q.y < 55) {
      EXPECT_FALSE(angle > 1.4836f && angle < 1.6580f) << q.x << "," << q.y;
    }
  }
  EXPECT_EQ(p.front(), p.back());

  RSpritePath filled;
  filled.bFill = true;
  filled.AddEllipseCalloutInRect({-100, -50}, {100, 50});
  ExpectPoint(filled.GetPoints()[0], 0, 0);  // the hub
  // With the hub at index 0 the outline closes on index 1, so front and back differ.
  EXPECT_EQ(filled.GetPoints().back(), filled.GetPoints()[1]);
}

TEST(RShapeBuildersTest, CornersRoundOnlyWithARadiusOfTwoOrMore) {
  RSpritePath sharp;
  sharp.AddRoundedCorner({0, 0}, {3, 0}, {3, 3}, 50);  // r = 1.5
  ASSERT_EQ(sharp.GetPoints().size(), 3u);
  ExpectPoint(sharp.GetPoints()[1], 3, 0);
  EXPECT_FALSE(sharp.bPathFlag);

  RSpritePath round;
  round.AddRoundedCorner({0, 0}, {100, 0}, {100, 100}, 10);  // r = 10
  const std::vector<RPointF>& p = round.GetPoints();
  // The start point, 11 samples for r = 10 at indices 1 to 11, and the end point.
  ASSERT_EQ(p.size(), 2u + 11);
  ExpectPoint(p[1], 90, 0);
  ExpectPoint(p[11], 100, 10);
  EXPECT_TRUE(round.bPathFlag);

  RSpritePath two;
  two.AddRoundedCorners({0, 0}, {100, 0}, {100, 100}, {0, 100}, 10);
  EXPECT_EQ(two.GetPoints().size(), 2u + 2 * 11);
}

TEST(RShapeBuildersTest, ParallelogramsLimitTheirLean) {
  RSpritePath wide;
  wide.AddParallelogram({0, 0}, {100, 50}, 95);
  // A lean of 95 % is cut to 90 % of the width, so the top edge starts at 90 and the bottom one
  // ends at 10.
  ExpectPoint(wide.GetPoints()[0], 90, 0);
  ExpectPoint(wide.GetPoints()[2], 10, 50);
  EXPECT_EQ(wide.GetPoints().size(), 5u);

  RSpritePath back;
  back.AddParallelogramRatio({0, 0}, {100, 50}, -0.2f);
  // The ratio is a fraction of the width, and a negative one leans the other way: the top right
  // corner moves in to 80 and the bottom left one to 20.
  ExpectPoint(back.GetPoints()[1], 80, 0);
  ExpectPoint(back.GetPoints()[3], 20, 50);

  RSpritePath flat;
  // An angle of 0 means no lean, although height / tan(angle) has no value there.
  flat.AddParallelogramAngle({0, 0}, {100, 50}, 0);
  ExpectPoint(flat.GetPoints()[0], 0, 0);
  ExpectPoint(flat.GetPoints()[2], 100, 50);

  RSpritePath leaning;
  leaning.AddParallelogramAngle({0, 0}, {100, 50}, std::atan(2.0f));
  // The lean is height / tan(angle) = 50 / 2 = 25.
  ExpectPoint(leaning.GetPoints()[0], 25, 0);

  RSpritePath degenerate;
  degenerate.AddParallelogramAngle({0, 0}, {100, 0}, 1);
  EXPECT_TRUE(degenerate.GetPoints().empty());
  EXPECT_FALSE(degenerate.bPathFlag);  // nothing at all was built
  EXPECT_FALSE(degenerate.NeedsRebuild());

  RSpritePath round;
  round.AddRoundParallelogram({0, 0}, {100, 50}, 20, 20);  // r = 10
  EXPECT_EQ(round.GetPoints().front(), round.GetPoints().back());
  EXPECT_GT(round.GetPoints().size(), 4u * 10);
}

TEST(RShapeBuildersTest, PolygonVerticesAndRoundedPolygons) {
  RSpritePath hexagon;
  hexagon.AddHexagon({0, 0}, {90, 60});
  ASSERT_EQ(hexagon.GetPoints().size(), 7u);
  ExpectPoint(hexagon.GetPoints()[0], 30, 0);
  ExpectPoint(hexagon.GetPoints()[2], 90, 30);

  RSpritePath star;
  star.AddStar({0, 0}, {60, 40});
  EXPECT_EQ(star.GetPoints().size(), 13u);
  ExpectPoint(star.GetPoints()[1], 30, 0);

  // Each vertex of the rounded octagon is one curve through it: r = 9 along
  // a straight edge and a diagonal one, trunc(2.5 sqrt(9 + 9 sqrt 2)) = 11.
  RSpritePath octagon;
  octagon.AddRoundOctagon({0, 0}, {90, 90}, 10);
  EXPECT_EQ(octagon.GetPoints().size(), 8u * 11 + 1);
  EXPECT_EQ(octagon.GetPoints().front(), octagon.GetPoints().back());

  RSpritePath sharpTwin;
  sharpTwin.AddRoundHexagonTall({0, 0}, {60, 90}, 0);
  EXPECT_EQ(sharpTwin.GetPoints().size(), 7u);
}

TEST(RShapeBuildersTest, CloudsPutTheHubFirstWhenFilled) {
  RSpritePath seven;
  seven.bFill = true;
  seven.AddCloudSevenArcs({0, 0}, {100, 100});
  ExpectPoint(seven.GetPoints()[0], 50, 50);
  ExpectPoint(seven.GetPoints()[1], 40, 20);
  ExpectPoint(seven.GetPoints().back(), 40, 20);

  RSpritePath six;
  six.AddCloudSixArcs({0, 0}, {100, 100});
  ExpectPoint(six.GetPoints()[0], 40, 20);
  EXPECT_LT(six.GetPoints().size(), seven.GetPoints().size());
}

TEST(RShapeBuildersTest, PathFlagComesFromShapesNotFromLinesOrPlainRects) {
  RSpritePath path;
  path.AddLine({0, 0}, {1, 1});
  path.AddCorners({0, 0}, {1, 0}, {1, 1}, {0, 1});
  path.AddRect({0, 0, 10, 10});
  // This has to be checked before the next call, because all the shapes go into one path and the
  // flag stays set.
  EXPECT_FALSE(path.bPathFlag);
  path.AddRectFromPoints({0, 0}, {10, 10});
  EXPECT_TRUE(path.bPathFlag);
}

TEST(RShapeBuildersTest, EveryBuilderIsReachableByNameAndClosedShapesRunClockwise) {
  const RPointF p0{10, 10}, p1{210, 110};
  for (int32_t i = 0; i < static_cast<int32_t>(RShapeKind::Count); ++i) {
    const auto kind = static_cast<RShapeKind>(i);
    const std::string name = RShapeKindName(kind);
    EXPECT_EQ(RShapeKindFromName(name), kind) << name;
    RSpritePath path;
    AddShapeOfKind(path, kind, p0, p1, RShapeKindDefaultParameter(kind));
    const std::vector<RPointF>& p = path.GetPoints();
    // Stops the test here, since front and back of an empty vector are undefined.
    ASSERT_GE(p.size(), 2u) << name;
    // Only a closed outline has a direction to check; open shapes pass with their point count
    // alone.
    if (p.front() == p.back() && p.size() > 3) {
      EXPECT_GT(SignedArea(p), 0) << name;
    }
  }
  EXPECT_EQ(RShapeKindFromName("AddNothing"), RShapeKind::Count);
}

}  // namespace
