// The node commands: order, menus, the new sub-node dialog and its answer,
// new child and sibling, the node text editor's answer, duplicate, colour
// and schema menus, copy, cut, paste, delete, edit and the acknowledged
// answers.
#include "vevomap/editor/RVevoMapNodeCommands.h"

#include <string>
#include <vector>

#include "foundation/RLang.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "render/RSpriteTextFormat.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapEditorMenus.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"

namespace {

// Turns command ids into edits of the map, mostly on the selected node. OnCommand offers an id to
// the node, style and line handlers in that order and stops at the first that returns true. A
// dialog opened by one command reports back through another id, with its text and format in the
// two data pointers. The selection is therefore looked up afresh for each command and tested for
// being alive, as it may have changed in between. A recognised id counts as handled even when
// there was no node to act on.
constexpr int kInputDialogType = 38;
constexpr int kMultilineType = 42;
constexpr int kColorMenuNodeColor = 6016;

// Accepts null. The type tested here is what makes the static_cast that follows at the call sites
// valid.
bool Alive(const RGUIControl* control, int type) {
  return control && IsControlAlive(control, type);
}

std::u16string Translate(const char16_t* text) { return RLang::GetInstance().Translate(text); }

void ChangeOrder(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool up) {
  if (up)
    RVevoMapStructuralEdits::ChangeNodeOrderUp(editor, node);
  else
    RVevoMapStructuralEdits::ChangeNodeOrderDown(editor, node);
  // Both are tested again after the move. The bar's items 0 and 1 then follow the new position: a
  // node moved from index 1 to 0 has no previous sibling, so item 0 is disabled.
  if (Alive(editor->pCornerBar1, RGUICornerToolBar::kType) && Alive(node, RGUIVevoMapNode::kType)) {
    editor->pCornerBar1->SetHorizontalItemEnabled(
        0, RVevoMapEditorInput::HasPreviousSibling(editor, node));
    editor->pCornerBar1->SetHorizontalItemEnabled(
        1, RVevoMapEditorInput::HasNextSibling(editor, node));
  }
  RVevoMapEditorFrame::PlaceNodeButtons(editor);
}

// 6004: the shared text-format dialog asks for the new sub-node's title.
void ShowSubNodeDialog(RGUIVevoMapEditor* editor) {
  // Used when there is no live selected node or it has no live title; otherwise the dialog starts
  // with the text height of the selected node's title.
  float textHeight = 30.0f;
  if (RGUIVevoMapNode* node = RVevoMapNodeCommands::LiveSelectedNode(editor)) {
    RGUIControl* title = node->GetNodeTitleControl();
    if (title && IsControlAlive(title, kAnyControlType)) textHeight = title->GetTextHeight();
  }
  // The dialog is kept in the editor and shown again next time; a new one is made only when the
  // stored one is gone.
  if (!Alive(editor->pSubNodeDialog, kInputDialogType)) {
    editor->pSubNodeDialog = new RGUIInputDialog(editor->bUseDPI);
  }
  auto* dialog = static_cast<RGUIInputDialog*>(editor->pSubNodeDialog);
  const RColorRGBA text = RGUIColorManager::GetInstance().GetTextColor();
  // Command 10000 brings the typed title back to AddSubNodeFromDialog, while 6007 is merely
  // acknowledged in OnNodeCommand.
  dialog->ShowWithTextFormat(Translate(u"New Node"), u"", nullptr, 0, textHeight, text,
                             RColorRGBA{0, 0, 0, 0}, RColorRGBA{0, 0, 0, 0}, 10000, 6007, editor,
                             Translate(u"Done"), Translate(u"Cancel"), u"", u"", 10001,
                             Translate(u"Another"), true, nullptr, nullptr, nullptr);
}

// 10000: a clone without sub-nodes of the selected node's last sub-node
// (or of the node itself) under it, titled as typed.
void AddSubNodeFromDialog(RGUIVevoMapEditor* editor, const char16_t* text,
                          const RSpriteTextFormat* format) {
  // Looked up when the answer arrives, so the new node goes under whatever is selected then, not
  // under the node selected when the dialog opened.
  RGUIVevoMapNode* parent = RVevoMapNodeCommands::LiveSelectedNode(editor);
  if (!parent) return;
  RGUIVevoMapNode* last = parent->GetLastSubNode();
  RGUIVevoMapNode* source = Alive(last, RGUIVevoMapNode::kType) ? last : parent;
  uint32_t counter = 0;
  RGUIVevoMapNode* node = editor->InsertClonedNode(source, parent, false, counter);
  // The counter filled by the insertion is added before the null test, so the total is updated
  // even when no node comes back.
  editor->uNodeCount += counter;
  if (!node) return;
  RSpriteTextFormat copy;
  if (format) {
    // The caller's format is const and stays untouched; the DPI scaling is taken out of the text
    // heights on a copy.
    copy = *format;
    copy.UnscaleTextHeightsForDpi();
  }
  node->SetTitleText(text ? text : u"", format ? &copy : nullptr);
  editor->SetModified(true);
}

// 6008 and 6009: the source is the selected node, else the node whose
// text is being typed into.
RGUIVevoMapNode* NewNodeSource(RGUIVevoMapEditor* editor) {
  if (RGUIVevoMapNode* node = RVevoMapNodeCommands::LiveSelectedNode(editor)) return node;
  // While the user types there may be no selected node, so the search climbs from the active text
  // box to its content item and then to the node. A text box that does not sit in a map node, such
  // as one in a dialog, gives null.
  RGUIControl* active = GetActivatedControl();
  if (!Alive(active, kMultilineType)) return nullptr;
  RGUIControl* item = active->parent;
  if (!Alive(item, RGUIVevoMapNodeChild::kType)) return nullptr;
  RGUIControl* node = item->parent;
  return Alive(node, RGUIVevoMapNode::kType) ? static_cast<RGUIVevoMapNode*>(node) : nullptr;
}

void AddChildOrSibling(RGUIVevoMapEditor* editor, bool sibling) {
  RGUIVevoMapNode* source = NewNodeSource(editor);
  if (!source) return;
  // Must follow NewNodeSource, which may depend on the active text box that this call deactivates.
  DeactivateOtherControls(nullptr, true, true);
  RGUIVevoMapNode* parent = sibling ? source->GetParentNode() : source;
  // A sibling goes directly after its source: index 2 gives 3. A child, or a sibling of a node
  // without a parent, passes -1 instead.
  const int index = sibling && parent ? source->GetIndexInParent() + 1 : -1;
  RGUIVevoMapNode* node = RVevoMapContentInsertion::CreateChildNode(
      editor, parent, u"", parent != nullptr, true, index, true);
  if (!Alive(node, RGUIVevoMapNode::kType)) return;
  // A node without a parent is placed relative to the source, 100 to the right and 100 down: a
  // target of 40, 60 gives 140, 160. Target values are used, so a source still moving counts at
  // its destination.
  if (!parent)
    node->AnimateToPosition(source->GetTargetX() + 100, source->GetTargetY() + 100);
  RVevoMapStructuralEdits::EditSelectedContent(editor, node);
}

// 6010: the node text editor's text goes into the item it was opened for
// (its sender), which a deselection may meanwhile have taken from the
// selection; without such a sender, into the selected text item.
void ApplyNodeTextEditor(RGUIVevoMapEditor* editor, RGUIControl* sender, const char16_t* text,
                         const RSpriteTextFormat* format) {
  RGUIVevoMapNodeChild* item = Alive(sender, RGUIVevoMapNodeChild::kType)
                                   ? static_cast<RGUIVevoMapNodeChild*>(sender)
                                   : editor->pSelectedChild;
  if (!Alive(item, RGUIVevoMapNodeChild::kType)) return;
  RGUIControl* content = item->GetContent();
  if (!Alive(content, kMultilineType)) return;
  auto* box = static_cast<RGUIEditTextMultiline*>(content);
  box->SetText(text ? text : u"");
  // Alignment and background are not among the command's data, so they are read from the notes
  // editor if it is still alive. The first paragraph's alignment stands for the whole text.
  if (Alive(editor->pNotesEditor, RGUIRichTextEditor::kType) && editor->pNotesEditor->GetEditor()) {
    RGUIEditTextMultiline* panel = editor->pNotesEditor->GetEditor();
    box->SetAlignment(panel->GetTextFormat().GetParagraphAt(0).alignment);
    box->SetBackgroundColor(panel->GetBackgroundColor());
  }
  if (format) {
    RSpriteTextFormat copy = *format;
    copy.UnscaleTextHeightsForDpi();
    box->SetTextFormat(copy);
  }
  // Recorded after the text, alignment, background and format are set, so the undo step covers
  // them together.
  editor->RecordContentTextChange(item);
  box->InvalidateAll(false);
  box->Update();
  if (RGUIControl* node = item->parent; Alive(node, RGUIVevoMapNode::kType)) {
    // The node's own content is laid out before the map is laid out from the top, since the edited
    // text may have changed the node's size.
    static_cast<RGUIVevoMapNode*>(node)->LayoutContent(true, false);
    RelayoutFromTop(static_cast<RGUIVevoMapNode*>(node));
  }
  if (editor->GetCanvas()) editor->GetCanvas()->InvalidateAll(false);
}

}  // namespace

// Accepts a null editor, and gives null for a selected node that is no longer alive.
RGUIVevoMapNode* RVevoMapNodeCommands::LiveSelectedNode(RGUIVevoMapEditor* editor) {
  RGUIVevoMapNode* node = editor ? editor->pSelectedNode : nullptr;
  return Alive(node, RGUIVevoMapNode::kType) ? node : nullptr;
}

RGUIVevoMapNode* RVevoMapNodeCommands::SenderOrSelected(RGUIVevoMapEditor* editor,
                                                        RGUIControl* sender) {
  // A null or dead sender, or one that is not a node, falls back to the selection.
  if (Alive(sender, RGUIVevoMapNode::kType)) return static_cast<RGUIVevoMapNode*>(sender);
  return LiveSelectedNode(editor);
}

bool RVevoMapNodeCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                     void* data1, void* data2) {
  // The handlers below use the editor without testing it.
  if (!editor) return false;
  if (OnNodeCommand(editor, id, sender, data1, data2)) return true;
  if (OnStyleCommand(editor, id, sender, data1, data2)) return true;
  return OnLineCommand(editor, id, sender, data1, data2);
}

bool RVevoMapNodeCommands::OnNodeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                         void* data1, void* data2) {
  // May be null. Cases that need a node test it and still return true, so the id does not travel
  // on to the other handlers.
  RGUIVevoMapNode* node = LiveSelectedNode(editor);
  switch (id) {
    case 6001:
    case 6002:
      if (node) ChangeOrder(editor, node, id == 6001);
      return true;
    case 6003:
      RVevoMapEditorMenus::ShowInsertContentMenu(editor, sender);
      return true;
    case 6004:
      ShowSubNodeDialog(editor);
      return true;
    case 10000:
      AddSubNodeFromDialog(editor, static_cast<const char16_t*>(data1),
                           static_cast<const RSpriteTextFormat*>(data2));
      return true;
    case 6008:
    case 6009:
      AddChildOrSibling(editor, id == 6009);
      return true;
    case 6010:
      ApplyNodeTextEditor(editor, sender, static_cast<const char16_t*>(data1),
                          static_cast<const RSpriteTextFormat*>(data2));
      return true;
    case 6013:
      if (!node) return true;
      // A node without sub-nodes leaves nothing to choose and is duplicated at once; otherwise a
      // menu is shown first.
      if (node->GetSubNodeCount() == 0)
        RVevoMapStructuralEdits::DuplicateNode(editor, node, true);
      else
        RVevoMapEditorMenus::ShowDuplicateMenu(editor, sender);
      return true;
    case 6014:
    case 6015:
      if (!node) return true;
      editor->SetModified(true);
      RVevoMapStructuralEdits::DuplicateNode(editor, node, id == 6014);
      return true;
    case 6017:
      RVevoMapEditorMenus::ShowSchemaMenu(editor, sender);
      return true;
    case 6019:
      if (node) RVevoMapLaunchers::OpenColorSchemaFor(editor);
      return true;
    case 6023:
      if (node) RVevoMapLaunchers::OpenLayoutSchemaFor(editor, node);
      return true;
    case 6035:
      // Copying leaves the document as it is, so it is not marked modified, unlike cut and paste.
      editor->CopySelectedNode();
      return true;
    case 6036:
      if (!node) return true;
      editor->SetModified(true);
      editor->CutSelectedNode();
      return true;
    case 6037:
      // Paste does not need a selected node, so there is no test here.
      editor->SetModified(true);
      editor->PasteNode(true);
      return true;
    case 6038:
      if (!node) return true;
      // Without a group frame the command goes straight on as the node colour command; with one,
      // the colour menu is shown instead.
      if (!node->HasGroupFrame()) return OnStyleCommand(editor, kColorMenuNodeColor, sender,
                                                        data1, data2);
      RVevoMapEditorMenus::ShowColorMenu(editor, sender);
      return true;
    case 6043:
      if (node) editor->DeleteSelectedNode(node, false);
      return true;
    case 6056:
      if (node) RVevoMapStructuralEdits::EditSelectedContent(editor, node);
      return true;
    case 6021:
    case 6025:
    case 6071:
      // Marking the document modified is the whole response to these ids.
      editor->SetModified(true);
      return true;
    case 6007:
    case 6012:
    case 6022:
    case 6026:
    case 6030:
    case 6054:
    case 6072:
      // Nothing to do, but returning true keeps OnCommand from offering these ids to the style and
      // line handlers.
      return true;
    default:
      return false;
  }
}
