// The list view's input (tap selection, bars, drag scrolling), the long
// press with its dragged row copy and drop, the per-frame tick and the
// commands of its own bars.
#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"

namespace {
// The four codes equal the Win32 values for mouse move, left button down, left button up and
// wheel.
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;
constexpr int64_t kBarHideMs = 2000;
}  // namespace

// Turns a screen y into a row index: the distance below rect.top is multiplied by scale to get
// control units, then the top margin comes off and the scroll position goes on. With rect.top 100,
// scale 2, y 150, no margin, position 40 and rows of 30 it is (100 + 40) / 30 = 4.67, so row 4.
// Above the first row gives -1, below the last gives the row count, so callers must still test the
// row they fetch.
int RGUIListView::ItemIndexAt(const RRectF& rect, float scale, float y) const {
  float c = GetItemHeight();
  // The same fallback height as in Update; if the two differed, taps would land on other rows than
  // the ones drawn.
  if (!(c >= 1) || !std::isfinite(c)) c = bUseDPI ? DpiScaleY(30) : 30.0f;
  const float p = pVBar ? pVBar->GetPosition() : 0.0f;
  const float v = ((y - rect.top) * scale - GetControlMargins().top + p) / c;
  // Written as a negation so that NaN also leaves here and never reaches the cast to int.
  if (!(v >= 0)) return -1;
  // Past the last row (or no number at all) is no row.
  if (v >= float(GetChildCount())) return GetChildCount();
  return static_cast<int>(v);
}

// Walks up the parent chain and counts the list itself as a match. Liveness is tested before a
// parent is read, so a dead link ends the walk with false.
bool RGUIListView::IsDescendant(const RGUIControl* control) const {
  for (const RGUIControl* c = control; c != nullptr && IsControlLive(c); c = c->parent) {
    if (c == this) return true;
  }
  return false;
}

void RGUIListView::DropDragCopy() {
  if (pDragCopy == nullptr) return;
  if (IsControlLive(pDragCopy)) {
    // The copy is detached before its deferred deletion, so it no longer points at this list while
    // it waits.
    pDragCopy->parent = nullptr;
    pDragCopy->DeleteLater();
  }
  pDragCopy = nullptr;
  fAutoScrollSpeed = 0;
}

bool RGUIListView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                               bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = OwnRect(rect, scale);
  const bool inside = InputHitsRect(own, event);
  const uint32_t m = event->uMessage;
  // A dragged copy follows the pointer wherever it goes.
  if (pDragCopy && (m == kMove || m == kLeftUp)) {
    if (m == kMove) {
      // The copy moves by the pointer's travel since the press, vertically only: pressed at 200
      // with the row at 180, a pointer at 260 puts it at 240.
      pDragCopy->SetRelativeY((event->fY - ptPressPoint.y) + ptDragStart.y);
      const RRectF screen = GetScreenRect(true, false);
      // Auto-scroll zones are the top and bottom quarters. In a list from 0 to 400 the band is
      // 100, and a pointer at 50 gives half of the full upward speed, as a negative value that
      // Tick adds to the scroll position.
      const float band = 0.25f * (screen.bottom - screen.top);
      fAutoScrollSpeed = 0;
      if (band > 1 && bVBarNeeded) {
        if (event->fY < screen.top + band && !pVBar->IsAtStart()) {
          fAutoScrollSpeed = DpiScaleY(50) * (event->fY - (screen.top + band)) / band;
        } else if (event->fY > screen.bottom - band && !pVBar->IsAtEnd()) {
          fAutoScrollSpeed = DpiScaleY(50) * (event->fY - (screen.bottom - band)) / band;
        }
      }
    } else {
      // The copy goes before the command is sent, so the receiver already finds the drag finished.
      // A release outside the list is consumed without a command.
      DropDragCopy();
      if (RectContainsPoint(own, {event->fX, event->fY}) && iDropCommand != 0) {
        const int index = ItemIndexAt(own, scale, event->fY);
        RGUIControl* row = index >= 0 ? GetItem(static_cast<uint32_t>(index)) : nullptr;
        if (row) RInput::SendMessageInt(commandReceiver, iDropCommand, row, index);
      }
    }
    return true;
  }
  if (!inside) return false;
  // Kept for the tap distance test, the long press row and the drag offset.
  if (m == kLeftDown) ptPressPoint = {event->fX, event->fY};
  if (iWidth <= 0 || iHeight <= 0) return false;

  // The bars first.
  if (event->iPointerCount < 2 && !IsOutsideZoomPanel()) {
    for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
      if (bar == nullptr || !bar->bVisible) continue;
      RRectF r = own;
      if (bar->HandleInput(r, scale, event, true)) {
        // Restarts the countdown after which Tick hides a bar that shows only while scrolling.
        tLastScroll = RAppClock::GetFrameTime();
        return true;
      }
    }
  }
  // Drag scrolling.
  if (RGUIScrollHandler::HandleInput(own, scale, event, own, bAllowHorizontalScroll,
                                     bAllowVerticalScroll, true)) {
    tLastScroll = RAppClock::GetFrameTime();
    if (bVBarNeeded && bShowVScrollOnlyWhileScrolling) pVBar->SetVisible(true);
    if (bHBarNeeded && bShowHScrollOnlyWhileScrolling) pHBar->SetVisible(true);
    Invalidate();
    return true;
  }
  // Tap selection.
  if (CanSelect()) {
    RRectF tapArea = own;
    // Keeps a strip of twice the bar's width free of taps, so a near miss of the bar selects
    // nothing.
    if (bVBarNeeded && pVBar->bVisible) tapArea.right -= 2 * pVBar->iWidth / scale;
    const float dx = event->fX - ptPressPoint.x;
    const float dy = event->fY - ptPressPoint.y;
    RGUIControl* holder = GetPressCapture();
    // A release counts as a tap if it stayed within 20 scaled units of the press, the vertical bar
    // is not being dragged and no control outside this list holds the press.
    if (m == kLeftUp && RectContainsPoint(tapArea, {event->fX, event->fY}) &&
        !pVBar->IsDragging() && std::hypot(dx, dy) <= DpiScaleY(20) &&
        (holder == nullptr || IsDescendant(holder))) {
      const int index = ItemIndexAt(own, scale, event->fY);
      RGUIControl* row = index >= 0 ? GetItem(static_cast<uint32_t>(index)) : nullptr;
      if (row) {
        uSelectedIndex = static_cast<uint32_t>(index);
        // The row gets a made-up press at the release point, then a tick, then the real release,
        // so its own controls see a complete click. The select command goes out only if none of
        // them took the release.
        RInputEvent press = *event;
        press.uMessage = kLeftDown;
        RGUIControl::HandleInput(own, scale, &press, true);
        Tick();
        TickChildren();
        const bool taken = RGUIControl::HandleInput(own, scale, event, true);
        Tick();
        TickChildren();
        if (!taken && RInput::IsRegistered(commandReceiver)) {
          RInput::SendMessageFrom(commandReceiver, iSelectCommand, row);
        }
        Invalidate();
        CancelPress();
        return true;
      }
    }
  }
  if (m == kWheel) RInput::MarkActivity();
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

bool RGUIListView::OnLongPress(const RRectF& rect, float scale, float /*x*/, float /*y*/) {
  DropDragCopy();
  if (iLongPressCommand == 0 || !RInput::IsRegistered(commandReceiver)) return false;
  // Uses the stored press point rather than the coordinates passed in, so the row is the one first
  // touched.
  const int index = ItemIndexAt(OwnRect(rect, scale), scale, ptPressPoint.y);
  RGUIControl* row = index >= 0 ? GetItem(static_cast<uint32_t>(index)) : nullptr;
  if (row == nullptr) return false;
  RGUIControl* copy = RGUIControl::Clone(row);
  if (copy) {
    // Only the parent pointer is set; the copy is not added as a child, so row count and indexes
    // stay as they are.
    copy->parent = this;
    copy->SetAlpha(200);
    const RPointF at = row->GetScreenPosition();
    // A screen position, because Draw paints the copy against the whole screen at scale 1.
    ptDragStart = at;
    copy->SetPosition(at.x, at.y);
    copy->SetSize(row->iWidth, row->iHeight);
    copy->Update();
    pDragCopy = copy;
  }
  RInput::SendMessageInt(commandReceiver, iLongPressCommand, row, index);
  return true;
}

float RGUIListView::GetItemTopAt(float x, float y) {
  const RRectF screen = GetScreenRect(true, false);
  // Searches just the laid out range, whose first index can be negative when nothing is visible;
  // without a hit the list's own top is returned.
  for (int i = std::max(0, GetVisibleFirst()); i <= GetVisibleLast() && i < GetChildCount(); ++i) {
    RGUIControl* row = GetChild(i);
    if (row == nullptr) continue;
    const RRectF r = row->GetScreenRect(true, false);
    if (RectContainsPoint(r, {x, y})) return r.top;
  }
  return screen.top;
}

bool RGUIListView::Tick() {
  const int64_t now = RAppClock::GetFrameTime();
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar == nullptr) continue;
    bar->Tick();
    const bool onlyWhile =
        bar == pVBar ? bShowVScrollOnlyWhileScrolling : bShowHScrollOnlyWhileScrolling;
    if (onlyWhile && bar->bVisible && !bar->IsDragging() && now - tLastScroll > kBarHideMs) {
      bar->SetHidden(true);
      Invalidate();
    }
  }
  // Alpha is written only when the enabled state flips, so a value set elsewhere survives the
  // ticks in between.
  if (bEnabled != bEnabledSeen) {
    bEnabledSeen = bEnabled;
    const int alpha = bEnabled ? 255 : 128;
    pBackShape->SetAlpha(static_cast<uint8_t>(alpha));
    SetAlpha(alpha);
  }
  const bool result = RGUIControl::Tick();
  TickChildren();
  // The speed stays set between pointer moves, so a pointer held still in the band keeps scrolling
  // until the bar reaches its end.
  if (pDragCopy && fAutoScrollSpeed != 0 && bVBarNeeded) {
    const bool blocked = fAutoScrollSpeed < 0 ? pVBar->IsAtStart() : pVBar->IsAtEnd();
    if (!blocked) {
      pVBar->SetPosition(pVBar->GetPosition() + fAutoScrollSpeed, true, false);
      Invalidate();
    }
  }
  return result;
}

bool RGUIListView::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)sender;
  // Bar messages are passed on with this list as sender, and count as handled even without a
  // registered receiver.
  if (id == kVBarId || id == kHBarId) {
    if (RInput::IsRegistered(commandReceiver)) {
      RInput::SendMessage(commandReceiver, iScrollCommand, this, data1, data2);
    }
    Invalidate();
    return true;
  }
  return false;
}
