// Input dispatch, the pointer gestures and the per-frame tick of RGUIControl.
// An event goes down the tree first (top-most child first); what no child
// takes becomes the control's own press, click, right press, right click,
// drag, double click or long press. Thresholds are design units scaled with
// DpiScaleY, times the application clock. Main thread, under the
// application lock that the per-frame pass holds.
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <algorithm>
#include <set>
#include <vector>


#include "foundation/RAppClock.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kRightUp = 517;
// The synthetic press that starts a two-finger gesture.
constexpr uint32_t kTwoFingerPressParam = 1280;

constexpr uint64_t kDoubleClickMs = 500;
constexpr int64_t kLongPressMs = 500;
constexpr float kDragUnits = 15;
constexpr float kDoubleClickUnits = 15;
constexpr float kStillUnits = 8;

int64_t Now() { return RAppClock::GetFrameTime(); }

// Elapsed time as the unsigned difference, so a clock that went back counts
// as long ago rather than as a fresh press.
uint64_t Since(int64_t then) { return static_cast<uint64_t>(Now() - then); }

float Distance(const RPointF& a, float x, float y) { return std::hypot(x - a.x, y - a.y); }

RRectF Grown(const RRectF& rect, const RRectF& margins) {
  return {rect.top - margins.top, rect.left - margins.left, rect.bottom + margins.bottom,
          rect.right + margins.right};
}

// Clears bRightPressed along the right-press capture's chain and the capture.
void ReleaseRightPressCapture() {
  for (RGUIControl* c = GetRightPressCapture(); c != nullptr && IsControlAlive(c); c = c->parent) {
    c->bRightPressed = false;
  }
  SetRightPressCapture(nullptr);
}

bool HandlePress(RGUIControl& c, const RRectF& rect, float scale, const RInputEvent& e) {
  if (!c.bPointerInside) return false;
  bool handled = false;
  const RGUIPressState& last = c.GetPressState();
  if (!c.bPressed && last.tLastPress != 0 && Since(last.tLastPress) < kDoubleClickMs) {
    if (e.iPointerCount == 1 && last.iPressTouchCount == 1 &&
        Distance(last.ptPress, e.fX, e.fY) < DpiScaleY(kDoubleClickUnits)) {
      if (c.WantsDoubleTapOnRelease()) {
        // The release decides; it needs the press times.
        c.bDoubleTapPending = true;
        handled = true;
      } else {
        handled = c.OnDoubleClick(rect, scale, e.fX, e.fY);
        if (handled) StopScrollDragsExcept(nullptr);
        c.ClearPressTimes();
      }
    } else {
      c.ClearPressTimes();
    }
  } else {
    c.ClearPressTimes();
  }
  ReleasePressCaptures();
  // A press taken as a double click starts no press.
  if (handled) return true;

  const int64_t now = Now();
  c.bPressed = true;
  c.RequestTick();
  CapturePress(&c);
  RGUIPressState& press = c.MutablePressState();
  press.tLongPressStart = e.uParam == kTwoFingerPressParam ? 0 : now;
  press.tLastPress = now;
  press.iPressTouchCount = GetActiveTouchCount();
  press.ptPress = {e.fX, e.fY};
  const bool result = c.OnPress(rect, scale, e.fX, e.fY);
  c.bDragging = false;
  return result;
}

bool HandleRelease(RGUIControl& c, const RRectF& rect, float scale, const RInputEvent& e,
                   bool bForceClick) {
  if (c.bDoubleTapPending && c.WantsDoubleTapOnRelease()) {
    bool result = false;
    const RGUIPressState& press = c.GetPressState();
    if (Since(press.tLastPress) < kDoubleClickMs &&
        Distance(press.ptPress, e.fX, e.fY) < DpiScaleY(kDoubleClickUnits)) {
      result = c.OnDoubleClick(rect, scale, e.fX, e.fY);
      if (result) StopScrollDragsExcept(nullptr);
    }
    c.ClearPressTimes();
    c.bDoubleTapPending = false;
    if (result) return true;
  }
  if (c.bPressed && c.bPointerInside && c.bActivationEnabled && !c.bActivated && !c.bDragging) {
    c.SetActivated(true, &c, true, true);
  }
  // Any release reaches here, pressed or not: a look that follows the
  // toggle changes at the next tick.
  const bool wasToggled = c.bToggled;
  c.bPressed = false;
  if (c.toggleStyle == 0) c.bToggled = false;
  if (c.bPointerInside) {
    if (c.toggleStyle == 1) {
      c.bToggled = !c.bToggled;
    } else if (c.toggleStyle == 2 && c.parent != nullptr && IsControlAlive(c.parent)) {
      // The radio class sets its own state; here the siblings let go.
      RGUIControl* p = c.parent;
      for (int i = 0; i < p->GetChildCount(); ++i) {
        RGUIControl* sibling = p->GetChild(i);
        if (sibling != nullptr && sibling != &c && sibling->toggleStyle == 2 && sibling->bToggled) {
          sibling->bToggled = false;
          sibling->Invalidate();
          sibling->RequestTick();
        }
      }
    }
  }
  if (c.bToggled != wasToggled) c.RequestTick();
  bool result = false;
  if (c.bDragging && c.IsScrollable()) {
    if (GetPressCapture() == &c) SetPressCapture(nullptr);
  } else if (bForceClick || GetPressCapture() == &c) {
    // Wherever the pointer is now: the classes that care test bPointerInside.
    StopScrollDragsExcept(nullptr);
    SetLastClickedControl(&c);
    result = c.OnClick(rect, scale, e.fX, e.fY);
    ReleaseMouseCapture();
  }
  if (c.GetPressState().tLongPressStart != 0) c.MutablePressState().tLongPressStart = 0;
  return result;
}

bool HandleRightPress(RGUIControl& c, const RRectF& rect, float scale, const RInputEvent& e) {
  if (!c.bPointerInside) return false;
  ReleaseRightPressCapture();
  if (c.bActivationEnabled && !c.bActivated) c.SetActivated(true, &c, true, true);
  c.bRightPressed = true;
  SetRightPressCapture(&c);
  return c.OnRightPress(rect, scale, e.fX, e.fY);
}

bool HandleRightRelease(RGUIControl& c, const RRectF& rect, float scale, const RInputEvent& e) {
  if (c.bRightPressed && c.bPointerInside && c.bActivationEnabled && !c.bActivated) {
    c.SetActivated(true, &c, true, true);
  }
  bool result = false;
  if (c.bRightPressed && GetRightPressCapture() == &c) {
    StopScrollDragsExcept(nullptr);
    result = c.OnRightClick(rect, scale, e.fX, e.fY);
    ReleaseRightPressCapture();
  }
  c.bRightPressed = false;
  if (GetRightPressCapture() == &c) SetRightPressCapture(nullptr);
  return result;
}

bool HandleMove(RGUIControl& c, const RRectF& rect, float scale, const RInputEvent& e) {
  const RGUIPressState& press = c.GetPressState();
  if (c.bPressed) {
    if ((press.tLongPressStart != 0 || press.tLastPress != 0) &&
        Distance(press.ptPress, e.fX, e.fY) > DpiScaleY(kStillUnits)) {
      c.ClearPressTimes();
      c.bDoubleTapPending = false;
    }
  } else if (!c.bPointerInside && !c.bHandleCaptured) {
    return false;
  }
  if (!c.bDragging && c.bPressed && Distance(press.ptPress, e.fX, e.fY) > DpiScaleY(kDragUnits)) {
    if (c.bActivated || c.IsScrollable()) {
      c.bDragging = true;
    } else {
      // A plain control hands the drag to the scroller it lies in.
      for (RGUIControl* a = c.parent; a != nullptr && IsControlAlive(a); a = a->parent) {
        if (a->IsScrollable() && RectContainsPoint(a->GetScreenRect(true, false), press.ptPress)) {
          a->BeginScrollDrag(press.ptPress.x, press.ptPress.y);
          break;
        }
      }
    }
  }
  if (c.bDragging) return c.OnDrag(rect, scale, e.fX, e.fY);
  return false;
}

// The long-press half of the tick, for a pressed control.
void CheckLongPressOf(RGUIControl& c) {
  const RGUIPressState& press = c.GetPressState();
  const bool due = c.toggleStyle == 0 && c.bLongPressEnabled && press.tLongPressStart != 0 &&
                   Now() > press.tLongPressStart + kLongPressMs;
  if (due) {
    if (!c.bKeepMouseDownAfterLongPress) {
      c.bPressed = false;
      c.bRightPressed = false;
      c.bHandleCaptured = false;
    }
    c.ClearPressTimes();
    const RPointF pointer = GetLastPointerPosition();
    if (RectContainsPoint(c.rTargetScreenRect, pointer) && GetActiveTouchCount() == 1 &&
        Distance(press.ptPress, pointer.x, pointer.y) <= DpiScaleY(kStillUnits)) {
      StopScrollDragsExcept(nullptr);
      const float scale = c.fScreenScale;
      c.UpdateTargetScreenRect();
      c.OnLongPress(c.rTargetScreenRect, scale, press.ptPress.x, press.ptPress.y);
    }
  }
  c.bPointerInside = RectContainsPoint(c.rTargetScreenRect, GetLastPointerPosition());
}

}  // namespace

bool RGUIControl::OnPress(const RRectF&, float, float, float) { return false; }
bool RGUIControl::OnClick(const RRectF&, float, float, float) { return false; }
bool RGUIControl::OnRightPress(const RRectF&, float, float, float) { return false; }
bool RGUIControl::OnRightClick(const RRectF&, float, float, float) { return false; }
bool RGUIControl::OnDrag(const RRectF&, float, float, float) { return false; }
bool RGUIControl::OnLongPress(const RRectF&, float, float, float) { return false; }
bool RGUIControl::OnDoubleClick(const RRectF&, float, float, float) { return false; }
bool RGUIControl::WantsDoubleTapOnRelease() const { return false; }
void RGUIControl::BeginScrollDrag(float, float) {}

bool RGUIControl::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                              bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  // A button takes the input of its children itself.
  if (parent != nullptr && IsControlValid(parent) && parent->IsButton()) return false;
  if (!bEnabled) {
    if (IsButton() && (parent == nullptr || !IsControlValid(parent) || parent->bEnabled)) {
      bPressed = false;
      bRightPressed = false;
    }
    return false;
  }
  if (event->bHasPosition) {
    const bool inside = RectContainsPoint(rect, {event->fX, event->fY});
    // A hover look follows at the next tick.
    if (inside != bPointerInside) {
      bPointerInside = inside;
      RequestTick();
    }
  }
  if (fromParent && DispatchInputToChildren(rect, scale, event)) {
    // Only the innermost handler keeps a press.
    if (event->uMessage == kLeftDown) {
      ClearPressTimes();
      bRightPressed = false;
      bHandleCaptured = false;
      bPressed = false;
    }
    return true;
  }
  return HandleOwnGestures(rect, scale, event);
}

bool RGUIControl::DispatchInputToChildren(const RRectF& rect, float scale,
                                          const RInputEvent* event) {
  const int count = GetChildCount();
  int first = 0;
  int last = count - 1;
  if (0 <= GetVisibleFirst() && GetVisibleFirst() <= GetVisibleLast() && GetVisibleLast() < count) {
    first = GetVisibleFirst();
    last = GetVisibleLast();
  }
  for (int i = last; i >= first; --i) {
    RGUIControl* child = childList.At(i);
    if (child == nullptr) break;
    if (child->parentRelationship != 0) continue;
    if (child->HandleInput(rect, scale, event, true)) return true;
    // A handler that added or removed children has shifted the indexes:
    // going on would offer the event to the wrong controls.
    if (GetChildCount() != count) break;
  }
  return false;
}

bool RGUIControl::HandleOwnGestures(const RRectF& rect, float scale, const RInputEvent* event) {
  if (event == nullptr) return false;
  if (event->bHasPosition) {
    const RPointF point{event->fX, event->fY};
    const RRectF& margins = GetRegisterClickMargins();
    const bool grow = event->uMessage == kLeftDown && RectIsNonZero(margins);
    const bool inside = RectContainsPoint(grow ? Grown(rect, margins) : rect, point);
    // A hover look follows at the next tick.
    if (inside != bPointerInside) RequestTick();
    bPointerInside = inside;
  }
  switch (event->uMessage) {
    case kMove:
      return HandleMove(*this, rect, scale, *event);
    case kLeftDown:
      return HandlePress(*this, rect, scale, *event);
    case kLeftUp:
      return HandleRelease(*this, rect, scale, *event, false);
    case kRightDown:
      return HandleRightPress(*this, rect, scale, *event);
    case kRightUp:
      return HandleRightRelease(*this, rect, scale, *event);
    default:
      return false;
  }
}

bool RGUIControl::Tick() {
  if (bNeedsLayout && bVisible) {
    bNeedsLayout = false;
    // Also a layout asked for without Invalidate shows with the next frame.
    RFrameDamage::Mark();
    Update();
    bNeedsRebuild = false;
  }
  if (!bPressed) return false;
  CheckLongPressOf(*this);
  return bPointerInside;
}

void RGUIControl::CheckLongPress() {
  if (bPressed) CheckLongPressOf(*this);
}

void RGUIControl::SetTicksOnRequest(bool on) {
  if (bTicksOnRequest == on) return;
  bTicksOnRequest = on;
  if (!on) {
    if (pExtras) pExtras->tickRequests.clear();
    // The requests were not kept as the full pass keeps its flag.
    NoteChildTickWork();
    return;
  }
  // Every child asks once; the idle ones leave after their first tick.
  RGUIControlExtras& extras = MutableExtras();
  for (RGUIControl* child : childList) extras.tickRequests.insert(child);
}

void RGUIControl::AddTickRequest(RGUIControl* child) {
  RGUIControlExtras& extras = MutableExtras();
  if (extras.tickRequests.insert(child) && extras.bTickPassRunning)
    extras.tickRequestsDuringPass.push_back(child);
}

void RGUIControl::RequestFirstLayout(RGUIControl* child) {
  child->bNeedsLayout = true;
  AddTickRequest(child);
}

namespace {

// Whether the owner named by a child may be read. A layout pass moves
// thousands of children of one owner, each asking for its tick: the owners
// found live are taken as live again while no control was destroyed since.
bool IsLiveOwner(const RGUIControl* owner) { return IsControlLiveRemembered(owner); }

}  // namespace

void RGUIControl::RequestTick() {
  RGUIControl* c = this;
  // The parents hear it while their idleness follows their children's; an
  // owner that ticks on request is looked for up to kTickRequestDepth.
  bool telling = true;
  bool seeking = true;
  for (int depth = 0; telling || (seeking && depth < kTickRequestDepth); ++depth) {
    RGUIControl* owner = c->parent;
    // A removed or queued child can outlive the parent it names: only a
    // live one is read. One that does not list the control (a button a
    // node owns and ticks itself) still hears of it.
    if (owner == nullptr || !IsLiveOwner(owner)) return;
    // Above the first owner only along owners that list the control: the
    // old parents that removed controls still name can form a loop.
    if (telling && depth > 0 && owner->childList.IndexOf(c) < 0) telling = false;
    if (telling) {
      owner->bChildTickWork = true;
      telling = owner->TickIdleFollowsChildren();
    }
    if (seeking && depth < kTickRequestDepth && owner->bTicksOnRequest) {
      owner->AddTickRequest(c);
      seeking = false;
    }
    c = owner;
  }
}

void RGUIControl::NoteChildTickWork() {
  bChildTickWork = true;
  if (TickIdleFollowsChildren()) RequestTick();
}

void RGUIControl::SetPressed(bool pressed) {
  if (pressed && !bPressed) {
    bPressed = true;
    RequestTick();
  }
  bPressed = pressed;
}

void RGUIControl::TellParentGeometryChanged() {
  if (parent != nullptr && IsLiveOwner(parent)) parent->OnChildGeometryChanged(this);
}

void RGUIControl::TellParentMoved() {
  if (parent != nullptr && IsLiveOwner(parent)) parent->OnChildMoved(this);
}

void RGUIControl::OnChildMoved(RGUIControl* child) { OnChildGeometryChanged(child); }

void RGUIControl::OnChildGeometryChanged(RGUIControl* child) {
  // The bounds with attached controls changed with the attached one.
  if (child != nullptr && child->parentRelationship == 1 && parentRelationship == 0)
    TellParentGeometryChanged();
}

namespace {

// Fewer requests than this are sorted whatever their span.
constexpr size_t kPlacedRequests = 64;

}  // namespace

void RGUIControl::TickRequestedChildren() {
  RGUIControlExtras& extras = MutableExtras();
  if (extras.tickRequests.empty() || extras.bTickPassRunning) return;
  const int count = GetChildCount();
  const bool ranged =
      0 <= GetVisibleFirst() && GetVisibleFirst() <= GetVisibleLast() && GetVisibleLast() < count;
  // Each request is looked up in the registry once; while no control is
  // destroyed the ones found live stay live, and only after a destruction
  // is each one looked up again before it is read.
  const uint64_t destroyedAtStart = GetControlDestructionCount();
  auto live = [destroyedAtStart](const RGUIControl* child) {
    return GetControlDestructionCount() == destroyedAtStart || IsControlLive(child);
  };
  // The full pass goes down from the last child, or up through the
  // visible range: the key orders the due children the same way.
  auto keyOf = [&](RGUIControl* child, int* key, bool checked) {
    if (!(checked ? live(child) : IsControlLive(child)) || child->parent != this) return false;
    const int index = childList.IndexOf(child);
    if (index < 0) return false;
    if (ranged && (index < GetVisibleFirst() || index > GetVisibleLast())) {
      // Outside the range the full pass does not tick it either.
      extras.tickRequests.insert(child);
      return false;
    }
    *key = ranged ? index : -index;
    return true;
  };
  // The tables of the last pass are reused (a nested pass of another
  // control finds them taken and makes its own): a pass over tens of
  // thousands of requests would otherwise allocate them afresh each frame.
  using Due = std::pair<int, RGUIControl*>;
  static std::vector<Due> spareDue;
  static RControlSet spareRequests;
  RControlSet requests;
  requests.swap(spareRequests);
  requests.clear();
  requests.swap(extras.tickRequests);
  std::vector<Due> due;
  due.swap(spareDue);
  due.clear();
  due.reserve(requests.size());
  for (RGUIControl* child : requests) {
    int key = 0;
    if (keyOf(child, &key, false)) due.emplace_back(key, child);
  }
  // Taken first by the smallest key: the requests it started with sorted
  // once, smallest last (a heap of tens of thousands costs several times
  // the sort), those that asked during the pass in a heap of their own.
  const auto later = std::greater<Due>();
  // Each key is its child's own index (or its negation), so no two are
  // equal: where the requests fill much of the children's span (a map's
  // first frame asks for nearly every one) they are laid at their indexes
  // and read back in order instead of sorted.
  const int spanFirst = ranged ? GetVisibleFirst() : 0;
  const int span = ranged ? GetVisibleLast() - GetVisibleFirst() + 1 : count;
  if (due.size() >= kPlacedRequests && due.size() * 4 >= static_cast<size_t>(span)) {
    std::vector<RGUIControl*> at(static_cast<size_t>(span), nullptr);
    for (const auto& [key, child] : due)
      at[static_cast<size_t>((ranged ? key : -key) - spanFirst)] = child;
    due.clear();
    // Largest key first: up the indexes for the full pass (key -index),
    // down through the visible range.
    for (int i = 0; i < span; ++i) {
      const int slot = ranged ? span - 1 - i : i;
      RGUIControl* child = at[static_cast<size_t>(slot)];
      if (child) due.emplace_back(ranged ? spanFirst + slot : -slot, child);
    }
  } else {
    std::sort(due.begin(), due.end(), later);
  }
  std::vector<Due> asking;
  // What this pass has taken on: the requests it started with (those not
  // due now stay out of it) and those due later in it that asked during it.
  RControlSet queuedLater;
  extras.bTickPassRunning = true;
  extras.tickRequestsDuringPass.clear();
  while (!due.empty() || !asking.empty()) {
    Due next;
    if (!asking.empty() && (due.empty() || later(due.back(), asking.front()))) {
      std::pop_heap(asking.begin(), asking.end(), later);
      next = asking.back();
      asking.pop_back();
    } else {
      next = due.back();
      due.pop_back();
    }
    const auto [key, child] = next;
    if (!live(child) || child->parent != this) continue;
    child->Tick();
    if (live(child) && !child->IsTickIdle()) extras.tickRequests.insert(child);
    if (GetChildCount() != count) {
      // The full pass ends when a tick adds or removes children; the rest
      // wait for the next frame.
      for (const Due& rest : due) extras.tickRequests.insert(rest.second);
      for (const Due& rest : asking) extras.tickRequests.insert(rest.second);
      due.clear();
      break;
    }
    // Children that asked during this tick and come later in the pass are
    // ticked in it, as the full pass would.
    if (extras.tickRequestsDuringPass.empty()) continue;
    std::vector<RGUIControl*> asked;
    asked.swap(extras.tickRequestsDuringPass);
    for (RGUIControl* c : asked) {
      int at = 0;
      if (requests.count(c) || queuedLater.count(c) || !keyOf(c, &at, true) || at <= key)
        continue;
      extras.tickRequests.erase(c);
      queuedLater.insert(c);
      asking.emplace_back(at, c);
      std::push_heap(asking.begin(), asking.end(), later);
    }
  }
  extras.bTickPassRunning = false;
  extras.tickRequestsDuringPass.clear();
  // The tables a map's first passes grew to (tens of thousands of
  // requests) go once the requests are few again, or none are left for a
  // next pass.
  constexpr size_t kKeptSlots = 4096;
  auto sparse = [](const RControlSet& set) {
    return set.capacity() > kKeptSlots && set.size() * 16 < set.capacity();
  };
  if (sparse(requests) || (extras.tickRequests.empty() && requests.capacity() > kKeptSlots)) {
    RControlSet().swap(spareRequests);
    std::vector<Due>().swap(spareDue);
  } else {
    if (requests.capacity() > spareRequests.capacity()) requests.swap(spareRequests);
    if (due.capacity() > spareDue.capacity()) due.swap(spareDue);
  }
  if (sparse(extras.tickRequests)) {
    RControlSet kept;
    for (RGUIControl* child : extras.tickRequests) kept.insert(child);
    extras.tickRequests.swap(kept);
  }
}

namespace {

bool g_skipIdleChildPasses = true;

}  // namespace

void RGUIControl::SetIdleChildPassesSkipped(bool skip) { g_skipIdleChildPasses = skip; }

void RGUIControl::TickChildren() {
  const int count = GetChildCount();
  if (count == 0) return;
  // Every child was idle after the last pass and none asked since.
  if (!bChildTickWork && !bTicksOnRequest && g_skipIdleChildPasses) return;
  if (IsControlPendingDeletion(this)) return;
  if (bTicksOnRequest) {
    TickRequestedChildren();
    return;
  }
  const bool ranged =
      0 <= GetVisibleFirst() && GetVisibleFirst() <= GetVisibleLast() && GetVisibleLast() < count;
  const int first = ranged ? GetVisibleFirst() : count - 1;
  const int last = ranged ? GetVisibleLast() : 0;
  const int step = ranged ? 1 : -1;
  // Cleared first: a child that asks during the pass (an earlier one
  // changed by a later one's tick) sets it again.
  bChildTickWork = false;
  bool work = false;
  const uint64_t destroyedAtStart = GetControlDestructionCount();
  for (int i = first;; i += step) {
    RGUIControl* child = childList.At(i);
    if (child == nullptr) break;
    // No fetch ahead: measured over 100,000 children it saved nothing (the
    // misses there are mostly the pages' translations, which the hint does
    // not wait for) and cost a second lookup a child. A short loop lets the
    // processor run further ahead by itself.
    child->Tick();
    if (GetChildCount() != count) {
      // The rest wait for the next frame's pass.
      work = true;
      break;
    }
    // A child is read after its tick only while nothing was destroyed.
    if (!work) work = GetControlDestructionCount() != destroyedAtStart || !child->IsTickIdle();
    if (i == last) break;
  }
  if (work) bChildTickWork = true;
}

bool RGUIControl::RouteDoubleClick(const RRectF& /*rect*/, float scale, const RInputEvent* event) {
  if (event == nullptr || event->uMessage != kLeftDown) return false;
  RGUIControl* clicked = GetLastClickedControl();
  if (clicked == nullptr || !IsControlAlive(clicked)) return false;
  if (Since(clicked->GetPressState().tLastPress) > kDoubleClickMs) return false;
  RGUIControl* p = clicked->parent;
  if (p == nullptr || !IsControlAlive(p)) {
    SetLastClickedControl(nullptr);
    return false;
  }
  RRectF r = p->GetScreenRect(true, false);
  float s = p->fScreenScale;
  if (p->IsScrollContainer()) {
    const float dx = p->GetContentOffsetX() / scale;
    const float dy = p->GetContentOffsetY() / scale;
    r = {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
    s *= p->GetZoomValue();
  }
  return clicked->HandleInput(r, s, event, true);
}

bool RGUIControl::SimulateClick(const RPointF& point) {
  RRectF r = ::GetScreenRect();
  float s = 1.0f;
  if (parent != nullptr && IsControlValid(parent)) {
    r = parent->GetScreenRect(true, false);
    s = parent->fScreenScale;
  }
  RInputEvent event;
  event.uMessage = kLeftDown;
  event.bHasPosition = true;
  event.iPointerCount = 1;
  event.tTime = Now();
  event.fX = point.x;
  event.fY = point.y;
  const bool pressed = HandleInput(r, s, &event, true);
  event.uMessage = kLeftUp;
  const bool released = HandleInput(r, s, &event, true);
  return pressed || released;
}

bool RGUIControl::InputHitsRect(const RRectF& rect, const RInputEvent* event) const {
  if (event == nullptr) return false;
  RPointF point{event->fRawX, event->fRawY};
  if (point.x == 0 && point.y == 0) point = {event->fX, event->fY};
  switch (event->uMessage) {
    case kLeftDown:
      return RectContainsPoint(
          RectIsNonZero(GetRegisterClickMargins()) ? Grown(rect, GetRegisterClickMargins()) : rect,
          point);
    case kRightDown:
      return RectContainsPoint(rect, point);
    case kMove:
      return event->iPointerCount == 1 || RectContainsPoint(rect, point);
    default:
      return true;
  }
}
