/*
 * Builds the line-style panel, fills it from a line when an edit opens and turns the commands of
 * its parts into style changes. Item indexes, command ids and stored style values are tied
 * together by small tables and by ids that count downwards. Opening first ends an edit still
 * running, then shows the line's values, starts the edit through the base class and only then
 * makes the panel visible. While the panel is open, OnCommand updates the state held here where
 * needed and calls ApplyChange with the kind of change; a closed panel handles no command.
 */
#include "styles/RGUILineStyleSlideIn.h"

#include <algorithm>
#include <string>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIColorPicker.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

// In the order of the type bar, which is not the order of the type values: kItemTypes gives the
// type for the same index.
constexpr const char16_t* kTypeImages[4] = {u"ZeraVur/LineCurved", u"ZeraVur/LineCornered1",
                                            u"ZeraVur/LineCornered2", u"ZeraVur/LineStraight"};
// Line type of each type bar item.
constexpr int kItemTypes[4] = {0, 2, 3, 1};

// The index is the style value itself, so iStyle picks its icon directly.
constexpr const char16_t* kStyleImages[10] = {
    u"ZeraVur/LineSolid",         u"ZeraVur/LineDouble",        u"ZeraVur/LineDashed",
    u"ZeraVur/LineDashedWide",    u"ZeraVur/LineDashedNarrow",  u"ZeraVur/LineDashedUneven",
    u"ZeraVur/LineDottedDashed",  u"ZeraVur/LineThickToThin",   u"ZeraVur/LineThinToThick",
    u"ZeraVur/LineThickToThin2"};

// Indexed by end bar item, not by end value. Item 0 is the plain line without a shape.
constexpr const char16_t* kEndImages[8] = {
    u"ZeraVur/Line",              u"ZeraVur/LeftArrow",         u"ZeraVur/LeftArrowSolid",
    u"ZeraVur/LeftArrowHallow",   u"ZeraVur/LeftEllipseSolid",  u"ZeraVur/LeftEllipseHallow",
    u"ZeraVur/LeftDiamondSolid",  u"ZeraVur/LeftDiamondHallow"};

constexpr const char16_t* kDropDownIcon = u"Icons/Simple/64x64/LeftDoubleArrow?Rotate=270";
constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kBlack{0, 0, 0, 255};

// The bar comes back without a parent; BuildParts fills it and adds it as a child.
RGUIToolBar* MakeImageBar(RGUIControl* receiver, bool bUseDPI) {
  auto* bar = new RGUIToolBar(0, bUseDPI);
  bar->SetBackgroundColor(kWhite);
  bar->SetColor(kWhite);
  bar->SetToggleStyle(2);
  (void)receiver;
  return bar;
}

}  // namespace

RGUILineStyleSlideIn::RGUILineStyleSlideIn(bool bUseDPI) : RGUIStyleSlideIn(bUseDPI) {
  // A panel of fixed parts: nothing to zoom or scroll.
  SetZoomEnabled(false);
  BuildParts();
  ApplySkin();
}

// The picker can be gone before the panel, so it is checked for being alive before it is asked to
// delete itself.
RGUILineStyleSlideIn::~RGUILineStyleSlideIn() {
  if (pColorPicker && IsControlAlive(pColorPicker, RGUIColorPicker::kType))
    pColorPicker->DeleteLater();
  pColorPicker = nullptr;
}

// ---------------------------------------------------------------------------
// Tables.

const char16_t* RGUILineStyleSlideIn::StyleImage(int style) {
  return style >= 0 && style <= 9 ? kStyleImages[style] : u"";
}

// Items 0, 1 and 2 give types 0, 2 and 3. Item 3 and anything out of range give type 1.
int RGUILineStyleSlideIn::TypeOfItem(int item) {
  return item >= 0 && item <= 2 ? kItemTypes[item] : 1;
}

// The inverse of TypeOfItem: type 3 selects item 2, and TypeOfItem(2) gives 3 again. Type 1 and
// unknown types select the last item.
int RGUILineStyleSlideIn::ItemOfType(int type) {
  switch (type) {
    case 0:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return 3;
  }
}

// End values skip 1: items 1 to 7 stand for values 2 to 8, so item 3 is value 4 and ItemOfEnd(4)
// is item 3 again. Anything outside the range falls back to 0 in both directions, and a stored
// value of 1 is therefore shown as item 0.
int RGUILineStyleSlideIn::EndOfItem(int item) { return item >= 1 && item <= 7 ? item + 1 : 0; }

int RGUILineStyleSlideIn::ItemOfEnd(int value) { return value >= 2 && value <= 8 ? value - 1 : 0; }

// Goes by the plain sum of the channels, without alpha. A grey of 128 sums to 384 and gets white
// text, a grey of 129 sums to 387 and gets black.
RColorRGBA RGUILineStyleSlideIn::TextColorFor(const RColorRGBA& colour) {
  return colour.r + colour.g + colour.b < 385 ? kWhite : kBlack;
}

// ---------------------------------------------------------------------------
// Parts.

void RGUILineStyleSlideIn::BuildParts() {
  pTypeBar = MakeImageBar(this, bUseDPI);
  // Ids count down from the first, so item 2 sends -60. OnCommand's range tests depend on this and
  // on the number of items.
  for (int i = 0; i < 4; ++i)
    pTypeBar->InsertItem(kTypeImages[i], u"", kFirstTypeId - i, this, true, true, u"", u"", -1);
  AddChild(pTypeBar);

  pStyleButton = new RGUIButton(kStyleButtonId, this, nullptr, bUseDPI);
  pStyleButton->SetCurrentResource(u"GUI/Buttons/Flat");
  pStyleButton->SetTextHeight(SY(15));
  pStyleButton->SetIcon(kStyleImages[0]);
  pStyleButton->SetIconLimit(SX(200), SY(22));
  AddChild(pStyleButton);

  pWidthSlider = new RGUISliderH(kWidthId, this, bUseDPI);
  // ShowLineStyle clamps to this same range, so changing the limits here changes both.
  pWidthSlider->fMin = 2;
  pWidthSlider->fMax = 16;
  pWidthSlider->fStep = 1;
  pWidthSlider->fVal = 2;
  AddChild(pWidthSlider);

  pColorButton = new RGUIButton(kColorButtonId, this, nullptr, bUseDPI);
  pColorButton->SetCurrentResource(u"GUI/Buttons/Flat");
  pColorButton->SetTextHeight(SY(25));
  pColorButton->SetStateIcon(kDropDownIcon, kWhite);
  SetColorButton(kBlack);
  AddChild(pColorButton);

  pOriginEndBar = MakeImageBar(this, bUseDPI);
  pTargetEndBar = MakeImageBar(this, bUseDPI);
  for (int i = 0; i < 8; ++i) {
    pOriginEndBar->InsertItem(kEndImages[i], u"", kFirstOriginEndId - i, this, true, true, u"",
                              u"", -1);
    // The target bar mirrors the origin bar's images so that its shapes point the other way; item
    // 0 has no shape to mirror.
    const std::u16string flipped =
        i == 0 ? std::u16string(kEndImages[0]) : std::u16string(kEndImages[i]) + u"?FlipH=true";
    pTargetEndBar->InsertItem(flipped, u"", kFirstTargetEndId - i, this, true, true, u"", u"",
                              -1);
  }
  AddChild(pOriginEndBar);
  AddChild(pTargetEndBar);

  pSiblingsBox = new RGUICheckBox(kSiblingsId, this, bUseDPI);
  pSubLinesBox = new RGUICheckBox(kSubLinesId, this, bUseDPI);
  pDefaultBox = new RGUICheckBox(kDefaultId, this, bUseDPI);
  for (RGUICheckBox* box : {pSiblingsBox, pSubLinesBox, pDefaultBox}) {
    box->SetTextHeight(SY(20));
    AddChild(box);
  }
  pSiblingsBox->SetChecked(true);

  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  pCancelButton->SetIconWithPosition(u"Icons/Simple/64x64/ThinX", 1);
  pDoneButton = new RGUIButton(kDoneId, this, nullptr, bUseDPI);
  pDoneButton->SetIconWithPosition(u"GUI/CheckBoxes/Simple/Checked", 1);
  for (RGUIButton* button : {pCancelButton, pDoneButton}) {
    button->SetCurrentResource(u"GUI/Buttons/Flat");
    button->SetTextHeight(SY(50));
    AddChild(button);
  }
  UpdateTexts();
}

// Also stores the colour in cLineColor, so the button and the value GetLineColor returns cannot
// differ.
void RGUILineStyleSlideIn::SetColorButton(const RColorRGBA& colour) {
  cLineColor = colour;
  const RColorRGBA text = TextColorFor(colour);
  pColorButton->SetShape(5, colour, kWhite, kBlack, kWhite, false, SX(4), 10, 0, 0, 0);
  pColorButton->SetBackgroundColor(colour);
  pColorButton->SetTextColor(text);
  pColorButton->SetIconColor(text);
  pColorButton->SetStateIconColor(text);
}

// Gives null once the picker has died, even though pColorPicker still holds the old pointer.
RGUIColorPicker* RGUILineStyleSlideIn::GetColorPicker() const {
  return pColorPicker && IsControlAlive(pColorPicker, RGUIColorPicker::kType) ? pColorPicker
                                                                              : nullptr;
}

bool RGUILineStyleSlideIn::IsChecked(const RGUICheckBox* box) const {
  return box && box->IsChecked();
}

// ---------------------------------------------------------------------------
// Opening.

void RGUILineStyleSlideIn::ShowLineStyle(RGUIVevoMapConnection* line) {
  iStyle = line->style;
  pTypeBar->SelectItem(ItemOfType(line->type));
  for (RGUICheckBox* box : {pSiblingsBox, pSubLinesBox, pDefaultBox}) box->SetChecked(false);
  // Reset together with the boxes; a stale true here would make the first click on a box look like
  // a switch-off and call RestoreScope.
  bSiblingsWas = bSubLinesWas = false;
  SetColorButton(line->cColor);
  // Only the slider is clamped: a line of width 20 shows as 16 but keeps its 20 here.
  pWidthSlider->fVal = std::clamp(line->fLineWidth, pWidthSlider->fMin, pWidthSlider->fMax);
  pWidthSlider->InvalidateAll(false);
  // A style outside 0 to 9 has no image, so the button keeps the icon it had.
  if (iStyle >= 0 && iStyle <= 9) pStyleButton->SetIcon(kStyleImages[iStyle]);
  pOriginEndBar->SelectItem(ItemOfEnd(line->eShapeOrigin));
  pTargetEndBar->SelectItem(ItemOfEnd(line->eShapeTarget));
}

bool RGUILineStyleSlideIn::OpenFor(RGUIVevoMapConnection* line, int doneCommand,
                                   int cancelCommand, RInput* receiver, int changeCode) {
  UpdateTexts();
  // Tested before the running edit is ended, so a null or dead line leaves that edit open.
  if (!line || !IsControlAlive(line, RGUIVevoMapConnection::kType)) return false;
  // Opening for another line ends the edit running (the editor re-opens
  // the panel when another line is tapped).
  if (bOpen) EndEditing(false);
  DeactivateOtherControls(nullptr, true, true);

  ShowLineStyle(line);
  RGUIVevoMapNode* origin =
      line->origin && IsControlAlive(line->origin, RGUIVevoMapNode::kType) ? line->origin : nullptr;
  // The key under which the origin node holds this line; it stays -1 when there is no live origin
  // or the origin does not list the line.
  iConnectionChanged = -1;
  if (origin) {
    for (const auto& [index, connection] : origin->connections)
      if (connection == line) iConnectionChanged = index;
  }
  // The line's own style is the record of a change that stays on it.
  StartSingleEdit(line, doneCommand, cancelCommand, receiver, line->StoreStyleSnapshot());
  iChangeCode = changeCode;
  pLine = line;
  pOrigin = origin;
  // Drops a sub-tree recorded for an earlier edit, which would belong to another origin.
  subtreeBefore.reset();

  // Has to follow the start of the edit, because this class's SetVisible shows nothing while bOpen
  // is false.
  SetVisible(true);
  Show();
  InvalidateLayout();
  return true;
}

bool RGUILineStyleSlideIn::OpenForLines(const std::set<RGUIControl*>* lines, int doneCommand,
                                        int cancelCommand, RInput* receiver, int changeCode) {
  if (!lines || lines->empty()) return false;
  RGUIVevoMapConnection* first = nullptr;
  // The set is ordered by pointer, so the line whose values are shown is simply the first live
  // one, not the topmost or the first one selected.
  for (RGUIControl* item : *lines) {
    if (item && IsControlAlive(item, RGUIVevoMapConnection::kType)) {
      first = static_cast<RGUIVevoMapConnection*>(item);
      break;
    }
  }
  if (!first) return false;
  if (bOpen) EndEditing(false);
  UpdateTexts();
  DeactivateOtherControls(nullptr, true, true);
  ShowLineStyle(first);

  SelectionRequest request;
  request.selection = lines;
  request.doneId = doneCommand;
  request.cancelId = cancelCommand;
  request.receiver = receiver;
  request.changeCode = changeCode;
  StartSelectionEdit(request, EditorOf(first));
  // With no single line set, a scope box command finds nothing to reapply to.
  pLine = nullptr;
  pOrigin = nullptr;
  subtreeBefore.reset();
  iConnectionChanged = -1;

  SetVisible(true);
  Show();
  InvalidateLayout();
  return true;
}

void RGUILineStyleSlideIn::SetVisible(bool show) { RGUIStyleSlideIn::SetVisible(show && bOpen); }

bool RGUILineStyleSlideIn::IsShown() const { return bOpen && RGUIStyleSlideIn::IsShown(); }

// ---------------------------------------------------------------------------
// Commands.

bool RGUILineStyleSlideIn::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // A closed panel leaves the command unhandled, without passing it to the base class.
  if (!bOpen) return false;
  if (id == kDoneId) {
    EndEditing(true);
    return true;
  }
  if (id == kCancelId) {
    RevertChanges(true);
    return true;
  }
  if (id <= kFirstTypeId && id >= kFirstTypeId - 3) {
    ApplyChange(kType);
    return true;
  }
  if (id == kSiblingsId || id == kSubLinesId) {
    const bool siblings = IsChecked(pSiblingsBox);
    const bool subLines = IsChecked(pSubLinesBox);
    // Compares with the states at the last command, as the click itself does not say which way a
    // box went. Siblings going from true to false counts; a box being switched on does not.
    const bool switchedOff = (bSiblingsWas && !siblings) || (bSubLinesWas && !subLines);
    bSiblingsWas = siblings;
    bSubLinesWas = subLines;
    // Restoring comes before reapplying. With both boxes on and siblings switched off, the other
    // lines first go back, then the change is spread again by the box still checked.
    if (switchedOff) RestoreScope();
    if (pLine && IsControlAlive(pLine, RGUIVevoMapConnection::kType)) ApplyChange(kReapply);
    return true;
  }
  // Ticking this box changes no line by itself, so the command is only consumed.
  if (id == kDefaultId) return true;
  if (id <= kFirstTargetEndId && id >= kFirstTargetEndId - 7) {
    ApplyChange(kTargetEnd);
    return true;
  }
  if (id <= kFirstOriginEndId && id >= kFirstOriginEndId - 7) {
    ApplyChange(kOriginEnd);
    return true;
  }
  if (id == kColorButtonId) {
    ShowColorPicker();
    return true;
  }
  if (id == kWidthId) {
    ApplyChange(kWidth);
    return true;
  }
  if (id <= kFirstStyleId && id >= kFirstStyleId - 9) {
    // Id -25 gives -22 + 25 = 3. The range test above keeps the result within 0 to 9, so the image
    // lookup needs no check of its own.
    iStyle = kFirstStyleId - id;
    pStyleButton->SetIcon(kStyleImages[iStyle]);
    ApplyChange(kStyle);
    return true;
  }
  if (id == kStyleButtonId) {
    ShowStyleMenu();
    return true;
  }
  if (id == kColorPickedId) {
    // If the picker has died meanwhile, the command still counts as handled and the colour stays
    // as it was.
    if (RGUIColorPicker* picker = GetColorPicker()) {
      // Stores the picked colour before ApplyChange runs, so cLineColor is already the new one.
      SetColorButton(picker->FindValue(0));
      ApplyChange(kColor);
    }
    return true;
  }
  if (id == kColorClosedId) return true;
  return RGUIStyleSlideIn::OnCommand(id, sender, data1, data2);
}


// The control's own step (a pending layout, the docking slide), then the
// children's.
bool RGUILineStyleSlideIn::Tick() {
  // One target still set in position or size is enough to count as sliding.
  const bool sliding = IsTargetSet(RawTargetX()) || IsTargetSet(RawTargetY()) ||
                       IsTargetSet(RawTargetWidth()) || IsTargetSet(RawTargetHeight());
  if (sliding && bVisible) Update();
  const bool result = RGUIControl::Tick();
  RGUIStyleSlideIn::Tick();
  // The control's own result is returned; what the base class's Tick reports is not used.
  return result;
}
