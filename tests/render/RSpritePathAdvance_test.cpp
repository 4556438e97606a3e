// The anti-aliased path without a GL context: strip vertices, mitres,
// tapering, shadows, dashes, the outline and the XML form.
#include "render/RSpritePathAdvance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/RXMLTag.h"
#include "render/RFlatBatch.h"

namespace {

// Here d is the signed distance across the strip, with opposite signs on its two sides.
void ExpectVertex(const RStripVertex& v, float x, float y, float d) {
  EXPECT_NEAR(v.x, x, 1e-4);
  EXPECT_NEAR(v.y, y, 1e-4);
  EXPECT_NEAR(v.d, d, 1e-4);
}

float Distance(const RStripVertex& v, const RPointF& p) {
  return std::hypot(v.x - p.x, v.y - p.y);
}

// The strip is made from the points and the width as they are at RebuildGeometry, so that call
// comes last. A test that changes the width or style of the returned line afterwards has an
// out-of-date strip until the next rebuild.
RSpritePathAdvance Line(std::initializer_list<RPointF> points, float width) {
  RSpritePathAdvance line;
  for (const RPointF& p : points) line.AddPoint(p);
  line.fLineWidth = width;
  line.RebuildGeometry();
  return line;
}

// The line width is laid off to each side of the points, so a width of 3 spans y from -3 to 3. For
// a line running to the right, the vertex on the larger y comes first and has the negative d. Path
// lengths stay empty because the line is not dashed.
TEST(RSpritePathAdvanceTest, AStraightLineHasTwoVerticesPerPoint) {
  const RSpritePathAdvance line = Line({{0, 0}, {100, 0}}, 3);
  const std::vector<RStripVertex>& s = line.GetStripVertices();
  ASSERT_EQ(s.size(), 4u);
  ExpectVertex(s[0], 0, 3, -3);
  ExpectVertex(s[1], 0, -3, 3);
  ExpectVertex(s[2], 100, 3, -3);
  ExpectVertex(s[3], 100, -3, 3);
  EXPECT_TRUE(line.GetPathLengths().empty());
  EXPECT_FALSE(line.NeedsRebuild());
}

TEST(RSpritePathAdvanceTest, CornersAreMitredUpToFourTimesTheWidth) {
  const RSpritePathAdvance right = Line({{0, 0}, {100, 0}, {100, 100}}, 3);
  const std::vector<RStripVertex>& s = right.GetStripVertices();
  ASSERT_EQ(s.size(), 6u);
  // At a right angle the mitre is the width divided by cos(45 degrees), 3 * 1.414, which moves the
  // vertex 3 to the left and 3 down from the corner.
  EXPECT_NEAR(Distance(s[2], {100, 0}), 3 * std::sqrt(2.0f), 1e-4);
  ExpectVertex(s[2], 97, 3, -3);  // on the bisector, inside the turn

  // Turning back by 170 degrees would reach 11.5 widths.
  const float back = 170.0f * 3.14159265f / 180.0f;
  // The third point lies 10 degrees off the way back, at about (1.5, 17.4). Unlimited, the mitre
  // would be 1 / cos(85 degrees), or 11.5 widths; the limit of four widths makes it 4 * 3 = 12.
  const RSpritePathAdvance sharp =
      Line({{0, 0}, {100, 0}, {100 - 100 * std::cos(180 * 3.14159265f / 180 - back),
                                 100 * std::sin(180 * 3.14159265f / 180 - back)}},
           3);
  EXPECT_NEAR(Distance(sharp.GetStripVertices()[2], {100, 0}), 12, 1e-3);
}

// Over four points the width falls from 8 to 2 in equal steps of (8 - 2) / 3 = 2. The points are
// evenly spaced, so steps by index and steps by length would give the same widths here. The
// positions follow the tapered width while d follows fLineWidth, here 1.
TEST(RSpritePathAdvanceTest, TaperedWidthsRunFromStartToEnd) {
  RSpritePathAdvance line;
  line.fLineWidthS = 8;
  line.fLineWidthE = 2;
  for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) line.AddPoint({x, 0});
  line.fLineWidth = 1;
  line.RebuildGeometry();
  ASSERT_TRUE(line.IsTapered());
  const std::vector<RStripVertex>& s = line.GetStripVertices();
  const float widths[] = {8, 6, 4, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s[2 * i].y, widths[i], 1e-4) << i;
    EXPECT_NEAR(s[2 * i + 1].y, -widths[i], 1e-4) << i;
    // The shader's distance stays the line width.
    EXPECT_EQ(s[2 * i].d, -1) << i;
  }
}

// A shadow lies on one side only: its first vertex sits on the point itself and the second is a
// full width away. The inner d is the width less 2.5 but not below 0, so width 10 gives 7.5 and
// width 2 gives 0; the outer d is the whole width.
TEST(RSpritePathAdvanceTest, AShadowKeepsItsInnerSideOnThePoints) {
  for (float width : {2.0f, 10.0f}) {
    RSpritePathAdvance shadow;
    shadow.bPathIsShadow = true;
    shadow.fLineWidth = width;
    shadow.AddLine({0, 0}, {50, 0});
    shadow.RebuildGeometry();
    const std::vector<RStripVertex>& s = shadow.GetStripVertices();
    ExpectVertex(s[0], 0, 0, width > 2.5f ? width - 2.5f : 0);
    ExpectVertex(s[1], 0, -width, width);
  }
}

TEST(RSpritePathAdvanceTest, DashedPathsCarryRunningLengths) {
  RSpritePathAdvance line;
  // A dash of 1 is too short to count as a pattern, while 10 does. The pattern has to be set
  // before RebuildGeometry, which fills the lengths for dashed paths.
  line.ptDashedLineSpec = {1, 5};
  EXPECT_FALSE(line.IsDashed());
  line.ptDashedLineSpec = {10, 5};
  EXPECT_TRUE(line.IsDashed());
  line.AddCorner({0, 0}, {30, 0}, {30, 40});
  line.RebuildGeometry();
  // There is one length for each strip vertex, so each point's value comes twice: 0, then 30 along
  // the first side, then 30 + 40 = 70.
  const std::vector<float> expected{0, 0, 30, 30, 70, 70};
  EXPECT_EQ(line.GetPathLengths(), expected);
}

// The last point repeats the first, which closes the path. Both ends then get the mitre of the
// corner between the last and the first side, 2 * 1.414 long, and their vertices coincide (s[0]
// and s[8]), so that no notch shows where the path meets itself.
TEST(RSpritePathAdvanceTest, AClosedSquareIsMitredAtItsFirstAndLastPoint) {
  const RSpritePathAdvance square = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2);
  const std::vector<RStripVertex>& s = square.GetStripVertices();
  ASSERT_EQ(s.size(), 10u);
  EXPECT_NEAR(Distance(s[0], {0, 0}), 2 * std::sqrt(2.0f), 1e-4);
  EXPECT_NEAR(Distance(s[8], {0, 0}), 2 * std::sqrt(2.0f), 1e-4);
  ExpectVertex(s[0], s[8].x, s[8].y, -2);
}

TEST(RSpritePathAdvanceTest, OnePointHasNoStrip) {
  const RSpritePathAdvance dot = Line({{5, 5}}, 3);
  EXPECT_TRUE(dot.GetStripVertices().empty());
  RSpritePathAdvance copy = dot;
  std::vector<RPointF> outline{{1, 1}};
  // The two builders treat their output differently when there is no strip: BuildOutline leaves
  // the vector alone, BuildSvgPathData empties the string.
  copy.BuildOutline(outline);
  EXPECT_EQ(outline.size(), 1u);  // left as it was
  std::u16string data = u"x";
  copy.BuildSvgPathData(0, 0, 1, data);
  EXPECT_TRUE(data.empty());
}

TEST(RSpritePathAdvanceTest, OutlineRunsAlongOneSideAndBackTheOther) {
  RSpritePathAdvance line = Line({{0, 0}, {100, 0}}, 3);
  std::vector<RPointF> outline;
  line.BuildOutline(outline);
  const std::vector<RPointF> expected{{0, 3}, {100, 3}, {100, -3}, {0, -3}};
  EXPECT_EQ(outline, expected);

  std::u16string data;
  line.BuildSvgPathData(10, 20, 2, data);
  // The first argument is added to y and the second to x, after the coordinates are divided by the
  // scale: (100, 3) becomes 20 + 100 / 2 = 70 and 10 + 3 / 2 = 11.5. The first point is written
  // twice, once to move there and once as a line.
  EXPECT_EQ(data, u"M20 11.5 L20 11.5 L70 11.5 L70 8.5 L20 8.5 Z");

  // A tapered outline is a quarter as wide; the widths come back.
  RSpritePathAdvance tapered = Line({{0, 0}, {100, 0}}, 1);
  // The end widths are set after the strip was built, so BuildOutline has to rebuild it to see
  // them. It does so with quartered widths, 8 / 4 = 2 and 4 / 4 = 1, and must then put back both
  // the widths and the strip: the last check finds the strip at its full 8 again.
  tapered.fLineWidthS = 8;
  tapered.fLineWidthE = 4;
  tapered.BuildOutline(outline);
  EXPECT_NEAR(outline[0].y, 2, 1e-4);
  EXPECT_NEAR(outline[1].y, 1, 1e-4);
  EXPECT_EQ(tapered.fLineWidthS, 8);
  EXPECT_EQ(tapered.fLineWidthE, 4);
  EXPECT_NEAR(tapered.GetStripVertices()[0].y, 8, 1e-4);
}

TEST(RSpritePathAdvanceTest, XmlKeepsTheLineStyle) {
  RSpritePathAdvance source;
  source.AddLine({0, 0}, {10, 10});
  source.fLineWidthS = 6;
  source.fLineWidthE = 2;
  source.ptDashedLineSpec = {12, 4};
  source.bPathIsShadow = true;
  source.bDoubleLine = true;
  // SaveXml hands over the tag, and the unique_ptr frees it.
  std::unique_ptr<RXMLTag> tag(source.SaveXml(true));
  EXPECT_EQ(*tag->GetAttribute(u"ptDashedLineSpec"), u"12,4");

  RSpritePathAdvance target;
  ASSERT_TRUE(target.LoadXml(tag.get(), true));
  EXPECT_EQ(target.fLineWidthS, 6);
  EXPECT_EQ(target.fLineWidthE, 2);
  EXPECT_EQ(target.ptDashedLineSpec, (RPointF{12, 4}));
  EXPECT_TRUE(target.bPathIsShadow);
  EXPECT_TRUE(target.bDoubleLine);
  EXPECT_EQ(target.GetPoints().size(), 2u);

  // An element of a name other than the path's own is refused.
  RXMLTag other(u"line");
  EXPECT_FALSE(target.LoadXml(&other, true));
}

// -1 means that no end width is set, so fLineWidth applies. Loading a missing attribute as 0 would
// instead taper the line to nothing, which is why the strip is checked to be 3 wide.
TEST(RSpritePathAdvanceTest, AbsentWidthsLoadAsUntaperedNotAsZero) {
  RXMLTag tag(u"p");
  tag.SetAttributeFloat(u"fLineWidth", 3);
  tag.SetAttributePoint(u"p0", 0, 0);
  tag.SetAttributePoint(u"p1", 100, 0);
  RSpritePathAdvance line;
  ASSERT_TRUE(line.LoadXml(&tag, true));
  EXPECT_EQ(line.fLineWidthS, -1);
  EXPECT_EQ(line.fLineWidthE, -1);
  EXPECT_FALSE(line.IsTapered());
  line.RebuildGeometry();
  EXPECT_NEAR(line.GetStripVertices()[0].y, 3, 1e-4);  // still visible
  EXPECT_FALSE(line.IsDashed());
  EXPECT_FALSE(line.bPathIsShadow);
}

TEST(RSpritePathAdvanceTest, SvgOfADashedLineCarriesTheScaledPattern) {
  RSpritePathAdvance line;
  line.AddLine({0, 0}, {10, 0});
  line.ptDashedLineSpec = {10, 5};
  RXMLTag parent(u"svg");
  line.ExportSvg({}, 2, &parent);
  ASSERT_EQ(parent.GetChildCount(), 1u);
  const RXMLTag* element = parent.GetChildAt(0);
  // The pattern is divided by the scale like the coordinates: 10 / 2 and 5 / 2.
  EXPECT_EQ(*element->GetAttribute(u"stroke-dasharray"), u"5 2.5");
  // The anti-aliased kind always strokes.
  EXPECT_NE(*element->GetAttribute(u"stroke"), u"none");

  // A hidden line writes nothing and leaves the elements before it alone.
  parent.AddNewChild(u"rect");
  line.SetVisible(false);
  line.ExportSvg({}, 2, &parent);
  EXPECT_EQ(parent.GetChildCount(), 2u);
  EXPECT_EQ(parent.GetChildAt(1)->GetAttribute(u"stroke-dasharray"), nullptr);
}

// Both forms drop the points, the end widths and the dash pattern. The shadow flag survives
// ClearPath(false) and is reset by ClearPath(true).
TEST(RSpritePathAdvanceTest, ClearPathResetsTheStyle) {
  RSpritePathAdvance line;
  line.AddLine({0, 0}, {10, 0});
  line.fLineWidthS = 3;
  line.ptDashedLineSpec = {10, 5};
  line.bPathIsShadow = true;
  line.ClearPath(false);
  EXPECT_TRUE(line.GetPoints().empty());
  EXPECT_EQ(line.fLineWidthS, -1);
  EXPECT_FALSE(line.IsDashed());
  EXPECT_TRUE(line.bPathIsShadow);
  line.ClearPath(true);
  EXPECT_FALSE(line.bPathIsShadow);
}

TEST(RSpritePathAdvanceTest, FarPointsAreKeptWithinAZoomBandAndRemadeWhenThePointsChange) {
  auto curve = [] {
    RSpritePathAdvance line;
    line.AddCubicCurve({0, 0}, {4000, 0}, {0, 3000}, {4000, 3000});
    line.RebuildGeometry();
    return line;
  };
  RSpritePathAdvance line = curve();
  // Rebuilding does not make the thinned points; the first GetFarPoints does.
  EXPECT_EQ(line.GetFarPointsBytes(), 0u);
  const std::vector<RPointF>& first = line.GetFarPoints(40);
  // Copied, because the reference belongs to the line and a call for another band may change what
  // it refers to.
  const std::vector<RPointF> kept = first;
  ASSERT_GE(kept.size(), 2u);
  EXPECT_LT(kept.size(), line.GetPoints().size());
  EXPECT_GT(line.GetFarPointsBytes(), 0u);
  // A slightly different zoom of the same band: the same points, not made
  // again.
  const RPointF* storage = first.data();
  // A band is a fifth of a doubling of the scale. log2(40) * 5 = 26.6 and log2(41) * 5 = 26.8 both
  // round down to 26, so the two scales share one result; for 400 it is 43, a far coarser band.
  EXPECT_EQ(line.GetFarPoints(41).data(), storage);
  EXPECT_EQ(line.GetFarPoints(41), kept);
  // Much further out: fewer points.
  EXPECT_LT(line.GetFarPoints(400).size(), kept.size());

  // Each way the points change makes the thinned points again, from the
  // changed points.
  struct Change {
    const char* name;
    std::function<void(RSpritePathAdvance&)> apply;
  };
  const Change changes[] = {
      {"AddPoint", [](RSpritePathAdvance& l) { l.AddPoint({9000, 9000}); }},
      {"AddPointEx unmarked", [](RSpritePathAdvance& l) { l.AddPointEx({9000, 9000}, true, false); }},
      {"SetPoint", [](RSpritePathAdvance& l) { l.SetPoint({9000, 9000}, l.GetPoints().size() - 1, false); }},
      {"RemoveLastPoint", [](RSpritePathAdvance& l) { l.RemoveLastPoint(false); }},
      {"MoveBy", [](RSpritePathAdvance& l) { l.MoveBy(500, 0); }},
      {"SetSize", [](RSpritePathAdvance& l) { l.SetSize(8000, 3000); }},
      {"AddLine", [](RSpritePathAdvance& l) { l.AddLine({4000, 3000}, {9000, 9000}); }},
      {"ClearPath and a new line",
       [](RSpritePathAdvance& l) {
         l.ClearPath(true);
         l.AddPoint({0, 0});
         l.AddPoint({9000, 9000});
       }},
      {"Assign", [](RSpritePathAdvance& l) {
         RSpritePathAdvance other;
         other.AddLine({0, 0}, {9000, 9000});
         l.Assign(other);
       }}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    RSpritePathAdvance changed = curve();
    // The thinned points have to exist before the change. Without this call a change that forgot
    // to drop them would go unnoticed, as the next call would make them afresh anyway.
    changed.GetFarPoints(40);
    c.apply(changed);
    const std::vector<RPointF>& now = changed.GetFarPoints(40);
    std::vector<RPointF> expected;
    // The expected points are thinned directly, from the points that are drawn and with the
    // tolerance of the band: a quarter of 2^(26 / 5) = 36.8, about 9.2. The true scale of 40 would
    // give 10 and possibly other points.
    RFlatBatch::ThinPolyline(changed.GetPoints().data(), changed.GetDrawnPointCount(),
                             0.25f * std::exp2(std::floor(std::log2(40.0f) * 5) / 5), expected);
    EXPECT_EQ(now, expected);
    EXPECT_EQ(now.back(), changed.GetPoints().back());
  }
  // A copy starts without them.
  const RSpritePathAdvance copy(line);
  EXPECT_EQ(copy.GetFarPointsBytes(), 0u);
}

// Paths of two points or fewer thin to themselves: they answer their own
// points at every scale and keep nothing, also after thinned points of a
// longer path.
TEST(RSpritePathAdvanceTest, ShortPathsAnswerTheirOwnPointsFarAndKeepNothing) {
  const std::vector<std::vector<RPointF>> cases = {
      {}, {{5, 5}}, {{0, 0}, {9000, 4000}}, {{3, 3}, {3, 3}}};
  for (const auto& points : cases) {
    SCOPED_TRACE(points.size());
    RSpritePathAdvance line;
    line.AddCubicCurve({0, 0}, {4000, 0}, {0, 3000}, {4000, 3000});
    line.RebuildGeometry();
    // Keeps thinned points of the long curve first, so the checks below also show that the short
    // path neither answers them nor holds on to their memory.
    line.GetFarPoints(40);
    EXPECT_GT(line.GetFarPointsBytes(), 0u);
    line.ClearPath(true);
    for (const RPointF& p : points) line.AddPoint(p);
    for (const float scale : {0.5f, 40.0f, 400.0f}) {
      const std::vector<RPointF>& far = line.GetFarPoints(scale);
      // Compares addresses: the answer is the path's own vector, not an equal copy.
      EXPECT_EQ(&far, &line.GetPoints());
      std::vector<RPointF> thinned;
      RFlatBatch::ThinPolyline(points.data(), points.size(), 0.25f * scale, thinned);
      EXPECT_EQ(far, thinned);
    }
    EXPECT_EQ(line.GetFarPointsBytes(), 0u);
  }
}

}  // namespace
