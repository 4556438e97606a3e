// Collapsing and expanding subtrees. Every walk keeps its own stack.
#include <iterator>
#include <vector>

#include "foundation/RAppLock.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

// Shows or hides the nodes, lines and attached controls of a branch and keeps bSubNodesExpanded in
// step with what is shown. Collapse and Expand change the flag and the visibility together.
// ReapplyCollapse and RestoreExpansionState go the other way, reading the stored flags and hiding
// what lies below a collapsed node. Both mark the measurements they outdate, but neither calls
// RelayoutFromTop, so new positions come from a later layout pass.
constexpr int kExpandCompletely = 6058;

// The sub-nodes and the lines to them, paired in map order until either
// map ends.
template <typename Visit>
void ForEachPair(RGUIVevoMapNode* node, Visit visit) {
  // Pairs go by position, not by key, so both maps must list their entries in the same order.
  auto sub = node->subNodes.begin();
  auto line = node->connections.begin();
  for (; sub != node->subNodes.end() && line != node->connections.end(); ++sub, ++line)
    visit(sub->second, line->second);
}

void SetAttachedHidden(RGUIVevoMapNode* node, bool hide) {
  for (RGUIControl* attached : node->GetAttachedControls()) {
    if (attached) attached->SetHidden(hide);
  }
}

}  // namespace

// The node itself stays visible and only what hangs below it is hidden. Flags are cleared all the
// way down, so a later one-level Expand shows direct sub-nodes that are themselves collapsed.
void RVevoMapLayout::Collapse(RGUIVevoMapNode* node) {
  if (!node) return;
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    n->bSubNodesExpanded = false;
    // Also below: a later expand of one level measures these as collapsed.
    n->InvalidateMeasure();
    ForEachPair(n, [&](RGUIVevoMapNode* sub, RGUIVevoMapConnection* line) {
      if (sub) {
        sub->SetHidden(true);
        RVevoMapNodeShapes::SetCrossLinksVisible(sub, false);
        SetAttachedHidden(sub, true);
        stack.push_back(sub);
      }
      if (line) line->SetHidden(true);
    });
    RVevoMapNodeShapes::SetCrossLinksVisible(n, false);
  }
}

void RVevoMapLayout::Expand(RGUIVevoMapNode* node, bool recursive) {
  if (!node) return;
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    n->bSubNodesExpanded = true;
    // The measuring pass checks a kept size against the margin and the node's own size, not
    // against the expanded flag. Without this mark, a 100 x 50 node with margin 25 would keep its
    // collapsed 150 x 100 and get no room for its sub-nodes.
    n->InvalidateMeasure();
    ForEachPair(n, [&](RGUIVevoMapNode* sub, RGUIVevoMapConnection* line) {
      if (sub) {
        sub->SetVisible(true);
        sub->InvalidateLayout();
        sub->LayoutContent(false, false);
        RVevoMapNodeShapes::SetAttachedControlsVisible(sub, true);
      }
      if (line) {
        line->InvalidateAll(false);
        line->SetVisible(true);
      }
      if (sub) {
        RVevoMapNodeShapes::SetCrossLinksVisible(sub, true);
        // Without recursive, a sub-node's own flag and everything below it stay as they were.
        if (recursive) stack.push_back(sub);
      }
    });
    RVevoMapNodeShapes::SetCrossLinksVisible(n, true);
    RVevoMapNodeShapes::SetAttachedControlsVisible(n, true);
  }
}

bool RVevoMapLayout::ExpandAll(RGUIVevoMapEditor* editor) {
  if (!editor) return false;
  if (editor->pSelectedNode && IsControlAlive(editor->pSelectedNode, RGUIVevoMapNode::kType))
    editor->pSelectedNode->Deselect();
  editor->pSelectedNode = nullptr;
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  for (RGUIVevoMapNode* top : tops) {
    // The list is a copy of raw pointers and commands run between its entries, so each node is
    // checked again before use.
    if (!IsControlAlive(top, RGUIVevoMapNode::kType)) continue;
    // The command is passed no node, so the selection is set first.
    editor->pSelectedNode = top;
    top->Select();
    top->Invalidate();
    editor->OnCommand(kExpandCompletely, nullptr, nullptr, nullptr);
  }
  if (editor->pSelectedNode && IsControlAlive(editor->pSelectedNode, RGUIVevoMapNode::kType))
    editor->pSelectedNode->Deselect();
  editor->pSelectedNode = nullptr;
  editor->HideNodeToolBar();
  return !tops.empty();
}

// Descends through expanded nodes and stops at the first collapsed one on each path. An expanded
// node below a collapsed one loses its flag, since Collapse clears the whole branch.
void RVevoMapLayout::ReapplyCollapse(RGUIVevoMapNode* node) {
  if (!node) return;
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    if (!n->bSubNodesExpanded) {
      Collapse(n);
      continue;
    }
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

void RVevoMapLayout::RestoreExpansionState(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  RMutexLock lock(GetAppLock());
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodes()) {
    if (!IsControlAlive(top, RGUIVevoMapNode::kType)) continue;
    if (!top->bSubNodesExpanded) {
      Collapse(top);
      continue;
    }
    for (const auto& [index, sub] : top->subNodes) ReapplyCollapse(sub);
  }
}

bool RVevoMapLayout::IsFullyExpanded(const RGUIVevoMapNode* node) {
  if (!node) return true;
  std::vector<const RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    const RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    const int count = n->GetSubNodeCount();
    // A node without sub-nodes passes whatever its flag says.
    if (count > 0 && !n->bSubNodesExpanded) return false;
    for (int i = 0; i < count; ++i) {
      const auto it = n->subNodes.find(i);
      if (it != n->subNodes.end() && it->second) stack.push_back(it->second);
    }
  }
  return true;
}
