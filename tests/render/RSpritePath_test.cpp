// The path sprite without a GL context: bounds and the geometry overrides,
// alpha carried into the colours, the XML form, the hull builder and the
// SVG and PDF output.
#include "render/RSpritePath.h"

#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "render/RSpritePathAdvance.h"

namespace {

// Each message shows the other coordinate, so a failure tells which point was met.
void ExpectPoint(const RPointF& actual, float x, float y) {
  EXPECT_NEAR(actual.x, x, 1e-4) << "y " << actual.y;
  EXPECT_NEAR(actual.y, y, 1e-4) << "x " << actual.x;
}

// A new path sits at kUnsetPosition until something places it, whereas a cleared one is at (0, 0).
// With no image of its own, HasTexture depends on the path having something to draw: false when
// new, true once a line is added.
TEST(RSpritePathTest, ANewPathIsUnsetAndClearedPathsReturnToZero) {
  RSpritePath path;
  EXPECT_TRUE(path.IsPath());
  EXPECT_FALSE(path.IsPathAdvance());
  EXPECT_EQ(path.GetX(), RSpritePath::kUnsetPosition);
  EXPECT_FALSE(path.HasTexture());
  path.AddLine({0, 0}, {1, 1});
  EXPECT_TRUE(path.HasTexture());
  path.bDrawLine = path.bFill = true;
  path.Clear(true);
  EXPECT_TRUE(path.GetPoints().empty());
  EXPECT_FALSE(path.bDrawLine || path.bFill || path.bPathFlag);
  EXPECT_EQ(path.GetPosition(), (RPointF{0, 0}));
}

// A horizontal line has no height of its own, so the bounds take the line width, 4, as their
// height; the width of 100 is already larger and stays. A single point has no extent, and its
// bounds are all zero rather than placed at (30, 40).
TEST(RSpritePathTest, BoundsGrowToTheLineWidth) {
  RSpritePath path;
  path.fLineWidth = 4;
  path.AddLine({0, 0}, {100, 0});
  path.RebuildGeometry();
  EXPECT_EQ(path.GetPosition(), (RPointF{0, 0}));
  EXPECT_EQ(path.GetWidth(), 100);
  EXPECT_EQ(path.GetHeight(), 4);
  EXPECT_FALSE(path.NeedsRebuild());

  RSpritePath single;
  single.AddPoint({30, 40});
  single.RebuildGeometry();
  EXPECT_EQ(single.GetRect(), (RRectF{0, 0, 0, 0}));
}

// The points are kept in absolute coordinates, so changing the sprite's position or size has to
// change the points themselves. Scaling is done from the top left corner of the bounds, which
// stays where it is.
TEST(RSpritePathTest, MovingAndSizingMoveAndScaleThePoints) {
  RSpritePath path;
  path.AddRectFromPoints({10, 10}, {110, 110});
  path.AddPoint({110, 60});
  path.RebuildGeometry();
  path.SetSize(200, 50);
  // The bounds go from 100 by 100 to 200 by 50 around (10, 10): x is 10 + 100 * 2 = 210 and y is
  // 10 + 50 * 0.5 = 35.
  ExpectPoint(path.GetPoints().back(), 210, 35);
  EXPECT_EQ(path.GetWidth(), 200);
  EXPECT_EQ(path.GetHeight(), 50);

  path.SetPosition(0, 0);
  ExpectPoint(path.GetPoints().front(), 0, 0);
  EXPECT_EQ(path.GetPosition(), (RPointF{0, 0}));

  path.SetRect({5, 5, 25, 45});
  // Point 2 of the rectangle is its bottom right corner. The rectangle passed is top, left,
  // bottom, right, so the corner lands on x 45, y 25.
  ExpectPoint(path.GetPoints()[2], 45, 25);

  // MoveBy(0, 0) still rebuilds.
  path.MarkRebuild();
  path.MoveBy(0, 0);
  EXPECT_FALSE(path.NeedsRebuild());

  // A path without size only stores the new size.
  RSpritePath empty;
  // With bounds of zero size there is no factor to scale by, so the point has to stay where it is.
  empty.AddPoint({3, 3});
  empty.RebuildGeometry();
  empty.SetSize(50, 60);
  ExpectPoint(empty.GetPoints()[0], 3, 3);
  EXPECT_EQ(empty.GetWidth(), 50);
}

TEST(RSpritePathTest, PointEditing) {
  RSpritePath path;
  path.AddPoint({1, 1});
  path.SetPoint({2, 2}, 1, true);  // past the end: appended
  path.SetPoint({0, 0}, 0, false);
  // A false second argument puts the point at the front, so the order becomes (-1, -1), (0, 0),
  // (2, 2).
  path.AddPointEx({-1, -1}, false, false);
  ASSERT_EQ(path.GetPoints().size(), 3u);
  ExpectPoint(path.GetPoints()[0], -1, -1);
  ExpectPoint(path.GetPoints()[1], 0, 0);
  EXPECT_TRUE(path.NeedsRebuild());
  path.RebuildGeometry();
  path.RemoveLastPoint(true);
  EXPECT_EQ(path.GetPoints().size(), 2u);
  EXPECT_TRUE(path.NeedsRebuild());

  EXPECT_TRUE(path.AnyPointInRect({10, 10, 20, 20}, 1));
  EXPECT_FALSE(path.AnyPointInRect({10, 10, 12, 12}, 1) &&
               path.AnyPointInRect({100, 100, 90, 90}, 1));
  EXPECT_FALSE(RSpritePath().AnyPointInRect({0, 0, 10, 10}, 1));
}

// The line colour's alpha becomes the target alpha of the whole sprite, and an alpha of 0 turns
// the line off. UpdateAlpha then writes the current alpha into both the line and the fill colour,
// which is why the alpha set directly in cFillColor does not last.
TEST(RSpritePathTest, LineColourAndAlphaGoIntoTheColours) {
  RSpritePath path;
  path.SetLineColor({0, 0, 0, 0});
  EXPECT_FALSE(path.bDrawLine);
  path.SetLineColor({0, 0, 0, 1});
  EXPECT_TRUE(path.bDrawLine);
  EXPECT_EQ(path.GetAlpha(), 1);

  path.SetLineColor({10, 20, 30, 200});
  path.cFillColor = {1, 2, 3, 255};
  path.SetFade(false);
  // Until UpdateAlpha runs, the 200 is only the target and the stored colour is still opaque.
  EXPECT_EQ(path.cLineColor.a, 255);
  path.UpdateAlpha();
  // With fading off, one update reaches the target at once.
  EXPECT_EQ(path.uCurrentAlpha, 200);
  EXPECT_EQ(path.cLineColor.a, 200);
  EXPECT_EQ(path.cFillColor.a, 200);
  path.SetVisible(false);
  path.UpdateAlpha();
  EXPECT_EQ(path.cFillColor.a, 0);

  RSpritePath fading;
  fading.cFillColor = {1, 2, 3, 255};
  fading.tFadeTime = 0;
  // The fade began at time 0 and the clock stands at 100, so the alpha is partly up at 25 and not
  // yet at its target.
  RAppClock::SetFrameTime(100);
  fading.UpdateAlpha();
  EXPECT_EQ(fading.cFillColor.a, 25);
  // The frame time is shared by the whole process; it is put back so that later tests do not start
  // at 100.
  RAppClock::SetFrameTime(0);
}

// Points beyond the limit are kept for saving and editing, and only drawing stops at 1000.
TEST(RSpritePathTest, OnlyTheFirstThousandPointsAreDrawn) {
  RSpritePath path;
  for (int i = 0; i < 1500; ++i) path.AddPoint({static_cast<float>(i), 0});
  EXPECT_EQ(path.GetPoints().size(), 1500u);
  EXPECT_EQ(path.GetDrawnPointCount(), 1000u);
}

TEST(RSpritePathTest, XmlRoundTripAppendsThePointsInOrder) {
  RSpritePath source;
  source.SetLineColor({10, 20, 30, 40});
  source.bFill = true;
  source.cFillColor = {50, 60, 70, 80};
  source.fLineWidth = 2.5f;
  source.AddLine({1.5f, -2}, {300.25f, 4});
  source.AddPoint({7, 8});
  std::unique_ptr<RXMLTag> tag(source.SaveXml(true));
  EXPECT_EQ(*tag->GetAttribute(u"p2"), u"7,8");

  // Through the text form and back.
  RXMLDocument document;
  // The document gets a copy of its own, so the tag held above can still be freed by its
  // unique_ptr. The fractions used here, such as 1.5 and 300.25, are exact in binary and can be
  // compared after going through text.
  document.GetRoot().AddChild(new RXMLTag(*tag));
  std::u16string text;
  ASSERT_TRUE(document.Write(text, nullptr, false, true, u"", true));
  RXMLDocument parsed;
  ASSERT_TRUE(parsed.Parse(text));
  const RXMLTag* reread = parsed.GetRoot().FindChild(u"p");
  ASSERT_NE(reread, nullptr);

  RSpritePath target;
  // This point is there before loading and has to stay in front: LoadXml adds to the points and
  // does not replace them.
  target.AddPoint({-9, -9});
  ASSERT_TRUE(target.LoadXml(reread, true));
  ASSERT_EQ(target.GetPoints().size(), 4u);
  ExpectPoint(target.GetPoints()[0], -9, -9);
  ExpectPoint(target.GetPoints()[1], 1.5f, -2);
  ExpectPoint(target.GetPoints()[2], 300.25f, 4);
  ExpectPoint(target.GetPoints()[3], 7, 8);
  EXPECT_TRUE(target.bDrawLine);
  EXPECT_TRUE(target.bFill);
  EXPECT_EQ(target.fLineWidth, 2.5f);
  EXPECT_EQ(target.cLineColor, (RColorRGBA{10, 20, 30, 40}));
  EXPECT_EQ(target.cFillColor, (RColorRGBA{50, 60, 70, 80}));
  // Loading does not build the geometry, it only marks it as out of date.
  EXPECT_TRUE(target.NeedsRebuild());
}

// A freehand line of many points saves (in time linear in its points) and
// reads back point for point, in order.
TEST(RSpritePathTest, LongPathsSaveAndLoadEveryPoint) {
  constexpr size_t kPoints = 20000;
  RSpritePath source;
  for (size_t i = 0; i < kPoints; ++i) {
    source.AddPoint({static_cast<float>(i) * 0.5f, static_cast<float>(i % 97)});
  }
  std::unique_ptr<RXMLTag> tag(source.SaveXml(true));
  // One attribute for each point and five for the settings.
  EXPECT_EQ(tag->GetAttributes().size(), kPoints + 5);
  // 19999 * 0.5 = 9999.5, and 19999 = 206 * 97 + 17.
  EXPECT_EQ(*tag->GetAttribute(u"p19999"), u"9999.5,17");

  RSpritePath target;
  ASSERT_TRUE(target.LoadXml(tag.get(), true));
  ASSERT_EQ(target.GetPoints().size(), kPoints);
  // A sample is enough here: every 997th point is compared, and the size check above has already
  // ruled out lost points.
  for (size_t i = 0; i < kPoints; i += 997) {
    ExpectPoint(target.GetPoints()[i], static_cast<float>(i) * 0.5f, static_cast<float>(i % 97));
  }
}

// Paths whose point counts end at each edge of a power of ten write every
// point once, under "p" and its index, and nothing else beside the five
// settings.
TEST(RSpritePathTest, EveryPointIsWrittenOnceUnderItsIndex) {
  // Widens character by character, which is right for the plain digits, commas and minus signs
  // used here but not for other text.
  const auto wide = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
  for (const size_t count : {0u, 1u, 2u, 9u, 10u, 11u, 12u, 99u, 100u, 101u, 1000u, 1001u, 10001u}) {
    RSpritePath source;
    for (size_t i = 0; i < count; ++i) source.AddPoint({static_cast<float>(i), -1});
    std::unique_ptr<RXMLTag> tag(source.SaveXml(true));
    std::vector<std::u16string> expected = {u"bDrawLine", u"bFill", u"cFillColor", u"cLineColor",
                                            u"fLineWidth"};
    for (size_t i = 0; i < count; ++i) expected.push_back(u"p" + wide(std::to_string(i)));
    // The tag gives its attributes in the order of their names as texts, so p10 comes before p2.
    // Sorting the expected names the same way makes a missing, doubled or misnamed attribute show
    // up as a difference.
    std::sort(expected.begin(), expected.end());
    std::vector<std::u16string> names;
    for (const auto& [key, attribute] : tag->GetAttributes()) names.push_back(attribute.name);
    ASSERT_EQ(names, expected) << count << " points";
    // The steps grow with the index (0, 1, 2, 3, 5, 7, 10, 14 and so on), which checks the low
    // indexes closely and keeps the long paths quick.
    for (size_t i = 0; i < count; i += 1 + i / 3) {
      const std::u16string* value = tag->GetAttribute(u"p" + wide(std::to_string(i)));
      ASSERT_NE(value, nullptr) << i;
      EXPECT_EQ(*value, wide(std::to_string(i) + ",-1")) << i;
    }
  }
}

// A refused element, or none at all, must leave the path untouched. An accepted element that lacks
// a setting resets it instead: the line width goes from 1 to 0 and the line colour to opaque
// black. The existing point stays, as loading only adds points.
TEST(RSpritePathTest, XmlOfAnotherNameIsRefusedAndMissingKeysTakeDefaults) {
  RSpritePath path;
  path.AddPoint({1, 1});
  RXMLTag other(u"q");
  EXPECT_FALSE(path.LoadXml(&other, true));
  EXPECT_FALSE(path.LoadXml(nullptr, true));
  EXPECT_EQ(path.GetPoints().size(), 1u);
  EXPECT_EQ(path.fLineWidth, 1.0f);

  RXMLTag bare(u"p");
  ASSERT_TRUE(path.LoadXml(&bare, true));
  EXPECT_FALSE(path.bDrawLine);
  EXPECT_EQ(path.fLineWidth, 0);
  EXPECT_EQ(path.cLineColor, (RColorRGBA{0, 0, 0, 255}));
  EXPECT_EQ(path.GetPoints().size(), 1u);
}

// The rectangle is top 10, left 20, bottom 50, right 120; a margin of 5 makes it 5, 15, 55, 125.
// The corners are rounded inside these bounds, so the straight sides still touch them.
TEST(RSpritePathTest, HullAroundOneRectangleIsARoundedRectangleGrownByTheMargin) {
  RSpritePath path;
  path.bDrawLine = true;
  path.BuildHullAroundRects({{10, 20, 50, 120}}, 5);
  // Four corner curves of 11 points (20 Manhattan) and the closing point.
  ASSERT_EQ(path.GetPoints().size(), 45u);
  EXPECT_EQ(path.GetPoints().front(), path.GetPoints().back());
  path.RebuildGeometry();
  EXPECT_EQ(path.GetRect(), (RRectF{5, 15, 55, 125}));
  // The first curve is the top-left corner, cut 10 pixels before and after.
  ExpectPoint(path.GetPoints()[0], 15, 15);
  ExpectPoint(path.GetPoints()[10], 25, 5);
  // Building the hull turned the line off, so a caller who wants an outline has to turn it on
  // afterwards.
  EXPECT_FALSE(path.bDrawLine);

  path.BuildHullAroundRects({}, 5);
  EXPECT_TRUE(path.GetPoints().empty());
}

TEST(RSpritePathTest, HullOfSeveralRectanglesIsConvexAndClockwise) {
  RSpritePath path;
  // Corners at least 20 apart, so that the 10-pixel corner cuts do not meet.
  path.BuildHullAroundRects({{0, 0, 40, 40}, {100, 100, 160, 140}, {20, 200, 60, 300}}, 5);
  const std::vector<RPointF>& p = path.GetPoints();
  ASSERT_GT(p.size(), 20u);
  double area = 0;
  // The shoelace sum, twice the signed area. It needs no term from the last point back to the
  // first, as the hull ends on its first point.
  for (size_t i = 0; i + 1 < p.size(); ++i) area += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  EXPECT_GT(area, 0);  // clockwise on screen (y grows downward)
  for (size_t i = 0; i + 2 < p.size(); ++i) {
    // The cross product of two successive sides. In a convex clockwise hull it is never negative;
    // the small tolerance is for rounding on the straight stretches and in the corner curves.
    const float cross = (p[i + 1].x - p[i].x) * (p[i + 2].y - p[i + 1].y) -
                        (p[i + 1].y - p[i].y) * (p[i + 2].x - p[i + 1].x);
    EXPECT_GE(cross, -1e-2) << i;
  }
}

TEST(RSpritePathTest, SortByAngleTakesNearerCollinearPointsFirst) {
  std::vector<RPointF> points{{0, 0}, {10, 10}, {-5, 5}, {3, 3}, {10, 0}, {0, 7}};
  // Sorts the points at 1 to 5, both included, by their angle around the first point, which stays
  // in place. (3, 3) and (10, 10) are both at 45 degrees, so the nearer one goes first.
  SortPointsByAngle(points, 1, 5);
  const std::vector<RPointF> expected{{0, 0}, {10, 0}, {3, 3}, {10, 10}, {0, 7}, {-5, 5}};
  EXPECT_EQ(points, expected);
}

// ---- SVG ----

TEST(RSpritePathTest, AClosedPathIsAPolygonWithTheFirstPointTwice) {
  RSpritePath path;
  path.AddRectFromPoints({0, 0}, {10, 20});
  path.SetLineColor({255, 0, 0, 255});
  path.fLineWidth = 4;
  RXMLTag parent(u"svg");
  path.ExportSvg({100, 50, 0, 0}, 2, &parent);
  ASSERT_EQ(parent.GetChildCount(), 1u);
  const RXMLTag* polygon = parent.GetChildAt(0);
  EXPECT_EQ(polygon->GetName(), u"polygon");
  // Coordinates are divided by the scale and then moved by the given top 100 and left 50: (10, 20)
  // becomes 50 + 5 = 55 and 100 + 10 = 110.
  EXPECT_EQ(*polygon->GetAttribute(u"points"), u"50,100 50,100 55,100 55,110 50,110 50,100");
  EXPECT_EQ(*polygon->GetAttribute(u"stroke"), u"rgba(255,0,0,1.0)");
  // The stroke width is scaled like the coordinates.
  EXPECT_EQ(*polygon->GetAttribute(u"stroke-width"), u"2");
  EXPECT_EQ(*polygon->GetAttribute(u"fill"), u"none");
}

TEST(RSpritePathTest, OpenAndDegeneratePathsInSvg) {
  RSpritePath open;
  open.AddLine({0, 0}, {4, 6});
  RXMLTag parent(u"svg");
  open.ExportSvg({}, 1, &parent);
  const RXMLTag* element = parent.GetChildAt(0);
  EXPECT_EQ(element->GetName(), u"path");
  EXPECT_EQ(*element->GetAttribute(u"d"), u"M0 0 L0 0 L4 6");
  EXPECT_EQ(*element->GetAttribute(u"stroke"), u"none");
  EXPECT_EQ(*element->GetAttribute(u"fill"), u"none");

  RSpritePath single;
  single.AddPoint({1, 1});
  single.ExportSvg({}, 1, &parent);
  // A single point still adds an element, though one without attributes. The hidden path below
  // adds none, so the count stays at 2.
  EXPECT_TRUE(parent.GetChildAt(1)->GetAttributes().empty());

  RSpritePath hidden;
  hidden.AddLine({0, 0}, {1, 1});
  hidden.SetVisible(false);
  hidden.ExportSvg({}, 1, &parent);
  EXPECT_EQ(parent.GetChildCount(), 2u);
}

TEST(RSpritePathTest, FillAlphaIsTheSmallerOfTargetAndColour) {
  RSpritePath path;
  path.AddLine({0, 0}, {4, 6});
  path.bFill = true;
  path.cFillColor = {0, 0, 255, 255};
  path.SetAlpha(51);
  std::unique_ptr<RXMLTag> element(path.BuildSvgPath({}, 1));
  // The smaller of 51 and 255 is used: 51 / 255 = 0.2.
  EXPECT_EQ(*element->GetAttribute(u"fill"), u"rgba(0,0,255,0.2)");
}

// ---- PDF ----

std::string PdfBytes(HPDF_Doc doc) {
  // The document is written to a stream in memory and read back whole. The size goes in as the
  // room available and comes out as the bytes read, hence the second resize.
  HPDF_SaveToStream(doc);
  HPDF_UINT32 size = HPDF_GetStreamSize(doc);
  std::string bytes(size, '\0');
  HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
  bytes.resize(size);
  return bytes;
}

// One document with one page, freed together. The page is made from doc, so doc has to be declared
// first: members are initialised in the order of their declaration. The fixed height of 400 is
// what the expected y values are worked out from.
struct PdfPage {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_Page page = HPDF_AddPage(doc);
  PdfPage() { HPDF_Page_SetHeight(page, 400); }
  ~PdfPage() { HPDF_Free(doc); }
};

TEST(RSpritePathTest, PdfFillsAndStrokesWithFlippedCoordinates) {
  PdfPage pdf;
  RSpritePath path;
  path.AddCorners({0, 0}, {100, 0}, {100, 50}, {0, 0});
  path.SetLineColor({255, 0, 0, 255});
  path.fLineWidth = 4;
  path.bFill = true;
  path.cFillColor = {0, 255, 0, 255};
  path.ExportPdf({10, 20, 0, 0}, 2, nullptr, &pdf.doc, &pdf.page);
  const std::string bytes = PdfBytes(pdf.doc);
  // PDF counts y from the bottom of the page. The first point is at 20 across and 400 - 10 = 390
  // up; (100, 50) at scale 2 is at 20 + 50 = 70 and 400 - (10 + 25) = 365.
  EXPECT_NE(bytes.find("20 390 m"), std::string::npos);
  EXPECT_NE(bytes.find("70 365 l"), std::string::npos);
  // The operators are f for fill, w for line width, h for closing the path and S for stroke. They
  // can be searched for because the page content is written uncompressed.
  EXPECT_NE(bytes.find("\nf\n"), std::string::npos);
  EXPECT_NE(bytes.find("2 w"), std::string::npos);
  EXPECT_NE(bytes.find("\nh\n"), std::string::npos);  // closed: first equals last
  EXPECT_NE(bytes.find("\nS\n"), std::string::npos);
}

TEST(RSpritePathTest, PdfOfPathsThatShowNothingDrawsNothing) {
  PdfPage pdf;
  // Two reasons to write nothing: this path has neither line nor fill, and the next has both but
  // only one point. In neither case may even the move to the first point (m) appear.
  RSpritePath unpainted;
  unpainted.AddLine({0, 0}, {10, 10});
  unpainted.ExportPdf({}, 1, nullptr, &pdf.doc, &pdf.page);
  RSpritePath single;
  single.AddPoint({1, 1});
  single.bDrawLine = single.bFill = true;
  single.ExportPdf({}, 1, nullptr, &pdf.doc, &pdf.page);
  const std::string bytes = PdfBytes(pdf.doc);
  EXPECT_EQ(bytes.find(" m\n"), std::string::npos);

  // An anti-aliased path always strokes.
  PdfPage second;
  RSpritePathAdvance line;
  line.AddLine({0, 0}, {10, 10});
  line.ExportPdf({}, 1, nullptr, &second.doc, &second.page);
  EXPECT_NE(PdfBytes(second.doc).find("\nS\n"), std::string::npos);
}

}  // namespace
