// The context menu's input with its outside-input policy, its relayout
// (placement of the bar and the list against the anchor point) and its
// per-frame tick.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"

namespace {

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kChar = 258;
constexpr uint32_t kTextReplace = 99;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kRightUp = 517;
constexpr uint32_t kWheel = 522;
constexpr uint32_t kEscape = 9999;
// The code of the presses the touch callback synthesises.
constexpr uint32_t kTouchRestartPress = 1280;

// Wheel notches of a wheel record: its high word is the signed delta in
// 120ths of a notch.
float WheelSteps(const RInputEvent& event) {
  // The cast to a signed 16-bit value keeps downward turns correct: a high word of -240 gives 2
  // steps and 120 gives 1. The direction is dropped.
  const auto delta = static_cast<int16_t>(event.uParam >> 16);
  return std::fabs(static_cast<float>(delta)) / 120.0f;
}

// Life is tested before the type is read, because the pressed control may have been destroyed
// since it was remembered.
bool IsEditBox(const RGUIControl* control) {
  return control != nullptr && IsControlAlive(control) &&
         (control->ctControlType == 13 || control->ctControlType == 42);
}

}  // namespace

bool RGUIContextMenu::AnyScrollDrag() const {
  return IsScrollDragging() || (pList && pList->IsScrollDragging());
}

// Returns the area that counts as inside the menu. Sizes and offsets are divided by scale to match
// event positions: with a scale of 2, an offset of 200 and a width of 300, the area runs from 100
// to 250 past the clip's left edge.
RRectF RGUIContextMenu::HitRect(const RRectF& clip, float scale) const {
  const RGUIControl* part = this;
  if (bListMode || (pList->bVisible && pList->iWidth > 0 && pList->iHeight > 0)) part = pList;
  RRectF r;
  r.left = clip.left + part->iRelativeX / scale;
  r.top = clip.top + part->iRelativeY / scale;
  r.right = r.left + part->iWidth / scale;
  r.bottom = r.top + part->iHeight / scale;
  return r;
}

// Returns true when the event is used up and false when controls beneath may have it. The order
// matters: pass-through and Escape come first, then the outside policy, then the opening release,
// and only then the bar or list.
bool RGUIContextMenu::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  // 1.
  if (!bOpen || event == nullptr) return false;
  const uint32_t m = event->uMessage;
  // 2.
  const RRectF hit = HitRect(rect, scale);
  const bool hasPosition = event->bHasPosition;
  if (hasPosition) {
    bPointerOver = RectContainsPoint(hit, {event->fX, event->fY});
    // With several pointers down, the second one's x and y are at indexes 2 and 3; being inside
    // with either finger counts as over the menu.
    if (!bPointerOver && event->iPointerCount > 1 && event->pTouchPoints) {
      bPointerOver = RectContainsPoint(hit, {event->pTouchPoints[2], event->pTouchPoints[3]});
    }
  }
  const bool outside = hasPosition && !bPointerOver;
  const auto dragTest = [&]() { return AnyScrollDrag() && bPointerOver && hasPosition; };

  // 3.
  if (bPassingThrough) {
    if (m == kLeftDown || m == kLeftUp) {
      // goes on
    } else if (m == kWheel && WheelSteps(*event) <= 1) {
      bPassingThrough = false;
    } else {
      return dragTest();
    }
  }
  // 4.
  if (m == kLeftDown && !bPressSeen) {
    bPressSeen = true;
    StopScrollDragsExcept(nullptr);
    ReleaseMouseCapture();
    pPressedControl = GetLastPressedControl();
  }
  // 5.
  if (m == kEscape) {
    if (iCancelCommand != 0) {
      const int id = iCancelCommand;
      RInput* receiver = pNotifyReceiver;
      RGUIControl* sender = pSender ? pSender : this;
      // The command goes out while the menu is open, and Close(false) then avoids posting it a
      // second time. If the handler has already closed the menu, that Close does nothing.
      const bool result = RInput::SendMessageFrom(receiver, id, sender);
      Close(false);
      return result;
    }
    Close(false);
    return true;
  }
  // 6.
  if (bPassingThrough) {
    // A real press ends the pass-through; a synthesised one keeps it.
    if (m == kLeftDown && event->uParam != kTouchRestartPress) bPassingThrough = false;
    if (m == kLeftUp || m == kRightUp) {
      bSwallowRelease = false;
      // Must be read before the drags are stopped, or the answer would be lost. A release that
      // ends a drag goes on to what lies beneath.
      const bool wasDragging = IsScrollDragInProgress() || AnyScrollDrag();
      StopScrollDragsExcept(nullptr);
      if (bPassingThrough && wasDragging) return false;
    }
  }
  // 7.
  bool consumes = true;
  if (bCloseOnOutside) {
    if (m == kKeyDown || m == kKeyUp || m == kChar || m == kTextReplace) {
      consumes = false;
    } else if (outside) {
      const bool editUnder =
          IsEditBox(GetLastPressedControl()) || (m == kLeftUp && IsEditBox(pPressedControl));
      if (editUnder) {
        consumes = false;
      } else if (bPassOutsideInput) {
        if (m == kLeftDown || m == kMove) consumes = false;
      } else if (m == kLeftDown) {
        Close(false);
        consumes = false;
      }
    }
  }
  // 8.
  if (bSwallowRelease) {
    if (m == kLeftDown || m == kRightDown) bSwallowRelease = false;
    if (m == kLeftUp || m == kRightUp) {
      bSwallowRelease = false;
      ReleaseMouseCapture();
      return true;
    }
  }
  // 9.
  if (bOpen && !bListMode && RGUIToolBar::HandleInput(rect, scale, event, fromParent)) {
    return true;
  }
  // bOpen is tested again because the bar may have chosen an entry and closed the menu just
  // before.
  if (bOpen && pList->bVisible && pList->HandleInput(rect, scale, event, true)) return true;
  // 10.
  if (bCloseOnOutside && (m == kLeftUp || m == kRightUp)) {
    // A release over the menu or during pass-through merely ends the pass-through; any other
    // release closes the menu.
    if (bPointerOver || bPassingThrough) {
      bPassingThrough = false;
    } else if (bOpen) {
      bool cancelResult = false;
      if (iCancelCommand != 0) {
        // Sent before Close, which sets the command and receiver back to nothing.
        cancelResult =
            RInput::SendMessageFrom(pNotifyReceiver, iCancelCommand, pSender ? pSender : this);
      }
      Close(false);
      if (consumes) return true;
      if (dragTest()) return true;
      return cancelResult;
    }
  }
  // 11.
  if (bPassOutsideInput && outside) {
    // Starts the pass-through for a scroll drag that has left the menu, or for a wheel turn of
    // more than one notch outside it.
    if ((AnyScrollDrag() && m != kLeftUp) || (m == kWheel && WheelSteps(*event) > 1)) {
      bPassingThrough = true;
    }
  }
  // 12.
  if (!consumes) return dragTest();
  if ((bPassOutsideInput && bPassingThrough) || m == kWheel) return dragTest();
  return true;
}

// Keeps a part on the screen. On a screen from 0 to 400, a width of 300 at x = 250 moves to 100.
// The right and bottom edges are tested last, so a part of width 500 ends at x = -100, flush
// right.
void RGUIContextMenu::PlaceWithin(RGUIControl* part, float x, float y) {
  const RRectF screen = GetSavedScreenRect(false);
  const float w = part->iWidth;
  const float h = part->iHeight;
  x = std::max(x, screen.left);
  if (x + w > screen.right) x = screen.right - w;
  y = std::max(y, screen.top);
  if (y + h > screen.bottom) y = screen.bottom - h;
  if (part->iRelativeX != x || part->iRelativeY != y) part->Invalidate();
  part->SetPosition(x, y);
}

// Places both parts from ptAnchor and their current sizes. With ay = 300 and a height of 100, the
// top is 200 for side 1, 300 for side 2 and 250 for side 0.
void RGUIContextMenu::Update() {
  if (!bVisible || pList == nullptr) return;
  const float screenW = GetScreenWidth();
  const float ax = ptAnchor.x;
  const float ay = ptAnchor.y;
  // 1.
  if (bNeedsLayout) UpdateContentBounds(true);
  // 2. The bar.
  {
    const float w = iWidth;
    const float h = iHeight;
    float x = ax - w / 2;
    if (x < 0) x = 0;
    if (x + w > screenW) x = screenW - w;
    const float y = eAnchorAlignment == 1 ? ay - h : eAnchorAlignment == 2 ? ay : ay - h / 2;
    PlaceWithin(this, x, y);
  }
  // 3. The list: 5 scaled units from the left edge, 5 plain ones from the
  // right one.
  {
    const float w = pList->iWidth;
    const float h = pList->iHeight;
    float x = ax - w / 2;
    if (x < 0) x = SX(5);
    if (x + w > screenW) x = screenW - (w + 5);
    const float y = eAnchorAlignment == 1 ? ay - h : eAnchorAlignment == 2 ? ay : ay - h / 2;
    // A position target still pending would pull the list away from the place computed here.
    if (IsTargetSet(pList->RawTargetX()) || IsTargetSet(pList->RawTargetY())) {
      pList->SetRawTargetX(kNoTarget);
      pList->SetRawTargetY(kNoTarget);
    }
    PlaceWithin(pList, x, y);
  }
  // 4.
  RGUIToolBar::Update();
  pList->Update();
  // Remembered so that Tick can tell when the list has grown or shrunk since this placement.
  ptListSizeSeen = {pList->iWidth, pList->iHeight};
}

// Follows the list's size animation: around ax = 200, a width growing from 100 to 300 needs x to
// go from 150 to 50. The list ticks after the comparison, so a change made in this tick is handled
// in the next.
bool RGUIContextMenu::Tick() {
  if (pList && (pList->iWidth != ptListSizeSeen.x || pList->iHeight != ptListSizeSeen.y)) {
    Update();
  }
  if (pList) pList->Tick();
  RGUIToolBar::Tick();
  return RGUIControl::Tick();
}
