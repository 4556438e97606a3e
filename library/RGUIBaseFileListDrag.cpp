// Dragging a row: the gesture both lists share. Held still, then moved, a
// row follows the pointer as a half-transparent copy; let go over a row or
// a breadcrumb button, the list hears its own drop id with that control as
// sender and runs its move.
#include <cmath>

#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIToolBar.h"
#include "library/RGUIBaseFileList.h"

namespace {
constexpr uint32_t kPointerMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
// Further than this from the press before the hold is over: a scroll.
constexpr float kDragSlop = 10;

bool Contains(RGUIControl* control, float x, float y) {
  if (control == nullptr || !IsControlAlive(control) || !control->bVisible) return false;
  const RRectF r = control->GetScreenRect(true, false);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

void RGUIBaseFileList::DropDragPicture() {
  if (pDragPicture != nullptr && IsControlAlive(pDragPicture) && HasChild(pDragPicture))
    DeleteChild(pDragPicture);
  pDragPicture = nullptr;
}

void RGUIBaseFileList::DrawRowDrag(RRectF& own, float scale) {
  if (!bRowDragging || pDragPicture == nullptr || !IsControlAlive(pDragPicture)) return;
  RRectF r = own;
  pDragPicture->Draw(r, scale);
}

bool RGUIBaseFileList::HandleRowDrag(const RInputEvent* event) {
  if (event == nullptr || !event->bHasPosition) return false;
  const DragIds ids = GetDragIds();
  if (ids.begun == 0) return false;
  const float x = event->fX, y = event->fY;
  RGUIDetailList* list = GetDetailList();
  RGUIDetailList* rows = list != nullptr && IsControlAlive(list) && list->bVisible ? list : nullptr;
  const auto rowAt = [&]() -> RGUIControl* {
    if (rows == nullptr || !Contains(rows->GetItemContainer(), x, y)) return nullptr;
    for (int i = 0; i < rows->GetItemCount(); ++i) {
      RGUIControl* row = rows->GetItem(i);
      if (Contains(row, x, y)) return row;
    }
    return nullptr;
  };
  const auto crumbAt = [&]() -> RGUIControl* {
    RGUIControl* bar = rows != nullptr ? rows->GetToolBar() : nullptr;
    if (bar == nullptr || !IsControlAlive(bar)) return nullptr;
    auto* toolBar = static_cast<RGUIToolBar*>(bar);
    for (int k = 0; k < toolBar->GetItemCount(); ++k) {
      if (Contains(toolBar->GetButton(k), x, y)) return toolBar->GetButton(k);
    }
    return nullptr;
  };
  switch (event->uMessage) {
    case kLeftDown:
      bRowDragging = false;
      pDragRow = bDeleteMode.load() || bExportMode.load() ? nullptr : rowAt();
      fDragPressX = x;
      fDragPressY = y;
      tDragPress = event->tTime;
      // The press goes on to the rows as ever.
      return false;
    case kPointerMove: {
      if (pDragRow == nullptr) return false;
      // A release another control took (a menu opened by the press) never
      // reaches the list: a move with the button up is no drag.
      if (!bRowDragging && !IsLeftButtonDown()) pDragRow = nullptr;
      if (pDragRow == nullptr) return false;
      if (!bRowDragging) {
        const bool moved =
            std::abs(x - fDragPressX) > kDragSlop || std::abs(y - fDragPressY) > kDragSlop;
        if (!IsControlAlive(pDragRow) || event->tTime - tDragPress < kDragHoldMs) {
          if (moved || !IsControlAlive(pDragRow)) pDragRow = nullptr;
          return false;
        }
        if (!moved) return false;
        bRowDragging = true;
        // The rows stop scrolling: the pointer is the drag's now.
        StopScrollDragsExcept(nullptr);
        pDragRow->SetPressed(false);
        // The rest of the gesture is the list's, not the pressed row's.
        SetPressCapture(this);
        const RRectF from = pDragRow->GetScreenRect(true, false);
        fDragGrabX = fDragPressX - from.left;
        fDragGrabY = fDragPressY - from.top;
        DropDragPicture();
        if (RGUIControl* copy = RGUIControl::Clone(pDragRow)) {
          copy->SetAlpha(200);
          copy->SetSize(pDragRow->iWidth, pDragRow->iHeight);
          AddChild(copy);
          pDragPicture = copy;
        }
        OnCommand(ids.begun, pDragRow, nullptr, nullptr);
      }
      if (pDragPicture != nullptr && IsControlAlive(pDragPicture)) {
        const RRectF own = GetScreenRect(true, false);
        pDragPicture->SetPosition(x - fDragGrabX - own.left, y - fDragGrabY - own.top);
        pDragPicture->Update();
      }
      InvalidateAll(false);
      return true;
    }
    case kLeftUp: {
      if (!bRowDragging) {
        pDragRow = nullptr;
        return false;
      }
      bRowDragging = false;
      pDragRow = nullptr;
      DropDragPicture();
      InvalidateAll(false);
      if (RGUIControl* row = rowAt())
        OnCommand(ids.onRow, row, nullptr, nullptr);
      else if (RGUIControl* button = crumbAt())
        OnCommand(ids.onCrumb, button, nullptr, nullptr);
      else
        sMoveSource.clear();
      return true;
    }
    default:
      return false;
  }
}
