// The font format panel: its parts, opening, commands, input, texts, skin
// and closing. The application to the map and the undo records are in
// RGUIFontFormatSlideInApply.cpp, the layout in
// RGUIFontFormatSlideInLayout.cpp.
#include "styles/RGUIFontFormatSlideIn.h"

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RTextChangeInfo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPicker.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapFontChange.h"

namespace {

constexpr uint32_t kEscapeMessage = 9999;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;

// Tint of the chosen alignment icon; Highlight gives the other two the skin's text colour.
constexpr RColorRGBA kHighlight{255, 255, 150, 255};
constexpr RColorRGBA kDropMarkTint{51, 48, 50, 255};
const std::u16string kDropMark = u"Icons/Simple/64x64/LeftDoubleArrow?Rotate=270";
const std::u16string kPreviewFolder = u"Fonts/FNT/Previews/";

// The order is fixed by the switch index: entry k labels pSwitches[k], which is created with id
// 508 + k. "Check Box" at index 2 therefore goes with id 510.
const char16_t* const kSwitchTexts[RGUIFontFormatSlideIn::kKindCount] = {
    u"Title Text", u"Body Text", u"Check Box", u"Radio Button", u"Hyperlink", u"Line Text"};

std::u16string Tr(const char16_t* english) { return RLang::GetInstance().Translate(english); }

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

RGUIButton* NewButton(int id, RInput* receiver, bool dpi) {
  return new RGUIButton(id, receiver, nullptr, dpi);
}

// The control whose look the panel shows for a selected item: a node's
// title (or first text inside it), a node child's content, else the item.
RGUIControl* LookOf(RGUIControl* item) {
  if (IsControlAlive(item, RGUIVevoMapNode::kType)) {
    auto* node = static_cast<RGUIVevoMapNode*>(item);
    // The title wins if it exists and is alive; otherwise the first node child whose content has
    // text is used, in child order. A node with neither is returned itself, so the caller gets a
    // control whenever it passed one.
    if (RGUIControl* title = node->GetNodeTitleControl(); title && IsControlAlive(title))
      return title;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* child = node->GetChild(i);
      if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      RGUIControl* content = child->GetChild(0);
      if (content && content->HasText()) return content;
    }
    return item;
  }
  if (IsControlAlive(item, RGUIVevoMapNodeChild::kType) && item->GetChild(0)) return item->GetChild(0);
  return item;
}

// Tells whether an item can serve as the reference in OpenForNodes. A node counts through its
// title or the text inside it, a node child also through its first child, and anything else only
// through its own text. Null and dead items count as having none.
bool ItemHasText(RGUIControl* item) {
  if (!item || !IsControlAlive(item)) return false;
  if (item->ctControlType == RGUIVevoMapNode::kType) {
    auto* node = static_cast<RGUIVevoMapNode*>(item);
    return node->HasTitleText(-1) || node->HasInsideText();
  }
  if (item->HasText()) return true;
  if (item->ctControlType != RGUIVevoMapNodeChild::kType) return false;
  RGUIControl* content = item->GetChild(0);
  return content && IsControlAlive(content) && content->HasText();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIFontFormatSlideIn::RGUIFontFormatSlideIn(bool bUseDPI) : RGUIStyleSlideIn(bUseDPI) {
  // The parts have to exist before the rest runs: UpdateTexts dereferences the buttons and
  // switches without checking them.
  BuildParts();
  SetAllowScroll(false);
  ctControlType = kType;
  ApplySkin();
  UpdateTexts();
}

// The picker is never added as a child of the panel, so it has to be deleted here. It may already
// have gone by itself, hence the check that it is alive.
RGUIFontFormatSlideIn::~RGUIFontFormatSlideIn() {
  if (pColorPicker && IsControlAlive(pColorPicker, RGUIColorPicker::kType))
    pColorPicker->DeleteLater();
}

// Creates the parts and adds them as children. The ids handed out here are the ones OnCommand
// switches on, and several are turned into an index by subtraction, so ids and item order have to
// change together.
void RGUIFontFormatSlideIn::BuildParts() {
  const bool dpi = bUseDPI;
  // OnCommand treats the three slider ids differently: 203 only refreshes the targets, while 204
  // and 205 also apply the change.
  pSizeSlider = new RGUISliderH(203, 204, 205, this, dpi);
  pSizeSlider->fMin = 10;
  pSizeSlider->fMax = 100;
  pSizeSlider->fStep = 1;
  pSizeSlider->fVal = 20;
  pSizeSlider->bShowValue = true;
  pSizeSlider->UpdateValueText();
  AddChild(pSizeSlider);

  // Builds one bar with this panel as receiver. The alignment bars pass toggle style 0 and show
  // their choice by icon colour through Highlight; the style bar passes 1, and its buttons'
  // bToggled is read back in OnCommand.
  auto makeBar = [this](std::initializer_list<std::pair<const char16_t*, int>> items, int toggle) {
    auto* bar = new RGUIToolBar(bUseDPI);
    for (const auto& [icon, id] : items)
      bar->InsertItem(icon, u"", id, this, true, true, u"", u"", -1);
    bar->SetButtonIconLimits(30, 30);
    bar->SetToggleStyle(toggle);
    AddChild(bar);
    return bar;
  };
  pAlignBar = makeBar({{u"Icons/Simple/64x64/AlignLeft", 301},
                       {u"Icons/Simple/64x64/AlignCenter", 302},
                       {u"Icons/Simple/64x64/AlignRight", 303}},
                      0);
  pVAlignBar = makeBar({{u"Icons/Simple/64x64/AlignTop", 304},
                        {u"Icons/Simple/64x64/AlignMiddle", 305},
                        {u"Icons/Simple/64x64/AlignBottom", 306}},
                       0);
  // The colour button is the fourth item of the alignment bar, at index 3. Highlight touches only
  // indexes 0 to 2, so choosing an alignment leaves the picked colour on this icon.
  pColorButton = pAlignBar->InsertItem(u"Icons/Simple/64x64/ColorPicker", u"", 200, this, true,
                                       true, u"", u"", -1);
  if (pColorButton) pColorButton->SetToggleStyle(0);
  pStyleBar = makeBar({{u"Icons/Simple/64x64/Bold", 401},
                       {u"Icons/Simple/64x64/Italic", 402},
                       {u"Icons/Simple/64x64/Underline", 403},
                       {u"Icons/Simple/64x64/StrikeOut", 404}},
                      1);

  pCancelButton = NewButton(502, this, dpi);
  pCancelButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pDoneButton = NewButton(501, this, dpi);
  pDoneButton->SetIcon(u"GUI/CheckBoxes/Simple/Checked");
  for (RGUIButton* button : {pCancelButton, pDoneButton}) {
    button->SetTextHeight(25);
    button->SetIconLimit(30, 30);
    AddChild(button);
  }

  pScopeButton = NewButton(503, this, dpi);
  pScopeButton->SetTextHeight(18);
  pScopeButton->SetIconLimit(20, 20);
  pScopeButton->SetStateIcon(kDropMark, kDropMarkTint);
  AddChild(pScopeButton);

  // The switches scroll within a panel of their own, because the constructor turns scrolling off
  // for the slide-in itself.
  pSwitchPanel = new RGUIPanel(dpi);
  pSwitchPanel->SetAllowVerticalScroll(true);
  pSwitchPanel->SetAllowHorizontalScroll(false);
  for (int k = 0; k < kKindCount; ++k) {
    auto* sw = new RGUISwitchWithText(508 + k, 508 + k, this, dpi);
    if (sw->GetLabel()) sw->GetLabel()->SetTextHeight(21);
    pSwitches[k] = sw;
    pSwitchPanel->AddChild(sw);
  }
  AddChild(pSwitchPanel);

  pFontButton = NewButton(100, this, dpi);
  pFontButton->SetIconLimit(200, 30);
  AddChild(pFontButton);

  // Holds the format being chosen and is never shown. Commands write the new value here before
  // they refresh the targets or apply anything, and the colour picker takes its starting colour
  // from it.
  pSample = new RGUIEditTextMultiline(dpi);
  // The runs at the first character carry the pending format.
  pSample->SetText(u"Aa");
  pSample->SetVisible(false);
  pSample->SetPosition(0, 0);
  pSample->SetSize(0, 0);
  AddChild(pSample);
}

// ---------------------------------------------------------------------------
// Opening.

bool RGUIFontFormatSlideIn::OpenFor(void* context, RGUIControl* source, int doneId,
                                    int cancelId, RInput* receiver, RXMLTag* textPresets,
                                    uint8_t scopeFlag, int changeCode) {
  // A running edit is kept as its own step rather than dropped.
  if (bOpen) Finish(false, true);
  // SetVisible refuses to show a panel that is not open, and bOpen is set only further down. The
  // flag lets this one call through.
  bShowing = true;
  SetVisible(true);
  bShowing = false;
  pSelection = nullptr;
  bScrolled = false;
  uChangeFlags = 0;
  UpdateTexts();
  pOpenerContext = context;
  pTarget = source;
  iDoneId = doneId;
  iCancelId = cancelId;
  pReceiver = receiver;
  pTextPresets = textPresets;
  uScopeFlag = scopeFlag;
  iChangeCode = changeCode;
  // SetVisible above still worked with the cancel id of the previous opening, so the button is set
  // again from the new one.
  pCancelButton->SetVisible(cancelId != 0);

  const bool alive = source && IsControlAlive(source);
  // With no live source the parts keep the values they had, and the switches below start off
  // instead of on.
  if (alive) ShowFormatOf(source, true);

  // What the last edit left behind is dropped before the node branch below may start a new record.
  DropSingleRecord();
  appliedScope = -1;
  uAppliedFlags = 0;
  bNodeText = false;
  pEditor = nullptr;
  if (RGUIVevoMapNode* node = SourceNode()) {
    bNodeText = true;
    pEditor = EditorOf(node);
    // A record of the state before the edit is started only for a node and a non-zero change code.
    // Finish repeats this test when the panel stays open.
    if (changeCode != 0) {
      singleBefore = std::make_unique<RVevoMapFontChange>();
      // Both flags are set from the start, since the scope menu can still widen this edit to
      // siblings or subnodes.
      singleBefore->bApplySiblings = true;
      singleBefore->bApplySubNodes = true;
    }
  }

  // Set before docking, because SetVisible would otherwise turn a request to show the panel into
  // hiding it.
  bOpen = true;
  ShowDocked();
  InvalidateAll(true);
  for (RGUISwitchWithText* sw : pSwitches) {
    sw->SetVisible(false);
    sw->GetSwitch()->SetOn(alive, false);
  }
  // Comes after bNodeText and iCancelId are known: the first picks the starting scope, the second
  // decides whether the scope button shows. It also updates the switches hidden just above.
  SetScope(bNodeText ? kScopeNode : kScopeControl);
  before.reset();
  return true;
}

bool RGUIFontFormatSlideIn::OpenForNodes(void* context, const std::set<RGUIControl*>* selection,
                                         int doneId, int cancelId, RInput* receiver,
                                         RXMLTag* textPresets, uint8_t scopeFlag,
                                         int changeCode) {
  // Both refusals, a null selection and one without text, come before Finish, so a failed opening
  // leaves a running edit untouched.
  if (!selection) return false;
  RGUIControl* reference = nullptr;
  // A set of pointers is ordered by the pointers, not by place on the map, so the reference is
  // simply the first item with text in that order.
  for (RGUIControl* item : *selection) {
    if (ItemHasText(item)) {
      reference = item;
      break;
    }
  }
  if (!reference) return false;
  if (bOpen) Finish(false, true);

  bShowing = true;
  SetVisible(true);
  bShowing = false;
  bScrolled = false;
  uChangeFlags = 0;
  UpdateTexts();
  pOpenerContext = context;
  pTextPresets = textPresets;
  uScopeFlag = scopeFlag;
  pCancelButton->SetVisible(cancelId != 0);

  RGUIVevoMapEditor* editor = nullptr;
  // Climbs from the reference through its parents to the nearest live editor. The pointer stays
  // null when there is none.
  for (RGUIControl* c = reference; c && !editor; c = c->GetParent())
    if (IsControlAlive(c, RGUIVevoMapEditor::kType)) editor = static_cast<RGUIVevoMapEditor*>(c);
  // The ids, the receiver and the selection travel in the request here, where OpenFor writes them
  // to the fields itself.
  SelectionRequest request;
  request.selection = selection;
  request.doneId = doneId;
  request.cancelId = cancelId;
  request.receiver = receiver;
  request.changeCode = changeCode;
  StartSelectionEdit(request, editor);
  if (!editor) before.reset();

  // The reference may be a node that only contains the text, so LookOf finds the control to read.
  // False makes the panel start from black and a whole-number height.
  ShowFormatOf(LookOf(reference), false);
  DropSingleRecord();
  bNodeText = false;
  bOpen = true;
  ShowDocked();
  InvalidateAll(true);
  for (RGUISwitchWithText* sw : pSwitches) sw->SetVisible(false);
  UpdateTextKindSwitches();
  InvalidateAll(true);
  UpdateTextKindSwitches();
  // A selection edit offers no choice of scope; SetVisible likewise shows this button only in
  // single mode.
  pScopeButton->SetVisible(false);
  return true;
}

// Copies a control's format into the parts without changing the control. It dereferences the
// control at once, so callers pass a live one. colourFromControl is true for a single source and
// false for a selection, and it also decides how the height is read.
void RGUIFontFormatSlideIn::ShowFormatOf(RGUIControl* control, bool colourFromControl) {
  const char16_t* font = control->GetFontName();
  // GetFontName may give null, from which a string cannot be built, so an empty name is used
  // instead.
  const std::u16string icon =
      kPreviewFolder + RFile::GetFileName(font ? std::u16string(font) : std::u16string());
  pFontButton->SetIcon(icon);
  pFontButton->SetIconLimit(50, 50);
  const RColorRGBA colour = colourFromControl ? control->GetTextColor() : RColorRGBA{0, 0, 0, 255};
  if (pColorButton) pColorButton->SetIconColor(colour);
  // The picker starts from the text's own colour.
  pSample->SetTextColor(colour);
  float height = control->GetTextHeight();
  if (!colourFromControl) {
    // For a selection, 23.7 becomes 23 and a height of practically zero becomes the slider's
    // minimum, 10. A single source keeps its exact height.
    height = std::abs(height) < 1e-6f ? pSizeSlider->fMin : std::trunc(height);
  }
  // The value is written straight to the field, so the shown number and the drawing have to be
  // updated by hand.
  pSizeSlider->fVal = height;
  pSizeSlider->UpdateValueText();
  pSizeSlider->Invalidate();
  Highlight(pAlignBar, control->GetAlignment());
  pAlignBar->SetContentAlignH(1);
  // Same order as the buttons of the style bar and their ids 401 to 404.
  const bool styles[4] = {control->GetBold(), control->GetItalic(), control->GetUnderline(),
                          control->GetStrikeOut()};
  for (int i = 0; i < 4; ++i)
    if (RGUIButton* b = pStyleBar->GetButton(i)) b->SetToggled(styles[i]);
  pStyleBar->SetContentAlignH(1);
}

// Marks one of the first three buttons and resets the other two. A value outside 0 to 2 leaves
// none marked.
void RGUIFontFormatSlideIn::Highlight(RGUIToolBar* bar, int chosen) {
  for (int i = 0; i < 3; ++i)
    if (RGUIButton* b = bar->GetButton(i)) b->SetIconColor(i == chosen ? kHighlight : SkinText());
}

// ---------------------------------------------------------------------------
// Ending.

void RGUIFontFormatSlideIn::EndEditing(bool close) { Finish(true, close); }

// Ends the edit in a fixed order: commit, tell the receiver if asked, then close or start afresh.
// Commit has to come before Close, which drops the single record and resets the edit state. On a
// closed panel nothing happens, so a second call posts no second message.
void RGUIFontFormatSlideIn::Finish(bool post, bool close) {
  if (!bOpen) return;
  Commit();
  if (post) PostDone();
  if (close) {
    Close();
    return;
  }
  // Still open: what follows is an edit of its own.
  if (IsSingleMode()) {
    if (bNodeText && iChangeCode != 0) {
      singleBefore = std::make_unique<RVevoMapFontChange>();
      singleBefore->bApplySiblings = true;
      singleBefore->bApplySubNodes = true;
    }
  } else if (pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) {
    // The next edit takes over the same selection, ids and receiver. The values are matched by
    // position, so their order has to follow the fields of SelectionRequest.
    SelectionRequest request{pSelection, iDoneId, iCancelId, pReceiver, iChangeCode};
    StartSelectionEdit(request, pEditor);
  }
}

// Counterpart of Finish: the changes are taken back and not committed, and the receiver gets the
// cancel message. Reverting comes before Close, which clears the edit state. If the panel stays
// open, a selection edit is started again with the same request.
void RGUIFontFormatSlideIn::Cancel(bool close) {
  bScrolled = false;
  RevertChanges();
  PostCancel();
  if (close) {
    Close();
  } else if (bOpen && !IsSingleMode() && pEditor &&
             IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) {
    SelectionRequest request{pSelection, iDoneId, iCancelId, pReceiver, iChangeCode};
    StartSelectionEdit(request, pEditor);
  }
}

void RGUIFontFormatSlideIn::HideSlideIn() {
  // Hidden by another bottom slide-in: the changes stay on the map, so
  // they are recorded; nobody is told the edit ended.
  if (bOpen) Commit();
  Close();
}

// Neither records the changes nor tells the receiver; Finish, Cancel and HideSlideIn see to that
// before they call it. The edit state is reset only if the panel was open, but the hiding at the
// end runs either way.
void RGUIFontFormatSlideIn::Close() {
  bScrolled = false;
  const bool wasOpen = bOpen;
  if (wasOpen) {
    DropSingleRecord();
    uChangeFlags = 0;
    ResetEditState();
    pOpenerContext = nullptr;
  }
  // Named with its class on purpose: a plain call would reach this class's HideSlideIn, which
  // calls Close again without end.
  RGUIControl::HideSlideIn();
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUIFontFormatSlideIn::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // Format commands share one path: the new value goes to pSample, RefreshTargets runs, a bit is
  // set in uChangeFlags and ApplyPendingChange is called. The bit has to be set before that last
  // call. A closed panel takes no command.
  if (!bOpen) return false;
  const bool sampleAlive = pSample && IsControlAlive(pSample);
  switch (id) {
    case 100:
      ShowFontPickerMenu(pFontButton, fontMenu, kFirstFontId, this, 101, 0);
      return true;
    case 101:
    case 202:
      return true;
    case 200:
      OpenColorPicker();
      return true;
    case 201: {
      // A picker that is already gone leaves nothing to read, but the command still counts as
      // handled.
      if (!pColorPicker || !IsControlAlive(pColorPicker, RGUIColorPicker::kType)) return true;
      const RColorRGBA colour = pColorPicker->FindValue(0);
      if (pColorButton) pColorButton->SetIconColor(colour);
      if (!sampleAlive) return true;
      pSample->SetTextColor(colour);
      RefreshTargets();
      uChangeFlags |= kChangeTextColor;
      ApplyPendingChange();
      return true;
    }
    // Changes the sample and the targets and notes the change, but leaves applying it to 204 or
    // 205.
    case 203:
      if (!sampleAlive) return true;
      pSample->SetTextHeight(pSizeSlider->fVal);
      RefreshTargets();
      uChangeFlags |= kChangeTextHeight;
      return true;
    case 204:
    case 205:
      if (sampleAlive) pSample->SetTextHeight(pSizeSlider->fVal);
      uChangeFlags |= kChangeTextHeight;
      ApplyPendingChange();
      if (id == 205) RefreshTargets();
      return true;
    case 301:
    case 302:
    case 303:
      if (!sampleAlive) return true;
      // The offset is both the alignment value and the button's index: 302 gives 1, the centre.
      pSample->SetAlignment(id - 301);
      RefreshTargets();
      Highlight(pAlignBar, id - 301);
      uChangeFlags |= kChangeAlignment;
      ApplyPendingChange();
      return true;
    case 304:
    case 305:
    case 306:
      if (!sampleAlive) return true;
      // Works as above from 304, so 306 gives 2, the bottom.
      pSample->SetContentAlignV(id - 304);
      RefreshTargets();
      Highlight(pVAlignBar, id - 304);
      uChangeFlags |= kChangeVerticalAlignment;
      ApplyPendingChange();
      return true;
    case 401:
    case 402:
    case 403:
    case 404: {
      if (!sampleAlive) return true;
      // The offset picks the button here and the change bit below, so both follow the order of the
      // ids: 403 gives index 2, underline. A missing button counts as off.
      RGUIButton* item = pStyleBar->GetButton(id - 401);
      const bool on = item && item->bToggled;
      static constexpr uint32_t kBits[4] = {kChangeBold, kChangeItalic, kChangeUnderline,
                                            kChangeStrikeOut};
      switch (id) {
        case 401: pSample->SetBold(on); break;
        case 402: pSample->SetItalic(on); break;
        case 403: pSample->SetUnderline(on); break;
        default: pSample->SetStrikeOut(on); break;
      }
      RefreshTargets();
      uChangeFlags |= kBits[id - 401];
      ApplyPendingChange();
      return true;
    }
    case 500:
    case 501:
      Finish(true, true);
      return true;
    case 502:
      Cancel(true);
      return true;
    case 503:
      // Without a sender the menu is placed at the scope button.
      ShowScopeMenu(sender ? sender : pScopeButton);
      return true;
    case 504:
    case 505:
    case 506:
    case 507: {
      // Indexed by command id, not by Scope value: 504 is the node and 505 the control.
      static constexpr Scope kScopes[4] = {kScopeNode, kScopeControl, kScopeSiblings,
                                           kScopeSubNodes};
      SetScope(kScopes[id - 504]);
      InvalidateAll(true);
      // Called right after the scope changes, so the new scope need not wait for the next format
      // command.
      ApplyPendingChange();
      return true;
    }
    case 510:
    case 511:
    case 512:
      ApplyPendingChange();
      return true;
    default:
      // Font ids are open-ended, so they are tested only after the fixed ones; smaller unknown ids
      // go to the base class.
      if (id >= kFirstFontId) {
        ChooseFont(id);
        return true;
      }
      return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
}

void RGUIFontFormatSlideIn::ChooseFont(int id) {
  const auto found = fontMenu.find(id);
  // An id the map does not hold is ignored, though OnCommand still reports it as handled.
  if (found == fontMenu.end()) return;
  const std::u16string family = found->second;
  // Tick watches this name and refreshes the targets again once all faces of the family have
  // loaded, as that can be later than the SetFont below.
  sPendingFont = family;
  pFontButton->SetIcon(kPreviewFolder + RFile::GetFileName(family));
  pFontButton->SetIconLimit(50, 50);
  RFont::EnsureFamilyLoaded(family);
  if (pSample && IsControlAlive(pSample)) {
    pSample->SetFont(family.c_str());
    RefreshTargets();
  }
  uChangeFlags |= kChangeFont;
  ApplyPendingChange();
}

void RGUIFontFormatSlideIn::OpenColorPicker() {
  // Closed before the pointer is overwritten, since the panel keeps track of one picker only.
  if (pColorPicker && IsControlAlive(pColorPicker, RGUIColorPicker::kType)) pColorPicker->Close();
  pColorPicker = new RGUIColorPicker(true);
  auto* preview = new RSpriteTextSingleline();
  preview->SetText(Tr(u"Text Color").c_str());
  preview->SetTextHeight(60);
  preview->SetTextColor(pSample->GetTextColor());
  // Measured after the text and the height are set, because the width depends on both.
  const float textWidth = preview->GetTextWidth();
  pColorPicker->AddColorTarget(u"", Tr(u"Text"), preview, 0, 20, textWidth, 60,
                               pSample->GetTextColor());
  RRectF anchor = pColorButton ? pColorButton->GetTargetScreenRect(true, false) : RRectF{};
  // Keeps the button's top left corner but takes the panel's preferred height and a width of 265.
  // A button at top 500, left 40 with a preferred height of 300 gives bottom 800 and right 305.
  anchor.bottom = anchor.top + GetPreferredHeight();
  anchor.right = anchor.left + 265;
  pColorPicker->Show(201, 202, this, Tr(u"Select Text Color"), pTextPresets, false, false, anchor);
}

void RGUIFontFormatSlideIn::SetScope(Scope scope) {
  eScope = scope;
  pScopeButton->SetText(ScopeText(scope).c_str());
  // The scope button shows only when there is no cancel id, so it and the cancel button are never
  // both shown by this rule.
  pScopeButton->SetVisible(iCancelId == 0);
  UpdateTextKindSwitches();
}

std::u16string RGUIFontFormatSlideIn::ScopeText(Scope scope) const {
  // Indexed by the Scope value itself, so the order has to match the enum, unlike kScopes in
  // OnCommand.
  static const char16_t* const kNames[4] = {u"Apply to this control", u"Apply to this node",
                                            u"Apply to Siblings", u"Apply to Subnodes"};
  return Tr(kNames[scope]);
}

// The choice comes back to OnCommand as 504 to 507. The control stands first in the menu although
// its id is 505, so the ids cannot be derived from the position.
void RGUIFontFormatSlideIn::ShowScopeMenu(RGUIControl* sender) {
  auto* menu = new RGUIContextMenu(true);
  menu->AddItem(u"", Tr(u"Apply to this control"), 505, this, true);
  menu->AddItem(u"", Tr(u"Apply to this node"), 504, this, true);
  menu->AddItem(u"", Tr(u"Apply to Siblings"), 506, this, true);
  menu->AddItem(u"", Tr(u"Apply to Subnodes"), 507, this, true);
  menu->SetTextHeight(16);
  menu->ShowEx(sender, true, 0, 0, nullptr, sender, 250, false, SkinMenu(), false, true, false,
               false, true, false);
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIFontFormatSlideIn::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                        bool fromParent) {
  if (!bOpen || !event) return false;
  // While a context menu is open the panel leaves all input alone; otherwise a click on the font
  // or scope menu could count as a click outside and close the panel.
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  if (menu && IsControlAlive(menu, RGUIContextMenu::kType) && menu->IsShown()) return false;
  // An event without a position keeps the result of the last one that had it.
  if (event->bHasPosition)
    bEventInside = RectContainsPoint(ControlRectIn(*this, rect, scale), {event->fX, event->fY});
  if (event->uMessage == kEscapeMessage) {
    // Escape keeps the changes and tells the receiver, just like Done; it does not cancel.
    Finish(true, true);
    return true;
  }
  if (event->uMessage == kLeftDown && event->iPointerCount == 1 && event->uParam != 1280)
    bScrolled = false;
  // Docked, the panel heads its own tree: its parts always get the event.
  (void)fromParent;
  // The parts come first, so a release that one of them handles never reaches the test for
  // closing.
  if (RGUIPanel::HandleInput(rect, scale, event, true)) return true;
  if (event->uMessage == kLeftUp) {
    // The selection form never closes by a click outside.
    if (iCancelId != 0) return false;
    // A release outside commits and closes without posting the done message. After scrolling it
    // does not close the panel, and the mark is cleared below so that a later one can.
    if (!bEventInside && !bScrolled) {
      Finish(false, true);
      return true;
    }
    bScrolled = false;
  } else if (event->uMessage == kWheel) {
    bScrolled = true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Texts, language, visibility, skin, tick.

void RGUIFontFormatSlideIn::UpdateTexts() {
  pDoneButton->SetText(Tr(u"Done").c_str());
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  for (int k = 0; k < kKindCount; ++k) pSwitches[k]->SetText(Tr(kSwitchTexts[k]).c_str());
  // A closed panel has no scope of its own, so the node text stands in until SetScope writes the
  // real one.
  pScopeButton->SetText(ScopeText(bOpen ? eScope : kScopeNode).c_str());
}

void RGUIFontFormatSlideIn::OnLanguageChanged() {
  // Nothing is lost by skipping a closed panel, since both openings call UpdateTexts.
  if (!bOpen) return;
  UpdateTexts();
  InvalidateAll(true);
}

void RGUIFontFormatSlideIn::SetVisible(bool bShow) {
  // The editor shows its children together; a closed panel stays hidden
  // until an opening shows it.
  if (bShow && !bOpen && !bShowing) bShow = false;
  RGUIPanel::SetVisible(bShow);
  for (RGUIControl* part : std::initializer_list<RGUIControl*>{
           pFontButton, pColorButton, pSizeSlider, pAlignBar, pVAlignBar, pStyleBar, pDoneButton,
           pSwitchPanel})
    if (part) part->SetVisible(bShow);
  // Which of the two mode buttons shows is the mode's; the switches show
  // by kind.
  if (pCancelButton) pCancelButton->SetVisible(bShow && iCancelId != 0);
  // Needs a zero cancel id, where the cancel button needs a non-zero one, so at most one of the
  // two is shown.
  if (pScopeButton) pScopeButton->SetVisible(bShow && iCancelId == 0 && IsSingleMode());
  // Hiding takes all switches along. Showing leaves them to UpdateTextKindSwitches at the end,
  // which runs only for an open panel.
  if (!bShow)
    for (RGUISwitchWithText* sw : pSwitches)
      if (sw) sw->SetVisible(false);
  // Hidden whatever bShow says, because the sample only stores the format.
  if (pSample) pSample->SetVisible(false);
  if (bShow && bOpen && pSwitchPanel) UpdateTextKindSwitches();
}

void RGUIFontFormatSlideIn::RecolorParts() {
  const RColorRGBA back = Skin(0);
  const RColorRGBA menu = Skin(1);
  const RColorRGBA accent = Skin(5);
  const RColorRGBA text = SkinText();
  const RColorRGBA black{0, 0, 0, 255};
  SetBackgroundColor(menu);
  pSizeSlider->SetColor(back);
  // Runs over the full item count, so unlike Highlight it also reaches the colour button on the
  // alignment bar.
  for (RGUIToolBar* bar : {pAlignBar, pVAlignBar, pStyleBar})
    for (int i = 0; i < bar->GetItemCount(); ++i)
      if (RGUIButton* b = bar->GetButton(i)) b->SetIconColor(text);
  pCancelButton->SetTextColor(text);
  pCancelButton->SetIconColor(text);
  pCancelButton->SetShape(5, back, back, back, back, false, 2, 10, 0, 0, 0);
  pDoneButton->SetTextColor(text);
  pDoneButton->SetIconColor(text);
  pDoneButton->SetShape(5, accent, accent, accent, accent, false, 2, 10, 0, 0, 0);
  // The corner size is scaled here only in DPI mode; otherwise it stays at 5.
  const float corner = bUseDPI ? DpiScaleX(5) : 5;
  pScopeButton->SetTextColor(text);
  pScopeButton->SetStateIconColor(text);
  pScopeButton->SetShape(5, back, back, black, back, true, 4, 0, 0, corner, 0);
  pSwitchPanel->SetBackgroundColor(back);
  for (RGUISwitchWithText* sw : pSwitches) sw->SetTextColor(text);
  pFontButton->SetColor(back);
  pFontButton->SetIconColor(text);
  pFontButton->SetShape(5, back, back, black, back, true, 4, 0, 0, corner, 0);
  pFontButton->SetStateIcon(kDropMark, text);
}

// Finishes a font choice whose faces were still loading. The return value is the base class's
// alone, so a pending font does not make the panel report itself busy.
bool RGUIFontFormatSlideIn::Tick() {
  const bool busy = RGUIPanel::Tick();
  if (!sPendingFont.empty() && RFont::AreAllFacesLoaded(sPendingFont)) {
    // Cleared so that the refresh happens once for each choice and not on every later tick.
    sPendingFont.clear();
    RefreshTargets();
  }
  return busy;
}
