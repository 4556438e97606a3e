/*
 * Builds the wizard's controls once, at construction, and then opens, closes and steers them. Show
 * stores the caller's ids and target editor, returns to step 0 and starts loading that step's
 * choices. From then on the controls report to OnCommand, which sorts ids by range or value and
 * hands them to the step, palette, theme and gallery methods. HandleInput offers events to the tab
 * bar and pages first and swallows most of the rest. bVisible and bBusy gate both paths, so a
 * hidden wizard ignores commands and a busy one waits for its loading task to report back.
 */
#include "newmap/RGUIVevoMapWizard.h"

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RUserMessages.h"
#include "newmap/RGUITemplateManager.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// The string is returned by value, so a c_str() taken from it is valid only until the end of the
// calling statement.
std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

constexpr uint32_t kEscapeMessage = 9999;
// Must stay in the order of kDirections, since one index serves both: index 2 is the caption
// "Up-Down" and the direction value 5.
constexpr const char16_t* kDirectionTexts[6] = {u"Up",   u"Down",  u"Up-Down",
                                                u"Left", u"Right", u"Left-Right"};

// The group becomes the radio's parent here. The wizard keeps a plain pointer, and its defaulted
// destructor deletes nothing through it.
RGUIRadioButton* NewRadio(int id, RInput* receiver, bool dpi, RGUIPanel* group) {
  auto* radio = new RGUIRadioButton(id, receiver, dpi);
  radio->SetCurrentResource(u"GUI/RadioButtons/Default");
  radio->SetTextHeight(28);
  group->AddChild(radio);
  return radio;
}

// A group starts hidden; LayOutNewPage shows it on the step it belongs to.
RGUIPanel* NewGroup(bool dpi, RGUIControl* page) {
  auto* group = new RGUIPanel(dpi);
  group->SetAllowScroll(false);
  page->AddChild(group);
  group->SetVisible(false);
  return group;
}

RGUIButton* NewNavButton(int id, RInput* receiver, bool dpi, const char16_t* icon,
                         RGUIControl* page) {
  auto* button = new RGUIButton(id, receiver, nullptr, dpi);
  button->SetCurrentResource(u"");
  button->SetIcon(icon);
  button->iconPosition = 1;
  page->AddChild(button);
  return button;
}

}  // namespace

// The parts must exist before ApplySkin runs, because it uses their pointers without null checks.
RGUIVevoMapWizard::RGUIVevoMapWizard(bool bUseDPI) : RGUIBaseWizard(bUseDPI) {
  bVisible = false;
  BuildParts();
  ApplySkin();
}

RGUIVevoMapWizard::~RGUIVevoMapWizard() = default;

void RGUIVevoMapWizard::BuildParts() {
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  // Hidden with the wizard: the draw gate asks it.
  sprBackground.SetVisible(false);
  AddDropShadow();

  pTabBar = new RGUITabBar(bUseDPI);
  pTabBar->InsertItem(u"", Tr(u"New"), kNewTab, this, true, true, u"", u"", -1);
  pTabBar->InsertItem(u"", Tr(u"Templates"), kTemplatesTab, this, true, true, u"", u"", -1);
  // pPages does not exist yet. Should selecting an item send its id back, OnCommand drops it
  // because bVisible is still false.
  pTabBar->SelectItem(0);
  AddChild(pTabBar);

  pPages = new RGUIPageFlipper(bUseDPI);
  pPages->iChangeId = kPageChanged;
  pPages->pListener = this;
  AddChild(pPages);
  pNewPage = new RGUIPanel(bUseDPI);
  pNewPage->SetAllowScroll(false);
  pTemplatesPage = new RGUIPanel(bUseDPI);
  pTemplatesPage->SetAllowScroll(false);
  // The order fixes the page numbers used elsewhere: 0 is the New page and 1 the Templates page.
  pPages->AddPage(pNewPage);
  pPages->AddPage(pTemplatesPage);
  pPages->SetCurrentPage(0);

  pGallery = new RGUITemplateManager(kTemplateSelected, kTemplateActivated, this, bUseDPI);
  pTemplatesPage->AddChild(pGallery);
  pGalleryCancel = NewNavButton(kGalleryCancel, this, bUseDPI, u"Icons/Simple/64x64/LeftArrow",
                                pTemplatesPage);
  pGalleryCreate = NewNavButton(kGalleryCreate, this, bUseDPI,
                                u"Icons/Simple/64x64/LeftArrow?FlipH=true", pTemplatesPage);

  pTitle = new RGUIStaticText(bUseDPI);
  pTitle->SetTextHeight(30);
  pNewPage->AddChild(pTitle);
  pPreviewCaption = new RGUIStaticText(bUseDPI);
  pPreviewCaption->SetTextHeight(18);
  pNewPage->AddChild(pPreviewCaption);

  pChoiceList = new RGUIPanel(bUseDPI);
  pChoiceList->SetAllowHorizontalScroll(false);
  pChoiceList->SetAllowVerticalScroll(true);
  pNewPage->AddChild(pChoiceList);

  pColorTypeGroup = NewGroup(bUseDPI, pNewPage);
  pBranchColors = NewRadio(kBranchColors, this, bUseDPI, pColorTypeGroup);
  pLevelColors = NewRadio(kLevelColors, this, bUseDPI, pColorTypeGroup);
  pBranchColors->SetChecked(true);
  pLineColorGroup = NewGroup(bUseDPI, pNewPage);
  pTargetLine = NewRadio(kTargetLine, this, bUseDPI, pLineColorGroup);
  pOriginLine = NewRadio(kOriginLine, this, bUseDPI, pLineColorGroup);
  pTargetLine->SetChecked(true);
  pDirectionGroup = NewGroup(bUseDPI, pNewPage);
  // Without a stored setting the value is 6, which checks the last radio, Left-Right. A stored
  // value that is not in kDirections checks none of them.
  const int stored = RSettings::GetInt(u"App", u"Wizard", u"layoutDirection", 6);
  for (int i = 0; i < 6; ++i) {
    // Ids count downwards from -200 to -205, matching the range test in OnCommand.
    pDirectionRadios[i] = NewRadio(kFirstDirection - i, this, bUseDPI, pDirectionGroup);
    if (kDirections[i] == stored) pDirectionRadios[i]->SetChecked(true);
  }

  pLeftButton = NewNavButton(kLeftButton, this, bUseDPI, u"Icons/Simple/64x64/LeftArrow",
                             pNewPage);
  pSkipButton = NewNavButton(kSkipButton, this, bUseDPI,
                             u"Icons/Simple/64x64/LeftDoubleArrow?FlipH=true", pNewPage);
  pRightButton = NewNavButton(kRightButton, this, bUseDPI,
                              u"Icons/Simple/64x64/LeftArrow?FlipH=true", pNewPage);
  pBlankMap = new RGUICheckBox(kBlankMap, this, bUseDPI);
  pBlankMap->SetTextHeight(28);
  pNewPage->AddChild(pBlankMap);
  pBlankMap->SetVisible(false);
  pThemeButton = NewNavButton(kThemeButton, this, bUseDPI, u"", pNewPage);
  pThemeButton->SetStateIcon(u"Icons/Simple/64x64/LeftDoubleArrow?Rotate=270");
  pThemeButton->SetVisible(false);

  pPreview = new RGUIVevoMapEditor(this, false, bUseDPI);
  // The qualified call picks the history base's own Disable, so changes made while previewing are
  // not kept as undo steps.
  pPreview->RUndoRedoHistory::Disable();
  if (RGUIPanel* canvas = pPreview->GetCanvas()) {
    canvas->SetContentMargins(50, 50);
    // The preview follows every choice live.
    canvas->SetUseSnapshot(false, true);
  }
  // A map editor without a document starts hidden; this one is a view.
  pPreview->bVisible = true;
  pNewPage->AddChild(pPreview);
  // A second editor that stays out of sight: it is cleared together with the preview, and
  // LayOutNewPage hides it again on each pass.
  pBaseCopy = new RGUIVevoMapEditor(this, false, bUseDPI);
  pBaseCopy->RUndoRedoHistory::Disable();
  pNewPage->AddChild(pBaseCopy);
  pBaseCopy->SetVisible(false);

  // Comes last because it writes captions to nearly every control created above.
  UpdateTexts();
}

// Captions depend on iStep, so this has to run again after the step changes. The left button reads
// Cancel on step 0 and Back on step 1, and the right one Next and then Finish. The theme button's
// caption is replaced only while no theme is selected.
void RGUIVevoMapWizard::UpdateTexts() {
  pPreviewCaption->SetText(Tr(u"Preview").c_str());
  pBranchColors->SetText(Tr(u"Branch Colors").c_str());
  pLevelColors->SetText(Tr(u"Level Colors").c_str());
  pTargetLine->SetText(Tr(u"Target Line Color").c_str());
  pOriginLine->SetText(Tr(u"Origin Line Color").c_str());
  for (int i = 0; i < 6; ++i) pDirectionRadios[i]->SetText(Tr(kDirectionTexts[i]).c_str());
  pGalleryCancel->SetText(Tr(u"Cancel").c_str());
  pGalleryCreate->SetText(Tr(u"Create").c_str());
  pBlankMap->SetText(Tr(u"Blank Map").c_str());
  if (iSelectedTheme == 0) pThemeButton->SetText(Tr(u"Map Theme").c_str());
  if (iStep == 0) {
    pLeftButton->SetText(Tr(u"Cancel").c_str());
    pRightButton->SetText(Tr(u"Next").c_str());
    pSkipButton->SetText(Tr(u"Skip").c_str());
    pTitle->SetText(Tr(u"Select Layout Schema").c_str());
  } else {
    pLeftButton->SetText(Tr(u"Back").c_str());
    pRightButton->SetText(Tr(u"Finish").c_str());
    pTitle->SetText(Tr(u"Select Color Schema").c_str());
  }
}

void RGUIVevoMapWizard::InvalidateWizard() {
  Invalidate();
  InvalidateAll(true);
}

bool RGUIVevoMapWizard::IsBlankMap() const { return pBlankMap->IsChecked(); }

// Turns the first checked radio into its direction value: radio 3, Left, gives 3, while radio 2,
// Up-Down, gives 5. The result is 0 when no radio is checked.
int RGUIVevoMapWizard::GetLayoutDirection() const {
  for (int i = 0; i < 6; ++i)
    if (pDirectionRadios[i]->IsChecked()) return kDirections[i];
  return 0;
}

// The target editor belongs to the caller and may be gone by the time it is needed, so the raw
// pointer is checked for life and type at each use. Callers must handle null.
RGUIVevoMapEditor* RGUIVevoMapWizard::LiveTarget() const {
  return pTargetEditor && IsControlAlive(pTargetEditor, RGUIVevoMapEditor::kType) ? pTargetEditor
                                                                                  : nullptr;
}

// The returned pointers are borrowed from the list and must not be kept across a Close, which
// removes the children.
std::vector<RGUIControl*> RGUIVevoMapWizard::GetChoiceItems() const {
  std::vector<RGUIControl*> items;
  for (int i = 0; i < pChoiceList->GetChildCount(); ++i) {
    RGUIControl* child = pChoiceList->GetChild(i);
    if (child && child->parentRelationship == 0) items.push_back(child);
  }
  return items;
}

// Both casts depend on the type check before them. An item whose content is not a map editor gives
// null.
RGUIVevoMapEditor* RGUIVevoMapWizard::ItemEditor(RGUIControl* item) {
  if (!item || !IsControlAlive(item, RGUIContentButton::kType)) return nullptr;
  RGUIControl* content = static_cast<RGUIContentButton*>(item)->GetContent();
  if (!content || !IsControlAlive(content, RGUIVevoMapEditor::kType)) return nullptr;
  return static_cast<RGUIVevoMapEditor*>(content);
}

// ---------------------------------------------------------------------------
// Showing and closing.

void RGUIVevoMapWizard::Show(RGUIVevoMapEditor* editor, const std::u16string& folder,
                             const std::u16string& name, int cancelledId, int createdId,
                             int blankCreatedId, int editorId1, int editorId2, int editorId3,
                             RInput* receiver) {
  // A target from an earlier opening would get the new map in place of the
  // editor the caller meant: without a live one nothing opens.
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) {
    // This happens before any field is written, so a refused call leaves the wizard's state as it
    // was. A null receiver or a zero id posts nothing.
    if (receiver && cancelledId != 0) RInput::PostMessageFrom(receiver, cancelledId, this);
    return;
  }
  pTargetEditor = editor;
  UpdateTexts();
  DeactivateOtherControls(nullptr, false, false);
  sFolder = folder;
  sMapName = name;
  iCancelledId = cancelledId;
  iCreatedId = createdId;
  iBlankCreatedId = blankCreatedId;
  iEditorIds[0] = editorId1;
  iEditorIds[1] = editorId2;
  iEditorIds[2] = editorId3;
  pReceiver = receiver;
  bShown = true;
  // Must be set before LoadStep: OnCommand drops commands while the wizard is hidden, and losing
  // the loading task's end would leave bBusy set.
  bVisible = true;
  sprBackground.SetVisible(true);
  iStep = 0;
  // -1 means that no layout is chosen yet; the old value returned by exchange is not needed.
  selectedLayout.exchange(-1);
  pBlankMap->SetChecked(false);
  LoadStep();
  // Repeated because the first call above still saw the step of the previous opening, which Close
  // does not reset.
  UpdateTexts();
  // The gallery builds its tiles (and loads their pictures) once it is in
  // view: now, or when its tab is chosen.
  if (pPages->GetCurrentPageIndex() == 1) pGallery->Refresh();
  InvalidateWizard();
}

// Empties the list, both editors and the gallery, but posts nothing to the receiver: callers that
// cancel do so themselves before calling it. The target editor, receiver and ids stay stored until
// the next Show.
void RGUIVevoMapWizard::Close() {
  // The list's items go with the control tree at the next pass.
  pChoiceList->RemoveAllChildren();
  // Stops drawing as well as the layout and preview work in Tick, which goes on ticking a pending
  // template save.
  bShown = false;
  pPreview->ClearDocument(false);
  pBaseCopy->ClearDocument(false);
  if (RGUIPanel* canvas = pPreview->GetCanvas())
    canvas->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(1));
  bVisible = false;
  sprBackground.SetVisible(false);
  SetSnapshotDrawingEnabled(true);
  pGallery->ClearAndShowBusy();
  // The parent has to repaint the area the wizard covered.
  if (parent) parent->Invalidate();
}

// On step 0 this cancels the wizard; on step 1 it returns to the layout choice and drops the
// preview.
void RGUIVevoMapWizard::Back() {
  if (iStep <= 0) {
    SetSnapshotDrawingEnabled(true);
    if (pReceiver && iCancelledId != 0) RInput::PostMessageFrom(pReceiver, iCancelledId, this);
    Close();
    return;
  }
  iStep = 0;
  LoadStep();
  pPreview->ClearDocument(false);
  if (RGUIPanel* canvas = pPreview->GetCanvas())
    canvas->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(1));
  pBaseCopy->ClearDocument(false);
  // The box is shown only on step 1. A tick left in it would still count in IsBlankMap with no box
  // in view to clear it.
  pBlankMap->SetChecked(false);
  InvalidateWizard();
  SetSnapshotDrawingEnabled(true);
}

void RGUIVevoMapWizard::OnLanguageChanged() {
  // A hidden wizard needs no update, since Show sets the captions itself.
  if (!bShown) return;
  UpdateTexts();
  InvalidateWizard();
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUIVevoMapWizard::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)data2;
  if (!bVisible) return false;
  // Tested before the busy check; otherwise the task's end would be refused too and bBusy would
  // stay set.
  if (id == kTaskFinished || id == kTaskFailed) {
    bBusy = false;
    pPreviewCaption->bVisible = true;
    // Success makes a first choice for the user: the stored layout on step 0, or layout 1 when
    // none is stored, and built-in palette 0 on step 1. Failure only ends the busy state.
    if (id == kTaskFinished) {
      if (iStep == 0)
        SaveLayoutChoice(RSettings::GetInt(u"App", u"Wizard", u"iSelectedLayoutSchema", 1));
      else
        SelectBuiltInPalette(0);
    }
    InvalidateWizard();
    return true;
  }
  if (bBusy) return false;
  // Choice ids count only when they come from a live item button. From another sender they are
  // consumed without effect.
  const bool fromItem = sender && IsControlAlive(sender, RGUIContentButton::kType);
  // The id ranges carry an index as the distance from their base: 6000 is theme 0, 3002 user
  // palette 2, 2005 built-in palette 5 and 1004 layout 4. A new range must not overlap these.
  if (id >= kThemeBase && id < kThemeBase + kThemeCount) {
    ChooseTheme(id - kThemeBase);
    return true;
  }
  // Here the palette comes from the item the sender sits on, not from the id.
  if (id >= 50000) {
    OpenPaletteEditorFor(sender);
    return true;
  }
  if (id >= kUserPaletteBase && id < kThemeBase) {
    if (fromItem) SelectUserPalette(id - kUserPaletteBase);
    return true;
  }
  if (id >= kBuiltInPaletteBase && id < kUserPaletteBase) {
    if (fromItem) SelectBuiltInPalette(id - kBuiltInPaletteBase);
    return true;
  }
  if (id >= kLayoutBase && id < kBuiltInPaletteBase) {
    if (fromItem) SaveLayoutChoice(id - kLayoutBase);
    return true;
  }
  // Covers -200 down to -205, one id for each direction radio.
  if (id <= kFirstDirection && id > kFirstDirection - 6) {
    DirectionChanged();
    return true;
  }
  switch (id) {
    case kThemeMenuDismissed:
    case kPaletteCancelled:
      return true;
    case kThemeButton:
      ShowThemeMenu();
      return true;
    case kPaletteSaved:
      // Loading the step again rebuilds the choice list after a palette was saved.
      LoadStep();
      return true;
    case kNewPalette:
      OpenPaletteEditorFor(nullptr);
      return true;
    case kBlankMap:
      BlankMapToggled();
      return true;
    case kBranchColors:
    case kLevelColors:
    case kOriginLine:
    case kTargetLine:
      ColorOptionsChanged();
      return true;
    // Finishes straight from step 0, leaving out the color step.
    case kSkipButton:
      Finish();
      return true;
    case kRightButton:
      CloseAllActionBars();
      Next();
      return true;
    case kLeftButton:
      // Back clears the preview document, so the theme is reset while that document is still
      // there.
      if (iSelectedTheme != 0) {
        ResetTheme();
        CloseAllActionBars();
        InvalidateWizard();
      }
      Back();
      return true;
    case kGalleryCreate:
      CreateTemplateRequested();
      return true;
    case kGalleryCancel:
      SetSnapshotDrawingEnabled(true);
      if (pReceiver && iCancelledId != 0) RInput::PostMessageFrom(pReceiver, iCancelledId, this);
      Close();
      return true;
    case kTemplateActivated:
      // The path is copied out of data1, which must be a null-terminated string. With a null data1
      // the path selected earlier is used.
      if (data1) sTemplatePath = static_cast<const char16_t*>(data1);
      CreateTemplateRequested();
      return true;
    case kTemplateSelected:
      if (data1) sTemplatePath = static_cast<const char16_t*>(data1);
      return true;
    case kNewTab:
      pPages->SetCurrentPage(0);
      return true;
    case kTemplatesTab:
      // Refreshes only when coming from the other page, so a click on the tab already in view does
      // not rebuild the gallery.
      if (pPages->GetCurrentPageIndex() != 1) pGallery->Refresh();
      pPages->SetCurrentPage(1);
      return true;
    // The test for an empty gallery avoids a second refresh when a tab click has already filled
    // it.
    case kPageChanged:
      // Swiped to the Templates page.
      if (pPages->GetCurrentPageIndex() == 1 && pGallery->GetPanels().empty()) pGallery->Refresh();
      Invalidate();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIVevoMapWizard::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  (void)fromParent;
  if (!event || !bVisible) return false;
  // Counted before the busy test, so events refused during loading are included.
  ++iInputEvents;
  if (bBusy) return false;
  // Positions and sizes are divided by scale to match rect. With rect.left 100, iRelativeX 40,
  // iWidth 800 and scale 2, the wizard spans 120 to 520.
  RRectF own;
  own.left = rect.left + iRelativeX / scale;
  own.top = rect.top + iRelativeY / scale;
  own.right = own.left + iWidth / scale;
  own.bottom = own.top + iHeight / scale;
  // Modal: what falls outside is swallowed.
  if (event->bHasPosition && !RectContainsPoint(own, {event->fX, event->fY})) return true;
  // Handled ahead of the tab bar and pages, so no control inside can take it first.
  if (event->uMessage == kEscapeMessage) {
    Back();
    return true;
  }
  if (pTabBar->HandleInput(own, scale, event, true)) return true;
  if (pPages->HandleInput(own, scale, event, true)) return true;
  // Reached when neither the tab bar nor the pages took the event. Four messages are reported as
  // unhandled so the caller can still use them; the rest are claimed to keep them from controls
  // behind the wizard.
  switch (event->uMessage) {
    case 99:
    case 256:
    case 257:
    case 258:
      return false;
    default:
      return true;
  }
}
