// The shape record without a display: outline types on the path builders,
// presets, placement with padding and shadow boxes, radius caps, colours,
// the stored form and where the exported outline lands.
#include "gui/core/RGUIShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RScreenScale.h"

namespace {

// All four channels at zero is the no-colour value the tests pass in: as a back colour it turns
// the body fill off, as a frame colour it exports as stroke "none".
constexpr RColorRGBA kNone{0, 0, 0, 0};

// The corner presets scale their lengths with the DPI, and the preset test switches to 300.
// Setting 150 before and after each test keeps that setting from reaching the next one, whatever
// order they run in.
class RGUIShapeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDpi(150, 150); }
  void TearDown() override { SetDpi(150, 150); }
};

// Runs one path builder on a bare path and returns its points, to serve as the expected value for
// a shape's own paths. The fill flag has to be set before the builder runs, because callouts and
// clouds emit an extra hub point only for a filled path.
std::vector<RPointF> Built(const std::function<void(RSpritePath&)>& build, bool fill) {
  RSpritePath path;
  path.bFill = fill;
  build(path);
  return path.vecPoints;
}

// The order here is left, top, right, bottom, while RRectF initialisers in these tests run top,
// left, bottom, right. Take care when carrying numbers from one to the other.
struct Box {
  float left, top, right, bottom;
};

// Grows the box point by point from an inverted start, so the first point sets all four sides. An
// empty list returns the inverted box (left 1e9, right -1e9), which fails the comparisons instead
// of passing as a box at the origin. Coordinates must stay within 1e9 either way.
Box BoundsOf(const std::vector<RPointF>& points) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const RPointF& p : points) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

// The "x,y x,y ..." list of an SVG polygon.
std::vector<RPointF> PolygonPoints(const RXMLTag& polygon) {
  // A missing attribute and an empty one both give an empty list, so callers see it as a wrong
  // size or an inverted box. For "1,2 3,4" the loop cuts "1,2" and then "3,4".
  std::vector<RPointF> points;
  const std::u16string* text = polygon.GetAttribute(u"points");
  if (!text) return points;
  const std::string s = RStringUtils::ToUTF8(*text);
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find(' ', pos);
    // The last pair has no space after it, so it ends at the end of the string; pos then becomes
    // size + 1 and the loop stops.
    if (end == std::string::npos) end = s.size();
    const std::string pair = s.substr(pos, end - pos);
    const size_t comma = pair.find(',');
    // Pieces without a comma, such as the empty one between two spaces, are skipped. A piece with
    // a comma but no number makes std::stof throw, which GoogleTest reports as a failure.
    if (comma != std::string::npos) {
      points.push_back({std::stof(pair.substr(0, comma)), std::stof(pair.substr(comma + 1))});
    }
    pos = end + 1;
  }
  return points;
}

// Compares with a tolerance of 1e-4 per axis, since outline points come from float arithmetic or
// from parsed text and need not match bit for bit.
bool HasPoint(const std::vector<RPointF>& points, RPointF p) {
  return std::any_of(points.begin(), points.end(), [&](const RPointF& q) {
    return std::fabs(q.x - p.x) < 1e-4f && std::fabs(q.y - p.y) < 1e-4f;
  });
}

}  // namespace

// Every outline type is the matching path builder over the body box; the
// fill path gets the filled variant (callouts and clouds put a hub first).
TEST_F(RGUIShapeTest, EachTypeBuildsItsOutlineWithTheRendererBuilder) {
  // The lambdas below capture these corners by reference, so both must outlive the case table.
  // SetBounds later gets b as its size, which makes the body box exactly a to b.
  const RPointF a{0, 0}, b{120, 80};
  using Build = std::function<void(RSpritePath&)>;
  // The first five fields go straight to SetTypeAndCorners and the last is the builder expected
  // for them. The rows for type 5 show the choice: a percentage alone takes AddRoundRect, a length
  // of 12 takes AddRoundRectRadius, and corner bits on top of that take AddRoundRectCorners. The
  // length 12 stays below the cap of 80 / 2.01, about 39.8, so it reaches the builder unchanged.
  struct Case {
    int32_t type;
    float percent;
    int32_t corner;
    float length;
    uint8_t bits;
    Build build;
  } cases[] = {
      {0, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddEllipseInRect(a, b); }},
      {1, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddEllipseCalloutInRect(a, b); }},
      {2, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddShield(a, b); }},
      {3, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddHeart(a, b); }},
      {4, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddRectFromPoints(a, b); }},
      {5, 20, 0, 0, 0, [&](RSpritePath& p) { p.AddRoundRect(a, b, 20); }},
      {5, 20, 0, 12, 0, [&](RSpritePath& p) { p.AddRoundRectRadius(a, b, 12); }},
      {5, 20, 0, 12, 9, [&](RSpritePath& p) { p.AddRoundRectCorners(a, b, 12, 9); }},
      {6, 20, 8, 0, 0, [&](RSpritePath& p) { p.AddRoundRectOneSharp(a, b, 20, 8); }},
      {7, 20, 7, 0, 0, [&](RSpritePath& p) { p.AddRoundRectPointer(a, b, 20, 7); }},
      {8, 10, 0, 0, 0, [&](RSpritePath& p) { p.AddRoundHexagon(a, b, 10); }},
      {8, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddHexagon(a, b); }},
      {9, 10, 0, 0, 0, [&](RSpritePath& p) { p.AddRoundHexagonTall(a, b, 10); }},
      {10, 10, 0, 0, 0, [&](RSpritePath& p) { p.AddRoundOctagon(a, b, 10); }},
      {11, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddCloudSevenArcs(a, b); }},
      {12, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddCloudSixArcs(a, b); }},
      {13, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddDiamond(a, b); }},
      {14, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddTriangle(a, b); }},
      {15, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddStar(a, b); }},
      {17, 0, 0, 0, 0, [&](RSpritePath& p) { p.AddParallelogramAngle(a, b, 1.832f); }},
      {17, 0, 6, 0, 0, [&](RSpritePath& p) { p.AddParallelogramAngle(a, b, 1.309f); }},
      {17, 10, 6, 0, 0,
       [&](RSpritePath& p) { p.AddRoundParallelogramAngle(a, b, 1.309f, 10); }},
  };
  for (const Case& c : cases) {
    // Several rows share a type, so the corner is part of the trace; rows that differ only in
    // percentage, length or bits still print the same text.
    SCOPED_TRACE("type " + std::to_string(c.type) + " corner " + std::to_string(c.corner));
    RGUIShape shape;
    shape.SetTypeAndCorners(c.type, c.percent, c.corner, c.length, c.bits);
    shape.SetBounds(0, 0, b.x, b.y);
    // Points are compared exactly, without tolerance: the shape has to call the same builder with
    // the same arguments, not merely draw something similar.
    EXPECT_EQ(shape.pathFill.vecPoints, Built(c.build, true));
    EXPECT_EQ(shape.pathFrame.vecPoints, Built(c.build, false));
    EXPECT_FALSE(shape.pathFill.vecPoints.empty());
    EXPECT_FALSE(shape.pathShadow.vecPoints.empty());
    EXPECT_FALSE(shape.pathGlow.vecPoints.empty());
  }
}

TEST_F(RGUIShapeTest, NoOutlineLeavesOnlyAGlowEllipse) {
  // -1 is the type of a freshly constructed shape, 16 is the gap in the outline table between 15
  // and 17, and 18 and 99 lie beyond its end.
  for (int32_t type : {-1, 16, 18, 99}) {
    SCOPED_TRACE(type);
    RGUIShape shape;
    shape.SetType(type);
    shape.SetBounds(5, 5, 100, 40);
    EXPECT_TRUE(shape.pathFill.vecPoints.empty());
    EXPECT_TRUE(shape.pathShadow.vecPoints.empty());
    EXPECT_TRUE(shape.pathFrame.vecPoints.empty());
    // The ellipse starts at (0, 0) although the shape was placed at (5, 5), because path points
    // are relative to the shape's position.
    EXPECT_EQ(shape.pathGlow.vecPoints,
              Built([](RSpritePath& p) { p.AddEllipseInRect({0, 0}, {100, 40}); }, true));
    // Nothing to export without an outline.
    RXMLTag svg(u"svg");
    shape.ExportSvg({0, 0, 100, 200}, 1, &svg);
    EXPECT_EQ(svg.GetChildCount(), 0u);
  }
}

TEST_F(RGUIShapeTest, SetBoundsPlacesThePaddedBodyAndDerivesWidthsAndShadowBox) {
  RGUIShape shape;
  shape.SetType(4);
  shape.rPadding = {3, 5, 7, 11};  // top, left, bottom, right
  shape.fFrameThickness = 3;
  shape.SetBounds(10, 20, 100, 50);
  // Left padding 5 and top padding 3 move (10, 20) to (15, 23). The size loses both sides of each
  // axis: 100 - 5 - 11 = 84 and 50 - 3 - 7 = 40.
  EXPECT_EQ(shape.ptPosition, (RPointF{15, 23}));
  EXPECT_EQ(shape.ptSize, (RPointF{84, 40}));
  // Body box from (0, 0): points are relative to the position.
  const Box body = BoundsOf(shape.pathFill.vecPoints);
  EXPECT_FLOAT_EQ(body.left, 0);
  EXPECT_FLOAT_EQ(body.right, 84);
  EXPECT_FLOAT_EQ(body.bottom, 40);
  // Derived shadow box: (t / 3, t / 3) to (w + t / 6, h + t / 6).
  const Box shadow = BoundsOf(shape.pathShadow.vecPoints);
  // With a thickness of 3 the offset is 3 / 3 = 1 and the overhang 3 / 6 = 0.5, so the box runs
  // from (1, 1) to (84.5, 40.5).
  EXPECT_FLOAT_EQ(shadow.left, 1);
  EXPECT_FLOAT_EQ(shadow.top, 1);
  EXPECT_FLOAT_EQ(shadow.right, 84.5f);
  EXPECT_FLOAT_EQ(shadow.bottom, 40.5f);
  EXPECT_FLOAT_EQ(shape.pathFrame.fLineWidth, 3);
  // The band widths are multiples of the frame thickness 3: twice for the shadow, seven times for
  // the glow.
  EXPECT_FLOAT_EQ(shape.pathShadow.fLineWidth, 6);
  EXPECT_FLOAT_EQ(shape.pathGlow.fLineWidth, 21);
  EXPECT_TRUE(shape.pathShadow.bPathIsShadow);
  EXPECT_TRUE(shape.pathGlow.bPathIsShadow);
  EXPECT_FALSE(shape.pathFrame.bPathIsShadow);
  // New points alone are not enough: placement must also leave the path flagged for a rebuild.
  EXPECT_TRUE(shape.pathShadow.NeedsRebuild());
  // Colours reach the paths.
  EXPECT_EQ(shape.pathFill.cFillColor, (RColorRGBA{230, 230, 255, 255}));
  EXPECT_TRUE(shape.pathFill.bFill);
  EXPECT_EQ(shape.pathFrame.cLineColor, (RColorRGBA{0, 0, 255, 255}));
  EXPECT_TRUE(shape.pathFrame.bDrawLine);
  EXPECT_EQ(shape.pathShadow.cFillColor, (RColorRGBA{100, 100, 100, 255}));
  EXPECT_EQ(shape.pathGlow.cLineColor, (RColorRGBA{150, 255, 255, 255}));

  // An explicit shadow frame gives the box and, when wider, the band width.
  shape.rShadowFrame = {4, -2, 9, 1};
  shape.SetBounds(10, 20, 100, 50);
  const Box moved = BoundsOf(shape.pathShadow.vecPoints);
  EXPECT_FLOAT_EQ(moved.left, -2);
  EXPECT_FLOAT_EQ(moved.top, 4);
  EXPECT_FLOAT_EQ(moved.right, 85);
  EXPECT_FLOAT_EQ(moved.bottom, 49);
  EXPECT_FLOAT_EQ(shape.pathShadow.fLineWidth, 9);

  // A no-colour back colour leaves the body unfilled; rebuilding replaces
  // the points instead of appending to them.
  const size_t count = shape.pathFill.vecPoints.size();
  shape.cBackColor = kNone;
  shape.SetBounds(0, 0, 100, 50);
  EXPECT_FALSE(shape.pathFill.bFill);
  EXPECT_EQ(shape.pathFill.vecPoints.size(), count);
}

// Percent radii stop at 49.5 %, length radii at the shorter side / 2.01.
TEST_F(RGUIShapeTest, CornerRadiiAreCapped) {
  // The box is 100 x 60, so the percentages and the length cap work on the shorter side, 60. The
  // length cap 60 / 2.01 is about 29.85, slightly above the percentage cap of 29.7.
  struct Case {
    float percent, length, firstX;
  } cases[] = {
      {10, 0, 6},                // 60 x 10 %
      {49.5f, 0, 29.7f},         // the cap itself
      {80, 0, 29.7f},            // above the cap: as 49.5
      {10, 8, 8},                // a length wins over the percentage
      {10, 1000, 60 / 2.01f},    // cut so two corners never meet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " / " + std::to_string(c.length));
    RGUIShape shape;
    shape.SetTypeAndCorners(5, c.percent, 0, c.length, 0);
    shape.SetBounds(0, 0, 100, 60);
    // An assertion rather than an expectation, because front() on an empty vector is undefined.
    ASSERT_FALSE(shape.pathFill.vecPoints.empty());
    // The rounded rectangle starts at (left + radius, top).
    EXPECT_NEAR(shape.pathFill.vecPoints.front().x, c.firstX, 1e-4f);
    EXPECT_FLOAT_EQ(shape.pathFill.vecPoints.front().y, 0);
  }
}

TEST_F(RGUIShapeTest, CornerBitsChooseTheRoundedCorners) {
  // Bit 0 is top left, bit 1 top right, bit 2 bottom left and bit 3 bottom right; a set bit rounds
  // its corner. 14 is binary 1110, so only the top left stays square. Zero is the exception: it
  // rounds all four corners, not none.
  struct Case {
    uint8_t bits;
    bool topLeft, topRight, bottomLeft, bottomRight;  // stays square
  } cases[] = {
      {0, false, false, false, false},
      {14, true, false, false, false},
      {13, false, true, false, false},
      {11, false, false, true, false},
      {7, false, false, false, true},
  };
  for (const Case& c : cases) {
    // A uint8_t would be streamed as a character, so it is widened to print as a number.
    SCOPED_TRACE(int(c.bits));
    RGUIShape shape;
    shape.SetTypeRadiusCorners(5, 10, c.bits);
    shape.SetBounds(0, 0, 100, 60);
    const auto& p = shape.pathFill.vecPoints;
    // A square corner puts the exact corner of the box into the outline, while a rounded one
    // leaves that point out. Testing for the point therefore tells the two apart.
    EXPECT_EQ(HasPoint(p, {0, 0}), c.topLeft);
    EXPECT_EQ(HasPoint(p, {100, 0}), c.topRight);
    EXPECT_EQ(HasPoint(p, {0, 60}), c.bottomLeft);
    EXPECT_EQ(HasPoint(p, {100, 60}), c.bottomRight);
  }
  // SetTypeAndRadius rounds all four again.
  RGUIShape shape;
  shape.SetTypeRadiusCorners(5, 10, 14);
  shape.SetTypeAndRadius(5, 10);
  EXPECT_EQ(shape.uCornerBitToRound, 0);
}

TEST_F(RGUIShapeTest, PresetsSetColoursPaddingAndOutline) {
  SetDpi(300, 300);  // lengths double
  // Each row gives a preset kind and the outline state it must produce. The lengths are those at
  // 300 DPI: kind 4 expects 20, which is 10 at 150. Kinds 0, 28 and 37 have no outline and end at
  // type -1. Kinds 24 to 27 use the bit patterns that leave one corner square.
  struct Case {
    int32_t kind, type;
    float percent, length;
    uint8_t bits;
    int32_t corner;
  } cases[] = {
      {3, 4, 0, 0, 0, 0},    {4, 5, 0, 20, 0, 0},   {5, 5, 0, 40, 0, 0},
      {6, 5, 0, 100, 0, 0},  {7, 7, 10, 0, 0, 0},   {8, 7, 10, 0, 0, 1},
      {9, 7, 10, 0, 0, 2},   {10, 7, 10, 0, 0, 6},  {11, 7, 10, 0, 0, 7},
      {12, 7, 10, 0, 0, 8},  {13, 0, 0, 0, 0, 0},   {14, 1, 0, 0, 0, 0},
      {15, 13, 0, 0, 0, 0},  {16, 11, 0, 0, 0, 0},  {17, 12, 0, 0, 0, 0},
      {18, 8, 0, 0, 0, 0},   {19, 8, 10, 0, 0, 0},  {20, 9, 0, 0, 0, 0},
      {21, 9, 10, 0, 0, 0},  {22, 10, 0, 0, 0, 0},  {23, 10, 10, 0, 0, 0},
      {24, 5, 0, 20, 14, 0}, {25, 5, 0, 20, 13, 0}, {26, 5, 0, 20, 11, 0},
      {27, 5, 0, 20, 7, 0},  {33, 17, 0, 0, 0, 6},  {34, 17, 0, 0, 0, 0},
      {35, 17, 10, 0, 0, 6}, {36, 17, 10, 0, 0, 0}, {0, -1, 0, 0, 0, 0},
      {28, -1, 0, 0, 0, 0},  {37, -1, 0, 0, 0, 0},
  };
  const RColorRGBA back{1, 2, 3, 255}, frame{4, 5, 6, 200}, shadow{7, 8, 9, 100},
      selection{10, 11, 12, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RGUIShape shape;
    shape.bSelected = true;  // constructed afresh
    // Fills the outline fields with values that no row expects, so a field the preset fails to
    // overwrite shows up.
    shape.SetTypeAndCorners(3, 33, 3, 3, 3);
    // The last four numbers are the padding in RRectF order. SetBounds is not called here, so the
    // colours and line widths checked below must reach the paths from the preset itself. Thickness
    // and padding are expected unscaled even at 300 DPI: the frame stays 1.5 wide and the shadow
    // band is 2 x 1.5 = 3.
    shape.ConstructPreset(c.kind, back, frame, shadow, selection, 1.5f, 1, 2, 3, 4);
    EXPECT_EQ(shape.type, c.type);
    EXPECT_FLOAT_EQ(shape.fCornerRadiusPercent, c.percent);
    EXPECT_FLOAT_EQ(shape.fCornerRadiusLength, c.length);
    EXPECT_EQ(shape.uCornerBitToRound, c.bits);
    EXPECT_EQ(shape.cornerPos, c.corner);
    EXPECT_FALSE(shape.bSelected);
    EXPECT_EQ(shape.cBackColor, back);
    EXPECT_EQ(shape.cFrameColor, frame);
    EXPECT_EQ(shape.cShadowColor, shadow);
    EXPECT_EQ(shape.cSelectionColor, selection);
    EXPECT_EQ(shape.pathFill.cFillColor, back);
    EXPECT_EQ(shape.pathFrame.cLineColor, frame);
    EXPECT_EQ(shape.pathShadow.cLineColor, shadow);
    EXPECT_EQ(shape.pathGlow.cLineColor, selection);
    EXPECT_EQ(shape.pathGlow.cFillColor, selection);
    EXPECT_FLOAT_EQ(shape.fFrameThickness, 1.5f);
    EXPECT_FLOAT_EQ(shape.pathFrame.fLineWidth, 1.5f);
    EXPECT_FLOAT_EQ(shape.pathShadow.fLineWidth, 3);
    EXPECT_EQ(shape.rPadding, (RRectF{1, 2, 3, 4}));
  }
}

TEST_F(RGUIShapeTest, ColourChangesApplyAtOnceAndKeepFrameEqualsBack) {
  RGUIShape shape;
  shape.SetBounds(0, 0, 50, 50);
  // The default back colour (230, 230, 255) and frame colour (0, 0, 255) differ, so the flag
  // starts out false.
  EXPECT_FALSE(shape.bFrameEqualsBack);
  const RColorRGBA grey{90, 90, 90, 180};
  shape.SetBackColor(grey);
  EXPECT_EQ(shape.pathFill.cFillColor, grey);
  EXPECT_TRUE(shape.pathFill.bFill);
  // The sprite's target alpha follows the alpha channel of the new colour, here 180.
  EXPECT_EQ(shape.pathFill.uTargetAlpha, 180);
  EXPECT_FALSE(shape.bFrameEqualsBack);
  shape.SetFrameColor(grey);
  EXPECT_EQ(shape.pathFrame.cLineColor, grey);
  EXPECT_TRUE(shape.bFrameEqualsBack);
  shape.SetBackColor(kNone);
  EXPECT_FALSE(shape.pathFill.bFill);
  // The frame is still grey while the back has no colour, so the two no longer match. The flag is
  // worked out again on a change to either colour.
  EXPECT_FALSE(shape.bFrameEqualsBack);
  // Assigned directly, the flag follows at the next placement.
  shape.cBackColor = grey;
  shape.SetBounds(0, 0, 50, 50);
  EXPECT_TRUE(shape.bFrameEqualsBack);
}

TEST_F(RGUIShapeTest, AlphaVisibilityAndReset) {
  RGUIShape shape;
  shape.SetType(5);
  shape.SetBounds(0, 0, 40, 40);
  shape.SetAlpha(127);
  for (const RSprite* p : {static_cast<const RSprite*>(&shape.pathFill),
                           static_cast<const RSprite*>(&shape.pathShadow),
                           static_cast<const RSprite*>(&shape.pathFrame),
                           static_cast<const RSprite*>(&shape.pathGlow)}) {
    EXPECT_EQ(p->uTargetAlpha, 127);
  }
  // A pulsing glow keeps its own alpha.
  shape.bGlowSelection = true;
  shape.SetAlpha(40);
  EXPECT_EQ(shape.pathFill.uTargetAlpha, 40);
  // 127 is left over from the first SetAlpha call, made before the glow selection was switched on.
  EXPECT_EQ(shape.pathGlow.uTargetAlpha, 127);

  shape.SetHidden(true);
  EXPECT_FALSE(shape.pathFill.IsVisible());
  EXPECT_FALSE(shape.pathGlow.IsVisible());
  shape.SetVisible(true);
  EXPECT_TRUE(shape.pathShadow.IsVisible());

  shape.rPadding = {1, 1, 1, 1};
  shape.rShadowFrame = {2, 2, 2, 2};
  shape.SetBounds(3, 4, 40, 40);
  // These values differ from the defaults so that the checks after Reset can fail. SetBounds has
  // already run, so the paths still hold the points of the earlier type 5 outline.
  shape.SetTypeAndCorners(7, 30, 2, 5, 3);
  shape.cBackColor = kNone;
  shape.bSelected = true;
  shape.bDoShadow = false;
  shape.uGlowSpeed = 20;
  shape.iGlowAlpha = 99;
  shape.bGlowRising = false;
  // Reset returns the type, the colours and the selection, shadow and glow state to their
  // constructed values, but leaves the placement, the padding, the shadow frame and the path
  // points alone.
  shape.Reset();
  const RGUIShape fresh;
  EXPECT_EQ(shape.type, -1);
  EXPECT_EQ(shape.cornerPos, 0);
  EXPECT_EQ(shape.uCornerBitToRound, 0);
  EXPECT_EQ(shape.fCornerRadiusLength, 0);
  EXPECT_EQ(shape.cBackColor, fresh.cBackColor);
  EXPECT_FALSE(shape.bSelected);
  EXPECT_TRUE(shape.bDoShadow);
  EXPECT_FALSE(shape.bGlowSelection);
  EXPECT_EQ(shape.uGlowSpeed, 7);
  EXPECT_EQ(shape.iGlowAlpha, 0);
  EXPECT_TRUE(shape.bGlowRising);
  // Placement stays.
  EXPECT_EQ(shape.ptPosition, (RPointF{4, 5}));
  EXPECT_EQ(shape.rPadding, (RRectF{1, 1, 1, 1}));
  EXPECT_EQ(shape.rShadowFrame, (RRectF{2, 2, 2, 2}));
  // The type is -1 by now, yet the old outline remains in the path until the next SetBounds
  // rebuilds it.
  EXPECT_FALSE(shape.pathFill.vecPoints.empty());
}

TEST_F(RGUIShapeTest, CopyCarriesEveryFieldAndThePaths) {
  RGUIShape shape;
  shape.SetTypeAndCorners(7, 15, 8, 0, 0);
  shape.SetBackColor({1, 2, 3, 4});
  shape.rPadding = {1, 2, 3, 4};
  shape.bGlowSelection = true;
  shape.iGlowAlpha = 77;
  shape.SetBounds(3, 3, 90, 60);
  RGUIShape copy;
  // Assignment and copy construction are separate operations, so both are run against the same
  // source.
  copy = shape;
  const RGUIShape constructed(shape);
  // The cast gives both pointers the same const type; without it the braced list would mix two
  // types and the loop would not compile.
  for (const RGUIShape* c : {static_cast<const RGUIShape*>(&copy), &constructed}) {
    EXPECT_EQ(c->pathFill.vecPoints, shape.pathFill.vecPoints);
    EXPECT_EQ(c->pathGlow.vecPoints, shape.pathGlow.vecPoints);
    EXPECT_TRUE(c->pathShadow.bPathIsShadow);
    EXPECT_EQ(c->iGlowAlpha, 77);
    EXPECT_EQ(c->ptPosition, shape.ptPosition);
    // The caller owns the tag that SaveXml returns, hence the unique_ptr. Comparing the two texts
    // covers the stored fields at once; the checks above add the path points and the running glow
    // alpha.
    std::unique_ptr<RXMLTag> a(shape.SaveXml()), b(c->SaveXml());
    EXPECT_EQ(a->ToString(true, true), b->ToString(true, true));
  }
}

TEST_F(RGUIShapeTest, XmlFormTextsAndRoundTrip) {
  RGUIShape shape;
  // The fractions 12.5, 3.25, 1.75 and 2.5 are exact in binary, so their decimal text carries no
  // rounding tail.
  shape.SetTypeAndCorners(7, 12.5f, 6, 3.25f, 9);
  shape.cBackColor = {1, 2, 3, 4};
  shape.cFrameColor = {250, 251, 252, 253};
  shape.fFrameThickness = 1.75f;
  shape.rPadding = {1, 2.5f, 3, 4};
  shape.rShadowFrame = {0, 1, 2, 3};
  shape.bSelected = true;
  shape.bDoShadow = true;
  shape.bGlowSelection = true;
  shape.uGlowSpeed = 13;
  shape.SetBounds(10, 10, 100, 60);
  std::unique_ptr<RXMLTag> saved(shape.SaveXml());
  EXPECT_EQ(saved->GetName(), u"RGUIShape");
  // A missing attribute yields a marker text instead of a null dereference, so the failure message
  // shows which key is absent.
  auto text = [&](const char16_t* key) {
    const std::u16string* v = saved->GetAttribute(key);
    return v ? RStringUtils::ToUTF8(*v) : std::string("<absent>");
  };
  EXPECT_EQ(text(u"type"), "7");
  EXPECT_EQ(text(u"uCornerBitToRound"), "9");
  EXPECT_EQ(text(u"cornerPos"), "6");
  EXPECT_EQ(text(u"cBackColor"), "1,2,3,4");
  EXPECT_EQ(text(u"cFrameColor"), "250,251,252,253");
  EXPECT_EQ(text(u"cShadowColor"), "100,100,100,255");
  EXPECT_EQ(text(u"rPadding"), "1,2.5,3,4");
  // The padded placement is what gets stored, not the outer bounds: position (10 + 2.5, 10 + 1)
  // and size 100 - 2.5 - 4 = 93.5 by 60 - 1 - 3 = 56.
  EXPECT_EQ(text(u"ptPosition"), "12.5,11");
  EXPECT_EQ(text(u"ptSize"), "93.5,56");
  EXPECT_EQ(text(u"bDoShadow"), "1");
  EXPECT_EQ(text(u"uGlowSpeed"), "13");
  EXPECT_EQ(text(u"rShadowFrame"), "0,1,2,3");
  // Pins the number of stored attributes. Adding or dropping a stored field has to change this
  // count as well.
  EXPECT_EQ(saved->GetAttributes().size(), 18u);

  RGUIShape loaded;
  ASSERT_TRUE(loaded.LoadXml(saved.get()));
  std::unique_ptr<RXMLTag> again(loaded.SaveXml());
  // Saving, loading and saving again must give the same text, so a field that is written but not
  // read back shows up here unless its value equals the load default.
  EXPECT_EQ(again->ToString(true, true), saved->ToString(true, true));
  // Loading stores only: the paths follow at the next placement.
  EXPECT_TRUE(loaded.pathFill.vecPoints.empty());
  // The same outer bounds are passed as for the original. The loaded padding is applied to them
  // again, so the outlines can only match if padding, type and corner settings all came through.
  loaded.SetBounds(10, 10, 100, 60);
  EXPECT_EQ(loaded.pathFill.vecPoints, shape.pathFill.vecPoints);
  EXPECT_FALSE(loaded.LoadXml(nullptr));
}

// Absent attributes mean a plain rounded box without shadow, unlike a
// constructed shape.
TEST_F(RGUIShapeTest, AbsentAttributesLoadTheStoredFormDefaults) {
  RGUIShape loaded;
  // These are set opposite to the expected results, so the checks prove that loading overwrites a
  // field whose attribute is absent instead of leaving it as it was.
  loaded.bDoShadow = true;
  loaded.bSelected = true;
  loaded.uGlowSpeed = 1;
  // The tag name differs from the "RGUIShape" that SaveXml writes; loading must succeed all the
  // same, so the name is not a condition.
  RXMLTag empty(u"pBackShape");
  ASSERT_TRUE(loaded.LoadXml(&empty));
  const RGUIShape constructed;
  EXPECT_EQ(constructed.type, -1);
  EXPECT_EQ(loaded.type, 5);
  EXPECT_FLOAT_EQ(constructed.fCornerRadiusPercent, 0);
  EXPECT_FLOAT_EQ(loaded.fCornerRadiusPercent, 10);
  EXPECT_TRUE(constructed.bDoShadow);
  EXPECT_FALSE(loaded.bDoShadow);
  EXPECT_FALSE(loaded.bSelected);
  EXPECT_EQ(loaded.uGlowSpeed, 7);
  EXPECT_FLOAT_EQ(loaded.fFrameThickness, 2);
  EXPECT_EQ(loaded.cBackColor, constructed.cBackColor);
  EXPECT_EQ(loaded.cSelectionColor, constructed.cSelectionColor);
  EXPECT_EQ(loaded.rPadding, (RRectF{0, 0, 0, 0}));
}

// The exported outline lies where Draw puts the body: the owner's
// rectangle moved by the padded position, divided by the scale. Only the
// outline goes out: no shadow, no glow.
TEST_F(RGUIShapeTest, ExportedOutlineHasTheDrawnBoundingBox) {
  struct Case {
    float scale;
    // The rectangles are top, left, bottom, right. In the second case the scale divides the
    // shape's offset but not the owner's corner: left is 30 + 18 / 2 = 39, top 40 + 16 / 2 = 48,
    // right 30 + 122 / 2 = 91 and bottom 40 + 64 / 2 = 72.
    RRectF rect;
  } cases[] = {{1, {0, 0, 300, 400}}, {2, {40, 30, 300, 400}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    RGUIShape shape;
    shape.SetType(4);
    shape.rPadding = {6, 8, 6, 8};
    // Selected on purpose: with the default shadow also on, an exported glow or shadow would raise
    // the child count above one.
    shape.bSelected = true;
    shape.SetBounds(10, 10, 120, 60);  // body (18, 16) 104 x 48
    RXMLTag svg(u"svg");
    shape.ExportSvg(c.rect, c.scale, &svg);
    ASSERT_EQ(svg.GetChildCount(), 1u);
    const RXMLTag* polygon = svg.GetChildAt(0);
    EXPECT_EQ(polygon->GetName(), u"polygon");
    const Box box = BoundsOf(PolygonPoints(*polygon));
    EXPECT_NEAR(box.left, c.rect.left + 18 / c.scale, 1e-3);
    EXPECT_NEAR(box.top, c.rect.top + 16 / c.scale, 1e-3);
    EXPECT_NEAR(box.right, c.rect.left + (18 + 104) / c.scale, 1e-3);
    EXPECT_NEAR(box.bottom, c.rect.top + (16 + 48) / c.scale, 1e-3);
    // Stroked with the frame colour, filled with the back colour.
    EXPECT_EQ(*polygon->GetAttribute(u"stroke"), RColorRGBA(0, 0, 255, 255).ToCSSString(true));
    EXPECT_EQ(*polygon->GetAttribute(u"fill"), RColorRGBA(230, 230, 255, 255).ToCSSString(true));
  }
}

// A shape without a frame colour exports its body as drawn (the frame's
// no-colour alpha does not make the fill vanish); callouts and clouds
// export their outline without the fill's hub point.
TEST_F(RGUIShapeTest, ExportKeepsTheBodyVisibleAndTheOutlineClosed) {
  // Type 1 is the callout, 11 and 12 are the clouds, whose fill paths begin with a hub; type 5 is
  // a rounded box for comparison.
  for (int32_t type : {1, 5, 11, 12}) {
    SCOPED_TRACE(type);
    RGUIShape shape;
    shape.SetTypeAndCorners(type, 10, 0, 0, 0);
    shape.SetFrameColor(kNone);
    shape.SetBounds(0, 0, 100, 60);
    RXMLTag svg(u"svg");
    shape.ExportSvg({0, 0, 100, 100}, 1, &svg);
    ASSERT_EQ(svg.GetChildCount(), 1u);
    const RXMLTag* polygon = svg.GetChildAt(0);
    EXPECT_EQ(*polygon->GetAttribute(u"stroke"), u"none");
    EXPECT_EQ(*polygon->GetAttribute(u"fill"), RColorRGBA(230, 230, 255, 255).ToCSSString(true));
    const std::vector<RPointF> points = PolygonPoints(*polygon);
    EXPECT_FALSE(HasPoint(points, {50, 30}));  // no hub at the centre
    // The polygon repeats its first point, then runs the frame's outline.
    RGUIShape plain;
    // The reference shape keeps its default frame colour; only its frame points are used, and
    // those do not depend on the colour.
    plain.SetTypeAndCorners(type, 10, 0, 0, 0);
    plain.SetBounds(0, 0, 100, 60);
    std::vector<RPointF> outline = plain.pathFrame.vecPoints;
    // Inserting an element of the vector into itself is allowed for a single value, even when the
    // storage is reallocated. The list must not be empty, which holds for these four types.
    outline.insert(outline.begin(), outline.front());
    // Stops the test on a size mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(points.size(), outline.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, outline[i].x, 1e-3f);
      EXPECT_NEAR(points[i].y, outline[i].y, 1e-3f);
    }
  }
  // A hidden shape exports nothing.
  RGUIShape hidden;
  hidden.SetType(5);
  hidden.SetBounds(0, 0, 10, 10);
  // Hidden after placement, so the shape has an outline and only its visibility can hold back the
  // export.
  hidden.SetHidden(true);
  RXMLTag svg(u"svg");
  hidden.ExportSvg({0, 0, 100, 100}, 1, &svg);
  EXPECT_EQ(svg.GetChildCount(), 0u);
}
