// The sub-node layout engine: where every layout type and direction puts a
// node and its sub-nodes, the edge cases of the rules, and the walks on a
// chain far deeper than the call stack allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "support/SmallStack.h"

namespace {

struct Size {
  float w;
  float h;
};

// Five sub-nodes of different sizes under a 120 x 60 node.
constexpr Size kSubs[5] = {{100, 40}, {80, 30}, {140, 50}, {60, 70}, {90, 20}};
constexpr Size kNode = {120, 60};
constexpr float kNodeSpacing = 40;    // the sub-nodes' margin 20
constexpr float kParentSpacing = 60;  // the node's margin 30 under its parent
// Largest difference allowed between a worked-out place and the engine's, since both come from
// chains of float sums.
constexpr float kNear = 0.01f;

// Work asks this and not RVevoMapLayout::IsListFamily, so a type put in the wrong family by the
// engine shows up as a misplaced node. LineShapesFollowTheLayoutType checks the engine's own
// answer.
bool IsList(int type) { return type == 3 || type == 7 || type == 10; }

struct Point {
  float x;
  float y;
};

// What the layout rules give, worked out here from the rules' tables.
struct Expected {
  bool moves = true;     // false: nothing is placed
  bool subsMove = true;  // false: the sub-nodes keep their places
  Point node{};
  Point subs[5]{};
};

// place: 0 a top-level layout root staying in place at `own`; 1 a
// sub-node whose target lies right of and below its parent; 2 one whose
// target lies left of and above it. target is used for places 1 and 2.
Expected Work(int type, int dir, int place, bool collapsed, Point own, Point target) {
  // Directions as used below: 1 up, 2 down, 3 left, 4 right, 5 up and down, 6 left and right. The
  // steps are size of the subtree, then its target rectangle, then the node inside it, then the
  // sub-nodes around the node. A later step reads the totals of the earlier ones, so their order
  // matters.
  Expected out;
  const bool root = place == 0;
  // A layout root has a fixed margin of 25. A sub-node takes half of its parent's spacing, here
  // 30.
  const float m = root ? 25.0f : kParentSpacing / 2;
  const float ms = kNodeSpacing / 2;
  const float w = kNode.w;
  const float h = kNode.h;
  float sw[5];
  float sh[5];
  for (int i = 0; i < 5; ++i) {
    // From here on a sub-node counts with its margin on both sides: sub-node 0 is 100 x 40 and
    // takes up 140 x 80.
    sw[i] = kSubs[i].w + 2 * ms;
    sh[i] = kSubs[i].h + 2 * ms;
  }
  // Direction 0 stops the placing of an expanded node, but a collapsed one is still placed,
  // because a leaf needs no direction. Type 0 places nothing in either state.
  if (type == 0 || (dir == 0 && !collapsed)) {
    out.moves = false;
    out.subsMove = false;
    return out;
  }
  const bool list = IsList(type);
  const bool vertical = dir == 1 || dir == 2 || dir == 5;
  // Room on two sides is reserved for a root alone. A sub-node with direction 5 or 6 is measured
  // as one-sided, and its side is chosen further down.
  const bool split = root && (dir == 5 || dir == 6);
  // Sides: sub-nodes 0-2 and 3-4.
  auto sum = [](const float* v, int from, int to) {
    // The range is half open: sum(sw, 0, 3) adds the widths of sub-nodes 0, 1 and 2.
    float s = 0;
    for (int i = from; i < to; ++i) s += v[i];
    return s;
  };
  auto most = [](const float* v, int from, int to) {
    float s = 0;
    for (int i = from; i < to; ++i) s = std::max(s, v[i]);
    return s;
  };
  float W0, H0, wA, hA, wB, hB;
  // Without visible sub-nodes the subtree is the bare node, so no gap is added either.
  if (collapsed) {
    W0 = w;
    H0 = h;
    wA = hA = wB = hB = 0;
  } else if (list && vertical) {
    // The column starts 50 right of the node's centre line, so half the node's width is shared
    // with it. The widest sub-node gives 180, hence W0 = 60 + max(180 + 50, 60) = 290. The inner
    // maximum keeps the subtree at least as wide as the node. The height is 60 + 50 + 240 + 170 =
    // 520, and 570 when split, as the second side needs its own gap of 50.
    wA = most(sw, 0, 3), hA = sum(sh, 0, 3), wB = most(sw, 3, 5), hB = sum(sh, 3, 5);
    W0 = w / 2 + std::max(std::max(wA, wB) + 50, w / 2);
    H0 = h + 50 + hA + hB + (split && dir == 5 ? 50 : 0);
  } else if (list) {
    // The same rule turned by a quarter: the row starts 50 below the node's middle. Width 120 + 50
    // + 440 + 230 = 840, or 890 when split; height 30 + max(110 + 50, 30) = 190.
    wA = sum(sw, 0, 3), hA = most(sh, 0, 3), wB = sum(sw, 3, 5), hB = most(sh, 3, 5);
    W0 = w + 50 + wA + wB + (split && dir == 6 ? 50 : 0);
    H0 = h / 2 + std::max(std::max(hA, hB) + 50, h / 2);
  } else if (vertical) {
    // A tree centres its sub-nodes on the node, so across the direction the widest of node and
    // rows counts, and along it each used side adds its depth and a gap of 75. Split: 440 wide and
    // 60 + 90 + 75 + 110 + 75 = 410 high.
    wA = sum(sw, 0, 3), hA = most(sh, 0, 3), wB = sum(sw, 3, 5), hB = most(sh, 3, 5);
    if (split) {
      W0 = std::max({wA, wB, w});
      H0 = h + hA + 75 + hB + 75;
    } else {
      // One-sided, all five share side A. Side B is set to zero so that the shared formulas below
      // see no second side.
      wA = sum(sw, 0, 5), hA = most(sh, 0, 5), wB = hB = 0;
      W0 = std::max(wA, w);
      H0 = h + hA + 75;
    }
  } else {
    // Split, the two columns stand beside the node: 120 + 180 + 75 + 130 + 75 = 580 wide and 240
    // high. One-sided it is 120 + 180 + 75 = 375 wide and 410 high.
    wA = most(sw, 0, 3), hA = sum(sh, 0, 3), wB = most(sw, 3, 5), hB = sum(sh, 3, 5);
    if (split) {
      W0 = w + wA + 75 + wB + 75;
      H0 = std::max({hA, hB, h});
    } else {
      wA = most(sw, 0, 5), hA = sum(sh, 0, 5), wB = hB = 0;
      W0 = w + wA + 75;
      H0 = std::max(hA, h);
    }
  }
  // W0 and H0 are without the subtree's own margin; W and H include it on both sides, as the
  // target rectangle does.
  const float W = W0 + 2 * m;
  const float H = H0 + 2 * m;
  // The target: given, or where the subtree must lie for the root to stay.
  float top = target.y;
  float left = target.x;
  // A root is not handed a target. It is worked back from the node's own place by taking off
  // whatever lies above or left of the node. Tree, direction 4, node at (1000, 800): H is 410 + 50
  // = 460, so top = 800 - (460 - 60) / 2 = 600 and left = 1000 - 25 = 975.
  if (root) {
    top = own.y - m;
    left = own.x - m;
    if (!collapsed) {
      if (list) {
        // In a list the node sits at the edge of its subtree, not in the middle, so a correction
        // is needed just where sub-nodes lie above it (1 and 5) or left of it (3 and 6). For 5 and
        // 6 that is side B alone.
        if (dir == 1) top = own.y - (hA + hB + m + 50);
        if (dir == 3) left = own.x - (wA + wB + m + 50);
        if (dir == 5) top = own.y - (hB + m + 50);
        if (dir == 6) left = own.x - (wB + m + 50);
      } else {
        // Direction 1 has everything but the node and its lower margin above it. Across the
        // direction the node is centred, so half of the spare width or height goes to either side.
        if (dir == 1) top = own.y - (H - h - m);
        if (dir == 1 || dir == 2 || dir == 5) left = own.x - (W - w) / 2;
        if (dir == 3 || dir == 4 || dir == 6) top = own.y - (H - h) / 2;
        if (dir == 3) left = own.x - (W - w - m);
        if (dir == 5) top = own.y - (hB + 75 + m);
        if (dir == 6) left = own.x - (wB + 75 + m);
      }
    }
  }
  const float bottom = top + H;
  const float right = left + W;
  // The node goes inside its margin as a leaf would, and the hidden sub-nodes are expected to stay
  // where they were.
  if (collapsed) {
    out.node = {left + m, top + m};
    out.subsMove = false;
    return out;
  }
  int d = dir;
  // A sub-node told to use both sides uses the one that leads away from its parent: right of and
  // below it 5 becomes 2 and 6 becomes 4; left of and above it 5 becomes 1 and 6 becomes 3.
  if (!root && d == 5) d = place == 1 ? 2 : 1;
  if (!root && d == 6) d = place == 1 ? 4 : 3;
  float x, y;
  if (list) {
    x = left + m;
    y = top + m;
    if (d == 1) y = bottom - h - m;
    if (d == 3) x = right - w - m;
    // Side B, sub-nodes 3 and 4, lies above or left of the node, so the node is pushed past it and
    // the gap.
    if (d == 5) y = top + m + hB + 50;
    if (d == 6) x = left + m + wB + 50;
    out.node = {x, y};
    // Left edge of a column and top edge of a row, both measured from the node's centre and not
    // from its border.
    const float cl = x + w / 2 + 50;
    const float rt = y + h / 2 + 50;
    // Edge positions of each sub-node's target, then inside by its margin.
    float down = y + h + 50, up = y - 50, rightward = x + w + 50, leftward = x - 50;
    for (int i = 0; i < 5; ++i) {
      int k = d;
      if (d == 5) k = i < 3 ? 2 : 1;
      if (d == 6) k = i < 3 ? 4 : 3;
      Point p{};
      // Downward and rightward the cursor is used and then advanced; upward and leftward it steps
      // back first, because a target is given by its top left corner. Direction 2 from (1000,
      // 800): sub-node 0 gets the target (1110, 910) and, with its margin of 20, the place (1130,
      // 930); the next target starts at 910 + 80 = 990.
      if (k == 2) p = {cl, down}, down += sh[i];
      if (k == 1) up -= sh[i], p = {cl, up};
      if (k == 4) p = {rightward, rt}, rightward += sw[i];
      if (k == 3) leftward -= sw[i], p = {leftward, rt};
      out.subs[i] = {p.x + ms, p.y + ms};
    }
    return out;
  }
  if (vertical) {
    // A tree's node is centred across the direction. Along it, the node lies at the far end for 1
    // and 3, after side B for 5 and 6, and otherwise right inside the margin.
    x = left + (W - w) / 2;
    y = d == 1 ? bottom - h - m : top + m + (d == 5 ? hB + 75 : 0);
  } else {
    y = top + (H - h) / 2;
    x = d == 3 ? right - w - m : left + m + (d == 6 ? wB + 75 : 0);
  }
  out.node = {x, y};
  // Each side is centred by itself, so a short side B does not start level with side A. Direction
  // 4 with the root at (1000, 800): runA = 600 + (460 - 410) / 2 = 625, which puts sub-node 0 at y
  // 645 and starts sub-node 1's target at 705.
  float runA = vertical ? left + (W - wA) / 2 : top + (H - hA) / 2;
  float runB = vertical ? left + (W - wB) / 2 : top + (H - hB) / 2;
  for (int i = 0; i < 5; ++i) {
    const bool sideA = !(d == 5 || d == 6) || i < 3;
    // A reference, so that the advance at the end of the loop moves the cursor of the side this
    // sub-node belongs to.
    float& run = sideA ? runA : runB;
    Point p{};
    // The edge facing the node is the one lined up. Above and left of the node the sub-node's own
    // size is therefore taken off, so sub-nodes of different sizes all end 75 from the node.
    if (d == 1) p = {run, y - 75 - sh[i]};
    if (d == 2 || (d == 5 && sideA)) p = {run, y + h + 75};
    if (d == 5 && !sideA) p = {run, top + m + hB - sh[i]};
    if (d == 3) p = {x - 75 - sw[i], run};
    if (d == 4 || (d == 6 && sideA)) p = {x + w + 75, run};
    if (d == 6 && !sideA) p = {left + m + wB - sw[i], run};
    run += vertical ? sw[i] : sh[i];
    out.subs[i] = {p.x + ms, p.y + ms};
  }
  return out;
}

class LayoutTest : public MapTest {
 protected:
  // A node of kNode's size with the five sub-nodes, all at distinct
  // places; with a parent when place is not 0.
  RGUIVevoMapNode* MakeFive(int place) {
    RGUIVevoMapNode* node = nullptr;
    if (place == 0) {
      node = AddTop();
    } else {
      parent = AddTop();
      // Must be set on the parent: a node's margin comes from its parent's spacing, while its own
      // spacing sets the margin of its sub-nodes.
      parent->fSubNodeLayoutSpacing = kParentSpacing;
      parent->SetPosition(2000, 2000);
      node = AddSub(parent);
    }
    node->SetSize(kNode.w, kNode.h);
    node->SetPosition(1000, 800);
    node->fSubNodeLayoutSpacing = kNodeSpacing;
    for (int i = 0; i < 5; ++i) {
      RGUIVevoMapNode* sub = AddSub(node);
      sub->SetSize(kSubs[i].w, kSubs[i].h);
      // Distinct places far from the node, so a sub-node that was wrongly moved, or swapped with
      // another, differs from what is expected.
      sub->SetPosition(3000.0f + 7 * i, 3000.0f + 11 * i);
    }
    return node;
  }
  // Set by MakeFive for places 1 and 2, null for a top-level node. The test that uses it clears it
  // again after deleting the nodes.
  RGUIVevoMapNode* parent = nullptr;
};

std::string Name(int type, int dir, int place, bool collapsed) {
  return "type " + std::to_string(type) + " direction " + std::to_string(dir) + " place " +
         std::to_string(place) + (collapsed ? " collapsed" : "");
}

// Runs 3 places x 2 expansion states x 11 types x 7 directions, with a fresh branch for each, and
// compares the engine's targets with Work.
TEST_F(LayoutTest, EveryTypeAndDirectionPlacesTheNodeAndItsFiveSubNodesByTheRules) {
  for (int place = 0; place < 3; ++place) {
    for (int collapsed = 0; collapsed < 2; ++collapsed) {
      for (int type = 0; type <= 10; ++type) {
        for (int dir = 0; dir <= 6; ++dir) {
          SCOPED_TRACE(Name(type, dir, place, collapsed));
          RGUIVevoMapNode* node = MakeFive(place);
          if (collapsed) RVevoMapLayout::Collapse(node);
          std::vector<Point> before;
          // Read after the collapse and before the layout, as the places to expect when the
          // sub-nodes must not move.
          for (const auto& [i, sub] : node->subNodes)
            before.push_back({sub->GetTargetX(), sub->GetTargetY()});
          const Point own{node->GetTargetX(), node->GetTargetY()};
          Point target{};
          if (place == 0) {
            // A top-level node goes through the full command, which must keep it at its own place.
            RVevoMapLayout::SetSubNodeLayout(node, type, dir, false, false);
          } else {
            // A sub-node is set up through its fields and arranged in a rectangle of the test's
            // choosing. The measure is invalidated first so that the size belongs to the new type
            // and direction.
            node->eSubNodeLayout = type;
            node->eSubNodeLayoutDirection = dir;
            node->InvalidateMeasure();
            const RRectF size = RVevoMapLayout::MeasureSubtree(node, false);
            // The parent is at (2000, 2000), so the first target is right of and below it and the
            // second left of and above it: places 1 and 2 of Work.
            target = place == 1 ? Point{2100, 2100} : Point{500, 500};
            if (type != 0) {
              // The rectangle's order is top, left, bottom, right, hence y before x. Its size is
              // the measured one.
              RVevoMapLayout::ArrangeSubNodes(
                  node,
                  {target.y, target.x, target.y + size.bottom - size.top,
                   target.x + size.right - size.left},
                  false);
            }
          }
          const Expected want = Work(type, dir, place, collapsed, own, target);
          const Point at = want.moves ? want.node : own;
          EXPECT_NEAR(node->GetTargetX(), at.x, kNear);
          EXPECT_NEAR(node->GetTargetY(), at.y, kNear);
          int i = 0;
          for (const auto& [index, sub] : node->subNodes) {
            const Point p = want.subsMove ? want.subs[i] : before[static_cast<size_t>(i)];
            EXPECT_NEAR(sub->GetTargetX(), p.x, kNear) << "sub-node " << i;
            EXPECT_NEAR(sub->GetTargetY(), p.y, kNear) << "sub-node " << i;
            ++i;
          }
          if (parent) editor->DeleteNode(parent);
          else editor->DeleteNode(node);
          // Cleared because the node it points to was just deleted, and the branch above decides
          // by it what to delete.
          parent = nullptr;
        }
      }
    }
  }
}

TEST_F(LayoutTest, LineShapesFollowTheLayoutType) {
  // Indexed by type. Shape 2 stands at 3, 7 and 10, the same types IsList names, and the loop runs
  // past type 10 to show that 11 and 12 get shape 0.
  const int shapes[] = {0, 0, 1, 2, 3, 0, 1, 2, 3, 0, 2, 0, 0};
  for (int type = 0; type <= 12; ++type) {
    EXPECT_EQ(RVevoMapLayout::LayoutLineShape(type), shapes[type]) << type;
    EXPECT_EQ(RVevoMapLayout::IsListFamily(type), shapes[type] == 2) << type;
  }
  // The lines take shape and sides; a list's sub-nodes meet their line on
  // the other side than a tree's.
  struct Row {
    // The parent's side equals the direction in these rows, while the child's side depends on the
    // family too: direction 2 gives 5 for type 1 but 6 for type 3.
    int type, dir, shape, parentSide, childSide;
  } rows[] = {{1, 2, 0, 2, 5}, {2, 4, 1, 4, 6}, {3, 2, 2, 2, 6}, {7, 6, 2, 6, 5}, {8, 3, 3, 3, 6}};
  for (const Row& row : rows) {
    RGUIVevoMapNode* node = AddTop();
    AddSub(node);
    RVevoMapLayout::SetSubNodeLayout(node, row.type, row.dir, false, false);
    const RGUIVevoMapConnection* line = node->connections.at(0);
    EXPECT_EQ(line->type, row.shape);
    EXPECT_EQ(line->epParent, row.parentSide);
    EXPECT_EQ(line->epChild, row.childSide);
    EXPECT_EQ(line->eLayoutType, row.type);
    EXPECT_TRUE(node->bLayoutSchemaRoot);
  }
}

TEST_F(LayoutTest, LeftRightPutsTheFirstThreeRightAndReservesNoGapForAnEmptySide) {
  // One tree type and one list type, since the two families use different gaps.
  for (const int type : {1, 3}) {
    SCOPED_TRACE(type);
    RGUIVevoMapNode* node = MakeFive(0);
    RVevoMapLayout::SetSubNodeLayout(node, type, 6, false, false);
    int i = 0;
    for (const auto& [index, sub] : node->subNodes) {
      if (i++ < 3)
        EXPECT_GT(sub->GetTargetX(), node->GetTargetX() + kNode.w);
      else
        EXPECT_LT(sub->GetTargetX() + sub->iWidth, node->GetTargetX());
    }
    editor->DeleteNode(node);
    // One sub-node: it goes right and nothing is kept free on the left.
    RGUIVevoMapNode* one = AddTop();
    one->SetSize(kNode.w, kNode.h);
    RGUIVevoMapNode* sub = AddSub(one);
    sub->SetSize(100, 40);
    RVevoMapLayout::SetSubNodeLayout(one, type, 6, false, false);
    const float gap = type == 3 ? 50 : 75;
    // The sub-node takes 100 + 2 x 25 = 150 and the root's margins 50. A tree gives 120 + 75 + 150
    // + 50 = 395, a list 370. A gap reserved for the empty left side would make it wider, and the
    // next check would find the node further than 25 from the left edge.
    EXPECT_NEAR(one->rLayoutSubtree.right, kNode.w + gap + 150 + 50, kNear);
    EXPECT_NEAR(RVevoMapLayout::GetLayoutTargetRect(one).left, one->GetTargetX() - 25, kNear);
    EXPECT_GT(sub->GetTargetX(), one->GetTargetX());
    editor->DeleteNode(one);
  }
}

TEST_F(LayoutTest, ACollapsedNodeMeasuresAsALeafAndItsHiddenSubNodesStay) {
  RGUIVevoMapNode* node = MakeFive(0);
  RVevoMapLayout::SetSubNodeLayout(node, 1, 4, false, false);
  std::vector<Point> placed;
  for (const auto& [i, sub] : node->subNodes) placed.push_back({sub->GetTargetX(), sub->GetTargetY()});
  RVevoMapLayout::Collapse(node);
  // The collapse alone does not prove the rule; this relayout measures the node again in its
  // collapsed state.
  RVevoMapLayout::RelayoutFromTop(node);
  const RRectF r = node->rLayoutSubtree;
  EXPECT_NEAR(r.right - r.left, kNode.w + 50, kNear);
  EXPECT_NEAR(r.bottom - r.top, kNode.h + 50, kNear);
  int i = 0;
  for (const auto& [index, sub] : node->subNodes) {
    EXPECT_FALSE(sub->bVisible);
    // Compared exactly, without a tolerance, because the hidden sub-nodes must not be written at
    // all.
    EXPECT_EQ(sub->GetTargetX(), placed[static_cast<size_t>(i)].x);
    EXPECT_EQ(sub->GetTargetY(), placed[static_cast<size_t>(i)].y);
    ++i;
  }
  // A free-form extent includes the hidden sub-nodes.
  const RRectF all = RVevoMapLayout::MeasureSubtree(node, true);
  // In direction 4 the sub-nodes share a left edge, so the widest, number 2 with 140, sets the
  // right end.
  EXPECT_EQ(all.right, std::max(node->GetTargetX() + kNode.w, placed[2].x + kSubs[2].w));
  EXPECT_EQ(RVevoMapLayout::GetSubtreeBounds(node).bottom, all.bottom);
}

TEST_F(LayoutTest, AFreeFormChoiceReachesTheWholeBranchWhateverTheRecursiveFlag) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* mid = AddSub(top);
  RGUIVevoMapNode* leaf = AddSub(mid);
  RVevoMapLayout::SetSubNodeLayout(top, 2, 4, true, false);
  EXPECT_EQ(leaf->eSubNodeLayout, 2);
  // Recursive is false here, yet type and direction must arrive at the leaf two levels down.
  RVevoMapLayout::SetSubNodeLayout(top, 0, 3, false, false);
  for (RGUIVevoMapNode* n : {top, mid, leaf}) {
    EXPECT_EQ(n->eSubNodeLayout, 0);
    EXPECT_EQ(n->eSubNodeLayoutDirection, 3);
  }
  EXPECT_EQ(mid->connections.at(0)->epParent, 0);
  EXPECT_EQ(mid->connections.at(0)->epChild, 6);
  // A non-recursive choice of another type stays on the node.
  RVevoMapLayout::SetSubNodeLayout(top, 1, 2, false, false);
  EXPECT_EQ(mid->eSubNodeLayout, 0);
}

TEST_F(LayoutTest, ADraggedOrPressedNodeKeepsItsPlaceAndItsBranchWhileSiblingsMove) {
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    RGUIVevoMapNode* node = MakeFive(0);
    RGUIVevoMapNode* held = node->subNodes.at(1);
    RGUIVevoMapNode* below = AddSub(held);
    RVevoMapLayout::SetSubNodeLayout(node, 1, 4, true, false);
    // Put off its laid-out place, so that a layout which skips the held node but still arranges
    // its branch is noticed.
    below->SetPosition(-500, -500);
    if (pressed)
      held->SetPressed(true);
    else
      RVevoMapLayout::MarkSubtreeDragged(held, true);
    held->SetPosition(-900, -900);
    RVevoMapLayout::SetSubNodeLayout(node, 1, 4, false, false);
    EXPECT_EQ(held->GetTargetX(), -900);
    EXPECT_EQ(below->GetTargetX(), -500);
    const RGUIVevoMapNode* sibling = node->subNodes.at(2);
    // Node width 120, gap 75 and the sub-node's margin 20: the siblings are placed as if nothing
    // were held.
    EXPECT_EQ(sibling->GetTargetX(), node->GetTargetX() + kNode.w + 75 + 20);
    // Let go, the next relayout places it again.
    RVevoMapLayout::ClearSubtreeDragged(held, true);
    // One call ends both kinds of holding, so the pressed flag must be gone even where no drag was
    // marked.
    EXPECT_FALSE(held->bPressed);
    RVevoMapLayout::RelayoutFromTop(node);
    EXPECT_EQ(held->GetTargetX(), sibling->GetTargetX());
    // The held node is 80 wide, then come the gap of 75 and a margin of 25 from its own spacing of
    // 50, not from the 40 of its parent.
    EXPECT_EQ(below->GetTargetX(), held->GetTargetX() + 80 + 75 + 25);
    editor->DeleteNode(node);
  }
}

TEST_F(LayoutTest, LayoutMovesAnimateOnlyWhenTheEditorAsksForIt) {
  for (const bool animate : {false, true}) {
    SCOPED_TRACE(animate);
    editor->bAnimateLayout = animate;
    RGUIVevoMapNode* node = AddTop();
    node->SetPosition(10, 20);
    // The corner with the attached controls goes to the point.
    auto* attached = new RGUIVevoMapNodeChild(nullptr, editor, true);
    node->AddChild(attached);
    // The child sticks out 30 to the left and 5 above. For the common corner to reach (200, 300)
    // the node itself must go to (230, 305).
    attached->SetPosition(-30, -5);
    attached->ApplyParentRelationship(1);
    EXPECT_TRUE(RVevoMapLayout::SetLayoutPosition(node, 200, 300));
    EXPECT_EQ(node->GetTargetX(), 230);
    EXPECT_EQ(node->GetTargetY(), 305);
    // The target changes at once in both cases. The current place stays at 10 when animating, as
    // no frame has run yet.
    EXPECT_EQ(node->iRelativeX, animate ? 10 : 230);
    EXPECT_EQ(node->GetBoundsWithAttached().left, 200);
    editor->DeleteNode(node);
  }
  editor->bAnimateLayout = false;
}

TEST_F(LayoutTest, SubNodesWithSpacingFiftyLieFiftyApartAndATopLevelMarginIsTwentyFive) {
  RGUIVevoMapNode* top = AddTop();
  top->SetPosition(300, 300);
  std::vector<RGUIVevoMapNode*> subs;
  for (int i = 0; i < 3; ++i) subs.push_back(AddSub(top));
  RVevoMapLayout::SetSubNodeLayout(top, 1, 4, false, false);
  for (int i = 0; i + 1 < 3; ++i)
    EXPECT_EQ(subs[i + 1]->GetTargetY() - (subs[i]->GetTargetY() + 50), 50);
  // The 50 between neighbours above is made of two margins of 25; the root's own margin is seen
  // here as the distance to the target's left edge.
  const RRectF target = RVevoMapLayout::GetLayoutTargetRect(top);
  EXPECT_EQ(top->GetTargetX() - target.left, 25);
}

TEST_F(LayoutTest, NonFiniteSpacingCountsAsFifty) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    RGUIVevoMapNode* top = AddTop();
    std::vector<RGUIVevoMapNode*> subs;
    for (int i = 0; i < 3; ++i) subs.push_back(AddSub(top));
    top->fSubNodeLayoutSpacing = bad;
    RVevoMapLayout::SetSubNodeLayout(top, 1, 4, false, false);
    for (RGUIVevoMapNode* sub : subs) {
      EXPECT_TRUE(std::isfinite(sub->GetTargetX()));
      EXPECT_TRUE(std::isfinite(sub->GetTargetY()));
    }
    // Height 50 plus spacing 50. Finite results alone would also pass with a fallback of another
    // size.
    EXPECT_EQ(subs[1]->GetTargetY() - subs[0]->GetTargetY(), 100);
    editor->DeleteNode(top);
  }
}

TEST_F(LayoutTest, AParentlessNodeThatIsNoLayoutRootSplitsWithoutOverlap) {
  for (const int type : {1, 3, 4}) {
    for (const int dir : {5, 6}) {
      SCOPED_TRACE(Name(type, dir, 0, false));
      RGUIVevoMapNode* node = MakeFive(0);
      node->eSubNodeLayout = type;
      node->eSubNodeLayoutDirection = dir;
      // With neither a parent to turn away from nor the root flag, both ways of choosing sides are
      // put to the test: the node must still split.
      node->bLayoutSchemaRoot = false;
      node->InvalidateMeasure();
      RVevoMapLayout::RelayoutFromTop(node);
      std::vector<RRectF> rects{node->GetTargetRect()};
      for (const auto& [i, sub] : node->subNodes) rects.push_back(sub->GetTargetRect());
      const RRectF target = RVevoMapLayout::GetLayoutTargetRect(node);
      // Every rectangle must lie within the subtree's target, and no pair may overlap; shared
      // edges are allowed.
      for (size_t a = 0; a < rects.size(); ++a) {
        const RRectF& r = rects[a];
        EXPECT_GE(r.left, target.left);
        EXPECT_LE(r.right, target.right);
        EXPECT_GE(r.top, target.top);
        EXPECT_LE(r.bottom, target.bottom);
        for (size_t b = a + 1; b < rects.size(); ++b) {
          const RRectF& o = rects[b];
          EXPECT_TRUE(r.right <= o.left || o.right <= r.left || r.bottom <= o.top ||
                      o.bottom <= r.top)
              << a << " overlaps " << b;
        }
      }
      // The same places as a layout root gets.
      std::vector<Point> asNonRoot;
      for (const auto& [i, sub] : node->subNodes) asNonRoot.push_back({sub->GetTargetX(), sub->GetTargetY()});
      // This makes the node a layout root. The places read just before must come out again, so the
      // flag has no influence on the split.
      RVevoMapLayout::SetSubNodeLayout(node, type, dir, false, false);
      int i = 0;
      for (const auto& [index, sub] : node->subNodes) {
        EXPECT_NEAR(sub->GetTargetX(), asNonRoot[static_cast<size_t>(i)].x, kNear);
        EXPECT_NEAR(sub->GetTargetY(), asNonRoot[static_cast<size_t>(i)].y, kNear);
        ++i;
      }
      editor->DeleteNode(node);
    }
  }
}

TEST_F(LayoutTest, RelayoutStartsBelowAFreeFormTopAndKeepsThatNodeInPlace) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* first = AddSub(top);
  RGUIVevoMapNode* second = AddSub(first);
  RGUIVevoMapNode* leaf = AddSub(second);
  top->SetPosition(0, 0);
  first->SetPosition(700, 900);
  first->eSubNodeLayout = 2;
  first->eSubNodeLayoutDirection = 2;
  second->eSubNodeLayout = 2;
  second->eSubNodeLayoutDirection = 2;
  // Started from the second node, the walk has to climb to the first, the highest one with a
  // laid-out type, and lay out from there with that node fixed.
  RVevoMapLayout::RelayoutFromTop(second);
  EXPECT_EQ(top->GetTargetX(), 0);
  EXPECT_NEAR(first->GetTargetX(), 700, kNear);
  EXPECT_NEAR(first->GetTargetY(), 900, kNear);
  // Height 50, gap 75 and margin 25 make 150 a level: 1050 for the second node and 1200 for the
  // leaf.
  EXPECT_NEAR(second->GetTargetY(), 900 + 50 + 75 + 25, kNear);
  EXPECT_NEAR(leaf->GetTargetY(), second->GetTargetY() + 50 + 75 + 25, kNear);
}

TEST_F(LayoutTest, RelayoutStopsBeforeTheFirstBuildAfterLoadingWhileLoadingAndForFreeForm) {
  struct Row {
    const char* name;
    int builtShape;
    bool loading;
    int type;
  } rows[] = {{"not built since loading", -2, false, 1},
              {"loading", -1, true, 1},
              {"free-form", -1, false, 0},
              {"laid out", -1, false, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* sub = AddSub(top);
    // A marker place no layout gives, so any move shows.
    sub->SetPosition(-1234, -1234);
    top->eSubNodeLayout = row.type;
    top->eSubNodeLayoutDirection = 4;
    top->iBuiltShape = row.builtShape;
    // Set around the relayout alone, so that building and deleting the nodes of the rows run with
    // loading off.
    editor->bLoading = row.loading ? 1 : 0;
    RVevoMapLayout::RelayoutFromTop(top);
    editor->bLoading = 0;
    EXPECT_EQ(sub->GetTargetX() != -1234, std::string(row.name) == "laid out");
    editor->DeleteNode(top);
  }
}

TEST_F(LayoutTest, ANonRecursiveExpandShowsOneLevelAndIsFullyExpandedSeesTheRest) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* mid = AddSub(top);
  RGUIVevoMapNode* leaf = AddSub(mid);
  RGUIVevoMapNode* lone = AddSub(top);
  EXPECT_TRUE(RVevoMapLayout::IsFullyExpanded(top));
  // Collapsing goes through the whole branch: the middle node loses its expanded flag too, which
  // is why a one-level expand later leaves the leaf hidden.
  RVevoMapLayout::Collapse(top);
  EXPECT_FALSE(top->bSubNodesExpanded);
  EXPECT_FALSE(mid->bSubNodesExpanded);
  EXPECT_FALSE(leaf->bVisible);
  EXPECT_FALSE(top->connections.at(0)->bVisible);
  RVevoMapLayout::Expand(top, false);
  EXPECT_TRUE(mid->bVisible);
  EXPECT_TRUE(lone->bVisible);
  EXPECT_TRUE(top->connections.at(0)->bVisible);
  EXPECT_FALSE(leaf->bVisible);
  EXPECT_FALSE(mid->bSubNodesExpanded);
  EXPECT_FALSE(RVevoMapLayout::IsFullyExpanded(top));
  // A collapsed leaf has nothing hidden.
  lone->bSubNodesExpanded = false;
  RVevoMapLayout::Expand(mid, true);
  EXPECT_TRUE(leaf->bVisible);
  EXPECT_TRUE(RVevoMapLayout::IsFullyExpanded(top));
  // Collapsed again after a read: what was collapsed hides again.
  mid->bSubNodesExpanded = false;
  RVevoMapLayout::RestoreExpansionState(editor);
  EXPECT_FALSE(leaf->bVisible);
  EXPECT_TRUE(mid->bVisible);
  // Expanding all: every top-level node asks for the complete expand.
  editor->pSelectedNode = mid;
  EXPECT_TRUE(RVevoMapLayout::ExpandAll(editor));
  EXPECT_EQ(editor->pSelectedNode, nullptr);
  editor->DeleteNode(top);
  // With no top-level node left there is nothing to expand, and the answer turns false.
  EXPECT_FALSE(RVevoMapLayout::ExpandAll(editor));
}

TEST_F(LayoutTest, SubtreeRectanglesAndOverlapsCoverTheWholeBranch) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* mid = AddSub(top);
  RGUIVevoMapNode* leaf = AddSub(mid);
  top->SetPosition(0, 0);
  mid->SetPosition(200, 0);
  leaf->SetPosition(400, 300);
  // Collapsed first, so the rectangles below show that hidden nodes are counted.
  RVevoMapLayout::Collapse(top);
  // Top, left, bottom, right: the leaf at (400, 300) is 100 x 50 and so ends at bottom 350 and
  // right 500.
  EXPECT_EQ(RVevoMapLayout::GetSubtreeBounds(top), (RRectF{0, 0, 350, 500}));
  RRectF grown{-10, -10, 0, 0};
  RVevoMapLayout::UniteSubtreeBounds(mid, grown);
  EXPECT_EQ(grown, (RRectF{-10, -10, 350, 500}));
  // Touching counts; the branch only when asked.
  EXPECT_TRUE(RVevoMapLayout::SubtreeIntersects(top, {50, 100, 60, 110}, false));
  EXPECT_FALSE(RVevoMapLayout::SubtreeIntersects(top, {340, 490, 360, 510}, false));
  EXPECT_TRUE(RVevoMapLayout::SubtreeIntersects(top, {350, 500, 360, 510}, true));
  EXPECT_FALSE(RVevoMapLayout::SubtreeIntersects(top, {351, 501, 360, 510}, true));
}

TEST_F(LayoutTest, AChainFarDeeperThanTheCallStackLaysOutCollapsesAndExpands) {
  constexpr int kDepth = SmallStack::kDepth;
  // Everything runs on the small stack, so a walk that recursed once per level would overflow it.
  ASSERT_TRUE(SmallStack::Run([&] {
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* last = top;
    for (int i = 1; i < kDepth; ++i)
      last = editor->AttachSubNode(last, new RGUIVevoMapNode(true), true, -1);
    RVevoMapLayout::SetSubNodeLayout(top, 1, 4, true, false);
    // A level is 100 wide plus gap 75 plus margin 25, so 200. The tolerance is wider than kNear
    // because the sum runs over the whole chain.
    EXPECT_NEAR(last->GetTargetX(), top->GetTargetX() + (kDepth - 1) * 200.0f,
                1.0f);
    EXPECT_NEAR(last->GetTargetY(), top->GetTargetY(), kNear);
    const RRectF bounds = RVevoMapLayout::GetSubtreeBounds(top);
    EXPECT_EQ(bounds.right, last->GetTargetX() + 100);
    // A strip one unit wide at the far right end, which the test meets only by getting to the end
    // of the chain.
    EXPECT_TRUE(
        RVevoMapLayout::SubtreeIntersects(top, {0, bounds.right - 1, 1, bounds.right}, true));
    RVevoMapLayout::MarkSubtreeDragged(top, true);
    RVevoMapLayout::ClearSubtreeDragged(top, true);
    RVevoMapLayout::Collapse(top);
    EXPECT_FALSE(last->bVisible);
    RVevoMapLayout::Expand(top, true);
    EXPECT_TRUE(last->bVisible);
    EXPECT_TRUE(RVevoMapLayout::IsFullyExpanded(top));
    // Expanding lays each node's content out again, which may resize the
    // content-less nodes: a level is a node's width plus gap and margin.
    RVevoMapLayout::RelayoutFromTop(last);
    int misplaced = 0;
    for (RGUIVevoMapNode* n = last; n->GetParentNode(); n = n->GetParentNode()) {
      const RRectF parent = n->GetParentNode()->GetTargetRect();
      // Checked against the parent's actual right edge, gap 75 plus margin 25, and not against a
      // fixed 200, as widths may have changed. Misses are counted so that a fault gives one
      // failure and not one per level.
      if (std::abs(n->GetTargetX() - (parent.right + 100.0f)) > 2.0f) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    // The free-form choice must also reach the end of the chain, and the measure after it walks
    // the chain once more.
    RVevoMapLayout::SetSubNodeLayout(top, 0, 0, false, false);
    EXPECT_EQ(last->eSubNodeLayout, 0);
    EXPECT_TRUE(std::isfinite(RVevoMapLayout::MeasureSubtree(top, false).right));
  }));
}

}  // namespace
