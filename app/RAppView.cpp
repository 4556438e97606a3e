/*
 * Fits the application's root view to the part of the screen that slide-ins leave free, and passes
 * input, drawing and ticks on to the controls in and above it. Input is offered to the top layer
 * first, then to the docked slide-ins, and last to the controls that hold a press capture. Each
 * tick fits the view before anything else ticks. A new screen size places the view at once, while
 * other changes of the free area animate it, so the size is marked as remembered only after the
 * move.
 */
#include "app/RAppView.h"

#include <map>

#include "app/RApp.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/ROpenInputDialogs.h"
#include "library/RGUIFileBrowser.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RSoftKeyboardHandler.h"

namespace {

constexpr int kAppViewType = 153;
constexpr int kEditTextMultilineType = 42;

bool SameRect(const RRectF& a, const RRectF& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool HasSizeTarget(const RGUIControl& c) {
  return IsTargetSet(c.RawTargetWidth()) || IsTargetSet(c.RawTargetHeight());
}

// A control whose size is still animating is laid out anew, else redrawn.
void InvalidateForMove(RGUIControl* control) {
  if (!control || !IsControlAlive(control)) return;
  if (HasSizeTarget(*control) && (control->RawTargetWidth() != control->iWidth ||
                                  control->RawTargetHeight() != control->iHeight)) {
    control->InvalidateAll(false);
  } else {
    control->Invalidate();
  }
}

}  // namespace

RAppView::RAppView(bool bUseDPI) : RGUIControl(kAppViewType, bUseDPI) {}

RAppView::~RAppView() = default;

// Without an application it fails before any field changes. Otherwise the view starts at the
// origin in full screen size with no size animation pending; the first tick then fits it to the
// free area.
bool RAppView::Attach(void* value, RApp* application, bool suspend) {
  if (!application) return false;
  attachValue = value;
  owner = application;
  suspended = suspend;
  if (iRelativeX != 0 || iRelativeY != 0) Invalidate();
  SetPosition(0, 0);
  SetRawTargetWidth(kNoTarget);
  SetRawTargetHeight(kNoTarget);
  UpdateRect();
  SetSize(GetScreenWidth(), GetScreenHeight());
  return true;
}

// Position and size are divided by the scale, the clip's origin is not: with clip.left 10,
// iRelativeX 40, iWidth 200 and scale 2, left is 30 and right is 130.
RRectF RAppView::OwnRect(const RRectF& clip, float scale) const {
  RRectF r;
  r.top = clip.top + iRelativeY / scale;
  r.left = clip.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// ---------------------------------------------------------------------------
// Input and drawing.

bool RAppView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                           bool /*fromParent*/) {
  if (!event || !bVisible) return false;
  const RRectF own = OwnRect(rect, scale);
  const uint32_t message = event->uMessage;
  // This message also empties the soft keyboard handler, under its own mutex, and then goes on
  // through the routing below like the others.
  if (message == 9999) {
    RSoftKeyboardHandler& keyboard = GetSoftKeyboardHandler();
    RMutexLock lock(keyboard.mtxKeyboard);
    keyboard.Clear();
  }
  if (RouteDoubleClick(own, scale, event)) return true;

  // Walked from the back because RApp::DrawFrame draws this order from the front: the control
  // drawn last lies on top and gets the record first. The list is a copy, so each entry is checked
  // for being alive before use.
  const std::vector<RGUIControl*> layer = GetTopLayerOrder();
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
    RGUIControl* control = *it;
    if (!IsControlAlive(control) || !control->bVisible || !control->bEnabled) continue;
    if (RApp::DeliverToControl(control, event)) return true;
  }
  const RRectF screen = ::GetScreenRect();
  for (RGUIControl* slideIn : GetDockedSlideIns()) {
    if (!IsControlAlive(slideIn)) continue;
    // Read before each delivery, so that a slide-in which changes the activated control ends the
    // long presses of the others.
    RGUIControl* activated = GetActivatedControl();
    if (slideIn->HandleInput(screen, 1.0f, event, false)) {
      RGUIControl* now = GetActivatedControl();
      if (now != activated) CancelLongPressExcept(now);
      return true;
    }
  }
  // Message 522 ends here: capture holders do not get it and the captures stay as they are.
  if (message == 522) return false;

  if (RGUIControl* holder = GetPressCapture(); holder && IsControlAlive(holder)) {
    const bool handled = RApp::DeliverToControl(holder, event);
    // Released only after the delivery, so the holder still has the capture while it handles the
    // record, and released even when it did not handle it.
    if (message == 514) SetPressCapture(nullptr);
    if (handled) return true;
  }
  if (RGUIControl* holder = GetRightPressCapture(); holder && IsControlAlive(holder)) {
    const bool handled = RApp::DeliverToControl(holder, event);
    if (message == 517) SetRightPressCapture(nullptr);
    if (handled) return true;
  }
  // Clears a capture whose holder is no longer alive, since the branches above skip such a holder.
  if (message == 514) {
    SetPressCapture(nullptr);
  } else if (message == 517) {
    SetRightPressCapture(nullptr);
  }
  return false;
}

bool RAppView::OnCommand(int, RGUIControl*, void*, void*) { return false; }

void RAppView::Draw(RRectF& rect, float scale) {
  const RRectF saved = rect;
  const RRectF own = OwnRect(saved, scale);
  for (RGUIControl* child : childList.Snapshot()) {
    if (!IsControlAlive(child) || !child->IsShown()) continue;
    // Draw takes its rectangle by reference, so each child gets a fresh copy and cannot shift its
    // siblings.
    RRectF r = own;
    child->Draw(r, scale);
  }
  rect = saved;
}

// ---------------------------------------------------------------------------
// Update and ticks.

void RAppView::Update() {
  // While asset groups are queued, neither the top layer nor the view itself is laid out.
  if (owner && owner->IsLoadingAssets()) {
    Invalidate();
    return;
  }
  for (RGUIControl* control : GetTopLayerOrder()) {
    if (IsControlAlive(control)) control->Update();
  }
  if (HasScreenSizeChanged()) LayoutSlideIns(true, true);
  RGUIControl::Update();
}

void RAppView::TickTopLayer() {
  for (RGUIControl* control : GetTopLayerOrder()) {
    if (IsControlAlive(control) && control->bVisible) control->Tick();
  }
}

bool RAppView::Tick() {
  FitToScreen();
  const bool result = RGUIControl::Tick();
  TickChildren();
  TickTopLayer();
  return result;
}

// Unlike Tick, this does not call TickChildren, and it runs the base tick both before and after
// the top layer.
void RAppView::TickFrame() {
  FitToScreen();
  RGUIControl::Tick();
  TickTopLayer();
  RGUIControl::Tick();
}

// ---------------------------------------------------------------------------
// Fitting to the screen.

bool RAppView::MoveTo(const RRectF& target) {
  const float w = target.right - target.left;
  const float h = target.bottom - target.top;
  const bool screenChanged = HasScreenSizeChanged();
  // A changed screen or a view that has no size yet is placed at once; otherwise the view glides
  // to the target.
  if (screenChanged || (iWidth == 0 && iHeight == 0)) {
    const bool moved = iRelativeX != target.left || iRelativeY != target.top;
    SetSize(w, h);
    SetPosition(target.left, target.top);
    if (moved) Invalidate();
    SetRawTargetWidth(kNoTarget);
    SetRawTargetHeight(kNoTarget);
    UpdateRect();
  } else {
    AnimateToSize(w, h);
    AnimateToPosition(target.left, target.top);
  }
  return true;
}

void RAppView::FitToScreen() {
  const bool wholeScreen = IsAnyInputDialogOpen() || RGUIFileBrowser::IsOpen();
  const RRectF screen = ::GetScreenRect();
  const RRectF target = wholeScreen ? screen : ComputeFreeScreenRect();
  const RRectF compare = wholeScreen ? screen : GetSavedScreenRect(false);
  const RRectF current{iRelativeY, iRelativeX, iRelativeY + iHeight, iRelativeX + iWidth};
  // Nothing to do only if the screen size, the view's place and the rectangle seen last time all
  // still match.
  if (!HasScreenSizeChanged() && SameRect(current, target) && SameRect(compare, lastScreenRect)) {
    return;
  }
  bool moved = false;
  if (wholeScreen) {
    if (!SameRect(current, screen)) moved = MoveTo(screen);
    lastScreenRect = screen;
  } else {
    LayoutSlideIns(true, HasScreenSizeChanged());
    // Computed anew because the slide-in layout just above can change the free area, which would
    // leave the earlier target stale.
    const RRectF free = ComputeFreeScreenRect();
    moved = MoveTo(free);
    lastScreenRect = GetSavedScreenRect(false);
  }
  // Must follow MoveTo, which checks for a changed screen size itself and would otherwise animate
  // where it should jump.
  RememberScreenSize();
  if (!moved) return;
  RGUIControl* active = GetActivatedControl();
  if (!active || !IsControlAlive(active)) return;
  // The activated control and its parent are refreshed after a move, and a multiline editor also
  // brings its caret back into view.
  InvalidateForMove(active);
  InvalidateForMove(active->GetParent());
  if (active->ctControlType == kEditTextMultilineType) {
    if (auto* editor = dynamic_cast<RGUIEditTextMultiline*>(active)) editor->ScrollCaretIntoView();
  }
}
