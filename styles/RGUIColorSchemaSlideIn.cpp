/*
 * Lets the user try colour palettes on one map node's branch and keep or drop the result. OpenFor
 * takes a colour snapshot and sets the controls from the node's own schema. Each later choice
 * updates the shared schema, puts the branch back to the snapshot and applies the schema afresh,
 * so previews do not pile up. EndEditing applies it a last time and records an undo step if
 * something changed, while Cancel only restores. The methods share the snapshot in before, the
 * bApplied flag that says whether there is anything to restore, and bOpen, which gates commands.
 */
#include "styles/RGUIColorSchemaSlideIn.h"

#include <memory>
#include <utility>
#include <vector>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "render/RSpriteTextSingleline.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {

constexpr int kUndoCode = 3008;
// OpenFor posts this, and both EndEditing and Cancel answer it with kShowNavigation. Another way
// of closing the panel would have to do the same, or the navigation stays hidden.
constexpr int kHideNavigation = 11003;
constexpr int kShowNavigation = 11002;
constexpr uint64_t kNoteMs = 5000;

bool SameAttributes(const RXMLTag& a, const RXMLTag& b) {
  const auto& x = a.GetAttributes();
  const auto& y = b.GetAttributes();
  // Equal sizes make the one-way lookup below sufficient. Without this test, a tag whose
  // attributes are a subset of the other's would pass. Attributes are found by key, so their order
  // does not matter.
  if (x.size() != y.size()) return false;
  for (const auto& entry : x) {
    const RXMLAttribute* other = y.Find(entry.first);
    if (!other || other->value != entry.second.value) return false;
  }
  return true;
}

// Two snapshots hold the same state: names, attributes, values and children
// alike, walked without recursion.
bool SameTree(const RXMLTag* a, const RXMLTag* b) {
  std::vector<std::pair<const RXMLTag*, const RXMLTag*>> stack{{a, b}};
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    // Two null tags match, a null against a real tag does not.
    if (!x || !y) {
      if (x != y) return false;
      continue;
    }
    if (x->GetName() != y->GetName() || x->GetValue() != y->GetValue() ||
        x->GetChildCount() != y->GetChildCount() || !SameAttributes(*x, *y))
      return false;
    // The child counts were found equal above, so index i is valid in both tags. Children are
    // paired by position, so the same children in another order count as a difference.
    for (uint32_t i = 0; i < x->GetChildCount(); ++i)
      stack.emplace_back(x->GetChildAt(i), y->GetChildAt(i));
  }
  return true;
}

}  // namespace

RGUIColorSchemaSlideIn::RGUIColorSchemaSlideIn(bool bUseDPI) : RGUIStyleSlideIn(bUseDPI) {
  BuildParts();
}

RGUIColorSchemaSlideIn::~RGUIColorSchemaSlideIn() = default;

RGUIVevoMapNode* RGUIColorSchemaSlideIn::GetTargetNode() const {
  // The node may have been destroyed while the panel was open, so pTarget is checked for life and
  // type before it is used as a node.
  return static_cast<RGUIVevoMapNode*>(
      pTarget && IsControlAlive(pTarget, RGUIVevoMapNode::kType) ? pTarget : nullptr);
}

// EndEditing and Cancel clear bOpen before hiding the panel, so it counts as not shown from that
// moment.
bool RGUIColorSchemaSlideIn::IsShown() const { return bOpen && RGUIPanel::IsShown(); }

RGUIRadioButton* RGUIColorSchemaSlideIn::GetRadio(int id) const {
  switch (id) {
    case kBranchColorsId:
      return pBranchColors;
    case kLevelColorsId:
      return pLevelColors;
    case kOriginLineId:
      return pOriginLine;
    case kTargetLineId:
      return pTargetLine;
    default:
      return nullptr;
  }
}

// A node that was deleted stays alive in the undo history, off the canvas:
// only a node on its editor's canvas is still part of the map.
RGUIVevoMapNode* RGUIColorSchemaSlideIn::LiveTarget() const {
  RGUIVevoMapNode* node = GetTargetNode();
  if (!node) return nullptr;
  RGUIVevoMapEditor* editor = EditorOf(node);
  if (!editor || !editor->GetCanvas() || !editor->GetCanvas()->HasChild(node)) return nullptr;
  return node;
}

RXMLTag* RGUIColorSchemaSlideIn::Snapshot(RGUIVevoMapNode* node) {
  // The caller owns the returned tag. The snapshots at opening and at commit both come from here
  // with the same flags, which lets SameTree compare them directly.
  return RGUIVevoMapNode::StoreColorSnapshot(node, true, false, true);
}

// ---------------------------------------------------------------------------
// Opening.

void RGUIColorSchemaSlideIn::OpenFor(RGUIVevoMapNode* node, int doneId, int cancelId,
                                     RInput* receiver, int callerValue) {
  // A second opening would drop the running edit's snapshot: it is
  // committed first, as a tap on another node does.
  if (bOpen) EndEditing(false);
  UpdateTexts();
  // Tested after the running edit was ended, so a call with a null or dead node closes that edit
  // and starts no new one.
  if (!node || !IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  SetVisible(true);
  iCallerValue = callerValue;
  // The snapshot is taken here, before any palette touches the branch, and is the state that every
  // preview and Cancel go back to.
  StartSingleEdit(node, doneId, cancelId, receiver, Snapshot(node));
  // Opening applies nothing to the node, so RestoreBefore has nothing to do until the first
  // choice.
  bApplied = false;
  DeactivateOtherControls(nullptr, true, true);
  // Set directly: a click would re-apply through their commands.
  pSkipNodeBox->SetChecked(false);
  pApplyTextBox->SetChecked(false);
  if (pPaletteStrip->GetChildCount() == 0) BuildPaletteList();

  const RColorSchema& own = *node->colorSchema;
  if (!own.paletteName.empty()) {
    // Names and palettes are paired by index, so the search stops at the end of the shorter list.
    for (size_t i = 0; i < vBuiltInNames.size() && i < vBuiltInPalettes.size(); ++i) {
      if (vBuiltInNames[i] != own.paletteName) continue;
      schema.paletteName = own.paletteName;
      schema.type = own.type;
      schema.con = own.con;
      schema.startsAtRoot = own.startsAtRoot;
      schema.bPaletteChosen = own.bPaletteChosen;
      schema.level = 0;
      // The node supplies the name and the options, but the colour groups come from the panel's
      // list entry of that name.
      schema.groups = vBuiltInPalettes[i].groups;
      schema.cThemeBackColors = vBuiltInPalettes[i].cThemeBackColors;
      // The numbers mirror SelectPalette: type 3 is branch colours and 2 level colours, con 1 is
      // the origin's line and 2 the target's. The skip box is the inverse of startsAtRoot.
      if (own.type == 3) pBranchColors->SetChecked(true);
      if (own.type == 2) pLevelColors->SetChecked(true);
      if (own.con == 2) pTargetLine->SetChecked(true);
      if (own.con == 1) pOriginLine->SetChecked(true);
      if (!own.startsAtRoot) pSkipNodeBox->SetChecked(true);
      break;
    }
  }

  Show();
  InvalidateLayout();
  PostToEditor(pEditor, kHideNavigation);
  // The entries of this table are optional, and an unset one is skipped.
  if (auto scroll = RStylePanelsUi::Get().scrollIntoView) scroll(node, false);
}

// ---------------------------------------------------------------------------
// Applying.

void RGUIColorSchemaSlideIn::RestoreBefore(RGUIVevoMapNode* node) {
  // Until a schema was applied the branch is as it was at opening.
  if (!node || !before || !bApplied) return;
  // The snapshot is only read, not used up, so the next choice can restore from it again. Clearing
  // bApplied makes a repeated call do nothing until a schema is applied once more.
  RGUIVevoMapNode::RestoreColorSnapshot(node, before.get(), false);
  bApplied = false;
}

void RGUIColorSchemaSlideIn::ApplyEditedSchema(RGUIVevoMapNode* node, bool markText) {
  const RVevoMapEditorUi::Table& ui = RVevoMapEditorUi::Get();
  // Marking comes before applying, since the marks are meant for the apply that follows.
  if (markText && ui.markForSchemaUpdate) ui.markForSchemaUpdate(node, true);
  // The user's forced colours give way to the chosen palette.
  bApplied = true;
  if (ui.applyColorSchemaWithFlags)
    ui.applyColorSchemaWithFlags(node, schema, true, false, false, false);
  RGUIVevoMapEditor::RefreshOutlineColors(EditorOf(node));
}

void RGUIColorSchemaSlideIn::Reapply(RGUIVevoMapNode* node, bool markText) {
  // Without the restore, a new choice would be laid over the last one. After the text box is
  // ticked and then unticked, for example, the branch first returns to its opening colours and is
  // then recoloured without marking its text.
  RestoreBefore(node);
  ApplyEditedSchema(node, markText);
}

void RGUIColorSchemaSlideIn::SelectBuiltInPalette(int index) {
  if (index < 0 || static_cast<size_t>(index) >= vBuiltInPalettes.size()) return;
  SelectPalette(vBuiltInPalettes[static_cast<size_t>(index)], false);
}

void RGUIColorSchemaSlideIn::SelectUserPalette(int index) {
  if (index < 0 || static_cast<size_t>(index) >= vUserPalettes.size()) return;
  SelectPalette(vUserPalettes[static_cast<size_t>(index)], true);
}

void RGUIColorSchemaSlideIn::SelectPalette(const RColorPalette& palette, bool userPalette) {
  schema.paletteName = palette.name;
  // The options are read from the controls at the moment of choice. With branch colours checked
  // and the origin line unchecked this gives type 3 and con 2. OnCommand derives both values the
  // same way, and the two places must agree.
  schema.type = pBranchColors->IsChecked() ? 3 : 2;
  schema.con = pOriginLine->IsChecked() ? 1 : 2;
  schema.groups = palette.groups;
  schema.startsAtRoot = !pSkipNodeBox->IsChecked();
  schema.cThemeBackColors = palette.cThemeBackColors;
  if (userPalette) schema.bPaletteChosen = true;
  RGUIVevoMapNode* node = LiveTarget();
  // The choice stays in schema even when the node is gone, only nothing is recoloured.
  if (!node) return;
  // Each choice starts from the state at opening.
  Reapply(node, pApplyTextBox->IsChecked());
  RGUIVevoMapEditor* editor = EditorOf(node);
  if (userPalette && editor && editor->themeStyle.bDarkTheme) {
    ShowActionBarMessageWithOptions(
        RLang::GetInstance().Translate(
            u"Note: background and frame colors are inverted for dark themes.", u""),
        kNoteMs, nullptr, true, 0, false, 0);
  }
}

// ---------------------------------------------------------------------------
// Commit and cancel.

void RGUIColorSchemaSlideIn::EndEditing(bool close) {
  // A second call does nothing, so the done message is posted once per edit.
  if (!bOpen) return;
  RGUIVevoMapNode* node = LiveTarget();
  // Closing without a chosen palette skips the commit, and so does a node that has left the
  // canvas.
  if (node && !schema.paletteName.empty() && before) {
    // The commit applies what the preview showed: text colours only when
    // the box asks for them.
    ApplyEditedSchema(node, pApplyTextBox->IsChecked());
    RGUIVevoMapEditor* editor = EditorOf(node);
    std::unique_ptr<RXMLTag> after(Snapshot(node));
    // An edit that changed nothing makes no step.
    if (!SameTree(before.get(), after.get()) &&
        RecordSingleEdit(editor, kUndoCode, after.release())) {
      if (auto refresh = RStylePanelsUi::Get().applyColorSchemaToMap) refresh(editor);
    }
  }
  bOpen = false;
  // OpenFor passes false because the panel stays up for the next node.
  if (close) RGUIControl::HideSlideIn();
  if (before) {
    // With no step recorded because nothing changed, the snapshot is still held and goes back onto
    // the branch. If the node is gone, the snapshot is just dropped.
    if (node) {
      RestoreBefore(node);
      RGUIVevoMapEditor::RefreshOutlineColors(EditorOf(node));
    }
    before.reset();
  }
  // The navigation bar comes back even when the node went away meanwhile.
  PostToEditor(pEditor, kShowNavigation);
  // Cleared only after the last use of the node, and before PostDone tells the receiver that the
  // edit is over.
  pTarget = nullptr;
  PostDone();
}

void RGUIColorSchemaSlideIn::Cancel() {
  bOpen = false;
  RGUIControl::HideSlideIn();
  if (before) {
    // The node the snapshot was taken of, never another one.
    if (RGUIVevoMapNode* node = LiveTarget()) {
      // Does nothing if no palette was applied, so opening and cancelling leaves the branch
      // untouched.
      RestoreBefore(node);
      RGUIVevoMapEditor::RefreshOutlineColors(EditorOf(node));
    }
    before.reset();
  }
  PostToEditor(pEditor, kShowNavigation);
  pTarget = nullptr;
  PostCancel();
}

// ---------------------------------------------------------------------------
// Commands.

void RGUIColorSchemaSlideIn::OpenPaletteEditor(const std::u16string& name) {
  // The picker is not kept here. Its answer arrives in OnCommand as kEditorSavedId or
  // kEditorCancelledId, and the empty name comes from the new-palette command.
  auto* picker = new RGUIColorPicker(true);
  picker->OpenPaletteEditor(kEditorSavedId, kEditorCancelledId, this, name);
}

bool RGUIColorSchemaSlideIn::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // Commands that arrive after closing are refused, including a late answer from the palette
  // editor.
  if (!bOpen) return false;
  switch (id) {
    case kEditorCancelledId:
      return true;
    case kEditorSavedId:
      BuildPaletteList();
      return true;
    case kNewPaletteId:
      OpenPaletteEditor(u"");
      return true;
    // Both boxes share one path: startsAtRoot is read again whichever was tapped, and the text box
    // is read when reapplying. Without a palette there is nothing to apply yet, and SelectPalette
    // reads the boxes itself later.
    case kApplyTextId:
    case kSkipNodeId:
      schema.startsAtRoot = !pSkipNodeBox->IsChecked();
      if (!schema.paletteName.empty()) {
        if (RGUIVevoMapNode* node = LiveTarget()) Reapply(node, pApplyTextBox->IsChecked());
      }
      return true;
    case kTargetLineId:
    case kOriginLineId:
    case kLevelColorsId:
    case kBranchColorsId:
      // The radio buttons' state decides here, not the id, so they must already show the new
      // choice when the command arrives.
      schema.type = pBranchColors->IsChecked() ? 3 : 2;
      schema.con = pOriginLine->IsChecked() ? 1 : 2;
      if (!schema.paletteName.empty()) {
        if (RGUIVevoMapNode* node = LiveTarget()) Reapply(node, pApplyTextBox->IsChecked());
      }
      return true;
    case kConfirmId:
      EndEditing(true);
      return true;
    case kCancelId:
      Cancel();
      return true;
    default:
      break;
  }
  // The ranges are open upwards and tested from the highest down: kEditBase, then kUserBase, then
  // kBuiltInBase. Their values must keep that order, or one range would swallow another.
  if (id >= kEditBase) {
    // The pencil sits on a palette card whose caption is the palette name.
    RGUIControl* card = sender && IsControlAlive(sender) ? sender->parent : nullptr;
    // Climbs from the pencil until it meets a content button. The walk can also end on null or a
    // dead parent, so the card is checked again before its caption is read.
    while (card && IsControlAlive(card) && card->ctControlType != RGUIContentButton::kType)
      card = card->parent;
    if (card && IsControlAlive(card, RGUIContentButton::kType))
      OpenPaletteEditor(static_cast<RGUIContentButton*>(card)->txtHeader->GetText());
    return true;
  }
  if (id >= kBuiltInBase) {
    if (!sender || !IsControlAlive(sender, RGUIContentButton::kType)) return true;
    // The offset from the base is the list index, so kUserBase + 2 selects the third user palette.
    if (id >= kUserBase)
      SelectUserPalette(id - kUserBase);
    else
      SelectBuiltInPalette(id - kBuiltInBase);
    return true;
  }
  // Only ids below kBuiltInBase that the switch did not take get here.
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}
