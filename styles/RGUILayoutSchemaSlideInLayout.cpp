// The layout schema panel's docking height, the placement of its parts and
// their colours.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "styles/RGUILayoutSchemaSlideIn.h"

namespace {

// Compares the saved screen size, not the panel's; a square screen counts as landscape.
bool ScreenIsPortrait() { return GetSavedScreenHeight() > GetSavedScreenWidth(); }

// One text height for a row of radios: the smallest at which every label
// fits, at most 28.
void ShareTextHeight(RGUIRadioButton* const* radios, int count) {
  // Takes two passes because the smallest height is known only after the last label was measured:
  // labels fitting at 28, 22 and 25 all end up at 22. Call it after the radios have their sizes,
  // as the fit depends on them.
  float height = 28;
  for (int i = 0; i < count; ++i) {
    radios[i]->SetTextHeight(28);
    height = std::min(height, radios[i]->FitLabelHeight(28));
  }
  for (int i = 0; i < count; ++i) radios[i]->SetTextHeight(height);
}

}  // namespace

// Has to add up to the rows LayOutParts places, margins included. Unscaled, a wide screen needs 4
// * 10 + 2 * 20 + 100 = 180, a narrow portrait one 240 with four rows, and a narrow landscape one
// 210 with three. The width is tested first, so a wide portrait screen gets the lowest panel.
float RGUILayoutSchemaSlideIn::GetDockHeight() const {
  const float m = DpiScaleY(10);
  const float row = DpiScaleY(20);
  const float strip = DpiScaleY(100);
  if (GetSavedScreenWidth() >= DpiScaleX(800)) return 4 * m + 2 * row + strip;
  if (ScreenIsPortrait()) return 6 * m + 4 * row + strip;
  return 5 * m + 3 * row + strip;
}

void RGUILayoutSchemaSlideIn::LayOutParts() {
  const float W = iWidth;
  const float mx = DpiScaleX(10);
  const float my = DpiScaleY(10);
  const float row = DpiScaleY(20);
  const float stripH = DpiScaleY(100);
  const bool wide = W >= DpiScaleX(800);

  // The strip of previews, scrolled sideways only.
  const float stripW = std::max(0.0f, W - 2 * mx);
  pPreviewStrip->SetPosition(mx, my);
  pPreviewStrip->SetSize(stripW, stripH);
  pPreviewStrip->SetAllowVerticalScroll(false);
  pPreviewStrip->SetAllowHorizontalScroll(true);
  bStripLaidOut = true;
  const RGUIScrollBarV* bar = pPreviewStrip->GetHBar();
  const float barThickness = bar ? bar->GetThickness() : 0;
  // Leaves room for three items, their gaps and the edge of what follows. With W = 340 and a
  // margin of 10 the strip is 320 wide and an item 90; the items start at 10, 110 and 210, and a
  // fourth at 310. From a strip width of 350 on, the limit of 100 applies.
  const float itemW = std::min((stripW - 5 * mx) / 3, DpiScaleX(100));
  // The scroll bar's thickness is taken off so that the items end above it.
  const float itemH = std::max(0.0f, stripH - barThickness);
  float x = mx;
  for (RGUIContentButton* item : GetPreviewItems()) {
    item->SetPosition(x, 0);
    item->SetSize(itemW, itemH);
    x += itemW + mx;
  }
  // The strip takes in the new item places before the scroll below, which works from them.
  pPreviewStrip->InvalidateLayout();
  pPreviewStrip->Update();
  if (pSelectedPreview && IsControlAlive(pSelectedPreview, RGUIContentButton::kType))
    pPreviewStrip->ScrollToControl(pSelectedPreview, 0, mx, 0, mx, true, false, false, false,
                                   false, 0, false, false);

  // The directions: one row of six, or two of three on a portrait screen.
  float y = my + stripH + my;
  // A wide panel keeps one row even on a portrait screen, matching the order of the tests in
  // GetDockHeight.
  const bool oneRow = wide || !ScreenIsPortrait();
  const float dirH = oneRow ? row : 2 * row + my;
  pDirectionPanel->SetPosition(0, y);
  pDirectionPanel->SetSize(W, dirH);
  const float radioW = oneRow ? (W - 7 * mx) / 6 : (W - 4 * mx) / 3;
  for (int i = 0; i < 6; ++i) {
    const int column = oneRow ? i : i % 3;
    const int line = oneRow ? 0 : i / 3;
    pDirectionRadios[i]->SetPosition(mx + static_cast<float>(column) * (radioW + mx),
                                     static_cast<float>(line) * (row + my));
    pDirectionRadios[i]->SetSize(std::max(0.0f, radioW), row);
  }
  ShareTextHeight(pDirectionRadios, 6);
  y += dirH + my;

  // The scope, then the two buttons; a wide panel has them in one row.
  const float scopeW = wide ? (W - mx) / 2 : W;
  pScopePanel->SetPosition(0, y);
  pScopePanel->SetSize(scopeW, row);
  const float scopeRadioW = std::max(0.0f, (scopeW - 3 * mx) / 2);
  pScopeAll->SetPosition(mx, 0);
  pScopeAll->SetSize(scopeRadioW, row);
  pScopeImmediate->SetPosition(2 * mx + scopeRadioW, 0);
  pScopeImmediate->SetSize(scopeRadioW, row);
  RGUIRadioButton* scopes[2] = {pScopeAll, pScopeImmediate};
  ShareTextHeight(scopes, 2);

  // In a wide panel y is left alone, so the buttons share the scope's row. For W = 800 the scope
  // takes 395 and the buttons 405, each 187.5 wide; OK starts at 602.5 and ends at 790, one margin
  // from the edge.
  float buttonsX = 0;
  float buttonsW = W;
  if (wide) {
    buttonsX = scopeW;
    buttonsW = W - scopeW;
  } else {
    y += row + my;
  }
  const float buttonW = std::max(0.0f, (buttonsW - 3 * mx) / 2);
  pCancelButton->SetPosition(buttonsX + mx, y);
  pCancelButton->SetSize(buttonW, row);
  pOkButton->SetPosition(buttonsX + 2 * mx + buttonW, y);
  pOkButton->SetSize(buttonW, row);
}

void RGUILayoutSchemaSlideIn::RecolorParts() {
  // The colours are fetched on each call, so running it again takes up a changed skin. The preview
  // canvases are left out, as HighlightLayout sets their backgrounds.
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA back = skin.GetColor(0);
  const RColorRGBA stripBack = skin.GetColor(1);
  const RColorRGBA text = skin.GetColor(7);
  const RColorRGBA okFill = skin.GetColor(5);
  SetBackgroundColor(back);
  pPreviewStrip->SetBackgroundColor(stripBack);
  pDirectionPanel->SetBackgroundColor(back);
  pScopePanel->SetShowBackground(false);
  for (RGUIRadioButton* radio : pDirectionRadios) radio->SetTextColor(text);
  pScopeAll->SetTextColor(text);
  pScopeImmediate->SetTextColor(text);
  const float frame = DpiScaleX(2);
  pCancelButton->SetShape(5, stripBack, text, text, stripBack, false, frame, 49.5f, 0, 0, 0);
  pOkButton->SetShape(5, okFill, text, text, okFill, false, frame, 49.5f, 0, 0, 0);
  for (RGUIButton* button : {pCancelButton, pOkButton}) {
    button->SetTextColor(text);
    button->SetIconColor(text);
  }
}
