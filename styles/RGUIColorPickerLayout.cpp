// RGUIColorPicker: Update with the full picker, the palette editor and the
// preset popup (a row or a grid at the caller's anchor).
#include <algorithm>
#include <cmath>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "text/RGUIEditTextSingleline.h"

// Decides what is visible and where it goes before the picker is drawn. Each Update of a shown
// picker renews the visibility, but positions are worked out only when a layout is pending or the
// screen size has changed. bPresetMode chooses between the popup at its anchor and the centred
// dialog, and iMode 1 turns the dialog into the palette editor. The dialog is filled from the top
// with a running y, which LayOutPresetList moves on, and the buttons get the height that is left.
// The panel's shape follows the layout, and the base class update comes last.
void RGUIColorPicker::Update() {
  // While hidden, a pending layout stays pending and is made up for in the first Update after
  // showing.
  if (!bShown) {
    RGUIControl::Update();
    return;
  }
  UpdateVisibility();
  if (bNeedsLayout || HasScreenSizeChanged()) {
    RememberScreenSize();
    if (bPresetMode) {
      LayOutPresetPopup();
    } else {
      LayOutFull();
    }
    SetPresetPanelShape();
    bNeedsLayout = false;
  }
  RGUIControl::Update();
}

// Runs in each Update of a shown picker and so overrides what other code set for these parts, the
// blanket SetVisible included.
void RGUIColorPicker::UpdateVisibility() {
  const bool full = !bPresetMode;
  for (RSprite* sprite : {&sprBackdrop, &sprWheel, &sprShadeBase, &sprWhiteOverlay,
                          &sprBlackOverlay}) {
    sprite->SetVisible(full);
  }
  shpBackground.SetVisible(full && bVisible);
  pOkButton->SetVisible(full);
  pCancelButton->SetVisible(full);
  pOptionPanel->SetVisible(full && pOptionPanel->GetChildCount() > 0);
  // With a single target there is nothing to choose between.
  pTargetBar->SetVisible(full && GetTargetCount() >= 2);
  pTitle->SetVisible(full && iMode == 0 && pTitle->HasText());
  pTitleField->SetVisible(full && iMode == 1);
  pAddButton->SetVisible(full && iMode == 1);
  // Only a palette opened by name can be deleted; a new one has no name in sEditedName.
  pDeleteButton->SetVisible(full && iMode == 1 && !sEditedName.empty());
  pCloseButton->SetVisible(!full);
  pMoreButton->SetVisible(!full);
  pHexEntry->SetVisible(false);
  // The panel is the popup itself, and the editor shows it even before the first colour is added.
  pPresetPanel->SetVisible(!full || iMode == 1 || pPresetPanel->GetChildCount() > 0);
  // Markers are hidden here but not shown, so a full picker keeps the state set elsewhere, such as
  // both hidden when the editor opens.
  if (!full) {
    sprHueMarker.SetVisible(false);
    sprShadeMarker.SetVisible(false);
  }
}

void RGUIColorPicker::LayOutFull() {
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  const bool editor = iMode == 1;
  SetSize(std::min(SX(editor ? 500 : 470), screenW), std::min(SY(editor ? 500 : 530), screenH));
  SetPosition((screenW - iWidth) / 2, (screenH - iHeight) / 2);
  // Read back after SetSize, so everything below works with the size the picker really has,
  // already limited to the screen.
  const float W = iWidth;
  const float H = iHeight;

  float h = 0;
  float y0 = SY(8);
  if (editor) {
    h = SY(50);
    if (!sEditedName.empty()) {
      // Field and delete button share the row at about two to one: with W 500 at scale 1 the field
      // is 280 wide and the button 153.
      const float fieldW = (W - SX(80)) * 2 / 3;
      pTitleField->SetPosition(SX(20), SY(20));
      pTitleField->SetSize(fieldW, h);
      pDeleteButton->SetPosition(SX(20) + fieldW + SX(20), SY(20));
      pDeleteButton->SetSize((W - SX(40)) / 3, h);
    } else {
      pTitleField->SetPosition(SX(20), SY(20));
      pTitleField->SetSize(W - SX(40), h);
    }
    y0 = SY(80);
  } else if (pTitle->HasText()) {
    h = SY(40);
    pTitle->SetPosition(SX(20), SY(10));
    pTitle->SetSize(W - SX(40), h);
    pTitle->SetTextHeight(h - SY(5));
    y0 = h;
  }

  const int rows = pPresets != nullptr ? 2 : 1;
  // D is the side of both the ring and the square. At scale 1 a picker 470 wide gives 205; the
  // editor, 500 wide, gives 176 and so leaves more height for its colours. The next line lowers D
  // to the height that is left, and the last one keeps it from going negative on a low screen.
  float D = editor ? (W - SX(60)) / 2.5f : (W - SX(60)) / 2;
  D = std::min(D, H - (SY(40) + rows * SY(35) + SY(80) + h + SY(40)));
  D = std::max(D, 0.0f);

  shpBackground.SetBounds(0, 0, W, H);
  sprBackdrop.SetPosition(0, 0);
  sprBackdrop.SetSize(screenW, screenH);

  // Target bar and previews.
  if (GetTargetCount() >= 2) {
    // At most half the width: the bar ends left of the middle and the previews start right of it.
    const float barW = std::min(pTargetBar->MeasureItemsWidth(W - SX(40), SY(60)), W / 2);
    pTargetBar->SetSize(barW, SY(60));
    pTargetBar->SetPosition(std::max(0.0f, W / 2 - SX(10) - barW), y0 + SY(10));
  }
  const float previewLeft = GetTargetCount() >= 2
                                ? W / 2 + SX(10)
                                : (W - (vTargets.empty() ? 0 : vTargets.front().size.x)) / 2;
  for (Target& target : vTargets) {
    if (!target.sprite) continue;
    // The target's own position is an offset, so previews that overlap, like the editor's shadow,
    // fill and frame, keep their arrangement wherever the area falls.
    target.sprite->SetPosition(previewLeft + target.position.x, y0 + target.position.y);
    target.sprite->SetSize(target.size.x, target.size.y);
    if (target.sprite->IsTextSingleline()) target.sprite->SetTextHeight(target.size.y);
  }

  const float y1 = y0 + SY(30) + SY(80);
  sprWheel.SetPosition(W / 2 - SX(10) - D, y1);
  sprWheel.SetSize(D, D);
  // The three layers must cover each other exactly, or the shades would not line up with the base;
  // GetSquareScreenRect relies on this too.
  for (RSprite* sprite : {&sprShadeBase, &sprWhiteOverlay, &sprBlackOverlay}) {
    sprite->SetPosition(W / 2 + SX(10), y1);
    sprite->SetSize(D, D);
  }
  const float markerSide = SY(24);
  sprHueMarker.SetSize(markerSide, markerSide);
  sprShadeMarker.SetSize(markerSide, markerSide);

  // The hex entry stays hidden; it is placed on the ring all the same.
  pHexEntry->SetSize(D / 2, SY(35) * 2 / 3);
  pHexEntry->SetPosition(W / 2 - SX(10) - D / 2 - D / 4, y1 + D / 2 - SY(35) / 3);

  // Option boxes.
  float y = y1 + D + SY(5) + 2;
  if (!vOptionBoxes.empty()) {
    const float textHeight = vOptionBoxes.front()->GetTextHeight();
    float x = SX(8);
    float rowTop = SY(8);
    float rowHeight = 0;
    for (RGUICheckBox* box : vOptionBoxes) {
      box->SetTextHeight(textHeight);
      box->SetHeight(textHeight);
      box->FitToContent();
      const float bw = std::max(box->GetPreferredWidth(), box->iWidth);
      box->SetSize(bw, textHeight);
      // Wraps a box that would pass the right margin. With W 470 and boxes 200 wide, two fit at 8
      // and 224, and a third at 440 would pass 454. The test on x keeps an over-wide first box
      // from leaving an empty row.
      if (x > SX(8) && x + bw > W - SX(16)) {
        x = SX(8);
        rowTop += rowHeight + SY(8);
        rowHeight = 0;
      }
      box->SetPosition(x, rowTop);
      x += bw + SX(16);
      rowHeight = std::max(rowHeight, textHeight);
    }
    pOptionPanel->SetPosition(0, y);
    pOptionPanel->SetSize(W, rowTop + rowHeight + SY(8));
    y += pOptionPanel->iHeight;
  }

  LayOutPresetList(y, true);

  const float buttonW = (W - SX(30)) / 2;
  // The list call has moved y on, so on a low picker the buttons shrink to the remaining height,
  // down to 0.
  const float buttonH = std::max(0.0f, std::min(SY(35), H - y));
  for (RGUIButton* button : {pCancelButton, pOkButton}) {
    button->SetSize(buttonW, buttonH);
  }
  pCancelButton->SetPosition(SX(10), H - SY(10) - buttonH);
  pOkButton->SetPosition(SX(20) + buttonW, H - SY(10) - buttonH);

  if (editor) {
    const float side = SY(60);
    pAddButton->SetSize(side, side);
    pAddButton->SetTextHeight(SY(15));
    const float squareLeft = W / 2 + SX(10);
    const float ringRight = W / 2 - SX(10);
    // The two edges average to W / 2. A button 60 wide thus reaches from 39.6 left of the middle
    // to 20.4 right of it and hangs 20.4 below the ring.
    pAddButton->SetPosition((squareLeft + ringRight) / 2 - 0.66f * side,
                            y1 + D - 0.66f * side);
  }
}

// Arranges the colours in one row that scrolls sideways and moves y past the panel. With nothing
// to list, y stays as it is; with place false, the panel keeps its bounds and only the items are
// arranged.
void RGUIColorPicker::LayOutPresetList(float& y, bool place) {
  if (iMode != 1 && pPresets == nullptr && pTransparentButton == nullptr) return;
  const float g = SY(10);
  const float W = iWidth;
  if (place) {
    pPresetPanel->SetPosition(0, y + g / 2);
    pPresetPanel->SetSize(W, std::max(0.0f, iHeight - y - (3 * g + SY(35))));
  }
  pPresetPanel->SetAllowVerticalScroll(false);
  pPresetPanel->SetAllowHorizontalScroll(true);
  pPresetPanel->SetContentMargins(SX(8), SY(8));
  const float listH = pPresetPanel->iHeight;
  float gap = SX(10);
  float side = SY(40);
  if (iMode == 1) {
    gap = SX(25);
    side = SY(60);
    if (!(side < listH - SY(20))) side = listH - SY(20);
  }
  // On a very low panel the height minus the margin can be zero or negative; the side stays at
  // least 1.
  side = std::max(side, 1.0f);
  const float top = (listH - side) / 2 + (iMode == 1 ? g : 0);
  float x = gap;
  for (int i = 0; i < pPresetPanel->GetChildCount(); ++i) {
    RGUIControl* item = pPresetPanel->GetChild(i);
    // The dragged item is placed by the palette move, so the layout keeps off it.
    if (item == nullptr || item == pMovingItem) continue;
    const float w = item == pTransparentButton ? 3 * side : side;
    item->SetSize(w, side);
    // An item still at 0, 0 has not been placed yet and is put there directly; the others slide,
    // for example to close the gap after a deletion.
    if (item->iWidth == w && item->iRelativeX == 0 && item->iRelativeY == 0) {
      item->SetPosition(x, top);
    } else {
      item->SetRelativeY(top);
      item->AnimateX(x);
    }
    x += w + gap;
  }
  y += listH;
}

void RGUIColorPicker::LayOutPresetPopup() {
  const RRectF screen = GetSavedScreenRect(false);
  const float screenW = screen.right - screen.left;
  const float screenH = screen.bottom - screen.top;
  RRectF anchor = rAnchor;
  const float H = std::min(std::max(SY(50), anchor.bottom - anchor.top), screenH - SY(162));
  // Leaving twice 40.5 free keeps the lower bound of the clamp below from exceeding the upper one,
  // which std::clamp does not allow. The margin also makes room for the half of each round button
  // that sticks out of a row.
  const float W = std::min(std::max(SX(150), anchor.right - anchor.left), screenW - SX(81));
  if (anchor.left - screen.left < SX(40.5f)) anchor.left += SX(40.5f);
  if (anchor.top - screen.top < SY(40.5f)) anchor.top += SY(40.5f);
  float x = std::clamp(anchor.left, screen.left + SX(40.5f), screen.right - SX(40.5f) - W);
  float yTop = std::clamp(anchor.top, screen.top, screen.bottom - H);
  SetSize(W, H);
  SetPosition(x, yTop);

  const float button = SY(81);
  for (RGUIButton* b : {pCloseButton, pMoreButton}) {
    b->SetSize(button, button);
    b->SetIconLimit(SX(30), SY(30));
  }
  pPresetPanel->SetPosition(0, 0);
  pPresetPanel->SetSize(W, H);
  if (H < SY(100)) {
    // In a row the item is two thirds of the height: H 60 gives g 10 and side 40, and the
    // transparent button is 110 wide.
    const float g = H / 6;
    pPresetPanel->SetAllowVerticalScroll(false);
    pPresetPanel->SetAllowHorizontalScroll(true);
    pPresetPanel->SetContentMargins(4 * g, SY(8));
    const float side = H - 2 * g;
    float cx = g;
    for (int i = 0; i < pPresetPanel->GetChildCount(); ++i) {
      RGUIControl* item = pPresetPanel->GetChild(i);
      if (item == nullptr) continue;
      const float w = item == pTransparentButton ? 2 * side + 3 * g : side;
      item->SetSize(w, side);
      item->SetPosition(cx, 0);
      cx += w + g;
    }
    pCloseButton->SetPosition(-button / 2, H / 2 - button / 2);
    pMoreButton->SetPosition(W - button / 2, H / 2 - button / 2);
    // Done once per request, so later layouts leave the user's scrolling alone. The panel is
    // updated first to take in the new items.
    if (bRowScrollPending) {
      pPresetPanel->Update();
      pPresetPanel->SetScrollPositionImmediate(-3 * g, 0);
      bRowScrollPending = false;
    }
  } else {
    const float g = std::min(SY(10), H / 6);
    pPresetPanel->SetAllowVerticalScroll(true);
    pPresetPanel->SetAllowHorizontalScroll(false);
    pPresetPanel->SetContentMargins(g, g);
    const float cell = SY(40);
    const float usable = W - (pPresetPanel->GetVerticalBarThickness() + g);
    const float units = usable / (cell + g);
    const float n = std::floor(units);
    const float f = units - n;
    float s = cell;
    // Stretches or shrinks the cells to fill the width. With cell 40 and gap 10, a usable 260 is
    // 5.2 units, so five cells grow to 42; 295 is 5.9 units, so six cells shrink to 39. If not
    // even one fits, the cell keeps its size and the division by n is avoided.
    if (n > 0) s = f < 0.5f ? cell + f * (cell + g) / n : cell - (1 - f) * (cell + g) / n;
    float cx = g;
    float cy = g;
    for (int i = 0; i < pPresetPanel->GetChildCount(); ++i) {
      RGUIControl* item = pPresetPanel->GetChild(i);
      if (item == nullptr) continue;
      const float w = item == pTransparentButton ? 2 * s + g : s;
      // The test on cx keeps an item wider than the panel from leaving an empty row before it.
      if (cx != g && cx + w > W) {
        cx = g;
        cy += s + g;
      }
      item->SetSize(w, s);
      item->SetPosition(cx, cy);
      cx += w + g;
    }
    pCloseButton->SetPosition(-button * 2 / 3, -button * 3 / 4);
    pMoreButton->SetPosition(W - button / 3, -button * 3 / 4);
  }
}

void RGUIColorPicker::SetPresetPanelShape() {
  const RColorRGBA back = pPresetPanel->GetBackgroundColor();
  const RColorRGBA white(255, 255, 255, 255);
  if (bPresetMode) {
    // Dark means a channel sum below 256: {80, 80, 80} gives 240 and a cyan shadow, {90, 90, 90}
    // gives 270 and a black one.
    const bool dark = back.r + back.g + back.b < 256;
    const RColorRGBA shadow = dark ? RColorRGBA(0, 255, 255, 200) : RColorRGBA(0, 0, 0, 200);
    pPresetPanel->SetBackShape(5, back, back, shadow, white, true, SX(8), 0, 0, SX(10), 0);
  } else {
    pPresetPanel->SetBackShape(4, back, back, RColorRGBA(0, 0, 0, 200), white, false, SX(4), 0,
                               0, SX(10), 0);
  }
}
