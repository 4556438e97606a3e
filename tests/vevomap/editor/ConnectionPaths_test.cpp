// Connection paths: anchors, bend points and corners of every line shape
// and side code, the user's adjustments, clipping at node borders, widths,
// curve samples, middle points, end shapes, line styles under the tapering
// themes, style propagation down a deep chain, cross-link creation with
// its undo step, the places of the connection buttons, and which updates
// rebuild a path.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "support/SmallStack.h"

namespace {

using Paths = RVevoMapConnectionPaths;
using Points = std::vector<RPointF>;

// Stand in for damaged numbers. The tests feed them to elbow offsets, user adjustments and line
// widths to pin which value takes their place.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Renders a point list for failure messages, so a mismatch shows the whole path and not just the
// coordinate that differed.
std::string Show(const Points& points) {
  std::string text;
  for (const RPointF& p : points)
    text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return text;
}

// The size check is an ASSERT because the loop indexes both lists by the length of the actual one.
// It leaves only this helper, so a caller goes on after a mismatch. Coordinates may differ by
// 0.01, which lets expected values such as 183.33 be written rounded.
void ExpectPoints(const Points& actual, const Points& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what << ": " << Show(actual);
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 0.01f) << what << " point " << i << ": " << Show(actual);
    EXPECT_NEAR(actual[i].y, expected[i].y, 0.01f) << what << " point " << i << ": " << Show(actual);
  }
}

// Origin above left of the target: O centre (100, 50), T centre (600, 350).
const RRectF kO{0, 0, 100, 200};
// Rectangles are written top, left, bottom, right, the reverse of the x, y order of points. This
// one spans x 500 to 700 and y 300 to 400, hence the centre (600, 350).
const RRectF kT{300, 500, 400, 700};

// One expected path, together with the side codes that must all produce it. Grouping the codes
// shows which ones act alike: 1, 2 and 5 anchor on the top or bottom edges, 3, 4 and 6 on the left
// or right edges, and 0 or a code out of range at the centres.
struct ShapeCase {
  const char* name;
  bool reversed;  // the origin below right of the target (O and T swapped)
  int type;
  // Matters to the cornered tree: with layout 4 the trunk stands 50 from the parent's side, with
  // layout 0 it stands half-way.
  int layoutType;
  std::vector<int> sides;
  Points expected;
};

// Worked through for sides 3, 4 and 6: the anchors are (200, 50) and (500, 350), the facing edges'
// middles. A curve bends at x (200 + 500) / 2 = 350, a tree at 200 + 50 = 250, and a list turns
// once at (500, 50). With the nodes swapped the 50 is taken off instead, 500 - 50 = 450, since the
// trunk is measured towards the child.
const ShapeCase kShapeCases[] = {
    // Direct lines: the anchors alone.
    {"direct free", false, 1, 1, {0}, {{100, 50}, {600, 350}}},
    {"direct vertical", false, 1, 1, {1, 2, 5}, {{100, 100}, {600, 300}}},
    {"direct horizontal", false, 1, 1, {3, 4, 6}, {{200, 50}, {500, 350}}},
    {"direct out of range", false, 1, 1, {7, -1}, {{100, 50}, {600, 350}}},
    {"direct vertical upwards", true, 1, 1, {1, 2, 5}, {{600, 300}, {100, 100}}},
    {"direct horizontal leftwards", true, 1, 1, {3, 4, 6}, {{500, 350}, {200, 50}}},
    // Curves bend half-way; a free side bends across the longer distance.
    {"curve free", false, 0, 1, {0}, {{100, 50}, {350, 50}, {350, 350}, {600, 350}}},
    {"curve vertical", false, 0, 1, {1, 2, 5}, {{100, 100}, {100, 200}, {600, 200}, {600, 300}}},
    {"curve horizontal", false, 0, 1, {3, 4, 6}, {{200, 50}, {350, 50}, {350, 350}, {500, 350}}},
    // Cornered lists: one corner.
    {"list free", false, 2, 3, {0}, {{100, 50}, {600, 50}, {600, 350}}},
    {"list vertical", false, 2, 3, {1, 2, 5}, {{100, 100}, {100, 300}, {600, 300}}},
    {"list horizontal", false, 2, 3, {3, 4, 6}, {{200, 50}, {500, 50}, {500, 350}}},
    // Cornered trees: the trunk 50 from the parent's side; half-way when
    // the parent is free-form.
    {"tree free", false, 3, 4, {0}, {{100, 50}, {150, 50}, {150, 350}, {600, 350}}},
    {"tree vertical", false, 3, 4, {1, 2, 5}, {{100, 100}, {100, 150}, {600, 150}, {600, 300}}},
    {"tree horizontal", false, 3, 4, {3, 4, 6}, {{200, 50}, {250, 50}, {250, 350}, {500, 350}}},
    {"tree horizontal leftwards", true, 3, 4, {3, 4, 6}, {{500, 350}, {450, 350}, {450, 50}, {200, 50}}},
    {"tree vertical upwards", true, 3, 4, {1, 2, 5}, {{600, 300}, {600, 250}, {100, 250}, {100, 100}}},
    {"tree under free-form", false, 3, 0, {3, 4, 6}, {{200, 50}, {350, 50}, {350, 350}, {500, 350}}},
};

class LineShapes : public ::testing::TestWithParam<ShapeCase> {};

// Calls the path builder on bare rectangles, without nodes or an editor, so only the type, the
// layout, the sides and the two rectangles decide the result. A new line for each side keeps one
// round's points and settings out of the next.
TEST_P(LineShapes, PathPointsFollowTheShapeAndTheSides) {
  const ShapeCase& c = GetParam();
  for (const int side : c.sides) {
    RGUIVevoMapConnection line(true);
    line.type = c.type;
    line.eLayoutType = c.layoutType;
    line.epParent = line.epChild = side;
    RPointF farEnd;
    // The builder leaves the path in line.pathPoints. The last argument receives a further point
    // that this test does not check.
    Paths::BuildPathPoints(&line, c.reversed ? kT : kO, c.reversed ? kO : kT, farEnd);
    ExpectPoints(line.pathPoints, c.expected, std::string(c.name) + " side " + std::to_string(side));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LineShapes, ::testing::ValuesIn(kShapeCases));

// The ends a and b, the side code, the distance of the bend from a, and the two bends expected
// between them.
struct ElbowCase {
  RPointF a, b;
  int side;
  float offset;
  RPointF bend1, bend2;
};

// The offset is measured from a towards b, so it is added or subtracted as the direction needs:
// from x 200 to x 0 with offset 50 the bends lie at x 150. An offset that is nearly zero or not a
// number falls back to half-way, x 100 between 0 and 200.
TEST(ConnectionPathElbows, BendAtTheOffsetOrHalfWay) {
  const ElbowCase cases[] = {
      {{0, 0}, {200, 100}, 4, 50, {50, 0}, {50, 100}},
      {{200, 0}, {0, 100}, 3, 50, {150, 0}, {150, 100}},
      {{0, 0}, {100, 200}, 2, 50, {0, 50}, {100, 50}},
      {{0, 200}, {100, 0}, 1, 50, {0, 150}, {100, 150}},
      {{0, 0}, {200, 100}, 0, 50, {50, 0}, {50, 100}},    // wider: left or right
      {{0, 0}, {100, 200}, 0, 50, {0, 50}, {100, 50}},    // taller: top or bottom
      {{0, 0}, {200, 100}, 6, 0.0000001f, {100, 0}, {100, 100}},
      {{0, 0}, {200, 100}, 6, kNaN, {100, 0}, {100, 100}},
  };
  for (const ElbowCase& c : cases) {
    RPointF b1, b2;
    Paths::GetElbowPointsOffset(c.a, c.b, c.side, c.offset, b1, b2);
    ExpectPoints({b1, b2}, {c.bend1, c.bend2}, "side " + std::to_string(c.side));
  }
  // The half-way variant takes no offset. Side 5 runs vertically, so both bends lie at y (0 + 100)
  // / 2 = 50, each keeping the x of its own end.
  RPointF b1, b2;
  Paths::GetElbowPointsMid({0, 0}, {200, 100}, 5, b1, b2);
  ExpectPoints({b1, b2}, {{0, 50}, {200, 50}}, "half-way");
}

// User offsets for the two ends and for the bends, applied to the kO and kT rectangles. An empty
// mids list leaves the bends at their computed places.
struct AdjustCase {
  const char* name;
  int type;
  int side;
  RPointF origin, target;
  Points mids;
  Points expected;
};

// End offsets are added to the anchors and then held inside the node: (200, 50) moved by (-10, 20)
// gives (190, 70), while a move by (1000, -1000) stops at O's corner (200, 0). Bend offsets count
// from an end and not from the default bend: the first from the origin, (200, 50) + (10, 20) =
// (210, 70), the second from the target, (500, 350) + (-30, 5) = (470, 355). A coordinate that is
// not finite counts as zero by itself, so (NaN, 5) still moves the corner down by 5.
TEST(ConnectionPathAdjustments, UserOffsetsMoveTheEndsInsideTheirNodesAndTheBends) {
  const AdjustCase cases[] = {
      {"ends moved", 1, 4, {-10, 20}, {30, -40}, {}, {{190, 70}, {530, 310}}},
      {"ends kept on their nodes", 1, 4, {1000, -1000}, {-1000, 1000}, {}, {{200, 0}, {500, 400}}},
      {"damaged ends count as none", 1, 4, {kNaN, kInf}, {-kInf, kNaN}, {}, {{200, 50}, {500, 350}}},
      {"curve with one bend moved", 0, 4, {}, {}, {{10, 20}}, {{200, 50}, {210, 70}, {350, 350}, {500, 350}}},
      {"curve with both bends moved", 0, 4, {}, {}, {{10, 20}, {-30, 5}}, {{200, 50}, {210, 70}, {470, 355}, {500, 350}}},
      {"list corner moved whatever the sides", 2, 5, {}, {}, {{40, -30}}, {{100, 100}, {140, 70}, {600, 300}}},
      {"list corner damaged", 2, 5, {}, {}, {{kNaN, 5}}, {{100, 100}, {100, 105}, {600, 300}}},
      {"tree bends moved", 3, 4, {}, {}, {{70, 0}, {0, -10}}, {{200, 50}, {270, 50}, {500, 340}, {500, 350}}},
  };
  for (const AdjustCase& c : cases) {
    RGUIVevoMapConnection line(true);
    line.type = c.type;
    line.eLayoutType = 1;
    line.epParent = line.epChild = c.side;
    line.ptUserAdjustedOrigin = c.origin;
    line.ptUserAdjustedTarget = c.target;
    // With a single entry, only the first bend of a curve moves. The second stays at its computed
    // place, (350, 350) in the table.
    line.vecUserAdjustedMidPts.Assign(c.mids);
    RPointF farEnd;
    Paths::BuildPathPoints(&line, kO, kT, farEnd);
    ExpectPoints(line.pathPoints, c.expected, c.name);
  }
}

// The two measures part on uneven paths. By vertex, an odd count gives the middle vertex and an
// even count the mean of the two middle ones, so x 10 and 20 give 15. By length, the path (0, 0),
// (10, 0), (10, 30) is 40 long, and 20 along it lies (10, 10). An empty path gives (0, 0) and a
// single point gives itself.
TEST(ConnectionPathMiddle, ByLengthAndByVertex) {
  struct Case {
    Points points;
    RPointF byVertex, byLength;
  };
  const Case cases[] = {
      {{}, {0, 0}, {0, 0}},
      {{{7, 9}}, {7, 9}, {7, 9}},
      {{{0, 0}, {10, 0}, {10, 30}}, {10, 0}, {10, 10}},
      {{{0, 0}, {10, 0}, {20, 0}, {100, 0}}, {15, 0}, {50, 0}},
  };
  for (const Case& c : cases) {
    RSpritePath path;
    for (const RPointF& p : c.points) path.AddPoint(p);
    ExpectPoints({Paths::GetPathMidPoint(path, false)}, {c.byVertex}, "by vertex " + Show(c.points));
    ExpectPoints({Paths::GetPathMidPoint(path, true)}, {c.byLength}, "by length " + Show(c.points));
  }
}

// The excess is the detour through the point: its distances to both ends, less the segment's
// length. For (150, 0) that is 150 + 50 - 100 = 100. A hit needs an excess strictly below the
// tolerance, which is why a point on the segment misses at tolerance 0. The tolerance is therefore
// no plain distance: a point 30 away from an end needs more than 34.4.
TEST(ConnectionPathHits, NearASegmentWithinTheTolerance) {
  struct Case {
    RPointF p;
    float tolerance;
    bool near;
    float excess;
  };
  const Case cases[] = {
      {{50, 0}, 1, true, 0},
      {{0, 0}, 0.5f, true, 0},
      {{50, 0}, 0, false, 0},       // no tolerance, no hit
      {{50, 0}, -1, false, 0},
      {{150, 0}, 10, false, 100},   // beyond the end
      {{0, -30}, 60, true, 34.4031f},  // 30 + sqrt(100^2 + 30^2) - 100
      {{0, -30}, 30, false, 34.4031f},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a call that left the excess unwritten on a miss
    // would fail the check below.
    float excess = -1;
    EXPECT_EQ(Paths::IsPointNearSegmentWithExcess({0, 0}, {100, 0}, c.p, c.tolerance, excess),
              c.near)
        << c.p.x << ", " << c.p.y;
    EXPECT_NEAR(excess, c.excess, 0.01f);
    // The variant without the excess must reach the same verdict for the same input.
    EXPECT_EQ(Paths::IsPointNearSegment({0, 0}, {100, 0}, c.p, c.tolerance), c.near);
  }
}

// Adds to the map fixture a way to put nodes at exact rectangles and to read the sprites a line
// draws with. Tests change a line's fields directly, call Update, and then look at the sprites.
class ConnectionPathsTest : public MapTest {
 protected:
  // Gives a node an exact frame and the two properties that decide whether lines are cut at its
  // border: its shape and the alpha of its background. The defaults, shape 5 and full alpha, are a
  // node that does not cut its parent line. Returns the node so that calls can be nested.
  RGUIVevoMapNode* Place(RGUIVevoMapNode* node, const RRectF& r, int shape = 5,
                         uint8_t alpha = 255) {
    node->SetPosition(r.left, r.top);
    node->SetSize(r.right - r.left, r.bottom - r.top);
    node->nsNodeShape = shape;
    node->cBackgroundColor = {200, 200, 200, alpha};
    return node;
  }
  // A root at kO with one sub-node at kT; the line between them.
  RGUIVevoMapConnection* TwoNodes(int shape = 5, uint8_t alpha = 255) {
    // Each call adds a new root with its own sub-node and points top and sub at them. A test that
    // calls this in a loop thus starts every round with a line that earlier rounds have not
    // touched.
    top = Place(AddTop(), kO, shape, alpha);
    sub = Place(AddSub(top), kT, shape, alpha);
    return top->connections.at(0);
  }
  // The line's sprites, made when they wait for a first draw.
  static RSpritePathAdvance* Sprite(RGUIVevoMapConnection* line, int index) {
    // The index picks the sprite's role: 0 is the line itself, 1 the shape at the origin, 2 the
    // shape at the target and 3 the selection glow. The last three can be null when there is
    // nothing to draw.
    return Paths::GetLineSprite(line, index);
  }
  // Returns a reference into the sprite and not a copy, so a test that needs the points as they
  // were before a change has to copy them first.
  static const Points& LinePoints(RGUIVevoMapConnection* line) {
    return Sprite(line, 0)->GetPoints();
  }
  // Saves the map to a file and returns its bytes, so two states of the map can be compared as a
  // whole, including values a test does not think to check. A failed write is reported but does
  // not stop the test.
  std::string ContentXml() {
    const std::string path = TestEnv::MakeTempDir("paths") + "/Content.xml";
    EXPECT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
    return TestEnv::ReadBytes(path);
  }

  RGUIVevoMapNode* top = nullptr;
  RGUIVevoMapNode* sub = nullptr;
};

// The root is moved off the canvas origin so that line coordinates and canvas coordinates differ.
// The frame is the union of both nodes and starts at (40, 100), so the canvas anchors (240, 150)
// and (500, 350) become (200, 50) and (460, 250), with their middle at (330, 150).
TEST_F(ConnectionPathsTest, TheLineFramesBothNodesAndDrawsInItsOwnFrame) {
  RGUIVevoMapConnection* line = TwoNodes();
  line->type = 1;
  line->epParent = line->epChild = 4;
  Place(top, {100, 40, 200, 240});
  line->Update();
  EXPECT_EQ(line->GetRect(), (RRectF{100, 40, 400, 700}));
  // (240, 150) and (500, 350) on the canvas.
  ExpectPoints(LinePoints(line), {{200, 50}, {460, 250}}, "line");
  ExpectPoints({line->pathState->ptMiddle}, {{330, 150}}, "middle");
}

// A cornered line separates the two kinds of middle. With the first target the path is (100, 100),
// (100, 300), (600, 300): its middle vertex is the corner, while the middle by length would be
// (250, 300).
TEST_F(ConnectionPathsTest, TheLabelSitsOnTheMiddleVertexOfTheLine) {
  RGUIVevoMapConnection* line = TwoNodes();
  line->type = 2;
  line->epParent = line->epChild = 5;
  RGUIEditTextMultiline* label = line->GetLabel();
  label->SetText(u"Label");
  for (const RRectF& target : {kT, RRectF{300, 900, 400, 1100}}) {
    Place(sub, target);
    line->Update();
    // The expected place is read from the drawn sprite. The label's position is relative to the
    // line, the same frame the sprite's points use, so the two compare without conversion.
    const RPointF mid = Paths::GetPathMidPoint(*Sprite(line, 0), false);
    EXPECT_NEAR(label->iRelativeX + label->iWidth / 2, mid.x, 0.01f);
    EXPECT_NEAR(label->iRelativeY + label->iHeight / 2, mid.y, 0.01f);
  }
}

// Update on a hidden line must leave neither the path state nor any sprite behind, so hidden lines
// cost no memory for geometry.
TEST_F(ConnectionPathsTest, AHiddenLineIsNotBuiltAndHoldsNothing) {
  RGUIVevoMapConnection* line = TwoNodes();
  line->SetHidden(true);
  line->Update();
  EXPECT_FALSE(line->pathState);
  for (const auto& sprite : line->sprites) EXPECT_FALSE(sprite);
}

// A cross-link is cut at the borders whatever its nodes look like. Another line is cut only when
// the node has shape 0 or a background alpha below 125, as the cases at 124 and 125 pin. The cut
// points follow from the slope: from the centre (100, 50), O's bottom edge is 50 of 300 down, so x
// is 100 + 500 / 6 = 183.33.
TEST_F(ConnectionPathsTest, LinesStopAtBordersOfCrossLinkedShapelessOrSeeThroughNodes) {
  struct Case {
    const char* name;
    bool crossLink;
    int shape;
    uint8_t alpha;
    int side;
    bool clipped;
  };
  const Case cases[] = {
      {"opaque node, centre", false, 5, 255, 0, false},
      {"opaque node, side", false, 5, 255, 4, false},
      {"shapeless node, centre", false, 0, 255, 0, true},
      {"see-through node, centre", false, 5, 124, 0, true},
      {"nearly opaque node, centre", false, 5, 125, 0, false},
      {"cross-link between shapeless nodes", true, 0, 255, 0, true},
      {"cross-link between opaque nodes", true, 5, 255, 0, true},
  };
  for (const Case& c : cases) {
    RGUIVevoMapNode* a = Place(AddTop(), kO, c.shape, c.alpha);
    RGUIVevoMapNode* b = Place(AddTop(), kT, c.shape, c.alpha);
    RGUIVevoMapConnection* line = nullptr;
    if (c.crossLink) {
      line = Paths::CreateCrossLink(editor, a, b, false);
    } else {
      // Both nodes are top-level, so there is no parent line to use. The test links one by hand as
      // an ordinary line, which keeps the cross-link flag the only difference from the other
      // branch.
      line = new RGUIVevoMapConnection(true);
      line->origin = a;
      line->target = b;
      line->SetEditor(editor);
      canvas->AddChild(line);
    }
    ASSERT_TRUE(line) << c.name;
    // The type and sides are set after creation, because a new cross-link takes its style from
    // elsewhere. Update then builds the path from the values set here.
    line->type = 1;
    line->epParent = line->epChild = c.side;
    line->Update();
    const Points& p = LinePoints(line);
    ASSERT_EQ(p.size(), 2u) << c.name;
    if (c.clipped) {
      // The centre line (100, 50) - (600, 350) meets O's bottom at y 100
      // and T's top at y 300.
      ExpectPoints(p, {{183.33f, 100}, {516.67f, 300}}, c.name);
    } else if (c.side == 0) {
      ExpectPoints(p, {{100, 50}, {600, 350}}, c.name);
    } else {
      ExpectPoints(p, {{200, 50}, {500, 350}}, c.name);
    }
  }
}

// Lines of one shape in their own frame read one list of points; a line
// cut at a see-through node's border takes points of its own, and a line
// that changes leaves the other as it was.
TEST_F(ConnectionPathsTest, LinesOfOneShapeShareTheirPoints) {
  // Moves a rectangle sideways, keeping the top, left, bottom, right order of the initialiser. Two
  // pairs of nodes 2000 apart have the same geometry within their own line's frame.
  auto shift = [](RRectF r, float dx) { return RRectF{r.top, r.left + dx, r.bottom, r.right + dx}; };
  // Alpha 255 leaves the lines uncut and 124 cuts them, so both sides of the sharing rule are run
  // for every line type.
  for (const uint8_t alpha : {uint8_t{255}, uint8_t{124}}) {
    for (const int type : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "alpha " << int(alpha) << " type " << type);
      RGUIVevoMapConnection* lines[2] = {};
      for (int i = 0; i < 2; ++i) {
        RGUIVevoMapNode* a = Place(AddTop(), shift(kO, 2000.0f * i), 5, alpha);
        RGUIVevoMapNode* b = Place(AddSub(a), shift(kT, 2000.0f * i), 5, alpha);
        (void)b;
        lines[i] = a->connections.at(0);
        lines[i]->type = type;
        lines[i]->Update();
      }
      const Points& first = LinePoints(lines[0]);
      ASSERT_GE(first.size(), 2u);
      EXPECT_EQ(first, LinePoints(lines[1]));
      const bool clipped = alpha < 125;
      // Equal values alone do not prove sharing, since cut lines match too. This asks whether both
      // sprites hold the same storage.
      EXPECT_EQ(Sprite(lines[0], 0)->vecPoints.SharesWith(Sprite(lines[1], 0)->vecPoints),
                !clipped);
      // A real copy, because a reference would follow the second line's points and the comparison
      // after the move would pass whatever happened.
      const Points kept = LinePoints(lines[1]);
      // Changing one sprite while the storage may be shared must first give it points of its own.
      // Otherwise the other line would move by (5, 5) as well.
      Sprite(lines[0], 0)->MoveBy(5, 5);
      EXPECT_EQ(LinePoints(lines[1]), kept);
    }
  }
}

// Finite widths are clamped to the range, while NaN and both infinities become the default 4.
// Infinity giving 4 and not 16 means the test for finite values has to come before the clamp.
// Update also writes the corrected width back to the line, so the stored and the drawn width
// agree.
TEST_F(ConnectionPathsTest, WidthsAreKeptWithinTwoAndSixteen) {
  const std::pair<float, float> cases[] = {
      {20, 16}, {1, 2}, {16, 16}, {2, 2}, {7.5f, 7.5f}, {kNaN, 4}, {kInf, 4}, {-kInf, 4}};
  RGUIVevoMapConnection* line = TwoNodes();
  for (const auto& [stored, drawn] : cases) {
    line->fLineWidth = stored;
    line->Update();
    EXPECT_EQ(line->fLineWidth, drawn) << stored;
    EXPECT_EQ(Sprite(line, 0)->fLineWidth, drawn) << stored;
  }
}

// The number of samples grows with the length of the control polygon and is held between two
// limits. In the first case the centres are (100, 50) and (102, 50), so the curve is 2 long and
// gets the minimum; the far target gets the maximum.
TEST_F(ConnectionPathsTest, CurvesTakeTenToFiveHundredSamples) {
  const std::pair<RRectF, size_t> cases[] = {
      {{0, 2, 100, 202}, 10},  // a control polygon 2 long
      {{50000, 90000, 50100, 90200}, 500},
  };
  RGUIVevoMapConnection* line = TwoNodes();
  line->type = 0;
  line->epParent = line->epChild = 0;
  for (const auto& [target, samples] : cases) {
    Place(sub, target);
    line->Update();
    EXPECT_EQ(LinePoints(line).size(), samples);
  }
}

// One end shape with its outline in line coordinates. A filled shape takes the line's colour, or
// the hollow fill colour when hollow is set; an unfilled one is only stroked.
struct EndShapeCase {
  bool atOrigin;
  int shape;
  Points points;  // empty for the circles (checked by radius)
  bool filled;
  bool hollow;
};

// A horizontal line (100, 50) - (500, 50) between O = (0, 0, 100, 100) and
// T = (0, 500, 100, 600), width 4: s = 6, the grown rectangles end at x 108
// and begin at x 492.
const EndShapeCase kEndShapes[] = {
    {false, 1, {{492, 44}, {492, 56}}, false, false},
    {false, 2, {{492, 44}, {500, 50}, {492, 56}}, false, false},
    {false, 3, {{492, 44}, {500, 50}, {492, 56}, {492, 44}}, true, false},
    {false, 4, {{492, 44}, {500, 50}, {492, 56}, {492, 44}}, true, true},
    {false, 5, {}, true, false},
    {false, 6, {}, true, true},
    {false, 7, {{492, 44}, {500, 50}, {492, 56}, {484, 50}, {492, 44}}, true, false},
    {false, 8, {{492, 44}, {500, 50}, {492, 56}, {484, 50}, {492, 44}}, true, true},
    {true, 3, {{108, 56}, {100, 50}, {108, 44}, {108, 56}}, true, false},
    {true, 5, {}, true, false},
};

// The parameter comes in through WithParamInterface because the fixture already derives from the
// test base class, and TestWithParam would bring that base in a second time.
class EndShapes : public ConnectionPathsTest,
                  public ::testing::WithParamInterface<EndShapeCase> {};

// A shape is set where the line crosses the node's rectangle grown by 8, at x 108 or 492, and the
// arrow tips reach on to the node's edge at x 100 or 500. The arrows are 6 to each side of the
// line, y 44 to 56, and the circles have radius 6.
TEST_P(EndShapes, ShapesSitWhereTheLineLeavesTheGrownNode) {
  const EndShapeCase& c = GetParam();
  top = Place(AddTop(), {0, 0, 100, 100});
  sub = Place(AddSub(top), {0, 500, 100, 600});
  RGUIVevoMapConnection* line = top->connections.at(0);
  line->type = 1;
  line->epParent = 4;
  line->epChild = 3;
  line->cColor = {10, 20, 30, 255};
  (c.atOrigin ? line->eShapeOrigin : line->eShapeTarget) = c.shape;
  line->Update();
  // Sprite 1 belongs to the origin and sprite 2 to the target. The sprite can be null, so it is
  // asserted before its points are read.
  const RSpritePathAdvance* sprite = Sprite(line, c.atOrigin ? 1 : 2);
  ASSERT_TRUE(sprite);
  const RPointF p = c.atOrigin ? RPointF{108, 50} : RPointF{492, 50};
  if (c.points.empty()) {
    // Circles are checked by the distance of each point from the centre and not by listed points,
    // so their number of points may change. More than 8 are required so that a coarse polygon does
    // not pass.
    ASSERT_GT(sprite->GetPoints().size(), 8u);
    for (const RPointF& q : sprite->GetPoints())
      EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), 6.0f, 0.01f);
  } else {
    ExpectPoints(sprite->GetPoints(), c.points, "shape " + std::to_string(c.shape));
  }
  // The outline is 2 wide although the line is 4 wide.
  EXPECT_EQ(sprite->fLineWidth, 2.0f);
  EXPECT_EQ(sprite->cLineColor, line->cColor);
  EXPECT_EQ(sprite->bFill, c.filled);
  if (c.filled) {
    EXPECT_EQ(sprite->cFillColor, c.hollow ? Paths::kHollowFill : line->cColor);
  }
  // The line ends within the shape's reach, not under the node.
  const Points& l = LinePoints(line);
  // The path runs from origin to target, so its first point is the end at the origin and its last
  // the end at the target.
  const RPointF end = c.atOrigin ? l.front() : l.back();
  EXPECT_LE(std::fabs(end.x - p.x), 8.01f);
  // The other end has no shape.
  EXPECT_FALSE(Sprite(line, c.atOrigin ? 2 : 1) && !Sprite(line, c.atOrigin ? 2 : 1)->GetPoints().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, EndShapes, ::testing::ValuesIn(kEndShapes));

// The sub-node lies wholly inside the root, so the line does not cross the grown border where a
// shape would be set. A missing sprite and one without points both count as no shape, and the line
// itself keeps its two points.
TEST_F(ConnectionPathsTest, NoEndShapeWhenTheLineNeverLeavesTheNode) {
  top = Place(AddTop(), {0, 0, 100, 100});
  sub = Place(AddSub(top), {10, 10, 90, 90});
  RGUIVevoMapConnection* line = top->connections.at(0);
  line->type = 1;
  line->eShapeTarget = 3;
  line->Update();
  EXPECT_TRUE(!Sprite(line, 2) || Sprite(line, 2)->GetPoints().empty());
  EXPECT_EQ(LinePoints(line).size(), 2u);
}

// Width 10 keeps the outcomes apart: tapering ends 3 thinner at 7, half width ends at 5, and the
// strong tapers run between 10 and 2. A start and end of -1 mean no taper. The two themes change
// style 9 only on lines the user has not styled: one draws it solid when the target has five
// levels below it, the other halves the end width when the target is a leaf.
TEST_F(ConnectionPathsTest, LineStylesSetDashesDoubleLinesAndTapers) {
  struct Case {
    const char* name;
    int style;
    int theme;
    bool userSet;
    int levelsBelowTarget;
    RPointF dash;
    bool doubleLine;
    float start, end;
  };
  const Case cases[] = {
      {"solid", 0, 0, false, 0, {0, 0}, false, -1, -1},
      {"double", 1, 0, false, 0, {0, 0}, true, -1, -1},
      {"dashed", 2, 0, false, 0, {10, 10}, false, -1, -1},
      {"dashed wide", 3, 0, false, 0, {20, 20}, false, -1, -1},
      {"dashed narrow", 4, 0, false, 0, {4, 4}, false, -1, -1},
      {"dashed uneven", 5, 0, false, 0, {20, 10}, false, -1, -1},
      {"dotted-dashed draws solid", 6, 0, false, 0, {0, 0}, false, -1, -1},
      {"thick to thin", 7, 0, false, 0, {0, 0}, false, 10, 2},
      {"thin to thick", 8, 0, false, 0, {0, 0}, false, 2, 10},
      {"tapering", 9, 0, false, 0, {0, 0}, false, 10, 7},
      {"Simple Tree, five levels below: solid", 9, 24, false, 5, {0, 0}, false, -1, -1},
      {"Simple Tree, four levels below: tapers", 9, 24, false, 4, {0, 0}, false, 10, 7},
      {"Simple Tree, user's style", 9, 24, true, 5, {0, 0}, false, 10, 7},
      {"Simple Tree2, into a leaf: half width", 9, 25, false, 0, {0, 0}, false, 10, 5},
      {"Simple Tree2, into a branch", 9, 25, false, 1, {0, 0}, false, 10, 7},
      {"Simple Tree2, user's style", 9, 25, true, 0, {0, 0}, false, 10, 7},
  };
  for (const Case& c : cases) {
    RGUIVevoMapConnection* line = TwoNodes();
    RGUIVevoMapNode* below = sub;
    // Hangs a chain of nodes under the target, as the themes judge a line by how many levels lie
    // below it.
    for (int i = 0; i < c.levelsBelowTarget; ++i) below = AddSub(below);
    editor->mapTheme = c.theme;
    line->style = c.style;
    line->bUserSet = c.userSet;
    line->fLineWidth = 10;
    line->Update();
    const RSpritePathAdvance& sprite = *Sprite(line, 0);
    EXPECT_EQ(sprite.ptDashedLineSpec, c.dash) << c.name;
    EXPECT_EQ(sprite.bDoubleLine, c.doubleLine) << c.name;
    EXPECT_EQ(sprite.fLineWidthS, c.start) << c.name;
    EXPECT_EQ(sprite.fLineWidthE, c.end) << c.name;
  }
}

// The glow copies the line's points at double width and stays undashed even though the line has a
// dashed style. It is dropped when the line is no longer selected, so the second round makes a new
// one and takes the colour for the dark theme.
TEST_F(ConnectionPathsTest, TheSelectionGlowFollowsTheLineAndGoesWithTheSelection) {
  RGUIVevoMapConnection* line = TwoNodes();
  for (const bool dark : {false, true}) {
    editor->themeStyle.bDarkTheme = dark;
    line->style = 2;
    line->SetHighlighted(true);
    line->Update();
    ASSERT_TRUE(Sprite(line, 3));
    EXPECT_EQ(Sprite(line, 3)->GetPoints(), LinePoints(line));
    EXPECT_EQ(Sprite(line, 3)->fLineWidth, 2 * line->fLineWidth);
    EXPECT_FALSE(Sprite(line, 3)->IsDashed());
    EXPECT_EQ(Sprite(line, 3)->cLineColor,
              dark ? (RColorRGBA{50, 150, 150, 200}) : (RColorRGBA{150, 255, 255, 200}));
    line->SetHighlighted(false);
    line->Update();
    EXPECT_FALSE(Sprite(line, 3));
  }
}

TEST_F(ConnectionPathsTest, OnlyLinesWhoseInputsChangedAreRebuilt) {
  RGUIVevoMapConnection* line = TwoNodes();
  RGUIVevoMapNode* other = Place(AddSub(top), {300, 900, 400, 1000});
  RGUIVevoMapConnection* otherLine = top->connections.at(1);
  // Brings both lines up to date first. Otherwise the first step, which changes nothing, would
  // count their initial builds.
  line->Update();
  otherLine->Update();
  struct Step {
    const char* name;
    std::function<void()> change;
    bool lineRebuilt, otherRebuilt;
  };
  // The steps run in order on one map, and each leaves its change in place. Both lines are
  // therefore current again before the next step, and a count shows that step alone. Moving the
  // root rebuilds both because it is an end of each line.
  const Step steps[] = {
      {"nothing", [] {}, false, false},
      {"the sub-node moves", [&] { sub->SetPosition(510, 300); }, true, false},
      {"the other sub-node grows", [&] { other->SetSize(120, 100); }, false, true},
      {"the root moves", [&] { top->SetPosition(5, 0); }, true, true},
      {"the line's colour", [&] { line->cColor = {1, 2, 3, 255}; }, true, false},
      {"the line's end shape", [&] { line->eShapeTarget = 2; }, true, false},
      {"the line's adjusted point", [&] { line->ptUserAdjustedOrigin = {3, 3}; }, true, false},
  };
  for (const Step& s : steps) {
    s.change();
    // The counter only gives a total of builds, so it is read before and after each Update to tell
    // which of the two lines was rebuilt.
    const uint64_t before = Paths::GetBuildCount();
    line->Update();
    const uint64_t afterLine = Paths::GetBuildCount();
    otherLine->Update();
    EXPECT_EQ(afterLine - before, s.lineRebuilt ? 1u : 0u) << s.name;
    EXPECT_EQ(Paths::GetBuildCount() - afterLine, s.otherRebuilt ? 1u : 0u) << s.name;
  }
}

// Copies appearance only. What ties a line to its place in the map, here the cross-link flag and
// the user's moved origin, must stay as it was. The source's width 30 arrives clamped to 16, and
// the line is marked for rebuilding.
TEST_F(ConnectionPathsTest, CopyStyleTakesShapeEndsStyleColourAndAClampedWidth) {
  RGUIVevoMapConnection* line = TwoNodes();
  RGUIVevoMapConnection source(true);
  source.type = 3;
  source.eShapeOrigin = 5;
  source.eShapeTarget = 7;
  source.style = 4;
  source.cColor = {9, 8, 7, 255};
  source.fLineWidth = 30;
  source.bIsCrossLink = true;
  source.ptUserAdjustedOrigin = {5, 5};
  line->CopyStyle(source);
  EXPECT_EQ(line->type, 3);
  EXPECT_EQ(line->eShapeOrigin, 5);
  EXPECT_EQ(line->eShapeTarget, 7);
  EXPECT_EQ(line->style, 4);
  EXPECT_EQ(line->cColor, source.cColor);
  EXPECT_EQ(line->fLineWidth, 16);
  EXPECT_FALSE(line->bIsCrossLink);
  EXPECT_EQ(line->ptUserAdjustedOrigin, RPointF{});
  EXPECT_TRUE(line->bNeedsRebuild);
}

TEST_F(ConnectionPathsTest, AStyleReachesADeepChainThinningByThreeALevel) {
  constexpr int kDepth = SmallStack::kDepth;
  // Building the chain and styling it both happen inside the callback, so the walk down the
  // subtree has to cope with the full depth of kDepth nodes under the conditions SmallStack::Run
  // sets.
  ASSERT_TRUE(SmallStack::Run([&] {
    std::vector<RGUIVevoMapNode*> chain{AddTop()};
    for (int i = 1; i < kDepth; ++i) chain.push_back(AddSub(chain.back()));
    RGUIVevoMapConnection source(true);
    source.style = 9;
    source.fLineWidth = 16;
    source.cColor = {1, 2, 3, 255};
    Paths::ApplyLineStyleToSubtree(chain[0], &source, true, true);
    const RGUIVevoMapConnection* first = chain[0]->connections.at(0);
    EXPECT_EQ(first->fLineWidth, 16);
    EXPECT_TRUE(first->bUserSet);
    // Each level is 3 thinner than the one above, starting from 16, with a floor of 2: after 4 the
    // next would be 1, so it stays at 2. Lines below the first are not marked as set by the user,
    // since they only inherited the style.
    const float widths[] = {13, 10, 7, 4, 2, 2};
    for (int level = 1; level < 7; ++level) {
      const RGUIVevoMapConnection* line = chain[level]->connections.at(0);
      EXPECT_EQ(line->fLineWidth, widths[level - 1]) << level;
      EXPECT_FALSE(line->bUserSet);
    }
    // The last node has no line of its own below it, so the deepest line belongs to the node
    // before it.
    const RGUIVevoMapConnection* last = chain[kDepth - 2]->connections.at(0);
    EXPECT_EQ(last->style, 9);
    EXPECT_EQ(last->cColor, source.cColor);
    EXPECT_EQ(last->fLineWidth, 2);

    // Not recursive: the node's own lines only.
    RGUIVevoMapConnection plain(true);
    plain.style = 2;
    plain.fLineWidth = 5;
    Paths::ApplyLineStyleToSubtree(chain[2], &plain, false, false);
    EXPECT_EQ(chain[2]->connections.at(0)->style, 2);
    // The line one level down keeps style 9 from the earlier recursive call, which shows that the
    // second call stopped at the node's own line.
    EXPECT_EQ(chain[3]->connections.at(0)->style, 9);
  }));
}

// The order is: the editor's default line if it is highlighted, then the line from the origin's
// parent, then the one from the target's parent, then the values of a new connection. A default
// line that is not highlighted is passed over even when nothing else applies.
TEST_F(ConnectionPathsTest, ACrossLinkTakesItsStyleFromTheFirstSourceThatApplies) {
  struct Case {
    const char* name;
    bool defaultSelected, originHasParent, targetHasParent;
    int source;  // 0 default line, 1 origin's line, 2 target's line, -1 none
  };
  const Case cases[] = {
      {"the default line, marked", true, true, true, 0},
      {"the origin's line", false, true, true, 1},
      {"the target's line", false, false, true, 2},
      {"nothing: the defaults", false, false, false, -1},
      {"the default line alone", true, false, false, 0},
  };
  for (const Case& c : cases) {
    RGUIVevoMapNode* originParent = AddTop();
    RGUIVevoMapNode* origin = c.originHasParent ? AddSub(originParent) : AddTop();
    RGUIVevoMapNode* targetParent = AddTop();
    RGUIVevoMapNode* target = c.targetHasParent ? AddSub(targetParent) : AddTop();
    // An entry is null when that node is top-level and so has no parent line. The index matches
    // the source number in the cases.
    RGUIVevoMapConnection* styles[3] = {editor->defaultConnection.get(),
                                        c.originHasParent ? origin->GetParentConnection() : nullptr,
                                        c.targetHasParent ? target->GetParentConnection() : nullptr};
    // Gives each source values of its own, so the new link shows which one it copied. The origin's
    // line, for example, gets type 2, style 3, end shape 4 and width 6.
    for (int i = 0; i < 3; ++i) {
      if (!styles[i]) continue;
      styles[i]->type = 1 + i;
      styles[i]->style = 2 + i;
      styles[i]->eShapeTarget = 3 + i;
      styles[i]->cColor = {static_cast<uint8_t>(10 * i), 50, 60, 255};
      styles[i]->fLineWidth = 5.0f + static_cast<float>(i);
    }
    editor->defaultConnection->SetHighlighted(c.defaultSelected);
    editor->Enable();
    // Reset after the set-up, so the value 1 found below can only come from creating the link.
    editor->bModified = 0;
    RGUIVevoMapConnection* link = Paths::CreateCrossLink(editor, origin, target, false);
    ASSERT_TRUE(link) << c.name;
    EXPECT_TRUE(link->bIsCrossLink);
    EXPECT_EQ(link->origin, origin);
    EXPECT_EQ(link->target, target);
    EXPECT_EQ(link->GetEditor(), editor);
    // The link is registered at both ends: with the origin as outgoing and with the target as
    // incoming.
    EXPECT_TRUE(origin->crossLinkIndexes.count(link)) << c.name;
    EXPECT_TRUE(target->incomingCrossLinks.count(link)) << c.name;
    // An untouched connection supplies the expected defaults. The editor's default line cannot
    // serve here, as the loop above has changed it.
    RGUIVevoMapConnection defaults(true);
    const RGUIVevoMapConnection& want = c.source < 0 ? defaults : *styles[c.source];
    EXPECT_EQ(link->type, want.type) << c.name;
    EXPECT_EQ(link->style, want.style) << c.name;
    EXPECT_EQ(link->eShapeTarget, want.eShapeTarget) << c.name;
    EXPECT_EQ(link->cColor, want.cColor) << c.name;
    EXPECT_EQ(link->fLineWidth, want.fLineWidth) << c.name;
    EXPECT_EQ(editor->LastChangeCode(), 7046) << c.name;
    EXPECT_EQ(editor->bModified.load(), 1) << c.name;
  }
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(ConnectionPathsTest, UndoAndRedoOfACrossLinkRestoreTheMapExactly) {
  RGUIVevoMapNode* a = AddTop();
  RGUIVevoMapNode* a0 = AddSub(a);
  RGUIVevoMapNode* b = AddTop();
  RGUIVevoMapNode* b0 = AddSub(b);
  // The link takes its style from the line above its origin, so this gives it a colour and a dash
  // style that differ from the defaults. Redo has to bring these back as well as the link.
  a->connections.at(0)->cColor = {200, 10, 10, 255};
  a->connections.at(0)->style = 3;
  editor->Enable();
  const std::string before = ContentXml();
  // The origin stays unselected: undo and redo clear the selection.
  RGUIVevoMapConnection* link = Paths::CreateCrossLink(editor, a0, b0, false);
  ASSERT_TRUE(link);
  const std::string with = ContentXml();
  // Guards the comparisons that follow: if the link did not show in the saved file, undo and redo
  // would seem to work without doing anything.
  EXPECT_NE(with, before);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(ContentXml(), before);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(ContentXml(), with);
  EXPECT_EQ(CheckTree(), "");
  editor->Clear();
}

// With sides 6 the line runs from the origin title's lower right corner to the target title's
// lower left and on beneath it. The origin title grown by 3 ends at (93, 53), the target title
// grown by 2 has its lower edge at y 347 from x 508 to 612. With side 5 it starts at the lower
// left corner instead and runs down the target title's left edge. A top-level origin is left from
// its ordinary side anchor, (200, 50).
TEST_F(ConnectionPathsTest, ContinuousLinesRunUnderTheTitles) {
  struct Case {
    const char* name;
    int side;
    bool originHasParent;
    Points expected;
  };
  // Origin title (20, 10, 50, 90) grown by half its parent line's width 6;
  // target title (305, 510, 345, 610) grown by half this line's width 4.
  const Case cases[] = {
      {"left or right", 6, true, {{93, 53}, {508, 347}, {612, 347}}},
      {"top or bottom", 5, true, {{7, 53}, {508, 303}, {508, 347}}},
      {"from a top-level node", 6, false, {{200, 50}, {508, 347}, {612, 347}}},
  };
  for (const Case& c : cases) {
    RGUIVevoMapNode* origin = nullptr;
    if (c.originHasParent) {
      RGUIVevoMapNode* above = Place(AddTop(), {-500, -500, -450, -400});
      origin = Place(AddSub(above), kO);
      // Sets the width of the line coming into the origin, half of which, 3, grows the origin's
      // title. The line under test keeps its own width 4.
      origin->GetParentConnection()->fLineWidth = 6;
    } else {
      origin = Place(AddTop(), kO);
    }
    RGUIVevoMapNode* target = Place(AddSub(origin), kT);
    const std::pair<RGUIVevoMapNode*, RRectF> titles[] = {{origin, {20, 10, 50, 90}},
                                                          {target, {5, 10, 45, 110}}};
    for (const auto& [node, r] : titles) {
      node->SetTitleText(u"Title", nullptr);
      // The title text comes first because it provides the control whose parent is placed here.
      // Setting that frame by hand keeps the expected points independent of font and text
      // measurement. The frame is relative to its node, so T's title at (10, 5) lies at (510, 305)
      // on the canvas.
      RGUIControl* wrapper = node->GetNodeTitleControl()->parent;
      wrapper->SetPosition(r.left, r.top);
      wrapper->SetSize(r.right - r.left, r.bottom - r.top);
    }
    RGUIVevoMapConnection* line = origin->connections.at(0);
    line->type = 1;
    // Layout type 9 is what selects the path under the titles; the line's type is still the direct
    // one.
    line->eLayoutType = 9;
    line->epParent = line->epChild = c.side;
    line->Update();
    ExpectPoints(LinePoints(line), c.expected, c.name);
  }
}

// The parent's side is the direction itself, except under layout 0, where it is free. The child's
// side is the matching two-way code: 4 gives 6 and 2 gives 5, while 0 stays 0. The sides are set
// even when the user has styled the line, but then type, colour and width are not taken from the
// theme.
TEST_F(ConnectionPathsTest, LinesTakeTheSidesOfTheLayoutAndTheThemesLineStyle) {
  struct Case {
    int layoutType, direction;
    bool userSet;
    int epParent, epChild;
    bool themed;
  };
  const Case cases[] = {
      {4, 4, false, 4, 6, true}, {1, 2, false, 2, 5, true}, {5, 5, false, 5, 5, true},
      {8, 6, false, 6, 6, true}, {0, 4, false, 0, 6, true}, {4, 0, false, 0, 0, true},
      {4, 4, true, 4, 6, false},
  };
  for (const Case& c : cases) {
    RGUIVevoMapConnection* line = TwoNodes();
    // Two entries per list, differing in every value, so a line at level 1 that read the second
    // one would be noticed. The first width, 30, lies above the limit and must come out as 16.
    editor->themeStyle.vecLineType = {2, 3};
    editor->themeStyle.vecLineColor = {{1, 2, 3, 254}, {4, 5, 6, 254}};
    editor->themeStyle.vecLineWidth = {30, 8};
    line->bUserSet = c.userSet;
    line->cColor = {9, 9, 9, 255};
    line->type = 1;
    line->SetLineShapeForLayout(c.layoutType, c.direction);
    const std::string name = std::to_string(c.layoutType) + "/" + std::to_string(c.direction);
    EXPECT_EQ(line->eLayoutType, c.layoutType) << name;
    EXPECT_EQ(line->epParent, c.epParent) << name;
    EXPECT_EQ(line->epChild, c.epChild) << name;
    // The line leads to level 1: the theme's first entries, width clamped.
    if (c.themed) {
      EXPECT_EQ(line->type, 2) << name;
      EXPECT_EQ(line->cColor, (RColorRGBA{1, 2, 3, 254})) << name;
      EXPECT_EQ(line->fLineWidth, 16) << name;
    } else {
      EXPECT_EQ(line->cColor, (RColorRGBA{9, 9, 9, 255})) << name;
      EXPECT_EQ(line->fLineWidth, 4) << name;
    }
    EXPECT_TRUE(line->bNeedsLayout);
  }
}

TEST_F(ConnectionPathsTest, TheEditorsConnectionButtonsGatherAroundTheSelectedLine) {
  RGUIVevoMapConnection* line = TwoNodes();
  line->Update();
  // Large enough that the line's middle is well inside, so the buttons are not pushed in from an
  // edge. That case has a test of its own further down.
  editor->SetSize(1500, 1000);
  std::vector<RGUIButton*> buttons;
  // The buttons are created in the order of kButtonIds, and the sizes and places below are indexed
  // in that same order.
  for (const int id : Paths::kButtonIds) {
    buttons.push_back(new RGUIButton(id, editor, nullptr, true));
    editor->AddChild(buttons.back());
    buttons.back()->SetHidden(true);
  }
  editor->bInteractive = true;
  // Without a selected line the call must leave the hidden buttons hidden.
  editor->pSelectedConnection = nullptr;
  Paths::PlaceConnectionButtons(editor);
  for (RGUIButton* b : buttons) EXPECT_FALSE(b->bVisible) << "no line selected";
  editor->pSelectedConnection = line;
  Paths::PlaceConnectionButtons(editor);
  const float d = DpiScaleY(1);
  // The edit button sits on the middle; the others start there and move
  // out to their places.
  const RPointF p{buttons[0]->iRelativeX + 30 * d, buttons[0]->iRelativeY + 30 * d};
  const float sizes[5] = {60, 40, 46, 46, 46};
  // 10 + 23 + 30.67 = 63.67 before scaling: how far left of the middle the third and fourth
  // buttons begin.
  const float side = 10 + 23 + 46.0f * 2 / 3;
  const RPointF targets[5] = {{-30, -30}, {20, -60}, {-side, -side}, {-side, 23}, {17, 23}};
  for (int i = 0; i < 5; ++i) {
    RGUIButton* b = buttons[static_cast<size_t>(i)];
    // Placed, not shown: showing them is the line panel's choice.
    EXPECT_FALSE(b->bVisible) << i;
    EXPECT_NEAR(b->iWidth, sizes[i] * d, 0.01f) << i;
    // The first button is left out because p was derived from its position and the check would
    // hold by construction.
    if (i > 0) {
      EXPECT_NEAR(b->iRelativeX + b->iWidth / 2, p.x, 0.01f) << i;
      EXPECT_NEAR(b->iRelativeY + b->iHeight / 2, p.y, 0.01f) << i;
    }
    // The current position is only the start of the movement, so the final places are read from
    // the target coordinates. They are top left corners, given relative to the middle.
    EXPECT_NEAR(b->GetTargetX(), p.x + targets[i].x * d, 0.01f) << i;
    EXPECT_NEAR(b->GetTargetY(), p.y + targets[i].y * d, 0.01f) << i;
  }
  Paths::HideConnectionToolBar(editor);
  for (RGUIButton* b : buttons) EXPECT_FALSE(b->bVisible);
}

// The order of the handles is the origin end, the target end, then the bends, whatever their order
// along the path. A four-point path therefore gives 0, 3, 1, 2. There are no handles unless the
// line is both selected and in path editing.
TEST_F(ConnectionPathsTest, PathHandlesSitOnTheEndsAndTheBendsOfALineInPathEditing) {
  struct Case {
    int type;
    bool selected, editing;
    std::vector<size_t> onPoints;  // path point of each handle, in order
  };
  const Case cases[] = {
      {0, true, true, {0, 3, 1, 2}}, {1, true, true, {0, 1}},    {2, true, true, {0, 2, 1}},
      {3, true, true, {0, 3, 1, 2}}, {0, false, true, {}},       {0, true, false, {}},
  };
  RGUIVevoMapConnection* line = TwoNodes();
  line->epParent = line->epChild = 4;
  line->eLayoutType = 1;
  const float zoom = 0.5f;
  // The handle size follows both the screen scale and the zoom, so at zoom 0.5 a handle is half of
  // the scaled 45.
  const float h = DpiScaleX(45) * zoom;
  for (const Case& c : cases) {
    line->type = c.type;
    line->SetHighlighted(c.selected);
    line->bPathEditMode = c.editing;
    line->Update();
    const std::vector<RRectF> rects = Paths::GetPathHandleRects(line, zoom);
    ASSERT_EQ(rects.size(), c.onPoints.size()) << c.type;
    for (size_t i = 0; i < rects.size(); ++i) {
      // Handles sit on pathPoints, which for a curve are its four control points and not the many
      // samples in the sprite. These are in the line's frame, so the line's position is added to
      // compare with the rectangles.
      const RPointF q = line->pathPoints[c.onPoints[i]];
      const RRectF& r = rects[i];
      EXPECT_NEAR((r.left + r.right) / 2, line->iRelativeX + q.x, 0.01f) << c.type << " " << i;
      EXPECT_NEAR((r.top + r.bottom) / 2, line->iRelativeY + q.y, 0.01f) << c.type << " " << i;
      EXPECT_NEAR(r.right - r.left, h, 0.01f);
    }
  }
}

TEST(ConnectionButtons, PlacesAroundTheMiddleKeptInsideTheEditor) {
  const float d = DpiScaleY(1);
  // Builds an expected rectangle from an unscaled left, top and size, and puts the values in the
  // top, left, bottom, right order.
  auto at = [&](float x, float y, float size) {
    return RRectF{y * d, x * d, (y + size) * d, (x + size) * d};
  };
  const float side = 10 + 23 + 46.0f * 2 / 3;
  struct Case {
    RPointF p;
    RPointF kept;
  };
  const float w = 1000 * d, h = 800 * d;
  // The middle is kept at least 70 from each edge: in an editor of 1000 by 800, (995, 795) becomes
  // (930, 730). The buttons reach at most 69 from the middle, 23 + 46 downwards, so with this
  // margin they all stay inside. A middle outside the editor is brought in the same way.
  const Case cases[] = {
      {{500 * d, 400 * d}, {500, 400}},
      {{5 * d, 400 * d}, {70, 400}},
      {{995 * d, 795 * d}, {930, 730}},
      {{-50 * d, -50 * d}, {70, 70}},
  };
  for (const Case& c : cases) {
    RRectF rects[5];
    Paths::GetConnectionButtonRects(c.p, w, h, rects);
    const RPointF k = c.kept;
    const RRectF expected[5] = {at(k.x - 30, k.y - 30, 60), at(k.x + 20, k.y - 60, 40),
                                at(k.x - side, k.y - side, 46), at(k.x - side, k.y + 23, 46),
                                at(k.x + 17, k.y + 23, 46)};
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(rects[i].left, expected[i].left, 0.01f) << i;
      EXPECT_NEAR(rects[i].top, expected[i].top, 0.01f) << i;
      EXPECT_NEAR(rects[i].right, expected[i].right, 0.01f) << i;
      EXPECT_NEAR(rects[i].bottom, expected[i].bottom, 0.01f) << i;
    }
  }
}

// Backgrounds fall into dark, middle and light bands, each with its own line colour. The pairs sit
// right at the limits: the channel sums 255 and 256 already differ in colour, and so do 512 and
// 513.
TEST(ConnectionPathHandles, TangentColoursFollowTheBackground) {
  const std::pair<RColorRGBA, RColorRGBA> cases[] = {
      {{0, 0, 0, 255}, {220, 220, 220, 255}},     {{85, 85, 85, 255}, {220, 220, 220, 255}},
      {{86, 85, 85, 255}, {150, 255, 255, 255}},  {{170, 171, 171, 255}, {150, 255, 255, 255}},
      {{171, 171, 171, 255}, {100, 100, 100, 255}}, {{255, 255, 255, 255}, {100, 100, 100, 255}},
  };
  for (const auto& [background, colour] : cases)
    EXPECT_EQ(Paths::GetTangentLineColor(background), colour) << int(background.r);
}

}  // namespace
