/*
 * Sizes a node around its content and moves nodes, their sub-nodes and their content items. A
 * layout pass measures the content, adds the margins, enlarges the result by what the shape takes
 * away, sets that size and then shifts the items into the content rectangle, which is worked back
 * from the new size; so the size must be set before the rectangle is read. Layout moves and sizes
 * pass one check that chooses between animation and an immediate change, and a file-wide flag
 * forces the immediate way while one node is laid out.
 */
#include "vevomap/editor/RVevoMapNodeGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

constexpr float kMinSide = 25.0f;
constexpr float kMaxSide = 8000.0f;
constexpr float kTiny = 0.000001f;
constexpr float kDefaultMargin = 5.0f;
constexpr int kMultilineTextType = 42;
constexpr int kTitleSignificance = 1;

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// NaN lands on the smallest side, infinity on the largest.
float ClampSide(float value) {
  // The comparison is negated because NaN fails every comparison: written as value < kMinSide, NaN
  // would pass through both lines.
  if (!(value >= kMinSide)) return kMinSide;
  return value > kMaxSide ? kMaxSide : value;
}

RRectF MarginsOf(const RGUIVevoMapNode* node) {
  const RRectF& m = node->margins->hard;
  return {FiniteOr(m.top, kDefaultMargin), FiniteOr(m.left, kDefaultMargin),
          FiniteOr(m.bottom, kDefaultMargin), FiniteOr(m.right, kDefaultMargin)};
}

RGUIVevoMapNodeChild* AsItem(RGUIControl* control) {
  return control && control->ctControlType == RGUIVevoMapNodeChild::kType
             ? static_cast<RGUIVevoMapNodeChild*>(control)
             : nullptr;
}

RGUIVevoMapNodeChild* FirstPressedItem(const RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIVevoMapNodeChild* item = AsItem(node->GetChild(i));
    if (item && item->bPressed) return item;
  }
  return nullptr;
}

// Set while a node just read is laid out: it takes its size and places
// its content at once. Main thread.
bool g_placeAtOnce = false;

// Content of 100 x 40 with margins of 5 makes u = 110 and v = 50; shape 15 has inset factor 0.5,
// so the node becomes 220 x 100. GetContentRect then takes a quarter off each side plus the
// margins, which leaves 100 x 40 again.
void LayoutOneNode(RGUIVevoMapNode* node, bool placeAlways) {
  // SizeReadNode sets iBuiltShape before it asks for a layout, or the layout would stop here.
  if (node->iBuiltShape == -2) return;
  // The destructor restores the flag on every way out, including the early return for a pressed
  // item, so a node laid out next is not placed at once by mistake.
  struct AtOnce {
    bool was;
    explicit AtOnce(bool on) : was(g_placeAtOnce) { g_placeAtOnce = was || on; }
    ~AtOnce() { g_placeAtOnce = was; }
  } atOnce(node->bSizedAsRead);
  // Cleared after the guard has read it, so it counts for one layout.
  node->bSizedAsRead = false;
  const float inset = RVevoMapNodeGeometry::GetShapeInsetFactor(node->nsNodeShape);
  const float scale = inset < kTiny ? 1.0f : 1.0f / inset;

  // While an item is dragged the content is laid out only as it goes in or
  // out, so the rest does not follow the pointer around. (The resizer,
  // once it exists, also holds the layout while it resizes.)
  RGUIVevoMapNodeChild* pressed = FirstPressedItem(node);
  if (pressed) {
    if (pressed->parentRelationship == node->iPressedContentRelationship) return;
    node->iPressedContentRelationship = pressed->parentRelationship;
  }

  const RRectF bounds = node->GetChildrenOwnBounds(1.0f, 0.0f, 0.0f);
  const RRectF margins = MarginsOf(node);
  float u = bounds.right - bounds.left + margins.left + margins.right;
  float v = bounds.bottom - bounds.top + margins.top + margins.bottom;
  float ox = 0;
  float oy = 0;
  float ux = FiniteOr(node->ptUserSize.x, 0.0f);
  float uy = FiniteOr(node->ptUserSize.y, 0.0f);
  // Any non-zero ratio makes the node square, whatever its value: 110 x 50 becomes 110 x 110 with
  // oy = 30, which centres the content vertically. The user size follows the same longer axis.
  if (std::fabs(FiniteOr(node->fNodeShapeAspectRatio, 0.0f)) >= kTiny) {
    if (u > v) {
      oy = (u - v) / 2;
      v = u;
      uy = ux;
    } else {
      ox = (v - u) / 2;
      u = v;
      ux = uy;
    }
  }
  float w = u * scale;
  float h = v * scale;
  // These shapes lose the same width on all four sides, so both sides grow by the smaller growth.
  // With factor 0.95, 190 x 95 scales to 200 x 100; growth is 5, giving 195 x 100.
  if (RVevoMapNodeGeometry::IsSquareInsetShape(node->nsNodeShape)) {
    const float growth = std::min(w - u, h - v);
    w = u + growth;
    h = v + growth;
  }
  w = ClampSide(w);
  h = ClampSide(h);
  // Holds the size the content asks for even when bForceSize makes the node take the user size
  // below.
  node->ptContentSize = {w, h};

  if (node->bForceSize)
    RVevoMapNodeGeometry::SetLayoutSize(node, ClampSide(ux), ClampSide(uy));
  else
    RVevoMapNodeGeometry::SetLayoutSize(node, w, h);

  if (!node->bForceSize || placeAlways) {
    const RRectF rect = RVevoMapNodeGeometry::GetContentRect(node);
    // One shift serves all inside items, so their arrangement among themselves is kept.
    const float dx = FiniteOr(rect.left - bounds.left + ox, 0.0f);
    const float dy = FiniteOr(rect.top - bounds.top + oy, 0.0f);
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIVevoMapNodeChild* item = AsItem(node->GetChild(i));
      // The pressed item stays with the pointer, and items attached outside the node keep their
      // place.
      if (!item || item == pressed || item->parentRelationship != 0) continue;
      RVevoMapNodeGeometry::SetChildLayoutPosition(item, item->GetTargetX() + dx,
                                                   item->GetTargetY() + dy);
    }
  }
  node->bContentLayoutPending = false;
}

// One node moved; the caller moves the sub-nodes.
void MoveNode(RGUIVevoMapNode* node, float x, float y, bool animated) {
  if (animated)
    node->AnimateToPosition(x, y);
  else
    node->SetPosition(x, y);
  // OnFrame rebuilds the group frame for a dirty node, so both ends are marked and asked to tick.
  if (RGUIVevoMapNode* parent = node->pParentNode) {
    node->bGroupDirty = true;
    parent->bGroupDirty = true;
    node->RequestTick();
    parent->RequestTick();
  }
  // The node's Update invalidates its connections and crossLinks but not these, so they are
  // invalidated here.
  for (RGUIVevoMapConnection* link : *node->incomingCrossLinks) {
    if (link) link->Invalidate();
  }
}

}  // namespace

RVevoMapNodeGeometry::ContentDrag& RVevoMapNodeGeometry::GetContentDrag() {
  static ContentDrag drag;
  return drag;
}

void RVevoMapNodeGeometry::Install(RVevoMapEditorUi::Table& t) {
  t.getContentRect = &GetContentRect;
  t.layoutContent = &LayoutContent;
  t.setUserPosition = &SetUserPosition;
  t.getNodeTitleControl = &GetNodeTitleControl;
  t.nodeUpdate = &Update;
  t.nodeTick = &OnFrame;
  t.childUpdate = &UpdateChild;
}

bool RVevoMapNodeGeometry::AnimatesLayout(const RGUIVevoMapEditor* editor) {
  // One flag for every layout move: the editor sets it when it builds its
  // screen, so previews and tests move nodes and content directly.
  return !g_placeAtOnce && editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) &&
         editor->bAnimateLayout && !editor->bSettlingLoadedMap;
}

// The share of each side left to the content; the layout divides by it and GetContentRect
// multiplies by it, so both must read the same value.
float RVevoMapNodeGeometry::GetShapeInsetFactor(int shape) {
  if (shape == 4 || shape == 5 || (shape >= 7 && shape <= 12)) return 0.95f;
  if (shape == 6 || (shape >= 24 && shape <= 27)) return 0.875f;
  if (shape == 13 || shape == 14) return 0.72f;
  if (shape >= 15 && shape <= 21) return 0.5f;
  if (shape == 22 || shape == 23) return 0.6f;
  if (shape >= 33 && shape <= 36) return 0.825f;
  return 1.0f;
}

bool RVevoMapNodeGeometry::IsSquareInsetShape(int shape) {
  return (shape >= 3 && shape <= 12) || (shape >= 24 && shape <= 27);
}

RRectF RVevoMapNodeGeometry::GetContentRect(const RGUIVevoMapNode* node) {
  if (!node) return {};
  const float w = node->GetPreferredWidth();
  const float h = node->GetPreferredHeight();
  const float c = (1.0f - GetShapeInsetFactor(node->nsNodeShape)) / 2;
  float ix = c * w;
  float iy = c * h;
  if (IsSquareInsetShape(node->nsNodeShape)) ix = iy = std::min(ix, iy);
  const RRectF m = MarginsOf(node);
  return {m.top + iy, m.left + ix, h - (m.bottom + iy), w - (m.right + ix)};
}

// placeAlways reaches the given node alone; sub-nodes with a forced size keep their content where
// it is. The explicit stack keeps a deep tree off the call stack.
void RVevoMapNodeGeometry::LayoutContent(RGUIVevoMapNode* node, bool recursive,
                                         bool placeAlways) {
  if (!node) return;
  LayoutOneNode(node, placeAlways);
  if (!recursive) return;
  std::vector<RGUIVevoMapNode*> stack;
  for (const auto& [index, sub] : node->subNodes) {
    if (sub) stack.push_back(sub);
  }
  while (!stack.empty()) {
    RGUIVevoMapNode* sub = stack.back();
    stack.pop_back();
    LayoutOneNode(sub, false);
    for (const auto& [index, below] : sub->subNodes) {
      if (below) stack.push_back(below);
    }
  }
}

void RVevoMapNodeGeometry::SetLayoutSize(RGUIVevoMapNode* node, float w, float h) {
  if (!node) return;
  // Compared before the size is set, since afterwards the two would match and the measure would
  // not be invalidated.
  const bool changed = node->GetPreferredWidth() != w || node->GetPreferredHeight() != h;
  if (AnimatesLayout(node->GetEditor())) {
    if (!changed) return;
    node->AnimateToSize(w, h);
  } else {
    node->SetSize(w, h);
    // A size animation still running would carry the node off again.
    node->SetRawTargetWidth(kNoTarget);
    node->SetRawTargetHeight(kNoTarget);
  }
  if (changed) node->InvalidateMeasure();
}

void RVevoMapNodeGeometry::SetUserPosition(RGUIVevoMapNode* node, float x, float y,
                                           bool recursive, bool animated) {
  if (!node || !std::isfinite(x) || !std::isfinite(y)) return;
  // An animated move is measured from the target, not from the point reached so far: shown at 100,
  // heading for 200 and sent to 250, the node gives its sub-nodes a shift of 50. The shift must be
  // taken before MoveNode changes the position.
  const float dx = x - (animated ? node->GetTargetX() : node->iRelativeX);
  const float dy = y - (animated ? node->GetTargetY() : node->iRelativeY);
  MoveNode(node, x, y, animated);
  if (!recursive || (dx == 0 && dy == 0)) return;
  std::vector<RGUIVevoMapNode*> stack;
  for (const auto& [index, sub] : node->subNodes) {
    if (sub) stack.push_back(sub);
  }
  while (!stack.empty()) {
    RGUIVevoMapNode* sub = stack.back();
    stack.pop_back();
    const float sx = animated ? sub->GetTargetX() : sub->iRelativeX;
    const float sy = animated ? sub->GetTargetY() : sub->iRelativeY;
    MoveNode(sub, sx + dx, sy + dy, animated);
    for (const auto& [index, below] : sub->subNodes) {
      if (below) stack.push_back(below);
    }
  }
}

void RVevoMapNodeGeometry::SetChildLayoutPosition(RGUIVevoMapNodeChild* child, float x,
                                                  float y) {
  if (!child) return;
  if (AnimatesLayout(child->GetEditor()))
    child->AnimateToPosition(x, y);
  else
    child->SetPosition(x, y);
}

void RVevoMapNodeGeometry::SetChildLayoutSize(RGUIVevoMapNodeChild* child, float w, float h) {
  if (!child) return;
  RGUIVevoMapEditor* editor = child->GetEditor();
  // Past this test the editor is not null, because AnimatesLayout answers false for null.
  if (!AnimatesLayout(editor)) {
    child->SetSize(w, h);
    return;
  }
  if (child->GetPreferredWidth() == w && child->GetPreferredHeight() == h) return;
  child->AnimateToSize(w, h);
  editor->bRelayoutRequested = true;
}

// The first match in child order wins; text of another significance is passed over.
RGUIControl* RVevoMapNodeGeometry::GetNodeTitleControl(const RGUIVevoMapNode* node) {
  if (!node) return nullptr;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIVevoMapNodeChild* item = AsItem(node->GetChild(i));
    RGUIControl* content = item ? item->GetContent() : nullptr;
    if (content && content->ctControlType == kMultilineTextType &&
        content->GetSignificance() == kTitleSignificance)
      return content;
  }
  return nullptr;
}

const char16_t* RVevoMapNodeGeometry::GetNodeTitleText(const RGUIVevoMapNode* node) {
  RGUIControl* title = GetNodeTitleControl(node);
  return title ? title->GetText() : nullptr;
}

// The reference is to the node's own string, so it must not outlive the node; the static string
// serves a null node.
const std::u16string& RVevoMapNodeGeometry::GetNotes(const RGUIVevoMapNode* node) {
  static const std::u16string empty;
  return node ? node->sNotes : empty;
}

RGUIVevoMapNode* RVevoMapNodeGeometry::SubNodeAt(const RGUIVevoMapNode* node, int index) {
  if (!node) return nullptr;
  const auto found = node->subNodes.find(index);
  return found == node->subNodes.end() ? nullptr : found->second;
}

int RVevoMapNodeGeometry::FindSubNodeIndex(const RGUIVevoMapNode* node,
                                           const RGUIVevoMapNode* subNode) {
  if (!node) return -1;
  // The cast is there to match the map's key type; the node is not changed.
  const auto found = node->subNodeIndexes.find(const_cast<RGUIVevoMapNode*>(subNode));
  return found == node->subNodeIndexes.end() ? -1 : found->second;
}
