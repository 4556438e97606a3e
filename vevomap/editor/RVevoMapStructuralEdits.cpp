/*
 * Performs the edits that alter a map's structure, such as cutting a line, deleting or duplicating
 * a node, removing a content item and moving a node among its siblings, and also leaves the editor
 * and ends bulk editing. Each edit first checks that the editor and the control it works on are
 * alive and otherwise changes nothing. Nodes and content items are handed to the editor's undo
 * record while still attached, since their index and layout can only be read then. Sub-nodes are
 * ordered by their index under the parent, top-level nodes by their position among the canvas
 * children.
 */
#include "vevomap/editor/RVevoMapStructuralEdits.h"

#include <memory>

#include "foundation/RLang.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/document/RVevoMapNodeReattachingInfo.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapReattach.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

// The 7000 codes label undo entries, whereas 5003, 4008 and 4009 are commands sent back into the
// editor's own OnCommand.
constexpr int kContentDeleted = 7013;
constexpr int kNodeDeleted = 7035;
constexpr int kNodeReattached = 7045;
constexpr int kCrossLinkDeleted = 7047;
constexpr int kAddTitleCommand = 5003;
constexpr int kContentSelected = 4008;
constexpr int kContentToolBar = 4009;
constexpr int kToolBarType = 21;
constexpr int kSingleLineTextType = 13;
constexpr int kMultiLineTextType = 42;
constexpr int kTopEdge = 1;

// Null and stale pointers both answer false. The type is checked too, because a freed address can
// be taken again by a control of another kind.
bool IsLiveEditor(const RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType);
}

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

// A request made while the map is loading or the editor is busy is dropped here, not queued.
void MarkOutline(RGUIVevoMapEditor* editor) {
  RGUITreeView* outline = editor->GetOutline();
  if (outline && outline->IsOpen() && !editor->IsLoading() && !editor->IsBusy())
    outline->RequestRebuild();
}

enum class Order { kUp, kDown };

// A node with a live parent is moved by reattaching it, a node without a parent by swapping canvas
// children. A parent pointer that is set but no longer alive fits neither case, and nothing
// changes.
void ChangeNodeOrder(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, Order order) {
  if (!IsLiveEditor(editor) || !IsLiveNode(node)) return;
  RGUIVevoMapNode* parent = node->GetParentNode();
  if (parent && IsLiveNode(parent)) {
    const int i = node->GetIndexUnderParent();
    if (i < 0) return;
    // With three sub-nodes, index 0 cannot go up and index 2 cannot go down, while index 1 moves
    // to 0 or 2.
    if (order == Order::kUp ? i == 0 : i >= parent->GetSubNodeCount() - 1) return;
    // The move is a reattach to the same parent over the same line, with only the index changed.
    RVevoMapReattach::ReattachNode(editor, node, parent, node->GetParentConnection(), false,
                                   order == Order::kUp ? i - 1 : i + 1, true, false, false);
    RelayoutFromTop(node);
    RVevoMapColorSchemas::ApplyColorSchemaDeferred(node, false, false, false, false);
    // Comes after the layout, so the view goes to the node's new place. The margin of 40 is scaled
    // once, by the vertical DPI, and used on all four sides.
    if (RGUIPanel* canvas = editor->GetCanvas()) {
      const float my = DpiScaleY(40);
      canvas->ScrollToControl(node, my, my, my, my, true, false, true, true, false, 1.5f, false,
                              true);
    }
    if (parent->eSubNodeLayout == 0)
      ShowActionBarMessage(RLang::GetInstance().Translate(u"Node order changed.", u""),
                           kTopEdge, 5000);
  } else if (!parent) {
    RGUIPanel* canvas = editor->GetCanvas();
    if (!canvas) return;
    // Refreshes both lookups before they are read: one leads from a node to its canvas position,
    // the other holds the positions in order. Neighbouring entries are neighbouring top-level
    // nodes, even when lines or sub-nodes lie between them on the canvas.
    editor->IndexTopLevelNodes(true);
    const auto at = editor->topLevelPositionOf.find(node);
    if (at == editor->topLevelPositionOf.end()) return;
    const int own = at->second;
    const auto self = editor->topLevelPositions.find(own);
    if (self == editor->topLevelPositions.end()) return;
    auto other = self;
    bool swap = false;
    if (order == Order::kUp) {
      // The first entry has nothing before it, and stepping back from begin is not allowed.
      if (self != editor->topLevelPositions.begin()) {
        --other;
        swap = true;
      }
    } else {
      ++other;
      swap = other != editor->topLevelPositions.end();
    }
    if (swap) {
      // With top-level nodes at positions 2, 5 and 9, moving the one at 5 up swaps canvas children
      // 2 and 5; moving it down swaps 5 and 9.
      canvas->SwapChildren(other->first, own);
      // The swap moved the two nodes alone; their lines and branches follow
      // by the ordering.
      editor->InvalidateCanvasOrder();
    }
    editor->OrderCanvasChildren();
    // The reordering has shifted canvas positions, so the lookups are built again and the
    // iterators above must not be used past this point.
    editor->IndexTopLevelNodes(false);
    editor->SetModified(true);
  } else {
    return;
  }
  MarkOutline(editor);
}

}  // namespace

// Fills only its own two slots and leaves the rest of the table to the other installers.
void RVevoMapStructuralEdits::Install(RVevoMapEditorUi::Table& t) {
  t.leaveEditor = &LeaveEditor;
  t.deleteSelectedNode = &DeleteSelectedNode;
}

void RVevoMapStructuralEdits::LeaveEditor(RGUIVevoMapEditor* editor) {
  if (!IsLiveEditor(editor)) return;
  // The editor's own flag, as showing it sets it: a cascade would hide the
  // screen's bars and buttons, and the next map would open without them.
  // What had the keyboard inside the screen lets it go, as hiding does.
  if (RGUIControl* active = GetActivatedControl()) {
    // Climbs from the control that has the keyboard to its ancestors and deactivates it only if
    // the editor is among them, so a control elsewhere on the screen keeps its focus.
    for (RGUIControl* c = active; c != nullptr; c = c->GetParent()) {
      if (c != editor) continue;
      active->SetActivated(false, nullptr, true, true);
      break;
    }
  }
  editor->bVisible = false;
  editor->bEditorShown.exchange(0);
  // ShowEditor's ids are (left, save begins, saved).
  if (editor->pReturnReceiver && editor->iReturnIds[0] != 0)
    RInput::PostMessageFrom(editor->pReturnReceiver, editor->iReturnIds[0], editor);
  editor->InvalidateWithParents();
}

// Answers true once the editor and the line prove alive, even if no link was taken away; false
// means that nothing was touched.
bool RVevoMapStructuralEdits::DeleteConnection(RGUIVevoMapEditor* editor,
                                               RGUIVevoMapConnection* connection, bool grouped) {
  if (!IsLiveEditor(editor) || !connection ||
      !IsControlAlive(connection, RGUIVevoMapConnection::kType))
    return false;
  editor->SetModified(true);
  if (connection->bIsCrossLink) {
    RGUIVevoMapNode* origin = connection->origin;
    // Only a line its origin still lists is removed and recorded, so a link already taken out does
    // not get a second undo entry.
    if (IsLiveNode(origin) && origin->crossLinkIndexes->count(connection)) {
      origin->RemoveCrossLink(connection);
      editor->AddDeleted(connection, 0, kCrossLinkDeleted, nullptr, nullptr, grouped);
    }
  } else {
    RGUIVevoMapNode* target = connection->target;
    // Read before the detach, because afterwards the target no longer leads up to its old tree.
    RGUIVevoMapNode* root = IsLiveNode(target) ? target->GetRoot() : nullptr;
    // Only the line that joins the target to its parent takes it away.
    if (IsLiveNode(root) && target->GetParentConnection() == connection) {
      // A null parent makes the target a top-level node that takes its own sub-nodes along.
      if (RVevoMapReattach::ReattachNode(editor, target, nullptr, connection, false, -1, true,
                                         false, grouped)) {
        const bool recording = editor->IsEnabled();
        // The place right after the detach, taken before the move below changes it. The unique_ptr
        // holds it until AddChanged takes it over; while the editor is not recording, no snapshot
        // is made.
        std::unique_ptr<RVevoMapNodeReattachingInfo> detached(
            recording ? RVevoMapReattach::TakePlace(target) : nullptr);
        MoveNodeClearOfSubtree(editor, root, target, target);
        // The branch takes on the layout and direction of the tree it came from, and needs a fresh
        // layout of its own afterwards.
        if (root->eSubNodeLayout != 0) {
          RVevoMapLayout::SetSubNodeLayout(target, root->eSubNodeLayout,
                                           root->eSubNodeLayoutDirection, true, false);
          RelayoutFromTop(target);
          if (RGUIPanel* canvas = editor->GetCanvas()) canvas->InvalidateAll(false);
        }
        // Where the tree went belongs to the same step: a redo puts it
        // there again, not where the reattach alone left it.
        if (recording)
          editor->AddChanged(target, kNodeReattached, detached.release(),
                             RVevoMapReattach::TakePlace(target), true);
      }
    }
  }
  // Runs for both kinds of line, so no selection is left pointing at what was just cut.
  editor->DeselectAll(true, true, true, false);
  return true;
}

void RVevoMapStructuralEdits::MoveNodeClearOfSubtree(RGUIVevoMapEditor* /*editor*/,
                                                     RGUIVevoMapNode* anchor,
                                                     RGUIVevoMapNode* node,
                                                     RGUIVevoMapNode* scrollTarget) {
  if (!IsLiveNode(anchor) || !IsLiveNode(node)) return;
  // Both trees are laid out first, since the bounds measured next depend on where their nodes
  // ended up.
  RelayoutFromTop(anchor);
  RelayoutFromTop(node);
  const RRectF a = RVevoMapLayout::GetSubtreeBounds(anchor);
  const RRectF b = RVevoMapLayout::GetSubtreeBounds(node);
  const RRectF none{};
  // An empty rectangle offers nothing to compare, so the node is neither moved nor scrolled to.
  if (a == none || b == none) return;
  // Ties keep the earlier of left, right, down, up.
  const float distances[4] = {b.right - a.left, a.right - b.left, a.bottom - b.top,
                              b.bottom - a.top};
  // Each distance is the shift that just clears the anchor's tree in one direction. With the
  // anchor spanning 0 to 100 across and 0 to 50 down, and the node's tree 80 to 180 and 20 to 60,
  // they are 180, 20, 30 and 60. The node goes right by 20 and its tree then starts at 100.
  int chosen = 0;
  for (int k = 1; k < 4; ++k) {
    if (distances[k] < distances[chosen]) chosen = k;
  }
  const float d = distances[chosen];
  // Zero or less means the trees are already apart in some direction. Had the node's tree started
  // at 130 in that example, the second distance would be -30 and it would stay put.
  if (d > 0) {
    float x = node->GetTargetX();
    float y = node->GetTargetY();
    if (chosen == 0) x -= d;
    if (chosen == 1) x += d;
    if (chosen == 2) y += d;
    if (chosen == 3) y -= d;
    RVevoMapNodeGeometry::SetUserPosition(node, x, y, true, true);
  }
  // The editor comes from the scroll target, not from the parameter. A null target skips the
  // scrolling but keeps the move.
  RGUIVevoMapEditor* editor = IsLiveNode(scrollTarget) ? scrollTarget->GetEditor() : nullptr;
  if (IsLiveEditor(editor) && editor->GetCanvas())
    editor->GetCanvas()->ScrollToControl(scrollTarget, 0, 0, 0, 0, true, false, true, true,
                                         true, 1.5f, true, true);
}

bool RVevoMapStructuralEdits::DeleteSelectedNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node,
                                                 bool grouped) {
  if (!IsLiveEditor(editor)) return false;
  // Null stands for the selected node, which then passes the same checks as one given by the
  // caller.
  if (!node) node = editor->pSelectedNode;
  if (!IsLiveNode(node) || !editor->GetCanvas() || !editor->GetCanvas()->HasChild(node))
    return false;
  CloseSearchBar();
  editor->SetModified(true);
  RGUIVevoMapNode* parent = IsLiveNode(node->GetParentNode()) ? node->GetParentNode() : nullptr;
  // What the deletion changes is the parent's layout and the branch that
  // leaves; the rest of the tree is laid out again on undo.
  RVevoMapBranchLayoutInfo* layout = RVevoMapBranchLayoutInfo::Store(parent, node);
  // Must come before DeleteNode, as the index under the parent exists only while the node is
  // attached.
  editor->AddDeleted(node, node->GetIndexUnderParent(), kNodeDeleted, layout, nullptr, grouped);
  editor->DeleteNode(node);
  MarkOutline(editor);
  return true;
}

void RVevoMapStructuralEdits::DeleteContentChild(RGUIVevoMapEditor* editor,
                                                 RGUIVevoMapNodeChild* item, bool grouped) {
  if (!IsLiveEditor(editor) || !item || !IsControlAlive(item, RGUIVevoMapNodeChild::kType))
    return;
  RGUIControl* holder = item->GetParent();
  if (!holder || !IsControlAlive(holder, RGUIVevoMapNode::kType)) return;
  auto* node = static_cast<RGUIVevoMapNode*>(holder);
  // Gathers what an undo needs to put the item back: its target position, its relationship to the
  // parent, the node and the node's content area. All of it is read before the item is detached
  // and the node laid out again.
  auto* place = new RVevoMapNodeChildMovementInfo();
  place->x = item->GetTargetX();
  place->y = item->GetTargetY();
  place->parentRelationship = item->parentRelationship;
  place->rContentRect = node->GetContentRect();
  place->pNode = node;
  editor->AddDeleted(item, node->GetChildIndex(item), kContentDeleted, place, nullptr, grouped);
  // Ends an edit in progress, remembers the node for the undo and leaves
  // it.
  item->DetachFromNode();
  // The selection must not keep pointing at an item that has left its node.
  if (editor->pSelectedChild == item) editor->pSelectedChild = nullptr;
  // The resizer lets go of whatever it is attached to, not only of this item.
  if (editor->pResizer && IsControlAlive(editor->pResizer) && editor->pResizer->bAttached)
    editor->pResizer->Detach();
  // A deletion is a change to save, whatever sent it.
  editor->SetModified(true);
  // The node's own content is arranged first, then the tree around it.
  node->LayoutContent(false, false);
  RelayoutFromTop(node);
  RVevoMapSelection::HideToolBars(editor);
}

void RVevoMapStructuralEdits::DuplicateNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node,
                                            bool withSubNodes) {
  if (!IsLiveEditor(editor) || !IsLiveNode(node)) return;
  if (IsLiveNode(editor->pSelectedNode)) editor->pSelectedNode->Deselect(false);
  editor->pSelectedNode = nullptr;
  editor->HideNodeToolBar();
  // The copy goes under the same parent as the original; without a live parent, null is passed on.
  RGUIVevoMapNode* parent = IsLiveNode(node->GetParentNode()) ? node->GetParentNode() : nullptr;
  uint32_t created = 0;
  RGUIVevoMapNode* copy = editor->InsertClonedNode(node, parent, withSubNodes, created);
  // Added before the null check, so whatever the cloning reports as created is counted even when
  // it returns no node.
  editor->uNodeCount += created;
  if (!copy) return;
  // The callers decide whether a duplicate marks the map changed (a leaf's
  // from the tool bar does not).
  editor->UpdateGroupedNodeIndex({copy});
  MarkOutline(editor);
}

void RVevoMapStructuralEdits::EditSelectedContent(RGUIVevoMapEditor* editor,
                                                  RGUIVevoMapNode* node) {
  if (!IsLiveEditor(editor) || !IsLiveNode(node) || !editor->bEditMode) return;
  RGUIVevoMapNodeChild* first = nullptr;
  // Stops at the first live content item. It serves as proof that the node is not empty and as the
  // fallback when no text item is found.
  for (int i = 0; i < node->GetChildCount() && !first; ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child && IsControlAlive(child, RGUIVevoMapNodeChild::kType))
      first = static_cast<RGUIVevoMapNodeChild*>(child);
  }
  if (!first) {
    // An empty node has nothing to edit, so the command that adds a title is run on it instead.
    editor->OnCommand(kAddTitleCommand, node, nullptr, nullptr);
    return;
  }
  // The node's children are content items: its title is the item that
  // wraps the title text, not a text among its direct children.
  RGUIVevoMapNodeChild* item = node->FindTitleItem();
  if (!item) item = node->FindBodyTextItem();
  if (item) {
    // Selects the item and then asks for its tool bar through the regular commands, before the
    // text itself is activated.
    editor->OnCommand(kContentSelected, item, nullptr, nullptr);
    editor->OnCommand(kContentToolBar, item, nullptr, nullptr);
    RGUIControl* content = item->GetContent();
    if (content && (IsControlAlive(content, kSingleLineTextType) ||
                    IsControlAlive(content, kMultiLineTextType))) {
      content->SetActivated(true, nullptr, true, true);
      RVevoMapContentToolBar::BuildContentToolBar(editor, item, false);
      // Read only after the build, and the two items are switched last so that they act on the bar
      // just built.
      RGUIToolBar* bar = editor->pContentToolBar;
      if (bar && IsControlAlive(bar, kToolBarType)) {
        bar->SetItemVisible(0, false);
        bar->SetItemVisible(1, true);
      }
    }
    node->RemoveToolButtons();
    return;
  }
  // Reached when the node has content but neither a title nor a body text; its first item is
  // opened instead.
  RVevoMapSelection::OpenContent(node, first, true);
}

void RVevoMapStructuralEdits::ChangeNodeOrderUp(RGUIVevoMapEditor* editor,
                                                RGUIVevoMapNode* node) {
  ChangeNodeOrder(editor, node, Order::kUp);
}

void RVevoMapStructuralEdits::ChangeNodeOrderDown(RGUIVevoMapEditor* editor,
                                                  RGUIVevoMapNode* node) {
  ChangeNodeOrder(editor, node, Order::kDown);
}

void RVevoMapStructuralEdits::EndMultiSelectEditing(RGUIVevoMapEditor* editor) {
  // The bulk flag is part of the guard and is cleared below, so a second call returns here without
  // effect.
  if (!IsLiveEditor(editor) || !editor->bBulkEditMode || !editor->bInteractive ||
      !editor->pMultiSelectToolBar || !IsControlAlive(editor->pMultiSelectToolBar, kToolBarType))
    return;
  HideSlideIns(true, nullptr);
  editor->CloseSidePanels(false, false);
  editor->DeselectAll(true, true, true, false);
  RVevoMapSelection::DeselectContent(editor, true);
  RVevoMapSelection::DeselectAllConnections(editor);
  RVevoMapNodeAppearance::ResetNavigationBarPosition(editor);
  editor->bBulkEditMode = false;
  RVevoMapEditorFrame::PlaceMultiSelectToolBar(editor);
  editor->iMultiSelectChanges = 0;
}

void RVevoMapStructuralEdits::AddToMultiSelection(RGUIVevoMapEditor* editor,
                                                  RGUIControl* control) {
  if (!IsLiveEditor(editor) || !control || !IsControlAlive(control)) return;
  // Inserting a control that is already in the selection leaves a single entry. The pointer is
  // stored as it is, so it has to be checked again before later use.
  editor->multiSelection.insert(control);
}
