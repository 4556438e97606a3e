/*
 * Runs an edit session on one map node: OpenFor takes a snapshot of the branch and adopts the
 * node's layout and direction, OnCommand turns presses into a new layout, direction or scope, and
 * ApplyToNode puts the choice on the node straight away. EndEditing or CancelEditing ends the
 * session, and both do nothing unless bOpen is set. bChoiceMade decides whether there is anything
 * to record or put back, while bBusy holds off input, commands and the strip until the previews
 * are ready. The target can die during a session, so it is looked up again through LiveTarget
 * before each use.
 */
#include "styles/RGUILayoutSchemaSlideIn.h"

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr uint32_t kEscapeMessage = 9999;

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

// Runs parallel to kRadioDirections, index by index: entry 2, "Up-Down", belongs to direction 5
// and entry 3, "Left", to direction 3. Reordering one table without the other would label a radio
// with a direction it does not set.
constexpr const char16_t* kDirectionTexts[6] = {u"Up",   u"Down",  u"Up-Down",
                                                u"Left", u"Right", u"Left-Right"};

}  // namespace

RGUILayoutSchemaSlideIn::RGUILayoutSchemaSlideIn(bool bUseDPI) : RGUIStyleSlideIn(bUseDPI) {
  // The parts must exist before anything is coloured, because RecolorParts uses their pointers
  // without a null check.
  BuildParts();
  ApplySkin();
}

RGUILayoutSchemaSlideIn::~RGUILayoutSchemaSlideIn() = default;

void RGUILayoutSchemaSlideIn::BuildParts() {
  pPreviewStrip = new RGUIPanel(bUseDPI);
  // Horizontal scrolling comes with the first layout pass, once the strip
  // has its width.
  pPreviewStrip->SetAllowHorizontalScroll(false);
  pPreviewStrip->SetAllowVerticalScroll(false);
  AddChild(pPreviewStrip);

  pDirectionPanel = new RGUIPanel(bUseDPI);
  pDirectionPanel->SetAllowScroll(false);
  AddChild(pDirectionPanel);
  for (int i = 0; i < 6; ++i) {
    // The ids count downwards, so radio 2 gets -113. OnCommand's range test for directions relies
    // on this.
    auto* radio = new RGUIRadioButton(kFirstDirectionId - i, this, bUseDPI);
    radio->SetCurrentResource(u"GUI/RadioButtons/Default");
    radio->SetTextHeight(28);
    pDirectionPanel->AddChild(radio);
    pDirectionRadios[i] = radio;
  }
  // Radio 0 stands for direction 1, the initial value of iChosenDirection, so radios and field
  // agree before the first opening.
  pDirectionRadios[0]->SetChecked(true);

  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  pCancelButton->SetCurrentResource(u"");
  pCancelButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pCancelButton->iconPosition = 1;
  pCancelButton->SetTextHeight(50);
  AddChild(pCancelButton);
  pOkButton = new RGUIButton(kOkId, this, nullptr, bUseDPI);
  pOkButton->SetCurrentResource(u"");
  pOkButton->SetIcon(u"GUI/CheckBoxes/Simple/Checked");
  pOkButton->iconPosition = 1;
  pOkButton->SetTextHeight(50);
  AddChild(pOkButton);

  pScopePanel = new RGUIPanel(bUseDPI);
  pScopePanel->SetCurrentResource(u"");
  pScopePanel->SetAllowScroll(false);
  AddChild(pScopePanel);
  pScopeAll = new RGUIRadioButton(kScopeAllId, this, bUseDPI);
  pScopeAll->SetTextHeight(20);
  pScopePanel->AddChild(pScopeAll);
  pScopeImmediate = new RGUIRadioButton(kScopeImmediateId, this, bUseDPI);
  pScopeImmediate->SetTextHeight(20);
  pScopePanel->AddChild(pScopeImmediate);
  pScopeAll->SetChecked(true);

  // Has to come last, as it writes to the radios and buttons made above.
  UpdateTexts();
}

// ---------------------------------------------------------------------------
// Names.

std::u16string RGUILayoutSchemaSlideIn::GetLayoutTypeNames(int id) {
  switch (id) {
    case 0:
      return Tr(u"Free-form") + u" (" + Tr(u"Manual") + u")";
    case 1:
      return Tr(u"Curved line tree");
    case 2:
      return Tr(u"Direct line tree");
    case 3:
      return Tr(u"Cornered list");
    case 4:
      return Tr(u"Cornered tree");
    case 5:
      return Tr(u"Simple tree curved");
    case 6:
      return Tr(u"Simple tree direct");
    case 7:
      return Tr(u"Simple list cornered");
    case 8:
      return Tr(u"Simple tree cornered");
    case 9:
      return Tr(u"Continuous tree");
    case 10:
      return Tr(u"Continuous list");
    default:
      return {};
  }
}

// Checks the item and then its content for being alive and of the expected type before each cast,
// so a command's sender can be passed in whatever control it is. A null, dead or differently typed
// control at either step gives null.
RGUIVevoMapEditor* RGUILayoutSchemaSlideIn::GetLayoutPreviewEditor(RGUIControl* item) {
  if (!item || !IsControlAlive(item, RGUIContentButton::kType)) return nullptr;
  RGUIControl* content = static_cast<RGUIContentButton*>(item)->GetContent();
  if (!content || !IsControlAlive(content, RGUIVevoMapEditor::kType)) return nullptr;
  return static_cast<RGUIVevoMapEditor*>(content);
}

void RGUILayoutSchemaSlideIn::UpdateTexts() {
  for (int i = 0; i < 6; ++i) pDirectionRadios[i]->SetText(Tr(kDirectionTexts[i]).c_str());
  pScopeAll->SetText(Tr(u"Apply To All Subnodes").c_str());
  pScopeImmediate->SetText(Tr(u"Apply To Immediate Subnodes").c_str());
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pOkButton->SetText(Tr(u"OK").c_str());
}

// ---------------------------------------------------------------------------
// Queries.

RGUIVevoMapNode* RGUILayoutSchemaSlideIn::LiveTarget() const {
  // pTarget is a plain pointer that does not keep the node alive. The registry is asked before the
  // cast, so a node deleted during the edit reads as null instead of being touched.
  return pTarget && IsControlAlive(pTarget, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(pTarget)
             : nullptr;
}

RGUIVevoMapNode* RGUILayoutSchemaSlideIn::GetTargetNode() const { return LiveTarget(); }

std::vector<RGUIContentButton*> RGUILayoutSchemaSlideIn::GetPreviewItems() const {
  std::vector<RGUIContentButton*> items;
  for (int i = 0; i < pPreviewStrip->GetChildCount(); ++i) {
    RGUIControl* child = pPreviewStrip->GetChild(i);
    if (child && IsControlAlive(child, RGUIContentButton::kType))
      items.push_back(static_cast<RGUIContentButton*>(child));
  }
  return items;
}

// ---------------------------------------------------------------------------
// Opening.

void RGUILayoutSchemaSlideIn::OpenFor(RGUIVevoMapNode* node, int okCommand, int cancelCommand,
                                      RInput* receiver, int callerValue) {
  UpdateTexts();
  if (!node || !IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  SetVisible(true);
  iCallerValue = callerValue;
  DeactivateOtherControls(nullptr, true, true);
  // The snapshot has to be taken before any choice can reach the node, since cancelling and
  // changing the scope both go back to it.
  StartSingleEdit(node, okCommand, cancelCommand, receiver,
                  RGUIVevoMapNode::StoreLayoutSnapshot(node, true, false));
  bChoiceMade = false;
  pSelectedPreview = nullptr;
  // Starting from the node's own values lets a press on a direction alone keep the present layout
  // type, as ApplyToNode hands over both values together.
  iChosenLayout = node->eSubNodeLayout;
  iChosenDirection = node->eSubNodeLayoutDirection;
  CheckDirectionRadio(iChosenDirection);
  Show();
  InvalidateLayout();
  RGUIVevoMapEditor* editor = EditorOf(node);
  PostToEditor(editor, 11003);
  PostToEditor(editor, 11004);
  if (const auto scroll = RStylePanelsUi::Get().scrollIntoView) scroll(node, false);
  // Comes last because it makes the panel busy, and from then on input and commands are refused
  // until the previews are ready.
  ShowPreviews();
}

void RGUILayoutSchemaSlideIn::CheckDirectionRadio(int direction) {
  // All radios are cleared first so that at most one ends up checked. Direction 5 checks radio 2;
  // a direction missing from kRadioDirections leaves none checked, and ReadCheckedDirection then
  // falls back on iChosenDirection.
  for (RGUIRadioButton* radio : pDirectionRadios) radio->SetChecked(false);
  for (int i = 0; i < 6; ++i) {
    if (kRadioDirections[i] == direction) pDirectionRadios[i]->SetChecked(true);
  }
}

int RGUILayoutSchemaSlideIn::ReadCheckedDirection() const {
  for (int i = 0; i < 6; ++i) {
    if (pDirectionRadios[i]->IsChecked()) return kRadioDirections[i];
  }
  return iChosenDirection;
}

// ---------------------------------------------------------------------------
// Applying.

void RGUILayoutSchemaSlideIn::ApplyToNode() {
  RGUIVevoMapNode* node = LiveTarget();
  if (!node) return;
  // The change itself goes through a hook that may be unset; the node then keeps its layout and
  // only the canvas is redrawn.
  const auto setLayout = RStylePanelsUi::Get().setSubNodeLayout;
  if (setLayout)
    setLayout(node, iChosenLayout, iChosenDirection, pScopeAll->IsChecked(), true);
  RGUIVevoMapEditor* editor = EditorOf(node);
  if (editor && editor->GetCanvas()) editor->GetCanvas()->Invalidate();
}

void RGUILayoutSchemaSlideIn::RestoreBranch(RGUIVevoMapNode* node) {
  if (!node || !before) return;
  // The snapshot is only lent here and stays owned by the panel, because each change of scope
  // restores from it again. The values go back first, and the groups and places are worked out
  // from them afterwards.
  RGUIVevoMapNode::RestoreLayoutSnapshot(node, before.get(), false);
  node->Invalidate();
  MarkGroupsDirty(node);
  RelayoutFromTop(node);
  RGUIVevoMapEditor* editor = EditorOf(node);
  if (editor && editor->GetCanvas()) editor->GetCanvas()->Invalidate();
}

void RGUILayoutSchemaSlideIn::HighlightLayout(int layout) {
  pSelectedPreview = nullptr;
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA highlight = skin.GetColor(4);
  const RColorRGBA plain = skin.GetColor(2);
  for (RGUIContentButton* item : GetPreviewItems()) {
    RGUIVevoMapEditor* preview = GetLayoutPreviewEditor(item);
    if (!preview || !preview->GetCanvas()) continue;
    RGUIVevoMapNode* root = preview->GetFirstTopLevelNode();
    // An item is matched by the layout type its preview root has, not by its command id or its
    // place in the strip. When no root matches, pSelectedPreview stays null and no item is
    // highlighted.
    const bool chosen = root && root->eSubNodeLayout == layout;
    preview->GetCanvas()->SetBackgroundColor(chosen ? highlight : plain);
    if (chosen) pSelectedPreview = item;
  }
  Invalidate();
}

void RGUILayoutSchemaSlideIn::RelayPreviews(bool freshView) {
  const auto setLayout = RStylePanelsUi::Get().setSubNodeLayout;
  for (RGUIContentButton* item : GetPreviewItems()) {
    RGUIVevoMapEditor* preview = GetLayoutPreviewEditor(item);
    RGUIVevoMapNode* root = preview ? preview->GetFirstTopLevelNode() : nullptr;
    if (!root) continue;
    // The root's own type is passed back in, so only the direction changes. HighlightLayout and
    // the preview command both read the type from the root and depend on it staying as built.
    if (setLayout) setLayout(root, root->eSubNodeLayout, iChosenDirection, true, true);
    if (freshView) preview->bDeferredZoomToFit = true;
    // Requested after the new layout, because another direction changes the extent that the zoom
    // has to fit.
    if (preview->GetCanvas()) preview->GetCanvas()->RequestZoomToFit(true);
    preview->Invalidate();
  }
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUILayoutSchemaSlideIn::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // The job's end arrives whatever the panel's state: a job that ended
  // while the panel was closed must not leave the next opening waiting.
  if (id == kJobFinishedId || id == kJobFailedId) {
    bJobRunning = false;
    if (bOpen)
      OnPreviewsReady();
    else
      bBusy = false;
    return true;
  }
  // The job's two ids must be handled above this test: bBusy is still set when they arrive, and
  // the message that ends the waiting would be refused.
  if (!bOpen || bBusy) return false;

  if (id >= kPreviewBaseId) {
    // Layout and direction come from the pressed preview's root, not from the id. Since
    // RelayPreviews has turned the roots to a newly picked direction, a later press on a preview
    // keeps that direction. A sender without a preview root gives layout 0, free-form, and
    // direction 6, left-right.
    int layout = 0;
    int direction = 6;
    RGUIVevoMapEditor* preview = GetLayoutPreviewEditor(sender);
    if (RGUIVevoMapNode* root = preview ? preview->GetFirstTopLevelNode() : nullptr) {
      layout = root->eSubNodeLayout;
      direction = root->eSubNodeLayoutDirection;
    }
    iChosenLayout = layout;
    iChosenDirection = direction;
    bChoiceMade = true;
    ApplyToNode();
    HighlightLayout(iChosenLayout);
    return true;
  }
  // Accepts -111 down to -116; -117 is already outside. The direction is then read from the radios
  // themselves.
  if (id <= kFirstDirectionId && id > kFirstDirectionId - 6) {
    iChosenDirection = ReadCheckedDirection();
    bChoiceMade = true;
    // iChosenDirection must be set by now, as both the previews and the node are laid out from it.
    RelayPreviews(true);
    ApplyToNode();
    return true;
  }
  switch (id) {
    case kScopeAllId:
    case kScopeImmediateId:
      if (RGUIVevoMapNode* node = LiveTarget()) {
        bChoiceMade = true;
        // The branch goes back to its opening state before the choice is applied with the new
        // scope. Otherwise, going from all sub-nodes to the immediate ones would leave the deeper
        // nodes with the layout they got under the wider scope.
        RestoreBranch(node);
        ApplyToNode();
      }
      return true;
    case kOkId:
      EndEditing(true);
      return true;
    case kCancelId:
      CancelEditing();
      return true;
    default:
      break;
  }
  return RGUIStyleSlideIn::OnCommand(id, sender, data1, data2);
}

// ---------------------------------------------------------------------------
// Commit and cancel.

void RGUILayoutSchemaSlideIn::EndEditing(bool close) {
  // A second call after the session has ended returns here, so the edit is recorded and the
  // command posted once.
  if (!bOpen) return;
  RGUIVevoMapNode* node = LiveTarget();
  RGUIVevoMapEditor* editor = EditorOf(node);
  // Without a choice nothing was changed, so nothing is applied again and
  // nothing is recorded: the branch keeps its direction and forced shapes.
  if (node && before && bChoiceMade) {
    // Applied once more so that the snapshot taken next holds the final choice under the present
    // scope.
    ApplyToNode();
    RXMLTag* after = RGUIVevoMapNode::StoreLayoutSnapshot(node, true, false);
    MarkGroupsDirty(node);
    if (node->parent) node->parent->Invalidate();
    RecordSingleEdit(editor, 3007, after);
  }
  // Cleared before HideSlideIn: hiding an open panel counts as a commit, and a commit arriving
  // from there must find the session over.
  bOpen = false;
  pSelectedPreview = nullptr;
  if (close) {
    RGUIControl::HideSlideIn();
    pScopeAll->SetChecked(true);
    pScopeImmediate->SetChecked(false);
  } else {
    pScopeAll->SetChecked(false);
    pScopeImmediate->SetChecked(true);
  }
  before.reset();
  bChoiceMade = false;
  if (node) PostToEditor(editor, 11002);
  pTarget = nullptr;
  PostDone();
}

void RGUILayoutSchemaSlideIn::CancelEditing() {
  if (!bOpen) return;
  // Cleared before hiding, or a commit set off by the hiding would record the very choice that is
  // being cancelled.
  bOpen = false;
  pSelectedPreview = nullptr;
  RGUIControl::HideSlideIn();
  pScopeAll->SetChecked(true);
  pScopeImmediate->SetChecked(false);
  // Has to be fetched before pTarget is cleared below, since LiveTarget reads that field.
  RGUIVevoMapNode* node = LiveTarget();
  // Nothing chosen, nothing changed: the branch need not be walked.
  if (node && before && bChoiceMade) RestoreBranch(node);
  before.reset();
  bChoiceMade = false;
  if (node) PostToEditor(EditorOf(node), 11002);
  pTarget = nullptr;
  PostCancel();
}

// ---------------------------------------------------------------------------
// Input, drawing and ticks.

bool RGUILayoutSchemaSlideIn::HandleInput(const RRectF& rect, float scale,
                                          const RInputEvent* event, bool fromParent) {
  (void)fromParent;
  if (bBusy) return false;
  // The shell offers a docked slide-in its input as a top-level control
  // (not from a parent); the parts are reached only through the children
  // pass, so the record is always offered to them.
  return RGUIStyleSlideIn::HandleInput(rect, scale, event, true);
}

void RGUILayoutSchemaSlideIn::Update() {
  // The half-built strip is not laid out.
  if (bBusy) return;
  RGUIStyleSlideIn::Update();
}

void RGUILayoutSchemaSlideIn::Draw(RRectF& rect, float scale) {
  // Drawn while it slides out after the edit, too.
  if (!bVisible) return;
  // The strip stays out of the picture while the job fills it.
  const bool stripShown = pPreviewStrip->bVisible;
  // Only the flag is switched, and only for the one draw call below.
  if (bBusy) pPreviewStrip->bVisible = false;
  RGUIPanel::Draw(rect, scale);
  // Puts back the saved value instead of true, so a strip that was already hidden stays hidden.
  pPreviewStrip->bVisible = stripShown;
}

bool RGUILayoutSchemaSlideIn::Tick() {
  if (!bBusy) return RGUIPanel::Tick();
  // The control's own step and the fixed parts; nothing of the strip.
  const bool result = RGUIControl::Tick();
  // The casts give the list a single element type, which the braced loop needs. The parts' own
  // results are dropped; the control's step alone decides what is returned.
  for (RGUIControl* part : {static_cast<RGUIControl*>(pCancelButton),
                            static_cast<RGUIControl*>(pOkButton),
                            static_cast<RGUIControl*>(pDirectionPanel),
                            static_cast<RGUIControl*>(pScopePanel)})
    part->Tick();
  return result;
}
