// The reattach and cross-link pick modes, a node tapped (10002), and the
// commands of the selected line.
#include <string>

#include "foundation/RLang.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapNodeCommands.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"

namespace {

constexpr int kBottomEdge = 0;
// Index into the editor's pConnectionButtons. SetVisibilityIcon swaps the icon of the button found
// there, so the value must match that button's place in the array.
constexpr int kVisibilityButton = 2;
constexpr char16_t kHideIcon[] = u"Icons/Colored/Hide?Diffuse=0xFFFFFFFF";
constexpr char16_t kShowIcon[] = u"Icons/Colored/Show?Diffuse=0xFFFFFFFF";

// Null is tested first, so the registry is asked about real pointers alone. Because the type is
// part of the question, a true answer is what permits the static_casts made after it.
bool Alive(const RGUIControl* control, int type) {
  return control && IsControlAlive(control, type);
}

std::u16string Translate(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// A stale or mistyped pointer yields null, but pSelectedConnection itself is left as it is.
// Callers must use the returned pointer instead of reading the field.
RGUIVevoMapConnection* SelectedLine(RGUIVevoMapEditor* editor) {
  RGUIVevoMapConnection* line = editor->pSelectedConnection;
  return Alive(line, RGUIVevoMapConnection::kType) ? line : nullptr;
}

// The icon shows what the next tap will do, not the present state: a visible line gives the Hide
// icon. The same button serves whichever line is selected, so this runs on selection as well as
// after a toggle.
void SetVisibilityIcon(RGUIVevoMapEditor* editor, const RGUIVevoMapConnection* line) {
  RGUIButton* button = editor->pConnectionButtons[kVisibilityButton];
  if (Alive(button, kAnyControlType)) button->SetIcon(line->bConnectionVisible ? kHideIcon : kShowIcon);
}

// The selected node marked again, with its tool bar.
void ReselectNode(RGUIVevoMapEditor* editor) {
  RGUIVevoMapNode* node = RVevoMapNodeCommands::LiveSelectedNode(editor);
  if (!node) return;
  node->Select(true, false);
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
}

// Both flags are cleared, not just the one in use: 6044 and 6047 set their own flag without
// resetting the other, so a finished pick could otherwise leave the second mode armed for the next
// tap.
void EndPickModes(RGUIVevoMapEditor* editor) {
  editor->bReattachPickMode = false;
  editor->bCrossLinkPickMode = false;
  // The bar asked for the tap; without a time limit it would stay.
  CloseAllActionBars();
}

// 10002: a node was tapped.
void OnNodeTapped(RGUIVevoMapEditor* editor, RGUIVevoMapNode* tapped) {
  // Read before any deselection below, so the earlier node is still known afterwards. The
  // cross-link test comes first and therefore wins if both pick flags are set.
  RGUIVevoMapNode* selected = RVevoMapNodeCommands::LiveSelectedNode(editor);
  if (editor->bCrossLinkPickMode && selected) {
    if (tapped == selected) {
      // Picking the node itself is refused, but the mode goes on: the flag stays set, the bar is
      // shown again with its Cancel (6048), and the next tap is tried as a target.
      ShowActionBarWithButton(Translate(u"You must pick a different node from the selected node."),
                              Translate(u"Cancel"), 6048, editor, 0, true, 6048, false,
                              kBottomEdge);
      selected->Deselect(false);
      selected->Select(true, false);
      return;
    }
    EndPickModes(editor);
    // The link runs from the selected node to the tapped one. The tool bar is built again
    // afterwards because 6047 hid it when the pick began.
    RVevoMapConnectionPaths::CreateCrossLink(editor, selected, tapped, true);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, selected);
    editor->SetModified(true);
    return;
  }
  if (editor->bReattachPickMode && selected) {
    EndPickModes(editor);
    // The tapped node is the new parent, and the line to the present parent is passed along. Make
    // Root (6045) makes the same call with null for both.
    ReattachNode(editor, selected, tapped, selected->GetParentConnection(), true, -1, true, false,
                 false);
    editor->SetModified(true);
    return;
  }
  // An ordinary tap, and also a tap in a pick mode whose selected node is no longer alive. The new
  // selection is stored after DeselectAll, so that call cannot act on the tapped node as the old
  // selection.
  editor->DeselectAll(true, true, true, false);
  if (selected && selected != tapped) selected->Deselect(false);
  editor->pSelectedNode = tapped;
  tapped->Select(true, false);
  if (editor->outline && editor->outline->IsOpen()) {
    editor->outline->SetNodeToSelect(tapped);
    editor->outline->RequestRebuild();
  }
}

// 6068: a line was tapped.
void SelectLine(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* line) {
  editor->DeselectAll(true, true, true, false);
  // Set before PlaceConnectionButtons, which receives just the editor and so has to find the line
  // through it.
  editor->pSelectedConnection = line;
  SetVisibilityIcon(editor, line);
  StopScrollDragsExcept(nullptr);
  RVevoMapConnectionPaths::PlaceConnectionButtons(editor);
  const bool lineStyleOpen =
      Alive(editor->pLineStyleSlideIn, kAnyControlType) && editor->pLineStyleSlideIn->IsShown();
  RVevoMapSelection::SelectConnection(line, lineStyleOpen, 0);
}

// 6074: one undo step each time.
void ToggleVisibility(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* line) {
  editor->SetModified(true);
  const bool visible = !line->bConnectionVisible;
  // The old value is read from the line itself, so this must come before the assignment below.
  // Hiding a visible line records true as old and false as new; after the assignment both would be
  // false.
  editor->AddChanged(line, 7049, new RBool(line->bConnectionVisible), new RBool(visible), false);
  line->bConnectionVisible = visible;
  line->Invalidate();
  SetVisibilityIcon(editor, line);
  if (!visible)
    ShowActionBarMessage(Translate(u"The connection will become completely invisible in view mode"),
                         kBottomEdge, 5000);
  else
    CloseAllActionBars();
}

}  // namespace

bool RVevoMapNodeCommands::OnLineCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                         void*, void*) {
  // Either lookup may give null, so a case tests the one it needs before using it. The pick
  // commands can still end their mode and close the bar without a live node.
  RGUIVevoMapNode* node = LiveSelectedNode(editor);
  RGUIVevoMapConnection* line = SelectedLine(editor);
  switch (id) {
    case 6044:
      ShowActionBarWithTwoButtons(Translate(u"Click the node to attach the selected node to."),
                                  Translate(u"Make Root"), 6045, Translate(u"Cancel"), 6046,
                                  editor, 0, false, 0, false, kBottomEdge);
      // This just arms the mode; the move itself is made by OnNodeTapped when 10002 arrives, or by
      // 6045 for a root.
      editor->bReattachPickMode = true;
      editor->HideNodeToolBar();
      return true;
    case 6047:
      ShowActionBarWithButton(Translate(u"Click the node to cross-link to."), Translate(u"Cancel"),
                              6048, editor, 0, true, 6048, false, kBottomEdge);
      editor->bCrossLinkPickMode = true;
      editor->HideNodeToolBar();
      return true;
    case 6045:
      editor->bReattachPickMode = false;
      CloseAllActionBars();
      if (!node) return true;
      editor->SetModified(true);
      ReattachNode(editor, node, nullptr, nullptr, false, -1, true, false, false);
      return true;
    case 6046:
    case 6048:
      (id == 6046 ? editor->bReattachPickMode : editor->bCrossLinkPickMode) = false;
      CloseAllActionBars();
      // Starting a pick hid the node tool bar, so a cancel has to bring it back along with the
      // selection mark.
      ReselectNode(editor);
      return true;
    case 10002:
      if (Alive(sender, RGUIVevoMapNode::kType))
        OnNodeTapped(editor, static_cast<RGUIVevoMapNode*>(sender));
      return true;
    case 6068:
      if (Alive(sender, RGUIVevoMapConnection::kType))
        SelectLine(editor, static_cast<RGUIVevoMapConnection*>(sender));
      return true;
    case 6069:
      // The sender must be the line selected now. If A reports its deselection when B has already
      // been selected, nothing happens and B keeps its selection.
      if (line && sender == line) {
        RVevoMapSelection::DeselectConnection(line);
        editor->pSelectedConnection = nullptr;
        HideNotesViewer(editor);
      }
      return true;
    case 6070:
      if (!line) return true;
      RVevoMapLaunchers::OpenLineStyleFor(editor, line);
      RVevoMapConnectionPaths::SetPathEditMode(line, true, true);
      line->SetActivated(true, nullptr, true, true);
      return true;
    case 6073:
      if (line) RVevoMapStructuralEdits::DeleteConnection(editor, line, false);
      return true;
    case 6074:
      if (line) ToggleVisibility(editor, line);
      return true;
    case 6075:
      if (!line) return true;
      // The document counts as modified as soon as the label is opened for typing, whether or not
      // its text then changes.
      editor->SetModified(true);
      line->GetLabel()->SetActivated(true, nullptr, true, true);
      return true;
    case 6076:
      if (!line) return true;
      // The same path editing as 6070 starts here, but without the style panel and with the line's
      // tool bar put away.
      RVevoMapConnectionPaths::SetPathEditMode(line, true, true);
      line->SetActivated(true, nullptr, true, true);
      RVevoMapConnectionPaths::HideConnectionToolBar(editor);
      return true;
    default:
      return false;
  }
}
