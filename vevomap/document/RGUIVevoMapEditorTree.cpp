// The tree operations of the map document: attaching, creating,
// re-inserting, moving, deleting and destroying nodes. Every walk keeps its
// own stack, so a chain of any depth passes.
#include <algorithm>
#include <vector>

#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"

namespace {

// Takes the sub-node at index out of the parent's sub-node maps and the line
// at index out of its connection maps; the later entries move down by one.
void RemoveSubNodeEntry(RGUIVevoMapNode* parent, int index) {
  parent->InvalidateMeasure();
  // The reverse entry goes first because its key is read through the iterator, which is no longer
  // valid once the forward entry is erased.
  if (auto it = parent->subNodes.find(index); it != parent->subNodes.end()) {
    parent->subNodeIndexes.erase(it->second);
    parent->subNodes.erase(it);
  }
  // Looked up on its own: a node attached without a connection has an entry in subNodes but none
  // here.
  if (auto it = parent->connections.find(index); it != parent->connections.end()) {
    parent->connectionIndexes.erase(it->second);
    parent->connections.erase(it);
  }
  // The index is free in both lists now, so every later key moves down by
  // one in place and the order holds.
  parent->subNodes.ShiftKeysFrom(index + 1, -1);
  // With entries 0 to 3 and index 1 removed, the entries at 2 and 3 now sit at 1 and 2.
  parent->connections.ShiftKeysFrom(index + 1, -1);
  // The shift changed only the forward maps, so the pointer-to-index maps are rewritten from index
  // on. Entries below index kept their numbers and are left alone.
  for (auto it = parent->subNodes.lower_bound(index); it != parent->subNodes.end(); ++it) {
    if (it->second) parent->subNodeIndexes[it->second] = it->first;
  }
  for (auto it = parent->connections.lower_bound(index); it != parent->connections.end(); ++it) {
    if (it->second) parent->connectionIndexes[it->second] = it->first;
  }
}

// Returns -1 when there is no line at the index, so callers test for >= 0 and a width of 0 still
// counts as a real one.
float LineWidthAt(const RGUIVevoMapNode* parent, int index) {
  const auto it = parent->connections.find(index);
  if (it == parent->connections.end() || !it->second) return -1.0f;
  return it->second->fLineWidth;
}

}  // namespace

// Branches are collected only while the canvas order is known; before that the call does nothing.
void RGUIVevoMapEditor::MarkBranchUnordered(RGUIVevoMapNode* node) {
  if (bCanvasOrderKnown && node) unorderedBranches.insert(node);
}

void RGUIVevoMapEditor::MarkCrossLinkUnordered(RGUIVevoMapConnection* connection) {
  if (bCanvasOrderKnown && connection) unorderedCrossLinks.insert(connection);
}

// Enters the line in both connection maps of the parent and puts it on the canvas. Origin and
// target are still unset here; AttachSubNode fills them in after the call.
void RGUIVevoMapEditor::MakeNewSubNodeLine(RGUIVevoMapNode* parent, RGUIVevoMapConnection* line,
                                           int index, bool /*shifted*/) {
  // The line is registered under the node's own index, so that node and
  // line stay paired also when a reader attaches siblings out of order.
  parent->connections[index] = line;
  parent->connectionIndexes[line] = index;
  pCanvas->AddChild(line, NewLinePlace(parent));
}

// Puts the node on the canvas and into the parent's maps, with a new line if asked for. A negative
// index appends, and an occupied one moves the siblings from there on up by one. A free index is
// used as given, even past the end, so a gap can exist until the other siblings arrive. Without a
// canvas the node comes back untouched.
RGUIVevoMapNode* RGUIVevoMapEditor::AttachSubNode(RGUIVevoMapNode* parent, RGUIVevoMapNode* node,
                                                  bool createConnection, int index) {
  if (!node || !pCanvas) return node;
  pCanvas->AddChild(node);
  node->SetEditor(this);
  node->pParentNode = parent;
  bool shifted = false;
  if (parent) {
    if (index < 0) index = parent->GetSubNodeCount();
    // With siblings at 0, 1 and 2 and index 1, the old 1 and 2 become 2 and 3 and the node takes
    // 1. Without the shift the assignments below would overwrite the sibling at that index.
    if (parent->subNodes.count(index)) {
      parent->ShiftSubNodeIndexes(index, 1);
      shifted = true;
    }
    parent->subNodes[index] = node;
    parent->subNodeIndexes[node] = index;
    parent->Invalidate();
    parent->InvalidateMeasure();
    if (createConnection) {
      auto* line = new RGUIVevoMapConnection(true);
      line->SetEditor(this);
      MakeNewSubNodeLine(parent, line, index, shifted);
      line->origin = parent;
      line->target = node;
      // A new line takes the width of the line just before it. The first sub-node, or one whose
      // predecessor has no line, gets -1 here and keeps the width its line was constructed with.
      const float previous = index > 0 ? LineWidthAt(parent, index - 1) : -1.0f;
      if (previous >= 0) line->fLineWidth = RGUIVevoMapConnection::ClampWidth(previous);
    }
  }
  node->Invalidate();
  // Its margin and its side come from the new parent.
  node->InvalidateMeasure();
  MarkBranchUnordered(node);
  return node;
}

// The layout values are set before the node is attached, the title only afterwards. An empty title
// skips the title call altogether.
RGUIVevoMapNode* RGUIVevoMapEditor::CreateSubNode(RGUIVevoMapNode* parent,
                                                  const std::u16string& title, int layoutType,
                                                  int layoutDirection, bool createConnection,
                                                  int index) {
  auto* node = new RGUIVevoMapNode(true);
  node->eSubNodeLayout = layoutType;
  node->eSubNodeLayoutDirection = layoutDirection;
  AttachSubNode(parent, node, createConnection, index);
  if (!title.empty()) node->SetTitleText(title, nullptr);
  return node;
}

RGUIVevoMapNode* RGUIVevoMapEditor::AddTopLevelNode(RGUIVevoMapNode* node, bool scrollToIt) {
  if (!node || !pCanvas) return node;
  node->pParentNode = nullptr;
  pCanvas->AddChild(node);
  node->SetEditor(this);
  node->Invalidate();
  // The registry is asked before the pointer is used, since the selected node may have been
  // destroyed in the meantime.
  if (pSelectedNode && IsControlAlive(pSelectedNode, RGUIVevoMapNode::kType)) {
    pSelectedNode->Deselect();
    pSelectedNode = nullptr;
  }
  if (!IsLoading()) HideNodeToolBar();
  topLevelNodes.insert(node);
  ++uNodeCount;
  if (scrollToIt) {
    const float margin = DpiScaleX(40);
    pCanvas->ScrollToControl(node, margin, margin, margin, margin, true, false, false, false,
                             false, 1.5f, false, true);
  }
  // While a map is loading or being imported the outline is not marked for each added node.
  if (!IsLoading() && !IsImporting()) MarkOutlineForRebuild();
  MarkBranchUnordered(node);
  return node;
}

// A null parent makes the node a top-level one through AddTopLevelNode, in which case
// createConnection and index have no effect.
RGUIVevoMapNode* RGUIVevoMapEditor::AddNode(RGUIVevoMapNode* parent, RGUIVevoMapNode* node,
                                            bool createConnection, bool scrollToIt, int index) {
  if (!parent) return AddTopLevelNode(node, scrollToIt);
  if (!node) return node;
  if (pSelectedNode && IsControlAlive(pSelectedNode, RGUIVevoMapNode::kType)) {
    pSelectedNode->Deselect();
    pSelectedNode = nullptr;
  }
  if (!IsLoading()) HideNodeToolBar();
  ++uNodeCount;
  AttachSubNode(parent, node, createConnection, index);
  if (scrollToIt && pCanvas) {
    const float margin = DpiScaleX(40);
    pCanvas->ScrollToControl(node, margin, margin, margin, margin, true, false, false, false,
                             false, 1.5f, false, true);
  }
  if (!IsLoading() && !IsImporting()) MarkOutlineForRebuild();
  return node;
}

// Brings back a branch that DeleteNodeSubtree took off the canvas. Only the top node has to be
// entered in its parent's maps again; the nodes below kept their entries, so for them the walk
// restores the canvas, the cross-links and the node count.
void RGUIVevoMapEditor::ReinsertNode(RGUIVevoMapNode* parent, RGUIVevoMapNode* node, bool top,
                                     int index) {
  if (!node || !pCanvas) return;
  struct Step {
    RGUIVevoMapNode* parent;
    RGUIVevoMapNode* node;
    bool top;
    int index;
  };
  std::vector<Step> stack{{parent, node, top, index}};
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* n = step.node;
    RGUIVevoMapNode* p = step.parent;
    n->pParentNode = p;
    if (step.top) {
      if (p) {
        int at = step.index;
        const int count = p->GetSubNodeCount();
        // Anything outside 0 to count appends: with three sub-nodes, both -1 and 5 become 3.
        if (at < 0 || at > count) at = count;
        p->ShiftSubNodeIndexes(at, 1);
        p->subNodes[at] = n;
        p->subNodeIndexes[n] = at;
        p->Invalidate();
        n->InvalidateMeasure();
        p->InvalidateMeasure();
        // DeleteNodeSubtree stored the branch's own line here, so the same object returns with its
        // look. The field is cleared because the parent's connection maps hold the line from now
        // on.
        RGUIVevoMapConnection* line = n->rare->pHeldParentConnection;
        if (line) {
          n->rare.Edit().pHeldParentConnection = nullptr;
          n->DropRareWhenEmpty();
        } else {
          // With no held line, a copy of the default connection stands in, shaped for the parent's
          // layout and as wide as the previous sibling's line if there is one.
          line = RGUIVevoMapConnection::CopyConstruct(*defaultConnection);
          const float previous = at > 0 ? LineWidthAt(p, at - 1) : -1.0f;
          if (previous >= 0) line->fLineWidth = RGUIVevoMapConnection::ClampWidth(previous);
          if (defaultConnection->bHighlighted) line->CopyStyle(*defaultConnection);
          line->SetLineShapeForLayout(p->eSubNodeLayout, p->eSubNodeLayoutDirection);
        }
        line->origin = p;
        line->target = n;
        p->connections[at] = line;
        p->connectionIndexes[line] = at;
        pCanvas->AddChild(line, NewLinePlace(p));
      } else {
        topLevelNodes.insert(n);
        n->InvalidateMeasure();
        // A top-level node has no line to a parent, so a line held from an earlier place is
        // destroyed if it is still alive, and the reference is dropped either way.
        if (RGUIVevoMapConnection* held = n->rare->pHeldParentConnection) {
          if (IsControlAlive(held)) held->DeleteLater();
          n->rare.Edit().pHeldParentConnection = nullptr;
          n->DropRareWhenEmpty();
        }
      }
    }
    // These are the incoming cross-links that DeleteNodeSubtree set aside. Each goes back to its
    // origin; one without an origin is passed over.
    for (RGUIControl* held : *n->heldControls) {
      if (!held || held->ctControlType != RGUIVevoMapConnection::kType) continue;
      auto* crossLink = static_cast<RGUIVevoMapConnection*>(held);
      if (crossLink->origin) crossLink->origin->AddCrossLink(crossLink);
    }
    n->heldControls.Reset();
    // For a node below the top this is where its line returns to the canvas, found through the
    // parent's map, which the deletion left intact.
    if (p) {
      const int at = n->GetIndexInParent();
      const auto line = p->connections.find(at);
      if (line != p->connections.end() && line->second) pCanvas->AddChild(line->second);
    }
    pCanvas->AddChild(n);
    ++uNodeCount;
    // Pushed in reverse so that siblings are popped in index order: 2, 1, 0 go on the stack and 0
    // comes off first.
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
      if (it->second) stack.push_back({n, it->second, false, -1});
    }
    // The outgoing cross-links left the canvas with the node; they come back
    // with it, not only into their targets' sets.
    for (const auto& [number, crossLink] : *n->crossLinks) {
      if (!crossLink) continue;
      if (crossLink->target) crossLink->target->InsertIncomingCrossLink(crossLink);
      // Appended: the re-inserted branch is re-placed whole by the next
      // ordering, its cross-links with it.
      if (!pCanvas->HasChild(crossLink)) pCanvas->AddChild(crossLink);
    }
    n->SetEditor(this);
    (p ? p : n)->Invalidate();
  }
  MarkBranchUnordered(node);
}

// Takes the node out of its old place, enters it in the new one, then updates the parent pointer,
// styles and canvas order. A null newParent makes it a top-level node. The connection argument is
// used only for a node coming from the top level; a node that had a parent brings its own line
// along. Returns false, with nothing changed, for a null node or a move that would form a loop.
bool RGUIVevoMapEditor::MoveNodeToParent(RGUIVevoMapNode* node, RGUIVevoMapNode* newParent,
                                         RGUIVevoMapConnection* connection, int index) {
  if (!node) return false;
  // Under itself or its own branch the tree would become a loop.
  if (newParent == node || RGUIVevoMapNode::IsAncestorOf(node, newParent)) return false;
  RGUIVevoMapNode* oldParent = node->pParentNode;
  // Read before anything changes, because the first block below can itself add the node to
  // topLevelNodes, and the second block must run only for a node that was there from the start.
  const bool wasTop = topLevelNodes.count(node) > 0;

  if (newParent) newParent->Invalidate();
  if (oldParent) oldParent->Invalidate();
  if (pCanvas) pCanvas->Invalidate();
  node->Invalidate();

  // The count is taken at the time of the call, after the node has left its old place. Moving A to
  // index 3 among A, B, C of one parent leaves two siblings, so 3 becomes 2 and the order is B, C,
  // A.
  auto placeIndex = [&](RGUIVevoMapNode* parent) {
    const int count = parent->GetSubNodeCount();
    return index < 0 || index > count ? count : index;
  };

  if (oldParent) {
    const int oldIndex = node->GetIndexInParent();
    RGUIVevoMapConnection* line = nullptr;
    // The line must be fetched before RemoveSubNodeEntry, after which oldIndex refers to the next
    // sibling's line.
    if (auto it = oldParent->connections.find(oldIndex); it != oldParent->connections.end())
      line = it->second;
    if (oldIndex >= 0) RemoveSubNodeEntry(oldParent, oldIndex);
    if (newParent) {
      const int at = placeIndex(newParent);
      newParent->ShiftSubNodeIndexes(at, 1);
      if (line) {
        newParent->connections[at] = line;
        newParent->connectionIndexes[line] = at;
        line->origin = newParent;
        line->target = node;
        line->SetLineShapeForLayout(newParent->eSubNodeLayout,
                                    newParent->eSubNodeLayoutDirection);
      }
      newParent->subNodes[at] = node;
      newParent->subNodeIndexes[node] = at;
    } else {
      if (line && pCanvas && pCanvas->HasChild(line)) pCanvas->RemoveChild(line);
      topLevelNodes.insert(node);
    }
  }

  if (wasTop) {
    topLevelNodes.erase(node);
    if (!newParent) {
      topLevelNodes.insert(node);
    } else {
      const int at = placeIndex(newParent);
      RGUIVevoMapConnection* line = connection;
      // Taken before the shift below, while the highest index is still count - 1. It is -1 for a
      // parent without sub-nodes, and LineWidthAt then finds no line.
      const int last = newParent->GetSubNodeCount() - 1;
      if (!line) {
        line = new RGUIVevoMapConnection(true);
        const float lastWidth = LineWidthAt(newParent, last);
        if (lastWidth >= 0) line->fLineWidth = RGUIVevoMapConnection::ClampWidth(lastWidth);
        if (defaultConnection->bHighlighted) line->CopyStyle(*defaultConnection);
      }
      line->SetLineShapeForLayout(newParent->eSubNodeLayout, newParent->eSubNodeLayoutDirection);
      // The last sibling's width wins, even over that of a connection passed in. Failing that, the
      // width comes from the new parent's own line, reduced by 3 but not below 2 when that line
      // has style 9: 8 gives 5, and 4 gives 2. With neither, the line keeps its width.
      if (const float lastWidth = LineWidthAt(newParent, last); last >= 0 && lastWidth >= 0) {
        line->fLineWidth = RGUIVevoMapConnection::ClampWidth(lastWidth);
      } else if (RGUIVevoMapConnection* own = newParent->GetParentConnection()) {
        float width = own->fLineWidth;
        if (own->style == 9) width = std::max(2.0f, width - 3.0f);
        line->fLineWidth = RGUIVevoMapConnection::ClampWidth(width);
      }
      newParent->ShiftSubNodeIndexes(at, 1);
      line->SetEditor(this);
      newParent->connections[at] = line;
      newParent->connectionIndexes[line] = at;
      if (pCanvas) pCanvas->AddChild(line, NewLinePlace(newParent));
      line->origin = newParent;
      line->target = node;
      newParent->subNodes[at] = node;
      newParent->subNodeIndexes[node] = at;
    }
  }

  // The node takes the colour schema of the tree it leaves, or of oldParent itself when GetRoot
  // gives null. A node from the top level has no old parent and skips this.
  if (oldParent) {
    RGUIVevoMapNode* root = oldParent->GetRoot();
    node->ApplyColorSchema(*(root ? root : oldParent)->colorSchema);
  }

  node->pParentNode = newParent;
  if (oldParent) oldParent->InvalidateMeasure();
  node->InvalidateMeasure();
  if (newParent) newParent->InvalidateMeasure();
  // A reorder within one parent skips this block. Under a new parent the node adopts that parent's
  // layout and direction; moved to the top level, it keeps its own.
  if (newParent != oldParent) {
    node->bLayoutSchemaRoot = false;
    if (newParent) {
      node->eSubNodeLayout = newParent->eSubNodeLayout;
      node->eSubNodeLayoutDirection = newParent->eSubNodeLayoutDirection;
    }
    ApplyThemeLevelStyle(node, -1, true, false);
    bRelayoutRequested = true;
    bColorSchemaRequested = true;
  }
  // The mark has to come before the ordering call, so that the moved branch is already listed when
  // the canvas is ordered.
  MarkBranchUnordered(node);
  OrderCanvasChildren();
  if (IsControlAlive(this, kType) && !IsLoading() && !IsImporting() && !IsSaving())
    ApplyThemeLevelStyle(node, -1, false, false);
  return true;
}

// Takes a branch off the canvas without destroying it, so that ReinsertNode can restore it. Only
// the top node leaves its parent's maps; below it, subNodes, connections and outgoing crossLinks
// stay filled, and ReinsertNode relies on them.
void RGUIVevoMapEditor::DeleteNodeSubtree(RGUIVevoMapNode* node, bool top) {
  if (!node) return;
  // What leaves the canvas goes in one pass at the end.
  std::vector<RGUIControl*> leaving;
  std::vector<RGUIVevoMapConnection*> held;
  struct Step {
    RGUIVevoMapNode* node;
    bool top;
  };
  std::vector<Step> stack{{node, top}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* n = step.node;
    if (uNodeCount > 0) --uNodeCount;
    // An outgoing cross-link stays in its origin's map but is dropped from its target's incoming
    // set. If the target is a node further down this branch, it therefore no longer finds the link
    // there and does not hold it. In the other direction the target is visited first, so the link
    // is held and then also met at its origin, which puts it in leaving twice.
    for (const auto& [number, crossLink] : *n->crossLinks) {
      if (!crossLink) continue;
      if (crossLink->target) crossLink->target->EraseIncomingCrossLink(crossLink);
      leaving.push_back(crossLink);
    }
    // Cross-links into any node of the branch are held, not only those into
    // its top: one left at its origin would point at a node that may be
    // destroyed with the branch.
    // They leave their origins after the canvas pass below.
    for (RGUIVevoMapConnection* crossLink : *n->incomingCrossLinks) {
      n->heldControls.Edit().insert(crossLink);
      held.push_back(crossLink);
      leaving.push_back(crossLink);
    }
    n->incomingCrossLinks.Reset();
    if (RGUIVevoMapNode* parent = n->pParentNode) {
      const int i = n->GetIndexInParent();
      RGUIVevoMapConnection* line = nullptr;
      if (auto it = parent->connections.find(i); it != parent->connections.end())
        line = it->second;
      // The line was looked up first because index i passes to the next sibling here: removing 1
      // of 0, 1, 2 puts the old 2 at 1.
      if (step.top && i >= 0) RemoveSubNodeEntry(parent, i);
      if (line) {
        leaving.push_back(line);
        // Only the top node's line loses its map entry and needs another holder; the lines further
        // down are still in their parents' connections.
        if (step.top) n->rare.Edit().pHeldParentConnection = line;
      }
    }
    topLevelNodes.erase(n);
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
      if (it->second) stack.push_back({it->second, false});
    }
    leaving.push_back(n);
  }
  if (pCanvas) {
    pCanvas->Invalidate();
    RemoveCanvasItems(leaving);
  }
  for (RGUIVevoMapConnection* crossLink : held) {
    if (crossLink->origin) crossLink->origin->RemoveCrossLink(crossLink);
  }
}

// Clears the selection and hides the tool bar before the branch goes, then lays out the former
// parent's map again. A top-level node has no parent, so that step is skipped.
void RGUIVevoMapEditor::DeleteNode(RGUIVevoMapNode* node) {
  if (!node) return;
  if (pSelectedNode && IsControlAlive(pSelectedNode, RGUIVevoMapNode::kType))
    pSelectedNode->Deselect();
  pSelectedNode = nullptr;
  HideNodeToolBar();
  RGUIVevoMapNode* parent = node->pParentNode;
  DeleteNodeSubtree(node, true);
  if (parent) {
    RelayoutFromTop(parent);
    if (mapTheme == 24) ApplyDepthLineWidths(parent);
  }
  topLevelNodes.erase(node);
  RebuildGroupedNodeIndex();
  if (!IsLoading() && !IsImporting()) MarkOutlineForRebuild();
}

// Marks a whole detached branch for deletion, children before parents. Each frame is met twice:
// first it pushes its sub-nodes, then, once they are done, it is popped and released. A root with
// sub-nodes A and B is released as A, B, root.
void DestroyDetachedNodeTree(RGUIVevoMapNode* node) {
  if (!node) return;
  // Sub-trees first, then the node's lines, then the node.
  struct Frame {
    RGUIVevoMapNode* node;
    bool expanded;
  };
  std::vector<Frame> stack{{node, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    RGUIVevoMapNode* n = frame.node;
    if (!frame.expanded) {
      // Set before the pushes, because push_back may move the stack's storage and leave the frame
      // reference dangling. From here on only the copied pointer n is used.
      frame.expanded = true;
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
        if (it->second) stack.push_back({it->second, false});
      }
      continue;
    }
    stack.pop_back();
    // The node's maps are walked before its own DeleteLater, and the registry check skips lines
    // that are already gone.
    for (const auto& [index, line] : n->connections) {
      if (line && IsControlAlive(line, RGUIVevoMapConnection::kType)) line->DeleteLater();
    }
    // Its cross-links left the canvas with it and nothing else names them.
    for (const auto& [number, crossLink] : *n->crossLinks) {
      if (crossLink && IsControlAlive(crossLink, RGUIVevoMapConnection::kType))
        crossLink->DeleteLater();
    }
    if (IsControlAlive(n, RGUIVevoMapNode::kType)) n->DeleteLater();
  }
}

// Rebuilds the two lookups between canvas position and top-level node. With onlyIfEmpty an index
// that already has entries is kept as it is. Without a canvas both end up empty, and a node that
// is not on the canvas gets no entry.
void RGUIVevoMapEditor::IndexTopLevelNodes(bool onlyIfEmpty) {
  if (onlyIfEmpty && !topLevelPositions.empty()) return;
  topLevelPositions.clear();
  topLevelPositionOf.clear();
  if (!pCanvas) return;
  for (RGUIVevoMapNode* node : topLevelNodes) {
    const int position = pCanvas->GetChildIndex(node);
    if (position < 0) continue;
    topLevelPositions[position] = node;
    topLevelPositionOf[node] = position;
  }
}

// Works from the canvas as it is now, not from the index built above. The map sorts by canvas
// position, so nodes at 7, 2 and 5 come out as 2, 5, 7. Nodes not on the canvas are left out, so
// the result can be shorter than topLevelNodes, and it is empty without a canvas.
std::vector<RGUIVevoMapNode*> RGUIVevoMapEditor::GetTopLevelNodesInOrder() const {
  std::map<int, RGUIVevoMapNode*> byPosition;
  for (RGUIVevoMapNode* node : topLevelNodes) {
    const int position = pCanvas ? pCanvas->GetChildIndex(node) : -1;
    if (position >= 0) byPosition[position] = node;
  }
  std::vector<RGUIVevoMapNode*> nodes;
  for (const auto& [position, node] : byPosition) nodes.push_back(node);
  return nodes;
}
