/*
 * Shows the layout directions as a grid of picture buttons and applies the one picked to every
 * live top-level node of the editor. Open stores the editor and the command ids between the base
 * class's BeginOpen and FinishOpen, and a click comes back through OnItemCommand, which turns the
 * button id into a direction for ApplyDirection. The button order matters beyond looks:
 * AfterLayout hides whatever button is last, and BuildDirectionButtons sees to it that this is the
 * free-form one. The frame, the closing and the other commands stay with RGUIPictureGridDlg.
 */
#include "styles/RGUILayoutDirectionDlg.h"

#include "foundation/RLang.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RStylePanelsUi.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

RGUILayoutDirectionDlg::RGUILayoutDirectionDlg(bool bUseDPI)
    : RGUIPictureGridDlg(bUseDPI, {.confirmId = kConfirmId,
                                   .closeId = kCloseId,
                                   .outsideId = kOutsideId,
                                   .rowItems = 3,
                                   .gapAcross = true}) {
  ctControlType = kType;
  BuildParts();
}

// Returns a raw new object, so whoever asks for the control takes over its ownership.
RGUIControl* RGUILayoutDirectionDlg::Create(bool bUseDPI) {
  return new RGUILayoutDirectionDlg(bUseDPI);
}

// Must run before the dialog can be created by its type number through the registry.
void RGUILayoutDirectionDlg::Install() { RegisterControlType(kType, &Create); }

// Runs from the constructor, so virtual calls made here do not reach the overrides of a further
// derived class.
void RGUILayoutDirectionDlg::BuildParts() {
  BuildFrame();
  bApplyToSubtree = true;
  iDirectionChangedCommand = 0;
  pEditor = nullptr;
  SetVisible(false);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUILayoutDirectionDlg::Open(RGUIControl* anchor, RGUIVevoMapEditor* editor,
                                  int32_t directionChangedCommand, int32_t confirmCommand,
                                  int32_t closeCommand, int32_t outsideCommand, RInput* receiver,
                                  bool applyToSubtree) {
  // The fields are set after BeginOpen and before FinishOpen, so that the dialog's own state is
  // complete by the time the opening is finished.
  BeginOpen(anchor, confirmCommand, closeCommand, outsideCommand, receiver);
  pEditor = editor;
  iDirectionChangedCommand = directionChangedCommand;
  bApplyToSubtree = applyToSubtree;
  FinishOpen();
}

// Drops the editor pointer, so that a closed dialog keeps no hold on an editor that may go away;
// ApplyDirection then finds no editor to change.
void RGUILayoutDirectionDlg::ForgetOpenState() {
  bApplyToSubtree = true;
  pEditor = nullptr;
}

void RGUILayoutDirectionDlg::BuildDirectionButtons() {
  // The buttons are built anew, so a repeated call leaves no duplicates.
  RemoveAllChildren();
  const float minLabel = 7;
  const float maxLabel = 18;
  const float band = Scaled(28);
  const float margin = ScaledX(2);
  // From the last direction down: the free-form button ends up last, where
  // the layout pass hides it.
  for (auto it = mapLayoutDirIcons.rbegin(); it != mapLayoutDirIcons.rend(); ++it) {
    const int direction = it->first;
    const auto name = mapLayoutDirNames.find(direction);
    // The direction travels in the command id as kDirectionBase + direction, and OnItemCommand
    // subtracts the base again.
    auto* button = new RGUIContentButton(kDirectionBase + direction, 0, this, nullptr, bUseDPI);
    auto* picture = new RGUIImageView(bUseDPI);
    picture->SetResourceImage(it->second);
    button->SetContent(picture);
    button->bShowHeader = true;
    // A direction without an entry in mapLayoutDirNames still gets its button, with an empty name
    // passed to Translate.
    button->txtHeader->SetText(RLang::GetInstance().Translate(
        name != mapLayoutDirNames.end() ? name->second : std::u16string(), u""));
    button->txtHeader->SetTextColor(SkinText());
    button->fMinLineHeight = minLabel;
    button->fMaxLineHeight = maxLabel;
    button->fMinHeaderHeight = band;
    button->SetColor({255, 255, 255, 255});
    button->iMargins = margin;
    AddChild(button);
  }
  // The new buttons have not been placed yet, so the size remembered from the last layout is
  // cleared.
  fLaidOutW = fLaidOutH = 0;
  ApplySkin();
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// A pick.

void RGUILayoutDirectionDlg::ApplyDirection(int direction) {
  // pEditor is not owned and may have died while the dialog was open, hence the check at the time
  // of the pick.
  if (pEditor != nullptr && IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) {
    const RStylePanelsUi::Table& ui = RStylePanelsUi::Get();
    for (RGUIVevoMapNode* node : pEditor->GetTopLevelNodesInOrder()) {
      if (!IsControlAlive(node, RGUIVevoMapNode::kType)) continue;
      // The node's present layout kind is passed back in, so only the direction changes. The
      // colour schema follows the layout, and each step is skipped when its hook is unset.
      if (ui.setSubNodeLayout)
        ui.setSubNodeLayout(node, node->eSubNodeLayout, direction, bApplyToSubtree, false);
      // Without force and without the theme's level style (which is applied
      // with force): the schema must not take back the shapes the user
      // forced, which the direction keeps.
      if (ui.applyColorSchemaDeferred) ui.applyColorSchemaDeferred(node, true, true, false, false);
    }
  }
  // Posted even when no editor was alive to change, so the receiver hears of every pick that gets
  // here.
  RInput::PostMessageId(pReceiver, iDirectionChangedCommand);
}

bool RGUILayoutDirectionDlg::OnItemCommand(int id, RGUIControl* sender, void* data1,
                                           void* data2) {
  // Ids from kDirectionBase up belong to the directions and count as handled even if the sender is
  // dead or the direction unknown; lower ids go to the base class. The dialog's other command ids
  // must therefore stay below kDirectionBase.
  if (id >= kDirectionBase) {
    const int direction = id - kDirectionBase;
    if (sender == nullptr || !IsControlAlive(sender, RGUIContentButton::kType)) return true;
    if (mapLayoutDirIcons.count(direction) != 0) ApplyDirection(direction);
    return true;
  }
  return RGUIPictureGridDlg::OnItemCommand(id, sender, data1, data2);
}

// ---------------------------------------------------------------------------
// Input, layout, drawing and tick: what differs from the frame.

bool RGUILayoutDirectionDlg::TakesInput(const RRectF&, const RInputEvent*) const {
  // The position is not looked at, so events outside the dialog are taken too while it is visible
  // and enabled.
  return bVisible && bEnabled;
}

bool RGUILayoutDirectionDlg::IsPlacedRecord(const RInputEvent* event) const {
  return event->bHasPosition;
}

void RGUILayoutDirectionDlg::AfterLayout() {
  // Free-form has a button but is never offered here.
  if (const int count = GetChildCount(); count > 0) GetChild(count - 1)->SetVisible(false);
}

void RGUILayoutDirectionDlg::Draw(RRectF& rect, float scale) {
  if (!bVisible) return;
  RGUIPictureGridDlg::Draw(rect, scale);
}

bool RGUILayoutDirectionDlg::Tick() {
  // A closed dialog does no tick work and reports false.
  if (!bOpen) return false;
  return RGUIPictureGridDlg::Tick();
}
