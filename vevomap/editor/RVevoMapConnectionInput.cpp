#include "vevomap/editor/RVevoMapConnectionInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapConnAdjustInfo.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapPathHandles.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

using Handles = RVevoMapPathHandles;

constexpr uint32_t kMove = 512;
constexpr uint32_t kPress = 513;
constexpr uint32_t kRelease = 514;

constexpr int kLineTapped = 6068;
constexpr int kLineTapMissed = 6069;
constexpr int kPathAdjusted = 7050;

// Scaled units.
constexpr float kHitTolerance = 15;
constexpr float kPanDistance = 15;

// The pointer count of the last press the canvas handed its children (or
// a selected line's handles took).
int gLastPressPointers = 1;

RGUIVevoMapEditor* LiveEditor(const RGUIVevoMapConnection* c) {
  RGUIVevoMapEditor* editor = c->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

RPointF Minus(const RPointF& a, const RPointF& b) { return {a.x - b.x, a.y - b.y}; }
RPointF Plus(const RPointF& a, const RPointF& b) { return {a.x + b.x, a.y + b.y}; }

// A screen point in the line's own frame (content units).
RPointF ToLine(const RGUIVevoMapConnection* c, const RRectF& rect, float scale,
               const RPointF& point) {
  return {(point.x - rect.left) * scale - c->iRelativeX,
          (point.y - rect.top) * scale - c->iRelativeY};
}

// The smallest distance from the point to the line's segments within the
// tolerance, in screen units; false when no segment is that near or the
// point lies outside the path's bounds grown by the margin.
bool NearestExcess(const RGUIVevoMapConnection* c, const RRectF& rect, float scale,
                   const RPointF& point, float tolerance, float& nearest) {
  if (!c || !c->bVisible || !c->pathState || !(scale > 0) || !std::isfinite(scale)) return false;
  const RPointF q = ToLine(c, rect, scale, point);
  // The bounds first: the editor asks every line of the map on a press.
  const RRectF& b = c->pathState->rBounds;
  const float margin = DpiScaleX(RVevoMapConnectionInput::kBoundsMargin) * scale;
  if (!(q.x >= b.left - margin && q.x <= b.right + margin && q.y >= b.top - margin &&
        q.y <= b.bottom + margin))
    return false;
  const std::vector<RPointF>& points = RVevoMapConnectionPaths::GetLinePoints(c);
  if (points.size() < 2) return false;
  // The distance to the nearest segment, in line units (lengths grow with
  // the scale). Not the detour |ap| + |pb| - |ab|: beside the middle of a
  // long segment that stays small far off the line.
  const float limit = tolerance * scale;
  bool found = false;
  float best = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const RPointF a = points[i], b = points[i + 1];
    // A point beyond the segment's box grown by the limit (and a unit for
    // rounding) is farther than the limit: a long curve has thousands of
    // segments, few of them near.
    const float grow = limit + 1;
    if (q.x < std::min(a.x, b.x) - grow || q.x > std::max(a.x, b.x) + grow ||
        q.y < std::min(a.y, b.y) - grow || q.y > std::max(a.y, b.y) + grow)
      continue;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float d = std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
    if (!(d <= limit)) continue;
    if (!found || d < best) best = d;
    found = true;
  }
  if (found) nearest = best / scale;
  return found;
}

// ---- Path handles ----

bool HasSecondBend(const RGUIVevoMapConnection* c) { return c->type == 0 || c->type == 3; }
bool HasFirstBend(const RGUIVevoMapConnection* c) { return c->type != 1; }

// The handle under p (line units) in the order they lie over each other:
// second bend, first bend, target, origin; -1 for none.
int HandleAt(const RGUIVevoMapConnection* c, const RPointF& p) {
  int order[4];
  int n = 0;
  if (HasSecondBend(c)) order[n++] = Handles::kSecondBend;
  if (HasFirstBend(c)) order[n++] = Handles::kFirstBend;
  order[n++] = Handles::kTarget;
  order[n++] = Handles::kOrigin;
  for (int k = 0; k < n; ++k) {
    const RSprite* handle = Handles::GetHandle(order[k]);
    if (handle && handle->IsVisible() && RectContainsPoint(handle->GetRect(), p)) return order[k];
  }
  return -1;
}

// The running drag's handle; -1 for none.
int DraggedHandle() {
  for (int i = 0; i < Handles::kHandleCount; ++i)
    if (Handles::IsDragging(i)) return i;
  return -1;
}

RPointF ValueOf(const RGUIVevoMapConnection* c, int handle) {
  const std::vector<RPointF>& mids = *c->vecUserAdjustedMidPts;
  switch (handle) {
    case Handles::kFirstBend:
      return mids.empty() ? RPointF{} : mids[0];
    case Handles::kSecondBend:
      return mids.size() < 2 ? RPointF{} : mids[1];
    case Handles::kOrigin:
      return c->ptUserAdjustedOrigin;
    case Handles::kTarget:
      return c->ptUserAdjustedTarget;
    default:
      return {};
  }
}

void SetValue(RGUIVevoMapConnection* c, int handle, const RPointF& value) {
  std::vector<RPointF>& mids = c->vecUserAdjustedMidPts.Edit();
  switch (handle) {
    case Handles::kFirstBend:
      if (!mids.empty()) mids[0] = value;
      break;
    case Handles::kSecondBend:
      if (HasSecondBend(c) && mids.size() >= 2) mids[1] = value;
      break;
    case Handles::kOrigin:
      c->ptUserAdjustedOrigin = value;
      break;
    case Handles::kTarget:
      c->ptUserAdjustedTarget = value;
      break;
    default:
      break;
  }
}

// The bend offsets the drag needs, taken from the path as drawn. The path
// builder adds them to the ends' anchors before the user's end offsets, so
// they are measured from there: measured from the drawn ends, the first
// move of a bend would jump it by the end's offset.
void CompleteMidPoints(RGUIVevoMapConnection* c, size_t needed) {
  std::vector<RPointF>& mids = c->vecUserAdjustedMidPts.Edit();
  const std::vector<RPointF>& p = c->pathPoints;
  if (mids.size() >= needed || p.size() < 3) return;
  const RPointF start = Minus(p.front(), c->ptUserAdjustedOrigin);
  const RPointF end = Minus(p.back(), c->ptUserAdjustedTarget);
  if (mids.empty()) mids.push_back(Minus(p[1], start));
  if (needed >= 2 && mids.size() < 2 && p.size() >= 4) mids.push_back(Minus(p[p.size() - 2], end));
}

void ShowHandlesPressed(int handle) {
  for (int i = 0; i < Handles::kHandleCount; ++i) {
    if (RSprite* sprite = Handles::GetHandle(i))
      sprite->SetAnimation(i == handle ? u"Down" : u"Up", true);
  }
}

void BeginHandleDrag(RGUIVevoMapConnection* c, RGUIVevoMapEditor* editor, int handle,
                     const RPointF& p) {
  RVevoMapDragState& s = RVevoMapDragState::Get();
  s.savedOrigin = c->ptUserAdjustedOrigin;
  s.savedTarget = c->ptUserAdjustedTarget;
  s.savedMidPoints = *c->vecUserAdjustedMidPts;
  Handles::SetDragging(handle, true);
  if (handle == Handles::kFirstBend) CompleteMidPoints(c, 1);
  if (handle == Handles::kSecondBend) CompleteMidPoints(c, 2);
  Handles::SetPressValues(p, ValueOf(c, handle));
  RVevoMapConnectionPaths::HideConnectionToolBar(editor);
  // One offer at a time: switching path editing on may have shown it.
  if (!IsAnyActionBarShown()) RVevoMapConnectionPaths::OfferPathReset(c);
  editor->SetModified(true);
  c->SetPressed(true);
  CapturePress(c);
  ShowHandlesPressed(handle);
}

// ---- Taps ----

bool LineStyleOpen(const RGUIVevoMapEditor* editor) {
  RGUIControl* panel = editor->pLineStyleSlideIn;
  return panel && IsControlAlive(panel) && panel->IsShown();
}

// The line's panel: the line style slide-in when open, else the five
// buttons.
void ShowLinePanel(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* c) {
  if (LineStyleOpen(editor))
    RVevoMapLaunchers::OpenLineStyleFor(editor, c);
  else
    RVevoMapLaunchers::ShowConnectionToolBar(editor);
}

bool LabelInput(RGUIVevoMapConnection* c, const RRectF& own, float scale,
                const RInputEvent* event) {
  if (!c->HasLabel()) return false;
  return c->GetLabel()->HandleInput(own, scale, event, true);
}

}  // namespace

void RVevoMapConnectionInput::Install(RVevoMapEditorUi::Table& t) { t.connectionInput = &OnInput; }

bool RVevoMapConnectionInput::OnInput(RGUIVevoMapConnection* c, const RRectF& rect, float scale,
                                      const RInputEvent* event, bool) {
  if (!c || !event) return false;
  const uint32_t message = event->uMessage;
  if (message == kPress) gLastPressPointers = event->iPointerCount;
  if (!c->bVisible) return false;
  RGUIVevoMapEditor* editor = LiveEditor(c);
  if (!editor || !editor->bEditMode || editor->bBulkEditMode) return false;
  const RRectF own = ControlRectIn(*c, rect, scale);
  if (c->HasLabel() && c->GetLabel()->bActivated && LabelInput(c, own, scale, event)) return true;

  const bool positioned = event->bHasPosition;
  const RPointF pointer{event->fX, event->fY};
  RVevoMapDragState& s = RVevoMapDragState::Get();

  // The path handles.
  if (c->bPathEditMode && positioned && Handles::GetOwner() == c && scale > 0) {
    const RPointF p{(pointer.x - own.left) * scale, (pointer.y - own.top) * scale};
    const int dragged = DraggedHandle();
    if (dragged >= 0) {
      if (message == kMove) {
        SetValue(c, dragged,
                 Plus(Minus(p, Handles::GetPressPoint()), Handles::GetStartValue()));
        c->InvalidateAll(false);
        return true;
      }
      if (message == kRelease) {
        EndHandleDrag(c);
        c->SetPressed(false);
        if (GetPressCapture() == c) ReleaseMouseCapture();
        c->SetActivated(false, nullptr, true, true);
        return true;
      }
    } else if (message == kPress) {
      const int handle = HandleAt(c, p);
      if (handle >= 0) {
        BeginHandleDrag(c, editor, handle, p);
        return true;
      }
    }
  }

  if (c->bHighlighted) {
    if (message == kRelease && positioned) {
      if (c->bPressed) {
        if (s.pressedConnection == c) s.pressedConnection = nullptr;
        // The editor's pick pressed it; the release ends that press.
        c->SetPressed(false);
      }
      const bool hits = HitTest(c, rect, scale, pointer);
      if (!hits && !Handles::IsAnyDragging() && GetPressCapture() != c) {
        RVevoMapSelection::DeselectConnection(c);
        editor->OnCommand(kLineTapMissed, c, nullptr, nullptr);
        return false;
      }
      if (hits && gLastPressPointers == 1) {
        RVevoMapSelection::SelectConnection(c, true, 0);
        editor->OnCommand(kLineTapped, c, nullptr, nullptr);
        ReleaseMouseCapture();
        ShowLinePanel(editor, c);
        return true;
      }
    } else if (message == kPress) {
      if (Handles::IsAnyDragging()) return false;
      // The label is the only other taker: without one nothing is measured.
      if (!c->HasLabel() || (positioned && HitTest(c, rect, scale, pointer))) return false;
    }
  } else if (s.pressedConnection == c) {
    if (message == kRelease && positioned) {
      const bool pressed = c->bPressed;
      // The press ends here either way, so that the line does not stay
      // pressed after a release that missed it.
      c->SetPressed(false);
      if (pressed && gLastPressPointers == 1 && HitTest(c, rect, scale, pointer)) {
        ShowLinePanel(editor, c);
        editor->OnCommand(kLineTapped, c, nullptr, nullptr);
        ReleaseMouseCapture();
        c->CancelPress();
        return true;
      }
    } else if (message == kMove && positioned) {
      const RPointF from = s.connectionPressPoint;
      if (std::hypot(pointer.x - from.x, pointer.y - from.y) >= DpiScaleY(kPanDistance)) {
        // Dragging across a line pans the map.
        c->CancelPress();
        s.pressedConnection = nullptr;
        if (RGUIPanel* canvas = editor->GetCanvas(); canvas && IsControlAlive(canvas))
          canvas->BeginScrollDrag(pointer.x, pointer.y);
        return true;
      }
    } else if (message == kPress) {
      if (!c->HasLabel() || (positioned && HitTest(c, rect, scale, pointer))) return false;
    }
  } else if (message == kPress) {
    if (!c->HasLabel() || (positioned && HitTest(c, rect, scale, pointer))) return false;
  }
  return LabelInput(c, own, scale, event);
}

bool RVevoMapConnectionInput::HitTest(const RGUIVevoMapConnection* c, const RRectF& rect,
                                      float scale, const RPointF& point) {
  float nearest = 0;
  return NearestExcess(c, rect, scale, point, DpiScaleY(kHitTolerance), nearest);
}

bool RVevoMapConnectionInput::HitTestDistance(const RGUIVevoMapConnection* c, const RRectF& rect,
                                              float scale, const RPointF& point, float& best) {
  float nearest = 0;
  if (!NearestExcess(c, rect, scale, point, DpiScaleY(RVevoMapConnectionInput::kPickTolerance),
                     nearest))
    return false;
  if (!(nearest < best)) return false;
  best = nearest;
  return true;
}

void RVevoMapConnectionInput::NotePress(const RInputEvent& event) {
  if (event.uMessage == kPress) gLastPressPointers = event.iPointerCount;
}

bool RVevoMapConnectionInput::IsHandleDragActive(const RGUIVevoMapConnection* c) {
  return c && c->bPathEditMode && Handles::GetOwner() == c && Handles::IsAnyDragging();
}

void RVevoMapConnectionInput::EndHandleDrag(RGUIVevoMapConnection* c) {
  const int handle = DraggedHandle();
  const RPointF start = Handles::GetStartValue();
  Handles::ClearDrag();
  ShowHandlesPressed(-1);
  if (!c || handle < 0) return;
  RVevoMapDragState& s = RVevoMapDragState::Get();
  // A handle let go where it was taken changes nothing: the bend offsets
  // filled in at the press go again and no undo step is left behind.
  if (ValueOf(c, handle) == start) {
    c->vecUserAdjustedMidPts.Assign(s.savedMidPoints);
    s.savedMidPoints.clear();
    return;
  }
  auto* before = new RVevoMapConnAdjustInfo();
  before->ptOrigin = s.savedOrigin;
  before->ptTarget = s.savedTarget;
  before->midPoints = std::move(s.savedMidPoints);
  s.savedMidPoints.clear();
  auto* after = new RVevoMapConnAdjustInfo();
  after->ptOrigin = c->ptUserAdjustedOrigin;
  after->ptTarget = c->ptUserAdjustedTarget;
  after->midPoints = *c->vecUserAdjustedMidPts;
  if (RGUIVevoMapEditor* editor = LiveEditor(c))
    editor->AddChanged(c, kPathAdjusted, before, after, false);
  else {
    delete before;
    delete after;
  }
}
