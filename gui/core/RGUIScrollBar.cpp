// The scroll bars: range and position, line steps, input, layout, drawing
// and the per-frame animation and fling. Both bars share one body; the
// horizontal bar reads every length along x where the vertical one reads y.
#include "gui/core/RGUIScrollBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;

// The wait is checked once per Tick, so the real gap between two repeats is 60 ms rounded up to
// the next tick.
constexpr int64_t kArrowRepeatMs = 60;
// Counted in position units per tick, because Tick adds the velocity to the position once per
// call. The limit holds in both directions.
constexpr float kMaxFlingVelocity = 1000;
constexpr uint8_t kTrackAlpha = 180;
constexpr int32_t kListViewType = 16;

const std::u16string kDefaultSkin = u"GUI/ScrollBars/Default";

int64_t Now() { return RAppClock::GetFrameTime(); }

// A skin sprite shows a picture from its animation or a bitmap.
bool HasPicture(const RSprite& sprite) {
  return sprite.GetAnimation() != nullptr || sprite.GetImage() != nullptr;
}

// Length along the axis per unit across, from the sprite's image (0 without
// one, so a sprite without image takes no room).
float Aspect(const RSprite& sprite, bool horizontal) {
  if (!HasPicture(sprite)) return 0;
  const float along = horizontal ? sprite.GetImageWidth() : sprite.GetImageHeight();
  const float across = horizontal ? sprite.GetImageHeight() : sprite.GetImageWidth();
  // An image 20 wide and 10 high gives a vertical bar 10 / 20 = 0.5, so at thickness 14 the sprite
  // is 7 long. The test keeps an image without extent from dividing by zero.
  return across > 0 ? along / across : 0;
}

// Places a sprite at `along` on the axis, spanning the bar's thickness.
void Place(RSprite& sprite, bool horizontal, float along, float length, float thickness) {
  // The coordinates are relative to the bar's own corner and unscaled; Draw and the input code add
  // the screen offset and the scale later.
  if (horizontal) {
    sprite.SetPosition(along, 0);
    sprite.SetSize(length, thickness);
  } else {
    sprite.SetPosition(0, along);
    sprite.SetSize(thickness, length);
  }
}

float AlongPos(const RSprite& sprite, bool horizontal) {
  return horizontal ? sprite.GetX() : sprite.GetY();
}

float AlongLen(const RSprite& sprite, bool horizontal) {
  return horizontal ? sprite.GetWidth() : sprite.GetHeight();
}

void ResetSkinSprite(RSprite& sprite, const std::u16string& group, const char16_t* name,
                     bool track) {
  sprite.Reset();
  sprite.SetAnimationGroup(group);
  sprite.SetAnimation(name);
  // Alpha comes last, after the reset, so the track keeps its translucency through a change of
  // skin.
  if (track) sprite.SetAlpha(kTrackAlpha);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIScrollBarV::RGUIScrollBarV(bool bUseDPI) : RGUIControl(10, bUseDPI) { InitBar(); }

// This runs inside the base constructor, where SetCurrentResource is the vertical version even
// when a horizontal bar is being built. The horizontal constructor therefore loads its skin again.
void RGUIScrollBarV::InitBar() {
  sprBackground.SetAlpha(kTrackAlpha);
  sprCorner.SetAlpha(kTrackAlpha);
  SetCurrentResource(kDefaultSkin);
  iHeight = 100;
  // Replaces the width that SetCurrentResource has just derived from the thumb body, so these
  // lines must keep their order. A later skin change sets the thumb-based width again.
  iWidth = sprBackground.GetWidth();
  commandReceiver = this;
}

RGUIScrollBarV::~RGUIScrollBarV() { listeners.clear(); }

RGUIScrollBarV* RGUIScrollBarV::ConstructWithReceiver(int32_t positionChangedId,
                                                      RInput* receiver, bool bUseDPI) {
  auto* bar = new RGUIScrollBarV(bUseDPI);
  bar->iPositionChangedId = positionChangedId;
  bar->pReceiver = receiver;
  return bar;
}

// An id left at 0 switches that notification off, since both the post and the send helper return
// early on it.
RGUIScrollBarV* RGUIScrollBarV::ConstructWithCommands(int32_t dragStartId,
                                                      int32_t positionChangedId,
                                                      int32_t dragEndId, int32_t edgeId,
                                                      RInput* receiver, bool bUseDPI) {
  auto* bar = ConstructWithReceiver(positionChangedId, receiver, bUseDPI);
  bar->iDragStartId = dragStartId;
  bar->iDragEndId = dragEndId;
  bar->iEdgeId = edgeId;
  return bar;
}

RGUIControl* RGUIScrollBarV::Create(bool bUseDPI) { return new RGUIScrollBarV(bUseDPI); }

// Both arguments must be scroll bars, as the casts are unchecked. The fields are written directly
// and not through the setters, so the position is not clamped again and no change is posted from
// here.
void RGUIScrollBarV::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  if (&target == &source) return;
  auto& to = static_cast<RGUIScrollBarV&>(target);
  const auto& from = static_cast<const RGUIScrollBarV&>(source);
  to.sprBackground.Assign(from.sprBackground);
  to.fMinimum = from.fMinimum;
  to.fLineStep = from.fLineStep;
  to.fTotal = from.fTotal;
  to.fPage = from.fPage;
  to.fPosition = from.fPosition;
  to.fFlingDecay = from.fFlingDecay;
  to.bWheelEnabled = from.bWheelEnabled;
  to.rWheel = from.rWheel;
  to.RGUIControl::CopyFrom(&source);
}

// The base constructor has already set the bar up as a vertical one. The type, the direction, the
// length and the skin are replaced here, and the height is read from the background after the
// horizontal skin is in place.
RGUIScrollBarH::RGUIScrollBarH(bool bUseDPI) : RGUIScrollBarV(bUseDPI) {
  ctControlType = 9;
  bHorizontal = true;
  iWidth = 100;
  SetCurrentResource(kDefaultSkin);
  iHeight = sprBackground.GetHeight();
}

RGUIScrollBarH* RGUIScrollBarH::ConstructWithReceiver(int32_t positionChangedId,
                                                      RInput* receiver, bool bUseDPI) {
  auto* bar = new RGUIScrollBarH(bUseDPI);
  bar->iPositionChangedId = positionChangedId;
  bar->pReceiver = receiver;
  return bar;
}

RGUIScrollBarH* RGUIScrollBarH::ConstructWithCommands(int32_t dragStartId,
                                                      int32_t positionChangedId,
                                                      int32_t dragEndId, int32_t edgeId,
                                                      RInput* receiver, bool bUseDPI) {
  auto* bar = ConstructWithReceiver(positionChangedId, receiver, bUseDPI);
  bar->iDragStartId = dragStartId;
  bar->iDragEndId = dragEndId;
  bar->iEdgeId = edgeId;
  return bar;
}

RGUIControl* RGUIScrollBarH::Create(bool bUseDPI) { return new RGUIScrollBarH(bUseDPI); }

// ---------------------------------------------------------------------------
// Range and position.

void RGUIScrollBarV::SetMinimum(float v) { fMinimum = v; }

// The panel's layout sets the range at every pass: an unchanged value
// lays nothing out again.
void RGUIScrollBarV::SetLineStep(float v) {
  if (fLineStep == v) return;
  fLineStep = v;
  Invalidate();
}

void RGUIScrollBarV::SetTotal(float v) {
  if (fTotal == v) return;
  fTotal = v;
  Invalidate();
}

// The page is capped by the total as it stands at this moment, so the total has to be set first:
// with a total still at 0, a page of 200 would be stored as 0.
void RGUIScrollBarV::SetPageSize(float v) {
  const float page = std::min(v, fTotal);
  if (fPage == page) return;
  fPage = page;
  Invalidate();
}

void RGUIScrollBarV::SetPositionAnimated(float v) { SetPosition(v, true, true); }

// Moves within the range and returns the part of the request that did not fit, negative at the
// start and positive at the end. With animate set it stores a target for Tick to approach and
// returns the present position instead.
float RGUIScrollBarV::SetPosition(float v, bool stopFling, bool animate) {
  if (stopFling) fFlingVelocity = 0;
  // A position that is no number would stick for good: nothing moves.
  if (std::isnan(v)) return 0;
  if (animate) {
    fAnimationTarget = v;
    return fPosition;
  }
  const float m = fMinimum;
  const float total = fTotal;
  const float page = fPage;
  float position = v;
  float refused = 0;
  if (v < m) {
    position = m;
    refused = v - m;
  } else if (v + page - m > total) {
    if (page < total) {
      // With minimum 0, total 100 and page 30, a request for 90 stops at 70 and 20 is refused.
      position = m + total - page;
      refused = (v + page - m) - total;
    } else {
      position = m;
      refused = v - page;
    }
  }
  // Only a move is activity: the layout sets every bar's position at each
  // pass, and a mark would keep the loop at its fast pace for nothing.
  if (position != fPosition) {
    fPosition = position;
    PostToReceivers(iPositionChangedId);
    // A move counts as the program's until the caller says otherwise: the input code and Tick set
    // the flag to true after this call, so setting it earlier there would be lost.
    bChangedByUser = false;
    Invalidate();
    RInput::MarkActivity();
  }
  return refused;
}

// Takes the value as it is: no clamping, no notification and no new layout request. The caller
// must pass a position inside the range. Clearing the target keeps Tick from pulling the bar away
// again.
void RGUIScrollBarV::SetPositionImmediate(float v) {
  fPosition = v;
  fFlingVelocity = 0;
  fAnimationTarget = kNoTarget;
}

void RGUIScrollBarV::ScrollToStart() {
  SetPosition(fMinimum, true, false);
  // SetPosition has stopped the fling but leaves an animation target alone; if it stayed, the next
  // Tick would start moving back towards it.
  StopAnimation(true);
}

void RGUIScrollBarV::ScrollToEnd() {
  // With minimum 20, total 500 and page 100 this asks for 420. If the page is larger than the
  // total, the request falls below the minimum and SetPosition raises it to the minimum.
  SetPosition(fTotal - fPage + fMinimum, true, false);
  StopAnimation(true);
}

void RGUIScrollBarV::ScrollToMiddle() {
  SetPosition((fTotal - fPage) / 2 + fMinimum, true, false);
  StopAnimation(true);
}

// Line steps start from this value, so several quick steps add up even while the animation still
// lags behind.
float RGUIScrollBarV::GetTargetPosition() const {
  return IsTargetSet(fAnimationTarget) ? fAnimationTarget : fPosition;
}

// The length that lies beyond the visible page: with minimum 20, total 500 and page 100 it is 0 at
// position 420 and 400 at position 20.
float RGUIScrollBarV::GetRemaining() const { return (fTotal + fMinimum) - (fPosition + fPage); }

bool RGUIScrollBarV::IsAtStart() const { return fMinimum >= fPosition; }

// The range starts at the minimum (a zoomed panel's content top), so it
// ends at minimum + total - page.
bool RGUIScrollBarV::IsAtEnd() const { return fPosition >= fMinimum + fTotal - fPage; }

bool RGUIScrollBarV::IsNearStart() const { return fMinimum >= fPosition - DpiScaleY(30); }

bool RGUIScrollBarV::IsNearEnd() const {
  return fPosition + DpiScaleY(30) >= fMinimum + fTotal - fPage;
}

float RGUIScrollBarV::GetThickness() const {
  const float t = 0.7f * sprThumbBody.GetImageWidth();
  return bUseDPI ? DpiScaleX(t) : t;
}

float RGUIScrollBarH::GetThickness() const {
  const float t = 0.7f * sprThumbBody.GetImageHeight();
  return bUseDPI ? DpiScaleY(t) : t;
}

void RGUIScrollBarV::SetScrollPosition(float position) { SetPosition(position, true, false); }

// With dropTarget false just the fling ends, and an animation towards a target goes on.
void RGUIScrollBarV::StopAnimation(bool dropTarget) {
  fFlingVelocity = 0;
  if (dropTarget) fAnimationTarget = kNoTarget;
}

// Turns a swipe into movement per 16 ms: a distance of 50 in 100 ms gives 8 per tick. A zero
// distance or time leaves the present velocity unchanged, which also avoids dividing by zero.
void RGUIScrollBarV::SetFlingVelocity(float distance, int64_t ms) {
  if (distance == 0 || ms == 0) return;
  const float v = distance * 16.0f / static_cast<float>(ms);
  fFlingVelocity = std::clamp(v, -kMaxFlingVelocity, kMaxFlingVelocity);
}

// ---------------------------------------------------------------------------
// Line steps and the wheel.

float RGUIScrollBarV::LineStepAmount() const {
  RGUIControl* p = parent;
  // The live check has to come before the parent's fields are read, because the stored pointer may
  // name a control that is already destroyed.
  if (p != nullptr && IsControlAlive(p) &&
      (p->ctControlType == kListViewType || (p->IsScrollContainer() && !p->IsZoomEnabled()))) {
    return DpiScaleY(45);
  }
  const float s = fLineStep;
  // The remainder is that of the integer parts; a step whose integer part
  // is 0 (a zooming panel under 10 high) has no grid and moves by itself.
  const double whole = std::trunc(static_cast<double>(s));
  if (whole != 0) {
    // At position 130 with step 50 the remainder is 30, so LineUp goes back to 100, a multiple of
    // the step. On a multiple the remainder is 0 and the full step applies; a negative position
    // gives no positive remainder and also takes the full step.
    const double r = std::fmod(std::trunc(static_cast<double>(fPosition)), whole);
    if (r > 0) return static_cast<float>(r);
  }
  return s;
}

void RGUIScrollBarV::LineUp() {
  if (fMinimum >= fPosition) return;
  const float step = LineStepAmount();
  fAnimationTarget = GetTargetPosition() - step;
  // A step past the start jumps there without animation. The target still lies beyond the minimum;
  // the next Tick has its move refused and drops it.
  if (fAnimationTarget < fMinimum) SetPosition(fMinimum, true, false);
  Invalidate();
}

void RGUIScrollBarV::LineDown() {
  const float end = fTotal - fPage + fMinimum;
  // Also covers content that fits its page: the end is then not above the minimum, so a bar
  // resting at its minimum does not move.
  if (fPosition >= end) return;
  const float step = LineStepAmount();
  fAnimationTarget = GetTargetPosition() + step;
  if (fAnimationTarget >= end) SetPosition(end, true, false);
  Invalidate();
}

// True means the event belongs to this bar, even if nothing moved, for example at an end of the
// range or with a zero delta.
bool RGUIScrollBarV::HitWheel(const RInputEvent* event, const RRectF& ownerRect) {
  // Owners that keep no wheel rectangle (list views) are wheeled anywhere
  // over the rectangle they hand the bar, which is current wherever they
  // moved since their last layout.
  const RRectF& area = RectIsNonZero(rWheel) ? rWheel : ownerRect;
  if (event == nullptr || !RectContainsPoint(area, {event->fX, event->fY})) return false;
  // The delta is a signed number in the upper 16 bits. Without the narrow signed type, a turn back
  // such as 0xFF88 would read as 65416 instead of -120.
  const auto delta = static_cast<int16_t>(event->uParam >> 16);
  if (delta == 0) return true;
  // A notch is 120, but finer wheels report less: the sign decides.
  if (delta > 0) {
    LineUp();
  } else {
    LineDown();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Notifications.

void RGUIScrollBarV::PostToReceivers(int32_t id) {
  if (id == 0) return;
  for (RGUIControl* listener : std::vector<RGUIControl*>(listeners.begin(), listeners.end())) {
    RInput::PostMessageFrom(listener, id, this);
  }
  if (pReceiver != nullptr) RInput::PostMessageFrom(pReceiver, id, this);
}

void RGUIScrollBarV::SendToReceivers(int32_t id, bool receiverFirst) {
  if (id == 0) return;
  // A receiver may change the listener set while it handles the command.
  const std::vector<RGUIControl*> copy(listeners.begin(), listeners.end());
  if (receiverFirst && pReceiver != nullptr) RInput::SendMessageFrom(pReceiver, id, this);
  for (RGUIControl* listener : copy) {
    // A listener that an earlier handler removed is skipped, so its pointer is not used after it
    // left the set. One added meanwhile is not in the copy and hears the next command.
    if (listeners.count(listener) != 0) RInput::SendMessageFrom(listener, id, this);
  }
  if (!receiverFirst && pReceiver != nullptr) RInput::SendMessageFrom(pReceiver, id, this);
}

// ---------------------------------------------------------------------------
// Input.

RRectF RGUIScrollBarV::OwnRect(const RRectF& rect, float scale) const {
  RRectF own;
  own.left = rect.left + iRelativeX / scale;
  own.top = rect.top + iRelativeY / scale;
  own.right = own.left + iWidth / scale;
  own.bottom = own.top + iHeight / scale;
  return own;
}

// Without a picture the arrow has no length: the track then starts at the bar's edge and a press
// cannot hit the arrow.
float RGUIScrollBarV::StartArrowLength() const {
  return HasPicture(sprStartArrow) ? AlongLen(sprStartArrow, bHorizontal) : 0;
}

float RGUIScrollBarV::EndArrowLength() const {
  return HasPicture(sprEndArrow) ? AlongLen(sprEndArrow, bHorizontal) : 0;
}

bool RGUIScrollBarV::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  if (!bEnabled || !bVisible) return false;
  return HandleBarInput(rect, scale, event, fromParent);
}

bool RGUIScrollBarH::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  if (event == nullptr || !bEnabled) return false;
  // A hidden horizontal bar still lets the wheel through, whereas the vertical one turns away all
  // input while hidden.
  if (!bVisible && event->uMessage != kWheel) return false;
  // Presses, right presses and multi-pointer moves must meet the bar.
  if (!InputHitsRect(OwnRect(rect, scale), event)) return false;
  return HandleBarInput(rect, scale, event, fromParent);
}

bool RGUIScrollBarV::HandleBarInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  // Written as a negated comparison so that a NaN scale is refused as well; the code below divides
  // by the scale.
  if (event == nullptr || !(scale > 0)) return false;
  const bool h = bHorizontal;
  const RRectF own = OwnRect(rect, scale);
  // The base class sees the event first, and its answer is returned wherever the bar has no use
  // for the event itself.
  bool result = RGUIControl::HandleInput(rect, scale, event, fromParent);
  // Screen coordinate along the axis, the own rectangle's start and end.
  const float at = h ? event->fX : event->fY;
  const float ownStart = h ? own.left : own.top;
  const float ownEnd = h ? own.right : own.bottom;
  const float length = h ? iWidth : iHeight;
  const float startArrow = StartArrowLength();
  const float endArrow = EndArrowLength();
  const char16_t* startNormal = h ? u"ArrowLeft" : u"ArrowUp";
  const char16_t* endNormal = h ? u"ArrowRight" : u"ArrowDown";
  // Screen rectangle of one arrow, across the bar's full thickness. With the bar ending at 300, an
  // end arrow of 20 and scale 2, it runs from 290 to 300.
  const auto arrowRect = [&](bool start) {
    RRectF r = own;
    const float a = start ? ownStart : ownEnd - endArrow / scale;
    const float b = start ? ownStart + startArrow / scale : ownEnd;
    if (h) {
      r.left = a;
      r.right = b;
    } else {
      r.top = a;
      r.bottom = b;
    }
    return r;
  };
  const uint32_t message = event->uMessage;

  if (message == kLeftUp && GetActiveTouchCount() == 1) {
    if (bStartArrowPressed) sprStartArrow.SetAnimation(startNormal, true);
    if (bEndArrowPressed) sprEndArrow.SetAnimation(endNormal, true);
    bStartArrowPressed = bEndArrowPressed = false;
    if (bThumbDragging) {
      // The drag is marked as over before the command goes out, so a receiver that looks at the
      // bar or feeds it input does not meet a running drag.
      bThumbDragging = false;
      result = true;
      SendToReceivers(iDragEndId, true);
    }
    return result;
  }

  if (message == kMove && GetActiveTouchCount() == 1) {
    const RPointF point{event->fX, event->fY};
    // Leaving the arrow ends its repeat for good: coming back does not resume it, because the flag
    // is set by a press alone.
    if (bStartArrowPressed && !RectContainsPoint(arrowRect(true), point)) {
      sprStartArrow.SetAnimation(startNormal, true);
      bStartArrowPressed = false;
    }
    if (bEndArrowPressed && !RectContainsPoint(arrowRect(false), point)) {
      sprEndArrow.SetAnimation(endNormal, true);
      bEndArrowPressed = false;
    }
    if (bThumbDragging) {
      RInput::MarkActivity();
      const float d = (at - (h ? ptDragStart.x : ptDragStart.y)) * scale;
      const float track = length - (startArrow + endArrow);
      if (track <= 0) return true;
      // Measured from the start of the drag and not from the last move, so clamping does not add
      // up and the thumb meets the pointer again after an overshoot. With total 1000 and track
      // 200, a drag of 10 moves the position by 50.
      SetPosition(fTotal * d / track + fPositionAtDragStart, true, false);
      Invalidate();
      // Sent for each drag move, even if the position is already at its limit and SetPosition had
      // nothing to post.
      SendToReceivers(iPositionChangedId, true);
      bChangedByUser = true;
      return true;
    }
    return result;
  }

  if (message == kWheel) {
    RInput::MarkActivity();
    if (bWheelEnabled && !bThumbDragging) {
      // The owner's rectangle is passed, not the bar's own, so the wheel works over the content
      // too. A miss returns false whatever the base class answered.
      if (!HitWheel(event, rect)) return false;
      SendToReceivers(iPositionChangedId, true);
      bChangedByUser = true;
      return true;
    }
    return result;
  }

  if (message == kLeftDown && RectContainsPoint(own, {event->fX, event->fY})) {
    const RPointF point{event->fX, event->fY};
    if (startArrow > 0 && RectContainsPoint(arrowRect(true), point)) {
      // The first step comes with the press itself; Tick adds further ones while the flag stays
      // set, counting from tArrowPress.
      LineUp();
      sprStartArrow.SetAnimation(h ? u"ArrowLeftPressed" : u"ArrowUpPressed", true);
      bStartArrowPressed = true;
      tArrowPress = Now();
      pressedEvent.Assign(*event);
      return true;
    }
    if (endArrow > 0 && RectContainsPoint(arrowRect(false), point)) {
      LineDown();
      sprEndArrow.SetAnimation(h ? u"ArrowRightPressed" : u"ArrowDownPressed", true);
      bEndArrowPressed = true;
      tArrowPress = Now();
      pressedEvent.Assign(*event);
      return true;
    }
    // Without a thumb there is nothing to drag, and the sprite positions used below would be left
    // over from an earlier layout.
    if (!bThumbLaidOut) return result;
    const float thumbStart = ownStart + AlongPos(sprThumbStart, h) / scale;
    const float thumbEnd =
        ownStart + (AlongPos(sprThumbEnd, h) + AlongLen(sprThumbEnd, h)) / scale;
    if (at >= thumbStart && at <= thumbEnd) {
      bThumbDragging = true;
      ptDragStart = point;
      // The pointer and the position are stored together and before the command goes out: every
      // later move is computed from this pair.
      fPositionAtDragStart = fPosition;
      SendToReceivers(iDragStartId, true);
      return true;
    }
    const float track = length - (startArrow + endArrow);
    // The press is consumed without a move; the divisions below need a track and a total above
    // zero.
    if (track <= 0 || fTotal <= 0) return true;
    const float before = fPosition;
    // The thumb's near edge jumps to the pointer.
    if (at < thumbStart) {
      // With the thumb starting at 120, the pointer at 100, scale 1, total 1000 and track 200, the
      // position drops by 20 * 1000 / 200 = 100. The field is written directly, so the send below
      // is what tells the receivers.
      fPosition -= (thumbStart - at) * scale * fTotal / track;
    } else {
      fPosition += (at - thumbEnd) * scale * fTotal / track;
    }
    Invalidate();
    if (fPosition != before) {
      SendToReceivers(iPositionChangedId, true);
      bChangedByUser = true;
    }
    return true;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Layout and drawing.

void RGUIScrollBarV::Update() {
  // A bar that is hidden but still drawn keeps the sprite places of its last visible update.
  if (bVisible) LayoutSprites();
  RGUIControl::Update();
}

void RGUIScrollBarH::Update() {
  if (bVisible) LayoutSprites();
  RGUIControl::Update();
}

// Places the sprites in bar units and decides whether there is a thumb. Draw and the press
// handling rely on bThumbLaidOut and on the places set here.
void RGUIScrollBarV::LayoutSprites() {
  const bool h = bHorizontal;
  const float length = h ? iWidth : iHeight;
  const float thickness = h ? iHeight : iWidth;
  if (HasPicture(sprStartArrow)) {
    // Neither arrow may take more than half the bar, so the two never overlap: at length 30 and
    // thickness 20, a square arrow becomes 15 long instead of 20.
    Place(sprStartArrow, h, 0,
          std::min(length / 2, thickness * Aspect(sprStartArrow, h)), thickness);
  }
  if (HasPicture(sprEndArrow)) {
    const float l = std::min(length / 2, thickness * Aspect(sprEndArrow, h));
    Place(sprEndArrow, h, length - l, l, thickness);
  }
  bThumbLaidOut = false;
  // A thumb makes sense only if the content exceeds the page. The tests for zero also protect the
  // divisions by the total.
  if (fLineStep > 0 && fPage > 0 && fTotal > 0 && fPage < fTotal) {
    // Reads the arrow lengths placed just above, so the arrows must be laid out before the track.
    const float start = StartArrowLength();
    const float track = length - (start + EndArrowLength());
    const float d = thickness * Aspect(sprThumbStart, h);
    const float e = thickness * Aspect(sprThumbEnd, h);
    // A track too short for both thumb caps gets no thumb, since the body between them would have
    // a negative length.
    if (track >= d + e) {
      if (HasPicture(sprBackground)) Place(sprBackground, h, start, track, thickness);
      // The thumb takes the page's share of the track, but at least the length of its two caps:
      // page 250 of total 1000 on a track of 200 gives 50.
      const float g = std::max(d + e, fPage * track / fTotal);
      float n = start + (fPosition - fMinimum) * track / fTotal;
      // Keeps the thumb on the track when the caps made it longer than its share or the position
      // lies outside the range. The inner max keeps the upper bound from falling below the lower
      // one, which std::clamp requires.
      n = std::clamp(n, start, std::max(start, start + track - g));
      Place(sprThumbStart, h, n, d, thickness);
      Place(sprThumbEnd, h, n + g - e, e, thickness);
      Place(sprThumbBody, h, n + d, g - (d + e), thickness);
      bThumbLaidOut = true;
    }
  }
  if (!h) {
    // The corner is a square as wide as the bar, directly below it; a horizontal bar neither
    // places nor draws one.
    sprCorner.SetPosition(0, iHeight);
    sprCorner.SetSize(iWidth, iWidth);
  }
}

void RGUIScrollBarV::Draw(RRectF& rect, float scale) {
  if (!IsShown() || !(scale > 0)) return;
  const RRectF own = OwnRect(rect, scale);
  // Within the rectangle the owner hands the bar: the corner square below a
  // bar as high as its owner would hang under the owner's bottom edge.
  const RRectF previousClip = GetCurrentClipRect();
  SetClipRect(IntersectRects(previousClip, rect));
  if (!bHorizontal) sprCorner.Draw(own, scale);
  // Without a thumb the range cannot be shown: the arrows only.
  if (bThumbLaidOut) sprBackground.Draw(own, scale);
  sprStartArrow.Draw(own, scale);
  sprEndArrow.Draw(own, scale);
  // Drawn after the background, so the thumb lies on top of the track.
  if (bThumbLaidOut) {
    sprThumbStart.Draw(own, scale);
    sprThumbBody.Draw(own, scale);
    sprThumbEnd.Draw(own, scale);
  }
  // The clip is shared drawing state: left narrowed, it would cut off whatever is drawn after the
  // bar.
  SetClipRect(previousClip);
}

// ---------------------------------------------------------------------------
// Skin, visibility and colour.

void RGUIScrollBarV::SetCurrentResource(const std::u16string& path) {
  sCurrentResource = path;
  ResetSkinSprite(sprCorner, path, u"BackgroundCorner", true);
  ResetSkinSprite(sprBackground, path, u"BackgroundVertical", true);
  ResetSkinSprite(sprThumbStart, path, u"BarTop", false);
  ResetSkinSprite(sprThumbBody, path, u"BarVertical", false);
  ResetSkinSprite(sprThumbEnd, path, u"BarBottom", false);
  // The thumb body must already carry the new skin, as the thickness is taken from its image: 20
  // wide gives 14 before DPI scaling.
  const float w = 0.7f * sprThumbBody.GetImageWidth();
  iWidth = bUseDPI ? DpiScaleX(w) : w;
  Invalidate();
}

void RGUIScrollBarH::SetCurrentResource(const std::u16string& path) {
  sCurrentResource = path;
  ResetSkinSprite(sprBackground, path, u"BackgroundHorizontal", true);
  ResetSkinSprite(sprThumbStart, path, u"BarLeft", false);
  ResetSkinSprite(sprThumbBody, path, u"BarHorizontal", false);
  ResetSkinSprite(sprThumbEnd, path, u"BarRight", false);
  const float t = 0.7f * sprThumbBody.GetImageHeight();
  iHeight = bUseDPI ? DpiScaleX(t) : t;
  Invalidate();
}

// The loops below run over exactly these six and use the result without a null test, so their
// count must change with this array. The corner is not among them and keeps its own visibility,
// alpha and colour.
RSprite* RGUIScrollBarV::BarSprites(int index) {
  RSprite* sprites[] = {&sprBackground, &sprStartArrow, &sprEndArrow,
                        &sprThumbStart, &sprThumbBody,  &sprThumbEnd};
  return index >= 0 && index < 6 ? sprites[index] : nullptr;
}

void RGUIScrollBarV::SetVisible(bool bShow) {
  if (bShow == bVisible) return;
  for (int i = 0; i < 6; ++i) BarSprites(i)->SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// A hidden bar still counts as shown while its thumb body is being drawn, so Draw goes on until
// the sprite is finished.
bool RGUIScrollBarV::IsShown() const { return bVisible || sprThumbBody.IsDrawn(); }

void RGUIScrollBarV::SetAlpha(int alpha) {
  const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  // The thumb body stands for the group here, because the track begins with an alpha of its own.
  // If the body already has the value, the track keeps the alpha from the skin.
  if (a == sprThumbBody.GetAlpha()) return;
  for (int i = 0; i < 6; ++i) BarSprites(i)->SetAlpha(a);
  RGUIControl::SetAlpha(alpha);
}

void RGUIScrollBarV::SetColor(const RColorRGBA& colour) {
  for (int i = 0; i < 6; ++i) {
    BarSprites(i)->cDiffuse = colour;
    BarSprites(i)->SetAlpha(colour.a);
  }
  RGUIControl::SetColor(colour);
}

RColorRGBA RGUIScrollBarV::GetColor() const { return sprBackground.cDiffuse; }

void RGUIScrollBarV::SetFade(bool fade) {
  for (int i = 0; i < 6; ++i) BarSprites(i)->SetFade(fade);
  RGUIControl::SetFade(fade);
}

// ---------------------------------------------------------------------------
// Per frame: animation, arrow repeat, fling.

bool RGUIScrollBarV::Tick() {
  if (IsTargetSet(fAnimationTarget)) {
    const float target = fAnimationTarget;
    if (target == fPosition) {
      fAnimationTarget = kNoTarget;
    } else {
      const float remaining = std::fabs(target - fPosition);
      const float t = remaining / 8;
      // The step doubles until it reaches an eighth of the way left, then shrinks with it, down to
      // 1. Starting 80 away with a speed of 1, the steps are 2, 4, 8 and 8.25, and get smaller
      // from there.
      const float u = fAnimationSpeed < t ? 2 * std::max(fAnimationSpeed, 1.0f) : t;
      const float step = std::max(1.0f, std::min(u, t));
      fAnimationSpeed = step;
      // A last step that would reach or pass the target lands exactly on it, so the bar does not
      // swing around it.
      const float requested =
          step >= remaining ? target : fPosition + (target > fPosition ? step : -step);
      SetPosition(requested, true, false);
      // The target is dropped on arrival, and also when the range refused the move; otherwise Tick
      // would keep pushing towards a place it cannot reach.
      if (fPosition != requested || fPosition == target) fAnimationTarget = kNoTarget;
    }
  }
  const bool result = RGUIControl::Tick();

  const int64_t now = Now();
  if (bStartArrowPressed && now - tArrowPress >= kArrowRepeatMs) {
    LineUp();
    // Counted from now and not from the missed time, so a long frame brings one step and no burst.
    tArrowPress = now;
    PostToReceivers(iPositionChangedId);
    bChangedByUser = true;
  } else if (bEndArrowPressed && now - tArrowPress >= kArrowRepeatMs) {
    LineDown();
    tArrowPress = now;
    PostToReceivers(iPositionChangedId);
    bChangedByUser = true;
  }

  // The velocity before the decay is kept: its sign still gives the direction at the edge test,
  // even if the fling runs out in this tick.
  const float v = fFlingVelocity;
  if (v != 0) {
    RInput::MarkActivity();
    // The fling must not stop itself here, so stopFling is false.
    SetPosition(fPosition + v, false, false);
    if (v > 0) {
      // Below 1 per tick the fling ends. The decay factor has to be under 1, or the fling would
      // run until the end of the range stops it.
      fFlingVelocity = v < 1 ? 0 : v * fFlingDecay;
    } else {
      fFlingVelocity = v > -1 ? 0 : v * fFlingDecay;
    }
    if ((v > 0 && IsAtEnd()) || (v < 0 && IsAtStart())) {
      SendToReceivers(iEdgeId, true);
      // Zeroed after the send, so the edge is reported once per fling; a velocity set by a
      // receiver during that command is cleared too.
      fFlingVelocity = 0;
    }
  }
  return result;
}
