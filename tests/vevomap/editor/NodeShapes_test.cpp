// Node outlines, group frames, callouts of attached content, showing and
// hiding attached controls and cross-links, and the place a new sub-node
// is moved to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "../document/MapTestSupport.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

RRectF BoxOf(const std::vector<RPointF>& points) {
  RRectF box{points.at(0).y, points.at(0).x, points.at(0).y, points.at(0).x};
  for (const RPointF& p : points) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool HasPoint(const std::vector<RPointF>& points, const RPointF& q) {
  for (const RPointF& p : points) {
    if (std::fabs(p.x - q.x) < 0.01f && std::fabs(p.y - q.y) < 0.01f) return true;
  }
  return false;
}

void ExpectBox(const RRectF& actual, const RRectF& expected, float tolerance) {
  EXPECT_NEAR(actual.top, expected.top, tolerance);
  EXPECT_NEAR(actual.left, expected.left, tolerance);
  EXPECT_NEAR(actual.bottom, expected.bottom, tolerance);
  EXPECT_NEAR(actual.right, expected.right, tolerance);
}

class NodeShapesTest : public MapTest {
 protected:
  RGUIVevoMapNode* Node(float x, float y, float w, float h, RGUIVevoMapNode* parent = nullptr) {
    RGUIVevoMapNode* node = parent ? AddSub(parent) : AddTop();
    node->SetPosition(x, y);
    node->SetSize(w, h);
    return node;
  }
  // An attached (outside) content item at (x, y) in the node's frame.
  RGUIVevoMapNodeChild* Attach(RGUIVevoMapNode* node, float x, float y, float w, float h) {
    auto* item = new RGUIVevoMapNodeChild(new TestControl(), editor, true);
    node->AddChild(item);
    item->ApplyParentRelationship(1);
    item->SetPosition(x, y);
    item->SetSize(w, h);
    return item;
  }
};

// ---- Outlines of every shape id ----

enum class Outline { kNone, kHighlightOnly, kShape };

struct OutlineCase {
  int shape;
  Outline kind;
  // Bounding box of the outline of a 200 x 100 node, within tolerance.
  RRectF box;
  float tolerance;
  // A point the outline passes through (a sharp corner, a tip); x < -1000
  // for none.
  RPointF through;
};

constexpr RRectF kNodeBox{0, 0, 100, 200};
constexpr RPointF kNoPoint{-2000, -2000};

const OutlineCase kOutlineCases[] = {
    {0, Outline::kHighlightOnly, kNodeBox, 0.5f, kNoPoint},
    {1, Outline::kNone, {}, 0, kNoPoint},
    {2, Outline::kNone, {}, 0, kNoPoint},
    {3, Outline::kShape, kNodeBox, 0.01f, {0, 0}},
    {4, Outline::kShape, kNodeBox, 0.5f, kNoPoint},
    {5, Outline::kShape, kNodeBox, 0.5f, kNoPoint},
    {6, Outline::kShape, kNodeBox, 0.5f, kNoPoint},
    // Pointers of 10 % of the shorter side: top left, middle, right; then
    // along the bottom.
    {7, Outline::kShape, {-10, 0, 100, 200}, 0.5f, {0, -10}},
    {8, Outline::kShape, {-10, 0, 100, 200}, 0.5f, {100, -10}},
    {9, Outline::kShape, {-10, 0, 100, 200}, 0.5f, {200, -10}},
    {10, Outline::kShape, {0, 0, 110, 200}, 0.5f, {0, 110}},
    {11, Outline::kShape, {0, 0, 110, 200}, 0.5f, {100, 110}},
    {12, Outline::kShape, {0, 0, 110, 200}, 0.5f, {200, 110}},
    {13, Outline::kShape, kNodeBox, 0.5f, {200, 50}},
    // The tail reaches 0.2 x the vertical radius below the ellipse.
    {14, Outline::kShape, {0, 0, 110, 200}, 0.5f, {100, 110}},
    {15, Outline::kShape, kNodeBox, 0.01f, {100, 0}},
    // Seven lobes, the lowest bulging past the box; then six.
    {16, Outline::kShape, {5, 32.004f, 102.855f, 172.848f}, 0.01f, kNoPoint},
    {17, Outline::kShape, {5, 32.004f, 100, 172.848f}, 0.01f, kNoPoint},
    {18, Outline::kShape, kNodeBox, 0.01f, {200, 50}},
    // Corners rounded 5 % (5 units) cut into the pointed ends.
    {19, Outline::kShape, {0, 2.025f, 100, 197.975f}, 0.01f, kNoPoint},
    {20, Outline::kShape, kNodeBox, 0.01f, {100, 0}},
    {21, Outline::kShape, {0.800f, 0, 99.200f, 200}, 0.01f, kNoPoint},
    {22, Outline::kShape, kNodeBox, 0.01f, {200.0f / 3, 0}},
    {23, Outline::kShape, kNodeBox, 0.5f, kNoPoint},
    // Corners 25 %, one corner sharp: top left, top right, bottom left,
    // bottom right.
    {24, Outline::kShape, kNodeBox, 0.5f, {0, 0}},
    {25, Outline::kShape, kNodeBox, 0.5f, {200, 0}},
    {26, Outline::kShape, kNodeBox, 0.5f, {0, 100}},
    {27, Outline::kShape, kNodeBox, 0.5f, {200, 100}},
    {28, Outline::kNone, {}, 0, kNoPoint},
    {29, Outline::kNone, {}, 0, kNoPoint},
    {30, Outline::kNone, {}, 0, kNoPoint},
    {31, Outline::kNone, {}, 0, kNoPoint},
    {32, Outline::kNone, {}, 0, kNoPoint},
    // Slanted by 15 one way and the other.
    {33, Outline::kShape, kNodeBox, 0.01f, {15, 0}},
    {34, Outline::kShape, kNodeBox, 0.01f, {185, 0}},
    // Corners rounded 10 % (10 units).
    {35, Outline::kShape, {0, 1.302f, 100, 198.698f}, 0.01f, kNoPoint},
    {36, Outline::kShape, {0, 1.302f, 100, 198.698f}, 0.01f, kNoPoint},
    {37, Outline::kNone, {}, 0, kNoPoint},
    {-1, Outline::kNone, {}, 0, kNoPoint},
    {1000, Outline::kNone, {}, 0, kNoPoint},
};

TEST_F(NodeShapesTest, EveryShapeIdBuildsItsOutlineOrNone) {
  for (const OutlineCase& c : kOutlineCases) {
    SCOPED_TRACE("shape " + std::to_string(c.shape));
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    node->nsNodeShape = c.shape;
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    if (c.kind == Outline::kNone) {
      for (const auto& sprite : node->frameSprites) EXPECT_EQ(sprite, nullptr);
      continue;
    }
    const bool all = c.kind == Outline::kShape;
    // Fill, frame and highlight share the node's box; the shadow is offset.
    for (int i : {0, 2, 3}) {
      if (i != 3 && !all) {
        EXPECT_EQ(node->frameSprites[i], nullptr);
        continue;
      }
      ASSERT_NE(node->frameSprites[i], nullptr);
      const std::vector<RPointF>& points = node->frameSprites[i]->GetPoints();
      ASSERT_GE(points.size(), 4u);
      ExpectBox(BoxOf(points), c.box, c.tolerance);
      if (c.through.x > -1000) {
        EXPECT_TRUE(HasPoint(points, c.through));
      }
    }
    EXPECT_EQ(node->frameSprites[1] != nullptr, all);
  }
}

TEST_F(NodeShapesTest, ShadowIsOffsetByAThirdOfTheFrameThickness) {
  struct Case {
    float thickness;
    float expectedThickness;
  };
  // A damaged file's thickness counts as the default 4.
  const Case cases[] = {{6, 6}, {3, 3}, {kNaN, 4}, {kInf, 4}, {-kInf, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thickness);
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    node->nsNodeShape = 3;
    node->fFrameThickness = c.thickness;
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    const float t = c.expectedThickness / 3;
    ExpectBox(BoxOf(node->frameSprites[1]->GetPoints()), {t, t, 100 + t / 2, 200 + t / 2},
              0.001f);
    EXPECT_FLOAT_EQ(node->frameSprites[1]->fLineWidth, 2 * c.expectedThickness);
    EXPECT_FLOAT_EQ(node->frameSprites[2]->fLineWidth, c.expectedThickness);
    EXPECT_FLOAT_EQ(node->frameSprites[3]->fLineWidth, 20);
  }
}

TEST_F(NodeShapesTest, SpritesTakeTheNodeAndThemeColours) {
  const RColorRGBA none{0, 0, 0, 0};
  const RColorRGBA back{10, 200, 30, 180};
  const RColorRGBA frame{90, 80, 70, 254};
  struct Case {
    RColorRGBA background;
    bool showFrame;
    bool dark;
    bool filled;
    RColorRGBA frameLine;
    RColorRGBA glow;
  };
  const Case cases[] = {
      {back, true, false, true, frame, {150, 255, 255, 255}},
      {back, false, true, true, back, {50, 150, 150, 255}},
      {none, true, false, false, frame, {150, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    node->nsNodeShape = 5;
    node->cBackgroundColor = c.background;
    node->cFrameColor = frame;
    node->bShowFrame = c.showFrame;
    editor->themeStyle.bDarkTheme = c.dark;
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    const RSpritePathAdvance& fill = *node->frameSprites[0];
    EXPECT_EQ(fill.GetFill(), c.filled);
    EXPECT_EQ(fill.cLineColor, c.background);
    EXPECT_EQ(fill.GetAlpha(), c.background.a);
    if (c.filled) {
      EXPECT_EQ(fill.cFillColor, c.background);
    }
    EXPECT_EQ(node->frameSprites[1]->cLineColor, RColorRGBA(100, 100, 100, 255));
    EXPECT_FALSE(node->frameSprites[1]->GetFill());
    EXPECT_EQ(node->frameSprites[2]->cLineColor, c.frameLine);
    EXPECT_FALSE(node->frameSprites[2]->GetFill());
    EXPECT_EQ(node->frameSprites[3]->cLineColor, c.glow);
    EXPECT_TRUE(node->frameSprites[3]->GetFill());
    EXPECT_EQ(node->frameSprites[3]->cFillColor, c.glow);
  }
}

TEST_F(NodeShapesTest, OutlinesAreRebuiltWhenSizeShapeOrRedrawChange) {
  enum Change { kNothing, kSize, kShape, kRedraw, kShapeAfterRead, kToNoOutline };
  struct Case {
    Change change;
    bool rebuilt;
    bool contentLayoutPending;
  };
  const Case cases[] = {
      {kNothing, false, false},       {kSize, true, false},
      {kShape, true, true},           {kRedraw, true, false},
      // Read from a file: the first build lays nothing out.
      {kShapeAfterRead, true, false}, {kToNoOutline, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    node->nsNodeShape = 5;
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    node->bNeedsRebuild = false;
    node->bContentLayoutPending = false;
    // A mark that a rebuild would clear.
    node->frameSprites[2]->AddPoint({-500, -500});
    switch (c.change) {
      case kNothing: break;
      case kSize: node->SetSize(300, 100); node->bNeedsRebuild = false; break;
      case kShape: node->nsNodeShape = 13; break;
      case kRedraw: node->bNeedsRebuild = true; break;
      case kShapeAfterRead: node->nsNodeShape = 13; node->iBuiltShape = -2; break;
      case kToNoOutline: node->nsNodeShape = 30; break;
    }
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    EXPECT_EQ(node->bContentLayoutPending, c.contentLayoutPending);
    EXPECT_EQ(node->iBuiltShape, node->nsNodeShape);
    if (c.change == kToNoOutline) {
      for (const auto& sprite : node->frameSprites) EXPECT_EQ(sprite, nullptr);
      continue;
    }
    EXPECT_EQ(HasPoint(node->frameSprites[2]->GetPoints(), {-500, -500}), !c.rebuilt);
  }
}

TEST_F(NodeShapesTest, DrawsShapeUnlessBothLayoutsAreSimple) {
  struct Case {
    int layout;
    int parentLayout;  // -1: a top-level node
    bool forceShape;
    int shape;
    bool draws;
  };
  const Case cases[] = {
      {5, 6, false, 5, false}, {5, 6, true, 5, true},   {4, 6, false, 5, true},
      {5, 4, false, 5, true},  {10, 9, false, 3, false}, {5, -1, false, 5, true},
      {1, 1, false, 0, false}, {1, 1, false, 1, true},  {0, -1, false, 2, true},
      {5, 6, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout * 100 + c.parentLayout);
    RGUIVevoMapNode* parent = Node(0, 0, 100, 50);
    RGUIVevoMapNode* node = c.parentLayout >= 0 ? Node(0, 0, 100, 50, parent) : parent;
    parent->eSubNodeLayout = c.parentLayout;
    node->eSubNodeLayout = c.layout;
    node->bForceShape = c.forceShape;
    node->nsNodeShape = c.shape;
    EXPECT_EQ(RVevoMapNodeShapes::DrawsShape(node), c.draws);
  }
}

}  // namespace
