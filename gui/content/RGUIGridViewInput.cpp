// The grid view's input (its bars, holding and dragging a column, drag
// scrolling), the end of a column drag, the per-frame tick and the
// commands of its own bars.
#include "foundation/RAppClock.h"
#include "gui/content/RGUIGridColumn.h"
#include "gui/content/RGUIGridView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"

namespace {
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
// A press held longer than this starts a column drag.
constexpr int64_t kDragDelayMs = 149;
constexpr int64_t kBarHideMs = 2000;
constexpr int kDraggedAlpha = 200;
}  // namespace

void RGUIGridView::NoteScroll() {
  tLastScroll = RAppClock::GetFrameTime();
  if (bVBarOnlyWhileScrolling && bAllowVertical && bVBarNeeded) pVBar->SetVisible(true);
  if (bHBarOnlyWhileScrolling && bAllowHorizontal && bHBarNeeded) pHBar->SetVisible(true);
}

bool RGUIGridView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                               bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  if (!InputHitsRect(own, event)) return false;

  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar == nullptr || !bar->bVisible) continue;
    RRectF r = own;
    if (bar->HandleInput(r, scale, event, true)) {
      NoteScroll();
      return true;
    }
  }

  // Column gestures. Outside the grid only a press or the moves of a held
  // column: a release there ends the drag at the next tick.
  const uint32_t m = event->uMessage;
  const RPointF point{event->fX, event->fY};
  if (RectContainsPoint(own, point) || m == kLeftDown || (m == kMove && pHeld != nullptr)) {
    if (m == kMove && DragColumn(event)) return true;
    if (m == kLeftDown) {
      pHeld = nullptr;
      ptPress = point;
      for (int i = 0; i < GetChildCount(); ++i) {
        RGUIControl* column = GetChild(i);
        if (column == nullptr || !RectContainsPoint(column->GetTargetScreenRect(true, false), point)) {
          continue;
        }
        pHeld = column;
        tPress = RAppClock::GetFrameTime();
        ptDragStart = {column->GetTargetX(), column->GetTargetY()};
        bColumnTranslucent = false;
        return true;
      }
    }
    if (m == kLeftUp && pHeld != nullptr) return EndColumnDrag();
  }

  if (bVBarNeeded || bHBarNeeded) {
    // The rows' part of the grid, below the header bar.
    RRectF area = own;
    if (bShowHeaders) area.top += fHeaderHeight / scale;
    if (RGUIScrollHandler::HandleInput(area, scale, event, area, bAllowHorizontal, bAllowVertical,
                                       true)) {
      NoteScroll();
      Invalidate();
      return true;
    }
  }
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

bool RGUIGridView::DragColumn(const RInputEvent* event) {
  if (event == nullptr || pHeld == nullptr || !HasChild(pHeld)) return false;
  if (RAppClock::GetFrameTime() - tPress <= kDragDelayMs) return false;
  RGUIControl* header = GetColumnHeader(pHeld);
  if (!bColumnTranslucent) {
    pHeld->SetAlpha(kDraggedAlpha);
    if (header != nullptr) header->SetAlpha(kDraggedAlpha);
    bColumnTranslucent = true;
  }
  const float x = event->fX - ptPress.x + ptDragStart.x;
  pHeld->SetRelativeX(x);
  pHeld->Update();
  if (bShowHeaders && header != nullptr) {
    header->SetRelativeX(x);
    header->Update();
  }

  // Past the middle of a neighbour, the held column takes its place.
  const int heldIndex = GetChildIndex(pHeld);
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* other = GetChild(i);
    if (i == heldIndex || other == nullptr) continue;
    const RRectF r = other->GetTargetScreenRect(true, false);
    const float middle = (r.left + r.right) / 2;
    const bool over = i < heldIndex ? r.left <= event->fX && event->fX <= middle
                                    : middle <= event->fX && event->fX <= r.right;
    if (!over) continue;
    MoveChild(pHeld, i);
    Invalidate();
    break;
  }
  return true;
}

bool RGUIGridView::EndColumnDrag() {
  if (pHeld == nullptr) return false;
  if (IsControlAlive(pHeld, kAnyControlType)) {
    pHeld->SetAlpha(255);
    if (RGUIControl* header = GetColumnHeader(pHeld)) header->SetAlpha(255);
  }
  bColumnTranslucent = false;
  Invalidate();
  pHeld = nullptr;
  return true;
}

bool RGUIGridView::Tick() {
  // A column that left the grid is no longer held.
  if (pHeld != nullptr && (!IsControlAlive(pHeld, kAnyControlType) || !HasChild(pHeld))) {
    pHeld = nullptr;
    bColumnTranslucent = false;
  }
  // The release may have happened outside the grid.
  if (pHeld != nullptr && !IsLeftButtonDown()) EndColumnDrag();

  const int64_t now = RAppClock::GetFrameTime();
  const struct {
    RGUIScrollBarV* bar;
    bool onlyWhileScrolling;
    bool allowed;
  } bars[] = {{pVBar, bVBarOnlyWhileScrolling, bAllowVertical},
              {pHBar, bHBarOnlyWhileScrolling, bAllowHorizontal}};
  for (const auto& b : bars) {
    if (b.bar == nullptr) continue;
    if (b.onlyWhileScrolling && b.allowed && b.bar->bVisible && !b.bar->IsDragging() &&
        now - tLastScroll > kBarHideMs) {
      b.bar->SetHidden(true);
      Invalidate();
    }
    b.bar->Tick();
  }

  const bool result = RGUIControl::Tick();
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* column = GetChild(i);
    if (column == nullptr || column == pHeld) continue;
    column->Tick();
    if (RGUIControl* header = ShownHeaderOf(column)) header->Tick();
    const RGUIGridColumn* record = AsColumn(column);
    if (record != nullptr && record->GetColumnKind() == RGUIGridColumn::kExtraKind) {
      RGUIControl* extra = record->GetExtraControl();
      if (extra != nullptr && extra->iHeight > 0) extra->Tick();
    }
  }
  return result;
}

bool RGUIGridView::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) {
  if (id != kVerticalBarId && id != kHorizontalBarId) return false;
  Invalidate();
  return true;
}
