#include "vevomap/editor/RVevoMapChildInput.h"

#include <cmath>
#include <vector>

#include "foundation/RAppClock.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIImageViewer.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeInput.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;

constexpr int kSingleLineTextType = 13;
constexpr int kMultiLineTextType = 42;

constexpr int kContentSelected = 4008;
constexpr int kContentMoved = 4011;
constexpr int kEditContent = 4014;
constexpr int kPlayAudio = 4020;
constexpr int kContentMovedStep = 7014;

// A second pointer this soon after the press is a pinch, not a drag.
constexpr int64_t kPinchMs = 300;
// Grown hit area of a table being edited, so its edge handles stay usable.
constexpr float kTableGrowth = 30;
// Raw screen units: a release within these of its press moved nothing.
constexpr float kStillUnits = 3;
// Scaled: a release within these of its press is a tap.
constexpr float kTapUnits = 10;
// Scaled: how far past its long press a drag goes before it may change nodes.
constexpr float kMoveArmUnits = 15;

// What a press on an item remembers until its release (one press at a
// time). The item armed by a long press is named here rather than marked
// on every item.
struct PressMemory {
  RGUIVevoMapNodeChild* armed = nullptr;
  RGUIVevoMapNodeChild* pressed = nullptr;
  int32_t relationship = 0;
  RRectF contentRect;
  // The item's place at the press, in the node it was pressed in: the
  // start position of the drag follows the item into another node, the
  // step's before value must not.
  RPointF position;
};

PressMemory& Memory() {
  static PressMemory memory;
  return memory;
}

// One viewer at a time; the one before goes once a new one opens.
RGUIImageViewer*& LastViewer() {
  static RGUIImageViewer* viewer = nullptr;
  return viewer;
}

int64_t Now() { return RAppClock::GetFrameTime(); }

float Distance(const RPointF& a, const RPointF& b) { return std::hypot(a.x - b.x, a.y - b.y); }

RGUIVevoMapNode* NodeOf(const RGUIControl* item) {
  RGUIControl* parent = item ? item->GetParent() : nullptr;
  return parent && IsControlAlive(parent, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(parent)
             : nullptr;
}

RGUIVevoMapEditor* EditorOf(const RGUIVevoMapNodeChild* child) {
  RGUIVevoMapEditor* editor = child ? child->GetEditor() : nullptr;
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

RGUIControl* ContentOf(const RGUIVevoMapNodeChild* child) {
  RGUIControl* content = child->GetContent();
  return content && IsControlAlive(content, kAnyControlType) ? content : nullptr;
}

bool Send(RGUIVevoMapEditor* editor, int id, RGUIControl* sender) {
  return editor && editor->OnCommand(id, sender, nullptr, nullptr);
}

RPointF PositionOf(const RGUIControl* control) {
  return {control->GetTargetX(), control->GetTargetY()};
}

void InvalidateCanvas(RGUIVevoMapEditor* editor) {
  if (editor && editor->GetCanvas()) editor->GetCanvas()->Invalidate();
}

bool CanvasInGesture(RGUIVevoMapEditor* editor) {
  RGUIPanel* canvas = editor ? editor->GetCanvas() : nullptr;
  return canvas && (canvas->IsScrollDragging() || canvas->bWheelZoomActive);
}

// Steps a press takes on an item that is not yet dragged: selected with
// notification, and everything the drag starts from remembered.
void Arm(RGUIVevoMapNodeChild* child, RGUIVevoMapNode* node, const RInputEvent& event,
         bool editMode) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  RVevoMapSelection::SelectChild(child, true, true);
  child->Invalidate();
  drag.contentPressTime = Now();
  drag.contentPressPoint = {event.fX, event.fY};
  drag.contentStartPos = PositionOf(child);
  drag.contentOffset = {0, 0};
  drag.contentOrigin = node;
  PressMemory& memory = Memory();
  memory.pressed = child;
  memory.relationship = child->parentRelationship;
  memory.position = PositionOf(child);
  memory.contentRect = node ? node->GetContentRect() : RRectF{};
  RGUIControl* content = ContentOf(child);
  if (!editMode && content && content->ctControlType == RGUIAudioPlayer::kType &&
      content->bActivated)
    content->SetActivated(false, nullptr, true, true);
  drag.siblingContentRects.clear();
  if (node) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* c = node->GetChild(i);
      if (c == child || !c || c->ctControlType != RGUIVevoMapNodeChild::kType ||
          c->parentRelationship != 0)
        continue;
      drag.siblingContentRects[static_cast<RGUIVevoMapNodeChild*>(c)] = c->GetTargetRect();
    }
  }
  // The drag belongs to the item: the toolkit must not hand it to the
  // canvas as a scroll once the pointer has gone 15 units.
  child->bDragging = true;
  // The long press compares the pointer with the item's place on screen.
  child->UpdateTargetScreenRect();
}

// The press point and the release point, in raw screen units.
float PressDistance(const RInputEvent& event) {
  return Distance(RVevoMapDragState::Get().contentPressPoint, {event.fX, event.fY});
}

// Takes the item over to another node: its place keeps its spot on the
// canvas, the node it leaves closes around what remains.
void CarryTo(RGUIVevoMapNodeChild* child, RGUIVevoMapNode* from, RGUIVevoMapNode* to) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  // The node left behind takes back the shift it made while the item was
  // in it.
  const RPointF offset = drag.contentOffset;
  if (offset.x != 0 || offset.y != 0) {
    from->AnimateToPosition(from->GetTargetX() + offset.x, from->GetTargetY() + offset.y);
    drag.contentStartPos = {drag.contentStartPos.x - offset.x, drag.contentStartPos.y - offset.y};
    const RPointF at = PositionOf(child);
    child->SetPosition(at.x - offset.x, at.y - offset.y);
    drag.contentOffset = {0, 0};
  }
  const RPointF d{to->GetTargetX() - from->GetTargetX(), to->GetTargetY() - from->GetTargetY()};
  from->RemoveToolButtons();
  from->RemoveChild(child);
  from->Invalidate();
  from->Deselect(false);
  from->LayoutContent(false, false);
  RelayoutFromTop(from);
  const RPointF at = PositionOf(child);
  child->SetPosition(at.x - d.x, at.y - d.y);
  drag.contentStartPos = {drag.contentStartPos.x - d.x, drag.contentStartPos.y - d.y};
  to->AddChild(child);
  to->Invalidate();
  to->Select(true, false);
}

// With the item's centre nearer another node's anchor than its own node's
// centre, the item goes over to that node.
void MoveToNearestNode(RGUIVevoMapNodeChild* child, RGUIVevoMapNode* node) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  const RPointF centre{node->GetTargetX() + child->GetTargetX() + child->iWidth / 2,
                       node->GetTargetY() + child->GetTargetY() + child->iHeight / 2};
  const RRectF own = node->GetTargetRect();
  float best = Distance(centre, {(own.left + own.right) / 2, (own.top + own.bottom) / 2});
  RGUIVevoMapNode* nearest = nullptr;
  for (const auto& [candidate, points] : drag.nodeAnchors) {
    for (const RPointF& p : points) {
      const float d = Distance(centre, p);
      if (d < best) {
        best = d;
        nearest = candidate;
      }
    }
  }
  if (!nearest || nearest == node || !IsControlAlive(nearest, RGUIVevoMapNode::kType) ||
      !nearest->bVisible || nearest->GetEditor() != node->GetEditor())
    return;
  CarryTo(child, node, nearest);
}

void RecordMove(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIVevoMapNode* node) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  const PressMemory& memory = Memory();
  auto* before = new RVevoMapNodeChildMovementInfo();
  const bool sameNode = drag.contentOrigin == node;
  before->x = sameNode ? drag.contentStartPos.x : memory.position.x;
  before->y = sameNode ? drag.contentStartPos.y : memory.position.y;
  before->parentRelationship = memory.relationship;
  before->rContentRect = memory.contentRect;
  before->pNode = IsControlAlive(drag.contentOrigin, RGUIVevoMapNode::kType) ? drag.contentOrigin
                                                                            : node;
  auto* after = new RVevoMapNodeChildMovementInfo();
  after->x = child->GetTargetX();
  after->y = child->GetTargetY();
  after->parentRelationship = child->parentRelationship;
  after->rContentRect = node->GetContentRect();
  after->pNode = node;
  editor->AddChanged(child, kContentMovedStep, before, after, false);
}

void ReleaseInside(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIVevoMapNode* node,
                   const RInputEvent& event) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  PressMemory& memory = Memory();
  memory.armed = nullptr;
  drag.moveActive = 0;
  // The node takes back the shift it made while the item was in it.
  const RPointF offset = drag.contentOffset;
  node->AnimateToPosition(node->GetTargetX() + offset.x, node->GetTargetY() + offset.y);
  drag.contentStartPos = {drag.contentStartPos.x - offset.x, drag.contentStartPos.y - offset.y};
  drag.contentOffset = {0, 0};
  node->LayoutContent(false, false);
  MarkGroupsDirty(node);
  InvalidateCanvas(editor);
  RelayoutFromTop(node);
  const float distance = PressDistance(event);
  const bool otherNode = drag.contentOrigin != node;
  if (distance > kStillUnits || child->parentRelationship != memory.relationship || otherNode)
    RecordMove(editor, child, node);
  if (distance <= DpiScaleY(kTapUnits)) {
    RVevoMapContentToolBar::BuildContentToolBar(editor, child, false);
  } else {
    RVevoMapSelection::HideNodeToolBar(editor);
    RVevoMapSelection::HideToolBars(editor);
    if (!RVevoMapEditorFrame::IsResizerAttached(editor))
      RVevoMapSelection::OpenContent(node, child, false);
  }
  RGUIControl* content = ContentOf(child);
  if (content && content->ctControlType == kMultiLineTextType && !content->bActivated)
    static_cast<RGUIPanel*>(content)->RequestSnapshot(1.0f, 0);
  child->CancelPress();
  StopScrollDragsExcept(nullptr);
}

void DragTo(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIVevoMapNode* node,
            float scale, const RInputEvent& event) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  const RPointF at{(event.fX - drag.contentPressPoint.x) * scale + drag.contentStartPos.x,
                   (event.fY - drag.contentPressPoint.y) * scale + drag.contentStartPos.y};
  RVevoMapNodeGeometry::MoveWithinNode(child, at.x, at.y);
  node->RemoveToolButtons();
  if (!RVevoMapNodeInput::IsAnimating(node) && Memory().armed == child) {
    if (drag.moveActive) {
      MoveToNearestNode(child, node);
    } else if (Distance(drag.longPressPoint, {event.fX, event.fY}) >= DpiScaleY(kMoveArmUnits)) {
      drag.moveActive = 1;
    }
  }
  if (RGUIVevoMapNode* holder = NodeOf(child)) holder->Invalidate();
  Send(editor, kContentMoved, child);
}

}  // namespace

void RVevoMapChildInput::Install(RVevoMapEditorUi::Table& t) {
  t.childInput = &OnInput;
  t.childDoubleClick = &OnDoubleClick;
  t.childLongPress = &OnLongPress;
}

bool RVevoMapChildInput::IsEditingInPlace(const RGUIVevoMapNodeChild* child) {
  RGUIControl* content = child ? ContentOf(child) : nullptr;
  if (!content) return false;
  if (content->ctControlType == RGUISpreadSheet::kType)
    return static_cast<RGUISpreadSheet*>(content)->GetEditMode();
  // A text is edited where it stands while it is activated; an audio
  // player activated to play is not being edited.
  return content->bActivated &&
         (content->ctControlType == kMultiLineTextType ||
          content->ctControlType == kSingleLineTextType);
}

bool RVevoMapChildInput::IsArmedForMove(const RGUIVevoMapNodeChild* child) {
  return child && Memory().armed == child;
}

void RVevoMapChildInput::ClearContentMarks(RGUIVevoMapNodeChild* child) {
  if (!child) return;
  PressMemory& memory = Memory();
  if (memory.armed == child) memory.armed = nullptr;
  RGUIControl* content = ContentOf(child);
  if (!content) return;
  if (content->ctControlType == RGUISpreadSheet::kType) {
    static_cast<RGUISpreadSheet*>(content)->SetInteractive(false);
  } else if (content->bActivated && (content->ctControlType == kMultiLineTextType ||
                                     content->ctControlType == kSingleLineTextType)) {
    content->SetActivated(false, nullptr, true, true);
  }
}

void RVevoMapChildInput::CollectAnchors(const RGUIVevoMapNodeChild* child) {
  auto& anchors = RVevoMapDragState::Get().nodeAnchors;
  anchors.clear();
  RVevoMapNodeAppearance::CollectNodeAnchorsByNode(child, anchors);
}

bool RVevoMapChildInput::OnInput(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                                 const RInputEvent* event, bool fromParent) {
  (void)fromParent;
  if (!child || !event || !child->bVisible) return false;
  RGUIVevoMapEditor* editor = EditorOf(child);
  if (editor && editor->bBulkEditMode) return false;
  RGUIVevoMapNode* node = NodeOf(child);
  const bool editMode = editor && editor->IsEditMode();
  const bool editingInPlace = IsEditingInPlace(child);
  RGUIControl* content = ContentOf(child);
  const int type = content ? content->ctControlType : -1;

  const RRectF itemRect = ControlRectIn(*child, rect, scale);
  RRectF own = itemRect;
  if (editingInPlace && type == RGUISpreadSheet::kType)
    own = {own.top - kTableGrowth, own.left - kTableGrowth, own.bottom + kTableGrowth,
           own.right + kTableGrowth};
  if (!child->InputHitsRect(own, event)) return false;
  const RPointF pointer{event->fX, event->fY};
  const bool inside = RectContainsPoint(own, pointer);
  const bool wasPressed = child->bPressed;
  child->bPointerInside = child->bPressed || (event->bHasPosition && inside);
  const uint32_t message = event->uMessage;
  const bool press = message == kLeftDown;
  const bool release = message == kLeftUp;

  // The item's own gestures (press, double click, long press) first.
  bool handled = false;
  if (editMode) {
    if (node && node->bContentButtonsShown) return false;
    handled = child->RGUIControl::HandleInput(own, scale, event, false);
  } else {
    if (release && inside && type == RGUIAudioPlayer::kType) {
      content->OnActivated(false);
      return true;
    }
    if (type == kSingleLineTextType) return false;
    if (type == kMultiLineTextType && !static_cast<RGUIPanel*>(content)->CanScroll())
      return false;
    handled = child->RGUIControl::HandleInput(own, scale, event, true);
  }
  // A press taken as a double click arms nothing.
  if (press && handled) return true;

  RVevoMapDragState& drag = RVevoMapDragState::Get();
  if (press && event->iPointerCount > 1 && Now() - drag.contentPressTime < kPinchMs) {
    CancelDrag(child);
    return false;
  }
  const bool armable = press && inside && event->iPointerCount == 1 && !event->bGesture;

  if (child->bHighlighted && editMode && editingInPlace) {
    if ((press || release) && !inside) {
      RVevoMapSelection::DeselectChild(child);
      drag.contentPressTime = Now();
      child->Invalidate();
      drag.moveActive = 0;
      return false;
    }
    const bool taken = child->DispatchInputToChildren(itemRect, scale, event);
    if (taken && press) {
      child->ClearPressTimes();
      child->bPressed = false;
    }
    if (armable && !taken && !(content && content->bPointerInside)) {
      RVevoMapSelection::DeselectChild(child);
      Arm(child, node, *event, editMode);
      return true;
    }
    // A release on the item being edited is the item's.
    return taken || handled || release;
  }

  if (child->bHighlighted && editMode) {
    if (press) {
      if (!inside) return false;
      if (!armable) {
        // A press that does not arm the item drags nothing.
        Memory().pressed = nullptr;
        return handled;
      }
      Arm(child, node, *event, editMode);
      return true;
    }
    if (message == kMove && child->bPressed && node && Memory().pressed == child) {
      if (event->iPointerCount > 1) {
        CancelDrag(child);
        return true;
      }
      DragTo(editor, child, node, scale, *event);
      return true;
    }
    if (release) {
      PressMemory& memory = Memory();
      // Only the release of this item's own press ends a drag.
      const bool ownPress = wasPressed && memory.pressed == child;
      memory.pressed = nullptr;
      // The dragged item follows the pointer, so the release of its own
      // press ends the drag even where the node's animation has not yet
      // caught up with the pointer: the node takes back its shift and the
      // move is recorded.
      if (ownPress && node) {
        ReleaseInside(editor, child, node, *event);
      } else if (!inside && !CanvasInGesture(editor)) {
        memory.armed = nullptr;
        RVevoMapSelection::DeselectChild(child);
        drag.contentPressTime = Now();
        child->Invalidate();
        drag.moveActive = 0;
        // The release belongs to whatever was pressed.
        drag.contentStartPos = PositionOf(child);
        return false;
      }
      drag.contentStartPos = PositionOf(child);
      return true;
    }
    return handled;
  }

  if (!child->bHighlighted && armable) {
    Arm(child, node, *event, editMode);
    return true;
  }
  return handled;
}

bool RVevoMapChildInput::OnDoubleClick(RGUIVevoMapNodeChild* child, const RRectF&, float, float,
                                       float) {
  if (!child) return false;
  RGUIVevoMapEditor* editor = EditorOf(child);
  if (!editor || editor->bBulkEditMode) return false;
  Send(editor, kContentSelected, child);
  RGUIControl* content = ContentOf(child);
  const int type = content ? content->ctControlType : -1;
  if (type == RGUIImageView::kType) {
    // The viewer shows a copy: the map keeps its picture while the viewer
    // is up, so a save meanwhile writes it.
    RGUIControl* copy = RGUIControl::Clone(content);
    if (!copy) return true;
    RGUIImageViewer*& last = LastViewer();
    if (last && IsControlAlive(last, RGUIImageViewer::kType)) last->DeleteLater();
    auto* viewer = new RGUIImageViewer(editor->bUseDPI);
    viewer->BuildParts();
    viewer->OpenForImage(copy, 0, NodeOf(child));
    last = viewer;
    return true;
  }
  if (type == RGUIAudioPlayer::kType) {
    Send(editor, kPlayAudio, child);
  } else if (editor->IsEditMode()) {
    Send(editor, kEditContent, child);
  }
  return true;
}

bool RVevoMapChildInput::OnLongPress(RGUIVevoMapNodeChild* child, const RRectF&, float, float x,
                                     float y) {
  if (!child) return false;
  RGUIVevoMapEditor* editor = EditorOf(child);
  RGUIVevoMapNode* node = NodeOf(child);
  if (!editor || !node || editor->bBulkEditMode || !editor->IsEditMode()) return false;
  RVevoMapSelection::HideNodeToolBar(editor);
  RVevoMapSelection::HideToolBars(editor);
  CollectAnchors(child);
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  Memory().armed = child;
  drag.moveActive = 0;
  drag.longPressPoint = {x, y};
  drag.contentOrigin = node;
  // The toolkit let go of the press at the long press; the drag goes on.
  child->SetPressed(true);
  child->bDragging = true;
  CapturePress(child);
  return true;
}

void RVevoMapChildInput::CancelDrag(RGUIVevoMapNodeChild* child) {
  if (!child || !child->bHighlighted || !child->bPressed) return;
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  PressMemory& memory = Memory();
  RGUIVevoMapNode* node = NodeOf(child);
  if (!node) return;
  // Back to the node it was pressed in, when a long press carried it off.
  RGUIVevoMapNode* origin = drag.contentOrigin;
  if (origin && origin != node && IsControlAlive(origin, RGUIVevoMapNode::kType)) {
    CarryTo(child, node, origin);
    node = origin;
  }
  // The node undoes the shift it made while the item was in it; the item
  // takes back its place and its side of the node's edge.
  const RPointF offset = drag.contentOffset;
  node->AnimateToPosition(node->GetTargetX() + offset.x, node->GetTargetY() + offset.y);
  drag.contentStartPos = {drag.contentStartPos.x - offset.x, drag.contentStartPos.y - offset.y};
  drag.contentOffset = {0, 0};
  if (memory.pressed == child) child->ApplyParentRelationship(memory.relationship);
  child->SetPosition(drag.contentStartPos.x, drag.contentStartPos.y);
  memory.armed = nullptr;
  memory.pressed = nullptr;
  drag.moveActive = 0;
  node->RemoveToolButtons();
  child->CancelPress();
  child->bDragging = false;
  node->LayoutContent(false, false);
  node->InvalidateMeasure();
  node->Invalidate();
}
