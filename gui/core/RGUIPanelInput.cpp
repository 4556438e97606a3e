// The panel's input: attached controls, bars, children, its own gestures
// and the scroll handler; the eight notifications; the commands of its bars
// and zoom button; the per-frame tick.
#include <cmath>
#include <vector>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPanelCullIndex.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kWheel = 522;
// A fling at least this fast is stopped by a press that then belongs to
// the scroll, not to the content.
constexpr float kStopPressVelocity = 5;
// Tick lets this long pass since the last layout change before it scrolls again to a pending
// rectangle, so a resize still under way doesn't set off a scroll at each step.
constexpr int64_t kStableSizeMs = 500;

// RRectF lists top, left, bottom, right, so d is taken from the first two and added to the last
// two: {10, 20, 30, 40} grown by 5 gives {5, 15, 35, 45}.
RRectF Grown(const RRectF& r, float d) { return {r.top - d, r.left - d, r.bottom + d, r.right + d}; }

}  // namespace

// ---------------------------------------------------------------------------
// Invalidation (the culling index hears of children that changed).

void RGUIPanel::OnLayoutInvalidated() {}

void RGUIPanel::OnChildGeometryChanged(RGUIControl* child) {
  RGUIControl::OnChildGeometryChanged(child);
  // Without an index yet, the first use enters every child.
  if (pCullIndex) pCullIndex->NoteChanged(child);
}

// Goes to the base class's OnChildGeometryChanged rather than this panel's override, so the index
// is told of a move only and not of a geometry change as well.
void RGUIPanel::OnChildMoved(RGUIControl* child) {
  RGUIControl::OnChildGeometryChanged(child);
  if (pCullIndex) pCullIndex->NoteMoved(child);
}

// ---------------------------------------------------------------------------
// Input.

void RGUIPanel::ReleaseInputCapture() {
  // Ends the scroll drags and the press first, then gives up the captures. Each capture is cleared
  // only while this panel holds it, so one that another control has taken stays in place.
  StopScrollDragsExcept(nullptr);
  CancelPress();
  if (GetPressCapture() == this) SetPressCapture(nullptr);
  if (GetRightPressCapture() == this) SetRightPressCapture(nullptr);
}

// Reveals a bar that is normally hidden: one shown only while scrolling, or one tied to activation
// while the panel isn't activated. A direction that may not scroll never gets its bar shown here.
void RGUIPanel::ShowBarForScroll(RGUIScrollBarV* bar, bool horizontal) {
  const bool allowed = horizontal ? bAllowHorizontalScroll : bAllowVerticalScroll;
  const bool onlyWhileScrolling =
      horizontal ? bShowHScrollOnlyWhileScrolling : bShowVScrollOnlyWhileScrolling;
  if (allowed && (onlyWhileScrolling || (!bActivated && bShowScrollBarsOnlyIfActivated))) {
    bar->SetVisible(true);
  }
}

// Offers the event in a fixed order: attached controls, zoom button, bars, children, the panel's
// own gestures, wheel zoom, and last the scroll handler. The first taker usually ends the walk,
// and true means the event is used up. Children are asked only when fromParent is set.
bool RGUIPanel::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                            bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = OwnRect(rect, scale);
  const uint32_t message = event->uMessage;
  if (event->bHasPosition) bLastInputGesture = event->bGesture;
  // Read before any handler runs, because a handler may change bPressed while the release still
  // has to be finished here.
  const bool releasing = message == kLeftUp && bPressed;
  // The early exits that took the event leave through this, so a left release that ends a press
  // drops the captures whichever handler took it.
  auto handled = [&]() {
    if (releasing) ReleaseInputCapture();
    return true;
  };

  if (!GetAttachedControls().empty()) {
    // The loop walks a copy because a handler may attach or remove controls; each one is checked
    // to be alive before it is called.
    const std::vector<RGUIControl*> attached(GetAttachedControls().begin(),
                                             GetAttachedControls().end());
    for (RGUIControl* control : attached) {
      if (IsControlAlive(control) && control->HandleInput(own, scale, event, true)) {
        return handled();
      }
    }
  }

  // An activated text editor also accepts input in a margin of DpiScaleX(40) around its rectangle.
  // The attached controls were asked before this test, so they can take input outside the panel.
  const bool editor = bActivated && (IsEditTextMultiline() || IsEditText());
  if (!InputHitsRect(editor ? Grown(own, DpiScaleX(40)) : own, event)) {
    // A release outside the panel must still end the press, or the captures would stay with this
    // panel.
    if (releasing) ReleaseInputCapture();
    return false;
  }

  if (IsZoomButtonAlive() && GetZoomButton()->HandleInput(own, scale, event, true))
    return handled();

  bool stopPress = false;
  if (message == kLeftDown || message == kRightDown) {
    bWheelZoomActive = false;
    StopDrag();
    ClearTakeOver();
    for (RGUIScrollBarV* bar : {pVerticalBar, pHorizontalBar}) {
      // Missing bars rest: nothing flings.
      if (bar == nullptr) continue;
      // The velocity is read before the bar is stopped, since it decides what the press means. At
      // 3 the bar stops and the press still goes on to the content; at -8 the bar stops and
      // stopPress keeps the press from the children and the panel's gestures.
      const float v = bar->GetFlingVelocity();
      if (v == 0) continue;
      bar->StopAnimation(false);
      if (std::fabs(v) >= kStopPressVelocity) stopPress = true;
    }
    // Taking the present zoom as the target and emptying the pending rectangle calls off what Tick
    // would otherwise go on with: the zoom under way and the scroll after a resize.
    SetExtra(&RGUIPanelExtras::fTargetZoom, fZoom);
    SetExtra(&RGUIPanelExtras::rPendingScroll, RRectF{});
  }
  // Events without a position keep the former answer, which the wheel test below relies on.
  if (event->bHasPosition) bPointerInside = RectContainsPoint(own, {event->fX, event->fY});

  const bool wheel = message == kWheel;
  const int64_t now = RAppClock::GetFrameTime();
  // The bars get the wheel only in a panel without zoom and with the pointer inside; with zoom
  // enabled the wheel is left for the zoom branches below.
  if (!(wheel && bZoomEnabled) && !(wheel && !bPointerInside) && !IsOutsideZoomPanel()) {
    const bool horizontalFlags[2] = {false, true};
    RGUIScrollBarV* bars[2] = {pVerticalBar, pHorizontalBar};
    for (int i = 0; i < 2; ++i) {
      // Missing bars rest, hidden with nothing to scroll: they take no input.
      if (bars[i] != nullptr && bars[i]->HandleInput(own, scale, event, true)) {
        // Besides timing the bars' activity, a stamp that differs from the default keeps
        // ReleaseDrawOnlyLayoutState from discarding the layout record.
        MutableLayoutState().tLastScrollActivity = now;
        ShowBarForScroll(bars[i], horizontalFlags[i]);
        return handled();
      }
    }
  }

  bool zoomedByPinch = false;
  if (wheel && ((bZoomEnabled && GetActiveTouchCount() >= 2) || event->bShift || event->bControl)) {
    RInput::MarkActivity();
    if (event->bShift || event->bControl) {
      // With Shift and Ctrl both held, Shift wins and the horizontal bar gets the wheel.
      RGUIScrollBarV* bar = event->bShift ? pHorizontalBar : pVerticalBar;
      // A missing bar rests with nothing to scroll: it takes no wheel.
      bool taken = false;
      if (bar != nullptr) {
        // The wheel is enabled for this event only.
        const bool wasEnabled = bar->GetWheelEnabled();
        bar->SetWheelEnabled(true);
        taken = bar->HandleInput(own, scale, event, true);
        bar->SetWheelEnabled(wasEnabled);
      }
      if (taken) {
        MutableLayoutState().tLastScrollActivity = now;
        ShowBarForScroll(bar, event->bShift);
        return handled();
      }
    } else {
      bWheelZoomActive = true;
      // zoomedByPinch keeps the plain wheel branch further down from applying the same event a
      // second time.
      zoomedByPinch = ZoomAtInput(own, event);
      UpdateZoomSlider();
      RenewSnapshotTimer();
      const int32_t zoomChangedId = PanelExtras().iZoomChangedId;
      if (zoomChangedId != 0) RInput::SendMessageFrom(commandReceiver, zoomChangedId, this);
      Invalidate();
    }
  }

  const bool dragTaken = IsDragTakenOver() && message != kLeftDown;
  if (!stopPress && !dragTaken && !(bWheelZoomActive && event->bHasPosition)) {
    // For control type 7, an event with more than one pointer passes the children by when the
    // panel can zoom or scroll, which leaves it to the gestures and the scroll handler.
    if (fromParent && (ctControlType != 7 || !(bZoomEnabled || CanScroll()) ||
                       event->iPointerCount <= 1)) {
      RRectF content = own;
      // The offset is in content units and is divided by scale, as in ToContentRect: an offset of
      // -50 at scale 0.5 moves the rectangle by -100.
      const float dx = bAllowHorizontalScroll ? LayoutState().ptContentOffset.x / scale : 0.0f;
      const float dy = bAllowVerticalScroll ? LayoutState().ptContentOffset.y / scale : 0.0f;
      content.left += dx;
      content.right += dx;
      content.top += dy;
      content.bottom += dy;
      const float contentScale = scale * fZoom;
      // Children may scroll this panel while they handle the event. The positions from before the
      // dispatch give the distance by which the zoom anchor has to follow: from 100 to 130 at zoom
      // 2 moves it by 60.
      const float h0 = GetHorizontalScrollPosition();
      const float v0 = GetVerticalScrollPosition();
      const bool taken = DispatchInputToChosenChildren(content, contentScale, event);
      if (message == kLeftDown || message == kRightDown) {
        // Only the zoom reads the press's centre, anchor and content point
        // (the map's canvas places pasted nodes there): a panel without
        // zoom keeps none of them.
        if (bZoomEnabled) {
          RGUIPanelExtras& zoom = MutablePanelExtras();
          zoom.ptZoomCentre = {event->fX, event->fY};
          // With the panel's left at 10, a press at 110, an offset of -50 and a contentScale of 2,
          // x becomes 100 * 2 + 50 * 2 = 300.
          zoom.ptPressContent = {(event->fX - own.left) * contentScale -
                                     LayoutState().ptContentOffset.x * contentScale,
                                 (event->fY - own.top) * contentScale -
                                     LayoutState().ptContentOffset.y * contentScale};
          zoom.ptZoomAnchor.x += (GetHorizontalScrollPosition() - h0) * fZoom;
          zoom.ptZoomAnchor.y += (GetVerticalScrollPosition() - v0) * fZoom;
        }
        // Done before the return below, so the scroll anchors match the press even when a child
        // took it.
        SetAnchorPositions(GetHorizontalScrollPosition(), GetVerticalScrollPosition());
        SetAnchorPoint({event->fX, event->fY});
      }
      if (taken) return handled();
    }
    // A left press goes on even if a gesture took it, because the scroll handler below has to see
    // the press as well.
    if (HandleOwnGestures(own, scale, event) && message != kLeftDown) return handled();
  }

  if (wheel && bZoomEnabled && !zoomedByPinch) {
    RInput::MarkActivity();
    bWheelZoomActive = true;
    ZoomAtInput(own, event);
    UpdateZoomSlider();
    RenewSnapshotTimer();
    const int32_t zoomChangedId = PanelExtras().iZoomChangedId;
    if (zoomChangedId != 0) RInput::SendMessageFrom(commandReceiver, zoomChangedId, this);
    Invalidate();
  }

  bool result = false;
  // The scroll handler is asked only with a pointer down or a drag running, and only if a bar is
  // needed or zoom is enabled.
  if ((event->iPointerCount > 0 || IsScrollDragging()) && (bNeedsHBar || bNeedsVBar || bZoomEnabled)) {
    const float h0 = GetHorizontalScrollPosition();
    const float v0 = GetVerticalScrollPosition();
    if (RGUIScrollHandler::HandleInput(own, scale, event, own, bAllowHorizontalScroll,
                                       bAllowVerticalScroll, !stopPress)) {
      result = true;
      RInput::MarkActivity();
      RGUIPanelExtras& zoom = MutablePanelExtras();
      zoom.ptZoomCentre = {event->fX, event->fY};
      zoom.ptZoomAnchor.x += (GetHorizontalScrollPosition() - h0) * fZoom;
      zoom.ptZoomAnchor.y += (GetVerticalScrollPosition() - v0) * fZoom;
      SetAnchorPositions(GetHorizontalScrollPosition(), GetVerticalScrollPosition());
      SetAnchorPoint({event->fX, event->fY});
      MutableLayoutState().tLastScrollActivity = now;
      ShowBarForScroll(pVerticalBar, false);
      ShowBarForScroll(pHorizontalBar, true);
    }
  }

  if (event->bHasPosition) bPointerInside = RectContainsPoint(own, {event->fX, event->fY});
  if (releasing) ReleaseInputCapture();
  return result;
}

// A shorter route than HandleInput: only the zoom button and the bars are asked, never the
// children or gestures. bPointerInside isn't renewed here, so the wheel test uses the value
// HandleInput left.
bool RGUIPanel::HandleScrollInput(const RRectF& rect, float scale, const RInputEvent* event) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = OwnRect(rect, scale);
  if (IsZoomButtonAlive() && GetZoomButton()->HandleInput(own, scale, event, true)) return true;
  const bool wheel = event->uMessage == kWheel;
  if ((wheel && (bZoomEnabled || !bPointerInside)) || IsOutsideZoomPanel()) return false;
  const int64_t now = RAppClock::GetFrameTime();
  if (pVerticalBar == nullptr) return false;  // resting bars take no input
  if (pVerticalBar->HandleInput(own, scale, event, true)) {
    MutableLayoutState().tLastScrollActivity = now;
    ShowBarForScroll(pVerticalBar, false);
    return true;
  }
  if (pHorizontalBar->HandleInput(own, scale, event, true)) {
    MutableLayoutState().tLastScrollActivity = now;
    ShowBarForScroll(pHorizontalBar, true);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Gestures and notifications.

void RGUIPanel::RecordGesture(const RRectF& rect, float scale, float x, float y) {
  // Kept before any message goes out, so a receiver can read from LastPanelGesture where the
  // gesture took place.
  LastPanelGesture.rClip = rect;
  LastPanelGesture.fScale = scale;
  LastPanelGesture.fX = x;
  LastPanelGesture.fY = y;
}

bool RGUIPanel::OnPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  // An id of 0 means nobody is to be told, and the press counts as not taken. Otherwise the
  // receiver's answer is returned.
  const int32_t id = PanelExtras().iPressId;
  return id != 0 && RInput::SendMessageFrom(commandReceiver, id, this);
}

bool RGUIPanel::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  const int32_t id = PanelExtras().iClickId;
  return id != 0 && RInput::SendMessageFrom(commandReceiver, id, this);
}

bool RGUIPanel::OnRightPress(const RRectF& rect, float scale, float x, float y) {
  // Recorded even when no id is set, unlike OnPress and OnClick, which record nothing.
  RecordGesture(rect, scale, x, y);
  const int32_t id = PanelExtras().iRightPressId;
  return id != 0 && RInput::SendMessageFrom(commandReceiver, id, this);
}

bool RGUIPanel::OnRightClick(const RRectF& rect, float scale, float x, float y) {
  RecordGesture(rect, scale, x, y);
  const int32_t id = PanelExtras().iRightClickId;
  return id != 0 && RInput::SendMessageFrom(commandReceiver, id, this);
}

bool RGUIPanel::OnLongPress(const RRectF& rect, float scale, float x, float y) {
  RecordGesture(rect, scale, x, y);
  if (PanelExtras().iLongPressId == 0) return false;
  ReleaseMouseCapture();
  return RInput::SendMessageFrom(commandReceiver, PanelExtras().iLongPressId, this);
}

bool RGUIPanel::OnDoubleClick(const RRectF& rect, float scale, float x, float y) {
  RecordGesture(rect, scale, x, y);
  if (PanelExtras().iDoubleTapId == 0) return false;
  ReleaseMouseCapture();
  // The receiver gets a pointer to this local array, x first and then y. It is valid only during
  // the call, so the values must be copied if they are needed later.
  float point[2] = {x, y};
  return RInput::SendMessageData(commandReceiver, PanelExtras().iDoubleTapId, this, point);
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUIPanel::OnCommand(int id, RGUIControl* /*sender*/, void* data1, void* /*data2*/) {
  switch (id) {
    case kVBarPositionId:
    case kHBarPositionId: {
      // An id equal to a bar's own would call this case again.
      const bool loops = iScrollChangedId == kVBarPositionId || iScrollChangedId == kHBarPositionId;
      // If the panel is its own receiver, the command is called directly instead of being sent;
      // the loops test keeps that call from coming back to this case without end.
      if (iScrollChangedId != 0 && !loops && RInput::IsRegistered(commandReceiver)) {
        if (commandReceiver == this) {
          OnCommand(iScrollChangedId, this, nullptr, nullptr);
        } else {
          RInput::SendMessageFrom(commandReceiver, iScrollChangedId, this);
        }
      }
      RInput::MarkActivity();
      // Scrolling puts off a pending snapshot by restarting its request time. One already shown no
      // longer matches the content, so it is dropped and a new one requested at scale 1.
      if (IsSnapshotPending()) {
        Snapshot()->tSnapshotRequest = RAppClock::GetFrameTime();
        Invalidate();
      } else if (IsSnapshotShown()) {
        DropSnapshot();
        RequestSnapshot(1, 3000);
      }
      Invalidate();
      return true;
    }
    case kHBarEdgeId:
      // A drag's take-over ends at one bar's edge only when the other bar is at rest; a missing
      // bar counts as resting. The vertical case below mirrors this.
      if (!pVerticalBar || pVerticalBar->GetFlingVelocity() == 0) ClearTakeOver();
      return true;
    case kVBarEdgeId:
      if (!pHorizontalBar || pHorizontalBar->GetFlingVelocity() == 0) ClearTakeOver();
      return true;
    case kZoomButtonId: {
      RZoomSliderHost* slider = PanelExtras().pZoomSlider;
      if (!IsZoomButtonAlive() || slider == nullptr) return false;
      slider->OpenSlider(kZoomSliderValueId, 0, kZoomSliderCloseId, kZoomSliderCancelId, this, 0,
                         DpiScaleY(200), 0, 100, ZoomSliderValue(), false, true);
      return true;
    }
    case kZoomSliderValueId: {
      if (!IsZoomButtonAlive()) return false;
      // A value message without its value changes nothing.
      if (data1 == nullptr) return true;
      const float v = static_cast<float>(*static_cast<const int32_t*>(data1));
      const float minimum = PanelExtras().fMinimumZoom;
      // The slider runs backwards: 0 gives fZoomOutLimit and 100 the minimum zoom. With a limit of
      // 2, a minimum of 0.5 and a value of 25, the zoom is 0.75 * 1.5 + 0.5 = 1.625.
      SetZoomAnimated((100 - v) / 100 * (fZoomOutLimit - minimum) + minimum, true,
                      true);
      return true;
    }
    case kZoomSliderCloseId:
      if (!IsZoomButtonAlive()) return false;
      if (RZoomSliderHost* slider = PanelExtras().pZoomSlider) slider->CloseSliders();
      // The OK button forwards its (empty) data: null reads as false.
      return !(data1 != nullptr && *static_cast<const uint8_t*>(data1) != 0);
    case kZoomSliderCancelId:
      if (!IsZoomButtonAlive()) return false;
      // Only closes the sliders: the zoom reached through earlier value messages isn't set back
      // here.
      if (RZoomSliderHost* slider = PanelExtras().pZoomSlider) slider->CloseSliders();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Tick.

bool RGUIPanel::Tick() {
  // While a render job runs, neither the zoom animation nor the children advance.
  if (IsRenderJobRunning()) return false;
  const RGUIPanelExtras& request = PanelExtras();
  // Decided before the zoom step and the children's ticks, either of which may change the state it
  // is read from.
  const bool reapply = RectIsNonZero(request.rPendingScroll) && bReapplyScrollAfterResize;
  StepZoomAnimation();
  // The zoom button is a child (attached): TickChildren ticks it too.
  TickChildren();
  const int64_t now = RAppClock::GetFrameTime();
  if (reapply) {
    // A pending scroll outranks both zoom requests, which are dropped rather than postponed.
    bZoomOutRequest = false;
    bZoomToFitRequest = false;
    // At the size the request was made for there is nothing to reapply; the rectangle stays
    // pending until the size differs.
    if (iWidth == request.fRequestWidth && iHeight == request.fRequestHeight) return false;
    // The wait must be exceeded: after a change at 1000 the scroll isn't repeated at 1500 but is
    // at 1501.
    if (now - tLastLayoutChange > kStableSizeMs) {
      // Copied because request refers to the live record, which the scroll may rewrite while it
      // runs.
      const RRectF r = request.rPendingScroll;
      ScrollToRect(r.top, r.left, r.bottom, r.right, nullptr, false, false, true, true, true,
                   request.fRequestZoom, true, true);
    }
    return false;
  }
  // Needs a real size, a finished layout and a zoom that has reached its target. Until then the
  // request flag stays set and the next tick tries again.
  const bool ready =
      iWidth > 0 && iHeight > 0 && fZoom == PanelExtras().fTargetZoom && !bNeedsLayout;
  if (bZoomOutRequest && ready) {
    // Done before fZoomOutLimit is read below, so a limit that the update changes is the one used.
    if (bZoomOutRequestInvalidate) {
      InvalidateAll(false);
      Update();
      bZoomOutRequestInvalidate = false;
    }
    // Without animation the zoom jumps to the limit first, so the animated call after it starts
    // where it is meant to end.
    if (!bAnimateZoomToFit) {
      SetZoom(fZoomOutLimit);
      SetExtra(&RGUIPanelExtras::fZoomAtLastLayout, fZoom);
    }
    SetZoomAnimated(fZoomOutLimit, false, false);
    bZoomOutRequest = false;
  }
  // Tested afresh because the zoom-out above may have moved the zoom or its target. If that
  // started an animation, the fit waits for a later tick.
  const bool readyNow =
      iWidth > 0 && iHeight > 0 && fZoom == PanelExtras().fTargetZoom && !bNeedsLayout;
  if (bZoomToFitRequest && readyNow) {
    if (bZoomToFitRequestInvalidate) {
      InvalidateAll(false);
      Update();
      bZoomToFitRequestInvalidate = false;
    }
    if (!bAnimateZoomToFit) {
      SetZoom(fFitZoom);
      SetExtra(&RGUIPanelExtras::fZoomAtLastLayout, fZoom);
    }
    SetZoomAnimated(fFitZoom, false, false);
    bZoomToFitRequest = false;
  }
  return false;
}
