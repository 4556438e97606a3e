/*
 * Drives the structural edits of the map editor (deleting, duplicating, reordering,
 * multi-selection) on small hand-made trees and on one map of a thousand nodes. Most edits go
 * through ExpectUndoRedo, which runs the edit once, undoes it and redoes it, comparing the map and
 * checking the tree at each stage. It returns with the edit redone, so the checks after it see the
 * edited map, and one more Undo brings the old state back. The tables run their cases on one
 * shared editor, so each case removes its nodes before the next begins.
 */
#include <memory>

#include <deque>
#include <random>

#include "gui/widgets/RGUIToolBar.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"
#include "StructureTestSupport.h"

namespace {

using Edits = RVevoMapStructuralEdits;

class StructuralEditsTest : public StructureTest {};

// The snapshot comes back as a raw pointer that this helper takes over and frees; only its text is
// kept, so layouts taken at different times can be compared after the tree has changed.
std::u16string LayoutOf(RGUIVevoMapNode* node) {
  std::unique_ptr<RXMLTag> tag(RGUIVevoMapNode::StoreLayoutSnapshot(node, true, false));
  return tag->ToString(true, false);
}

// The distance out to the left is bx + bw, to the right 200 - bx, down 200 - by and up by + bh.
// For B at (10, 60) these are 110, 190, 140 and 160, so B goes left to x = 0 - 100 = -100. The
// ties fix the order of choice: left wins when all four are equal, and down wins over up.
TEST_F(StructuralEditsTest, MovesANewTreeClearByTheShortestWayTiesInOrder) {
  // A at (0, 0) 200 x 200; B of 100 x 100 placed so that one of the four
  // ways out is shortest, or two tie.
  struct Case {
    const char* name;
    float bx, by, bw, bh;
    float wantX, wantY;
  };
  const Case cases[] = {
      {"left is shortest", 10, 60, 100, 100, -100, 60},   // left 110, right 190
      {"right is shortest", 150, 60, 100, 100, 200, 60},  // right 50
      {"down is shortest", 60, 170, 100, 100, 60, 200},   // down 30
      {"up is shortest", 60, -80, 100, 100, 60, -100},    // up 20
      {"all four tie", 50, 50, 100, 100, -100, 50},       // 150 each way
      {"down and up tie", 0, 50, 200, 100, 0, 200},       // 150 each, sides 200
      {"apart, nothing moves", 400, 0, 100, 100, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* a = Node(0, 0, 200, 200);
    RGUIVevoMapNode* b = Node(c.bx, c.by, c.bw, c.bh);
    Edits::MoveNodeClearOfSubtree(editor, a, b, b);
    // The target position is read, so the result does not depend on any frames having run.
    EXPECT_FLOAT_EQ(b->GetTargetX(), c.wantX);
    EXPECT_FLOAT_EQ(b->GetTargetY(), c.wantY);
    // The next case puts its own A at the same place, so both nodes have to go first.
    editor->DeleteNode(a);
    editor->DeleteNode(b);
  }
}

TEST_F(StructuralEditsTest, ADeletedParentLineLeavesTwoTreesLaidOutLikeTheOld) {
  struct Case {
    const char* name;
    int type;
    int direction;
  };
  const Case cases[] = {{"tree layout", 1, 4}, {"list layout", 3, 2}, {"free-form", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* root = Tree(100, 100, 3, c.type, c.direction);
    RGUIVevoMapNode* target = root->GetSubNode(1);
    // Gives the middle sub-node a child, so that a whole branch is cut loose and not a single
    // leaf.
    Titled(u"Below", target);
    RelayoutFromTop(root);
    RGUIVevoMapConnection* line = target->GetParentConnection();
    // Counts every child of the canvas, nodes as well as lines. After the edit it must be exactly
    // one less: the line goes, while the nodes of the cut branch stay on the canvas.
    const size_t lines = editor->GetCanvas()->GetChildCount();
    ExpectUndoRedo([&] { EXPECT_TRUE(Edits::DeleteConnection(editor, line, false)); });
    EXPECT_EQ(editor->GetTopLevelNodes().size(), 2u);
    EXPECT_EQ(target->GetParentNode(), nullptr);
    EXPECT_EQ(root->GetSubNodeCount(), 2);
    // The cut node is now the top of its own tree and has to keep the layout type and direction it
    // had under its parent.
    EXPECT_EQ(target->eSubNodeLayout, c.type);
    EXPECT_EQ(target->eSubNodeLayoutDirection, c.direction);
    EXPECT_EQ(editor->GetCanvas()->GetChildCount(), lines - 1);
    const RRectF a = RVevoMapLayout::GetSubtreeBounds(root);
    const RRectF b = RVevoMapLayout::GetSubtreeBounds(target);
    // True when the two trees are apart on at least one side; touching edges count as apart.
    EXPECT_TRUE(b.right <= a.left || b.left >= a.right || b.top >= a.bottom ||
                b.bottom <= a.top);
    // Undone, the same line joins the node again.
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(target->GetParentConnection(), line);
    EXPECT_EQ(target->GetIndexUnderParent(), 1);
    // The next case expects exactly two top-level nodes, which holds only if it starts from an
    // empty map.
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(StructuralEditsTest, ADeletedCrossLinkComesBackOnUndo) {
  RGUIVevoMapNode* root = Tree(100, 100, 2, 1, 4);
  auto* link = new RGUIVevoMapConnection(true);
  link->bIsCrossLink = true;
  link->SetEditor(editor);
  // Both ends are set before the link is added. After the undo CheckTree wants the link numbered
  // at its origin, present in its target's incoming set and on the canvas.
  link->origin = root->GetSubNode(0);
  link->target = root->GetSubNode(1);
  root->GetSubNode(0)->AddCrossLink(link);
  ExpectUndoRedo([&] { EXPECT_TRUE(Edits::DeleteConnection(editor, link, false)); });
  EXPECT_EQ(editor->LastChangeCode(), 7047);
  EXPECT_TRUE(root->GetSubNode(0)->crossLinks.empty());
  // A missing line is refused with false.
  EXPECT_FALSE(Edits::DeleteConnection(editor, nullptr, false));
}

// Records what a node deletion hands the history.
class RecordingEditor : public RGUIVevoMapEditor {
 public:
  using RGUIVevoMapEditor::RGUIVevoMapEditor;
  void AddDeleted(RUndoRedoObject* object, int value, int code, RUndoRedoData* undoData,
                  RUndoRedoData* redoData, bool grouped) override {
    lastCode = code;
    // A failed cast, or no undo data at all, gives -1, which no expected count can match. The
    // count is taken before the call is passed on to the base class, and each deletion overwrites
    // the one before.
    auto* layout = dynamic_cast<RVevoMapBranchLayoutInfo*>(undoData);
    recordedNodes = layout ? static_cast<int>(layout->GetNodeCount()) : -1;
    RGUIVevoMapEditor::AddDeleted(object, value, code, undoData, redoData, grouped);
  }
  int lastCode = 0;
  int recordedNodes = 0;
};

TEST_F(StructuralEditsTest, ADeletedNodeRecordsItsParentAndBranchAndUndoesExactly) {
  // Node deletions are recorded by the branch that leaves and its parent,
  // yet undo and redo give every layout value that a snapshot of the whole
  // tree would give back.
  auto* recording = new RecordingEditor(nullptr, true, true);
  root->AddChild(recording);
  recording->SetVisible(true);
  recording->SetSize(kWidth, kHeight);
  recording->EnterEditMode();
  recording->Enable();
  // TearDown clears only the editor that the fixture points to at the end, so the first one is
  // cleared here, before the pointer moves on.
  editor->Clear();
  editor = recording;
  // Editor and canvas have to change together: Settle walks the canvas pointer, while CheckTree
  // asks the editor for its canvas.
  canvas = recording->GetCanvas();
  // An undone branch may return to another place in the canvas order, so the maps are compared as
  // trees and not as written XML.
  byTrees = true;
  RGUIVevoMapNode* top = Tree(100, 100, 4, 1, 4);
  RGUIVevoMapNode* branch = top->GetSubNode(2);
  Titled(u"Below", branch);
  // This goes under "Below", not beside it, so the branch is three levels deep: the node itself,
  // "Below" and "Further below".
  Titled(u"Further below", branch->GetSubNode(0));
  for (int i = 0; i < 4; ++i) Titled(u"Leaf", top->GetSubNode(0));
  RelayoutFromTop(top);
  Settle();
  const std::u16string layoutBefore = LayoutOf(top);
  std::u16string layoutAfter;
  ExpectUndoRedo([&] {
    EXPECT_TRUE(Edits::DeleteSelectedNode(editor, branch, false));
    Settle();
    // Taken inside the edit, after the first deletion and before the undo, so that the layout
    // after the redo can be compared with it.
    layoutAfter = LayoutOf(top);
  });
  EXPECT_EQ(recording->lastCode, 7035);
  // The parent and the three nodes of the branch, not the fourteen of the
  // tree.
  EXPECT_EQ(recording->recordedNodes, 4);
  EXPECT_EQ(LayoutOf(top), layoutAfter);
  ASSERT_TRUE(editor->Undo());
  Settle();
  EXPECT_EQ(LayoutOf(top), layoutBefore);

  // A top-level node: its own branch alone.
  RGUIVevoMapNode* single = Node(600, 500, 100, 50);
  single->SetTitleText(u"Alone", nullptr);
  ExpectUndoRedo([&] { EXPECT_TRUE(Edits::DeleteSelectedNode(editor, single, false)); });
  EXPECT_EQ(recording->recordedNodes, 1);
  EXPECT_FALSE(Edits::DeleteSelectedNode(editor, nullptr, false));
}

TEST_F(StructuralEditsTest, DeletingTheSelectedNodeByDefault) {
  RGUIVevoMapNode* top = Tree(100, 100, 2, 1, 4);
  RGUIVevoMapNode* sub = top->GetSubNode(0);
  Select(sub);
  // Without a node given, the edit falls back on the selected one, which is why the sub-node is
  // selected first.
  editor->DeleteSelectedNode(nullptr);
  EXPECT_EQ(top->GetSubNodeCount(), 1);
  EXPECT_EQ(editor->pSelectedNode, nullptr);
  EXPECT_TRUE(editor->IsModified());
  EXPECT_EQ(CheckTree(editor), "");
}

TEST_F(StructuralEditsTest, ADuplicateCountsItsNodesAndUndoes) {
  struct Case {
    const char* name;
    bool withSubNodes;
    bool topLevel;
    uint32_t added;
  };
  // Each tree has six nodes: the top, three sub-nodes and two below the middle one. Copying the
  // middle node with its branch adds 1 + 2 = 3, copying it alone adds 1, and copying the top with
  // everything adds 6.
  const Case cases[] = {{"sub-node with its branch", true, false, 3},
                        {"sub-node alone", false, false, 1},
                        {"top-level with its branch", true, true, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = Tree(100, 100, 3, 1, 4);
    RGUIVevoMapNode* sub = top->GetSubNode(1);
    Titled(u"First", sub);
    Titled(u"Second", sub);
    RGUIVevoMapNode* source = c.topLevel ? top : sub;
    const uint32_t count = editor->uNodeCount;
    ExpectUndoRedo([&] { Edits::DuplicateNode(editor, source, c.withSubNodes); });
    EXPECT_EQ(editor->LastChangeCode(), 7036);
    EXPECT_EQ(editor->uNodeCount, count + c.added);
    if (!c.topLevel) {
      // The copy joins the parent of its source, so three sub-nodes become four.
      EXPECT_EQ(top->GetSubNodeCount(), 4);
    }
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(StructuralEditsTest, NodeOrderMovesAmongSiblingsWithOneStep) {
  struct Case {
    const char* name;
    int index;
    bool up;
    int wantIndex;
    int layout;
    bool message;
  };
  // The first node cannot go up nor the last one down, so there the wanted index equals the
  // starting one. The message is expected only under the free-form parent.
  const Case cases[] = {
      {"first up", 0, true, 0, 1, false},
      {"last down", 2, false, 2, 1, false},
      {"middle up under a tree", 1, true, 0, 1, false},
      {"middle down under a tree", 1, false, 2, 1, false},
      {"up under a free-form node", 2, true, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = Tree(100, 100, 3, c.layout, c.layout ? 4 : 0);
    RGUIVevoMapNode* node = top->GetSubNode(c.index);
    RGUIVevoMapConnection* line = node->GetParentConnection();
    const int steps = editor->GetCount();
    bool shown = false;
    auto edit = [&] {
      if (c.up)
        Edits::ChangeNodeOrderUp(editor, node);
      else
        Edits::ChangeNodeOrderDown(editor, node);
      const std::vector<RGUIActionBar*> bars = OpenBars();
      // Read right after the edit, before the frames that ExpectUndoRedo runs can hide the bar.
      shown = !bars.empty() && BarText(bars.back()) == u"Node order changed.";
    };
    // A move past either end must leave no trace: the same map and no new history step.
    if (c.wantIndex == c.index) {
      const std::string before = Map();
      edit();
      EXPECT_EQ(Map(), before);
      EXPECT_EQ(editor->GetCount(), steps);
    } else {
      ExpectUndoRedo(edit);
      EXPECT_EQ(editor->GetCount(), steps + 1);
      EXPECT_EQ(editor->LastChangeCode(), 7045);
    }
    EXPECT_EQ(shown, c.message);
    EXPECT_EQ(node->GetIndexUnderParent(), c.wantIndex);
    // The line travels with its node; it is not replaced by a new one.
    EXPECT_EQ(node->GetParentConnection(), line);
    // A bar left open would be taken for the next case's message.
    CloseAllActionBars();
    Frames(2);
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(StructuralEditsTest, TopLevelNodesChangeOrderOnTheCanvas) {
  RGUIVevoMapNode* first = Tree(100, 100, 1, 1, 4);
  RGUIVevoMapNode* second = Tree(100, 400, 1, 1, 4);
  // Already the first, so nothing changes; the two calls after it swap the nodes and swap them
  // back.
  Edits::ChangeNodeOrderUp(editor, first);
  EXPECT_EQ(editor->GetTopLevelNodesInOrder(), (std::vector<RGUIVevoMapNode*>{first, second}));
  Edits::ChangeNodeOrderDown(editor, first);
  EXPECT_EQ(editor->GetTopLevelNodesInOrder(), (std::vector<RGUIVevoMapNode*>{second, first}));
  EXPECT_EQ(CheckTree(editor), "");
  Edits::ChangeNodeOrderUp(editor, first);
  EXPECT_EQ(editor->GetTopLevelNodesInOrder(), (std::vector<RGUIVevoMapNode*>{first, second}));
  EXPECT_TRUE(OpenBars().empty());
}

TEST_F(StructuralEditsTest, ADeletedContentItemComesBackWhereItWas) {
  RGUIVevoMapNode* top = Tree(100, 100, 1, 1, 4);
  RGUIVevoMapNode* node = top->GetSubNode(0);
  node->SetTitleText(u"Title", nullptr);
  auto* box = new RGUIEditTextMultiline(true);
  box->SetText(u"Body text");
  RGUIVevoMapNodeChild* body = RVevoMapNodeGeometry::InsertContentChild(node, box, true);
  ASSERT_NE(body, nullptr);
  auto* note = new RGUIEditTextMultiline(true);
  note->SetText(u"Outside");
  RGUIVevoMapNodeChild* outside = RVevoMapNodeGeometry::InsertContentChild(node, note, false);
  ASSERT_NE(outside, nullptr);
  Settle();
  // Each round ends with an undo, so the second item is deleted from a node that has both again.
  for (RGUIVevoMapNodeChild* item : {body, outside}) {
    SCOPED_TRACE(item == body ? "inside" : "attached outside");
    const int index = node->GetChildIndex(item);
    const int placement = item->parentRelationship;
    // Being edited: the edit ends first.
    item->GetContent()->SetActivated(true, nullptr, true, true);
    ExpectUndoRedo([&] { Edits::DeleteContentChild(editor, item, false); });
    EXPECT_EQ(editor->LastChangeCode(), 7013);
    // Holds after the redo too, so a redone deletion does not leave the item in editing.
    EXPECT_FALSE(item->GetContent()->bActivated);
    EXPECT_EQ(node->GetChildIndex(item), -1);
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(node->GetChildIndex(item), index);
    EXPECT_EQ(item->parentRelationship, placement);
  }
}

// A map shaped as the benchmarks' generated one, of 1,000 nodes (tests may
// not use the benchmark headers): 3 to 7 sub-nodes per node breadth first,
// a title on every node and a cross-link every 50 nodes, in an editor
// without screen.
struct BigMap {
  static constexpr size_t kNodes = 1000;
  BigMap() {
    // The fixed seed gives the same map on every run.
    std::mt19937 random(1);
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    nodes.push_back(editor->AddTopLevelNode(new RGUIVevoMapNode(true), false));
    nodes[0]->SetTitleText(u"Node 0", nullptr);
    std::deque<RGUIVevoMapNode*> open{nodes[0]};
    while (nodes.size() < kNodes && !open.empty()) {
      RGUIVevoMapNode* parent = open.front();
      open.pop_front();
      // The remainder is 0 to 4, hence 3 to 7 sub-nodes. The inner loop also checks the total, so
      // the last parent may get fewer and the map stops at exactly 1,000.
      const int children = 3 + static_cast<int>(random() % 5);
      for (int i = 0; i < children && nodes.size() < kNodes; ++i) {
        auto* node = editor->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1);
        // The size before the node is added is the index it will get, so "Node 30" is nodes[30].
        node->SetTitleText(u"Node " + RStringUtils::ToUTF16(std::to_string(nodes.size())),
                           nullptr);
        nodes.push_back(node);
        open.push_back(node);
        if (nodes.size() % 50 == 0) {
          auto* link = new RGUIVevoMapConnection(true);
          link->bIsCrossLink = true;
          link->SetEditor(editor);
          link->origin = node;
          // Drawn from the nodes made so far, the new one included, so the target already exists.
          link->target = nodes[random() % nodes.size()];
          node->AddCrossLink(link);
        }
      }
    }
    editor->OrderCanvasChildren();
  }
  ~BigMap() { delete editor; }
  RGUIVevoMapEditor* editor = nullptr;
  std::vector<RGUIVevoMapNode*> nodes;
};

TEST_F(StructuralEditsTest, UndoAndRedoOnAThousandNodeMap) {
  BigMap map;
  RGUIVevoMapEditor* big = map.editor;
  // The fixture's SetUp enables only its own editor.
  big->Enable();
  auto xml = [&] {
    const std::string path = TestEnv::MakeTempDir("big") + "/Content.xml";
    EXPECT_TRUE(WriteMapContent(big, RStringUtils::ToUTF16(path), nullptr));
    return TestEnv::ReadBytes(path);
  };
  // A branch of several levels in the middle of the map.
  RGUIVevoMapNode* branch = map.nodes[30];
  ASSERT_GT(branch->GetSubNodeCount(), 0);
  const std::string before = xml();
  EXPECT_TRUE(Edits::DeleteSelectedNode(big, branch, false));
  // At least two nodes must be gone, so the deletion took a branch: 998 left passes, 999 does not.
  EXPECT_EQ(big->uNodeCount + 1 < map.nodes.size(), true);
  const std::string after = xml();
  EXPECT_NE(after, before);
  ASSERT_TRUE(big->Undo());
  // Compared as a plain truth value, since a failing EXPECT_EQ would print both maps in full. The
  // written file is compared whole here, line rectangles and canvas order included.
  EXPECT_TRUE(xml() == before);
  ASSERT_TRUE(big->Redo());
  EXPECT_TRUE(xml() == after);
  big->Clear();
}

TEST_F(StructuralEditsTest, LeavingTellsTheReceiverAndHides) {
  editor->ShowEditor(95, 96, 97, receiver);
  ASSERT_TRUE(editor->bEditorShown.load());
  // Drops whatever showing the editor sent, so that only the message from leaving is counted.
  receiver->received.clear();
  editor->LeaveEditor();
  EXPECT_FALSE(editor->bEditorShown.load());
  EXPECT_FALSE(editor->IsShown());
  // The message waits in the queue until it is delivered here. Its id is 95, the first of the
  // three numbers given to ShowEditor.
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver->received.size(), 1u);
  EXPECT_EQ(receiver->received[0].id, 95);
}

TEST_F(StructuralEditsTest, MultiSelectionKeepsOneEntryAndEndsTheMode) {
  RGUIVevoMapNode* node = Node(100, 100, 100, 50);
  Edits::AddToMultiSelection(editor, node);
  // The second add and the null one must leave the set with its single entry.
  Edits::AddToMultiSelection(editor, node);
  Edits::AddToMultiSelection(editor, nullptr);
  EXPECT_EQ(editor->multiSelection, (std::set<RGUIControl*>{node}));

  // Not in the mode: nothing happens.
  Edits::EndMultiSelectEditing(editor);
  EXPECT_FALSE(editor->bBulkEditMode);
  editor->bBulkEditMode = true;
  // A count and a selection are set up so that ending the mode has something to reset.
  editor->iMultiSelectChanges = 3;
  Select(node);
  Edits::EndMultiSelectEditing(editor);
  EXPECT_FALSE(editor->bBulkEditMode);
  EXPECT_EQ(editor->iMultiSelectChanges, 0);
  EXPECT_EQ(editor->pSelectedNode, nullptr);
  EXPECT_FALSE(editor->pMultiSelectToolBar->bVisible);
}

}  // namespace
