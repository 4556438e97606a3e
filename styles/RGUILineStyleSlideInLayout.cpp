// The panel's height, rows and columns, drawing, skin and texts; the style
// menu and the colour picker it opens.
#include <algorithm>
#include <string>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSprite.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUILineStyleSlideIn.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

constexpr float kMargin = 10;
constexpr float kRow = 35;
constexpr float kWideScreen = 800;
constexpr RColorRGBA kBlack{0, 0, 0, 255};
constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kDarkTint{20, 20, 20, 255};
constexpr const char16_t* kDropDownIcon = u"Icons/Simple/64x64/LeftDoubleArrow?Rotate=270";

// The menu's order: style 6 is not offered, and narrow dashes come before
// wide ones.
constexpr int kMenuStyles[9] = {0, 1, 2, 4, 3, 5, 7, 8, 9};

std::u16string Tr(const char16_t* text, const char16_t* context = u"") {
  return RLang::GetInstance().Translate(text, context);
}

bool IsLandscape() { return GetScreenWidth() > GetScreenHeight(); }

// The grid of the layout pass: columns of equal width, rows of one height,
// gaps of m around and between.
struct Grid {
  float m = 0;
  float mx = 0;
  float row = 0;
  float column = 0;
  float Left(float c) const { return mx + c * (column + mx); }
  float Top(int r) const { return m + r * (row + m); }
  float Span(float cells) const { return cells * column + (cells - 1) * mx; }
};

void Place(RGUIControl* control, float x, float y, float w, float h) {
  if (!control) return;
  control->SetPosition(x, y);
  control->SetSize(std::max(w, 0.0f), std::max(h, 0.0f));
}

void PlaceCell(const Grid& g, RGUIControl* control, float column, int row, float cells = 1) {
  Place(control, g.Left(column), g.Top(row), g.Span(cells), g.row);
}

// A tool bar at its preferred width up to its cell, centred in it.
void PlaceBar(const Grid& g, RGUIToolBar* bar, float column, int row, float cells = 1) {
  const float cell = g.Span(cells);
  const float preferred = bar->MeasureItemsWidth(cell, g.row);
  const float w = preferred > 0 ? std::min(preferred, cell) : cell;
  Place(bar, g.Left(column) + (cell - w) / 2, g.Top(row), w, g.row);
}

// Cancel and Done sharing one cell, half and half.
void PlacePair(const Grid& g, RGUIControl* cancel, RGUIControl* done, float column, int row) {
  const float half = (g.column - g.mx / 2) / 2;
  Place(cancel, g.Left(column), g.Top(row), half, g.row);
  Place(done, g.Left(column) + half + g.mx / 2, g.Top(row), half, g.row);
}

}  // namespace

float RGUILineStyleSlideIn::SX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUILineStyleSlideIn::SY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// ---------------------------------------------------------------------------
// Docking and layout.

float RGUILineStyleSlideIn::GetDockHeight() const {
  const float m = SY(kMargin);
  const float row = SY(kRow);
  const bool wide = GetScreenWidth() >= SX(kWideScreen);
  if (IsMultiLine()) return wide ? 3 * m + 2 * row : 6 * m + 5 * row;
  if (wide) return 4 * m + 3 * row;
  return IsLandscape() ? 5 * m + 4 * row : 7 * m + 6 * row;
}

int RGUILineStyleSlideIn::ColumnCount() const {
  if (iWidth >= SX(kWideScreen)) return 4;
  if (IsMultiLine()) return 2;
  return IsLandscape() ? 3 : 2;
}

void RGUILineStyleSlideIn::LayOutParts() {
  const bool single = !IsMultiLine();
  for (RGUIControl* part :
       std::initializer_list<RGUIControl*>{pTypeBar, pStyleButton, pWidthSlider, pColorButton,
                                           pOriginEndBar, pTargetEndBar, pCancelButton,
                                           pDoneButton})
    part->SetVisible(true);
  for (RGUICheckBox* box : {pSiblingsBox, pSubLinesBox, pDefaultBox}) box->SetVisible(single);
  if (single)
    LayOutOneLine(ColumnCount());
  else
    LayOutSeveralLines(ColumnCount());
}

void RGUILineStyleSlideIn::LayOutOneLine(int columns) {
  Grid g;
  g.m = SY(kMargin);
  g.mx = SX(kMargin);
  g.row = SY(kRow);
  g.column = (iWidth - (columns + 1) * g.mx) / columns;
  if (columns == 4) {
    PlaceBar(g, pTypeBar, 0, 0);
    PlaceCell(g, pStyleButton, 1, 0);
    PlaceCell(g, pWidthSlider, 2, 0);
    PlaceCell(g, pColorButton, 3, 0);
    PlaceBar(g, pOriginEndBar, 0, 1, 2);
    PlaceCell(g, pSiblingsBox, 2, 1);
    PlaceCell(g, pSubLinesBox, 3, 1);
    PlaceBar(g, pTargetEndBar, 0, 2, 2);
    PlaceCell(g, pDefaultBox, 2, 2);
    PlacePair(g, pCancelButton, pDoneButton, 3, 2);
  } else if (columns == 3) {
    PlaceBar(g, pTypeBar, 0, 0);
    PlaceCell(g, pStyleButton, 1, 0);
    PlaceCell(g, pWidthSlider, 2, 0);
    PlaceCell(g, pColorButton, 0, 1);
    PlaceCell(g, pSiblingsBox, 1, 1);
    PlaceCell(g, pSubLinesBox, 2, 1);
    // One and a half cells each: the second starts half a gap past the
    // middle cell's centre.
    const float span = (3 * g.column + g.mx) / 2;
    const float originW = std::min(span, pOriginEndBar->MeasureItemsWidth(span, g.row));
    Place(pOriginEndBar, g.mx + (span - originW) / 2, g.Top(2), originW, g.row);
    const float targetW = std::min(span, pTargetEndBar->MeasureItemsWidth(span, g.row));
    Place(pTargetEndBar, 2 * g.mx + span + (span - targetW) / 2, g.Top(2), targetW, g.row);
    PlaceCell(g, pDefaultBox, 0, 3);
    PlaceCell(g, pCancelButton, 1, 3);
    PlaceCell(g, pDoneButton, 2, 3);
  } else {
    PlaceBar(g, pTypeBar, 0, 0);
    PlaceCell(g, pStyleButton, 1, 0);
    PlaceCell(g, pWidthSlider, 0, 1);
    PlaceCell(g, pColorButton, 1, 1);
    PlaceBar(g, pOriginEndBar, 0, 2, 2);
    PlaceBar(g, pTargetEndBar, 0, 3, 2);
    PlaceCell(g, pSiblingsBox, 0, 4);
    PlaceCell(g, pSubLinesBox, 1, 4);
    PlaceCell(g, pDefaultBox, 0, 5);
    PlacePair(g, pCancelButton, pDoneButton, 1, 5);
  }
}

void RGUILineStyleSlideIn::LayOutSeveralLines(int columns) {
  Grid g;
  g.m = SY(kMargin);
  g.mx = SX(kMargin);
  g.row = SY(kRow);
  g.column = (iWidth - (columns + 1) * g.mx) / columns;
  if (columns == 4) {
    PlaceBar(g, pTypeBar, 0, 0);
    PlaceCell(g, pStyleButton, 1, 0);
    PlaceCell(g, pWidthSlider, 2, 0);
    PlaceCell(g, pColorButton, 3, 0);
    // Eight end shapes do not fit one cell: the two bars take one and a
    // half cells each and Cancel and Done share the last.
    PlaceBar(g, pOriginEndBar, 0, 1, 1.5f);
    PlaceBar(g, pTargetEndBar, 1.5f, 1, 1.5f);
    PlacePair(g, pCancelButton, pDoneButton, 3, 1);
  } else {
    PlaceBar(g, pTypeBar, 0, 0);
    PlaceCell(g, pStyleButton, 1, 0);
    PlaceCell(g, pWidthSlider, 0, 1);
    PlaceCell(g, pColorButton, 1, 1);
    PlaceBar(g, pOriginEndBar, 0, 2, 2);
    PlaceBar(g, pTargetEndBar, 0, 3, 2);
    PlaceCell(g, pCancelButton, 0, 4);
    PlaceCell(g, pDoneButton, 1, 4);
  }
}

void RGUILineStyleSlideIn::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIStyleSlideIn::Draw(rect, scale);
}

// ---------------------------------------------------------------------------
// Texts and skin.

void RGUILineStyleSlideIn::UpdateTexts() {
  pSiblingsBox->SetText(Tr(u"Apply to Siblings").c_str());
  pSubLinesBox->SetText(Tr(u"Apply To Sub-Lines").c_str());
  pDefaultBox->SetText(Tr(u"Set as Default").c_str());
  pColorButton->SetText(Tr(u"Line Color").c_str());
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pDoneButton->SetText(Tr(u"Done").c_str());
}

void RGUILineStyleSlideIn::RecolorParts() {
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA back = skin.GetColor(0);
  const RColorRGBA fill = skin.GetColor(1);
  const RColorRGBA text = skin.GetColor(7);
  // The style images are drawn dark and a tint only darkens them: on a
  // dark skin the button takes a white back, as the tool bars do.
  const bool darkFill = fill.r + fill.g + fill.b < 385;
  const RColorRGBA styleBack = darkFill ? kWhite : fill;
  const RColorRGBA styleText = darkFill ? kDarkTint : text;
  pStyleButton->SetTextColor(styleText);
  pStyleButton->SetIconColor(darkFill ? kWhite : text);
  pStyleButton->SetStateIcon(kDropDownIcon, styleText);
  pStyleButton->SetShape(5, styleBack, styleBack, kBlack, styleBack, true, SX(4), SX(10), 0, 0,
                         0);
  for (RGUICheckBox* box : {pSiblingsBox, pSubLinesBox, pDefaultBox}) {
    box->SetTextColor(text);
    box->SetColor(text);
  }
  for (RGUIButton* button : {pCancelButton, pDoneButton}) {
    button->SetTextColor(text);
    button->SetIconColor(text);
    button->SetShape(5, fill, fill, kBlack, fill, true, 2, 10, 0, 0, 0);
  }
  // The line images are drawn dark: their bars stay white in every skin,
  // and the images keep their own colours (a text-coloured tint would fill
  // the hollow ends in a light skin).
  for (RGUIToolBar* bar : {pTypeBar, pOriginEndBar, pTargetEndBar}) {
    bar->SetBackgroundColor(kWhite);
    bar->SetColor(kWhite);
    bar->SetIconColor(kWhite);
  }
  SetBackgroundColor(back);
}

// ---------------------------------------------------------------------------
// The style menu and the colour picker.

void RGUILineStyleSlideIn::ShowStyleMenu() {
  auto* menu = new RGUIContextMenu(bUseDPI);
  for (int style : kMenuStyles)
    menu->AddItem(StyleImage(style), u"", kFirstStyleId - style, this, true, u"");
  menu->SetTextHeight(SY(20));
  menu->ShowEx(pStyleButton, true, 0, 0, nullptr, this, SX(230), false,
               RGUIColorManager::GetInstance().GetColor(2), false, true, false, false, true,
               false);
}

void RGUILineStyleSlideIn::ShowColorPicker() {
  if (RGUIColorPicker* old = GetColorPicker()) {
    old->Close();
    old->DeleteLater();
  }
  auto* picker = new RGUIColorPicker(bUseDPI);
  pColorPicker = picker;
  auto* preview = new RSprite();
  preview->SetAnimationGroup(u"GUI/Misc");
  preview->SetAnimation(u"WhitePixel");
  preview->cDiffuse = cLineColor;
  preview->SetAlpha(cLineColor.a);
  picker->AddColorTarget(u"Icons/Simple/64x64/Text", Tr(u"Color", u"ToolBars"), preview,
                         SX(-3), SY(25), SX(380), SY(60), cLineColor, true);
  picker->Show(kColorPickedId, kColorClosedId, this, Tr(u"Line Color"), nullptr, false, false,
               pColorButton->GetTargetScreenRect(true, false));
}
