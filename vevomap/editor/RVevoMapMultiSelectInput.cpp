// The mode's input: the bar and the canvas's scroll bars first, then taps
// that toggle single items and rubber-band drags that collect many.
#include <algorithm>
#include <cmath>
#include <set>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kPress = 513;
constexpr uint32_t kRelease = 514;
constexpr uint32_t kEscape = 9999;
constexpr int kToolBarType = 21;
constexpr int kCanvasType = 7;
constexpr int kLeaveCommand = 100;

// Content items lie one level below the canvas's nodes.
constexpr int kSearchDepth = 1;

// A node, content item or line: the kinds the mode collects.
bool IsMapItem(const RGUIControl* control) {
  const int type = control->ctControlType;
  return type == RGUIVevoMapNode::kType || type == RGUIVevoMapNodeChild::kType ||
         type == RGUIVevoMapConnection::kType;
}

// The child's rectangle in the record's frame, from the parent's.
RRectF PlaceIn(const RRectF& parent, float scale, const RGUIControl* child) {
  // Offsets and sizes are divided by the scale, while the parent's corner is already in the
  // record's frame. With a parent left of 10, a relative X of 40, a width of 100 and a scale of 2,
  // the child runs from 30 to 80.
  RRectF r;
  r.left = parent.left + child->iRelativeX / scale;
  r.top = parent.top + child->iRelativeY / scale;
  r.right = r.left + child->iWidth / scale;
  r.bottom = r.top + child->iHeight / scale;
  return r;
}

bool OfferToScrollBars(RGUIPanel* canvas, const RRectF& own, float scale,
                       const RInputEvent* event) {
  // The bars get the canvas's rectangle, not the editor's, as their parent frame. The first
  // visible bar that uses the record ends the search.
  const RRectF frame = PlaceIn(own, scale, canvas);
  for (RGUIControl* bar : {canvas->GetVerticalScrollBar(), canvas->GetHorizontalScrollBar()}) {
    if (bar && IsControlAlive(bar) && bar->bVisible && bar->HandleInput(frame, scale, event, true))
      return true;
  }
  return false;
}

// A tap toggles the item under the point in and out of the collection.
void ToggleAt(RGUIVevoMapEditor* editor, RGUIPanel* canvas, const RRectF& own, float scale,
              const RPointF& point) {
  RGUIControl* hit =
      canvas->FindControlAt(own, scale, point, nullptr, kAnyControlType, 0, kSearchDepth, nullptr);
  if (!hit || !IsControlAlive(hit) || !IsMapItem(hit)) return;
  // The highlight flag, not the set, decides which way the tap goes. Mark and membership therefore
  // have to change together, or the next tap would go the wrong way.
  const bool collect = !hit->bHighlighted;
  RVevoMapMultiSelect::MarkItem(hit, collect);
  if (collect)
    RVevoMapStructuralEdits::AddToMultiSelection(editor, hit);
  else
    RVevoMapMultiSelect::RemoveFromMultiSelection(editor, hit);
}

// A band collects whatever it touches; only nodes, content items and lines
// get a mark.
void CollectIn(RGUIVevoMapEditor* editor, RGUIPanel* canvas, const RPointF& a, const RPointF& b) {
  // A drag may run in any direction, so the corners are sorted first: from (80, 50) to (20, 90)
  // the band is left 20, top 50, right 80, bottom 90.
  RRectF band;
  band.left = std::min(a.x, b.x);
  band.top = std::min(a.y, b.y);
  band.right = band.left + std::fabs(a.x - b.x);
  band.bottom = band.top + std::fabs(a.y - b.y);
  const std::set<RGUIControl*> found =
      canvas->CollectControlsAt(band, nullptr, kAnyControlType, 0, kSearchDepth, nullptr);
  // Unlike a tap, a band has no removing branch. Everything found joins the set first; the marks
  // follow in a second pass that checks each control again.
  for (RGUIControl* control : found) RVevoMapStructuralEdits::AddToMultiSelection(editor, control);
  for (RGUIControl* control : found)
    if (IsControlAlive(control) && IsMapItem(control)) RVevoMapMultiSelect::MarkItem(control, true);
}

}  // namespace

bool RVevoMapMultiSelect::OnMultiSelectInput(RGUIVevoMapEditor* editor, const RRectF& rect,
                                             float scale, const RInputEvent* event,
                                             bool fromParent) {
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || !event ||
      !editor->bInteractive || !editor->bBulkEditMode)
    return false;
  // Handled before the position check, so a record without a position can still leave the mode. It
  // takes the same path as the leave command, which asks first when changes have been counted.
  if (event->uMessage == kEscape) return OnBulkEditCommand(editor, kLeaveCommand);
  if (!event->bHasPosition && !event->pTouchPoints) return false;
  // PlaceIn divides by the scale, so zero or a negative value is replaced by 1.
  const float s = scale > 0 ? scale : 1.0f;
  const RRectF own = PlaceIn(rect, s, editor);

  // The bar and then the scroll bars see the record before the gesture code; otherwise pressing a
  // button or dragging a scroll bar would also start a band.
  RGUIToolBar* bar = editor->pMultiSelectToolBar;
  if (bar && IsControlAlive(bar, kToolBarType) && bar->HandleInput(own, s, event, fromParent))
    return true;
  RGUIPanel* canvas = editor->GetCanvas();
  // Without a live canvas the band is still tracked, but the release collects nothing.
  if (!canvas || !IsControlAlive(canvas, kCanvasType)) canvas = nullptr;
  if (canvas && OfferToScrollBars(canvas, own, s, event)) return true;

  // A second pointer abandons the band. With the flag down, later moves and the release are
  // ignored until a new press.
  if (event->iPointerCount > 1) {
    editor->bRubberBandDrag = false;
    return false;
  }
  const RPointF point{event->fX, event->fY};
  RGUIButton* band = editor->pRubberBand;
  if (band && !IsControlAlive(band)) band = nullptr;
  switch (event->uMessage) {
    case kPress:
      editor->ptRubberBandStart = point;
      editor->ptRubberBandEnd = point;
      editor->bRubberBandDrag = true;
      if (band) {
        band->SetPosition(point.x, point.y);
        band->SetSize(0, 0);
        band->Update();
      }
      return true;
    case kMove:
      if (!editor->bRubberBandDrag) return false;
      editor->ptRubberBandEnd = point;
      RVevoMapEditorFrame::PlaceRubberBand(editor);
      return true;
    case kRelease: {
      if (!editor->bRubberBandDrag) return false;
      const RPointF start = editor->ptRubberBandStart;
      const float d = std::hypot(point.x - start.x, point.y - start.y);
      if (canvas) {
        // Movement up to half of the scaled 15 still counts as a tap. Where DpiScaleY(15) gives 15
        // the limit is 7.5: a shift of (3, 4) is 5 long and toggles, one of (6, 8) is 10 long and
        // collects.
        if (d <= DpiScaleY(15) * 0.5f)
          ToggleAt(editor, canvas, own, s, point);
        else
          CollectIn(editor, canvas, start, point);
      }
      // The band collapses onto the release point.
      editor->ptRubberBandStart = point;
      editor->ptRubberBandEnd = point;
      RVevoMapEditorFrame::PlaceRubberBand(editor);
      editor->bRubberBandDrag = false;
      // The release may have changed the collection while the font slide-in is open, so its driver
      // applies the format to the targets again.
      auto [fontFormat, driver] = std::pair{editor->pFontFormatSlideIn,
                                            GetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::kFontFormat)};
      if (fontFormat && driver && IsControlAlive(fontFormat) && fontFormat->IsShown()) {
        driver->ApplyToTargets(fontFormat);
        fontFormat->InvalidateAll(true);
      }
      // The release is reported as unused even though the gesture was completed here.
      return false;
    }
    default:
      return false;
  }
}
