// Undo and redo of node, line and map steps through the editor's history,
// each recorded as the editor's commands record it: the tree, the canvas
// order, the grouped-node index and the changed values after the step,
// after its undo and after its redo; the layout of the whole map around a
// created or deleted branch; snapshot lists with indexes outside the
// canvas; and what a release by the history does to nodes, lines and
// content wrappers.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RColorRGBAHistory.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/document/RVevoMapConnAdjustInfo.h"
#include "vevomap/document/RVevoMapNodeGroupingInfo.h"
#include "vevomap/document/RVevoMapNodeMovementInfo.h"
#include "vevomap/document/RVevoMapNodeReattachingInfo.h"
#include "vevomap/document/RVevoMapNodeSizingInfo.h"
#include "vevomap/document/RVevoMapThemeChange.h"

namespace {

// A layout engine for the tests: every node's place follows from the whole
// tree (depth across, the order of a walk down), so adding or removing a
// branch moves nodes all over the map, and each line takes its parent's
// layout type.
int gLayoutRuns = 0;
// The node passed in is just the way to the editor; where it sits in the tree makes no difference.
// The run is counted before the checks, so a call with null or with a node that has no editor adds
// to gLayoutRuns and places nothing.
void LayOutWholeMap(RGUIVevoMapNode* node) {
  ++gLayoutRuns;
  RGUIVevoMapEditor* editor = node ? node->GetEditor() : nullptr;
  if (!editor) return;
  int row = 0;
  // row runs on from one root to the next. BuildMap's A lands at 0,0, A0 at 150,60, A00 at
  // 300,120, A1 at 150,240 and B at 0,360. Without A0's branch A1 moves up to 150,60 and B to
  // 0,180, so a step that forgets its layout shows up in Layout().
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      n->AnimateToPosition(150.0f * depth, 60.0f * row++);
      // Pushed last to first, so that the stack gives back the sub-node with the lowest index next
      // and rows follow the index order.
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
        stack.push_back({it->second, depth + 1});
        // Lines are looked up under the index of the sub-node they lead to; an index without a
        // line is passed over.
        if (RGUIVevoMapConnection* line = n->connections[it->first])
          line->eLayoutType = n->eSubNodeLayout;
      }
    }
  }
}

class UndoNodesTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    RVevoMapEditorUi::Table t;
    // Layout requests of the code under test land in the counting engine above, which makes both
    // the places of the nodes and the number of runs predictable.
    t.relayoutFromTop = &LayOutWholeMap;
    RVevoMapEditorUi::Install(t);
    // The counter is a global shared by the tests of this file, so each test starts it again from
    // zero.
    gLayoutRuns = 0;
    // With recording off an added step is deleted at once and not kept, and the Undo calls of
    // these tests would have nothing to take.
    editor->Enable();
  }
  void TearDown() override {
    // The history may still hold nodes and lines that are off the canvas. They are released here,
    // ahead of the base fixture's own teardown.
    editor->Clear();
    MapTest::TearDown();
  }

  // A map of two roots: A with sub-nodes A0 (with A00, A01), A1, A2; B
  // with B0.
  void BuildMap() {
    a = AddTop();
    a0 = AddSub(a);
    a00 = AddSub(a0);
    a01 = AddSub(a0);
    a1 = AddSub(a);
    a2 = AddSub(a);
    b = AddTop();
    b0 = AddSub(b);
    // Tree() reads the roots in canvas order and Check() compares the whole canvas with the
    // computed order, so the children are sorted before a test takes its first picture.
    editor->OrderCanvasChildren();
    LayOutWholeMap(a);
  }

  // The tree as text: each node by name with its sub-nodes in index order,
  // roots in canvas order.
  std::string Tree() const {
    std::ostringstream out;
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
      std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
      while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        // One space for each level of depth: A00 under A0 under A gives "  A00". The failure
        // output can then be read as an outline.
        out << std::string(depth, ' ') << Name(n) << "\n";
        for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
          stack.push_back({it->second, depth + 1});
      }
    }
    return out.str();
  }
  // The first match wins. A null node equals the first member that is still null, so with the map
  // built and extra unset it comes out as "X"; a node outside the list gives "?".
  std::string Name(const RGUIVevoMapNode* n) const {
    const std::pair<const RGUIVevoMapNode*, const char*> names[] = {
        {a, "A"}, {a0, "A0"}, {a00, "A00"}, {a01, "A01"}, {a1, "A1"},
        {a2, "A2"}, {b, "B"},  {b0, "B0"},   {extra, "X"}, {extra2, "X0"}};
    for (const auto& [node, name] : names) {
      if (node == n) return name;
    }
    return "?";
  }

  // Every node's and line's layout values over the whole map.
  std::string Layout() const {
    std::ostringstream out;
    // Walks the canvas and not the tree, so the text also changes when children are drawn in
    // another order. The targets are read because the layout engine sets places by animation.
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      // The type tag is compared before the cast, since the canvas holds nodes and lines side by
      // side.
      if (child->ctControlType == RGUIVevoMapNode::kType) {
        auto* n = static_cast<RGUIVevoMapNode*>(child);
        out << Name(n) << " " << n->GetTargetX() << "," << n->GetTargetY() << " "
            << n->eSubNodeLayout << " " << n->eSubNodeLayoutDirection << " "
            << n->fSubNodeLayoutSpacing << " " << n->bLayoutSchemaRoot << " "
            << n->fFrameThickness << " " << n->bForceShape << "\n";
      } else if (child->ctControlType == RGUIVevoMapConnection::kType) {
        auto* l = static_cast<RGUIVevoMapConnection*>(child);
        out << "line " << Name(l->origin) << ">" << Name(l->target) << " " << l->type << " "
            << l->eLayoutType << " " << l->fLineWidth << "\n";
      }
    }
    return out.str();
  }

  // Tree invariants, the drawing order and the grouped-node index.
  std::string Check() const {
    // Faults are gathered as text and an empty string means none, so that a failed comparison with
    // "" prints what is broken.
    std::string faults = CheckTree();
    if (CanvasOrder() != editor->ComputeCanvasOrder()) faults += "the canvas is out of order\n";
    // The expected index is built afresh from the canvas, keyed by child position. Adding or
    // removing a child in front of a grouped node shifts its key, so an editor index that was not
    // refreshed after a step differs here.
    std::map<int, RGUIVevoMapNode*> grouped;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child->ctControlType == RGUIVevoMapNode::kType &&
          static_cast<RGUIVevoMapNode*>(child)->HasGroupFrame())
        grouped[i] = static_cast<RGUIVevoMapNode*>(child);
    }
    if (grouped != editor->groupedNodePositions) faults += "the grouped index is stale\n";
    // The set is compared by size alone; which nodes are grouped is covered by the map comparison
    // above.
    if (editor->groupedNodes.size() != grouped.size()) faults += "the grouped set is stale\n";
    return faults;
  }

  RGUIVevoMapNode *a = nullptr, *a0 = nullptr, *a00 = nullptr, *a01 = nullptr, *a1 = nullptr,
                  *a2 = nullptr, *b = nullptr, *b0 = nullptr, *extra = nullptr,
                  *extra2 = nullptr;
};

// ---- Creating and deleting nodes ----

struct NodeStepCase {
  const char* name;
  int code;
  // Does the step as the editor's command would and records it.
  std::function<void(UndoNodesTest&)> step;
  const char* treeAfter;
};

// The table's lambdas are not members of the fixture, so the using declarations and the small
// forwarding methods open up what they need. The lambdas receive the base class and cast down,
// which holds because the steps are run from this suite's TEST_P with its own fixture.
class NodeSteps : public UndoNodesTest, public ::testing::WithParamInterface<NodeStepCase> {
 public:
  using UndoNodesTest::a;
  using UndoNodesTest::a0;
  using UndoNodesTest::a1;
  using UndoNodesTest::b;
  using UndoNodesTest::extra;
  using UndoNodesTest::extra2;
  RGUIVevoMapEditor* Editor() { return editor; }
  RGUIVevoMapNode* Top() { return AddTop(); }
  RGUIVevoMapNode* Sub(RGUIVevoMapNode* parent, int index) { return AddSub(parent, index); }
};

const char* const kTreeBefore = "A\n A0\n  A00\n  A01\n A1\n A2\nB\n B0\n";

// Each step changes the map directly and then records it, as the history does not carry out a step
// when it is added. Undo and redo have to reach the same two trees from the recorded step.
const NodeStepCase kNodeSteps[] = {
    {"RootCreated", 7033,
     [](UndoNodesTest& tt) {
       auto& t = static_cast<NodeSteps&>(tt);
       t.extra = t.Top();
       t.Editor()->OrderCanvasChildren();
       // The index given is 0 although X is the last root. The tree after a redo must still end
       // with X, so a root's place cannot be taken from this index.
       t.Editor()->AddCreated(t.extra, 0, 7033, nullptr, nullptr, false);
     },
     "A\n A0\n  A00\n  A01\n A1\n A2\nB\n B0\nX\n"},
    {"SubNodeCreatedAmongSiblings", 7034,
     [](UndoNodesTest& tt) {
       auto& t = static_cast<NodeSteps&>(tt);
       // Stored before the sub-node exists, because the record has to hold the values that an undo
       // goes back to. With null as the branch it covers the parent alone.
       auto* layout = RVevoMapBranchLayoutInfo::Store(t.a, nullptr);
       t.extra = t.Sub(t.a, 1);
       t.Editor()->OrderCanvasChildren();
       RelayoutFromTop(t.extra);
       // AddCreated takes the redo record before the undo record, while AddDeleted takes the undo
       // record first. The layout is the undo record in both, so it stands fifth here and fourth
       // in the deletion below.
       t.Editor()->AddCreated(t.extra, 1, 7034, nullptr, layout, false);
     },
     "A\n A0\n  A00\n  A01\n X\n A1\n A2\nB\n B0\n"},
    {"BranchDeleted", 7035,
     [](UndoNodesTest& tt) {
       auto& t = static_cast<NodeSteps&>(tt);
       // Has to come before DeleteNode: it keeps the layout of A, A0, A00 and A01 as they were
       // while the branch still hung in the tree.
       auto* layout = RVevoMapBranchLayoutInfo::Store(t.a, t.a0);
       // Takes the branch out of the tree and off the canvas but leaves its nodes alive, so that
       // an undo can put the same objects back.
       t.Editor()->DeleteNode(t.a0);
       t.Editor()->AddDeleted(t.a0, 0, 7035, layout, nullptr, false);
     },
     "A\n A1\n A2\nB\n B0\n"},
    {"BranchPasted", 7036,
     [](UndoNodesTest& tt) {
       auto& t = static_cast<NodeSteps&>(tt);
       t.extra = t.Sub(t.b, 0);
       t.extra2 = t.Sub(t.extra, 0);
       t.Editor()->OrderCanvasChildren();
       // Only the top of the pasted branch is recorded; X0 has to leave and return with X.
       t.Editor()->AddCreated(t.extra, 0, 7036, nullptr, nullptr, false);
     },
     "A\n A0\n  A00\n  A01\n A1\n A2\nB\n X\n  X0\n B0\n"},
};

TEST_P(NodeSteps, UndoAndRedoPutTheSameNodesBackInPlace) {
  const NodeStepCase& c = GetParam();
  BuildMap();
  // One grouped node inside the branch that gets deleted and one behind every sub-node step.
  // Deleting A0 must drop an entry of the grouped index, and each change further up shifts the
  // position of B0.
  a0->SetGrouping(RColorRGBA(1, 2, 3), RColorRGBA(4, 5, 6), false, false);
  b0->SetGrouping(RColorRGBA(7, 8, 9), RColorRGBA(1, 1, 1), false, false);
  editor->OrderCanvasChildren();
  ASSERT_EQ(Tree(), kTreeBefore);
  const std::string layoutBefore = Layout();
  const uint32_t countBefore = editor->uNodeCount;

  c.step(*this);
  // Not every step runs the layout itself. Doing it here makes the picture taken below the settled
  // one, which a redo has to reproduce.
  RelayoutFromTop(a);
  ASSERT_EQ(Tree(), c.treeAfter);
  ASSERT_EQ(Check(), "");
  const std::string layoutAfter = Layout();
  const uint32_t countAfter = editor->uNodeCount;
  // Kept as pointers, so that a redo which built new nodes with the same shape of tree would be
  // noticed.
  const std::vector<RGUIVevoMapNode*> subsAfter = SubNodes(a);
  ASSERT_EQ(editor->LastChangeCode(), c.code);

  // The second round starts from what the first redo left behind, and so fails if an undo or redo
  // uses up its record or leaves the tree slightly different.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(Tree(), kTreeBefore);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Layout(), layoutBefore);
    EXPECT_EQ(editor->uNodeCount, countBefore);
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(Tree(), c.treeAfter);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Layout(), layoutAfter);
    EXPECT_EQ(editor->uNodeCount, countAfter);
    // The same objects at the same indexes.
    EXPECT_EQ(SubNodes(a), subsAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NodeSteps, ::testing::ValuesIn(kNodeSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoNodesTest, ABranchRecordHoldsTheBranchAndItsParentNotTheMap) {
  BuildMap();
  // These records are not handed to a history, so the test owns and frees them itself.
  std::unique_ptr<RVevoMapBranchLayoutInfo> creation(RVevoMapBranchLayoutInfo::Store(a, nullptr));
  std::unique_ptr<RVevoMapBranchLayoutInfo> deletion(RVevoMapBranchLayoutInfo::Store(a, a0));
  std::unique_ptr<RVevoMapBranchLayoutInfo> root(RVevoMapBranchLayoutInfo::Store(nullptr, b));
  EXPECT_EQ(creation->GetNodeCount(), 1u);
  // A null branch leaves the parent A alone, 1. A with branch A0 gives A, A0, A00 and A01, 4. B as
  // a root has no parent to add, so B and B0 make 2.
  EXPECT_EQ(deletion->GetNodeCount(), 4u);
  EXPECT_EQ(root->GetNodeCount(), 2u);
}

TEST_F(UndoNodesTest, AParentsLayoutValuesComeBackWithTheUndoneCreation) {
  BuildMap();
  a->eSubNodeLayout = 3;
  a->fSubNodeLayoutSpacing = 70.0f;
  RelayoutFromTop(a);
  const std::string before = Layout();
  // Holds layout 3 and spacing 70, before the command sets 5 and 20. Taken after the change, it
  // would make the undo keep the new values.
  auto* layout = RVevoMapBranchLayoutInfo::Store(a, nullptr);
  extra = AddSub(a, 0);
  // The command that made the sub-node also turned its parent's layout.
  a->eSubNodeLayout = 5;
  a->fSubNodeLayoutSpacing = 20.0f;
  a->bLayoutSchemaRoot = true;
  editor->OrderCanvasChildren();
  RelayoutFromTop(a);
  editor->AddCreated(extra, 0, 7034, nullptr, layout, false);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(Check(), "");
}

TEST_F(UndoNodesTest, UndoneStepsOnATopLevelNodeKeepTheOtherRootsInPlace) {
  BuildMap();
  const std::vector<RGUIVevoMapNode*> roots = editor->GetTopLevelNodesInOrder();
  editor->DeleteNode(a);
  // Without a layout record the undo has to restore the tree by itself: the canvas order, the
  // grouped index, two roots and all 8 nodes.
  editor->AddDeleted(a, 0, 7035, nullptr, nullptr, false);
  EXPECT_EQ(Tree(), "B\n B0\n");
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Check(), "");
  EXPECT_EQ(editor->GetTopLevelNodes().size(), 2u);
  EXPECT_EQ(editor->uNodeCount, 8u);
}

TEST_F(UndoNodesTest, ANodeWhoseParentWentForGoodIsNotPutBack) {
  BuildMap();
  editor->DeleteNode(a00);
  editor->AddDeleted(a00, 0, 7035, nullptr, nullptr, false);
  // The parent leaves by a path the history does not know and is deleted.
  editor->DestroyNodeSubtree(a0, true);
  // The queued deletion is carried out before the undo, so the undo meets a parent that no longer
  // exists and not one that is merely detached.
  DeleteQueuedControls();
  // The step counts as taken and Undo returns true, although A00 stays off the canvas.
  EXPECT_TRUE(editor->Undo());
  EXPECT_EQ(Check(), "");
  EXPECT_FALSE(canvas->HasChild(a00));
}

TEST_F(UndoNodesTest, RootsOrderedTogetherKeepTheirPlacesWhateverTheirAddresses) {
  // Made last to first, so that addresses run against the canvas order.
  std::vector<RGUIVevoMapNode*> made(6);
  for (int i = 5; i >= 0; --i) made[i] = new RGUIVevoMapNode(true);
  // Added first to last, the reverse of how they were allocated. The order expected below is that
  // of the vector, so sorting roots by pointer value would fail.
  for (RGUIVevoMapNode* node : made) {
    editor->AddTopLevelNode(node, false);
    AddSub(node);
  }
  editor->OrderCanvasChildren();
  EXPECT_EQ(editor->GetTopLevelNodesInOrder(), made);
  EXPECT_EQ(Check(), "");
}

// ---- Changes of nodes, lines and the map ----

struct ChangeCase {
  const char* name;
  int code;
  // The object of the step.
  std::function<RUndoRedoObject*(UndoNodesTest&)> object;
  // What the step changes, as text.
  std::function<std::string(UndoNodesTest&)> state;
  // A record of that state now.
  std::function<RUndoRedoData*(UndoNodesTest&)> record;
  // The change itself, as the command makes it.
  std::function<void(UndoNodesTest&)> change;
};

class ChangeSteps : public UndoNodesTest, public ::testing::WithParamInterface<ChangeCase> {
 public:
  RGUIVevoMapEditor* E() { return editor; }
  RGUIPanel* C() { return canvas; }
  // Positions the table uses: 0 A, 1 A0, 2 A00, 3 A01, 4 A1, 5 A2, 6 B, 7 B0. The array is filled
  // at each call, so BuildMap has to run first; which is not checked against the range.
  RGUIVevoMapNode* N(int which) {
    RGUIVevoMapNode* nodes[] = {a, a0, a00, a01, a1, a2, b, b0};
    return nodes[which];
  }
  // Parent, index and the whole tree together, so that a move which lands right but disturbs the
  // siblings is seen too. A0 starts as "A@0" followed by the tree.
  std::string Parent(RGUIVevoMapNode* n) {
    return Name(n->GetParentNode()) + "@" + std::to_string(n->GetIndexInParent()) + "\n" + Tree();
  }
};

// Holds for the lambdas of kChangeSteps, which the ChangeSteps test calls with its own fixture.
ChangeSteps& T(UndoNodesTest& t) { return static_cast<ChangeSteps&>(t); }

std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// state and record read the live object and are each called twice, before and after change, so one
// pair of lambdas yields both texts and both records.
const ChangeCase kChangeSteps[] = {
    {"NodeMoved", 7037, [](UndoNodesTest& t) { return T(t).N(1); },
     [](UndoNodesTest& t) {
       // Where a drag leaves the node (the layout here only animates).
       auto* n = T(t).N(1);
       return std::to_string(n->iRelativeX) + "," + std::to_string(n->iRelativeY);
     },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       auto* n = T(t).N(1);
       return new RVevoMapNodeMovementInfo(n->iRelativeX, n->iRelativeY, false);
     },
     [](UndoNodesTest& t) { T(t).N(1)->SetUserPosition(310, 420, false, false); }},
    // A node the user never sized: as big as its content.
    {"NodeResized", 7038,
     [](UndoNodesTest& t) {
       // The test asks for the object before it reads the first state, so the node already has its
       // content size when the undo record is made.
       T(t).N(4)->LayoutContent(false, false);
       return T(t).N(4);
     },
     [](UndoNodesTest& t) {
       auto* n = T(t).N(4);
       const RRectF r = n->GetTargetRect();
       return std::to_string(r.top) + "," + std::to_string(r.left) + "," +
              std::to_string(r.bottom) + "," + std::to_string(r.right) + " user " +
              std::to_string(n->ptUserSize.x) + "," + std::to_string(n->ptUserSize.y);
     },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       auto* n = T(t).N(4);
       // The flag comes from the width: false in the record made before the change, as the user
       // has not sized the node, and true in the one made after it is set to 220 by 90.
       return new RVevoMapNodeSizingInfo(n->GetTargetRect(), n->ptUserSize.x > 0);
     },
     [](UndoNodesTest& t) {
       auto* n = T(t).N(4);
       n->AnimateToPosition(12, 34);
       n->AnimateToSize(220, 90);
       n->bForceSize = true;
       n->SetUserSize(true, 220, 90);
     }},
    {"NodeGrouped", 7043, [](UndoNodesTest& t) { return T(t).N(1); },
     [](UndoNodesTest& t) {
       auto* n = T(t).N(1);
       // Removing the frame leaves its colours unread.
       if (!n->HasGroupFrame()) return "ungrouped " + std::to_string(T(t).E()->groupedNodes.count(n));
       // The membership in the editor's set is part of the text, so a frame that comes back
       // without its node being registered again counts as a difference.
       return Text(n->cGroupFrame) + " " + Text(n->cGroupFill) + " " +
              std::to_string(n->bOverrideGroupColor) + " " +
              std::to_string(T(t).E()->groupedNodes.count(n));
     },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       auto* n = T(t).N(1);
       auto* info = new RVevoMapNodeGroupingInfo();
       info->bGrouped = n->HasGroupFrame();
       info->cGroupFrame = n->cGroupFrame;
       info->cGroupFill = n->cGroupFill;
       info->bOverrideGroupColor = n->bOverrideGroupColor;
       return info;
     },
     [](UndoNodesTest& t) {
       T(t).N(1)->SetGrouping(RColorRGBA(10, 20, 30), RColorRGBA(40, 50, 60), false, true);
       // The change is made on the node directly, so the editor's index is brought up to date
       // here; Check() compares it with the canvas after each undo and redo.
       T(t).E()->RebuildGroupedNodeIndex();
     }},
    {"NodeReattached", 7045, [](UndoNodesTest& t) { return T(t).N(1); },
     [](UndoNodesTest& t) { return T(t).Parent(T(t).N(1)); },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       auto* n = T(t).N(1);
       auto* info = new RVevoMapNodeReattachingInfo();
       info->pParent = n->GetParentNode();
       info->iIndex = n->GetIndexInParent();
       return info;
     },
     [](UndoNodesTest& t) { T(t).E()->MoveNodeToParent(T(t).N(1), T(t).N(7), nullptr, 0); }},
    {"NodeMadeARoot", 7045, [](UndoNodesTest& t) { return T(t).N(4); },
     [](UndoNodesTest& t) { return T(t).Parent(T(t).N(4)); },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       auto* n = T(t).N(4);
       auto* info = new RVevoMapNodeReattachingInfo();
       // Before the move this is A with index 1; after it the same lambda describes a root, so the
       // redo record has to turn A1 back into one.
       info->pParent = n->GetParentNode();
       info->iIndex = n->GetIndexInParent();
       return info;
     },
     [](UndoNodesTest& t) { T(t).E()->MoveNodeToParent(T(t).N(4), nullptr, nullptr, 0); }},
    {"LineHidden", 7049,
     [](UndoNodesTest& t) { return T(t).N(3)->GetParentConnection(); },
     [](UndoNodesTest& t) {
       return std::to_string(T(t).N(3)->GetParentConnection()->bConnectionVisible);
     },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       return new RBool(T(t).N(3)->GetParentConnection()->bConnectionVisible);
     },
     [](UndoNodesTest& t) { T(t).N(3)->GetParentConnection()->bConnectionVisible = false; }},
    {"LinePathAdjusted", 7050,
     [](UndoNodesTest& t) { return T(t).N(7)->GetParentConnection(); },
     [](UndoNodesTest& t) {
       // The text covers both end points and every middle point. After the change it lists 1,2 and
       // 3,4, then 5,6 and 7,8, so a lost or extra middle point shows.
       auto* l = T(t).N(7)->GetParentConnection();
       std::string s = std::to_string(l->ptUserAdjustedOrigin.x) + "," +
                       std::to_string(l->ptUserAdjustedOrigin.y) + ">" +
                       std::to_string(l->ptUserAdjustedTarget.x) + "," +
                       std::to_string(l->ptUserAdjustedTarget.y);
       for (const RPointF& p : l->vecUserAdjustedMidPts)
         s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
       return s;
     },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       auto* l = T(t).N(7)->GetParentConnection();
       auto* info = new RVevoMapConnAdjustInfo();
       info->ptOrigin = l->ptUserAdjustedOrigin;
       info->ptTarget = l->ptUserAdjustedTarget;
       info->midPoints = *l->vecUserAdjustedMidPts;
       return info;
     },
     [](UndoNodesTest& t) {
       auto* l = T(t).N(7)->GetParentConnection();
       l->ptUserAdjustedOrigin = {1, 2};
       l->ptUserAdjustedTarget = {3, 4};
       l->vecUserAdjustedMidPts.Assign({{5, 6}, {7, 8}});
     }},
    {"MapBackground", 7048,
     [](UndoNodesTest& t) { return static_cast<RUndoRedoObject*>(T(t).E()); },
     [](UndoNodesTest& t) { return Text(T(t).C()->GetBackgroundColor()); },
     [](UndoNodesTest& t) -> RUndoRedoData* {
       // The colour sits on the canvas, although the object of the step is the editor.
       return new RColorRGBAHistory(T(t).C()->GetBackgroundColor());
     },
     [](UndoNodesTest& t) { T(t).C()->SetBackgroundColor(RColorRGBA(20, 40, 60, 255)); }},
};

TEST_P(ChangeSteps, UndoTakesTheRecordBeforeAndRedoTheOneAfter) {
  const ChangeCase& c = GetParam();
  BuildMap();
  // The order matters: object first, as it may lay the node out, then the state and the undo
  // record, and only then the change. The redo record is made inside AddChanged, once the change
  // and the layout are done.
  RUndoRedoObject* object = c.object(*this);
  const std::string before = c.state(*this);
  RUndoRedoData* undo = c.record(*this);
  c.change(*this);
  RelayoutFromTop(a);
  const std::string after = c.state(*this);
  // A change that left the state as it was would let the rounds below pass without proving
  // anything.
  ASSERT_NE(before, after);
  editor->AddChanged(object, c.code, undo, c.record(*this), false);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(c.state(*this), before);
    EXPECT_EQ(Check(), "");
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(c.state(*this), after);
    EXPECT_EQ(Check(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ChangeSteps, ::testing::ValuesIn(kChangeSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoNodesTest, HidingALineSetsExactlyTheRecordedFlag) {
  BuildMap();
  RGUIVevoMapConnection* line = a1->GetParentConnection();
  // Both records say hidden: neither undo nor redo toggles.
  editor->AddChanged(line, 7049, new RBool(false), new RBool(false), false);
  // The flag is set by hand to both values before each undo and redo. A step that toggled would
  // turn a hidden line visible in the second pass.
  for (const bool visibleBefore : {true, false}) {
    line->bConnectionVisible = visibleBefore;
    ASSERT_TRUE(editor->Undo());
    EXPECT_FALSE(line->bConnectionVisible);
    line->bConnectionVisible = visibleBefore;
    ASSERT_TRUE(editor->Redo());
    EXPECT_FALSE(line->bConnectionVisible);
  }
}

TEST_F(UndoNodesTest, ARecordOfAnotherKindOrADeadObjectChangesNothing) {
  BuildMap();
  const std::string layout = Layout();
  const std::string tree = Tree();
  // The codes fit their objects but the records do not: a flag for a node's movement, then a
  // movement for a line's visibility. Each must be recognised by its type and left unused.
  editor->AddChanged(a0, 7037, new RBool(true), new RBool(false), false);
  editor->AddChanged(a0->GetParentConnection(), 7049, new RVevoMapNodeMovementInfo(),
                     new RVevoMapNodeMovementInfo(), false);
  // This node is not put on the canvas or given to the editor. It exists so that the third step
  // has a matching record and an object that is gone.
  auto* gone = new RGUIVevoMapNode(true);
  editor->AddChanged(gone, 7037, new RVevoMapNodeMovementInfo(1, 2, true),
                     new RVevoMapNodeMovementInfo(3, 4, true), false);
  // Deleted while the history still holds its pointer; the undo must find that out before touching
  // the object.
  delete gone;
  // All three steps count as taken, the dead object's first, even though none of them changes the
  // map.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(editor->Undo());
  EXPECT_EQ(Layout(), layout);
  EXPECT_EQ(Tree(), tree);
  EXPECT_TRUE(a0->GetParentConnection()->bConnectionVisible);
  EXPECT_FALSE(a0->bUserPositionSet);
}

TEST_F(UndoNodesTest, AThemeStepHandsItsRecordToTheStylesReapplication) {
  BuildMap();
  auto* before = new RVevoMapThemeChange();
  before->iTheme = 3;
  auto* after = new RVevoMapThemeChange();
  after->iTheme = 5;
  // The records describe a change from 3 to 5 that has already happened, so the editor is set to
  // the state after it.
  editor->mapTheme = 5;
  editor->AddChanged(editor, 7054, before, after, false);
  editor->AddChanged(editor, 7054, new RBool(true), new RBool(false), false);
  // A record of another kind changes nothing.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(editor->mapTheme, 5);
  // The step with the flags was taken by the undo before, so this one reaches the theme step. The
  // redo below brings back the theme step alone and leaves the other in the redo tail.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(editor->mapTheme, 3);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(editor->mapTheme, 5);
  EXPECT_EQ(Check(), "");
}

// Snapshot steps: what they do beside the snapshot itself.
struct SnapshotCase {
  const char* name;
  int code;
  // Layout runs expected for one undo or one redo of the step.
  int layoutRuns;
  bool applySiblings;
};

class SnapshotSteps : public UndoNodesTest, public ::testing::WithParamInterface<SnapshotCase> {};

// The frame and colour schema steps expect no layout, the others one. Applying the snapshot to the
// siblings as well still has to end in a single run, not one for each node.
const SnapshotCase kSnapshotSteps[] = {
    {"Shape", 7039, 1, false},    {"Frame", 7042, 0, false},
    {"Spacing", 7051, 1, false},  {"Fonts", 7052, 1, false},
    {"SiblingFonts", 7052, 1, true}, {"LayoutSchema", 3007, 1, false},
    {"ColourSchema", 3008, 0, false},
};

TEST_P(SnapshotSteps, RunTheLayoutWhereTheStepMovesNodes) {
  const SnapshotCase& c = GetParam();
  BuildMap();
  // Builds a new tag at each call, so the undo and the redo record are separate objects.
  auto tag = [&] {
    auto* t = new RXMLTag(u"RGUIVevoMapNode");
    t->SetAttributeBool(u"bApplySiblings", c.applySiblings);
    t->SetAttributeInt(u"iConnectionChanged", 7);
    // More child tags than siblings: the extra ones are skipped.
    for (int i = 0; i < 5; ++i) t->AddNewChild(u"RGUIVevoMapNode");
    return t;
  };
  editor->AddChanged(a1, c.code, tag(), tag(), false);
  // BuildMap has already run the layout, so counting starts again here.
  gLayoutRuns = 0;
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(gLayoutRuns, c.layoutRuns);
  ASSERT_TRUE(editor->Redo());
  // The counter is not reset between undo and redo, hence twice the figure for one step.
  EXPECT_EQ(gLayoutRuns, 2 * c.layoutRuns);
  EXPECT_EQ(Check(), "");
  // Without a snapshot the step does nothing.
  editor->AddChanged(a1, c.code, new RBool(true), nullptr, false);
  gLayoutRuns = 0;
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(gLayoutRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapshotSteps, ::testing::ValuesIn(kSnapshotSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that records the snapshots it is given.
class RecordingLine : public RGUIVevoMapConnection {
 public:
  RecordingLine() : RGUIVevoMapConnection(true) {}
  // Notes the tag and changes nothing. The pointers serve for comparison and are good only as long
  // as the history keeps the step with its tags.
  bool RestoreStyleSnapshot(const RXMLTag* tag) override {
    restored.push_back(tag);
    return true;
  }
  std::vector<const RXMLTag*> restored;
};

TEST_F(UndoNodesTest, SnapshotListsSkipIndexesOutsideTheCanvasAndControlsOfAnotherKind) {
  BuildMap();
  // Put together by hand because the line has to be a RecordingLine. It needs its editor and both
  // ends set before A2 takes it in.
  auto* link = new RecordingLine();
  link->bIsCrossLink = true;
  link->SetEditor(editor);
  link->origin = a2;
  link->target = b0;
  a2->AddCrossLink(link);
  editor->OrderCanvasChildren();
  // Read after the sorting, since the list entries name their controls by position on the canvas.
  const int linkAt = canvas->GetChildIndex(link);
  const int nodeAt = canvas->GetChildIndex(a1);
  const int count = canvas->GetChildCount();
  for (const int code : {7055, 7056, 7057}) {
    SCOPED_TRACE(code);
    auto* list = new RXMLTag(u"List");
    auto entry = [&](const std::u16string& name, int index, bool withIndex = true) {
      RXMLTag* e = list->AddNewChild(name);
      if (withIndex) e->SetAttributeInt(u"ControlIndex", index);
      return e;
    };
    RXMLTag* lineEntry = entry(u"RGUIVevoMapConnection", linkAt);
    // A node's tag name on the line's position tells the codes apart: 7055 goes by the name and
    // passes it over, 7057 goes by the control found there and restores it.
    RXMLTag* otherName = entry(u"RGUIVevoMapNode", linkAt);
    // The first index past the last child, followed by one far outside, a negative one, an entry
    // without an index and a line entry that points at a node. None of them may reach the line.
    entry(u"RGUIVevoMapConnection", count);
    entry(u"RGUIVevoMapConnection", count + 40);
    entry(u"RGUIVevoMapConnection", -3);
    entry(u"RGUIVevoMapConnection", 0, false);
    entry(u"RGUIVevoMapConnection", nodeAt);
    RXMLTag* nodeEntry = entry(u"RGUIVevoMapNode", nodeAt);
    nodeEntry->SetAttributeBool(u"ApplyingNodeColor", true);
    // Adding the next step drops the undone one together with its tags, so pointers noted in the
    // last round must not be left in the list.
    link->restored.clear();
    editor->bRelayoutRequested = false;
    gLayoutRuns = 0;
    editor->AddChanged(editor, code, list, nullptr, false);
    ASSERT_TRUE(editor->Undo());
    // Stays empty for 7056, which must not touch the line at all. Comparing tag pointers checks
    // which entries were used and in what order.
    std::vector<const RXMLTag*> expected;
    if (code == 7055) expected = {lineEntry};
    if (code == 7057) expected = {lineEntry, otherName};
    EXPECT_EQ(link->restored, expected);
    // The listed node is laid out where its fonts or style come back.
    EXPECT_EQ(gLayoutRuns, code == 7057 ? 0 : 1);
    // A line's style moves no node: only the node steps ask for a layout.
    EXPECT_EQ(editor->bRelayoutRequested, code != 7057);
    EXPECT_EQ(Check(), "");
  }
}

// ---- Cross-links ----

TEST_F(UndoNodesTest, ACrossLinkDrawnOrDeletedComesAndGoesWithItsMaps) {
  for (const int code : {7046, 7047}) {
    SCOPED_TRACE(code);
    BuildMap();
    // Stays in place throughout at index 0, ahead of the link under test, to show that taking the
    // other one out and in does not disturb it.
    RGUIVevoMapConnection* first = AddCrossLink(a0, b0);
    RGUIVevoMapConnection* link = AddCrossLink(a0, a2);
    editor->OrderCanvasChildren();
    if (code == 7046) {
      editor->AddCreated(link, 0, 7046, nullptr, nullptr, false);
    } else {
      // Leaves the link alive but registered with neither end, which is the state in which the
      // history takes it over.
      a0->RemoveCrossLink(link);
      editor->AddDeleted(link, 0, 7047, nullptr, nullptr, false);
    }
    const bool presentAfterStep = code == 7046;
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(editor->Undo());
      // After an undo the presence is the opposite of that after the step: a drawn link is gone, a
      // deleted one is back. Both ends and the canvas have to agree.
      EXPECT_EQ(a0->crossLinkIndexes.count(link) > 0, !presentAfterStep);
      EXPECT_EQ(a2->incomingCrossLinks.count(link) > 0, !presentAfterStep);
      EXPECT_EQ(canvas->HasChild(link), !presentAfterStep);
      EXPECT_EQ(a0->crossLinks.at(0), first);
      EXPECT_EQ(CheckTree(), "");
      ASSERT_TRUE(editor->Redo());
      EXPECT_EQ(a0->crossLinkIndexes.count(link) > 0, presentAfterStep);
      EXPECT_EQ(canvas->HasChild(link), presentAfterStep);
      EXPECT_EQ(CheckTree(), "");
    }
    // After the last redo a drawn link belongs to the map and a deleted one to the history. Clear
    // releases the second kind and RemoveAllNodes takes the rest, so the next code starts from an
    // empty editor.
    editor->Clear();
    DeleteQueuedControls();
    editor->RemoveAllNodes();
    DeleteQueuedControls();
  }
}

TEST_F(UndoNodesTest, DeletingACrossLinkRenumbersTheLaterOnes) {
  BuildMap();
  RGUIVevoMapConnection* first = AddCrossLink(a1, b0);
  RGUIVevoMapConnection* second = AddCrossLink(a1, a00);
  RGUIVevoMapConnection* third = AddCrossLink(a1, b);
  // A deletion for good, without a history step: the link leaves the canvas at once and is freed
  // when the queue is worked off.
  RGUIVevoMapNode::DeleteCrossLink(a1, second);
  EXPECT_FALSE(canvas->HasChild(second));
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(second));
  // first keeps 0 and third moves from 2 to 1, so the indexes stay without a gap.
  EXPECT_EQ(*a1->crossLinks, (RFlatMap<int, RGUIVevoMapConnection*>{{0, first}, {1, third}}));
  EXPECT_FALSE(a00->incomingCrossLinks.count(second));
  EXPECT_EQ(CheckTree(), "");
  // Not one of the node's: nothing.
  RGUIVevoMapNode::DeleteCrossLink(a0, first);
  EXPECT_TRUE(IsControlLive(first));
  EXPECT_EQ(CheckTree(), "");
}

// ---- Releases and the final destruction ----

TEST_F(UndoNodesTest, ReleasingANodeOffTheCanvasOnlyQueuesItsBranch) {
  BuildMap();
  // Comes from outside the branch, yet has to end with it, because its target does.
  RGUIVevoMapConnection* into = AddCrossLink(b0, a00);
  editor->DeleteNode(a0);
  const uint32_t count = editor->uNodeCount;
  const std::string tree = Tree();
  // Called directly, the way the history would on dropping the step. DeleteNode has already taken
  // the branch out of the count and the tree, so a second removal here would make both wrong.
  a0->OnHistoryRelease();
  EXPECT_EQ(editor->uNodeCount, count);
  EXPECT_EQ(Tree(), tree);
  // The release only queues, and the objects live on until the queue is worked off.
  EXPECT_TRUE(IsControlLive(a0));
  EXPECT_GT(GetPendingDeletionCount(), 0u);
  // Deleting a control may queue further ones, so the queue is worked off in several passes. The
  // limit of 8 keeps a queue that does not drain from hanging the test.
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  for (const RGUIControl* gone : std::initializer_list<const RGUIControl*>{a0, a00, a01, into})
    EXPECT_FALSE(IsControlLive(gone));
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(UndoNodesTest, ReleasingANodeStillOnTheCanvasDestroysItsBranchOutOfTheTree) {
  BuildMap();
  // One link leaves the branch, one enters it and one does not touch it. The first two must go
  // with A0 and be unregistered at their surviving ends, the third must stay.
  RGUIVevoMapConnection* out = AddCrossLink(a00, b0);
  RGUIVevoMapConnection* in = AddCrossLink(b, a01);
  RGUIVevoMapConnection* kept = AddCrossLink(b, a2);
  a0->OnHistoryRelease();
  // Of 8 nodes A0, A00 and A01 go. Here the release itself has to lower the count, since no
  // DeleteNode came before it.
  EXPECT_EQ(editor->uNodeCount, 5u);
  EXPECT_EQ(Tree(), "A\n A1\n A2\nB\n B0\n");
  // On B the link into the branch had index 0 and kept had 1; with the first one gone kept moves
  // to 0.
  EXPECT_EQ(*b->crossLinks, (RFlatMap<int, RGUIVevoMapConnection*>{{0, kept}}));
  EXPECT_TRUE(b0->incomingCrossLinks.empty());
  EXPECT_EQ(CheckTree(), "");
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  for (const RGUIControl* gone : std::initializer_list<const RGUIControl*>{a0, a00, a01, out, in})
    EXPECT_FALSE(IsControlLive(gone));
  EXPECT_TRUE(IsControlLive(kept));
}

TEST_F(UndoNodesTest, ReleasingLinesAndContentWrappers) {
  BuildMap();
  // A cross-link still registered leaves its maps before it goes.
  RGUIVevoMapConnection* registered = AddCrossLink(a1, b0);
  // The link is still known to both ends when it is released, so it has to be unregistered there
  // as well as deleted, or the ends would keep pointers to a freed line.
  registered->OnHistoryRelease();
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(registered));
  EXPECT_TRUE(a1->crossLinks.empty());
  EXPECT_TRUE(b0->incomingCrossLinks.empty());
  // A removed one is queued.
  RGUIVevoMapConnection* removed = AddCrossLink(a1, b0);
  a1->RemoveCrossLink(removed);
  removed->OnHistoryRelease();
  EXPECT_TRUE(IsControlLive(removed));
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(removed));
  // A line to a sub-node is never the history's to end.
  RGUIVevoMapConnection* line = a1->GetParentConnection();
  line->OnHistoryRelease();
  DeleteQueuedControls();
  EXPECT_TRUE(IsControlLive(line));
  EXPECT_EQ(CheckTree(), "");

  // A wrapper still in its node leaves with its deletion; a detached one
  // is queued.
  a1->SetTitleText(u"one", nullptr);
  a2->SetTitleText(u"two", nullptr);
  // The wrapper is the parent of the title's text control. Both wrappers are fetched before the
  // detaching, while they can still be reached through their nodes.
  auto* inNode = static_cast<RGUIVevoMapNodeChild*>(a1->GetNodeTitleControl()->GetParent());
  auto* detached = static_cast<RGUIVevoMapNodeChild*>(a2->GetNodeTitleControl()->GetParent());
  detached->DetachFromNode();
  inNode->OnHistoryRelease();
  detached->OnHistoryRelease();
  EXPECT_TRUE(IsControlLive(detached));
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(inNode));
  EXPECT_FALSE(IsControlLive(detached));
  // The node must forget its title together with the wrapper and not keep a pointer to the deleted
  // control.
  EXPECT_EQ(a1->GetNodeTitleControl(), nullptr);
}

TEST_F(UndoNodesTest, ADroppedCreationReleasesTheUndoneBranch) {
  BuildMap();
  extra = AddSub(a2);
  extra2 = AddSub(extra);
  editor->OrderCanvasChildren();
  // Names the top of the new branch alone; X0 depends on being released along with X.
  editor->AddCreated(extra, 0, 7034, nullptr, nullptr, false);
  ASSERT_TRUE(editor->Undo());
  // Read after the undo, which has already taken X and X0 out of the count. Dropping the step must
  // not subtract them a second time.
  const uint32_t count = editor->uNodeCount;
  // A new step drops the undone creation.
  editor->AddChanged(a1, 7049, new RBool(true), new RBool(false), false);
  EXPECT_EQ(editor->uNodeCount, count);
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(extra));
  EXPECT_FALSE(IsControlLive(extra2));
  EXPECT_EQ(Check(), "");
}

}  // namespace
