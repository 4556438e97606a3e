/*
 * Places a context menu's items as equal cells along a screen edge and settles how the menu
 * closes. SetCellSize must give a positive width first; until then Update leaves the base menu's
 * layout as it is. Update derives the rectangle and the column count from the current screen size,
 * so a turned screen needs no event of its own, then places the buttons and last their pictures
 * and captions. HandleInput acts ahead of the base menu for Escape and for a press outside, and
 * hands other input on.
 */
#include "vevomap/editor/RVevoMapThemeGrid.h"

#include <algorithm>
#include <cmath>

#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteTextSingleline.h"

namespace {
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kEscape = 9999;
}  // namespace

RVevoMapThemeGrid::RVevoMapThemeGrid(bool bUseDPI) : RGUIContextMenu(bUseDPI) {
  // The bar lays nothing out itself: Update places the cells.
  orientation = 2;
}

void RVevoMapThemeGrid::SetCellSize(float w, float h, float innerW) {
  fCellW = w;
  fCellH = h;
  fInnerW = innerW;
  fIconLimitW = innerW;
  // The picture keeps the cell's proportions: a 200 x 150 cell with an inner width of 180 gives a
  // height of 135. A width of zero takes 1 instead of dividing by it.
  fIconLimitH = w > 0 ? innerW * h / w : 1.0f;
  fIconSizeW = fIconLimitW;
  fIconSizeH = fIconLimitH;
  iIconPosition = 0;
  Invalidate();
}

int RVevoMapThemeGrid::GetColumnCount() const {
  if (fCellW <= 0) return 1;
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  if (screenW > screenH) return 2;
  // A screen 1080 wide holds three cells of 300. The lower bound of 1 matters for a cell wider
  // than the screen, because GridRect and Update divide by this count.
  return std::max(1, static_cast<int>(std::floor(screenW / fCellW)));
}

RRectF RVevoMapThemeGrid::GridRect() const {
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  const int n = GetItemCount();
  const int cols = GetColumnCount();
  // Rounds up so that a partly filled last row counts: 7 items in 2 columns make (7 + 1) / 2 = 4
  // rows. No items make no rows and an empty rectangle.
  const int rows = (n + cols - 1) / cols;
  const float w = std::min(screenW, cols * fCellW);
  const float full = rows * fCellH;
  RRectF r;
  if (screenW > screenH) {
    const float h = std::min(screenH, full);
    r.left = screenW - w;
    r.top = (screenH - h) / 2;
    r.right = screenW;
    r.bottom = r.top + h;
  } else {
    const float h = std::min(screenH / 2, full);
    r.left = (screenW - w) / 2;
    r.right = r.left + w;
    r.top = screenH - h;
    r.bottom = screenH;
  }
  return r;
}

bool RVevoMapThemeGrid::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  // The pick is dropped before the base menu sees the key, so a close that follows finds no
  // clicked item.
  if (bOpen && event != nullptr && event->uMessage == kEscape) ForgetChoice();
  if (bOpen && event != nullptr && event->uMessage == kLeftDown && event->bHasPosition &&
      bCloseOnOutside) {
    const RRectF hit = HitRect(rect, scale);
    if (!RectContainsPoint(hit, {event->fX, event->fY})) {
      // Read before Close, so the message sent afterwards does not depend on what closing leaves
      // in these fields.
      RInput* receiver = pNotifyReceiver;
      const int id = iCancelCommand;
      RGUIControl* sender = pSender ? pSender : this;
      Close(false);
      if (id != 0) RInput::PostMessageFrom(receiver, id, sender);
      return false;
    }
  }
  return RGUIContextMenu::HandleInput(rect, scale, event, fromParent);
}

void RVevoMapThemeGrid::Update() {
  RGUIContextMenu::Update();
  if (!bVisible || fCellW <= 0 || bListMode) return;
  const RRectF r = GridRect();
  SetRawTargetWidth(kNoTarget);
  SetRawTargetHeight(kNoTarget);
  SetRawTargetX(kNoTarget);
  SetRawTargetY(kNoTarget);
  if (iWidth != r.right - r.left || iHeight != r.bottom - r.top)
    SetSize(r.right - r.left, r.bottom - r.top);
  if (iRelativeX != r.left || iRelativeY != r.top) SetPosition(r.left, r.top);
  const int cols = GetColumnCount();
  const float gap = SX(4);
  for (int i = 0; i < GetItemCount(); ++i) {
    RGUIButton* button = GetButton(i);
    if (!button) continue;
    // Half the gap lies on each side of a button, which puts neighbours one whole gap apart. With
    // 2 columns, item 5 lands in column 1 of row 2, both counted from 0; the row relies on integer
    // division.
    const float x = (i % cols) * fCellW + gap / 2;
    const float y = static_cast<float>(i / cols) * fCellH + gap / 2;
    if (button->iRelativeX != x || button->iRelativeY != y) button->SetPosition(x, y);
    if (button->iWidth != fCellW - gap || button->iHeight != fCellH - gap)
      button->SetSize(fCellW - gap, fCellH - gap);
    button->Update();
    PlaceThumbnail(button);
  }
  bAllowHorizontalScroll = false;
  bAllowVerticalScroll = true;
  UpdateContentBounds(true);
}

// After the cell's own layout, which keeps an icon above its caption at two
// thirds of the height and would leave the picture a fraction of its cell.
void RVevoMapThemeGrid::PlaceThumbnail(RGUIButton* cell) {
  if (cell->iWidth <= 0 || cell->iHeight <= 0 || fCellW <= 0) return;
  RSprite& icon = cell->Icon();
  const float w = std::min(fInnerW, cell->iWidth);
  // Limited to the button as well, which is smaller than its cell by the gap.
  const float h = std::min(w * fCellH / fCellW, cell->iHeight);
  const float x = (cell->iWidth - w) / 2;
  const float y = (cell->iHeight - h) / 2;
  if (icon.GetWidth() != w || icon.GetHeight() != h) icon.SetSize(w, h);
  if (icon.GetX() != x || icon.GetY() != y) icon.SetPosition(x, y);
  if (!cell->HasCaption()) return;
  if (bCaptionSet && cell->GetTextColor() != cCaption) cell->SetTextColor(cCaption);
  RSpriteTextSingleline& line = cell->Caption();
  RSpriteTextSingleline* second = cell->CaptionLine2();
  const bool twoLines = second != nullptr && second->GetWidth() > 0;
  const float bottom = y + h - SY(2);
  // Captions are stacked upwards from the bottom margin: the heights of both lines come off first,
  // so the last line ends there whether there are one or two.
  float top = bottom - line.GetHeight() - (twoLines ? second->GetHeight() : 0.0f);
  const float lineX = x + (w - line.GetWidth()) / 2;
  if (line.GetX() != lineX || line.GetY() != top) line.SetPosition(lineX, top);
  if (twoLines) {
    top += line.GetHeight();
    const float secondX = x + (w - second->GetWidth()) / 2;
    if (second->GetX() != secondX || second->GetY() != top) second->SetPosition(secondX, top);
  }
}
