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
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "support/SmallStack.h"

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

// The geometry pass, then the shape sprites made as the node's first draw
// makes them.
void Built(RGUIVevoMapNode* node) {
  RVevoMapNodeShapes::BuildShapeGeometry(node);
  RVevoMapNodeShapes::MakeShapeSprites(node);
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
    Built(node);
    if (c.kind == Outline::kNone) {
      for (const auto& sprite : node->frameSprites) EXPECT_EQ(sprite, nullptr);
      continue;
    }
    const bool all = c.kind == Outline::kShape;
    // The highlight is made when first drawn, with the outline of the
    // size last built.
    EXPECT_EQ(node->frameSprites[3], nullptr);
    const RSpritePathAdvance* highlight = RVevoMapNodeShapes::GetHighlight(node);
    EXPECT_EQ(highlight, node->frameSprites[3].get());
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

// The highlight is made when first asked for: before the node's first
// geometry pass it is empty and the pass builds it; after a shape change
// it is made again, from nothing; a shape without an outline has none.
TEST_F(NodeShapesTest, TheHighlightIsMadeAtItsFirstUseAndFollowsThePasses) {
  RGUIVevoMapNode* node = Node(0, 0, 200, 100);
  node->nsNodeShape = 3;
  RSpritePathAdvance* early = RVevoMapNodeShapes::GetHighlight(node);
  ASSERT_NE(early, nullptr);
  EXPECT_TRUE(early->GetPoints().empty());
  Built(node);
  EXPECT_EQ(RVevoMapNodeShapes::GetHighlight(node), early);
  ExpectBox(BoxOf(early->GetPoints()), {0, 0, 100, 200}, 0.001f);
  EXPECT_TRUE(early->vecPoints.SharesWith(node->frameSprites[0]->vecPoints));

  // Resized: the pass builds the existing highlight at the new size.
  node->SetSize(300, 100);
  Built(node);
  ExpectBox(BoxOf(early->GetPoints()), {0, 0, 100, 300}, 0.001f);

  // A new shape starts from no sprites; the highlight asked for before the
  // pass is empty, after it built.
  RVevoMapNodeAppearance::BuildFrameSprites(node, 13, 0, true, true, false, false, false);
  EXPECT_EQ(node->frameSprites[3], nullptr);
  EXPECT_TRUE(RVevoMapNodeShapes::GetHighlight(node)->GetPoints().empty());
  node->ReleaseFrameSprites();
  Built(node);
  EXPECT_EQ(node->frameSprites[3], nullptr);
  RSpritePathAdvance* late = RVevoMapNodeShapes::GetHighlight(node);
  ASSERT_NE(late, nullptr);
  ExpectBox(BoxOf(late->GetPoints()), {0, 0, 100, 300}, 0.5f);
  EXPECT_FLOAT_EQ(late->fLineWidth, 20);

  // No outline, no highlight.
  RVevoMapNodeAppearance::BuildFrameSprites(node, 30, 0, true, true, false, false, false);
  Built(node);
  EXPECT_EQ(RVevoMapNodeShapes::GetHighlight(node), nullptr);
  EXPECT_EQ(node->frameSprites[3], nullptr);
}

// A path shape's fill, shadow and frame wait until first used: the pass
// only notes the size, and the sprites made later are in the state they
// would have reached if made with the shape - the outline last built, the
// colours, the theme's shadow when it came after that outline, the node's
// visibility and fades.
TEST_F(NodeShapesTest, ShapeSpritesAreMadeAtTheirFirstUseAsIfMadeWithTheShape) {
  const RColorRGBA back{10, 200, 30, 180};
  const RColorRGBA frame{90, 80, 70, 254};
  const RColorRGBA themeShadow{1, 2, 3, 40};
  const RColorRGBA outlineShadow{100, 100, 100, 255};
  enum Step { kThemeColours, kHide, kFadeOff, kFadeOffOn, kNewShape };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool built;  // made with the outline of the size noted
    RColorRGBA shadow;
    bool visible;
    bool fade;
    bool shownAtOnce;  // at its alpha, not fading in from nothing
  };
  const Case cases[] = {
      {"after the pass", {}, true, outlineShadow, true, true, false},
      {"theme colours after the pass", {kThemeColours}, true, themeShadow, true, true, false},
      {"hidden", {kHide}, true, outlineShadow, false, true, false},
      {"fade off", {kFadeOff}, true, outlineShadow, true, false, true},
      {"fade off and on", {kFadeOffOn}, true, outlineShadow, true, true, true},
      {"a new shape before its pass", {kThemeColours, kNewShape}, false, themeShadow, true, true,
       false},
  };
  editor->themeStyle.cShadow = themeShadow;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    RVevoMapNodeAppearance::BuildFrameSprites(node, 3, 0, true, true, false, false, false);
    node->cBackgroundColor = back;
    node->cFrameColor = frame;
    node->fFrameThickness = 6;
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(node->frameSprites[i], nullptr) << i;
    EXPECT_TRUE(RVevoMapNodeShapes::AreShapeSpritesPending(node));
    for (const Step step : c.steps) {
      switch (step) {
        case kThemeColours: node->SetFrameColor(); break;
        case kHide: node->SetVisible(false); break;
        case kFadeOff: node->SetFade(false); break;
        case kFadeOffOn: node->SetFade(false); node->SetFade(true); break;
        case kNewShape:
          RVevoMapNodeAppearance::BuildFrameSprites(node, 13, 0, true, true, false, false, false);
          break;
      }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(node->frameSprites[i], nullptr) << i;
    RSpritePathAdvance* fill = RVevoMapNodeShapes::GetShapeSprite(node, 0);
    ASSERT_NE(fill, nullptr);
    EXPECT_FALSE(RVevoMapNodeShapes::AreShapeSpritesPending(node));
    RSpritePathAdvance* shadow = node->frameSprites[1].get();
    RSpritePathAdvance* outline = node->frameSprites[2].get();
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(RVevoMapNodeShapes::GetShapeSprite(node, 1), shadow);
    EXPECT_EQ(node->frameSprites[3], nullptr);
    // A fade turned off shows the colours whole (as it does to a made path).
    const auto shown = [&](RColorRGBA colour) {
      if (c.shownAtOnce) colour.a = 255;
      return colour;
    };
    EXPECT_EQ(fill->cFillColor, shown(back));
    EXPECT_TRUE(fill->GetFill());
    EXPECT_EQ(fill->GetAlpha(), back.a);
    EXPECT_EQ(outline->cLineColor, shown(frame));
    EXPECT_FLOAT_EQ(outline->fLineWidth, 6);
    EXPECT_EQ(shadow->cLineColor, shown(c.shadow));
    if (c.built) {
      ExpectBox(BoxOf(fill->GetPoints()), {0, 0, 100, 200}, 0.001f);
      ExpectBox(BoxOf(shadow->GetPoints()), {2, 2, 101, 201}, 0.001f);
      EXPECT_FLOAT_EQ(shadow->fLineWidth, 12);
    } else {
      for (const RSpritePathAdvance* sprite : {fill, shadow, outline})
        EXPECT_TRUE(sprite->GetPoints().empty());
    }
    for (const RSpritePathAdvance* sprite : {fill, shadow, outline}) {
      EXPECT_EQ(sprite->IsVisible(), c.visible);
      EXPECT_EQ(sprite->bFade, c.fade);
      EXPECT_EQ(sprite->uCurrentAlpha, c.shownAtOnce ? sprite->GetAlpha() : 0);
    }
    // Made once: the next pass builds the sprites made.
    outline->AddPoint({-500, -500});
    node->SetSize(300, 100);
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    EXPECT_EQ(node->frameSprites[2].get(), outline);
    EXPECT_FALSE(HasPoint(outline->GetPoints(), {-500, -500}));
  }
  // Other shapes and indexes have none to make.
  RGUIVevoMapNode* none = Node(0, 0, 200, 100);
  RVevoMapNodeAppearance::BuildFrameSprites(none, 30, 0, true, true, false, false, false);
  EXPECT_FALSE(RVevoMapNodeShapes::AreShapeSpritesPending(none));
  EXPECT_EQ(RVevoMapNodeShapes::GetShapeSprite(none, 0), nullptr);
  RGUIVevoMapNode* path = Node(0, 0, 200, 100);
  EXPECT_EQ(RVevoMapNodeShapes::GetShapeSprite(path, 3), nullptr);
  EXPECT_EQ(path->frameSprites[0], nullptr);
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
    Built(node);
    const float t = c.expectedThickness / 3;
    ExpectBox(BoxOf(node->frameSprites[1]->GetPoints()), {t, t, 100 + t / 2, 200 + t / 2},
              0.001f);
    EXPECT_FLOAT_EQ(node->frameSprites[1]->fLineWidth, 2 * c.expectedThickness);
    EXPECT_FLOAT_EQ(node->frameSprites[2]->fLineWidth, c.expectedThickness);
    EXPECT_FLOAT_EQ(RVevoMapNodeShapes::GetHighlight(node)->fLineWidth, 20);
  }
}

// Nodes of one shape and size read one outline: fill, frame and glow of
// every such node share their points, the shadow its own; a node that
// changes its points or its size takes points of its own and leaves the
// others as they were.
TEST_F(NodeShapesTest, NodesOfOneShapeAndSizeShareTheirOutlines) {
  for (const int shape : {3, 5, 14, 16, 23, 36}) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    RGUIVevoMapNode* a = Node(0, 0, 140, 50);
    RGUIVevoMapNode* b = Node(300, 0, 140, 50);
    RGUIVevoMapNode* c = Node(600, 0, 141, 50);
    for (RGUIVevoMapNode* n : {a, b, c}) {
      n->nsNodeShape = shape;
      Built(n);
      RVevoMapNodeShapes::GetHighlight(n);
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(a->frameSprites[i]->vecPoints.SharesWith(b->frameSprites[i]->vecPoints)) << i;
      EXPECT_FALSE(a->frameSprites[i]->vecPoints.SharesWith(c->frameSprites[i]->vecPoints)) << i;
    }
    // The frame and the glow draw the fill's outline (the fill-reading
    // shapes differ by the flag between the fill and the frame).
    EXPECT_TRUE(a->frameSprites[0]->vecPoints.SharesWith(a->frameSprites[3]->vecPoints));
    EXPECT_EQ(a->frameSprites[0]->vecPoints.SharesWith(a->frameSprites[2]->vecPoints),
              shape != 14 && shape != 16);
    EXPECT_FALSE(a->frameSprites[1]->vecPoints.SharesWith(a->frameSprites[0]->vecPoints));

    // What one node's sprite does to its points stays with it.
    const std::vector<RPointF> before = b->frameSprites[2]->GetPoints();
    a->frameSprites[2]->AddPoint({-500, -500});
    EXPECT_EQ(b->frameSprites[2]->GetPoints(), before);
    EXPECT_TRUE(HasPoint(a->frameSprites[2]->GetPoints(), {-500, -500}));
    // Resized, a node builds the outline of its new size; the other keeps
    // the old one.
    const std::vector<RPointF> fillOfB = b->frameSprites[0]->GetPoints();
    a->SetSize(141, 50);
    Built(a);
    EXPECT_TRUE(a->frameSprites[0]->vecPoints.SharesWith(c->frameSprites[0]->vecPoints));
    EXPECT_EQ(b->frameSprites[0]->GetPoints(), fillOfB);
    EXPECT_TRUE(b->frameSprites[0]->vecPoints.SharesWith(b->frameSprites[3]->vecPoints));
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
    Built(node);
    ASSERT_NE(RVevoMapNodeShapes::GetHighlight(node), nullptr);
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
  enum Change { kNothing, kSize, kShape, kRedraw, kShapeAfterRead, kToNoOutline, kReleased };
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
      {kReleased, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    node->nsNodeShape = 5;
    Built(node);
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
      case kReleased: node->ReleaseFrameSprites(); break;
    }
    Built(node);
    EXPECT_EQ(node->bContentLayoutPending, c.contentLayoutPending);
    EXPECT_EQ(node->iBuiltShape, node->nsNodeShape);
    if (c.change == kToNoOutline) {
      for (const auto& sprite : node->frameSprites) EXPECT_EQ(sprite, nullptr);
      continue;
    }
    ASSERT_NE(node->frameSprites[2], nullptr);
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

// ---- Group frame ----

TEST_F(NodeShapesTest, GroupFrameHullGrowsWithTheDeepestLevel) {
  struct Case {
    int levels;          // sub-node levels below the grouped node
    bool collapseLast;   // the deepest level is hidden
    float margin;
    RRectF box;          // relative to the grouped node's position
  };
  // The grouped node is 200 x 100 at (100, 100); each level below lies
  // 300 further right, 100 x 50.
  const Case cases[] = {
      {0, false, 10, {0, 0, 100, 200}},
      {1, false, 20, {0, 0, 100, 400}},
      {2, false, 30, {0, 0, 100, 700}},
      // A hidden node adds nothing but still counts its level.
      {2, true, 30, {0, 0, 100, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels * 10 + c.collapseLast);
    RGUIVevoMapNode* top = Node(100, 100, 200, 100);
    RGUIVevoMapNode* last = top;
    for (int level = 1; level <= c.levels; ++level)
      last = Node(100 + 300.0f * level, 100, 100, 50, last);
    if (c.collapseLast) last->SetHidden(true);
    top->SetGrouping({0, 0, 0, 255}, {0, 0, 0, 255}, false, true);
    RVevoMapNodeShapes::UpdateGroupFrame(top);
    ExpectBox(BoxOf(top->groupFrame->GetPoints()),
              {c.box.top - c.margin, c.box.left - c.margin, c.box.bottom + c.margin,
               c.box.right + c.margin},
              0.01f);
  }
}

TEST_F(NodeShapesTest, GroupRectsTakeAttachedContentAndBendPoints) {
  RGUIVevoMapNode* top = Node(100, 100, 200, 100);
  RGUIVevoMapNode* sub = Node(500, 100, 100, 50, top);
  Attach(top, -80, -60, 50, 40);
  RGUIVevoMapNodeChild* hidden = Attach(top, 0, 500, 50, 40);
  hidden->SetHidden(true);
  RGUIVevoMapConnection* line = top->connections.at(0);
  line->SetPosition(300, 100);
  // A cornered tree's bend points, in the line's frame.
  line->type = 3;
  line->pathPoints = {{0, 50}, {50, 50}, {50, -120}, {200, 25}};
  std::vector<RRectF> rects;
  const int deepest = RVevoMapNodeShapes::CollectGroupRects(top, rects, {100, 100}, 0);
  EXPECT_EQ(deepest, 1);
  const std::vector<RRectF> expected = {
      {0, 0, 100, 200},         // the node
      {-60, -80, -20, -30},     // its visible attached item
      {-120, 250, 50, 250},     // between the bend points
      {0, 400, 50, 500},        // the sub-node
  };
  EXPECT_EQ(rects, expected);

  // A cornered list adds its corner point.
  line->type = 2;
  line->pathPoints = {{0, 50}, {60, -40}, {200, 25}};
  rects.clear();
  RVevoMapNodeShapes::CollectGroupRects(top, rects, {100, 100}, 0);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[2], (RRectF{-40, 260, -40, 260}));
  (void)sub;
}

TEST_F(NodeShapesTest, GroupFrameColoursComeFromTheThemeAndTheNode) {
  editor->themeStyle.cFrameTint = {128, 255, 0, 255};
  editor->themeStyle.cFillTint = {255, 128, 255, 255};
  struct Case {
    bool overrideColours;
    RColorRGBA line;
    RColorRGBA fill;
  };
  // Node frame (200, 100, 50, 255) and background (10, 20, 30, 200);
  // override colours (255, 255, 255, 255) and (100, 100, 100, 100).
  const Case cases[] = {
      {false, {100, 100, 0, 127}, {10, 10, 30, 100}},
      {true, {128, 255, 0, 127}, {100, 50, 100, 50}},
  };
  for (const Case& c : cases) {
    RGUIVevoMapNode* node = Node(0, 0, 200, 100);
    node->cFrameColor = {200, 100, 50, 255};
    node->cBackgroundColor = {10, 20, 30, 200};
    node->SetGrouping({255, 255, 255, 255}, {100, 100, 100, 100}, false, c.overrideColours);
    node->bGroupDirty = true;
    RVevoMapNodeShapes::UpdateGroupFrame(node);
    EXPECT_FALSE(node->bGroupDirty);
    EXPECT_EQ(node->groupFrame->cLineColor, c.line);
    EXPECT_EQ(node->groupFrame->cFillColor, c.fill);
    EXPECT_TRUE(node->groupFrame->GetFill());
    EXPECT_FLOAT_EQ(node->groupFrame->fLineWidth, 2);
  }
}

TEST_F(NodeShapesTest, ADeepChainIsWalkedWithoutRecursion) {
  constexpr int kDepth = SmallStack::kDepth;
  // Wired by hand, off any canvas: the walk reads only the maps.
  std::vector<std::unique_ptr<RGUIVevoMapNode>> chain;
  chain.reserve(kDepth);
  for (int i = 0; i < kDepth; ++i) {
    chain.push_back(std::make_unique<RGUIVevoMapNode>(true));
    chain.back()->SetSize(10, 10);
    chain.back()->SetPosition(0, static_cast<float>(i) * 20);
    if (i == 0) continue;
    RGUIVevoMapNode* parent = chain[i - 1].get();
    parent->subNodes[0] = chain[i].get();
    parent->subNodeIndexes[chain[i].get()] = 0;
    chain[i]->pParentNode = parent;
  }
  ASSERT_TRUE(SmallStack::Run([&] {
    std::vector<RRectF> rects;
    EXPECT_EQ(RVevoMapNodeShapes::CollectGroupRects(chain[0].get(), rects, {0, 0}, 0), kDepth - 1);
    EXPECT_EQ(rects.size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(rects.back(), (RRectF{(kDepth - 1) * 20.0f, 0, (kDepth - 1) * 20.0f + 10, 10}));
    for (auto& node : chain) {
      node->subNodes.clear();
      node->subNodeIndexes.clear();
      node->pParentNode = nullptr;
    }
  }));
}

// ---- Callouts of attached content ----

TEST_F(NodeShapesTest, CalloutWedgeFacesTheNodeFromNinePlaces) {
  // The node is 300 x 300 (thirds at 100 and 200); items are 60 x 40.
  struct Case {
    float x, y;  // item's top-left in the node's frame
    RPointF tip;
  };
  const Case cases[] = {
      {-100, -80, {-30, -30}},  // above left: 10 past its bottom right corner
      {120, -80, {150, -20}},   // above: 20 below its bottom edge's middle
      {340, -80, {330, -30}},   // above right
      {-100, 130, {-20, 150}},  // left: 20 right of its right edge's middle
      {340, 130, {320, 150}},   // right
      {-100, 340, {-30, 330}},  // below left
      {120, 340, {150, 320}},   // below
      {340, 340, {330, 330}},   // below right
      {120, 130, {150, 190}},   // over the middle: pointing down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    RGUIVevoMapNode* node = Node(0, 0, 300, 300);
    node->fFrameThickness = 6;
    Attach(node, c.x, c.y, 60, 40);
    RVevoMapNodeShapes::UpdateAttachedCallouts(node);
    ASSERT_NE(node->rare->callouts, nullptr);
    const RSpritePathAdvance& wedge = *node->rare->callouts->wedges.at(0);
    const RSpritePathAdvance& line = *node->rare->callouts->lines.at(0);
    ASSERT_EQ(wedge.GetPoints().size(), 3u);
    EXPECT_NEAR(wedge.GetPoints()[1].x, c.tip.x, 0.001f);
    EXPECT_NEAR(wedge.GetPoints()[1].y, c.tip.y, 0.001f);
    // The base of the wedge lies on the item's edge; the line runs from
    // the node's centre to the tip.
    for (int i : {0, 2}) {
      const RPointF p = wedge.GetPoints()[i];
      const bool onEdge = std::fabs(p.x - c.x) < 0.01f || std::fabs(p.x - c.x - 60) < 0.01f ||
                          std::fabs(p.y - c.y) < 0.01f || std::fabs(p.y - c.y - 40) < 0.01f;
      EXPECT_TRUE(onEdge);
    }
    ASSERT_GE(line.GetPoints().size(), 2u);
    EXPECT_EQ(line.GetPoints().front(), (RPointF{150, 150}));
    EXPECT_EQ(line.GetPoints().back(), wedge.GetPoints()[1]);
    for (const RSpritePathAdvance* sprite : {&wedge, &line}) {
      EXPECT_EQ(sprite->cLineColor, RColorRGBA(180, 180, 180, 255));
      EXPECT_FLOAT_EQ(sprite->fLineWidth, 3);
    }
  }
}

TEST_F(NodeShapesTest, CalloutsExistOnlyForAttachedItems) {
  RGUIVevoMapNode* node = Node(0, 0, 300, 300);
  auto* inside = new RGUIVevoMapNodeChild(new TestControl(), editor, true);
  node->AddChild(inside);
  inside->SetSize(50, 50);
  RVevoMapNodeShapes::UpdateAttachedCallouts(node);
  EXPECT_EQ(node->rare->callouts, nullptr);

  RGUIVevoMapNodeChild* outside = Attach(node, 400, 100, 60, 40);
  RVevoMapNodeShapes::UpdateAttachedCallouts(node, 1, 1);
  ASSERT_NE(node->rare->callouts, nullptr);
  EXPECT_EQ(node->rare->callouts->wedges.count(1), 1u);
  EXPECT_EQ(node->rare->callouts->wedges.count(0), 0u);

  // Back inside: its callout goes, and the node holds none.
  outside->ApplyParentRelationship(0);
  RVevoMapNodeShapes::UpdateAttachedCallouts(node);
  EXPECT_EQ(node->rare->callouts, nullptr);
}

// ---- Attached controls and cross-links ----

TEST_F(NodeShapesTest, AttachedControlsAndCrossLinksShowAndHide) {
  struct Case {
    bool startVisible;
    bool show;
  };
  const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startVisible * 10 + c.show);
    RGUIVevoMapNode* a = Node(0, 0, 100, 50);
    RGUIVevoMapNode* b = Node(300, 0, 100, 50);
    RGUIVevoMapNode* other = Node(600, 0, 100, 50);
    RGUIVevoMapNodeChild* item = Attach(a, 120, 0, 40, 40);
    RGUIVevoMapConnection* outgoing = AddCrossLink(a, b);
    RGUIVevoMapConnection* incoming = AddCrossLink(other, a);
    for (RGUIControl* control : {static_cast<RGUIControl*>(item),
                                 static_cast<RGUIControl*>(outgoing),
                                 static_cast<RGUIControl*>(incoming)}) {
      control->SetVisible(c.startVisible);
      control->bNeedsRebuild = false;
    }
    RVevoMapNodeShapes::SetAttachedControlsVisible(a, c.show);
    RVevoMapNodeShapes::SetCrossLinksVisible(a, c.show);
    EXPECT_EQ(item->bVisible, c.show);
    EXPECT_EQ(outgoing->bVisible, c.show);
    EXPECT_EQ(incoming->bVisible, c.show);
    // What was hidden and is shown again is laid out and drawn afresh.
    if (c.show && !c.startVisible) {
      EXPECT_TRUE(item->bNeedsRebuild);
    }
    if (c.show) {
      EXPECT_TRUE(outgoing->bNeedsRebuild);
    }
  }
}

// ---- New sub-node placement ----

struct PlaceCase {
  const char* name;
  // The parent P (100 x 50 at (300, 300)) and, when it has one, where its
  // parent G (100 x 50) lies.
  bool grandParent;
  RPointF grandParentAt;
  // A sibling already under P (100 x 50), and one below it; x < -1000 for
  // none.
  RPointF siblingAt;
  RPointF siblingSubNodeAt;
  // The new node's size.
  float w, h;
  // The angle (degrees) and radius of the expected place of its centre.
  float angle, radius;
};

// P's centre is (350, 325) and its start radius 150.
const PlaceCase kPlaceCases[] = {
    {"lone root: straight right at width + height", false, {}, kNoPoint, kNoPoint, 60, 30, 0,
     150},
    {"root blocked by its own rectangle: spiral on", false, {}, kNoPoint, kNoPoint, 200, 30, 45,
     200},
    {"root blocked by a sibling", false, {}, {470, 305}, kNoPoint, 60, 30, 45, 200},
    {"root blocked by a sibling's sub-node", false, {}, {0, 0}, {460, 310}, 60, 30, 45, 200},
    {"a sibling only touching the candidate blocks it", false, {}, {530, 290}, kNoPoint, 60, 30,
     45, 200},
    {"a sibling apart lets the first through", false, {}, {531, 290}, kNoPoint, 60, 30, 0, 150},
    {"root with every candidate blocked: the last one", false, {}, kNoPoint, kNoPoint, 10000,
     10000, 63 * 45, 150 + 63 * 50},
    {"parent right of its parent: further right", true, {0, 300}, kNoPoint, kNoPoint, 60, 30, 0,
     250},
    {"parent left of its parent", true, {700, 300}, kNoPoint, kNoPoint, 60, 30, 180, 250},
    {"parent below its parent", true, {300, 0}, kNoPoint, kNoPoint, 60, 30, 90, 250},
    {"parent above its parent", true, {300, 700}, kNoPoint, kNoPoint, 60, 30, -90, 250},
    {"diagonal ties go up or down", true, {0, 0}, kNoPoint, kNoPoint, 60, 30, 90, 250},
    {"blocked away from the parent: 30 degrees aside", true, {0, 300}, {570, 305}, kNoPoint, 60,
     30, 30, 250},
    {"every candidate blocked: the last one", true, {0, 300}, kNoPoint, kNoPoint, 10000, 10000,
     60, 150 + 13 * 100},
};

TEST_F(NodeShapesTest, NewSubNodeFindsAFreePlace) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* grand =
        c.grandParent ? Node(c.grandParentAt.x, c.grandParentAt.y, 100, 50) : nullptr;
    RGUIVevoMapNode* parent = Node(300, 300, 100, 50, grand);
    if (c.siblingAt.x > -1000) {
      RGUIVevoMapNode* sibling = Node(c.siblingAt.x, c.siblingAt.y, 100, 50, parent);
      if (c.siblingSubNodeAt.x > -1000)
        Node(c.siblingSubNodeAt.x, c.siblingSubNodeAt.y, 100, 50, sibling);
    }
    RGUIVevoMapNode* node = Node(300, 300, c.w, c.h, parent);
    RVevoMapNodeShapes::PlaceNewSubNode(editor, parent, node);
    const float a = c.angle * kPi / 180;
    EXPECT_NEAR(node->RawTargetX(), 350 + c.radius * std::cos(a) - c.w / 2, 0.05f);
    EXPECT_NEAR(node->RawTargetY(), 325 + c.radius * std::sin(a) - c.h / 2, 0.05f);
    // The move is animated: the node still sits on its parent.
    EXPECT_EQ(node->iRelativeX, 300);
  }
}

TEST_F(NodeShapesTest, NewSubNodeStaysPutWhileTheMapLoads) {
  RGUIVevoMapNode* parent = Node(300, 300, 100, 50);
  RGUIVevoMapNode* node = Node(300, 300, 60, 30, parent);
  editor->bLoading = 1;
  RVevoMapNodeShapes::PlaceNewSubNode(editor, parent, node);
  editor->bLoading = 0;
  EXPECT_FALSE(IsTargetSet(node->RawTargetX()));
  EXPECT_FALSE(IsTargetSet(node->RawTargetY()));
  EXPECT_EQ(node->GetTargetX(), 300);
}

}  // namespace
