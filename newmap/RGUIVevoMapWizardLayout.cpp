// The wizard's layout, skin, drawing and per-frame tick.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "newmap/RNewMapLayout.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RNewMapLayout;

namespace {

// Frame, icon and caption share one color, so they match whichever fill is passed.
void RoundButton(RGUIButton* button, const RColorRGBA& fill, float corner) {
  const RColorRGBA frame = Skin(8);
  button->SetShape(5, fill, frame, fill, fill, false, DpiScaleX(2), corner, 0, 0, 0);
  button->SetIconColor(frame);
  button->SetTextColor(frame);
}

// One shared text height for a row of radios: the largest that lets every
// caption fit its width, at most 28.
void FitRadios(RGUIRadioButton* const* radios, int count, float width) {
  // For example, at scale 1 with width 200 and a radio 40 high, the room is 200 - 40 - 10 = 150. A
  // caption 200 wide gives 28 * 150 / 200 = 21, and the whole row gets 21 unless another caption
  // needs less.
  const float full = DpiScaleY(28);
  float height = full;
  for (int i = 0; i < count; ++i) {
    // Measured at full height because an earlier pass may have left a smaller one, which would
    // spoil the ratio below.
    radios[i]->SetTextHeight(full);
    // The floor of 1 keeps the resulting height above zero in a very narrow window.
    const float room = std::max(1.0f, width - radios[i]->iHeight - DpiScaleX(10));
    const float text = radios[i]->GetTextWidth(0);
    if (text > room) height = std::min(height, full * room / text);
  }
  for (int i = 0; i < count; ++i) radios[i]->SetTextHeight(height);
}

}  // namespace

// Asks the theme of the map in the preview, not iSelectedTheme, so the answer follows the document
// shown.
bool RGUIVevoMapWizard::PaletteChoiceAllowed() const {
  return FindThemeStyle(pPreview->mapTheme).bAllowPaletteChoice;
}

// Places the shared frame and then the contents of the current page only. The other page is laid
// out when Tick notices the tab change.
void RGUIVevoMapWizard::Update() {
  const float W = iWidth;
  const float H = iHeight;
  const int tab = pPages->GetCurrentPageIndex() == 1 ? 1 : 0;
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(W, H);
  const float bar = DpiScaleY(50);
  Place(pTabBar, 0, 0, W, bar);
  Place(pPages, 0, bar, W, H - bar);
  Place(pNewPage, 0, 0, W, H - bar);
  Place(pTemplatesPage, 0, 0, W, H - bar);
  if (tab == 1)
    LayOutTemplatesPage(W, H - bar);
  else
    LayOutNewPage(W, H - bar);
  // Tick compares these records with the current state and invalidates the wizard when one
  // differs, so they must be written on each pass.
  fLastWidth[tab] = W;
  fLastHeight[tab] = H;
  iLastTab = tab;
  iLastLaidOutStep = iStep;
  RGUIControl::Update();
}

void RGUIVevoMapWizard::LayOutTemplatesPage(float W, float H) {
  const float row = DpiScaleY(50);
  // The 70 is a row of 50 with a gap of 10 above and below it.
  Place(pGallery, 0, 0, W, H - DpiScaleY(70));
  // Half the width less 30 leaves a margin of 20 and half of the gap between the buttons. At W =
  // 400 and scale 1 they span 20 to 190 and 210 to 380.
  const float bw = std::min(W / 2 - DpiScaleX(30), DpiScaleX(250));
  const float y = H - DpiScaleY(10) - row;
  Place(pGalleryCancel, DpiScaleX(20), y, bw, row);
  Place(pGalleryCreate, W - DpiScaleX(20) - bw, y, bw, row);
}

// Works inwards: title at the top, buttons and options from the bottom up, then the list and
// preview in what remains. Visibility is set again on each pass, so a change of step or theme
// needs no other code to show or hide these parts.
void RGUIVevoMapWizard::LayOutNewPage(float W, float H) {
  const float m = DpiScaleX(10);
  const float row = DpiScaleY(50);
  const bool portrait = H > W;
  const bool step1 = iStep == 1;
  // Always true on step 0, where the list holds layouts. On step 1 a theme can rule out a palette
  // choice, and the list and color radios are then hidden.
  const bool palettes = !step1 || PaletteChoiceAllowed();

  ShowIf(pTitle, !step1);
  ShowIf(pThemeButton, step1);
  ShowIf(pDirectionGroup, !step1);
  // A hidden group's checked radio would still show its mark.
  for (RGUIRadioButton* radio : pDirectionRadios) ShowIf(radio, !step1);
  for (RGUIRadioButton* radio : {pBranchColors, pLevelColors, pTargetLine, pOriginLine})
    ShowIf(radio, step1 && palettes);
  ShowIf(pColorTypeGroup, step1 && palettes);
  ShowIf(pLineColorGroup, step1 && palettes);
  ShowIf(pChoiceList, palettes);
  ShowIf(pBlankMap, step1);
  ShowIf(pSkipButton, !step1);
  ShowIf(pBaseCopy, false);

  const float titleH = DpiScaleY(40);
  // Title and theme button share this place; the step decides which one is shown.
  Place(pTitle, m, m, W - 2 * m, titleH);
  Place(pThemeButton, m, m, std::min(W - 2 * m, DpiScaleX(320)), titleH);

  // The bottom row and, above it, the option row(s).
  const float bottomY = H - m - row;
  const float optionRow = DpiScaleY(40);
  // Step 0 needs two rows for six directions, step 1 a single row. With H = 650 at scale 1 the
  // buttons start at 590 and the options at 500 or 540.
  const float optionsH = step1 ? optionRow : 2 * optionRow;
  const float optionsY = bottomY - m - optionsH;
  const float bw = std::min((W - 4 * m) / 3, DpiScaleX(250));
  Place(pLeftButton, m, bottomY, bw, row);
  Place(pSkipButton, (W - bw) / 2, bottomY, bw, row);
  Place(pRightButton, W - m - bw, bottomY, bw, row);

  if (!step1) {
    Place(pDirectionGroup, m, optionsY, W - 2 * m, optionsH);
    const float cw = (W - 2 * m) / 3;
    // Three columns by two rows, relative to the group: radio 4 goes to column 1, row 1.
    for (int i = 0; i < 6; ++i) Place(pDirectionRadios[i], (i % 3) * cw, (i / 3) * optionRow, cw, optionRow);
    FitRadios(pDirectionRadios, 6, cw);
  } else {
    // The row is four radio widths, the box and three margins. At W = 1000 and scale 1 the box is
    // 220 and q is 187.5, so the groups span 10 to 385 and 385 to 760 and the box 770 to 990.
    const float blankW = std::min(DpiScaleX(220), W / 4);
    const float q = (W - 3 * m - blankW) / 4;
    Place(pColorTypeGroup, m, optionsY, 2 * q, optionRow);
    Place(pLineColorGroup, m + 2 * q, optionsY, 2 * q, optionRow);
    Place(pBranchColors, 0, 0, q, optionRow);
    Place(pLevelColors, q, 0, q, optionRow);
    Place(pTargetLine, 0, 0, q, optionRow);
    Place(pOriginLine, q, 0, q, optionRow);
    RGUIRadioButton* const four[4] = {pBranchColors, pLevelColors, pTargetLine, pOriginLine};
    // Fitted together although they sit in two groups, so the four captions get the same height.
    FitRadios(four, 4, q);
    Place(pBlankMap, W - m - blankW, optionsY, blankW, optionRow);
  }

  // The list and the preview share the space between title and options.
  const float top = m + titleH + m;
  const float bottom = optionsY - m;
  const float captionH = DpiScaleY(24);
  // These start as the whole free area, which the preview keeps when there is no list.
  float px = m;
  float py = top;
  float pw = W - 2 * m;
  float ph = bottom - top;
  if (palettes) {
    if (portrait) {
      const float lh = (bottom - top) * 0.5f;
      Place(pChoiceList, m, top, W - 2 * m, lh);
      py = top + lh + m;
      ph = bottom - py;
    } else {
      // The list takes 45 percent of the width left after three margins. At W = 1000 and scale 1
      // that is 436.5, and the preview starts at 456.5 with a width of 533.5.
      const float lw = (W - 3 * m) * 0.45f;
      Place(pChoiceList, m, top, lw, bottom - top);
      px = 2 * m + lw;
      pw = W - m - px;
    }
  }
  Place(pPreviewCaption, px, py, pw, captionH);
  Place(pPreview, px, py + captionH, pw, ph - captionH);
  // Must follow the placing of the list, whose width sets the item sizes.
  LayOutChoiceItems();
}

void RGUIVevoMapWizard::LayOutChoiceItems() {
  // The loading task may still be adding items. Tick places them once the busy state has ended.
  if (bBusy) return;
  const float m = DpiScaleX(10);
  const float listW = pChoiceList->iWidth;
  const bool portrait = pNewPage->iHeight > pNewPage->iWidth;
  const std::vector<RGUIControl*> items = GetChoiceItems();
  for (size_t i = 0; i < items.size(); ++i) {
    // Three columns on step 0 and in portrait, otherwise one: item 4 goes to column 1, row 1, or
    // to row 4 of the single column.
    const int col = iStep == 0 || portrait ? static_cast<int>(i % 3) : 0;
    const int rowIndex = iStep == 0 || portrait ? static_cast<int>(i / 3) : static_cast<int>(i);
    if (iStep == 0) {
      // Three squares and four margins fill the list. A width of 400 at scale 1 gives sides of
      // 120, and the last square ends at 390.
      const float side = (listW - 4 * m) / 3;
      Place(items[i], m + col * (side + m), m + rowIndex * (side + m), side, side);
      if (RGUIVevoMapEditor* editor = ItemEditor(items[i]))
        if (editor->GetCanvas()) editor->GetCanvas()->RequestZoomToFit(true);
    } else {
      const float h = DpiScaleY(60);
      const float w = portrait ? (listW - 5 * m) / 3 : listW - 5 * m;
      Place(items[i], m + col * (w + m), m + rowIndex * (h + m), w, h);
    }
  }
  // The items have moved, so the panel must work out its own layout again.
  pChoiceList->InvalidateLayout();
}

void RGUIVevoMapWizard::ApplySkin() {
  if (bLoadedFromXml) return;
  // Runs first so that the colors set below replace what the children receive here.
  ApplySkinToChildren();
  sprBackground.cDiffuse = Skin(1);
  pTabBar->SetBackgroundColor(Skin(4));
  pTabBar->SetTextColor(Skin(11));
  pNewPage->SetBackgroundColor(Skin(1));
  for (RGUIPanel* group : {pColorTypeGroup, pLineColorGroup, pDirectionGroup})
    group->SetBackgroundColor(Skin(1));
  pTemplatesPage->SetBackgroundColor(Skin(4));
  pChoiceList->SetBackgroundColor(Skin(3));
  if (RGUIPanel* canvas = pPreview->GetCanvas()) canvas->SetBackgroundColor(Skin(2));
  for (RGUIStaticText* text : {pTitle, pPreviewCaption}) text->SetTextColor(Skin(8));
  for (RGUIRadioButton* radio : {pBranchColors, pLevelColors, pTargetLine, pOriginLine})
    radio->SetTextColor(Skin(8));
  for (RGUIRadioButton* radio : pDirectionRadios) radio->SetTextColor(Skin(8));
  pBlankMap->SetTextColor(Skin(8));
  for (RGUIButton* button : {pGalleryCancel, pLeftButton, pSkipButton})
    RoundButton(button, Skin(1), 49.5f);
  for (RGUIButton* button : {pGalleryCreate, pRightButton}) RoundButton(button, Skin(6), 49.5f);
  RoundButton(pThemeButton, Skin(2), 10);
  Invalidate();
}

void RGUIVevoMapWizard::Draw(RRectF& rect, float scale) {
  if (!bShown || !bVisible) return;
  const RRectF saved = rect;
  RRectF own;
  own.left = rect.left + iRelativeX / scale;
  own.top = rect.top + iRelativeY / scale;
  own.right = own.left + iWidth / scale;
  own.bottom = own.top + iHeight / scale;
  DrawDropShadow(own, scale);
  sprBackground.UpdateAlpha();
  sprBackground.Draw(own, scale);
  // Draw takes the rectangle by reference and may change it, so the pages and the tab bar each
  // start from a fresh copy. The caller's rectangle is put back at the end.
  RRectF r = own;
  pPages->Draw(r, scale);
  r = own;
  pTabBar->Draw(r, scale);
  rect = saved;
}

void RGUIVevoMapWizard::SetFade(bool fade) {
  // The background is a plain sprite member, not a child control, so it has to be told separately.
  sprBackground.SetFade(fade);
  RGUIControl::SetFade(fade);
}

bool RGUIVevoMapWizard::Tick() {
  ++iTicks;
  const bool result = RGUIControl::Tick();
  if (bVisible) TickChildren();
  // Comes before the bShown test because a template map may still be waiting for its save after
  // the wizard has closed.
  TickPendingTemplateSave();
  if (!bShown) return result;
  // A finished task's items arrive between frames: lay them out once.
  const int tab = pPages->GetCurrentPageIndex() == 1 ? 1 : 0;
  if (tab != iLastTab || fLastWidth[tab] != iWidth || fLastHeight[tab] != iHeight ||
      iLastLaidOutStep != iStep)
    Invalidate();
  if (!bBusy) {
    TickPreviewEffects();
    const std::vector<RGUIControl*> items = GetChoiceItems();
    // New items have no width until they are placed, so one without a width triggers a layout of
    // the list. Once placed they no longer cause it.
    bool unplaced = false;
    for (RGUIControl* item : items)
      if (item->iWidth <= 0) unplaced = true;
    if (unplaced) LayOutChoiceItems();
  }
  return result;
}
