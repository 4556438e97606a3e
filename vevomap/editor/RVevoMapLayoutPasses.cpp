// The measuring and arranging passes, the target rectangle of a laid-out
// node and the relayout from the top. Both passes walk with explicit
// stacks. A measurement is reused while the node's mark says nothing below
// it changed; an arrangement is skipped while the node's measurement, its
// target rectangle, its direction and its place are those of its last
// complete arrangement.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/RFramePhases.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RFrameDamage.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapLineIndex.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

constexpr float kTopMargin = 25.0f;
constexpr float kListGap = 50.0f;
constexpr float kTreeGap = 75.0f;
constexpr float kEmpty = 0.000001f;
constexpr float kDefaultSpacing = 50.0f;

RVevoMapLayout::PassCounts passCounts;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
float Width(const RRectF& r) { return r.right - r.left; }
float Height(const RRectF& r) { return r.bottom - r.top; }

float Spacing(const RGUIVevoMapNode* node) {
  return Finite(node->fSubNodeLayoutSpacing, kDefaultSpacing);
}

float MarginOf(const RGUIVevoMapNode* node) {
  return node->pParentNode ? 0.5f * Spacing(node->pParentNode) : kTopMargin;
}

bool IsVertical(int direction) { return direction == 1 || direction == 2 || direction == 5; }

// A node without a parent has no side of a parent to keep to, so it splits
// as a layout root does: measuring and arranging follow this one rule.
bool Splits(const RGUIVevoMapNode* node) {
  const int d = node->eSubNodeLayoutDirection;
  return (d == 5 || d == 6) && (node->bLayoutSchemaRoot || !node->pParentNode);
}

bool IsLeaf(const RGUIVevoMapNode* node) {
  return node->subNodes.empty() || !node->bSubNodesExpanded;
}

// Places its sub-nodes in a row or column (not free-form, not a leaf, a
// known direction).
bool ArrangesSubNodes(const RGUIVevoMapNode* node) {
  const int d = node->eSubNodeLayoutDirection;
  return node->eSubNodeLayout != 0 && !IsLeaf(node) && d >= 1 && d <= 6;
}

// The rectangle with attached controls; a damaged file's non-finite
// geometry counts as the defaults (at the origin, 100 x 50).
RRectF OwnRect(const RGUIVevoMapNode* node) {
  const RRectF r = node->GetBoundsWithAttached();
  if (std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.bottom) &&
      std::isfinite(r.right))
    return r;
  const float x = Finite(node->GetTargetX(), 0.0f);
  const float y = Finite(node->GetTargetY(), 0.0f);
  const float w = Finite(node->GetPreferredWidth(), 100.0f);
  const float h = Finite(node->GetPreferredHeight(), 50.0f);
  return {y, x, y + h, x + w};
}

// How far the attached controls reach above and left of the node.
RPointF AttachedOffset(const RGUIVevoMapNode* node) {
  float ox = 0.0f;
  float oy = 0.0f;
  for (const RGUIControl* attached : node->GetAttachedControls()) {
    ox = std::min(ox, attached->GetTargetX());
    oy = std::min(oy, attached->GetTargetY());
  }
  return {Finite(ox, 0.0f), Finite(oy, 0.0f)};
}

void Unite(RRectF& into, const RRectF& r) {
  into.top = std::min(into.top, r.top);
  into.left = std::min(into.left, r.left);
  into.bottom = std::max(into.bottom, r.bottom);
  into.right = std::max(into.right, r.right);
}

void Shift(RRectF& r, float dx, float dy) {
  r.top += dy;
  r.bottom += dy;
  r.left += dx;
  r.right += dx;
}

// The node's own position (not the corner with attached controls). A move
// asks for the node's update alone: its shape, content and line paths are
// relative to it and stay built.
bool MoveNodeTo(RGUIVevoMapNode* node, float x, float y) {
  if (node->bPressed || node->bBeingDragged) return false;
  ++passCounts.arranged;
  if (RVevoMapNodeGeometry::AnimatesLayout(node->GetEditor()))
    node->AnimateToPosition(x, y);
  else
    node->SetPosition(x, y);
  return true;
}

// A valid measurement of the node's size for margin m, its own size
// unchanged since.
bool HasSizeFor(const RGUIVevoMapNode* node, float m) {
  if (!node->bMeasureValid || !node->bLayoutSizeCached || node->fLayoutMargin != m) return false;
  const RRectF own = OwnRect(node);
  return Width(own) == Width(node->rLayoutOwn) && Height(own) == Height(node->rLayoutOwn);
}

// The canvas extent of the branch, every node included (collapsed and
// hidden ones too); each node keeps the extent of its own branch.
RRectF MeasureUnion(RGUIVevoMapNode* top) {
  struct Item {
    RGUIVevoMapNode* node;
    int parent;
  };
  std::vector<Item> order;
  std::vector<Item> stack{{top, -1}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* n = item.node;
    const int at = static_cast<int>(order.size());
    order.push_back(item);
    n->rLayoutOwn = OwnRect(n);
    n->rLayoutSubtree = n->rLayoutOwn;
    n->rLayoutSideA = n->rLayoutSideB = RRectF{};
    n->bMeasureValid = true;
    n->bLayoutSizeCached = false;
    ++passCounts.measured;
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back({sub, at});
    }
  }
  for (size_t i = order.size(); i-- > 1;) {
    Unite(order[static_cast<size_t>(order[i].parent)].node->rLayoutSubtree,
          order[i].node->rLayoutSubtree);
  }
  return top->rLayoutSubtree;
}

// Measures one node whose sub-nodes are measured already.
void MeasureNode(RGUIVevoMapNode* node) {
  const float m = MarginOf(node);
  node->bArrangePending = true;
  if (node->eSubNodeLayout == 0) {
    RRectF r = MeasureUnion(node);
    r.top -= m;
    r.left -= m;
    r.bottom += m;
    r.right += m;
    node->rLayoutSubtree = r;
    node->fLayoutMargin = m;
    return;
  }
  ++passCounts.measured;
  const RRectF own = OwnRect(node);
  node->rLayoutOwn = own;
  node->fLayoutMargin = m;
  node->bMeasureValid = true;
  node->bLayoutSizeCached = true;
  node->rLayoutSideA = node->rLayoutSideB = RRectF{};
  const float w = Width(own);
  const float h = Height(own);
  if (!ArrangesSubNodes(node)) {
    node->rLayoutSubtree = {0.0f, 0.0f, h + 2 * m, w + 2 * m};
    return;
  }
  const int d = node->eSubNodeLayoutDirection;
  const bool list = RVevoMapLayout::IsListFamily(node->eSubNodeLayout);
  const bool vertical = IsVertical(d);
  int n = 0;
  for (const auto& [index, sub] : node->subNodes) n += sub ? 1 : 0;
  const int a = n - n / 2;
  float wA = 0, hA = 0, wB = 0, hB = 0;
  int i = 0;
  for (const auto& [index, sub] : node->subNodes) {
    if (!sub) continue;
    const float wS = Width(sub->rLayoutSubtree);
    const float hS = Height(sub->rLayoutSubtree);
    float& sw = i < a ? wA : wB;
    float& sh = i < a ? hA : hB;
    ++i;
    // A vertical list and a horizontal tree stack their sub-nodes down.
    if (list == vertical) {
      sw = std::max(sw, wS);
      sh += hS;
    } else {
      sw += wS;
      sh = std::max(sh, hS);
    }
  }
  const bool split = Splits(node);
  float W0 = 0, H0 = 0;
  if (list) {
    if (vertical) {
      W0 = w / 2 + std::max(std::max(wA, wB) + kListGap, w / 2);
      H0 = h + kListGap + hA + hB + (split && d == 5 && hB > kEmpty ? kListGap : 0.0f);
    } else {
      W0 = w + kListGap + wA + wB + (split && d == 6 && wB > kEmpty ? kListGap : 0.0f);
      H0 = h / 2 + std::max(std::max(hA, hB) + kListGap, h / 2);
    }
  } else if (split && d == 5) {
    W0 = std::max({wA, wB, w});
    H0 = h + hA + kTreeGap + (hB > kEmpty ? hB + kTreeGap : 0.0f);
  } else if (split && d == 6) {
    W0 = w + wA + kTreeGap + (wB > kEmpty ? wB + kTreeGap : 0.0f);
    H0 = std::max({hA, hB, h});
  } else if (vertical) {
    wA += wB;
    hA = std::max(hA, hB);
    wB = hB = 0;
    W0 = std::max(wA, w);
    H0 = h + hA + kTreeGap;
  } else {
    wA = std::max(wA, wB);
    hA += hB;
    wB = hB = 0;
    W0 = w + wA + kTreeGap;
    H0 = std::max(hA, h);
  }
  node->rLayoutSideA = {0.0f, 0.0f, hA, wA};
  node->rLayoutSideB = {0.0f, 0.0f, hB, wB};
  node->rLayoutSubtree = {0.0f, 0.0f, H0 + 2 * m, W0 + 2 * m};
}

RRectF MeasureSized(RGUIVevoMapNode* top) {
  if (HasSizeFor(top, MarginOf(top))) return top->rLayoutSubtree;
  // Pre-order, leaving out what is measured already; measured in reverse,
  // so every sub-node before its parent.
  std::vector<RGUIVevoMapNode*> order;
  std::vector<RGUIVevoMapNode*> stack{top};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    if (!ArrangesSubNodes(n)) continue;
    const float m = 0.5f * Spacing(n);
    for (const auto& [index, sub] : n->subNodes) {
      if (sub && !HasSizeFor(sub, m)) stack.push_back(sub);
    }
  }
  for (size_t i = order.size(); i-- > 0;) MeasureNode(order[i]);
  return top->rLayoutSubtree;
}

int EffectiveDirection(const RGUIVevoMapNode* node, const RRectF& target) {
  int d = node->eSubNodeLayoutDirection;
  const RGUIVevoMapNode* parent = node->pParentNode;
  if (parent && !node->bLayoutSchemaRoot) {
    if (d == 5) d = target.top > parent->GetTargetY() ? 2 : 1;
    if (d == 6) d = target.left > parent->GetTargetX() ? 4 : 3;
  }
  return d;
}

// Where the node's corner with attached controls goes inside the target;
// false when it is not placed (a direction outside 1 to 6).
bool PlaceOf(const RGUIVevoMapNode* node, const RRectF& J, int d, RPointF& at) {
  const float m = node->fLayoutMargin;
  if (IsLeaf(node)) {
    at = {J.left + m, J.top + m};
    return true;
  }
  if (d < 1 || d > 6) return false;
  const float w = Width(node->rLayoutOwn);
  const float h = Height(node->rLayoutOwn);
  const float W = Width(node->rLayoutSubtree);
  const float H = Height(node->rLayoutSubtree);
  const float hB = Height(node->rLayoutSideB);
  const float wB = Width(node->rLayoutSideB);
  if (RVevoMapLayout::IsListFamily(node->eSubNodeLayout)) {
    switch (d) {
      case 1: at = {J.left + m, J.bottom - h - m}; break;
      case 3: at = {J.right - w - m, J.top + m}; break;
      case 5: at = {J.left + m, J.top + m + hB + (hB > kEmpty ? kListGap : 0.0f)}; break;
      case 6: at = {J.left + m + wB + (wB > kEmpty ? kListGap : 0.0f), J.top + m}; break;
      default: at = {J.left + m, J.top + m}; break;
    }
    return true;
  }
  switch (d) {
    case 1: at = {J.left + (W - w) / 2, J.bottom - h - m}; break;
    case 2: at = {J.left + (W - w) / 2, J.top + m}; break;
    case 3: at = {J.right - w - m, J.top + (H - h) / 2}; break;
    case 4: at = {J.left + m, J.top + (H - h) / 2}; break;
    case 5: at = {J.left + (W - w) / 2, J.top + m + (hB > kEmpty ? hB + kTreeGap : 0.0f)}; break;
    default: at = {J.left + m + (wB > kEmpty ? wB + kTreeGap : 0.0f), J.top + (H - h) / 2}; break;
  }
  return true;
}

using Targets = std::vector<std::pair<RGUIVevoMapNode*, RRectF>>;

// The sub-nodes' target rectangles, in index order, for the node placed
// at (x, y).
void SubNodeTargets(const RGUIVevoMapNode* node, const RRectF& J, int d, float x, float y,
                    Targets& out) {
  const float m = node->fLayoutMargin;
  const float w = Width(node->rLayoutOwn);
  const float h = Height(node->rLayoutOwn);
  const float W = Width(node->rLayoutSubtree);
  const float H = Height(node->rLayoutSubtree);
  const float wA = Width(node->rLayoutSideA);
  const float hA = Height(node->rLayoutSideA);
  const float wB = Width(node->rLayoutSideB);
  const float hB = Height(node->rLayoutSideB);
  int n = 0;
  for (const auto& [index, sub] : node->subNodes) n += sub ? 1 : 0;
  const int a = n - n / 2;
  const bool splitSides = d == 5 || d == 6;
  const bool list = RVevoMapLayout::IsListFamily(node->eSubNodeLayout);
  // Running edges of side A and side B.
  float pA = 0, pB = 0;
  if (list) {
    const float cl = x + w / 2 + kListGap;
    const float rt = y + h / 2 + kListGap;
    switch (d) {
      case 1: pA = y - kListGap; break;
      case 2: pA = y + h + kListGap; break;
      case 3: pA = x - kListGap; break;
      case 4: pA = x + w + kListGap; break;
      case 5: pA = y + h + kListGap; pB = y - kListGap; break;
      default: pA = x + w + kListGap; pB = x - kListGap; break;
    }
    int i = 0;
    for (const auto& [index, sub] : node->subNodes) {
      if (!sub) continue;
      const float wS = Width(sub->rLayoutSubtree);
      const float hS = Height(sub->rLayoutSubtree);
      const bool sideA = !splitSides || i++ < a;
      // Downward and rightward on side A of a split list, upward and
      // leftward on side B.
      const int dir = splitSides ? (d == 5 ? (sideA ? 2 : 1) : (sideA ? 4 : 3)) : d;
      float& p = sideA ? pA : pB;
      switch (dir) {
        case 1: out.push_back({sub, {p - hS, cl, p, cl + wS}}); p -= hS; break;
        case 2: out.push_back({sub, {p, cl, p + hS, cl + wS}}); p += hS; break;
        case 3: out.push_back({sub, {rt, p - wS, rt + hS, p}}); p -= wS; break;
        default: out.push_back({sub, {rt, p, rt + hS, p + wS}}); p += wS; break;
      }
    }
    return;
  }
  // Rows run left to right and columns top to bottom, from their start.
  const bool rows = IsVertical(d);
  if (rows) {
    pA = J.left + (W - wA) / 2;
    pB = J.left + (W - wB) / 2;
  } else {
    pA = J.top + (H - hA) / 2;
    pB = J.top + (H - hB) / 2;
  }
  int i = 0;
  for (const auto& [index, sub] : node->subNodes) {
    if (!sub) continue;
    const float wS = Width(sub->rLayoutSubtree);
    const float hS = Height(sub->rLayoutSubtree);
    const bool sideA = !splitSides || i++ < a;
    float& p = sideA ? pA : pB;
    RRectF r;
    switch (d) {
      case 1: r = {y - kTreeGap - hS, p, y - kTreeGap, p + wS}; break;
      case 2: r = {y + h + kTreeGap, p, y + h + kTreeGap + hS, p + wS}; break;
      case 3: r = {p, x - kTreeGap - wS, p + hS, x - kTreeGap}; break;
      case 4: r = {p, x + w + kTreeGap, p + hS, x + w + kTreeGap + wS}; break;
      case 5:
        if (sideA) {
          r = {y + h + kTreeGap, p, y + h + kTreeGap + hS, p + wS};
        } else {
          const float bottom = J.top + m + hB;
          r = {bottom - hS, p, bottom, p + wS};
        }
        break;
      default:
        if (sideA) {
          r = {p, x + w + kTreeGap, p + hS, x + w + kTreeGap + wS};
        } else {
          const float right = J.left + m + wB;
          r = {p, right - wS, p + hS, right};
        }
        break;
    }
    out.push_back({sub, r});
    p += rows ? wS : hS;
  }
}

// Moves the branch rigidly; false for the top when it refused. complete
// is false when any node of the branch refused (its measurement is then
// outdated: the branch's extent no longer follows its top).
bool ShiftBranch(RGUIVevoMapNode* top, float dx, float dy, bool& complete) {
  complete = true;
  if (dx == 0.0f && dy == 0.0f) return true;
  bool topMoved = true;
  std::vector<RGUIVevoMapNode*> stack{top};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    if (!MoveNodeTo(n, n->GetTargetX() + dx, n->GetTargetY() + dy)) {
      if (n == top) topMoved = false;
      complete = false;
      n->InvalidateMeasure();
      continue;
    }
    Shift(n->rLayoutOwn, dx, dy);
    Shift(n->rLayoutSubtree, dx, dy);
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
  return topMoved;
}

// Whether a relayout may place nodes outright (no animation): only then
// can a branch that moves whole skip each node's update.
bool PlacesOutright(const RGUIVevoMapNode* node) {
  return !RVevoMapNodeGeometry::AnimatesLayout(node->GetEditor());
}

// Moves a node that keeps its place relative to every node and line around
// it: its shape, content, buttons and group frame lie relative to it, so
// only its place changes. False when it must go the usual way (pressed,
// dragged, animating, hidden: a hidden node's shown lines need telling).
bool ShiftInPlace(RGUIVevoMapNode* node, float dx, float dy) {
  if (node->bPressed || node->bBeingDragged || !node->bVisible || IsTargetSet(node->RawTargetX()) ||
      IsTargetSet(node->RawTargetY()))
    return false;
  ++passCounts.arranged;
  node->iRelativeX += dx;
  node->iRelativeY += dy;
  node->UpdateRect();
  // The canvas's culling index and bounds follow this node alone, now
  // while it is at hand.
  node->TellParentMoved();
  return true;
}

// The line between two nodes that moved alike takes the corner its update
// would give it; its path lies relative to that corner and is kept.
void FollowLine(RGUIVevoMapConnection* line, RGUIVevoMapEditor* editor) {
  // A hidden line is left to its update, which keeps it until it shows.
  if (!line || !line->bVisible || IsTargetSet(line->RawTargetX()) ||
      IsTargetSet(line->RawTargetY()) || line->bNeedsLayout) {
    if (line) line->Invalidate();
    return;
  }
  const RGUIVevoMapNode* o = line->origin;
  const RGUIVevoMapNode* t = line->target;
  if (!o || !t) {
    line->Invalidate();
    return;
  }
  line->iRelativeX = std::min(o->iRelativeX, t->iRelativeX);
  line->iRelativeY = std::min(o->iRelativeY, t->iRelativeY);
  line->UpdateRect();
  line->TellParentMoved();
  // The nearest-line pick finds it where it now lies.
  RVevoMapLineIndex::NoteFollowed(editor, line);
}

void InvalidateLinesOf(RGUIVevoMapNode* node) {
  for (const auto& [number, link] : *node->crossLinks) {
    if (link) link->Invalidate();
  }
}

// Asks ahead for what a shift reads of a node and its line: the nodes of a
// large branch lie far apart in memory, and reading them one after
// another would wait on each in turn.
void PrefetchShifted(const RGUIVevoMapNode* node, const RGUIVevoMapConnection* line) {
  __builtin_prefetch(&node->ctControlType);  // beside the flags
  __builtin_prefetch(&node->iRelativeX);
  __builtin_prefetch(&node->rParentRect.bottom);
  __builtin_prefetch(&node->subNodes);
  __builtin_prefetch(&node->connections);
  __builtin_prefetch(&node->crossLinks);
  __builtin_prefetch(&node->eSubNodeLayout);
  __builtin_prefetch(&node->rLayoutOwn);
  __builtin_prefetch(&node->rLayoutTarget);
  __builtin_prefetch(&node->fLayoutMargin);  // beside the layout flags
  if (line) {
    __builtin_prefetch(&line->ctControlType);  // beside the flags
    __builtin_prefetch(&line->iRelativeX);
    __builtin_prefetch(&line->rParentRect.bottom);
    __builtin_prefetch(&line->origin);
  }
}

// Moves the branch below an arranged node that moved by (dx, dy) with its
// measurement, direction and target size unchanged: every node the
// arranging pass would visit below it lands where that pass would put it,
// moved by the same amount, so each is shifted, not arranged again. The
// top itself is placed by the caller. False when some node refused (the
// caller keeps the top pending).
bool ShiftArranged(RGUIVevoMapNode* top, float dx, float dy) {
  if (dx == 0.0f && dy == 0.0f) return true;
  const bool outright = PlacesOutright(top);
  RGUIVevoMapEditor* editor = top->GetEditor();
  if (editor && !IsControlAlive(editor, RGUIVevoMapEditor::kType)) editor = nullptr;
  bool complete = true;
  bool direct = false;
  struct Item {
    RGUIVevoMapNode* node;
    RGUIVevoMapConnection* line;  // from its parent, when both move
  };
  static std::vector<Item> spare;
  std::vector<Item> stack;
  stack.swap(spare);
  stack.clear();
  auto pushSubNodes = [&](RGUIVevoMapNode* n, bool linesFollow) {
    // Both lists are in index order: one walk pairs each sub-node with
    // its line.
    auto c = n->connections.begin();
    const auto cEnd = n->connections.end();
    for (const auto& [index, sub] : n->subNodes) {
      if (!sub) continue;
      RGUIVevoMapConnection* line = nullptr;
      if (linesFollow) {
        while (c != cEnd && c->first < index) ++c;
        if (c != cEnd && c->first == index) line = c->second;
      }
      PrefetchShifted(sub, line);
      stack.push_back({sub, line});
    }
  };
  // The top's own update tells its lines.
  pushSubNodes(top, false);
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* n = item.node;
    if (n->eSubNodeLayout == 0) {
      bool whole = true;
      ShiftBranch(n, dx, dy, whole);
      if (!whole) complete = false;
      continue;
    }
    const bool leaf = IsLeaf(n);
    const int d = n->eSubNodeLayoutDirection;
    // Not placed by the arranging pass either.
    if (!leaf && (d < 1 || d > 6)) {
      if (item.line) item.line->Invalidate();
      continue;
    }
    bool shifted = false;
    if (outright && ShiftInPlace(n, dx, dy)) {
      shifted = true;
      direct = true;
      if (item.line) FollowLine(item.line, editor);
      InvalidateLinesOf(n);
    } else if (!MoveNodeTo(n, n->GetTargetX() + dx, n->GetTargetY() + dy)) {
      if (item.line) item.line->Invalidate();
      complete = false;
      n->InvalidateMeasure();
      continue;
    }
    Shift(n->rLayoutOwn, dx, dy);
    Shift(n->rLayoutTarget, dx, dy);
    if (leaf) {
      // Lines to sub-nodes a collapse hides: their far ends stay.
      if (shifted) {
        for (const auto& [index, line] : n->connections) {
          if (line) line->Invalidate();
        }
      }
      continue;
    }
    pushSubNodes(n, shifted);
  }
  if (direct) RFrameDamage::MarkChange();
  if (stack.capacity() > spare.capacity()) stack.swap(spare);
  return complete;
}

bool SameSize(const RRectF& a, const RRectF& b) {
  return Width(a) == Width(b) && Height(a) == Height(b);
}

// The arranging pass; false when the top node was not moved.
bool Arrange(RGUIVevoMapNode* top, const RRectF& target) {
  struct Visit {
    RGUIVevoMapNode* node;
    RRectF target;
    int parent;
    int direction = 0;
    bool done = false;  // arranged now (not skipped)
    bool incomplete = false;
  };
  // The buffers of the last pass are reused: a pass over tens of thousands
  // of nodes would otherwise grow them afresh from a fragmented heap each
  // time (a nested pass finds them taken and makes its own).
  static std::vector<Visit> spareVisits;
  static std::vector<int> spareStack;
  std::vector<Visit> visits;
  std::vector<int> stack;
  visits.swap(spareVisits);
  stack.swap(spareStack);
  visits.clear();
  stack.clear();
  visits.push_back({top, target, -1});
  stack.push_back(0);
  bool topMoved = true;
  Targets targets;
  while (!stack.empty()) {
    const int vi = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* n = visits[static_cast<size_t>(vi)].node;
    const RRectF J = visits[static_cast<size_t>(vi)].target;
    if (n->eSubNodeLayout == 0) {
      bool complete = true;
      const bool moved = ShiftBranch(n, J.left - n->rLayoutSubtree.left,
                                     J.top - n->rLayoutSubtree.top, complete);
      if (vi == 0) topMoved = moved;
      visits[static_cast<size_t>(vi)].incomplete = !complete;
      continue;
    }
    const int d = EffectiveDirection(n, J);
    RPointF at;
    const bool placed = PlaceOf(n, J, d, at);
    const RPointF off = AttachedOffset(n);
    const float x = at.x - off.x;
    const float y = at.y - off.y;
    if (!n->bArrangePending && n->bMeasureValid && n->rLayoutTarget == J &&
        n->iLayoutDirection == d &&
        (!placed || (n->GetTargetX() == x && n->GetTargetY() == y)))
      continue;
    // A branch that only moves: its arrangement is the last one moved.
    RPointF was;
    const bool wholeMove = placed && !IsLeaf(n) && !n->bArrangePending && n->bMeasureValid &&
                           n->iLayoutDirection == d && SameSize(n->rLayoutTarget, J) &&
                           PlaceOf(n, n->rLayoutTarget, d, was) &&
                           n->GetTargetX() == was.x - off.x && n->GetTargetY() == was.y - off.y;
    Visit& visit = visits[static_cast<size_t>(vi)];
    visit.done = true;
    visit.direction = d;
    if (!placed) {
      if (vi == 0) topMoved = false;
      continue;
    }
    if (wholeMove) {
      const float dx = x - n->GetTargetX();
      const float dy = y - n->GetTargetY();
      if (!MoveNodeTo(n, x, y)) {
        visits[static_cast<size_t>(vi)].incomplete = true;
        if (vi == 0) topMoved = false;
        continue;
      }
      if (!ShiftArranged(n, dx, dy)) visits[static_cast<size_t>(vi)].incomplete = true;
      continue;
    }
    if (!MoveNodeTo(n, x, y)) {
      visit.incomplete = true;
      if (vi == 0) topMoved = false;
      continue;
    }
    if (IsLeaf(n)) continue;
    targets.clear();
    SubNodeTargets(n, J, d, at.x, at.y, targets);
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
      visits.push_back({it->first, it->second, vi});
      stack.push_back(static_cast<int>(visits.size()) - 1);
    }
  }
  // Children before parents: a refusal anywhere below keeps every node
  // above it pending, so the next pass comes back to it.
  for (size_t i = visits.size(); i-- > 0;) {
    Visit& v = visits[i];
    if (v.incomplete && v.parent >= 0) visits[static_cast<size_t>(v.parent)].incomplete = true;
    RGUIVevoMapNode* n = v.node;
    if (n->eSubNodeLayout == 0) continue;
    if (v.incomplete) {
      n->bArrangePending = true;
    } else if (v.done) {
      n->rLayoutTarget = v.target;
      n->iLayoutDirection = static_cast<int8_t>(v.direction);
      n->bArrangePending = false;
    }
  }
  if (visits.capacity() > spareVisits.capacity()) visits.swap(spareVisits);
  if (stack.capacity() > spareStack.capacity()) stack.swap(spareStack);
  return topMoved;
}

// The top of a relayout stays where it is: an unchanged top keeps the
// target it was last arranged in (a recomputed one could differ in the
// last bit and move the whole branch).
RRectF TopTarget(const RGUIVevoMapNode* node) {
  if (!node->bArrangePending && node->bMeasureValid && node->eSubNodeLayout != 0) {
    const RRectF& J = node->rLayoutTarget;
    const int d = EffectiveDirection(node, J);
    RPointF at;
    if (d == node->iLayoutDirection && PlaceOf(node, J, d, at)) {
      const RPointF off = AttachedOffset(node);
      if (node->GetTargetX() == at.x - off.x && node->GetTargetY() == at.y - off.y) return J;
    }
  }
  return RVevoMapLayout::GetLayoutTargetRect(node);
}

}  // namespace

RRectF RVevoMapLayout::MeasureSubtree(RGUIVevoMapNode* node, bool unionMode) {
  if (!node) return {};
  return unionMode ? MeasureUnion(node) : MeasureSized(node);
}

bool RVevoMapLayout::ArrangeSubNodes(RGUIVevoMapNode* node, const RRectF& target,
                                     bool unionMode) {
  if (!node) return false;
  if (unionMode) {
    bool complete = true;
    return ShiftBranch(node, target.left - node->rLayoutSubtree.left,
                       target.top - node->rLayoutSubtree.top, complete);
  }
  return Arrange(node, target);
}

RRectF RVevoMapLayout::GetLayoutTargetRect(const RGUIVevoMapNode* node) {
  if (!node) return {};
  const RRectF own = OwnRect(node);
  const float w = Width(own);
  const float h = Height(own);
  const float m = MarginOf(node);
  const RRectF& sub = node->rLayoutSubtree;
  const float W = Width(sub);
  const float H = Height(sub);
  const float hA = Height(node->rLayoutSideA);
  const float wA = Width(node->rLayoutSideA);
  const float hB = Height(node->rLayoutSideB);
  const float wB = Width(node->rLayoutSideB);
  const int d = node->eSubNodeLayout == 0 ? 0 : node->eSubNodeLayoutDirection;
  float e = 0;
  float f = 0;
  if (node->eSubNodeLayout != 0 && IsLeaf(node)) {
    // Measured as a leaf it keeps its place in every direction (the list
    // rows would move it by a gap for sub-nodes it does not show, and an
    // unknown direction to the canvas origin, at every relayout).
    e = own.top - m;
    f = own.left - m;
  } else if (d >= 1 && d <= 6 && IsListFamily(node->eSubNodeLayout)) {
    e = own.top - m;
    f = own.left - m;
    if (d == 1) e = own.top - (hA + hB + m + kListGap);
    if (d == 3) f = own.left - (wA + wB + m + kListGap);
    if (d == 5 && hB > kEmpty) e = own.top - (hB + m + kListGap);
    if (d == 6 && wB > kEmpty) f = own.left - (wB + m + kListGap);
  } else if (d >= 1 && d <= 6) {
    switch (d) {
      case 1: e = own.top - (H - h - m); f = own.left - (W - w) / 2; break;
      case 2: e = own.top - m; f = own.left - (W - w) / 2; break;
      case 3: e = own.top - (H - h) / 2; f = own.left - (W - w - m); break;
      case 4: e = own.top - (H - h) / 2; f = own.left - m; break;
      case 5:
        e = hB > kEmpty ? own.top - (hB + kTreeGap + m) : own.top - m;
        f = own.left - (W - w) / 2;
        break;
      default:
        e = own.top - (H - h) / 2;
        f = wB > kEmpty ? own.left - (wB + kTreeGap + m) : own.left - m;
        break;
    }
  }
  return {sub.top + e, sub.left + f, sub.bottom + e, sub.right + f};
}

void RVevoMapLayout::RelayoutFromTop(RGUIVevoMapNode* node) {
  RFramePhases::Scope phase(RFramePhases::kMapLayout);
  RGUIVevoMapNode* top = node;
  while (top) {
    if (top->iBuiltShape == -2) return;
    RGUIVevoMapEditor* editor = top->GetEditor();
    if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || editor->IsLoading() ||
        top->eSubNodeLayout == 0)
      return;
    RGUIVevoMapNode* parent = top->pParentNode;
    if (parent && IsControlAlive(parent, RGUIVevoMapNode::kType) && parent->eSubNodeLayout != 0) {
      top = parent;
      continue;
    }
    break;
  }
  if (!top || !IsControlAlive(top, RGUIVevoMapNode::kType)) return;
  MeasureSized(top);
  Arrange(top, TopTarget(top));
  MarkGroupsDirty(top);
}

bool RVevoMapLayout::SetLayoutPosition(RGUIVevoMapNode* node, float x, float y) {
  if (!node) return false;
  const RPointF off = AttachedOffset(node);
  return MoveNodeTo(node, x - off.x, y - off.y);
}

RVevoMapLayout::PassCounts RVevoMapLayout::GetPassCounts() { return passCounts; }

void RVevoMapLayout::ResetPassCounts() { passCounts = PassCounts{}; }
