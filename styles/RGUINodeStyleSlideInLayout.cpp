// The node style panel's parts: building them and both lists, texts,
// docking height, the wide and narrow layouts with their grids, skin.
#include <cmath>

#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RGUINodeStyleSlideIn.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// The editor's preset lists: node colour presets first.
constexpr int kNodePresets = 0;
constexpr int kButtonType = 3;
constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kDarkTint{20, 20, 20, 255};
constexpr RColorRGBA kTransparent{0, 0, 0, 0};

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

std::u16string Tr(const std::u16string& text) {
  return RLang::GetInstance().Translate(text, u"");
}

// A plain fill of the background colour.
constexpr char16_t kPlainFill[] = u"GUI/Misc/WhitePixel";

// Readies one of the two lists to scroll vertically only. EnsureScrollBars comes before GetVBar so
// that there is a bar to fetch, and the null test covers a panel that still has none.
void SetUpListPanel(RGUIPanel* panel) {
  panel->SetCurrentResource(kPlainFill);
  panel->AddDropShadow();
  panel->SetAllowHorizontalScroll(false);
  panel->SetAllowVerticalScroll(true);
  panel->EnsureScrollBars();
  if (RGUIScrollBarV* bar = panel->GetVBar()) bar->SetWheelEnabled(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Parts and lists.

void RGUINodeStyleSlideIn::BuildParts() {
  ResetEditState();
  SetCurrentResource(kPlainFill);
  pPresetPanel = new RGUIPanel(bUseDPI);
  SetUpListPanel(pPresetPanel);
  AddChild(pPresetPanel);
  pShapePanel = new RGUIPanel(bUseDPI);
  SetUpListPanel(pShapePanel);
  AddChild(pShapePanel);

  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  pCancelButton->SetCurrentResource(u"");
  // Icons beside the texts: above them a 35-high button leaves the icon
  // a few pixels.
  pCancelButton->SetIconWithPosition(u"Icons/Simple/64x64/ThinX", 1);
  AddChild(pCancelButton);
  pDoneButton = new RGUIButton(kDoneId, this, nullptr, bUseDPI);
  pDoneButton->SetCurrentResource(u"");
  pDoneButton->SetIconWithPosition(u"GUI/CheckBoxes/Simple/Checked", 1);
  AddChild(pDoneButton);

  pApplyTextBox = new RGUICheckBox(kApplyTextId, this, bUseDPI);
  pKeepAspectBox = new RGUICheckBox(kKeepAspectId, this, bUseDPI);
  for (RGUICheckBox* box : {pApplyTextBox, pKeepAspectBox}) {
    box->SetTextHeight(SY(20));
    box->SetTextColor(kWhite);
    AddChild(box);
  }
  // The panel itself does not scroll: the two lists scroll inside their own frames, while the
  // boxes and buttons stay in place.
  SetAllowHorizontalScroll(false);
  SetAllowVerticalScroll(false);
  SetVisible(false);
  ApplySkin();
}

// Makes the colour list anew, with the colour picker button in front of the presets. Without a
// live editor it returns before anything is removed, so the old items stay.
void RGUINodeStyleSlideIn::BuildPresetList() {
  if (!pEditor || !IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) return;
  pPresetPanel->RemoveAllChildren();
  const RColorRGBA back = Skin(RSkinColors::kBackground);
  pPresetPanel->SetBackgroundColor(back);
  auto* picker = new RGUIButton(kPickerId, this, nullptr, bUseDPI);
  picker->SetCurrentResource(u"");
  picker->SetIcon(u"Icons/Simple/64x64/ColorPicker");
  // The icon is chosen by the plain sum of the backdrop's channels: 128 + 128 + 128 = 384 gives
  // the white icon, while 129 in each gives 387 and the dark one.
  picker->SetIconColor(back.r + back.g + back.b < 385 ? kWhite : kDarkTint);
  pPresetPanel->AddChild(picker);
  if (const RXMLTag* presets = pEditor->colorPresets[kNodePresets].get()) {
    // A preset's key is its place in the list.
    for (uint32_t key = 0; key < presets->GetChildCount(); ++key) {
      // The id carries the key: the preset at place 4 sends kFirstPresetId + 4, so a reordered
      // preset list changes which preset an id stands for.
      auto* preset = new RGUIColorPreset(kFirstPresetId + static_cast<int>(key), this, nullptr,
                                         bUseDPI);
      preset->ReadPresetXml(presets->GetChildAt(key));
      pPresetPanel->AddChild(preset);
    }
  }
  InvalidateLayout();
}

// Makes one button per entry of vecNodeShapeOrder, in that order. The id is built from the shape
// id and not from the place, so reordering the vector moves the buttons without changing what they
// send.
void RGUINodeStyleSlideIn::BuildShapeList() {
  pShapePanel->RemoveAllChildren();
  pShapePanel->SetBackgroundColor(Skin(RSkinColors::kContent));
  for (const int shapeId : vecNodeShapeOrder) {
    auto* button = new RGUIButton(kFirstShapeId + shapeId, this, nullptr, bUseDPI);
    RGUIShape shape;
    shape.ConstructPreset(shapeId, Skin(RSkinColors::kMenu), Skin(RSkinColors::kText),
                          kTransparent, Skin(RSkinColors::kAccentLight), SX(2), SX(7), SX(4),
                          SX(7), SX(4));
    button->CopyShape(shape);
    button->SetCurrentResource(u"");
    button->SetTextColor(Skin(RSkinColors::kText));
    // A shape id without an entry in the map is no error: its button is still made, just without a
    // caption.
    const auto caption = mapNodeShapeNone.find(shapeId);
    const std::u16string text = caption == mapNodeShapeNone.end() ? u"" : Tr(caption->second);
    button->SetText(text.c_str());
    pShapePanel->AddChild(button);
  }
  InvalidateLayout();
}

// BuildParts must have run before this, since the four parts are used without a null test.
void RGUINodeStyleSlideIn::UpdateTexts() {
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pDoneButton->SetText(Tr(u"Done").c_str());
  pApplyTextBox->SetText(Tr(u"Apply Text Color").c_str());
  pKeepAspectBox->SetText(Tr(u"Keep 1:1 Aspect Ratio").c_str());
}

// ---------------------------------------------------------------------------
// Docking and layout.

float RGUINodeStyleSlideIn::GetDockHeight() const {
  // This measures the screen, while LayOutParts tests the panel's own width against the same
  // SX(800). Both pick the same form as long as the panel spans the screen.
  const RRectF screen = GetSavedScreenRect(false);
  const float width = screen.right - screen.left;
  const float b = SY(35);
  // At a scale of 1 the wide form takes 3 * 35 + 4 * 10 = 145 and the narrow one 6 * 35 + 5 * 10 =
  // 260, because there the boxes and buttons go below the lists instead of beside them.
  return width >= SX(800) ? 3 * b + 4 * SY(10) : 6 * b + 5 * SY(10);
}

void RGUINodeStyleSlideIn::LayOutParts() {
  const float W = iWidth;
  const float H = iHeight;
  const float m = SY(4);
  const float b = SY(35);
  const float boxH = SY(20);
  if (W >= SX(800)) {
    // Three columns and four margins share the width. At a scale of 1 and W = 1216, c is 400: the
    // presets run from 4 to 404, the shapes from 408 to 808, and the third column starts at x0 =
    // 816.
    const float c = (W - 4 * m) / 3;
    pPresetPanel->SetPosition(m, m);
    pPresetPanel->SetSize(c, H - 2 * m);
    pShapePanel->SetPosition(2 * m + c, m);
    pShapePanel->SetSize(c, H - 2 * m);
    const float x0 = 2 * c + 4 * m;
    pApplyTextBox->SetPosition(x0, 3 * m);
    pKeepAspectBox->SetPosition(x0, b + 3 * m);
    for (RGUICheckBox* box : {pApplyTextBox, pKeepAspectBox}) {
      box->SetSize(W - x0 - m, boxH);
      box->FitLabelHeight(boxH);
    }
    // Cancel and Done split the third column. With the same numbers Cancel runs from 816 to 1004
    // and Done from 1012 to 1208.
    pCancelButton->SetPosition(x0, H - b - m);
    pCancelButton->SetSize(c / 2 - 3 * m, b);
    pDoneButton->SetPosition(x0 + c / 2 - m, H - b - m);
    pDoneButton->SetSize(c / 2 - m, b);
  } else {
    const float c = (W - 3 * m) / 2;
    // Three button heights stay free below the lists for the two boxes and the button row. At a
    // scale of 1 and H = 260, listH is 155: the lists end at 159, the boxes start at 167 and 191
    // and the buttons at 221.
    const float listH = H - 3 * b;
    pPresetPanel->SetPosition(m, m);
    pPresetPanel->SetSize(c, listH);
    pShapePanel->SetPosition(2 * m + c, m);
    pShapePanel->SetSize(c, listH);
    pApplyTextBox->SetPosition(2 * m, listH + 3 * m);
    pKeepAspectBox->SetPosition(2 * m, listH + 3 * m + boxH + m);
    for (RGUICheckBox* box : {pApplyTextBox, pKeepAspectBox}) {
      box->SetSize(2 * c + m, boxH);
      box->FitLabelHeight(boxH);
    }
    pCancelButton->SetPosition(2 * m, H - b - m);
    pCancelButton->SetSize(c - 2 * m, b);
    pDoneButton->SetPosition(2 * m + c, H - b - m);
    pDoneButton->SetSize(c - m, b);
  }
  // The grids come last because LayOutGrid reads the panel widths set above.
  LayOutGrid(pPresetPanel, SX(10), SX(40), true);
  LayOutGrid(pShapePanel, 0, SX(50), false);
}

// Square cells from (gap, gap), rows wrapping at the width left of the
// scroll bar; the cells grow to share out the width a row leaves over.
void RGUINodeStyleSlideIn::LayOutGrid(RGUIPanel* panel, float gap, float cell,
                                      bool growWithGap) {
  const float a = panel->iWidth - panel->GetVerticalBarThickness() - 2 * gap;
  const int step = static_cast<int>(std::ceil(cell)) + static_cast<int>(std::ceil(gap));
  const int r = step > 0 ? static_cast<int>(a) % step : 0;
  const int n = cell + gap > 0 ? static_cast<int>(std::floor(a / (cell + gap))) : 0;
  float size = cell;
  // n cells have only n - 1 gaps between them, so with growWithGap the spare gap is shared out
  // too. For a = 370, cell 40 and gap 10, r is 20, n is 7 and the size 40 + 30 / 7 = 44.29: seven
  // cells and six gaps fill 370. A panel too narrow for one cell has n = 0 and keeps the plain
  // size.
  if (r > 0 && n > 0) size = cell + (growWithGap ? (r + gap) : r) / n;
  float x = gap;
  float y = gap;
  for (int i = 0; i < panel->GetChildCount(); ++i) {
    RGUIControl* child = panel->GetChild(i);
    // Scroll bars can be among the panel's children and must not take up a cell.
    if (!child || child->IsScrollBar()) continue;
    // The first cell of a row does not wrap. Without that test a panel narrower than one cell
    // would leave its top row empty.
    if (x > gap && x + size > a + 2 * gap) {
      x = gap;
      y += size + gap;
    }
    child->SetPosition(x, y);
    child->SetSize(size, size);
    x += size + gap;
  }
}

// ---------------------------------------------------------------------------
// Skin.

void RGUINodeStyleSlideIn::RecolorParts() {
  // The buttons may not exist yet, hence the null tests below. The two lists are not touched here:
  // they take their skin colours in BuildPresetList and BuildShapeList.
  SetBackgroundColor(Skin(RSkinColors::kBackground));
  const RColorRGBA second = Skin(RSkinColors::kMenu);
  const RColorRGBA sixth = Skin(RSkinColors::kAccentLight);
  const RColorRGBA text = Skin(RSkinColors::kText);
  if (pCancelButton) {
    pCancelButton->SetTextColor(text);
    pCancelButton->SetIconColor(text);
    pCancelButton->SetShape(5, second, second, second, second, false, 2, 10, 0, 0, 0);
  }
  if (pDoneButton) {
    pDoneButton->SetTextColor(text);
    pDoneButton->SetIconColor(text);
    pDoneButton->SetShape(5, sixth, sixth, sixth, sixth, false, 2, 10, 0, 0, 0);
  }
}
