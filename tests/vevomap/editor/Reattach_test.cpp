/*
 * Checks moving a node with its branch to another parent, to another place under the same parent,
 * or out to become a root, and the history that takes such a move back. Each test builds trees,
 * calls the reattach or deletion directly, and compares the map, the step count and the change
 * code with what went before. ExpectUndoRedo runs the move and leaves it in force, so the checks
 * after it see the moved state. A refused move must leave map, history and modified flag alone and
 * only tell the user why.
 */
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/editor/RVevoMapReattach.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"
#include "StructureTestSupport.h"

namespace {

using Reattach = RVevoMapReattach;

class ReattachTest : public StructureTest {
 public:
  // The bar shows a button that sends the command to the editor.
  bool HasButton(const RGUIActionBar* bar, int command) const {
    // Slots without a button are null and are skipped. The receiver counts too: a button with the
    // right command but another target would not reach the editor.
    for (const RGUIButton* button : bar->pButtons) {
      if (button && button->bVisible && button->iCommandId == command &&
          button->commandReceiver == editor)
        return true;
    }
    return false;
  }
};

TEST_F(ReattachTest, ADropOntoItsOwnBranchIsRefused) {
  struct Case {
    const char* name;
    bool noOffer;
    bool buttons;
  };
  // The flag alone decides between a message with two choices and the bare message; the refusal is
  // the same.
  const Case cases[] = {{"dropped on the canvas", false, true}, {"from the outline", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = Tree(100, 100, 2, 1, 4);
    RGUIVevoMapNode* node = top->GetSubNode(0);
    RGUIVevoMapNode* child = Titled(u"Child", node);
    Settle();
    // The child is selected first so that the highlight can be seen to move to the dragged node
    // when the choices are offered.
    Select(child);
    const std::string before = Map();
    const int steps = editor->GetCount();
    // Building the tree may have marked the map as modified, so the flag is cleared just before
    // the call.
    editor->bModified.exchange(0);
    EXPECT_FALSE(Reattach::ReattachNode(editor, node, child, nullptr, true, -1, true, c.noOffer,
                                        false));
    EXPECT_EQ(Map(), before);
    EXPECT_EQ(editor->GetCount(), steps);
    EXPECT_FALSE(editor->IsModified());
    const std::vector<RGUIActionBar*> bars = OpenBars();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(BarText(bars[0]),
              u"You cannot attach a node to a child of that node. Please select another node.");
    EXPECT_EQ(HasButton(bars[0], 6046), c.buttons);
    EXPECT_EQ(HasButton(bars[0], 6045), c.buttons);
    if (c.buttons) {
      EXPECT_EQ(std::u16string(bars[0]->pButtons[0]->GetText()), u"Cancel");
      EXPECT_EQ(std::u16string(bars[0]->pButtons[1]->GetText()), u"Make Root");
      EXPECT_FALSE(child->bHighlighted);
      EXPECT_TRUE(node->bHighlighted);
    }
    // Onto itself: nothing at all.
    EXPECT_FALSE(Reattach::ReattachNode(editor, node, node, nullptr, true, -1, true, false,
                                        false));
    // The next case expects exactly one open bar, so this one has to be gone. The history is
    // cleared before the nodes are removed.
    CloseAllActionBars();
    Frames(2);
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

// A null new parent makes the node a root. Layout 3 and direction 2, given to the whole tree, must
// be written to the node itself, since it no longer has a parent tree to follow, and it becomes
// the root of its own layout.
TEST_F(ReattachTest, MadeARootTheNodeKeepsItsOldTreesLayout) {
  RGUIVevoMapNode* top = Tree(100, 100, 3, 3, 2);
  RGUIVevoMapNode* node = top->GetSubNode(1);
  Titled(u"Below", node);
  RelayoutFromTop(top);
  ExpectUndoRedo([&] {
    EXPECT_TRUE(
        Reattach::ReattachNode(editor, node, nullptr, nullptr, false, -1, true, false, false));
  });
  EXPECT_EQ(editor->LastChangeCode(), 7045);
  EXPECT_EQ(node->GetParentNode(), nullptr);
  EXPECT_TRUE(editor->GetTopLevelNodes().count(node));
  EXPECT_EQ(node->eSubNodeLayout, 3);
  EXPECT_EQ(node->eSubNodeLayoutDirection, 2);
  EXPECT_TRUE(node->bLayoutSchemaRoot);
  EXPECT_TRUE(editor->IsModified());
}

TEST_F(ReattachTest, ADropOntoACollapsedNodeExpandsItAndAppends) {
  byTrees = true;
  RGUIVevoMapNode* first = Tree(100, 100, 2, 1, 4);
  RGUIVevoMapNode* second = Tree(100, 500, 2, 1, 4);
  RGUIVevoMapNode* target = second->GetSubNode(0);
  Titled(u"One", target);
  Titled(u"Two", target);
  target->Collapse();
  Settle();
  // Without this the later check for expansion could pass on a node that never collapsed.
  ASSERT_FALSE(target->bSubNodesExpanded);
  RGUIVevoMapNode* node = first->GetSubNode(1);
  EXPECT_TRUE(Reattach::ReattachNode(editor, node, target, nullptr, true, -1, true, false, false));
  EXPECT_TRUE(target->bSubNodesExpanded);
  EXPECT_EQ(editor->pSelectedNode, node);
  EXPECT_EQ(node->GetParentNode(), target);
  // Index -1 appends: One and Two hold places 0 and 1, so the moved node gets 2.
  EXPECT_EQ(node->GetIndexUnderParent(), 2);
  EXPECT_EQ(first->GetSubNodeCount(), 1);
  EXPECT_EQ(CheckTree(editor), "");
  // The expansion is the user's view, not part of the step.
  ASSERT_TRUE(editor->Undo());
  // The node returns to place 1, where it stood, and not to the end of its old siblings.
  EXPECT_EQ(node->GetParentNode(), first);
  EXPECT_EQ(node->GetIndexUnderParent(), 1);
  EXPECT_EQ(CheckTree(editor), "");
}

// The node moves from place 3 to place 1 and keeps the line that was passed in. Taking it out and
// putting it back must be recorded together: two steps would let a single undo stop halfway.
TEST_F(ReattachTest, ASameParentReattachReordersWithOneStep) {
  RGUIVevoMapNode* top = Tree(100, 100, 4, 1, 4);
  RGUIVevoMapNode* node = top->GetSubNode(3);
  RGUIVevoMapConnection* line = node->GetParentConnection();
  const int steps = editor->GetCount();
  ExpectUndoRedo([&] {
    EXPECT_TRUE(Reattach::ReattachNode(editor, node, top, line, false, 1, true, false, false));
  });
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7045);
  EXPECT_EQ(node->GetIndexUnderParent(), 1);
  EXPECT_EQ(node->GetParentConnection(), line);
}

TEST_F(ReattachTest, UndoPutsBackParentIndexLineAndStyles) {
  byTrees = true;
  RGUIVevoMapNode* first = Tree(100, 100, 3, 1, 4);
  RGUIVevoMapNode* second = Tree(100, 500, 1, 3, 2);
  RGUIVevoMapNode* node = first->GetSubNode(1);
  Titled(u"Below", node);
  // Unusual values on purpose: the move applies the theme again, so undo has to restore them from
  // its record.
  node->nsNodeShape = 9;
  node->bShowShadow = false;
  node->fFrameThickness = 7;
  RGUIVevoMapConnection* line = node->GetParentConnection();
  // The map's theme as new nodes get it, so that the nodes' title heights
  // are the theme's before the move re-applies it.
  for (RGUIVevoMapNode* top : {first, second}) ApplyThemeLevelStyle(top, -1, true, false);
  // Set after the theme pass above, so these are the values in force when the move begins.
  line->fLineWidth = 9;
  line->style = 2;
  ExpectUndoRedo([&] {
    EXPECT_TRUE(Reattach::ReattachNode(editor, node, second->GetSubNode(0), nullptr, false, -1,
                                       true, false, false));
  });
  // The helper ends with the move redone, so one more undo is needed to look at the restored
  // state.
  EXPECT_TRUE(editor->Undo());
  Settle();
  EXPECT_EQ(node->GetParentNode(), first);
  EXPECT_EQ(node->GetIndexUnderParent(), 1);
  // The very same line object has to come back, not an equal new one.
  EXPECT_EQ(node->GetParentConnection(), line);
  EXPECT_EQ(node->nsNodeShape, 9);
  EXPECT_FALSE(node->bShowShadow);
  EXPECT_FLOAT_EQ(node->fFrameThickness, 7);
  EXPECT_FLOAT_EQ(line->fLineWidth, 9);
  EXPECT_EQ(line->style, 2);
}

TEST_F(ReattachTest, ALineTakenOffWithItsNodeIsFreedWithItsRecord) {
  // Kept by the history while it can come back; freed when nothing can
  // bring it back (the history forgets the step, or there was none).
  struct Case {
    const char* name;
    bool history;
  };
  for (const Case& c : {Case{"recorded", true}, Case{"not recorded", false}}) {
    SCOPED_TRACE(c.name);
    // Turned off before the tree is made, so the history holds nothing that could keep the line.
    if (!c.history) editor->Disable();
    RGUIVevoMapNode* top = Tree(100, 100, 2, 1, 4);
    RGUIVevoMapConnection* line = top->GetSubNode(0)->GetParentConnection();
    EXPECT_TRUE(RVevoMapStructuralEdits::DeleteConnection(editor, line, false));
    DeleteQueuedControls();
    // The recorded line survives this deletion pass because undo may need it; the unrecorded one
    // is already gone.
    EXPECT_EQ(IsControlAlive(line), c.history);
    // Forgetting the step releases the line, and the deletion pass after it frees it. From then on
    // the pointer is only a key for the registry lookups and must not be dereferenced.
    editor->Clear();
    DeleteQueuedControls();
    EXPECT_FALSE(IsControlAlive(line));
    EXPECT_FALSE(IsControlLive(line));
    editor->RemoveAllNodes();
    // The same editor serves the next case, so recording is turned on again.
    editor->Enable();
  }
}

TEST_F(ReattachTest, ALongPressLiftsTheNodeWithItsBranch) {
  RGUIVevoMapNode* top = Tree(100, 100, 2, 1, 4);
  RGUIVevoMapNode* node = top->GetSubNode(0);
  RGUIVevoMapNode* below = Titled(u"Below", node);
  // The press marks the node and everything below it as dragged but leaves the parent out; nothing
  // is reattached until a drop.
  EXPECT_TRUE(node->OnLongPress(GetScreenRect(), 1.0f, 0, 0));
  EXPECT_TRUE(node->bBeingDragged);
  EXPECT_TRUE(below->bBeingDragged);
  EXPECT_FALSE(top->bBeingDragged);
  const std::vector<RGUIActionBar*> bars = OpenBars();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(BarText(bars[0]), u"Drop over any other node to attach the selected node to it.");
}

}  // namespace
