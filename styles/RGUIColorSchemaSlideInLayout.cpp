// The colour schema slide-in's parts: building them, the palette strip,
// docking, the layout pass, texts and skin.
#include <algorithm>
#include <cstdlib>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorSchemaSlideIn.h"
#include "styles/RGUIPaletteButton.h"

namespace {

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

// The panel starts hidden and stays so until LayOutParts gives it a place and shows the slide-in's
// direct children.
RGUIPanel* FixedPanel(bool dpi) {
  auto* panel = new RGUIPanel(dpi);
  panel->SetAllowVerticalScroll(false);
  panel->SetAllowHorizontalScroll(false);
  panel->SetVisible(false);
  return panel;
}

// Caption, icon and one of the shape's colours all take the text colour, so they change together
// with the skin. The frame thickness is used as given; a caller must scale it first, as
// RecolorParts does with Sx(2).
void ShapeButton(RGUIButton* button, const RColorRGBA& back, const RColorRGBA& text,
                 float frameThickness) {
  button->SetTextColor(text);
  button->SetIconColor(text);
  button->SetShape(5, back, text, back, back, false, frameThickness, 49.5f, 0, 0, 0);
}

}  // namespace

// Design units become screen units only when the panel uses DPI scaling; otherwise the number
// passes through unchanged. A length must go through here once, since a second pass would scale it
// twice.
float RGUIColorSchemaSlideIn::Sy(float n) const { return bUseDPI ? DpiScaleY(n) : n; }
float RGUIColorSchemaSlideIn::Sx(float n) const { return bUseDPI ? DpiScaleX(n) : n; }

// ---------------------------------------------------------------------------
// Parts.

void RGUIColorSchemaSlideIn::BuildParts() {
  // The order of creation matters: LayOutParts places the radios by their index in their panel,
  // the first on the left and the second on the right. Swapping two radio calls would swap the
  // columns on screen.
  pPaletteStrip = new RGUIPanel(bUseDPI);
  pPaletteStrip->SetAllowVerticalScroll(false);
  pPaletteStrip->SetAllowHorizontalScroll(true);
  // The strip scrolls sideways only, so the wheel is given to the horizontal bar. The bar may be
  // null, here and in LayOutParts.
  if (RGUIScrollBarV* bar = pPaletteStrip->GetHBar()) bar->SetWheelEnabled(true);
  AddChild(pPaletteStrip);

  const auto radio = [this](RGUIPanel* group, int id, bool checked) {
    auto* button = new RGUIRadioButton(id, this, bUseDPI);
    button->SetCurrentResource(u"GUI/RadioButtons/Default");
    button->SetTextHeight(Sy(28));
    if (checked) button->SetChecked(true);
    button->SetVisible(false);
    group->AddChild(button);
    return button;
  };
  pTypePanel = FixedPanel(bUseDPI);
  AddChild(pTypePanel);
  pBranchColors = radio(pTypePanel, kBranchColorsId, true);
  pLevelColors = radio(pTypePanel, kLevelColorsId, false);
  pLinePanel = FixedPanel(bUseDPI);
  AddChild(pLinePanel);
  pTargetLine = radio(pLinePanel, kTargetLineId, true);
  pOriginLine = radio(pLinePanel, kOriginLineId, false);

  const auto button = [this](int id, const char16_t* icon) {
    auto* b = new RGUIButton(id, this, nullptr, bUseDPI);
    b->SetCurrentResource(u"");
    b->SetTextHeight(Sy(20));
    // Beside the caption: the row is too low for an icon above it.
    b->SetIconWithPosition(icon, 1);
    AddChild(b);
    return b;
  };
  pCancelButton = button(kCancelId, u"Icons/Simple/64x64/ThinX");
  pConfirmButton = button(kConfirmId, u"GUI/CheckBoxes/Simple/Checked");

  const auto box = [this](int id) {
    auto* b = new RGUICheckBox(id, this, bUseDPI);
    b->SetTextHeight(Sy(28));
    AddChild(b);
    return b;
  };
  pSkipNodeBox = box(kSkipNodeId);
  pApplyTextBox = box(kApplyTextId);
  ApplySkin();
}

// A card knows its palette only by the list index inside its command id. The lists and the cards
// must therefore be renewed together, or an old card would pick whatever palette has moved to its
// index.
void RGUIColorSchemaSlideIn::BuildPaletteList() {
  ReadAllColorPalettes(vBuiltInPalettes, vBuiltInNames, vUserPalettes, vUserNames);

  pPaletteStrip->RemoveAllChildren();
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pConfirmButton->SetText(Tr(u"Done").c_str());

  auto* add = new RGUIButton(kNewPaletteId, this, nullptr, bUseDPI);
  const RColorRGBA accent = Skin(RSkinColors::kAccentLight);
  add->SetShape(5, accent, accent, {0, 0, 0, 255}, accent, true, Sx(2), Sx(10), 0, 0, 0);
  add->SetText(Tr(u"New Palette").c_str());
  add->SetTextHeight(Sy(25));
  add->AddDropShadow();
  pPaletteStrip->AddChild(add);

  const auto item = [this](const RColorPalette& palette, int command, bool user) {
    // Only a user palette's card carries the edit command; a built-in one passes 0 in its place.
    auto* card = new RGUIContentButton(command, user ? kEditId : 0, this, nullptr, bUseDPI);
    auto* swatches = new RGUIPaletteButton(bUseDPI);
    for (const ColorGroup& group : palette.groups) swatches->AddColor(PaletteSwatchColour(group));
    swatches->SetMargin(Sx(2));
    swatches->SetColor(Skin(RSkinColors::kText));
    card->SetContent(swatches);
    card->bShowHeader = true;
    card->txtHeader->SetText(palette.name);
    card->txtHeader->SetTextColor(Skin(RSkinColors::kText));
    card->fMinLineHeight = Sy(7);
    card->fMaxLineHeight = Sy(18);
    card->fMinHeaderHeight = Sy(28);
    card->SetColor(Skin(RSkinColors::kMenu));
    card->iMargins = static_cast<int>(Sx(2));
    pPaletteStrip->AddChild(card);
  };
  // User palettes come first, straight after the New Palette button. The third one (index 2) sends
  // 2002, the third built-in one 1002. The two ranges stay apart as long as there are no more than
  // 1000 built-in palettes.
  for (size_t i = 0; i < vUserPalettes.size(); ++i)
    item(vUserPalettes[i], kUserBase + static_cast<int>(i), true);
  for (size_t i = 0; i < vBuiltInPalettes.size(); ++i)
    item(vBuiltInPalettes[i], kBuiltInBase + static_cast<int>(i), false);
  // The new cells have no position or size yet; the layout pass requested here gives them both.
  pPaletteStrip->ApplySkin();
  InvalidateLayout();
}

// ---------------------------------------------------------------------------
// Docking and layout.

float RGUIColorSchemaSlideIn::GetDockHeight() const {
  // Must agree with the rows in LayOutParts. From top to bottom that is margin 10, strip 100,
  // margin 10, radios 20, margin 10, boxes 20, margin 10: 180 design units in all.
  return 2 * Sy(20) + Sy(kStripHeight) + 4 * Sy(10);
}

void RGUIColorSchemaSlideIn::LayOutParts() {
  const float m = Sy(10);
  const float W = iWidth;
  // Four equal columns with five margins. At a width of 850 and a margin of 10, c is 200 and the
  // columns start at 10, 220, 430 and 640, with the last ending at 840.
  const float c = (W - 5 * m) / 4;
  const float row = Sy(20);
  const float stripH = Sy(kStripHeight);
  RGUICheckBox* const radios[4] = {pBranchColors, pLevelColors, pTargetLine, pOriginLine};
  RGUICheckBox* const boxes[2] = {pSkipNodeBox, pApplyTextBox};
  if (bNeedsRebuild) {
    // The text heights set earlier came from the scale of that time; a rebuild sets them again
    // from the present one.
    for (RGUICheckBox* r : radios) r->SetTextHeight(Sy(28));
    for (RGUICheckBox* b : boxes) b->SetTextHeight(Sy(28));
    pCancelButton->SetTextHeight(row);
    pConfirmButton->SetTextHeight(row);
  }
  // This reaches direct children only. The radios sit one level deeper, inside the two panels, and
  // were built hidden, so they need the loop that follows.
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->SetVisible(true);
  for (RGUICheckBox* r : radios) r->SetVisible(true);

  pPaletteStrip->SetPosition(m, m);
  pPaletteStrip->SetSize(W - 2 * m, stripH);

  const float y2 = stripH + 2 * m;
  pTypePanel->SetPosition(m, y2);
  pTypePanel->SetSize(2 * c + m, row);
  // Reads the type panel's width, so that panel must be sized first. With the widths above it is
  // 410, which puts this panel at 430, the third column.
  pLinePanel->SetPosition(pTypePanel->iWidth + 2 * m, y2);
  pLinePanel->SetSize(2 * c + m, row);
  for (RGUIPanel* panel : {pTypePanel, pLinePanel}) {
    for (int i = 0; i < panel->GetChildCount() && i < 2; ++i) {
      // Positions are relative to the panel: 0 and c + m, that is 0 and 210 in the example, which
      // is 10 and 220 on the slide-in.
      panel->GetChild(i)->SetPosition(i == 0 ? 0 : c + m, 0);
      panel->GetChild(i)->SetSize(c, row);
    }
  }

  const float y3 = y2 + row + m;
  pSkipNodeBox->SetPosition(m, y3);
  pSkipNodeBox->SetSize(c, row);
  pApplyTextBox->SetPosition(c + 2 * m, y3);
  pApplyTextBox->SetSize(c, row);
  // The buttons are taller than the row, 30 against 20 design units, and start 5 higher, so they
  // stay centred on the line of the check boxes. In the example Cancel runs from 425 to 625 and
  // the confirm button from 635 to 845.
  pCancelButton->SetPosition(2 * c + 3 * m - Sy(5), y3 - Sy(5));
  pCancelButton->SetSize(c, row + m);
  pConfirmButton->SetPosition(3 * c + 4 * m - Sy(5), y3 - Sy(5));
  pConfirmButton->SetSize(c + m, row + m);

  // The four radios read alike: all take the smallest fitted height.
  float smallest = Sy(28);
  for (RGUICheckBox* r : radios) smallest = std::min(smallest, r->FitLabelHeight(Sy(28)));
  for (RGUICheckBox* r : radios) r->SetTextHeight(smallest);
  // Unlike the radios, each box keeps its own fitted height, so the two may differ.
  for (RGUICheckBox* b : boxes) b->FitLabelHeight(Sy(28));

  const float s = Sx(10);
  const float stripW = pPaletteStrip->iWidth;
  // A cell is at most 150 design units wide. In a narrow strip three cells share the width less
  // five gaps: at 400 with gaps of 10 a cell is about 116.7 wide, and the fourth starts at 390, so
  // its edge still shows.
  const float w = std::min((stripW - 5 * s) / 3, Sx(150));
  const RGUIScrollBarV* bar = pPaletteStrip->GetHBar();
  // The bar's thickness is taken off the height so that the cells end above it; without a bar only
  // the two gaps count.
  const float h = stripH - (2 * s + (bar ? bar->GetThickness() : 0.0f));
  for (int i = 0; i < pPaletteStrip->GetChildCount(); ++i) {
    RGUIControl* cell = pPaletteStrip->GetChild(i);
    cell->SetPosition(s + i * (w + s), s);
    cell->SetSize(w, h);
  }
  // The cells were moved from outside the strip, so it has to lay itself out again.
  pPaletteStrip->InvalidateLayout();
}

// ---------------------------------------------------------------------------
// Texts and skin.

void RGUIColorSchemaSlideIn::UpdateTexts() {
  // Covers the fixed parts only. The New Palette caption is translated when BuildPaletteList makes
  // the button, and the card headers show the palettes' own names.
  pBranchColors->SetText(Tr(u"Branch Colors").c_str());
  pLevelColors->SetText(Tr(u"Level Colors").c_str());
  pTargetLine->SetText(Tr(u"Target Line Color").c_str());
  pOriginLine->SetText(Tr(u"Origin Line Color").c_str());
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pConfirmButton->SetText(Tr(u"OK").c_str());
  pSkipNodeBox->SetText(Tr(u"Skip This Node").c_str());
  pApplyTextBox->SetText(Tr(u"Apply Text Color").c_str());
}

// Uses the parts without null checks, so it may run only after BuildParts has made them all. The
// cards are not coloured here; they take their colours from the skin when BuildPaletteList makes
// them.
void RGUIColorSchemaSlideIn::RecolorParts() {
  const RColorRGBA first = Skin(RSkinColors::kBackground);
  const RColorRGBA second = Skin(RSkinColors::kMenu);
  const RColorRGBA third = Skin(RSkinColors::kContent);
  const RColorRGBA sixth = Skin(RSkinColors::kAccentLight);
  const RColorRGBA text = Skin(RSkinColors::kText);
  SetBackgroundColor(first);
  pTypePanel->SetBackgroundColor(first);
  pLinePanel->SetBackgroundColor(first);
  pPaletteStrip->SetBackgroundColor(third);
  // The list mixes radios and check boxes; the casts give its elements the one common type that
  // the loop needs.
  for (RGUICheckBox* b :
       {static_cast<RGUICheckBox*>(pBranchColors), static_cast<RGUICheckBox*>(pLevelColors),
        static_cast<RGUICheckBox*>(pTargetLine), static_cast<RGUICheckBox*>(pOriginLine),
        pSkipNodeBox, pApplyTextBox})
    b->SetTextColor(text);
  ShapeButton(pCancelButton, second, text, Sx(2));
  ShapeButton(pConfirmButton, sixth, text, Sx(2));
}
