// The drag of a selected node: press, move (with the reorder of siblings
// under a laid-out parent), release (the move recorded, put back, or the
// lifted node dropped onto another node).
#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapNodeMovementInfo.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeInput.h"
#include "vevomap/editor/RVevoMapReattach.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr int kNodeTapped = 4001;
constexpr int kNodeDragged = 4004;
constexpr int kNodeMoved = 7037;
constexpr int kTopEdge = 1;
// Raw screen units: moved at all (recorded), moved on purpose (the hint).
constexpr float kRecordUnits = 3;
constexpr float kHintUnits = 10;
// Scaled units: still a tap; far enough to look for a sibling to swap with.
constexpr float kTapUnits = 10;
constexpr float kReorderUnits = 30;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

float Distance(const RPointF& a, const RInputEvent* event) {
  return std::hypot(event->fX - a.x, event->fY - a.y);
}

// The rectangle in canvas units, where the node is now.
RRectF CanvasRect(const RGUIControl* node) {
  return {node->iRelativeY, node->iRelativeX, node->iRelativeY + node->iHeight,
          node->iRelativeX + node->iWidth};
}

float OverlapArea(const RRectF& a, const RRectF& b) {
  const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The sub-nodes move with the node when it was lifted (or is collapsed) or
// lays its own sub-nodes out.
bool MovesSubNodes(const RGUIVevoMapNode* node) {
  return node->bBeingDragged || node->eSubNodeLayout != 0;
}

bool HasLaidOutParent(const RGUIVevoMapNode* node) {
  return IsLiveNode(node->pParentNode) && node->pParentNode->eSubNodeLayout != 0;
}

void InvalidateCanvas(RGUIVevoMapNode* node) {
  RGUIControl* canvas = node->GetParent();
  if (canvas && IsControlAlive(canvas)) canvas->Invalidate();
}

void Send(RGUIVevoMapEditor* editor, int id, RGUIControl* sender) {
  if (editor) editor->OnCommand(id, sender, nullptr, nullptr);
}

void LetGo(RGUIVevoMapNode* node) {
  RVevoMapLayout::ClearSubtreeDragged(node, true);
  node->bDragging = false;
  node->CancelPress();
  StopScrollDragsExcept(nullptr);
}

void Press(RGUIVevoMapNode* node, const RInputEvent* event) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  drag.nodePressTime = RAppClock::GetFrameTime();
  drag.nodePressPoint = {event->fX, event->fY};
  drag.nodeStartPos = {node->iRelativeX, node->iRelativeY};
  drag.nodeReordered = 0;
  // A collapsed node carries its hidden branch, like a lifted one.
  if (!node->bSubNodesExpanded) RVevoMapLayout::MarkSubtreeDragged(node, true);
  drag.moveActive = 0;
  // The node drags; the canvas must not take the move over as a pan.
  if (node->bPressed) node->bDragging = true;
}

void Move(RGUIVevoMapNode* node, float scale, const RInputEvent* event) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  const float x = (event->fX - drag.nodePressPoint.x) * scale + drag.nodeStartPos.x;
  const float y = (event->fY - drag.nodePressPoint.y) * scale + drag.nodeStartPos.y;
  RVevoMapNodeGeometry::SetUserPosition(node, x, y, MovesSubNodes(node), false);
  InvalidateCanvas(node);
  RGUIVevoMapEditor* editor = node->GetEditor();
  if (editor && IsControlAlive(editor, RGUIVevoMapEditor::kType))
    Send(editor, kNodeDragged, node);
  if (!IsLiveNode(node) || node->bBeingDragged || !HasLaidOutParent(node)) return;
  if (Distance(drag.nodePressPoint, event) <= DpiScaleY(kReorderUnits)) return;
  RGUIVevoMapNode* other = RVevoMapNodeInput::FindNodeUnder(node, true);
  if (!other || RVevoMapNodeInput::IsAnimating(other)) return;
  RVevoMapNodeInput::SwapWithSibling(node, other);
  // The drag goes on from here, whatever the swap did.
  drag.nodeReordered = 1;
  drag.nodePressPoint = {event->fX, event->fY};
  drag.nodeStartPos = {node->iRelativeX, node->iRelativeY};
}

void Release(RGUIVevoMapNode* node, const RInputEvent* event) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  drag.moveActive = 0;
  MarkGroupsDirty(node);
  RGUIVevoMapEditor* editor = node->GetEditor();
  if (editor && !IsControlAlive(editor, RGUIVevoMapEditor::kType)) editor = nullptr;
  const float distance = Distance(drag.nodePressPoint, event);
  const bool withSubNodes = MovesSubNodes(node);
  const RPointF start = drag.nodeStartPos;

  bool dropped = false;
  if (node->bBeingDragged) {
    if (RGUIVevoMapNode* target = RVevoMapNodeInput::FindNodeUnder(node, false)) {
      dropped = true;
      RVevoMapNodeGeometry::SetUserPosition(node, start.x, start.y, true, true);
      RVevoMapLayout::ClearSubtreeDragged(node, true);
      StopScrollDragsExcept(nullptr);
      if (editor)
        RVevoMapReattach::ReattachNode(editor, node, target, node->GetParentConnection(), true,
                                       -1, true, false, false);
      if (!IsLiveNode(node)) return;
    }
  }
  RGUIVevoMapNode* parent = IsLiveNode(node->pParentNode) ? node->pParentNode : nullptr;
  // Under a parent that lays its sub-nodes out the layout owns the place:
  // the relayout puts the node back and nothing is recorded (a step whose
  // undo changes nothing, and which would stand between the user and a
  // swap's undo).
  const bool laidOut = !dropped && HasLaidOutParent(node);
  if (!dropped && !drag.nodeReordered && distance > kHintUnits) {
    if (laidOut) {
      ShowActionBarMessage(
          RLang::GetInstance().Translate(
              u"Use Free-Form layout on parent node in the schema for custom positioning", u""),
          kTopEdge, 5000);
      RVevoMapLayout::ClearSubtreeDragged(node, true);
      StopScrollDragsExcept(nullptr);
    }
    if (parent) {
      // Moved by hand: the layout must look at the node again.
      node->InvalidateMeasure();
      RelayoutFromTop(parent);
    }
    InvalidateCanvas(node);
  } else if (!dropped && drag.nodeReordered && parent) {
    node->InvalidateMeasure();
    RelayoutFromTop(parent);
  }
  if (!dropped && !laidOut && distance > kRecordUnits && editor) {
    editor->AddChanged(node, kNodeMoved,
                       new RVevoMapNodeMovementInfo(start.x, start.y, withSubNodes),
                       new RVevoMapNodeMovementInfo(node->GetTargetX(), node->GetTargetY(),
                                                    withSubNodes),
                       false);
    editor->SetModified(true);
  }
  LetGo(node);
  if (editor && distance <= DpiScaleY(kTapUnits)) {
    RGUIRichTextEditor* notes = editor->pNotesEditor;
    if (notes && IsControlAlive(notes, RGUIRichTextEditor::kType) && !notes->IsOpen())
      Send(editor, kNodeTapped, node);
  }
  if (!IsLiveNode(node)) return;
  drag.nodeStartPos = {node->iRelativeX, node->iRelativeY};
  // The next press within the double-click time counts as its second half.
  RGUIPressState& press = node->MutablePressState();
  press.tLastPress = RAppClock::GetFrameTime();
  press.iPressTouchCount = event->iPointerCount;
}

}  // namespace

RGUIVevoMapNode* RVevoMapNodeInput::FindNodeUnder(RGUIVevoMapNode* node, bool siblingsOnly) {
  if (!IsLiveNode(node)) return nullptr;
  const RRectF own = CanvasRect(node);
  RGUIVevoMapNode* best = nullptr;
  float bestArea = 0;
  auto consider = [&](RGUIVevoMapNode* other) {
    if (!other || other == node || !other->bVisible) return;
    const float area = OverlapArea(own, CanvasRect(other));
    if (area > bestArea) {
      bestArea = area;
      best = other;
    }
  };
  if (siblingsOnly) {
    RGUIVevoMapNode* parent = node->pParentNode;
    if (!IsLiveNode(parent)) return nullptr;
    for (const auto& [index, sibling] : parent->subNodes) consider(sibling);
    return best;
  }
  RGUIControl* canvas = node->GetParent();
  if (!canvas || !IsControlAlive(canvas)) return nullptr;
  // Top-most first, as the canvas draws them: of equal overlaps the one on
  // top wins.
  for (int i = canvas->GetChildCount() - 1; i >= 0; --i) {
    RGUIControl* child = canvas->GetChild(i);
    if (child && child->ctControlType == RGUIVevoMapNode::kType)
      consider(static_cast<RGUIVevoMapNode*>(child));
  }
  return best;
}

bool RVevoMapNodeInput::SwapWithSibling(RGUIVevoMapNode* node, RGUIVevoMapNode* other) {
  if (!IsLiveNode(node) || !IsLiveNode(other) || other == node) return false;
  RGUIVevoMapNode* parent = node->pParentNode;
  if (!IsLiveNode(parent) || other->pParentNode != parent) return false;
  RGUIVevoMapEditor* editor = node->GetEditor();
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return false;
  const int i = parent->GetSubNodeIndex(node);
  const int j = parent->GetSubNodeIndex(other);
  if (i < 0 || j < 0) return false;
  RGUIVevoMapNode* a = i < j ? node : other;
  RGUIVevoMapNode* b = i < j ? other : node;
  const int low = std::min(i, j);
  const int high = std::max(i, j);
  if (!RVevoMapReattach::ReattachNode(editor, b, parent, b->GetParentConnection(), false, low,
                                      true, false, false))
    return false;
  // Between non-adjacent siblings the swap takes a second move; it is
  // undone together with the first.
  if (IsLiveNode(a) && parent->GetSubNodeIndex(a) != high)
    RVevoMapReattach::ReattachNode(editor, a, parent, a->GetParentConnection(), false, high, true,
                                   false, true);
  for (RGUIVevoMapNode* n : {a, b}) {
    if (!IsLiveNode(n)) continue;
    RelayoutFromTop(n);
    RVevoMapColorSchemas::ApplyColorSchemaDeferred(n, false, false, false, false);
  }
  return true;
}

bool RVevoMapNodeInput::OnDragInput(RGUIVevoMapNode* node, const RRectF& /*rect*/,
                                    const RRectF& own, float scale, const RInputEvent* event,
                                    bool wasPressed) {
  const bool inside = event->bHasPosition && RectContainsPoint(own, {event->fX, event->fY});
  switch (event->uMessage) {
    case kLeftDown:
      if (!inside || event->iPointerCount != 1 || event->bGesture) return false;
      Press(node, event);
      return true;
    case kMove:
      if (!node->bPressed) return false;
      if (event->iPointerCount > 1) {
        CancelDrag(node);
        return true;
      }
      Move(node, scale, event);
      return true;
    case kLeftUp: {
      if (inside) {
        // A release that ends no press of this node (a pan that ended over
        // it) is no drag.
        if (!wasPressed) return false;
        Release(node, event);
        return true;
      }
      RGUIVevoMapEditor* editor = node->GetEditor();
      RGUIPanel* canvas = editor && IsControlAlive(editor, RGUIVevoMapEditor::kType)
                              ? editor->GetCanvas()
                              : nullptr;
      if (canvas && (canvas->IsScrollDragging() || canvas->bWheelZoomActive)) return false;
      RVevoMapDragState::Get().moveActive = 0;
      LetGo(node);
      RVevoMapDragState::Get().nodePressTime = RAppClock::GetFrameTime();
      node->Deselect(true);
      node->Invalidate();
      return false;
    }
    default:
      return false;
  }
}
