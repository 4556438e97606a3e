// The panel's zoom: setters and requests, wheel and pinch, the animation
// around a fixed point, bar auto-hiding, and the zoom button.
#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr int kZoomButtonType = 56;
// A floor above zero keeps the divisions by the zoom in KeepZoomCentre defined.
constexpr float kZoomFloor = 0.0001f;
constexpr float kZoomCeiling = 1000.0f;
constexpr int64_t kAutoHideMs = 2001;
constexpr float kFollowZoomLimit = 1.5f;

}  // namespace

float RGUIPanel::ClampZoom(float z) const {
  // NaN compares false everywhere: it becomes the floor.
  if (!(z >= kZoomFloor)) return kZoomFloor;
  return std::min(z, kZoomCeiling);
}

// Applies the zoom at once and returns the one in force, which is the old one while zooming is
// disabled. It leaves fTargetZoom alone, so a caller that wants the value to last must set the
// target too, or StepZoomAnimation moves the zoom back towards the old target.
float RGUIPanel::SetZoom(float z) {
  if (!bZoomEnabled) return fZoom;
  fZoom = ClampZoom(z);
  return fZoom;
}

// Stores a target only; StepZoomAnimation moves fZoom towards it. The result is the clamped
// target, or the current zoom while zooming is disabled. Only ClampZoom's bounds apply here, not
// fMinimumZoom or fZoomOutLimit.
float RGUIPanel::SetZoomAnimated(float target, bool settled, bool keepViewCentre) {
  if (!bZoomEnabled) return fZoom;
  RGUIPanelExtras& zoom = MutablePanelExtras();
  zoom.bZoomCentreKeptByCaller = keepViewCentre;
  if (keepViewCentre) {
    const RRectF screen = GetScreenRect(true, false);
    const RPointF centre{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    zoom.ptZoomCentre = centre;
    SetAnchorPoint(centre);
    // The anchor is the content point under the centre, in zoomed units. With the centre 100 from
    // the left edge, a scroll position of 40 and a zoom of 2, it is 280. KeepZoomCentre later
    // scrolls so that the same point lies under the centre again.
    zoom.ptZoomAnchor = {(centre.x - screen.left) * fZoom + GetHorizontalScrollPosition() * fZoom,
                         (centre.y - screen.top) * fZoom + GetVerticalScrollPosition() * fZoom};
    if (!bLastInputGesture) zoom.bZoomCentreSet = false;
    RInput::MarkActivity();
  }
  bZoomSettled = settled;
  zoom.fTargetZoom = ClampZoom(target);
  return zoom.fTargetZoom;
}

void RGUIPanel::RequestZoomToFit(bool invalidate) {
  if (!bZoomEnabled) return;
  bZoomToFitRequestInvalidate = invalidate;
  if (invalidate) InvalidateAll(false);
  bZoomToFitRequest = true;
}

void RGUIPanel::SetDeferredViewRequest(bool invalidate) {
  if (!bZoomEnabled) return;
  bZoomOutRequestInvalidate = invalidate;
  if (invalidate) InvalidateAll(false);
  bZoomOutRequest = true;
}

void RGUIPanel::SetZoomCentre(const RPointF& point) {
  RGUIPanelExtras& zoom = MutablePanelExtras();
  zoom.ptZoomCentre = point;
  SetAnchorPoint(point);
  const RRectF screen = GetScreenRect(true, false);
  zoom.ptZoomAnchor = {point.x - screen.left, point.y - screen.top};
}

// Returns false only for a point outside rect. An event inside that carries no zoom still returns
// true, but does not renew the snapshot timer.
bool RGUIPanel::ZoomAtInput(const RRectF& rect, const RInputEvent* event) {
  RGUIPanelExtras& zoom = MutablePanelExtras();
  zoom.bZoomCentreKeptByCaller = false;
  RPointF hit{event->fRawX, event->fRawY};
  // The raw point decides the hit unless it is exactly (0, 0); the zoom centre uses fX and fY in
  // either case.
  if (hit.x == 0 && hit.y == 0) hit = {event->fX, event->fY};
  if (!RectContainsPoint(rect, hit)) return false;
  zoom.ptZoomCentre = {event->fX, event->fY};
  // With fewer than two touches the anchor point equals the centre, so the shift term in
  // KeepZoomCentre starts at zero. In a pinch it stays put, and its distance from the centre moves
  // the content along.
  if (GetActiveTouchCount() < 2) SetAnchorPoint(zoom.ptZoomCentre);
  zoom.ptZoomAnchor = {(event->fX - rect.left) * fZoom + GetHorizontalScrollPosition() * fZoom,
                  (event->fY - rect.top) * fZoom + GetVerticalScrollPosition() * fZoom};
  // The wheel amount is the signed upper half of uParam: 0xFF88 there reads as -120. Without the
  // int16_t step a backward turn would become a large positive one.
  const auto delta = static_cast<int16_t>(static_cast<uint16_t>(event->uParam >> 16));
  if (event->bGesture) {
    ZoomByFactor(event->fZoomRatio);
    UpdateContentBounds(false);
  } else if (delta != 0) {
    const float n = static_cast<float>(delta) / 120.0f;
    // Above a zoom of 1 the step grows with the zoom: a delta of 120 at zoom 4 gives n = 4 and
    // moves the target by 0.4, while at 1 or below it moves by 0.1.
    ZoomByWheel(fZoom > 1 ? n * fZoom : n);
  } else if (event->fZoomRatio != 0) {
    ZoomByFactor(event->fZoomRatio);
  } else {
    return true;
  }
  RenewSnapshotTimer();
  return true;
}

void RGUIPanel::ZoomByWheel(float n) {
  RGUIPanelExtras& zoom = MutablePanelExtras();
  if (GetActiveTouchCount() < 2) {
    if (!bLastInputGesture) zoom.bZoomCentreSet = false;
    zoom.ptZoomCentre = GetLastPointerPosition();
  }
  if (bZoomEnabled) {
    float& target = zoom.fTargetZoom;
    zoom.bZoomCentreKeptByCaller = false;
    bZoomSettled = false;
    // A larger fZoom shows more content, so a positive n lowers the target and zooms in. Working
    // from the target rather than fZoom lets quick turns add up while the animation is still
    // behind.
    target = ClampZoom(target - 0.1f * n);
    if (target < zoom.fMinimumZoom) target = ClampZoom(zoom.fMinimumZoom);
    // The upper limit is applied last, so it wins if the minimum is the larger of the two.
    if (target > fZoomOutLimit) target = ClampZoom(fZoomOutLimit);
  }
  RInput::MarkActivity();
}

void RGUIPanel::ZoomByFactor(float f) {
  RGUIPanelExtras& zoom = MutablePanelExtras();
  const float minimum = zoom.fMinimumZoom;
  if (GetActiveTouchCount() < 2) {
    float& target = zoom.fTargetZoom;
    // The factor multiplies the target, not the current zoom, so two events of 0.5 in a row take a
    // target of 1 to 0.25, within the limits.
    target *= f;
    if (target < minimum) target = minimum;
    if (target > fZoomOutLimit) target = fZoomOutLimit;
    if (bZoomEnabled) {
      zoom.bZoomCentreKeptByCaller = false;
      bZoomSettled = false;
      target = ClampZoom(target);
    }
  } else {
    // A live pinch applies at once.
    const float z = std::clamp(fZoom * f, minimum, std::max(minimum, fZoomOutLimit));
    SetZoom(z);
    // The target moves along with the zoom; otherwise the next StepZoomAnimation would pull the
    // pinch back.
    if (bZoomEnabled) zoom.fTargetZoom = ClampZoom(z);
  }
  RInput::MarkActivity();
}

// The scale runs backwards: 100 at the minimum zoom, 0 at fZoomOutLimit. With a minimum of 0.5, a
// limit of 2.5 and a zoom of 1 it gives 75. An empty or reversed range gives 100 instead of
// dividing by zero.
float RGUIPanel::ZoomSliderValue() const {
  const float minimum = PanelExtras().fMinimumZoom;
  const float range = fZoomOutLimit - minimum;
  if (!(range > 0)) return 100;
  return 100 - (fZoom - minimum) / range * 100;
}

void RGUIPanel::UpdateZoomSlider() {
  RZoomSliderHost* slider = PanelExtras().pZoomSlider;
  if (!IsZoomButtonAlive() || slider == nullptr) return;
  // A slider being dragged is left alone, so the animation does not move it under the user's hand.
  if (slider->IsSliderOpen() && !slider->IsSliderDragging()) {
    slider->SetSliderValue(ZoomSliderValue());
  }
}

void RGUIPanel::FollowTarget(bool animate) {
  if (!pPanelExtras) return;
  // Copies: the scroll below may write a new target.
  RGUIControl* const control = pPanelExtras->pFollowControl;
  const RRectF m = pPanelExtras->rFollowMargins;
  const RRectF r = pPanelExtras->rFollowRect;
  const bool centre = pPanelExtras->bFollowCentre;
  // A live control takes precedence; a dead one falls through to the stored rectangle.
  if (control && IsControlAlive(control)) {
    ScrollToControl(control, m.top, m.left, m.bottom, m.right, true, false, true, true, false,
                    kFollowZoomLimit, centre, animate);
  } else if (RectIsNonZero(r)) {
    ScrollToRect(r.top, r.left, r.bottom, r.right, nullptr, true, false, true, true, false,
                 kFollowZoomLimit, centre, animate);
  }
  // The target is kept while the zoom is still moving, so each step scrolls to it again, and is
  // dropped once the zoom has arrived.
  if (fZoom == pPanelExtras->fTargetZoom) {
    pPanelExtras->pFollowControl = nullptr;
    pPanelExtras->rFollowRect = {};
  }
}

// Needs a non-null bar. Both bars share one activity time, so scrolling either way keeps both from
// hiding. At 2000 ms of rest a bar stays, at 2001 it hides.
void RGUIPanel::AutoHideBar(RGUIScrollBarV* bar, bool horizontal, int64_t now) {
  const bool allowed = horizontal ? bAllowHorizontalScroll : bAllowVerticalScroll;
  const bool onlyWhileScrolling =
      horizontal ? bShowHScrollOnlyWhileScrolling : bShowVScrollOnlyWhileScrolling;
  if (!allowed || !(onlyWhileScrolling || (!bActivated && bShowScrollBarsOnlyIfActivated))) return;
  if (!bar->bVisible || bar->IsDragging() || bar->GetFlingVelocity() != 0) return;
  if (now - LayoutState().tLastScrollActivity < kAutoHideMs) return;
  bar->SetHidden(true);
  Invalidate();
}

void RGUIPanel::StepZoomAnimation() {
  // A running render job holds back the whole step, including the base tick and the bars.
  if (IsRenderJobRunning()) return;
  const float target = PanelExtras().fTargetZoom;
  if (target != fZoom) {
    const float d = std::fabs(fZoom - target);
    // Thirds of the remaining distance shrink without landing on the target, so the last bit is
    // jumped. The exact comparisons with fTargetZoom here and in FollowTarget depend on that.
    if (d < 0.001f) {
      SetZoom(target);
    } else {
      // Each step covers a third of the distance left: from 1 towards 4 the zoom goes 2, 2.67,
      // 3.11.
      SetZoom(fZoom + (target > fZoom ? d / 3 : -d / 3));
    }
    UpdateZoomSlider();
    OnZoomStep();
    if (!RectIsNonZero(PanelExtras().rPendingScroll)) FollowTarget(false);
    RGUIControl* active = GetActivatedControl();
    if (active && active != this && IsControlAlive(active) &&
        (active->IsEditTextMultiline() || active->IsEditText())) {
      if (auto* panel = dynamic_cast<RGUIPanel*>(active)) panel->OnZoomStep();
    }
    Invalidate();
    RInput::MarkActivity();
    // The target is read afresh because the calls above may have changed it. bZoomSettled set here
    // is cleared by the next step that finds the zoom at rest.
    if (fZoom == PanelExtras().fTargetZoom) bZoomSettled = true;
  } else if (bZoomSettled) {
    bZoomSettled = false;
  }
  RGUIControl::Tick();
  FollowTarget(true);
  // Missing bars rest: nothing to step or hide.
  if (pVerticalBar == nullptr) return;
  // Testing the vertical bar alone relies on both bars being present or missing together.
  pHorizontalBar->Tick();
  pVerticalBar->Tick();
  const int64_t now = RAppClock::GetFrameTime();
  AutoHideBar(pHorizontalBar, true, now);
  AutoHideBar(pVerticalBar, false, now);
}

// Scrolls after a zoom change so that the content under the zoom centre stays in place, then
// records a new anchor for the next change. With the zoom unchanged since the last layout it only
// takes the pointer as the coming centre.
void RGUIPanel::KeepZoomCentre() {
  if (!bZoomEnabled) return;
  RGUIPanelExtras& zoom = MutablePanelExtras();
  if (fZoom == zoom.fZoomAtLastLayout) {
    zoom.ptZoomCentre = GetLastPointerPosition();
    return;
  }
  const float z = fZoom;
  const RRectF screen = GetScreenRect(true, false);
  const RPointF s{screen.left, screen.top};
  const RPointF c = zoom.ptZoomCentre;
  const RPointF a = zoom.ptZoomAnchor;
  const RPointF p = GetAnchorPoint();
  if (bNeedsHBar) {
    const float h = GetHorizontalScrollPosition();
    // With p equal to c this reduces to a.x / z - (c.x - s.x). An anchor of 280 and a centre 100
    // from the edge give a position of 40 at zoom 2 and 180 at zoom 1.
    pHorizontalBar->SetPosition((a.x - ((c.x - s.x) * z + z * h) + (p.x - c.x) * z) / z + h, false,
                                false);
  }
  if (bNeedsVBar) {
    const float v = GetVerticalScrollPosition();
    pVerticalBar->SetPosition((a.y - ((c.y - s.y) * z + z * v) + (p.y - c.y) * z) / z + v, false,
                              false);
  }
  SetAnchorPositions(GetHorizontalScrollPosition(), GetVerticalScrollPosition());

  bool follow = false;
  if (GetActiveTouchCount() >= 2) {
    follow = true;
  } else if (bLastInputGesture) {
    follow = fZoom == zoom.fTargetZoom;
  } else {
    // Without a gesture the centre moves to the pointer on the first step, then holds until the
    // target is reached, so moving the mouse during the animation does not drag the content.
    follow = !zoom.bZoomCentreSet || fZoom == zoom.fTargetZoom;
    zoom.bZoomCentreSet = true;
  }
  if (follow && !zoom.bZoomCentreKeptByCaller) {
    zoom.ptZoomCentre = GetLastPointerPosition();
    SetAnchorPoint(zoom.ptZoomCentre);
  }
  const RPointF centre = zoom.ptZoomCentre;
  // The positions are read back from the bars after the scroll, so the next step starts from where
  // they really stand.
  zoom.ptZoomAnchor = {(centre.x - s.x) * z + GetHorizontalScrollPosition() * z,
                  (centre.y - s.y) * z + GetVerticalScrollPosition() * z};
}

void RGUIPanel::CreateZoomButton() {
  // Repeated calls do nothing while the button lives.
  if (IsZoomButtonAlive()) return;
  RGUIControl* control = CreateControlByType(kZoomButtonType, bUseDPI);
  if (control == nullptr) return;
  // The combo is a button underneath; its slider is driven through the
  // interface it implements.
  auto* button = static_cast<RGUIButton*>(control);
  button->iCommandId = kZoomButtonId;
  button->SetCommandReceiver(this, false);
  const float side = bUseDPI ? DpiScaleX(46) : 46.0f;
  button->SetSize(side, side);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetIcon(u"Icons/Simple/64x64/Zoom");
  button->SetIconLimit(DpiScaleX(20), DpiScaleY(20));
  AddChild(button);
  button->ApplyParentRelationship(1);
  button->SetFade(false);
  button->SetVisible(bVisible);
  RGUIPanelExtras& zoom = MutablePanelExtras();
  zoom.pZoomButton = button;
  // This is null if the control does not implement the interface; UpdateZoomSlider checks for
  // that.
  zoom.pZoomSlider = dynamic_cast<RZoomSliderHost*>(control);
  InvalidateAll(false);
}
