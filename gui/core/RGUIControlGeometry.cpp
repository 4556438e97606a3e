// Position, size and animation of a control, its per-update step, the
// screen rectangles through zooming and scrolling ancestors, the bounds of
// its children and the trial layout that measures them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// Below this width or height the shadow and the frame are not drawn.
constexpr float kMinDecoratedSize = 30.0f;
// The shadow band sits this far inside the control's edges.
constexpr float kShadowInset = 13.32f;
constexpr float kShadowLineWidth = 20.0f;
// The adaptive animation step: an eighth of the rest, at least half a pixel.
constexpr float kAdaptiveFraction = 0.125f;
constexpr float kMinAdaptiveStep = 0.5f;

bool IsAllZero(const RRectF& r) {
  return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0;
}

float TargetOr(float target, float current) { return IsTargetSet(target) ? target : current; }

// A union of rectangles whose edges start unset; an unset edge reads 0.
struct BoundsAccumulator {
  float top = std::numeric_limits<float>::infinity();
  float left = std::numeric_limits<float>::infinity();
  float bottom = -std::numeric_limits<float>::infinity();
  float right = -std::numeric_limits<float>::infinity();

  void Add(const RRectF& r) {
    top = std::min(top, r.top);
    left = std::min(left, r.left);
    bottom = std::max(bottom, r.bottom);
    right = std::max(right, r.right);
  }
  static float OrZero(float v) { return std::isinf(v) ? 0.0f : v; }
  RRectF Result(float divisor, float marginX, float marginY) const {
    return {(OrZero(top) - marginY) / divisor, (OrZero(left) - marginX) / divisor,
            (OrZero(bottom) + marginY) / divisor, (OrZero(right) + marginX) / divisor};
  }
};

// One animated value approaches its target by one step. True when the
// target was set.
bool StepTowards(float& current, float& target, float fixedSpeed) {
  if (!IsTargetSet(target)) return false;
  // A negative speed would run away from the target: its size is the step.
  const float rest = std::fabs(current - target);
  const float adaptive = std::max(kMinAdaptiveStep, rest * kAdaptiveFraction);
  const float step = fixedSpeed != 0 ? std::fabs(fixedSpeed) : adaptive;
  if (target < current) {
    current = std::max(current - step, target);
    RInput::MarkActivity();
  } else if (target > current) {
    current = std::min(current + step, target);
    RInput::MarkActivity();
  } else {
    // Reached at the previous step: the target is cleared one step later.
    target = kNoTarget;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout invalidation.

void RGUIControl::Invalidate() {
  // Only the first request since the last layout asks for a tick: a later
  // one finds it asked.
  if (!bNeedsLayout) {
    bNeedsLayout = true;
    RequestTick();
  }
  RFrameDamage::MarkChange();
  OnLayoutInvalidated();
  TellParentGeometryChanged();
}

void RGUIControl::InvalidateAll(bool bRecurse) {
  if (!bNeedsLayout) {
    bNeedsLayout = true;
    RequestTick();
  }
  bNeedsRebuild = true;
  RFrameDamage::MarkChange();
  OnLayoutInvalidated();
  TellParentGeometryChanged();
  if (!bRecurse) return;
  for (RGUIControl* child : childList.Snapshot()) child->InvalidateAll(true);
}

// ---------------------------------------------------------------------------
// Position and size.

void RGUIControl::SetPosition(float x, float y) {
  if (iRelativeX != x || iRelativeY != y) {
    Invalidate();
  } else if (IsTargetSet(RawTargetX()) || IsTargetSet(RawTargetY())) {
    // Only the move's target goes: the measured bounds follow it.
    TellParentGeometryChanged();
  }
  iRelativeX = x;
  iRelativeY = y;
  // Also with the current position: a running move stops here.
  SetRawTargetX(kNoTarget);
  SetRawTargetY(kNoTarget);
  UpdateRect();
}

void RGUIControl::SetRelativeX(float x) {
  if (iRelativeX != x) {
    Invalidate();
  } else if (IsTargetSet(RawTargetX())) {
    TellParentGeometryChanged();
  }
  iRelativeX = x;
  SetRawTargetX(kNoTarget);
  UpdateRect();
}

void RGUIControl::SetRelativeY(float y) {
  if (iRelativeY != y) {
    Invalidate();
  } else if (IsTargetSet(RawTargetY())) {
    TellParentGeometryChanged();
  }
  iRelativeY = y;
  SetRawTargetY(kNoTarget);
  UpdateRect();
}

void RGUIControl::SetSize(float w, float h) {
  // The actual size decides, not a running size animation.
  if (iWidth == w && iHeight == h) return;
  Invalidate();
  iWidth = w;
  iHeight = h;
  SetRawTargetWidth(kNoTarget);
  SetRawTargetHeight(kNoTarget);
  UpdateRect();
}

void RGUIControl::SetWidth(float w) {
  // A width animation already heading for w is left to finish.
  if (GetPreferredWidth() == w) return;
  Invalidate();
  iWidth = w;
  SetRawTargetWidth(kNoTarget);
  UpdateRect();
}

void RGUIControl::SetHeight(float h) {
  if (GetPreferredHeight() == h) return;
  Invalidate();
  iHeight = h;
  SetRawTargetHeight(kNoTarget);
  UpdateRect();
}

// ---------------------------------------------------------------------------
// Animation targets. A target asked for again is no move: only a new one
// marks activity (a layout pass asks for its targets at every update).

void RGUIControl::AnimateX(float x, float speed) {
  if (speed > 0) SetAnimationSpeed(speed);
  if (GetTargetX() == x) return;
  RInput::MarkActivity();
  SetRawTargetX(x);
  Invalidate();
}

void RGUIControl::AnimateY(float y, float speed) {
  if (speed > 0) SetAnimationSpeed(speed);
  if (GetTargetY() == y) return;
  RInput::MarkActivity();
  SetRawTargetY(y);
  Invalidate();
}

void RGUIControl::AnimateTo(const RPointF& point, float speed) {
  AnimateToPosition(point.x, point.y, speed);
}

void RGUIControl::AnimateToPosition(float x, float y, float speed) {
  if (speed > 0) SetAnimationSpeed(speed);
  if (GetTargetX() == x && GetTargetY() == y) return;
  RInput::MarkActivity();
  SetRawTargetX(x);
  SetRawTargetY(y);
  Invalidate();
}

void RGUIControl::AnimateWidth(float w, float speed) {
  if (speed > 0) SetAnimationSpeed(speed);
  if (GetPreferredWidth() == w) return;
  RInput::MarkActivity();
  SetRawTargetWidth(w);
  InvalidateAll(false);
}

void RGUIControl::AnimateHeight(float h, float speed) {
  if (speed > 0) SetAnimationSpeed(speed);
  if (GetPreferredHeight() == h) return;
  RInput::MarkActivity();
  SetRawTargetHeight(h);
  InvalidateAll(false);
}

void RGUIControl::AnimateToSize(float w, float h, float speed) {
  if (speed > 0) SetAnimationSpeed(speed);
  if (GetPreferredWidth() == w && GetPreferredHeight() == h) return;
  RInput::MarkActivity();
  SetRawTargetWidth(w);
  SetRawTargetHeight(h);
  InvalidateAll(false);
}

float RGUIControl::GetPreferredWidth() const { return TargetOr(RawTargetWidth(), iWidth); }
float RGUIControl::GetPreferredHeight() const { return TargetOr(RawTargetHeight(), iHeight); }
float RGUIControl::GetTargetX() const { return TargetOr(RawTargetX(), iRelativeX); }
float RGUIControl::GetTargetY() const { return TargetOr(RawTargetY(), iRelativeY); }

// ---------------------------------------------------------------------------
// Rectangles and bounds.

RRectF RGUIControl::GetRect() {
  UpdateRect();
  return rParentRect;
}

RRectF RGUIControl::GetTargetRect() const {
  const float x = GetTargetX();
  const float y = GetTargetY();
  return {y, x, y + GetPreferredHeight(), x + GetPreferredWidth()};
}

RPointF RGUIControl::GetTopLeftWithAttached() const {
  RPointF result{iRelativeX, iRelativeY};
  for (const RGUIControl* attached : GetAttachedControls()) {
    result.x = std::min(result.x, iRelativeX + attached->iRelativeX);
    result.y = std::min(result.y, iRelativeY + attached->iRelativeY);
  }
  return result;
}

RPointF RGUIControl::GetTargetTopLeftWithAttached() const {
  const float x = GetTargetX();
  const float y = GetTargetY();
  RPointF result{x, y};
  for (const RGUIControl* attached : GetAttachedControls()) {
    result.x = std::min(result.x, x + attached->GetTargetX());
    result.y = std::min(result.y, y + attached->GetTargetY());
  }
  return result;
}

RRectF RGUIControl::GetBoundsWithAttached() const {
  RRectF result = GetTargetRect();
  const float x = GetTargetX();
  const float y = GetTargetY();
  for (const RGUIControl* attached : GetAttachedControls()) {
    const RRectF r = attached->GetTargetRect();
    result.top = std::min(result.top, r.top + y);
    result.left = std::min(result.left, r.left + x);
    result.bottom = std::max(result.bottom, r.bottom + y);
    result.right = std::max(result.right, r.right + x);
  }
  return result;
}

float RGUIControl::GetFitScale(float size, float marginX, float marginY) const {
  const RRectF bounds = GetChildrenBounds(1.0f, marginX, marginY);
  const float side = std::max(bounds.right - bounds.left, bounds.bottom - bounds.top);
  // Empty content would give an infinite scale.
  return side > 0.0f ? size / side : 1.0f;
}

RRectF RGUIControl::GetChildrenBounds(float divisor, float marginX, float marginY) const {
  if (childList.Empty()) return {};
  BoundsAccumulator bounds;
  for (const RGUIControl* child : childList) {
    if (child->parentRelationship == 0) bounds.Add(child->GetBoundsWithAttached());
  }
  return bounds.Result(divisor, marginX, marginY);
}

RRectF RGUIControl::GetChildrenOwnBounds(float divisor, float marginX, float marginY) const {
  if (childList.Empty()) return {};
  BoundsAccumulator bounds;
  for (const RGUIControl* child : childList) {
    if (child->parentRelationship == 0) bounds.Add(child->GetTargetRect());
  }
  return bounds.Result(divisor, marginX, marginY);
}

RPointF RGUIControl::GetChildrenExtent() const {
  float maxX = -std::numeric_limits<float>::infinity();
  float maxY = -std::numeric_limits<float>::infinity();
  for (const RGUIControl* child : childList) {
    if (child->parentRelationship != 0) continue;
    maxX = std::max(maxX, child->GetTargetX() + child->GetPreferredWidth());
    maxY = std::max(maxY, child->GetTargetY() + child->GetPreferredHeight());
  }
  return {std::isinf(maxX) ? 0.0f : maxX, std::isinf(maxY) ? 0.0f : maxY};
}

void RGUIControl::UpdateRect() {
  rParentRect = {iRelativeY, iRelativeX, iRelativeY + iHeight, iRelativeX + iWidth};
}

// ---------------------------------------------------------------------------
// Screen rectangles.

RRectF RGUIControl::ComputeScreenRect(bool fromTargets, float* screenScale) const {
  float scale = 1.0f;
  // From the fields themselves: rParentRect may lag behind a direct change.
  RRectF r = GetTargetRect();
  if (!fromTargets) r = {iRelativeY, iRelativeX, iRelativeY + iHeight, iRelativeX + iWidth};
  // A control whose ancestors are being deleted computes with the part of
  // the chain that is still alive.
  for (const RGUIControl* a = parent; a && IsControlAlive(a); a = a->parent) {
    if (a->IsScrollContainer()) {
      const float z = a->GetZoomValue();
      const float ox = a->GetAllowHorizontalScroll() ? a->GetContentOffsetX() : 0.0f;
      const float oy = a->GetAllowVerticalScroll() ? a->GetContentOffsetY() : 0.0f;
      scale *= z;
      r.left = r.left / z + ox;
      r.right = r.right / z + ox;
      r.top = r.top / z + oy;
      r.bottom = r.bottom / z + oy;
    }
    const float ax = fromTargets ? a->GetTargetX() : a->iRelativeX;
    const float ay = fromTargets ? a->GetTargetY() : a->iRelativeY;
    r.left += ax;
    r.right += ax;
    r.top += ay;
    r.bottom += ay;
  }
  if (screenScale) *screenScale = scale;
  return r;
}

RRectF RGUIControl::GetScreenRect(bool bCompute, bool bOnlyIfEmpty) {
  if (bCompute && (!bOnlyIfEmpty || IsAllZero(Extras().rScreenRect))) {
    const RRectF r = ComputeScreenRect(false, &fScreenScale);
    SetExtra(&RGUIControlExtras::rScreenRect, r);
  }
  return Extras().rScreenRect;
}

RRectF RGUIControl::GetTargetScreenRect(bool bCompute, bool bOnlyIfEmpty) {
  if (bCompute && (!bOnlyIfEmpty || IsAllZero(rTargetScreenRect))) UpdateTargetScreenRect();
  return rTargetScreenRect;
}

void RGUIControl::UpdateTargetScreenRect() {
  rTargetScreenRect = ComputeScreenRect(true, &fScreenScale);
}

RPointF RGUIControl::GetScreenPosition() {
  UpdateTargetScreenRect();
  return {rTargetScreenRect.left, rTargetScreenRect.top};
}

// ---------------------------------------------------------------------------
// Trial layout.

float RGUIControl::MeasureChildrenHeight(float width, float height) {
  const float oldWidth = iWidth;
  const float oldHeight = iHeight;
  const float oldPreferredWidth = GetPreferredWidth();
  const float oldPreferredHeight = GetPreferredHeight();

  // At its own size with no layout pending the children lie where the last
  // layout put them: measured as they are, nothing is invalidated (owners
  // measure at every frame, and a layout left pending would be run, and
  // asked for again, at each).
  const bool trialSize = width != iWidth || height != iHeight;
  if (trialSize || bNeedsLayout) {
    InvalidateAll(false);
    SetSize(width, height);
    // Shown only for the trial: the field alone, so the children keep
    // their own visibility.
    const bool wasVisible = bVisible;
    bVisible = true;
    Update();
    bVisible = wasVisible;
  }

  float top = 0;
  float bottom = 0;
  for (const RGUIControl* child : childList) {
    if (!child->bVisible) continue;
    top = std::min(top, child->iRelativeY);
    bottom = std::max(bottom, child->iRelativeY + child->iHeight);
  }

  if (trialSize) {
    SetSize(oldWidth, oldHeight);
    Update();
  }
  if (GetPreferredWidth() != oldPreferredWidth || GetPreferredHeight() != oldPreferredHeight) {
    RInput::MarkActivity();
    SetRawTargetWidth(oldPreferredWidth);
    SetRawTargetHeight(oldPreferredHeight);
    InvalidateAll(false);
    Update();
  }
  return bottom - top;
}

// ---------------------------------------------------------------------------
// Screen size.

// One copy of the screen rectangle (under its lock) serves both sizes.
void RGUIControl::RememberScreenSize() {
  const RRectF screen = ::GetScreenRect();
  fRecordedScreenWidth = screen.right - screen.left;
  fRecordedScreenHeight = screen.bottom - screen.top;
}

bool RGUIControl::HasScreenSizeChanged() const {
  const RRectF screen = ::GetScreenRect();
  return screen.right - screen.left != fRecordedScreenWidth ||
         screen.bottom - screen.top != fRecordedScreenHeight;
}

bool RGUIControl::IsAppViewResizing() const {
  for (const RGUIControl* a = parent; a && IsControlAlive(a); a = a->parent) {
    if (!a->IsAppView()) continue;
    return (IsTargetSet(a->RawTargetWidth()) && a->RawTargetWidth() != a->iWidth) ||
           (IsTargetSet(a->RawTargetHeight()) && a->RawTargetHeight() != a->iHeight);
  }
  return false;
}

// ---------------------------------------------------------------------------
// The per-update step.

void RGUIControl::Update() {
  if (!bVisible) return;
  UpdateAnimation();
  const int count = GetChildCount();
  int first = 0;
  int last = count - 1;
  if (GetVisibleFirst() != -1 || GetVisibleLast() != -1) {
    // A range that is set but does not fit updates no child.
    if (GetVisibleFirst() < 0 || GetVisibleFirst() > GetVisibleLast() || GetVisibleLast() >= count)
      return;
    first = GetVisibleFirst();
    last = GetVisibleLast();
  }
  for (int i = first; i <= last; ++i) {
    // A child that adds or removes siblings ends the pass.
    if (GetChildCount() != count) break;
    RGUIControl* child = childList.At(i);
    if (child == nullptr) break;
    child->Update();
  }
}

void RGUIControl::UpdateDecorations() {
  if (dropShadow && dropShadow->sprite) {
    RSpritePathAdvance& path = *dropShadow->sprite;
    // The colour and draw flags set by AddDropShadow stay.
    path.ClearPath(false);
    if (iWidth >= kMinDecoratedSize && iHeight >= kMinDecoratedSize) {
      dropShadow->bOn = true;
      path.AddRectFromPoints({kShadowInset, kShadowInset},
                             {iWidth - kShadowInset, iHeight - kShadowInset});
      path.SetLineWidth(kShadowLineWidth);
      path.bPathIsShadow = true;
    } else {
      dropShadow->bOn = false;
    }
  }
  if (controlFrame && controlFrame->sprite) {
    RSprite9PcComposite& frame = *controlFrame->sprite;
    frame.SetVisible(iWidth >= kMinDecoratedSize && iHeight >= kMinDecoratedSize);
    frame.SetSize(iWidth + 2 * controlFrame->fMargin, iHeight + 2 * controlFrame->fMargin);
    // Centred on the control: a margin of m reaches m beyond every edge.
    frame.SetPosition(controlFrame->fOffsetX + (iWidth - frame.GetWidth()) / 2,
                      controlFrame->fOffsetY + (iHeight - frame.GetHeight()) / 2);
  }
}

void RGUIControl::UpdateAnimation() {
  UpdateDecorations();

  if (GetAnimationStart() != 0) {
    if (RAppClock::GetFrameTime() < GetAnimationStart()) {
      Invalidate();
      return;
    }
    SetAnimationStart(0);
  }

  // Without the record nothing animates.
  if (pExtras) {
    RGUIControlExtras& extras = *pExtras;
    bool anyTarget = false;
    bool cleared = false;
    float* const values[4] = {&iRelativeX, &iRelativeY, &iWidth, &iHeight};
    float* const targets[4] = {&extras.iTargetX, &extras.iTargetY, &extras.iTargetWidth,
                               &extras.iTargetHeight};
    for (int i = 0; i < 4; ++i) {
      if (StepTowards(*values[i], *targets[i], extras.fAnimationSpeed)) {
        anyTarget = true;
        cleared = cleared || !IsTargetSet(*targets[i]);
        Invalidate();
      }
    }
    if (anyTarget) {
      // A child queued for deletion can outlive its parent: only a parent
      // that still exists hears of it.
      if (parent && IsControlLive(parent)) parent->OnLayoutInvalidated();
      Invalidate();
    }
    // An animation that ended gives the record back when nothing else is
    // in it.
    if (cleared) ReleaseExtrasIfDefault();
  }

  RememberScreenSize();
  UpdateTargetScreenRect();
  UpdateRect();
}
