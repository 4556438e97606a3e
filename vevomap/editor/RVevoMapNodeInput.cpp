/*
 * Decides what a pointer record or a double click means for one map node: a reaction of a badge or
 * content, a selection, a tool bar, a deselection or a drag. OnInput tries these in a fixed order
 * and stops at the first that handles the record; what is left for a selected, not activated node
 * in edit mode goes to OnDragInput. Press point, press time and start position lie in the shared
 * RVevoMapDragState, so a press must be remembered before a move or CancelDrag can use it.
 * OnDoubleClick ends press and drag first, then picks an item and opens its content.
 */
#include "vevomap/editor/RVevoMapNodeInput.h"

#include <cmath>
#include <vector>

#include "foundation/RAppClock.h"
#include "gui/content/RGUIImageViewer.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr int kSelectionHandleType = 14;
constexpr int kMultilineEditType = 42;
constexpr int kImageType = 15;
constexpr int kAudioType = 32;
constexpr int kNodeTapped = 4001;
constexpr int kContentSelected = 4008;
constexpr int kEditContent = 4014;
constexpr int kPlayAudio = 4020;
// A second pointer this soon after the press is a pinch, not a drag.
constexpr int64_t kPinchMs = 300;

// Turns a stored pointer that is null, or that the registry no longer knows under this type, into
// null. Callers can then test and use the result in one step.
template <class T>
T* Live(T* control, int type) {
  return control && IsControlAlive(control, type) ? control : nullptr;
}

RGUIVevoMapEditor* EditorOf(const RGUIVevoMapNode* node) {
  return Live(node->GetEditor(), RGUIVevoMapEditor::kType);
}

void Send(RGUIVevoMapEditor* editor, int id, RGUIControl* sender) {
  if (editor) editor->OnCommand(id, sender, nullptr, nullptr);
}

// A record without a position is inside nothing; its coordinates are not looked at.
bool Inside(const RRectF& r, const RInputEvent* event) {
  return event->bHasPosition && RectContainsPoint(r, {event->fX, event->fY});
}

RGUIRichTextEditor* NotesEditor(RGUIVevoMapEditor* editor) {
  return editor ? Live(editor->pNotesEditor, RGUIRichTextEditor::kType) : nullptr;
}

bool IsOpenPanel(RGUIControl* panel) {
  return panel && IsControlAlive(panel, kAnyControlType) && panel->IsShown();
}

// Where the drag starts from: the press point and the node's place.
void RememberPress(RGUIVevoMapNode* node, const RInputEvent* event) {
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  drag.nodePressTime = RAppClock::GetFrameTime();
  // The drag computes the node's place from these two points. With the press at x 100, the node at
  // 40 and scale 2, a pointer at 130 gives (130 - 100) * 2 + 40 = 100.
  drag.nodePressPoint = {event->fX, event->fY};
  drag.nodeStartPos = {node->iRelativeX, node->iRelativeY};
}

void DeselectWithContent(RGUIVevoMapNode* node) {
  node->Deselect(true);
  // The pinch guard measures from this time too, so a second pointer landing right after a
  // deselection still counts as a pinch.
  RVevoMapDragState::Get().nodePressTime = RAppClock::GetFrameTime();
  node->Invalidate();
}

bool AnyContentSelected(const RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const RGUIControl* child = node->GetChild(i);
    if (child && child->ctControlType == RGUIVevoMapNodeChild::kType && child->bHighlighted)
      return true;
  }
  return false;
}

// The liveness check has to come before GetScreenRect, since the panel pointers passed in may be
// stale or null.
bool Contains(RGUIControl* control, const RInputEvent* event) {
  if (!IsOpenPanel(control)) return false;
  return Inside(control->GetScreenRect(true, false), event);
}

// Inside the formatting bar (or its button) of a text being edited: the
// bar floats beside the text, often outside the node.
bool InsideFormatBar(const RInputEvent* event) {
  for (RGUIControl* control : GetActivatedControls()) {
    // The type check also makes the cast below valid: activated controls can be of other types.
    if (!IsControlAlive(control, kMultilineEditType)) continue;
    RGUIControl* button = static_cast<RGUIEditTextMultiline*>(control)->pFormatButton;
    if (!Live(button, RGUIButtonToolBarCombo::kType)) continue;
    auto* combo = static_cast<RGUIButtonToolBarCombo*>(button);
    if (Contains(combo, event)) return true;
    // The button counts even while its bars are closed; the bars count only while the combo is
    // open.
    if (!combo->IsOpen()) continue;
    for (RGUIControl* bar : {static_cast<RGUIControl*>(combo->GetHorizontalBar()),
                             static_cast<RGUIControl*>(combo->GetVerticalBar())}) {
      if (Contains(bar, event)) return true;
    }
  }
  return false;
}

// A release that ends a gesture on the editor's own helpers (a text
// selection handle, the formatting bar of the text being edited, the open
// context menu, the content tool bar) keeps the node selected.
bool ReleaseKeepsSelection(RGUIVevoMapEditor* editor, const RInputEvent* event) {
  // Presses get no such exemption: a press outside an activated node deselects it unless one of
  // its content items is selected.
  if (event->uMessage != kLeftUp) return false;
  RGUIControl* pressed = GetLastPressedControl();
  if (pressed && IsControlAlive(pressed, kSelectionHandleType)) return true;
  if (InsideFormatBar(event)) return true;
  if (Contains(RGUIContextMenu::GetOpenContextMenu(), event)) return true;
  return editor && Contains(editor->pContentToolBar, event);
}

// True only when the editor's selected node is this one and both corner bars are alive, shown and
// expanded. One missing or collapsed bar is enough for the next press to build the tool bar again.
bool NodeToolBarOpenFor(RGUIVevoMapEditor* editor, const RGUIVevoMapNode* node) {
  if (editor->pSelectedNode != node) return false;
  for (RGUICornerToolBar* bar : {editor->pCornerBar1, editor->pCornerBar2}) {
    if (!Live(bar, RGUICornerToolBar::kType) || !bar->IsShown() || !bar->IsExpanded())
      return false;
  }
  return true;
}

// Steps 1 and 2 of a press on a node that is not selected.
bool PressUnselected(RGUIVevoMapNode* node, RGUIVevoMapEditor* editor) {
  // Returns true when the docked notes were switched to this node and the press is used up. On
  // false only moveActive has been cleared, and the caller still has to remember the press and
  // select the node.
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  RGUIRichTextEditor* notes = NotesEditor(editor);
  if (notes && notes->IsOpen() && notes->IsDocked()) {
    // The notes follow the selection: the open ones are kept, this node's
    // shown instead.
    notes->HideSlideIn();
    if (RGUIVevoMapNode* old = Live(editor->pSelectedNode, RGUIVevoMapNode::kType))
      old->Deselect(false);
    // The press record is emptied because this press starts no drag; otherwise the start position
    // of an earlier node would stay behind.
    drag.moveActive = 0;
    drag.nodePressTime = 0;
    drag.nodePressPoint = {};
    drag.nodeStartPos = {};
    node->Select(true, false);
    editor->pSelectedNode = node;
    RVevoMapLayout::ClearSubtreeDragged(node, true);
    StopScrollDragsExcept(nullptr);
    RVevoMapLaunchers::ShowNodeNotes(editor, node);
    node->Invalidate();
    return true;
  }
  drag.moveActive = 0;
  return false;
}

}  // namespace

void RVevoMapNodeInput::Install(RVevoMapEditorUi::Table& t) {
  t.nodeInput = &OnInput;
  t.nodeDoubleClick = &OnDoubleClick;
}

// A hidden node counts as not animating even with targets set. The reorder asks this about the
// sibling under the dragged node and leaves the order alone until that sibling has settled.
bool RVevoMapNodeInput::IsAnimating(const RGUIVevoMapNode* node) {
  return node && node->bVisible &&
         (IsTargetSet(node->RawTargetX()) || IsTargetSet(node->RawTargetY()) ||
          IsTargetSet(node->RawTargetWidth()) || IsTargetSet(node->RawTargetHeight()));
}

void RVevoMapNodeInput::CancelDrag(RGUIVevoMapNode* node) {
  // The start position is shared by all nodes, so it is applied only to a node that is both
  // selected and pressed; for others the call does nothing.
  if (!Live(node, RGUIVevoMapNode::kType) || !node->bHighlighted || !node->bPressed) return;
  const RVevoMapDragState& drag = RVevoMapDragState::Get();
  // Same rule as for a move: sub-nodes that were carried along must also go back. After a swap
  // with a sibling, nodeStartPos holds the place at that swap, so the node returns there.
  const bool withSubNodes = node->bBeingDragged || node->eSubNodeLayout != 0;
  RVevoMapNodeGeometry::SetUserPosition(node, drag.nodeStartPos.x, drag.nodeStartPos.y,
                                        withSubNodes, false);
  if (RGUIControl* canvas = node->GetParent(); canvas && IsControlAlive(canvas))
    canvas->Invalidate();
  node->bDragging = false;
  // Also lets go of the press capture when the node holds it.
  node->CancelPress();
}

bool RVevoMapNodeInput::OnInput(RGUIVevoMapNode* node, const RRectF& rect, float scale,
                                const RInputEvent* event, bool /*fromParent*/) {
  if (!event || !Live(node, RGUIVevoMapNode::kType) || !node->bVisible) return false;
  RGUIVevoMapEditor* editor = EditorOf(node);
  if (editor && editor->bBulkEditMode) return false;
  const RRectF own = ControlRectIn(*node, rect, scale);
  const bool inside = Inside(own, event);
  // A record without a position leaves the last known state as it is.
  if (event->bHasPosition) node->bPointerInside = inside;
  // The toolkit lets go of the press when the long press fires; the node
  // it lifted keeps the capture and is dragged on until the release.
  if (!node->bPressed && node->bBeingDragged && GetPressCapture() == node) {
    node->SetPressed(true);
    node->bDragging = true;
  }
  // Press and selection are read before the record is handed to children and the base class, which
  // may change them. The release in OnDragInput relies on this: without wasPressed it could not
  // tell the end of a drag from a pan ending over the node. A press restored just above counts as
  // well.
  const bool wasPressed = node->bPressed;
  const bool selected = node->bHighlighted;
  const bool editMode = editor && editor->IsEditMode();
  const uint32_t message = event->uMessage;
  const bool press = message == kLeftDown;
  RVevoMapDragState& drag = RVevoMapDragState::Get();

  // 2: the badges of a node that is not selected.
  if (!selected) {
    if (!node->sNotes.empty() && node->GetNotesButton()->HandleInput(own, scale, event, false))
      return true;
    if (!node->bSubNodesExpanded && node->GetSubNodeCount() > 0 &&
        node->GetSecondButton()->HandleInput(own, scale, event, false))
      return true;
  }
  // 3: the content reacts in view mode; in edit mode the node's own
  // buttons come first, else the node's own gestures.
  if (!editMode) {
    if (node->RGUIControl::HandleInput(own, scale, event, true)) return true;
  } else if (node->bContentButtonsShown && node->rare->contentButtons) {
    // The buttons are copied first because a handler may change the map while it is being walked;
    // each one is checked again before its turn.
    std::vector<RGUIControl*> buttons;
    for (const auto& [button, item] : *node->rare->contentButtons) buttons.push_back(button);
    for (RGUIControl* button : buttons) {
      if (IsControlAlive(button, kAnyControlType) && button->HandleInput(own, scale, event, true))
        return true;
    }
  } else if (node->RGUIControl::HandleInput(own, scale, event, false)) {
    return true;
  }
  // A handler above may have destroyed the node without reporting the record as handled. True ends
  // the processing before the node is touched again.
  if (!Live(node, RGUIVevoMapNode::kType)) return true;
  // 4: content attached outside the node.
  std::vector<RGUIControl*> outside;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child && child->parentRelationship == 1 &&
        child->ctControlType == RGUIVevoMapNodeChild::kType)
      outside.push_back(child);
  }
  // The loop runs over a collected list, since handling input may add or remove children of the
  // node.
  for (RGUIControl* child : outside) {
    if (IsControlAlive(child, RGUIVevoMapNodeChild::kType) &&
        child->HandleInput(own, scale, event, true))
      return true;
  }
  // 5: pinch guard.
  if (press && event->iPointerCount > 1 &&
      RAppClock::GetFrameTime() - drag.nodePressTime.load() < kPinchMs) {
    // With the press at 1000 ms, a second pointer at 1200 cancels (200 < 300), while one at 1300
    // no longer does. False leaves the record free for other handlers.
    CancelDrag(node);
    return false;
  }
  // 6: a press selects a node that is not selected.
  if (!selected) {
    // Only a single-pointer press inside the node selects it; moves, releases and gestures pass
    // through unhandled.
    if (!press || !inside || event->iPointerCount != 1 || event->bGesture) return false;
    if (editor && PressUnselected(node, editor)) return true;
    // Remembered before Select, so that the same press can go on as a drag from the place the node
    // has now.
    RememberPress(node, event);
    node->Select(true, true);
    if (!Live(node, RGUIVevoMapNode::kType)) return true;
    // An open schema panel follows the selection, the layout panel before the colour panel. With
    // either open, the tap command is not sent, even in view mode.
    if (editor && IsOpenPanel(editor->pLayoutSchemaSlideIn)) {
      RVevoMapLaunchers::OpenLayoutSchemaFor(editor, node);
    } else if (editor && IsOpenPanel(editor->pColorSchemaSlideIn)) {
      RVevoMapLaunchers::OpenColorSchemaFor(editor);
    } else if (!editMode) {
      RVevoMapLayout::ClearSubtreeDragged(node, true);
      StopScrollDragsExcept(nullptr);
      Send(editor, kNodeTapped, node);
    }
    // The press may go on as a drag of the node just selected: the canvas
    // must not take it over as a pan.
    if (editMode && node->bPressed) node->bDragging = true;
    node->Invalidate();
    return true;
  }
  if (!editor) return false;
  // 7: view mode: a press elsewhere lets go of the node.
  if (!editMode) {
    // The press is still reported as not handled, so whatever lies under the pointer can react to
    // it. In edit mode, by contrast, the deselecting record is used up.
    if (press && event->bHasPosition && !inside) DeselectWithContent(node);
    return false;
  }
  // 8: selected and activated (its tool bar is up).
  if (node->bActivatedSelection) {
    const bool pressOrRelease = press || message == kLeftUp;
    if (event->bHasPosition && !inside && pressOrRelease && !AnyContentSelected(node) &&
        !ReleaseKeepsSelection(editor, event)) {
      DeselectWithContent(node);
      return true;
    }
    // The tool bar is built only if nothing else holds its place: neither the content tool bar nor
    // an attached resizer.
    if (press && !NodeToolBarOpenFor(editor, node) && !editor->bContentToolBarShown &&
        !RVevoMapEditorFrame::IsResizerAttached(editor) && !event->bGesture) {
      RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
      return true;
    }
    if (node->RGUIControl::HandleInput(own, scale, event, true)) return true;
    if (!press || !inside || event->bGesture || !Live(node, RGUIVevoMapNode::kType))
      return false;
    drag.moveActive = 0;
    RGUIPanel* canvas = editor->GetCanvas();
    const RRectF view = canvas ? canvas->GetVisibleRect() : RRectF{};
    // One dimension is enough, and equality counts: in a view from 100 to 700, a node 600 wide is
    // already too large to be moved. No press is remembered in this branch.
    if (canvas && (node->iHeight >= view.bottom - view.top || node->iWidth >= view.right - view.left)) {
      // Larger than the view: a drag pans instead of moving the node.
      node->Deselect(false);
      node->Select(true, true);
      RVevoMapNodeAppearance::Activate(node, true);
    } else {
      node->Deselect(false);
      // The node is selected again without Activate, and the press is recorded so that the
      // following moves have a start to measure from.
      RememberPress(node, event);
      node->Select(true, false);
      if (node->bPressed) node->bDragging = true;
      node->Invalidate();
    }
    return true;
  }
  // 9: selected, not activated: the drag.
  return OnDragInput(node, rect, own, scale, event, wasPressed);
}

bool RVevoMapNodeInput::OnDoubleClick(RGUIVevoMapNode* node, const RRectF& rect, float scale,
                                      float x, float y) {
  if (!Live(node, RGUIVevoMapNode::kType)) return false;
  RGUIVevoMapEditor* editor = EditorOf(node);
  // Closes the editor's floating helpers before content is opened; docked notes stay open.
  if (editor && editor->bInteractive) {
    if (RGUIListEditor* lists = Live(editor->pListEditor, kAnyControlType);
        lists && lists->IsOpen())
      lists->Close();
    if (RGUIRichTextEditor* notes = NotesEditor(editor);
        notes && notes->IsOpen() && !notes->IsDocked())
      notes->HideSlideIn();
    if (RGUIResizer* resizer = Live(editor->pResizer, kAnyControlType);
        resizer && resizer->bAttached)
      resizer->Detach();
    RVevoMapSelection::HideNodeToolBar(editor);
    RVevoMapSelection::HideToolBars(editor);
    RVevoMapConnectionPaths::HideConnectionToolBar(editor);
  }
  RVevoMapLayout::ClearSubtreeDragged(node, true);
  // The first click may have left a press or a drag running. Both are ended here, and the canvas
  // press below, so that the map does not follow the pointer once the content opens.
  node->bDragging = false;
  node->CancelPress();
  StopScrollDragsExcept(nullptr);
  if (RGUIPanel* canvas = editor ? Live(editor->GetCanvas(), kAnyControlType) : nullptr)
    canvas->CancelPress();

  // The item under the pointer, else the title, else the first item inside.
  RGUIVevoMapNodeChild* item = nullptr;
  RGUIVevoMapNodeChild* first = nullptr;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType ||
        child->parentRelationship != 0)
      continue;
    auto* candidate = static_cast<RGUIVevoMapNodeChild*>(child);
    // Kept as the last resort, for a double click that hits no item on a node without a usable
    // title.
    if (!first) first = candidate;
    // The search stops at the first hit, so of overlapping items the one with the lowest child
    // index wins.
    if (RectContainsPoint(ControlRectIn(*candidate, rect, scale), {x, y})) {
      item = candidate;
      break;
    }
  }
  if (!item) {
    RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(node);
    // The title control itself is not the item; its parent is, provided that it is a live node
    // child.
    RGUIControl* wrapper = title ? title->GetParent() : nullptr;
    if (wrapper && IsControlAlive(wrapper, RGUIVevoMapNodeChild::kType))
      item = static_cast<RGUIVevoMapNodeChild*>(wrapper);
  }
  if (!item) item = first;
  if (!item) return true;

  Send(editor, kContentSelected, item);
  // The selection command may have destroyed the item, so it is checked before its content is
  // read.
  if (!Live(item, RGUIVevoMapNodeChild::kType)) return true;
  RGUIControl* content = item->GetContent();
  // An item without content gets -1, which matches neither image nor audio, and so reaches the
  // edit branch in edit mode.
  const int type = content ? content->ctControlType : -1;
  if (type == kImageType) {
    // One viewer serves every double click; a closed one is reused.
    static RGUIImageViewer* viewer = nullptr;
    // A viewer that is still open is left alone: a new one is created and takes its place in the
    // static pointer.
    if (!Live(viewer, RGUIImageViewer::kType) || viewer->IsOpen())
      viewer = new RGUIImageViewer(node->bUseDPI);
    viewer->OpenForImage(content, 0, node);
  } else if (type == kAudioType) {
    // Images and audio open in view mode too; other content needs edit mode. The audio command is
    // sent for the node, the edit command for the item.
    Send(editor, kPlayAudio, node);
  } else if (editor && editor->IsEditMode()) {
    Send(editor, kEditContent, item);
  }
  return true;
}
