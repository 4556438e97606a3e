// Layout choices, the line shapes they give, the subtree rectangles and
// the drag marks. The passes are in RVevoMapLayoutPasses.cpp, collapsing
// and expanding in RVevoMapLayoutExpand.cpp.
#include "vevomap/editor/RVevoMapLayout.h"

#include <algorithm>
#include <vector>

#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

// Grows into to the smallest rectangle holding both: top 0, left 0, bottom 10, right 10 united
// with 5, -5, 20, 8 gives 0, -5, 20, 10. An all-zero rectangle is not neutral, it pulls the result
// to the origin.
void Unite(RRectF& into, const RRectF& r) {
  into.top = std::min(into.top, r.top);
  into.left = std::min(into.left, r.left);
  into.bottom = std::max(into.bottom, r.bottom);
  into.right = std::max(into.right, r.right);
}

// Calls visit on the node and, when recursive, on every node below it.
template <typename Visit>
void WalkBranch(RGUIVevoMapNode* node, bool recursive, Visit visit) {
  // An explicit stack keeps deep maps off the call stack. A node is visited before its sub-nodes,
  // whose list is read after visit returns, so visit must not delete the node. Node must not be
  // null.
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    visit(n);
    if (!recursive) continue;
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

}  // namespace

void RVevoMapLayout::Install(RVevoMapEditorUi::Table& t) {
  t.relayoutFromTop = &RelayoutFromTop;
  t.expand = &Expand;
  t.collapse = &Collapse;
  t.restoreExpansionState = &RestoreExpansionState;
}

// The default also takes 0, 1, 5, 9 and unknown numbers, so shape 0 alone does not reveal a
// free-form layout; callers test type 0 themselves.
int RVevoMapLayout::LayoutLineShape(int layoutType) {
  switch (layoutType) {
    case 2:
    case 6: return 1;
    case 3:
    case 7:
    case 10: return 2;
    case 4:
    case 8: return 3;
    default: return 0;
  }
}

bool RVevoMapLayout::IsListFamily(int layoutType) { return LayoutLineShape(layoutType) == 2; }

void RVevoMapLayout::SetSubConnectionShapes(RGUIVevoMapNode* node, int type, int direction,
                                            bool recursive, bool clearForcedShape) {
  if (!node) return;
  // A free-form layout gives its lines parent side 0, though the nodes still store the direction
  // passed in.
  const int effective = type == 0 ? 0 : direction;
  const int shape = LayoutLineShape(type);
  const bool vertical = direction == 1 || direction == 2 || direction == 5;
  const bool horizontal = direction == 3 || direction == 4 || direction == 6;
  int childSide = 0;
  // The list family swaps the sides: direction 1 gives 5 for type 2 but 6 for type 3, and
  // direction 3 gives 6 and 5. A direction outside 1 to 6 leaves 0.
  if (vertical || horizontal) childSide = (vertical != IsListFamily(type)) ? 5 : 6;
  // A free-form choice reaches the whole branch.
  WalkBranch(node, recursive || type == 0, [&](RGUIVevoMapNode* n) {
    n->InvalidateAll(false);
    n->eSubNodeLayout = type;
    n->eSubNodeLayoutDirection = direction;
    // Cleared on the starting node as well, so SetSubNodeLayout has to set its mark after this
    // walk.
    n->bLayoutSchemaRoot = false;
    if (clearForcedShape) n->bForceShape = false;
    n->InvalidateMeasure();
    for (const auto& [index, line] : n->connections) {
      if (!line) continue;
      line->eLayoutType = type;
      // Free-form keeps the shape each line already has; without the test on type, shape 0 would
      // be forced on it.
      if (type != 0 && line->type != shape) {
        line->type = shape;
        line->InvalidateAll(false);
      }
      line->epParent = effective;
      line->epChild = childSide;
    }
  });
}

void RVevoMapLayout::SetSubNodeLayout(RGUIVevoMapNode* node, int type, int direction,
                                      bool recursive, bool clearForcedShape) {
  if (!node) return;
  SetSubConnectionShapes(node, type, direction, recursive, clearForcedShape);
  node->bLayoutSchemaRoot = true;
  // Free-form stops here: the choice is stored, but no node is moved.
  if (type == 0) return;
  // Arranging relies on the measured extents, so measuring comes first. The parent's relayout
  // follows because this branch may now need a different amount of room.
  MeasureSubtree(node, false);
  ArrangeSubNodes(node, GetLayoutTargetRect(node), false);
  if (RGUIVevoMapNode* parent = node->GetParentNode()) RelayoutFromTop(parent);
  MarkGroupsDirty(node);
}

RRectF RVevoMapLayout::GetSubtreeBounds(const RGUIVevoMapNode* node) {
  if (!node) return {};
  // Seeded with the node's own bounds, since starting from a zero rectangle would draw the origin
  // into the result.
  RRectF rect = node->GetBoundsWithAttached();
  UniteSubtreeBounds(node, rect);
  return rect;
}

void RVevoMapLayout::UniteSubtreeBounds(const RGUIVevoMapNode* node, RRectF& rect) {
  if (!node) return;
  // The cast just satisfies WalkBranch's signature; the visitor reads the nodes and changes none.
  WalkBranch(const_cast<RGUIVevoMapNode*>(node), true,
             [&](RGUIVevoMapNode* n) { Unite(rect, n->GetBoundsWithAttached()); });
}

bool RVevoMapLayout::SubtreeIntersects(const RGUIVevoMapNode* node, const RRectF& rect,
                                       bool recursive) {
  if (!node) return false;
  bool hit = false;
  // Rectangles that only touch count as overlapping.
  WalkBranch(const_cast<RGUIVevoMapNode*>(node), recursive, [&](RGUIVevoMapNode* n) {
    // The walk cannot be stopped early, so after a hit the remaining nodes are passed over without
    // a test.
    if (hit) return;
    const RRectF r = n->GetTargetRect();
    hit = r.left <= rect.right && rect.left <= r.right && r.top <= rect.bottom &&
          rect.top <= r.bottom;
  });
  return hit;
}

// Pair with ClearSubtreeDragged using the same recursive value; otherwise nodes below stay marked
// and keep refusing layout moves.
void RVevoMapLayout::MarkSubtreeDragged(RGUIVevoMapNode* node, bool recursive) {
  if (!node) return;
  WalkBranch(node, recursive, [](RGUIVevoMapNode* n) {
    n->bBeingDragged = true;
    n->RequestTick();
  });
}

void RVevoMapLayout::ClearSubtreeDragged(RGUIVevoMapNode* node, bool recursive) {
  if (!node) return;
  // A dragged node was moved by hand and refused the layout's moves: the
  // next relayout must place it (and what it carried) again.
  WalkBranch(node, recursive, [](RGUIVevoMapNode* n) {
    n->bBeingDragged = false;
    n->RequestTick();
    // A pressed node refuses layout moves too, so clearing the drag mark alone would not release
    // it.
    n->CancelPress();
    n->InvalidateMeasure();
  });
}
