// The drag-to-scroll handler and the global set of handlers. Distances are
// design units scaled with DpiScaleY; times come from the application
// clock.
#include "gui/core/RGUIScrollHandler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

#include "foundation/RAppClock.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;

// Design units: scaled with DpiScaleY, this is the distance the pointer must exceed before a press
// counts as a drag.
constexpr float kTakeOverUnits = 15;
constexpr int64_t kRecentMs = 100;
constexpr int kMaxIntervals = 4;
constexpr int32_t kEditMultilineType = 42;
constexpr int32_t kPullDownType = 8;

int64_t Now() { return RAppClock::GetFrameTime(); }

// This mutex and the set below are function-local statics, built on first use. Each access to
// Handlers() needs this lock held.
RMutex& HandlersMutex() {
  static RMutex mutex("RGUIScrollHandler::mtxDragHandlers");
  return mutex;
}

std::set<RGUIScrollHandler*>& Handlers() {
  static std::set<RGUIScrollHandler*> handlers;
  return handlers;
}

std::atomic<RGUIScrollHandler::FloatingFormatQuery> g_floatingFormat{nullptr};

bool HasFloatingFormatButton(const RGUIControl* control) {
  if (control == nullptr || control->ctControlType != kEditMultilineType) return false;
  auto query = g_floatingFormat.load();
  return query != nullptr && query(control);
}

// Scroll containers are panels (or derive from one).
RGUIPanel* AsPanel(RGUIControl* control) {
  return control != nullptr && control->IsScrollContainer() ? static_cast<RGUIPanel*>(control)
                                                            : nullptr;
}

// Every new drag state (re)installs the functions, so a reset of the hooks
// (tests do that) never leaves live handlers unreachable.
void InstallFunctions() {
  if (RGuiHooks::Get().clearScrollDragHandlers != &RGUIScrollHandler::ClearAllHandlers) {
    RGuiHooks::Table table;
    table.clearScrollDragHandlers = &RGUIScrollHandler::ClearAllHandlers;
    RGuiHooks::Install(table);
  }
  RScrollDragFunctions functions;
  functions.stopExcept = &RGUIScrollHandler::StopDragsExcept;
  functions.inProgress = &RGUIScrollHandler::IsDragInProgress;
  SetScrollDragFunctions(functions);
}

}  // namespace

// ---------------------------------------------------------------------------
// The global set and the drag state.

bool RScrollDragState::IsDefault() const {
  // Comparing with a default-constructed record keeps the test in step with the initialisers in
  // the header, but a field added to the struct must also be added to the comparison here.
  static const RScrollDragState defaults;
  if (iRequiredPointerCount != defaults.iRequiredPointerCount ||
      bScrollDragging != defaults.bScrollDragging || bTakenOver != defaults.bTakenOver ||
      bAxisLock != defaults.bAxisLock || bLockedVertical != defaults.bLockedVertical ||
      !(ptAnchor == defaults.ptAnchor) || fAnchorPositionH != defaults.fAnchorPositionH ||
      fAnchorPositionV != defaults.fAnchorPositionV || dDragDistance != defaults.dDragDistance ||
      bScrollHandlerEnabled != defaults.bScrollHandlerEnabled) {
    return false;
  }
  for (int i = 0; i < kSampleCount; ++i) {
    if (!(ptSamples[i] == defaults.ptSamples[i]) || tSamples[i] != defaults.tSamples[i]) {
      return false;
    }
  }
  return true;
}

RGUIScrollHandler::RGUIScrollHandler(RGUIControl* owner, RGUIScrollBarV** horizontalBar,
                                     RGUIScrollBarV** verticalBar)
    : pScrollOwner(owner), ppHorizontalBar(horizontalBar), ppVerticalBar(verticalBar) {}

RGUIScrollHandler::~RGUIScrollHandler() {
  // Without a state the handler was never put in the set, so there is nothing to erase and the
  // lock is not taken.
  if (!pDragState) return;
  RMutexLock lock(HandlersMutex());
  Handlers().erase(this);
}

const RScrollDragState& RGUIScrollHandler::DragState() const {
  static const RScrollDragState defaults;
  return pDragState ? *pDragState : defaults;
}

RScrollDragState& RGUIScrollHandler::MutableDragState() {
  if (!pDragState) {
    // Only handlers with a state are in the set, so the functions that
    // walk it matter from the first state on.
    InstallFunctions();
    auto state = std::make_unique<RScrollDragState>();
    // The state is assigned and the handler inserted under one lock, because StopDragsExcept
    // dereferences pDragState of each handler in the set without a null test.
    RMutexLock lock(HandlersMutex());
    pDragState = std::move(state);
    Handlers().insert(this);
  }
  return *pDragState;
}

bool RGUIScrollHandler::ReleaseScrollState() {
  if (!pDragState) return true;
  // Samples and anchor are read again only by a drag, which starts afresh
  // from BeginDrag; the settings must survive.
  const RScrollDragState& s = *pDragState;
  if (s.bScrollDragging || s.bTakenOver || s.iRequiredPointerCount != 0 || s.bAxisLock ||
      !s.bScrollHandlerEnabled) {
    return false;
  }
  // Leaving the set and dropping the state share one lock, so a walk of the set cannot meet a
  // handler whose state is gone.
  RMutexLock lock(HandlersMutex());
  Handlers().erase(this);
  pDragState.reset();
  return true;
}

void RGUIScrollHandler::SetScrollHandlerEnabled(bool enabled) {
  // Without a state the handler already answers enabled, so only disabling is worth creating one.
  // The setters below follow the same pattern: a default value is written only into an existing
  // state.
  if (pDragState || !enabled) MutableDragState().bScrollHandlerEnabled = enabled;
}

void RGUIScrollHandler::SetRequiredPointerCount(int32_t count) {
  if (pDragState || count != 0) MutableDragState().iRequiredPointerCount = count;
}

void RGUIScrollHandler::SetAxisLock(bool lock) {
  if (pDragState || lock) MutableDragState().bAxisLock = lock;
}

void RGUIScrollHandler::SetAnchorPoint(const RPointF& point) {
  if (pDragState || !(point == RPointF{})) MutableDragState().ptAnchor = point;
}

void RGUIScrollHandler::SetAnchorPositions(float horizontal, float vertical) {
  if (!pDragState && horizontal == 0 && vertical == 0) return;
  RScrollDragState& s = MutableDragState();
  s.fAnchorPositionH = horizontal;
  s.fAnchorPositionV = vertical;
}

// Clears only the dragging flag, which is enough to make IsDragTakenOver false. The taken-over
// flag, the owner's bDragging and the captures stay as they are.
void RGUIScrollHandler::StopDragsExcept(RGUIControl* owner) {
  RMutexLock lock(HandlersMutex());
  for (RGUIScrollHandler* handler : Handlers()) {
    if (owner == nullptr || handler->pScrollOwner != owner) {
      handler->pDragState->bScrollDragging = false;
    }
  }
}

bool RGUIScrollHandler::IsDragInProgress() {
  RMutexLock lock(HandlersMutex());
  return std::any_of(Handlers().begin(), Handlers().end(),
                     [](const RGUIScrollHandler* h) { return h->IsDragTakenOver(); });
}

void RGUIScrollHandler::ClearAllHandlers() {
  RMutexLock lock(HandlersMutex());
  // Only the set is emptied; the handlers keep their states. A handler destroyed later erases
  // itself from a set that no longer holds it, which does nothing.
  Handlers().clear();
}

size_t RGUIScrollHandler::GetHandlerCount() {
  RMutexLock lock(HandlersMutex());
  return Handlers().size();
}

void RGUIScrollHandler::SetFloatingFormatQuery(FloatingFormatQuery query) {
  g_floatingFormat.store(query);
}

// ---------------------------------------------------------------------------
// Helpers.

RGUIScrollBarV* RGUIScrollHandler::LiveBar(bool horizontal) const {
  // The owner's field is read again on each call, so a replaced bar is picked up. The number
  // passed to the liveness check is the control type of the bar expected there.
  RGUIScrollBarV** field = horizontal ? ppHorizontalBar : ppVerticalBar;
  if (field == nullptr || *field == nullptr) return nullptr;
  return IsControlAlive(*field, horizontal ? 9 : 10) ? *field : nullptr;
}

void RGUIScrollHandler::ClearSamples() {
  if (!pDragState) return;
  for (int i = 0; i < kSampleCount; ++i) {
    pDragState->ptSamples[i] = {};
    pDragState->tSamples[i] = 0;
  }
}

// An interval counts when both its samples are set and the older one lies within kRecentMs of now.
// With now 1000 and times 0, 0, 930, 950, 970, 990 the pairs from 970, 950 and 930 count and the
// unset 0 ends the walk, giving 3.
int RGUIScrollHandler::CountRecentIntervals(int64_t now) const {
  const int64_t* tSamples = DragState().tSamples;
  int count = 0;
  for (int k = kSampleCount - 1; k > 0 && count < kMaxIntervals; --k) {
    const int64_t older = tSamples[k - 1];
    if (older == 0 || tSamples[k] == 0 || now - older > kRecentMs) break;
    ++count;
  }
  return count;
}

namespace {

// Walks the recent intervals from the newest while their displacement keeps
// the sign of the first non-zero one; adds displacements and durations.
struct Motion {
  // Signed: positive when the pointer moved towards larger x or y.
  float distance = 0;
  int64_t ms = 0;
};

// With y samples 100, 110, 125, 120 the newest step is -5 and fixes the sign; the step before it
// is +15 and ends the walk, so the distance is -5. A reversal just before the release thus flings
// in the new direction only.
Motion RecentMotion(const RPointF* points, const int64_t* times, int count, bool horizontal,
                    int64_t now, int maxIntervals) {
  Motion motion;
  int sign = 0;
  int walked = 0;
  for (int k = count - 1; k > 0 && walked < maxIntervals; --k, ++walked) {
    const int64_t older = times[k - 1];
    if (older == 0 || times[k] == 0 || now - older > kRecentMs) break;
    const float d = horizontal ? points[k].x - points[k - 1].x : points[k].y - points[k - 1].y;
    const int s = (d > 0) - (d < 0);
    if (sign == 0) sign = s;
    // A step of 0 does not end the walk; its duration still counts, so a pause within the window
    // lowers the resulting speed.
    if (s != 0 && s != sign) break;
    motion.distance += d;
    motion.ms += times[k] - older;
  }
  return motion;
}

}  // namespace

int64_t RGUIScrollHandler::GetFlingTime(bool horizontal) const {
  const RScrollDragState& s = DragState();
  // Answers 0 when there is no recent interval, and a fling set with 0 ms is ignored by the bar.
  return RecentMotion(s.ptSamples, s.tSamples, kSampleCount, horizontal, Now(), kMaxIntervals).ms;
}

// ---------------------------------------------------------------------------
// Dragging.

void RGUIScrollHandler::BeginDrag(float x, float y) {
  ReleaseHandleCapture();
  ReleaseMouseCapture();
  RGUIControl* owner = pScrollOwner;
  if (owner != nullptr) {
    owner->bPressed = true;
    owner->RequestTick();
    // HandleInput sets this again once the pointer has moved far enough from the new anchor.
    owner->bDragging = false;
    SetPressCapture(owner);
  }
  RScrollDragState& s = MutableDragState();
  s.bScrollDragging = true;
  // Taken over is the starting assumption; HandleInput withdraws it after a press that may still
  // be a tap.
  s.bTakenOver = true;
  s.ptAnchor = {x, y};
  if (RGUIScrollBarV* bar = LiveBar(true)) {
    // The bar must stand still before its position is stored, since DragMove computes each
    // position from this value and not from the previous move.
    bar->StopAnimation(false);
    s.fAnchorPositionH = bar->GetPosition();
  }
  if (RGUIScrollBarV* bar = LiveBar(false)) {
    bar->StopAnimation(false);
    s.fAnchorPositionV = bar->GetPosition();
  }
  if (owner != nullptr && IsControlAlive(owner)) {
    if (RGUIPanel* panel = AsPanel(owner)) panel->SetZoomCentre({x, y});
  }
  // Samples of an earlier motion would otherwise count towards the fling if this drag ended within
  // the recent window.
  ClearSamples();
  pDragState->dDragDistance = 0;
}

void RGUIScrollHandler::DragMove(const RInputEvent* event, float scale, bool horizontal,
                                 bool vertical) {
  if (event == nullptr) return;
  RScrollDragState& s = MutableDragState();
  if (horizontal) {
    if (RGUIScrollBarV* bar = LiveBar(true)) {
      // The content follows the pointer, so the position moves against it. With anchor x 300,
      // anchor position 120, scale 1 and the pointer at 340, d is 40 and the new position 80.
      const float d = (event->fX - s.ptAnchor.x) * scale;
      if (d != 0) {
        const float refused = bar->SetPosition(s.fAnchorPositionH - d, true, false);
        // At a range end the anchor follows, so a reversal moves at once.
        if (refused != 0) {
          s.ptAnchor.x = event->fX;
          s.fAnchorPositionH = bar->GetPosition();
        }
      }
    }
  }
  if (vertical) {
    if (RGUIScrollBarV* bar = LiveBar(false)) {
      const float d = (event->fY - s.ptAnchor.y) * scale;
      if (d != 0) {
        const float refused = bar->SetPosition(s.fAnchorPositionV - d, true, false);
        // With minimum 0 and anchor position 10, a move of 40 asks for -30 and is refused in part.
        // The anchor then becomes this point at position 0, and moving back by 5 gives 5 at once
        // instead of first retracing the refused 30.
        if (refused != 0) {
          s.ptAnchor.y = event->fY;
          s.fAnchorPositionV = bar->GetPosition();
        }
      }
    }
  }
  const int64_t now = Now();
  // Only an event later than the newest sample is recorded, so no interval lasts 0 ms. A pointer
  // at exactly (0, 0) is not recorded either.
  if (now > s.tSamples[kSampleCount - 1] && !(event->fX == 0 && event->fY == 0)) {
    for (int i = 0; i + 1 < kSampleCount; ++i) {
      s.ptSamples[i] = s.ptSamples[i + 1];
      s.tSamples[i] = s.tSamples[i + 1];
    }
    s.ptSamples[kSampleCount - 1] = {event->fX, event->fY};
    s.tSamples[kSampleCount - 1] = now;
  }
  RInput::MarkActivity();
}

bool RGUIScrollHandler::HandleInput(const RRectF& /*rect*/, float scale, const RInputEvent* event,
                                    const RRectF& clipRect, bool allowHorizontal,
                                    bool allowVertical, bool pressMayBeTap) {
  RGUIControl* owner = pScrollOwner;
  if (!IsScrollHandlerEnabled() || event == nullptr || owner == nullptr) return false;
  // With both axes refused, a container that can zoom still goes on, since BeginDrag also sets its
  // zoom centre.
  if (!allowHorizontal && !allowVertical &&
      !(owner->IsScrollContainer() && owner->IsZoomEnabled())) {
    return false;
  }
  const int32_t requiredPointers = DragState().iRequiredPointerCount;
  if (requiredPointers >= 1 && event->iPointerCount != requiredPointers) return false;
  const uint32_t message = event->uMessage;
  const RPointF anchor = GetAnchorPoint();
  // Measured from the anchor as it was on entry; a BeginDrag further down moves the anchor but not
  // these values.
  const float dx = event->fX - anchor.x;
  const float dy = event->fY - anchor.y;

  if (message == kMove || message == kWheel) {
    RInput::MarkActivity();
    if (!owner->bDragging) {
      const float limit = DpiScaleY(kTakeOverUnits);
      // A container needs one axis alone beyond the limit, other owners the straight-line
      // distance. At a limit of 15, a motion of 12 by 12 is about 17 long: it starts a drag for a
      // plain owner but not for a container.
      if (owner->IsScrollContainer()) {
        // The nearest container (the owner or an ancestor) that can scroll
        // along the axis of the motion takes the drag.
        const auto find = [owner](bool verticalAxis) -> RGUIControl* {
          for (RGUIControl* c = owner; c != nullptr && IsControlAlive(c); c = c->parent) {
            RGUIPanel* panel = AsPanel(c);
            if (panel == nullptr) continue;
            if (verticalAxis ? panel->CanScrollVertically() : panel->CanScrollHorizontally()) {
              return c;
            }
          }
          return nullptr;
        };
        RGUIControl* target = nullptr;
        // The vertical axis is tried first, so a diagonal motion beyond the limit on both axes
        // goes to a vertically scrolling container if there is one, and only otherwise to a
        // horizontal one.
        if (std::fabs(dy) > limit) target = find(true);
        if (target == nullptr && std::fabs(dx) > limit) target = find(false);
        if (target != nullptr && IsScrollDragging()) {
          target->BeginScrollDrag(anchor.x, anchor.y);
          // Set after the call, because BeginDrag clears this flag on its owner.
          target->bDragging = true;
        }
      } else if (std::hypot(dx, dy) > limit) {
        owner->bDragging = true;
        StopDragsExcept(owner);
      }
    }
    // A drag implies a state: the writes below find one.
    if (IsScrollDragging() && owner->bDragging) {
      owner->Invalidate();
      const double distance = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
      if (!pDragState->bTakenOver) {
        const bool beyond = distance > DpiScaleY(kTakeOverUnits);
        if (pDragState->bAxisLock && beyond) {
          // Equal distances lock to the horizontal axis.
          pDragState->bLockedVertical = std::fabs(dy) > std::fabs(dx);
          // LiveBar takes "horizontal", so passing the vertical lock yields the bar across the
          // locked axis. Until the lock both bars followed the pointer, so that bar is put back to
          // its position at the anchor.
          if (RGUIScrollBarV* other = LiveBar(pDragState->bLockedVertical)) {
            other->StopAnimation(false);
            other->SetPosition(pDragState->bLockedVertical ? pDragState->fAnchorPositionH
                                                           : pDragState->fAnchorPositionV,
                               true, false);
          }
        }
        const float e = owner->bUseDPI ? DpiScaleX(5) : 5.0f;
        // An axis can take the press over only if the pointer moved more than e along it and the
        // content exceeds the page by more than e. With e 5, a total of 500 and a page of 498
        // leave 2, which is too little.
        const auto room = [e](RGUIScrollBarV* bar, float move) {
          return bar != nullptr && std::fabs(move) > e &&
                 bar->GetTotal() - bar->GetPageSize() > e;
        };
        const bool roomH = allowHorizontal && room(LiveBar(true), dx);
        const bool roomV = allowVertical && room(LiveBar(false), dy);
        if (beyond && (roomH || roomV)) {
          // This ends the owner's own drag as well; BeginDrag below starts it again.
          StopDragsExcept(nullptr);
          RGUIControl* activated = GetActivatedControl();
          const bool ownerInPullDown = owner->parent != nullptr &&
                                       IsControlAlive(owner->parent) &&
                                       owner->parent->ctControlType == kPullDownType;
          // The activated control loses its activation unless it is the owner itself, the owner
          // sits directly in a control of type kPullDownType, or it is an editor showing its
          // format button.
          if (activated != nullptr && activated != owner && !ownerInPullDown &&
              !HasFloatingFormatButton(activated)) {
            activated->SetActivated(false, nullptr, true, true);
          }
          // Re-anchored here, so the content does not jump.
          BeginDrag(event->fX, event->fY);
        }
      }
      RScrollDragState& s = MutableDragState();
      // After a takeover this replaces the 0 set by BeginDrag with the distance from the old
      // anchor.
      s.dDragDistance = distance;
      // The lock takes effect only after the takeover; before that the allowed bars both follow
      // the pointer.
      const bool lockedV = s.bAxisLock && s.bTakenOver && s.bLockedVertical;
      const bool lockedH = s.bAxisLock && s.bTakenOver && !s.bLockedVertical;
      DragMove(event, scale, allowHorizontal && !lockedV, allowVertical && !lockedH);
      return IsTakenOver() && GetPressCapture() == owner;
    }
    // Reached while bDragging is false: before the limit is passed, and again after a takeover,
    // since BeginDrag cleared the flag. The bars follow the pointer either way, but the event is
    // claimed only once the press is taken over.
    if (IsScrollDragging()) {
      DragMove(event, scale, allowHorizontal, allowVertical);
      return IsTakenOver();
    }
    return false;
  }

  if (message == kLeftDown) {
    if (!RectContainsPoint(clipRect, {event->fX, event->fY})) return false;
    StopDragsExcept(nullptr);
    BeginDrag(event->fX, event->fY);
    // The press may still become a tap.
    if (pressMayBeTap) pDragState->bTakenOver = false;
    // The pointer is at the anchor, so no bar moves; the call records the first motion sample.
    DragMove(event, scale, allowHorizontal, allowVertical);
    pDragState->dDragDistance = 0;
    if (owner->ctControlType == kEditMultilineType) {
      // Such an editor claims the press even when it may still be a tap.
      if (RGUIPanel* panel = AsPanel(owner); panel != nullptr && panel->CanScroll()) return true;
    }
    return IsTakenOver();
  }

  if (message == kLeftUp && IsScrollDragging()) {
    // IsScrollDragging is false without a state, so the pointer is set here.
    RScrollDragState& s = *pDragState;
    // bTakenOver stays set, so the result below tells the caller whether this release ended a
    // scroll or may complete a tap. It also keeps ReleaseScrollState from dropping the state until
    // ClearTakeOver.
    s.bScrollDragging = false;
    const int64_t now = Now();
    // Two intervals need three samples, the oldest no more than 100 ms ago. A pointer held still
    // without new samples before the release therefore starts no fling.
    if (CountRecentIntervals(now) >= 2) {
      for (const bool horizontal : {true, false}) {
        if (!(horizontal ? allowHorizontal : allowVertical)) continue;
        RGUIScrollBarV* bar = LiveBar(horizontal);
        if (bar == nullptr) continue;
        const Motion motion =
            RecentMotion(s.ptSamples, s.tSamples, kSampleCount, horizontal, now, kMaxIntervals);
        // Negated for the same reason as in DragMove. A pointer that moved +40 in 80 ms gives -40
        // x 16 / 80, a velocity of -8.
        bar->SetFlingVelocity(-motion.distance, GetFlingTime(horizontal));
      }
    }
    if (s.bTakenOver) {
      ReleaseMouseCapture();
      if (!HasFloatingFormatButton(GetActivatedControl())) {
        DeactivateOtherControls(owner, true, true);
      }
    }
    if (pDragState) pDragState->dDragDistance = 0;
    return IsTakenOver();
  }
  return false;
}
