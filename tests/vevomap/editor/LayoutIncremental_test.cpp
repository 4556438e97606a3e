// The layout reuses what did not change: a relayout after one edit measures
// the changed path only and arranges only subtrees whose target or content
// changed, and its result is the one a layout from scratch gives; a node it
// moves keeps its shape and lines built, which draw as rebuilt ones would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "foundation/RAppClock.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapLineIndex.h"

namespace {

// Every node, the tops in the given order and each node's sub-nodes in
// index order, parents first.
std::vector<RGUIVevoMapNode*> Walk(const std::vector<RGUIVevoMapNode*>& tops) {
  std::vector<RGUIVevoMapNode*> order;
  std::vector<RGUIVevoMapNode*> stack(tops.rbegin(), tops.rend());
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) stack.push_back(it->second);
  }
  return order;
}

void ForgetLayout(const std::vector<RGUIVevoMapNode*>& tops) {
  for (RGUIVevoMapNode* n : Walk(tops)) {
    n->bMeasureValid = false;
    n->bLayoutSizeCached = false;
    n->bArrangePending = true;
  }
}

class LayoutIncrementalTest : public MapTest {
 protected:
  // A map of levels with `fanOut` sub-nodes per node, all laid out with the
  // type and direction.
  RGUIVevoMapNode* BuildEven(int levels, int fanOut, int type, int direction) {
    RGUIVevoMapNode* top = AddTop();
    std::vector<RGUIVevoMapNode*> level{top};
    for (int l = 1; l < levels; ++l) {
      std::vector<RGUIVevoMapNode*> next;
      for (RGUIVevoMapNode* parent : level) {
        for (int i = 0; i < fanOut; ++i) next.push_back(AddSub(parent));
      }
      level = next;
    }
    RVevoMapLayout::SetSubNodeLayout(top, type, direction, true, false);
    return top;
  }
  void Frame() {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    editor->Tick();
    editor->Update();
  }
  // Sizes taken, laid out on them and every shape and line built.
  void Settle(RGUIVevoMapNode* top) {
    for (int i = 0; i < 3; ++i) {
      Frame();
      RVevoMapLayout::RelayoutFromTop(top);
    }
    Frame();
  }
  static std::vector<RGUIVevoMapNode*> Path(RGUIVevoMapNode* node) {
    std::vector<RGUIVevoMapNode*> path;
    for (RGUIVevoMapNode* n = node; n; n = n->GetParentNode()) path.push_back(n);
    return path;
  }
};

TEST_F(LayoutIncrementalTest, AnUnchangedMapIsNeitherMeasuredNorArrangedAgain) {
  RGUIVevoMapNode* top = BuildEven(4, 4, 1, 4);
  RVevoMapLayout::ResetPassCounts();
  RVevoMapLayout::RelayoutFromTop(top);
  RVevoMapLayout::RelayoutFromTop(top->subNodes.at(2)->subNodes.at(1));
  EXPECT_EQ(RVevoMapLayout::GetPassCounts().measured, 0u);
  EXPECT_EQ(RVevoMapLayout::GetPassCounts().arranged, 0u);
}

TEST_F(LayoutIncrementalTest, OneEditMeasuresItsPathAndArrangesOnlyWhatItMoves) {
  // A list going down: what lies above the changed node keeps its target.
  struct Row {
    const char* name;
    std::function<RGUIVevoMapNode*(RGUIVevoMapNode* last)> edit;
    uint64_t measured;
    uint64_t arranged;
  } rows[] = {
      {"a leaf grows",
       [](RGUIVevoMapNode* last) {
         last->SetSize(100, 90);
         return last;
       },
       4, 4},
      {"a sub-node is added",
       [this](RGUIVevoMapNode* last) {
         RGUIVevoMapNode* parent = last->GetParentNode();
         return editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                      parent->eSubNodeLayoutDirection, true, -1);
       },
       4, 4},
      {"an attached control moves out",
       [](RGUIVevoMapNode* last) {
         auto* attached = new RGUIVevoMapNodeChild(nullptr, nullptr, true);
         last->AddChild(attached);
         attached->ApplyParentRelationship(1);
         attached->SetPosition(-40, -40);
         return last;
       },
       4, 4},
      {"a branch collapses",
       [](RGUIVevoMapNode* last) {
         RVevoMapLayout::Collapse(last->GetParentNode());
         return last->GetParentNode();
       },
       3, 3},
      {"the spacing changes",
       [](RGUIVevoMapNode* last) {
         RGUIVevoMapNode* parent = last->GetParentNode();
         parent->fSubNodeLayoutSpacing = 30;
         parent->InvalidateMeasure();
         return parent;
       },
       3 + 4, 3 + 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIVevoMapNode* top = BuildEven(4, 4, 3, 2);
    RGUIVevoMapNode* last = top->subNodes.at(3)->subNodes.at(3)->subNodes.at(3);
    const std::vector<RGUIVevoMapNode*> before = Walk({top});
    std::vector<RPointF> places;
    for (RGUIVevoMapNode* n : before) places.push_back({n->GetTargetX(), n->GetTargetY()});
    RVevoMapLayout::ResetPassCounts();
    RGUIVevoMapNode* changed = row.edit(last);
    RVevoMapLayout::RelayoutFromTop(changed);
    EXPECT_EQ(RVevoMapLayout::GetPassCounts().measured, row.measured);
    EXPECT_EQ(RVevoMapLayout::GetPassCounts().arranged, row.arranged);
    // The whole layout agrees.
    std::vector<RPointF> incremental;
    for (RGUIVevoMapNode* n : Walk({top})) incremental.push_back({n->GetTargetX(), n->GetTargetY()});
    ForgetLayout({top});
    RVevoMapLayout::RelayoutFromTop(top);
    size_t i = 0;
    for (RGUIVevoMapNode* n : Walk({top})) {
      EXPECT_EQ(n->GetTargetX(), incremental[i].x) << i;
      EXPECT_EQ(n->GetTargetY(), incremental[i].y) << i;
      ++i;
    }
    editor->DeleteNode(top);
  }
}

TEST_F(LayoutIncrementalTest, NodesMovedByARelayoutKeepTheirShapesAndShiftedLines) {
  struct Row {
    const char* name;
    int type;
    int direction;
  } rows[] = {{"tree to the right", 1, 4}, {"list going down", 3, 2}, {"continuous", 10, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIVevoMapNode* top = BuildEven(4, 4, row.type, row.direction);
    auto frame = [this] {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      editor->Tick();
      editor->Update();
    };
    // Settled: sizes taken, laid out on them and every shape and line built.
    for (int i = 0; i < 3; ++i) {
      frame();
      RVevoMapLayout::RelayoutFromTop(top);
    }
    frame();
    const std::vector<RGUIVevoMapNode*> nodes = Walk({top});
    std::vector<RPointF> before;
    for (RGUIVevoMapNode* n : nodes) before.push_back({n->GetTargetX(), n->GetTargetY()});
    RGUIVevoMapNode* parent = top->subNodes.at(0)->subNodes.at(0);
    RGUIVevoMapNode* added = editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                                   parent->eSubNodeLayoutDirection, true, 0);
    RVevoMapLayout::RelayoutFromTop(added);
    // Lines whose two ends moved apart (or that are new) are built again;
    // the rest only shifted.
    std::vector<RPointF> shift;
    for (size_t i = 0; i < nodes.size(); ++i)
      shift.push_back({nodes[i]->GetTargetX() - before[i].x, nodes[i]->GetTargetY() - before[i].y});
    auto shiftOf = [&](const RGUIVevoMapNode* n) {
      return shift[static_cast<size_t>(std::find(nodes.begin(), nodes.end(), n) - nodes.begin())];
    };
    size_t moved = 0;
    size_t apart = 1;
    for (size_t i = 0; i < nodes.size(); ++i) {
      RGUIVevoMapNode* n = nodes[i];
      if (shift[i].x != 0 || shift[i].y != 0) {
        ++moved;
        EXPECT_FALSE(n->bNeedsRebuild) << "node " << i;
      }
      if (RGUIVevoMapNode* up = n->GetParentNode()) {
        const RPointF s = shiftOf(up);
        if (s.x != shift[i].x || s.y != shift[i].y) ++apart;
      }
    }
    EXPECT_GT(moved, 20u) << "the edit moves too little to tell";
    const uint64_t built = RVevoMapConnectionPaths::GetBuildCount();
    frame();
    const uint64_t builds = RVevoMapConnectionPaths::GetBuildCount() - built;
    EXPECT_LE(builds, apart);
    editor->DeleteNode(top);
  }
}

// A branch whose arrangement only moves (the nodes after a new sub-node) is
// moved whole: placed outright, its nodes and inner lines skip their
// updates; animated, each node heads for its place as before. Either way
// the places are those of a layout from scratch (the lines against a
// rebuild: LayoutAgainstScratch).
TEST_F(LayoutIncrementalTest, ABranchThatOnlyMovesIsMovedWholeAsAFullLayoutPlacesIt) {
  struct Row {
    const char* name;
    int type;
    int direction;
    bool animate;
  } rows[] = {{"tree to the right", 1, 4, false}, {"list going down", 3, 2, false},
              {"tree on both sides", 1, 6, false}, {"tree going up", 2, 1, false},
              {"tree to the right, animated", 1, 4, true}};
  auto frame = [this] {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    editor->Tick();
    editor->Update();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIVevoMapNode* top = BuildEven(5, 3, row.type, row.direction);
    for (int i = 0; i < 3; ++i) {
      frame();
      RVevoMapLayout::RelayoutFromTop(top);
    }
    frame();
    editor->bAnimateLayout = row.animate;
    const std::vector<RGUIVevoMapNode*> nodes = Walk({top});
    std::vector<RPointF> before;
    for (RGUIVevoMapNode* n : nodes) before.push_back({n->GetTargetX(), n->GetTargetY()});
    RGUIVevoMapNode* parent = top->subNodes.at(0)->subNodes.at(1)->subNodes.at(1);
    RGUIVevoMapNode* added = editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                                   parent->eSubNodeLayoutDirection, true, -1);
    // The new node takes its size in its first update, as in the editor.
    frame();
    RVevoMapLayout::RelayoutFromTop(added);
    size_t moved = 0;
    size_t asked = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i]->GetTargetX() == before[i].x && nodes[i]->GetTargetY() == before[i].y)
        continue;
      ++moved;
      asked += nodes[i]->bNeedsLayout ? 1 : 0;
    }
    EXPECT_GT(moved, 30u) << "the edit moves too little to tell";
    if (row.animate) {
      EXPECT_EQ(asked, moved);
    } else {
      // The changed path and the tops of the branches moved whole.
      EXPECT_LE(asked, 20u);
    }
    std::vector<RPointF> incremental;
    for (RGUIVevoMapNode* n : Walk({top})) incremental.push_back({n->GetTargetX(), n->GetTargetY()});
    // Every animation arrived.
    auto moving = [&] {
      for (RGUIVevoMapNode* n : Walk({top})) {
        if (IsTargetSet(n->RawTargetX()) || IsTargetSet(n->RawTargetY())) return true;
      }
      return false;
    };
    for (int i = 0; i < 600 && moving(); ++i) frame();
    ASSERT_FALSE(moving());
    editor->bAnimateLayout = false;
    ForgetLayout({top});
    RVevoMapLayout::RelayoutFromTop(top);
    size_t i = 0;
    for (RGUIVevoMapNode* n : Walk({top})) {
      EXPECT_NEAR(n->GetTargetX(), incremental[i].x, 0.01f) << i;
      EXPECT_NEAR(n->GetTargetY(), incremental[i].y, 0.01f) << i;
      ++i;
    }
    editor->DeleteNode(top);
  }
}

// The lines of a branch moved whole move without an update of their own;
// the nearest-line pick still finds each where it now lies, as a test of
// every line does.
TEST_F(LayoutIncrementalTest, LinesOfABranchMovedWholeArePickedWhereTheyNowLie) {
  auto frame = [this] {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    editor->Tick();
    editor->Update();
  };
  RGUIVevoMapNode* top = BuildEven(4, 3, 1, 4);
  for (int i = 0; i < 3; ++i) {
    frame();
    RVevoMapLayout::RelayoutFromTop(top);
  }
  frame();
  editor->bAnimateLayout = false;
  std::vector<RGUIVevoMapConnection*> lines;
  for (RGUIVevoMapNode* n : Walk({top})) {
    for (const auto& [index, line] : n->connections) lines.push_back(line);
  }
  std::vector<RPointF> before;
  for (RGUIVevoMapConnection* line : lines) before.push_back({line->iRelativeX, line->iRelativeY});
  const RRectF content{0, 0, 800, 1200};
  // The pick lists every line where it stands now.
  RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, {0, 0});
  RGUIVevoMapNode* parent = top->subNodes.at(0)->subNodes.at(0);
  RGUIVevoMapNode* added = editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                                 parent->eSubNodeLayoutDirection, true, -1);
  frame();
  RVevoMapLayout::RelayoutFromTop(added);
  frame();
  size_t moved = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    RGUIVevoMapConnection* line = lines[i];
    if (line->iRelativeX == before[i].x && line->iRelativeY == before[i].y) continue;
    ++moved;
    ASSERT_FALSE(line->pathPoints.empty());
    const RPointF p = line->pathPoints[line->pathPoints.size() / 2];
    const RPointF at{line->iRelativeX + p.x - content.left, line->iRelativeY + p.y - content.top};
    EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, at),
              RVevoMapEditorInput::PickNearestLineByScan(editor, content, 1.0f, at))
        << "line " << i;
  }
  EXPECT_GT(moved, 10u) << "the edit moves too little to tell";
  // Many more lines followed than listed before the next pick: each listed
  // line is compared then.
  for (int i = 0; i < 60; ++i) {
    RGUIVevoMapNode* more = editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                                  parent->eSubNodeLayoutDirection, true, -1);
    frame();
    RVevoMapLayout::RelayoutFromTop(more);
    frame();
  }
  // Bounded by the entries, however many moves came.
  EXPECT_LE(RVevoMapLineIndex::GetWaitingCount(editor),
            2 * RVevoMapLineIndex::GetEntryCount(editor) + 1025);
  for (size_t i = 0; i < lines.size(); ++i) {
    const RGUIVevoMapConnection* line = lines[i];
    const RPointF p = line->pathPoints[line->pathPoints.size() / 2];
    const RPointF at{line->iRelativeX + p.x - content.left, line->iRelativeY + p.y - content.top};
    EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, at),
              RVevoMapEditorInput::PickNearestLineByScan(editor, content, 1.0f, at))
        << "line " << i << " after many edits";
  }
  editor->DeleteNode(top);
}

// A line's update places it without asking for another: once the frames
// after a relayout that moved every node have updated the lines (a line hears of its
// node's move in the node's update, so that may take two), none waits for
// a layout and the next frame updates none; the relayout after the next
// edit moves the branches that only move with their lines, without an
// update each.
TEST_F(LayoutIncrementalTest, AnUpdatedLineAsksForNoFurtherUpdate) {
  struct Row {
    const char* name;
    int type;
    int direction;
  } rows[] = {{"tree to the right", 1, 4}, {"list going down", 3, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIVevoMapNode* top = BuildEven(5, 3, row.type, row.direction);
    Settle(top);
    editor->bAnimateLayout = false;
    auto lines = [&] {
      std::vector<RGUIVevoMapConnection*> all;
      for (RGUIVevoMapNode* n : Walk({top})) {
        for (const auto& [index, line] : n->connections) all.push_back(line);
      }
      return all;
    };
    auto asking = [&] {
      size_t count = 0;
      for (RGUIVevoMapConnection* line : lines()) count += line->bNeedsLayout ? 1 : 0;
      return count;
    };
    // Every node moved away and laid out again from scratch: every line
    // moves with an update of its own.
    for (RGUIVevoMapNode* n : Walk({top}))
      RVevoMapLayout::SetLayoutPosition(n, n->GetTargetX() + 40, n->GetTargetY() + 30);
    for (int i = 0; i < 3; ++i) Frame();
    ForgetLayout({top});
    RVevoMapLayout::RelayoutFromTop(top);
    Frame();
    Frame();
    EXPECT_EQ(asking(), 0u);
    const uint64_t built = RVevoMapConnectionPaths::GetBuildCount();
    Frame();
    EXPECT_EQ(RVevoMapConnectionPaths::GetBuildCount(), built);
    EXPECT_EQ(asking(), 0u);
    // An edit after it: the lines of the branches that only move follow
    // their nodes; only those whose ends moved apart ask.
    const std::vector<RGUIVevoMapConnection*> old = lines();
    std::vector<RPointF> before;
    for (RGUIVevoMapConnection* line : old) before.push_back({line->iRelativeX, line->iRelativeY});
    RGUIVevoMapNode* parent = top->subNodes.at(0)->subNodes.at(1)->subNodes.at(1);
    RGUIVevoMapNode* added = editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                                   parent->eSubNodeLayoutDirection, true, -1);
    Frame();
    RVevoMapLayout::RelayoutFromTop(added);
    size_t moved = 0;
    for (size_t i = 0; i < old.size(); ++i)
      moved += old[i]->iRelativeX != before[i].x || old[i]->iRelativeY != before[i].y ? 1 : 0;
    EXPECT_GT(moved, 30u) << "the edit moves too little to tell";
    EXPECT_LE(asking(), 20u);
    Frame();
    Frame();
    EXPECT_EQ(asking(), 0u);
    editor->DeleteNode(top);
  }
}

// A node hidden by a collapse above it can have a sub-node expanded under
// it: the line to that shown sub-node stays shown, and when the hidden node
// moves alone the line follows it as a rebuilt line would.
TEST_F(LayoutIncrementalTest, AHiddenNodeThatMovesTakesItsShownLineAlong) {
  struct Row {
    const char* name;
    std::function<void(RGUIVevoMapNode*)> move;
  } rows[] = {
      {"placed", [](RGUIVevoMapNode* n) { n->SetPosition(n->iRelativeX + 300, n->iRelativeY + 200); }},
      {"placed up and left",
       [](RGUIVevoMapNode* n) { n->SetPosition(n->iRelativeX - 250, n->iRelativeY - 150); }},
  };
  auto frame = [this] {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    editor->Tick();
    editor->Update();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIVevoMapNode* top = AddTop();
    top->SetPosition(100, 100);
    RGUIVevoMapNode* middle = AddSub(top);
    RGUIVevoMapNode* leaf = AddSub(middle);
    for (RGUIVevoMapNode* n : {top, middle, leaf}) n->SetSize(120, 60);
    RVevoMapLayout::SetSubNodeLayout(top, 1, 4, true, false);
    RVevoMapLayout::RelayoutFromTop(top);
    frame();
    RVevoMapLayout::Collapse(top);
    RVevoMapLayout::Expand(middle, false);
    frame();
    RGUIVevoMapConnection* line = middle->connections.at(0);
    ASSERT_FALSE(middle->bVisible);
    ASSERT_TRUE(leaf->bVisible);
    ASSERT_TRUE(line->bVisible);
    // The path lies relative to the line's corner: both are compared.
    auto drawn = [line] {
      std::vector<RPointF> points{{line->iRelativeX, line->iRelativeY}};
      points.insert(points.end(), line->pathPoints.begin(), line->pathPoints.end());
      return points;
    };
    const std::vector<RPointF> before = drawn();
    row.move(middle);
    frame();
    const std::vector<RPointF> kept = drawn();
    line->InvalidateAll(false);
    frame();
    const std::vector<RPointF> rebuilt = drawn();
    EXPECT_NE(rebuilt, before) << "the move does not reach the line to tell";
    ASSERT_EQ(kept.size(), rebuilt.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_NEAR(kept[i].x, rebuilt[i].x, 0.05f) << "point " << i;
      EXPECT_NEAR(kept[i].y, rebuilt[i].y, 0.05f) << "point " << i;
    }
    editor->DeleteNode(top);
  }
}

// Two maps built alike take the same edits; after each edit the one keeps
// what the layout knows, the other forgets it before every layout call.
class LayoutAgainstScratch : public MapTest {
 protected:
  struct Side {
    RGUIVevoMapEditor* editor;
    std::vector<RGUIVevoMapNode*> tops;
    bool scratch;
  };

  void SetUp() override {
    MapTest::SetUp();
    scratchEditor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(scratchEditor);
    sides[0] = {editor, {}, false};
    sides[1] = {scratchEditor, {}, true};
  }

  // Runs the call once on each side with the same node indexes.
  void Both(const std::function<void(Side&, const std::vector<RGUIVevoMapNode*>&)>& call) {
    for (Side& side : sides) {
      if (side.scratch) ForgetLayout(side.tops);
      call(side, Walk(side.tops));
    }
  }

  void RelayoutEverything(int changedIndex) {
    for (Side& side : sides) {
      std::vector<RGUIVevoMapNode*> nodes = Walk(side.tops);
      if (changedIndex >= 0 && changedIndex < static_cast<int>(nodes.size())) {
        if (side.scratch) ForgetLayout(side.tops);
        RVevoMapLayout::RelayoutFromTop(nodes[static_cast<size_t>(changedIndex)]);
      }
      for (RGUIVevoMapNode* top : side.tops) {
        if (side.scratch) ForgetLayout(side.tops);
        RVevoMapLayout::RelayoutFromTop(top);
      }
    }
  }

  // One frame on each side; the scratch side first throws away every
  // node's shape and every line's path, so it draws what a full rebuild
  // gives. False when the two sides draw differently.
  ::testing::AssertionResult DrawnAlike() {
    for (RGUIVevoMapNode* n : Walk(sides[1].tops)) {
      n->InvalidateAll(false);
      for (const auto& [index, line] : n->connections) line->InvalidateAll(false);
    }
    for (Side& side : sides) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      side.editor->Tick();
      side.editor->Update();
    }
    const std::vector<RGUIVevoMapNode*> kept = Walk(sides[0].tops);
    const std::vector<RGUIVevoMapNode*> fresh = Walk(sides[1].tops);
    auto points = [](const RSpritePathAdvance* sprite) {
      return sprite ? sprite->GetPoints() : std::vector<RPointF>{};
    };
    auto same = [](const std::vector<RPointF>& a, const std::vector<RPointF>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i].x - b[i].x) > 0.05f || std::fabs(a[i].y - b[i].y) > 0.05f)
          return false;
      }
      return true;
    };
    for (size_t i = 0; i < kept.size(); ++i) {
      for (int k = 0; k < 4; ++k) {
        if (!same(points(kept[i]->frameSprites[k].get()),
                  points(fresh[i]->frameSprites[k].get())))
          return ::testing::AssertionFailure() << "node " << i << " shape sprite " << k;
      }
      auto a = kept[i]->connections.begin();
      auto b = fresh[i]->connections.begin();
      for (; a != kept[i]->connections.end(); ++a, ++b) {
        RGUIVevoMapConnection* x = a->second;
        RGUIVevoMapConnection* y = b->second;
        // The lines the layout shapes: free-form lines follow their nodes
        // by hand.
        if (kept[i]->eSubNodeLayout == 0 || x->eLayoutType == 0) continue;
        // A hidden line draws nothing and is built again when shown.
        if (!x->bVisible && !y->bVisible) continue;
        if (std::fabs(x->iRelativeX - y->iRelativeX) > 0.05f ||
            std::fabs(x->iRelativeY - y->iRelativeY) > 0.05f || !same(x->pathPoints, y->pathPoints))
          return ::testing::AssertionFailure()
                 << "line " << a->first << " of node " << i << " at " << x->iRelativeX << ","
                 << x->iRelativeY << " vs " << y->iRelativeX << "," << y->iRelativeY << " points "
                 << x->pathPoints.size() << " vs " << y->pathPoints.size() << " first "
                 << (x->pathPoints.empty() ? 0.0f : x->pathPoints[0].x) << ","
                 << (x->pathPoints.empty() ? 0.0f : x->pathPoints[0].y) << " vs "
                 << (y->pathPoints.empty() ? 0.0f : y->pathPoints[0].x) << ","
                 << (y->pathPoints.empty() ? 0.0f : y->pathPoints[0].y) << " type " << x->type
                 << " layout " << x->eLayoutType << " ep " << x->epParent << "/" << x->epChild
                 << " vs " << y->epParent << "/" << y->epChild << " visible " << x->bVisible
                 << "/" << y->bVisible;
        for (int k = 0; k < 4; ++k) {
          // Made here when they wait for a first draw: made late, as
          // they would have been built.
          if (!same(points(RVevoMapConnectionPaths::GetLineSprite(x, k)),
                    points(RVevoMapConnectionPaths::GetLineSprite(y, k))))
            return ::testing::AssertionFailure()
                   << "line " << a->first << " of node " << i << " sprite " << k;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  RGUIVevoMapEditor* scratchEditor = nullptr;
  Side sides[2];
};

TEST_F(LayoutAgainstScratch, RandomEditsGiveTheLayoutFromScratch) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    for (Side& side : sides) {
      for (RGUIVevoMapNode* top : side.tops) side.editor->DeleteNode(top);
      side.tops.clear();
    }
    // Three tops with random branches of random styles.
    struct Plan {
      int parent;  // index into made, -1 for a top
      float w, h, spacing;
      int type, direction;
      bool collapsed, layoutRoot;
    };
    std::vector<Plan> plans;
    for (int i = 0; i < 120; ++i) {
      Plan plan;
      plan.parent = i < 3 ? -1 : pick(i);
      plan.w = 25.0f + pick(200);
      plan.h = 25.0f + pick(120);
      plan.spacing = pick(10) == 0 ? 20.0f + pick(80) : 50.0f;
      plan.type = pick(6) == 0 ? 0 : 1 + pick(10);
      plan.direction = pick(20) == 0 ? 0 : 1 + pick(6);
      plan.collapsed = pick(12) == 0;
      plan.layoutRoot = pick(4) == 0;
      // A laid-out node under a free-form one starts its own relayouts;
      // not a layout root, its two-sided directions would take the side
      // its target gives and move it at each relayout, from scratch too.
      if (plan.parent >= 0 && plans[static_cast<size_t>(plan.parent)].type == 0 &&
          plan.direction >= 5)
        plan.layoutRoot = true;
      plans.push_back(plan);
    }
    for (Side& side : sides) {
      std::vector<RGUIVevoMapNode*> made;
      for (const Plan& plan : plans) {
        RGUIVevoMapNode* node = nullptr;
        if (plan.parent < 0) {
          node = side.editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
          node->SetPosition(2000.0f * static_cast<float>(made.size()), 0);
          side.tops.push_back(node);
        } else {
          node = side.editor->AddNode(made[static_cast<size_t>(plan.parent)],
                                      new RGUIVevoMapNode(true), true, false, -1);
        }
        node->SetSize(plan.w, plan.h);
        node->fSubNodeLayoutSpacing = plan.spacing;
        node->eSubNodeLayout = plan.type;
        node->eSubNodeLayoutDirection = plan.direction;
        node->bLayoutSchemaRoot = plan.layoutRoot;
        made.push_back(node);
      }
      for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].collapsed) RVevoMapLayout::Collapse(made[i]);
      }
    }
    RelayoutEverything(-1);
    for (int step = 0; step < 250; ++step) {
      const int count = static_cast<int>(Walk(sides[0].tops).size());
      const int at = pick(count);
      const int kind = pick(9);
      const float a = 25.0f + pick(250);
      const float b = 25.0f + pick(150);
      const int type = pick(5) == 0 ? 0 : 1 + pick(10);
      const int direction = 1 + pick(6);
      const bool flag = pick(2) == 0;
      const int other = pick(count);
      const int index = pick(4);
      int changed = at;
      SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
      Both([&](Side& side, const std::vector<RGUIVevoMapNode*>& nodes) {
        RGUIVevoMapNode* node = nodes[static_cast<size_t>(at)];
        const bool isTop = !node->GetParentNode();
        switch (kind) {
          case 0:
            node->SetSize(a, b);
            break;
          case 1:
            if (node->bSubNodesExpanded)
              RVevoMapLayout::Collapse(node);
            else
              RVevoMapLayout::Expand(node, flag);
            break;
          case 2:
            RVevoMapLayout::SetSubNodeLayout(node, type, direction, flag, false);
            break;
          case 3: {
            RGUIVevoMapNode* parent = nodes[static_cast<size_t>(other)];
            if (isTop || parent == node || RGUIVevoMapNode::IsAncestorOf(node, parent)) break;
            side.editor->MoveNodeToParent(node, parent, nullptr, index);
            break;
          }
          case 4: {
            RGUIVevoMapNode* added =
                side.editor->AddNode(node, new RGUIVevoMapNode(true), true, false, index);
            added->SetSize(a, b);
            break;
          }
          case 5:
            if (!isTop) side.editor->DeleteNode(node);
            break;
          case 6:
            node->fSubNodeLayoutSpacing =
                flag ? std::numeric_limits<float>::quiet_NaN() : 10.0f + static_cast<float>(index) * 30;
            node->InvalidateMeasure();
            break;
          case 7:
            // Dragged by hand and let go.
            RVevoMapLayout::MarkSubtreeDragged(node, true);
            node->SetPosition(node->GetTargetX() + a, node->GetTargetY() - b);
            RVevoMapLayout::ClearSubtreeDragged(node, true);
            break;
          default:
            node->SetSize(node->iWidth, node->iHeight + b);
            break;
        }
      });
      if (kind == 5) changed = -1;
      if (kind == 3) changed = other;
      RelayoutEverything(changed);
      const std::vector<RGUIVevoMapNode*> kept = Walk(sides[0].tops);
      const std::vector<RGUIVevoMapNode*> fresh = Walk(sides[1].tops);
      ASSERT_EQ(kept.size(), fresh.size());
      for (size_t i = 0; i < kept.size(); ++i) {
        const RGUIVevoMapNode* n = kept[i];
        const RGUIVevoMapNode* p = n->GetParentNode();
        // The description of a node is built only for a failure: for every
        // node at every step it would cost more than the layouts compared.
        if (std::fabs(n->GetTargetX() - fresh[i]->GetTargetX()) <= 0.05f &&
            std::fabs(n->GetTargetY() - fresh[i]->GetTargetY()) <= 0.05f)
          continue;
        const std::string about = "node " + std::to_string(i) + " type " +
                                  std::to_string(n->eSubNodeLayout) + "/" +
                                  std::to_string(n->eSubNodeLayoutDirection) + " parent " +
                                  (p ? std::to_string(p->eSubNodeLayout) + "/" +
                                           std::to_string(p->eSubNodeLayoutDirection)
                                     : std::string("none")) +
                                  " changed " + std::to_string(at) + " shown " +
                                  std::to_string(n->bVisible) + " root " +
                                  std::to_string(n->bLayoutSchemaRoot) + " x " +
                                  std::to_string(n->GetTargetX()) + " vs " +
                                  std::to_string(fresh[i]->GetTargetX()) + " parent at " +
                                  (p ? std::to_string(p->GetTargetX()) + "," +
                                           std::to_string(p->GetTargetY()) + " vs " +
                                           std::to_string(fresh[i]->GetParentNode()->GetTargetX()) + "," +
                                           std::to_string(fresh[i]->GetParentNode()->GetTargetY()) +
                                           " grand " + (p->GetParentNode() ? std::to_string(p->GetParentNode()->eSubNodeLayout) : std::string("none"))
                                     : std::string());
        ASSERT_NEAR(n->GetTargetX(), fresh[i]->GetTargetX(), 0.05f) << about;
        ASSERT_NEAR(n->GetTargetY(), fresh[i]->GetTargetY(), 0.05f) << about;
      }
      // What a move leaves built (shapes, line paths) is what a rebuild
      // makes.
      if (step % 5 == 0) {
        ASSERT_TRUE(DrawnAlike());
      }
    }
  }
}

}  // namespace
