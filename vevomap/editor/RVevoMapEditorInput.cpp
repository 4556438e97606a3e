#include <algorithm>
#include <cmath>
#include <vector>
// The editor's input steps, its long press, the nearest-line pick and the
// sibling queries. Main thread, inside the frame's input pass.
#include "vevomap/editor/RVevoMapEditorInput.h"

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUITreeView.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapCanvasInputFilter.h"
#include "vevomap/editor/RVevoMapChildInput.h"
#include "vevomap/editor/RVevoMapConnectionInput.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapEditorMenus.h"
#include "vevomap/editor/RVevoMapLineIndex.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapNodeInput.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;
constexpr uint32_t kEscape = 9999;
constexpr int kMultilineEditType = 42;
// A line farther than this (scaled) from the press is never picked, and
// the search starts from here.
constexpr float kPickStartUnits = 100;
// The pick's candidates, kept between presses.
std::vector<RGUIVevoMapConnection*> gPickCandidates;

bool Alive(const RGUIControl* control, int type = kAnyControlType) {
  return control != nullptr && IsControlAlive(control, type);
}

bool Shown(const RGUIControl* control, int type = kAnyControlType) {
  return Alive(control, type) && control->IsShown();
}

// The frame and scale a control's parent hands it, as the parent's own
// input pass would (attached controls stay put while the content scrolls).
void ParentFrame(const RGUIControl* control, RRectF& frame, float& scale) {
  frame = GetScreenRect();
  scale = 1.0f;
  RGUIControl* parent = control->GetParent();
  if (!Alive(parent)) return;
  frame = parent->GetScreenRect(true, false);
  scale = parent->fScreenScale > 0 ? parent->fScreenScale : 1.0f;
  if (parent->IsScrollContainer() && control->parentRelationship != 1) {
    const float dx = parent->GetContentOffsetX() / scale;
    const float dy = parent->GetContentOffsetY() / scale;
    frame = {frame.top + dy, frame.left + dx, frame.bottom + dy, frame.right + dx};
    scale *= parent->GetZoomValue();
  }
}

bool OfferTo(RGUIControl* control, const RInputEvent* event) {
  if (!Alive(control)) return false;
  RRectF frame;
  float scale = 1.0f;
  ParentFrame(control, frame, scale);
  return control->HandleInput(frame, scale, event, true);
}

bool OfferIn(RGUIControl* control, const RRectF& frame, float scale, const RInputEvent* event) {
  return Alive(control) && control->HandleInput(frame, scale, event, true);
}

// Step 3: the editors that float over the map.
bool OfferToSideEditors(RGUIVevoMapEditor* editor, const RInputEvent* event) {
  // The style panels over the map (each takes input only while open); a
  // panel in the bottom dock has had the record from the shell already,
  // and a second offer would count a click outside it twice.
  const std::vector<RGUIControl*> docked = GetDockedSlideIns();
  for (RGUIControl* panel :
       {editor->pColorSchemaSlideIn, editor->pNodeStyleSlideIn, editor->pLayoutSchemaSlideIn,
        editor->pLineStyleSlideIn, editor->pSpacingSlideIn, editor->pFontFormatSlideIn}) {
    if (std::find(docked.begin(), docked.end(), panel) != docked.end()) continue;
    if (Shown(panel) && OfferTo(panel, event)) return true;
  }
  if (Alive(editor->pListEditor, RGUIListEditor::kType) && editor->pListEditor->IsOpen() &&
      OfferTo(editor->pListEditor, event))
    return true;
  if (Shown(editor->pNotesEditor, RGUIRichTextEditor::kType) &&
      OfferTo(editor->pNotesEditor, event))
    return true;
  if (RVevoMapEditorFrame::IsResizerAttached(editor) &&
      OfferTo(editor->pResizer, event))
    return true;
  return Alive(editor->pItemSelectDialog) && editor->pItemSelectDialog->IsOpen() &&
         OfferTo(editor->pItemSelectDialog, event);
}

// Step 4: a pinch acts on the selected item, and a selected line's handles
// keep the drag outside the line's own rectangle.
bool OfferToSelection(RGUIVevoMapEditor* editor, const RRectF& content, float contentScale,
                      const RInputEvent* event) {
  if (event->iPointerCount == 2) {
    RGUIVevoMapNode* node = editor->pSelectedNode;
    RGUIVevoMapNodeChild* child = editor->pSelectedChild;
    if (Alive(node, RGUIVevoMapNode::kType) && node->bSelected) {
      if (OfferTo(node, event)) return true;
    } else if (Alive(child, RGUIVevoMapNodeChild::kType) && child->bHighlighted) {
      if (OfferTo(child, event)) return true;
    }
  }
  RGUIVevoMapConnection* line = editor->pSelectedConnection;
  return Alive(line, RGUIVevoMapConnection::kType) && line->bPathEditMode &&
         line->HandleInput(content, contentScale, event, true);
}

// Step 8: the wheel scrolls a text under the pointer that can scroll.
bool WheelToText(RGUIVevoMapEditor* editor, const RInputEvent* event) {
  RGUIControl* candidates[2] = {GetActivatedControl(), nullptr};
  if (Alive(editor->pSelectedChild, RGUIVevoMapNodeChild::kType))
    candidates[1] = editor->pSelectedChild->GetContent();
  for (RGUIControl* text : candidates) {
    if (!Alive(text, kMultilineEditType) || !Alive(text->GetParent())) continue;
    if (!static_cast<RGUIPanel*>(text)->CanScroll()) continue;
    if (!RectContainsPoint(text->GetScreenRect(true, false), {event->fX, event->fY})) continue;
    RGUIControl* parent = text->GetParent();
    const float scale = parent->fScreenScale > 0 ? parent->fScreenScale : 1.0f;
    text->HandleInput(parent->GetScreenRect(true, false), scale * parent->GetZoomValue(), event,
                      true);
    return true;
  }
  return false;
}

void CancelSelectionDrags(RGUIVevoMapEditor* editor) {
  if (Alive(editor->pSelectedNode, RGUIVevoMapNode::kType))
    RVevoMapNodeInput::CancelDrag(editor->pSelectedNode);
  if (Alive(editor->pSelectedChild, RGUIVevoMapNodeChild::kType))
    RVevoMapChildInput::CancelDrag(editor->pSelectedChild);
}

// Step 10, first four parts: the editor's own bars and buttons, drawn in
// the same order over the map.
bool OfferToBars(RGUIVevoMapEditor* editor, const RRectF& own, float scale,
                 const RInputEvent* event) {
  if (editor->bContentToolBarShown && Alive(editor->pSelectedChild, RGUIVevoMapNodeChild::kType)) {
    for (RGUIControl* control :
         {static_cast<RGUIControl*>(editor->pTextSizeButton),
          static_cast<RGUIControl*>(editor->pTextEditorButton),
          static_cast<RGUIControl*>(editor->pContentToolBar)}) {
      if (OfferIn(control, own, scale, event)) return true;
    }
  }
  const bool cornerOpen = Shown(editor->pCornerBar1, RGUICornerToolBar::kType);
  if (cornerOpen) {
    for (RGUIControl* control :
         {static_cast<RGUIControl*>(editor->pCornerBar1),
          static_cast<RGUIControl*>(editor->pCornerBar2),
          static_cast<RGUIControl*>(editor->pNodeEditButton),
          static_cast<RGUIControl*>(editor->pCollapseButton)}) {
      if (OfferIn(control, own, scale, event)) return true;
    }
  } else if (!editor->bEditMode) {
    for (RGUIControl* control : {static_cast<RGUIControl*>(editor->pNodeEditButton),
                                 static_cast<RGUIControl*>(editor->pCollapseButton)}) {
      if (OfferIn(control, own, scale, event)) return true;
    }
  }
  if (Alive(editor->pSelectedConnection, RGUIVevoMapConnection::kType)) {
    for (RGUIControl* button : editor->pConnectionButtons) {
      if (OfferIn(button, own, scale, event)) return true;
    }
  }
  if (editor->bEditMode) {
    if (OfferIn(editor->pNavigationBar, own, scale, event)) {
      if (cornerOpen) editor->HideNodeToolBar();
      if (editor->bContentToolBarShown) RVevoMapSelection::HideToolBars(editor);
      return true;
    }
  } else if (OfferIn(editor->pMainMenuButton, own, scale, event)) {
    return true;
  }
  return false;
}

}  // namespace

void RVevoMapEditorInput::Install(RVevoMapEditorUi::Table& t) {
  t.editorInput = &OnInput;
  t.editorLongPress = &OnLongPress;
}

void RVevoMapEditorInput::CanvasContentFrame(RGUIVevoMapEditor* editor, const RRectF& editorRect,
                                             float scale, RRectF& content, float& contentScale) {
  content = editorRect;
  contentScale = scale;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!Alive(canvas)) return;
  // As the canvas hands the record to its children.
  content = ControlRectIn(*canvas, editorRect, scale);
  const float dx = canvas->GetAllowHorizontalScroll() ? canvas->GetContentOffsetX() / scale : 0;
  const float dy = canvas->GetAllowVerticalScroll() ? canvas->GetContentOffsetY() / scale : 0;
  content = {content.top + dy, content.left + dx, content.bottom + dy, content.right + dx};
  contentScale = scale * canvas->GetZoomValue();
}

bool RVevoMapEditorInput::OnInput(RGUIVevoMapEditor* editor, const RRectF& rect, float scale,
                                  const RInputEvent* event, bool fromParent) {
  if (editor == nullptr || event == nullptr) return false;
  // 1. Nothing while a document job runs or before there is a document.
  if (editor->IsLoading() || editor->IsSaving() || editor->IsImporting() ||
      editor->GetDocumentPath().empty())
    return false;
  // 2. The multi-select mode has the first say.
  if (editor->bBulkEditMode &&
      RVevoMapMultiSelect::OnMultiSelectInput(editor, rect, scale, event, fromParent))
    return true;
  // 3. The editors that float over the map.
  if (editor->bInteractive && OfferToSideEditors(editor, event)) return true;

  const RRectF own = ControlRectIn(*editor, rect, scale);
  RRectF content;
  float contentScale = scale;
  CanvasContentFrame(editor, own, scale, content, contentScale);
  const uint32_t message = event->uMessage;

  // 4. Pinches on the selection and the selected line's handles.
  if ((event->bHasPosition || event->pTouchPoints != nullptr) &&
      OfferToSelection(editor, content, contentScale, event))
    return true;
  // 5. Keys.
  if (message == kKeyDown) {
    bool used = false;
    if (OnKeyDown(editor, event, used)) return used;
  }
  // 6. A second finger's press ends every selection.
  if (event->bGesture && message == kLeftDown) editor->DeselectAll(true, true, true, false);
  // 7. What the line taps need to know of the press.
  if (message == kLeftDown) {
    editor->ptLastPress = {event->fX, event->fY};
    editor->iLastPointerCount = event->iPointerCount;
  }
  if (message == kLeftDown || message == kLeftUp) editor->bMultiTouch = event->iPointerCount > 1;
  // 8. The wheel.
  if (message == kWheel) {
    if (WheelToText(editor, event)) return true;
    CancelSelectionDrags(editor);
  }
  // 9 and 10: the editor's rectangle (own above), its bars, Escape.
  if (editor->bInteractive) {
    if (OfferToBars(editor, own, scale, event)) return true;
    if (message == kEscape) {
      OnEscape(editor);
      return true;
    }
  }
  // 11. The canvas.
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  RGUIPanel* canvas = editor->GetCanvas();
  bool used = false;
  const bool hits = editor->InputHitsRect(own, event);
  if (hits && Alive(canvas)) {
    RVevoMapCanvasInputFilter::Attach(editor);
    used = canvas->HandleInput(own, scale, event, true);
    if (used && !canvas->bPressed) {
      if (message == kLeftUp) drag.pressedConnection = nullptr;
      return used;
    }
  }
  // 12. A press on no node picks the nearest line.
  if (message == kLeftDown && hits) {
    if (RGUIVevoMapConnection* line =
            PickNearestLine(editor, content, contentScale, {event->fX, event->fY})) {
      drag.pressedConnection = line;
      drag.connectionPressPoint = {event->fX, event->fY};
      line->SetPressed(true);
      ReleaseMouseCapture();
      StopScrollDragsExcept(nullptr);
      used = true;
    }
  }
  if (message == kLeftUp) drag.pressedConnection = nullptr;
  return used;
}

bool RVevoMapEditorInput::OnLongPress(RGUIVevoMapEditor* editor, const RRectF&, float, float,
                                      float) {
  RVevoMapEditorMenus::ShowMapContextMenu(editor, nullptr);
  return true;
}

void RVevoMapEditorInput::OnEscape(RGUIVevoMapEditor* editor) {
  // The node text editor floating over the map closes first.
  if (Shown(editor->pNotesEditor, RGUIRichTextEditor::kType)) editor->pNotesEditor->HideSlideIn();
  if (editor->outline && editor->outline->IsOpen()) {
    RInput::PostMessageId(editor, 3030);
    return;
  }
  const bool anySelected = Alive(editor->pSelectedNode, RGUIVevoMapNode::kType) ||
                           Alive(editor->pSelectedChild, RGUIVevoMapNodeChild::kType) ||
                           Alive(editor->pSelectedConnection, RGUIVevoMapConnection::kType);
  if (!anySelected) {
    RInput::SendMessageId(editor, 3060);
    return;
  }
  editor->DeselectAll(true, true, true, false);
}

// ---- The nearest-line pick ----

namespace {

// A line the pick may take: shown, and not waiting for the deletion step (a
// line of a map just cleared stays on the canvas until then, no longer
// there for the user).
bool Pickable(const RGUIControl* child) {
  return child != nullptr && child->ctControlType == RGUIVevoMapConnection::kType &&
         child->bVisible && !IsControlPendingDeletion(child);
}

}  // namespace

RGUIVevoMapConnection* RVevoMapEditorInput::PickNearestLine(RGUIVevoMapEditor* editor,
                                                            const RRectF& content,
                                                            float contentScale,
                                                            const RPointF& point) {
  RGUIPanel* canvas = editor ? editor->GetCanvas() : nullptr;
  if (!Alive(canvas)) return nullptr;
  if (!(contentScale > 0) || !std::isfinite(contentScale))
    return PickNearestLineByScan(editor, content, contentScale, point);
  // Only a line with a segment within the tolerance of the point can be
  // hit; a little more is asked for, as the hit test rounds its own way.
  const RPointF at{(point.x - content.left) * contentScale,
                   (point.y - content.top) * contentScale};
  const float margin = DpiScaleY(RVevoMapConnectionInput::kPickTolerance) * contentScale + 1 +
                       1e-4f * (std::fabs(at.x) + std::fabs(at.y));
  std::vector<RGUIVevoMapConnection*>& candidates = gPickCandidates;
  if (!std::isfinite(at.x) || !std::isfinite(at.y) ||
      !RVevoMapLineIndex::Query(editor, {at.y - margin, at.x - margin, at.y + margin, at.x + margin},
                                candidates))
    return PickNearestLineByScan(editor, content, contentScale, point);
  float best = DpiScaleX(kPickStartUnits);
  RGUIVevoMapConnection* nearest = nullptr;
  // In canvas order, as the scan meets them: the first keeps a tie.
  for (RGUIVevoMapConnection* line : candidates) {
    if (Pickable(line) &&
        RVevoMapConnectionInput::HitTestDistance(line, content, contentScale, point, best))
      nearest = line;
  }
  candidates.clear();
  return nearest;
}

RGUIVevoMapConnection* RVevoMapEditorInput::PickNearestLineByScan(RGUIVevoMapEditor* editor,
                                                                  const RRectF& content,
                                                                  float contentScale,
                                                                  const RPointF& point) {
  RGUIPanel* canvas = editor ? editor->GetCanvas() : nullptr;
  if (!Alive(canvas)) return nullptr;
  float best = DpiScaleX(kPickStartUnits);
  RGUIVevoMapConnection* nearest = nullptr;
  const int count = canvas->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* child = canvas->GetChild(i);
    if (!Pickable(child)) continue;
    auto* line = static_cast<RGUIVevoMapConnection*>(child);
    // Only a strictly nearer line lowers best: the first keeps a tie.
    if (RVevoMapConnectionInput::HitTestDistance(line, content, contentScale, point, best))
      nearest = line;
  }
  return nearest;
}

// ---- Siblings ----

RGUIVevoMapNode* RVevoMapEditorInput::FindSibling(const RGUIVevoMapNode* node, bool previous,
                                                  bool wrap) {
  if (node == nullptr) return nullptr;
  const RGUIVevoMapNode* parent = node->GetParentNode();
  if (parent == nullptr) return nullptr;
  const int i = node->GetIndexInParent();
  const int n = parent->GetSubNodeCount();
  if (previous) {
    if (i != 0) {
      if (RGUIVevoMapNode* before = parent->GetSubNode(i - 1)) return before;
    }
    return wrap && i == 0 ? parent->GetSubNode(n - 1) : nullptr;
  }
  if (RGUIVevoMapNode* after = parent->GetSubNode(i + 1)) {
    // A node not found in its parent's maps (-1) has no next one.
    if (i >= 0) return after;
  }
  return wrap && i >= 0 && i >= n - 1 ? parent->GetSubNode(0) : nullptr;
}

bool RVevoMapEditorInput::HasPreviousSibling(RGUIVevoMapEditor* editor,
                                             const RGUIVevoMapNode* node) {
  if (editor == nullptr || node == nullptr) return false;
  if (const RGUIVevoMapNode* parent = node->GetParentNode()) {
    const int index = node->GetIndexInParent();
    return index != -1 && index != 0 && index - 1 < parent->GetSubNodeCount();
  }
  editor->IndexTopLevelNodes(false);
  const auto it = editor->topLevelPositionOf.find(const_cast<RGUIVevoMapNode*>(node));
  if (it == editor->topLevelPositionOf.end()) return false;
  return editor->topLevelPositions.begin()->second != node;
}

bool RVevoMapEditorInput::HasNextSibling(RGUIVevoMapEditor* editor, const RGUIVevoMapNode* node) {
  if (editor == nullptr || node == nullptr) return false;
  if (const RGUIVevoMapNode* parent = node->GetParentNode()) {
    const int index = node->GetIndexInParent();
    return index != -1 && index < parent->GetSubNodeCount() - 1;
  }
  editor->IndexTopLevelNodes(false);
  const auto it = editor->topLevelPositionOf.find(const_cast<RGUIVevoMapNode*>(node));
  if (it == editor->topLevelPositionOf.end()) return false;
  return editor->topLevelPositions.rbegin()->second != node;
}
