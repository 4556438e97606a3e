/*
 * Carries out the editor commands that arrive when nodes and their content are tapped, edited,
 * resized or changed from the content tool bar. OnCommand answers selection and notes commands
 * itself, declines some ids, and passes the rest to OnContentCommand, which works on the selected
 * child and branches on its content type. What must last between commands is kept on the editor,
 * such as the selection, the resizer, a font snapshot and the old text box limits. The font panel
 * and the size sliders therefore work in pairs: an opening command saves the old values and a
 * closing one compares, records or restores them.
 */
#include "vevomap/editor/RVevoMapContentCommands.h"

#include <cmath>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageCropper.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeDimensionsInfo.h"
#include "vevomap/editor/RVevoMapCanvasInputFilter.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

using Commands = RVevoMapContentCommands;
using Selection = RVevoMapSelection;

// These numbers are compared with ctControlType, and the casts to concrete classes below rely on
// them, so each must stay in step with the class it stands for.
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kSingleLineTextType = 13;
constexpr int kImageType = 15;
constexpr int kResizerType = 30;
constexpr int kAudioType = 32;
constexpr int kHyperLinkType = 40;
constexpr int kMultiLineTextType = 42;
constexpr int kAlarmType = 63;
constexpr int kCalendarEventType = 64;
constexpr int kListType = 76;
constexpr int kTableType = 92;

// Content tool bar items of a text: "Edit", "Move", and the clipboard's
// "Copy", "Cut" and "Paste".
constexpr int kEditItem = 0;
constexpr int kMoveItem = 1;
// Like the other item numbers, this is an index into the content tool bar and must match the order
// in which that bar is built.
constexpr int kPlayItem = 2;
constexpr int kCopyItem = 5;
constexpr int kCutItem = 6;
constexpr int kPasteItem = 7;

// Delete combines this with the key-down message to imitate a key press in the text.
constexpr int kBackspace = 8;
constexpr int kKeyDown = 256;
// A tap that ends a resize drag of at least this many units keeps the
// selection.
constexpr float kResizeTapUnits = 15;

// Gives back the pointer only if the registry knows it as a live control of the given type, and
// null otherwise. Callers may cast first and ask afterwards, because the cast does not read the
// object.
template <typename T>
T* Live(T* control, int type) {
  return control && IsControlAlive(control, type) ? control : nullptr;
}

RGUIVevoMapNodeChild* SelectedChild(RGUIVevoMapEditor* editor) {
  return Live(editor->pSelectedChild, RGUIVevoMapNodeChild::kType);
}

// Only liveness is checked here, not the type, so callers must compare ctControlType before they
// cast the result.
RGUIControl* ContentOf(RGUIVevoMapNodeChild* child) {
  RGUIControl* content = child ? child->GetContent() : nullptr;
  return content && IsControlAlive(content) ? content : nullptr;
}

// The parent is cast first and its type checked by Live, so a child whose parent is not a node
// gives null.
RGUIVevoMapNode* NodeOf(RGUIControl* child) {
  return child ? Live(static_cast<RGUIVevoMapNode*>(child->GetParent()), RGUIVevoMapNode::kType)
               : nullptr;
}

bool IsText(int type) { return type == kSingleLineTextType || type == kMultiLineTextType; }

std::u16string Translated(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// A resizer that exists but is not attached counts as none, so callers can use the result as the
// test for a resize in progress.
RGUIResizer* AttachedResizer(RGUIVevoMapEditor* editor) {
  RGUIResizer* resizer = Live(editor->pResizer, kResizerType);
  return resizer && resizer->bAttached ? resizer : nullptr;
}

void DetachResizer(RGUIVevoMapEditor* editor) {
  if (RGUIResizer* resizer = AttachedResizer(editor)) resizer->Detach();
}

void InvalidateResizer(RGUIVevoMapEditor* editor) {
  if (RGUIResizer* resizer = AttachedResizer(editor)) resizer->Invalidate();
}

RGUIToolBar* ContentBar(RGUIVevoMapEditor* editor) {
  return Live(editor->pContentToolBar, RGUIToolBar::kType);
}

// "Edit" in place of "Move": the text is no longer being edited.
void ShowEditItem(RGUIVevoMapEditor* editor, bool edit) {
  if (RGUIToolBar* bar = ContentBar(editor)) {
    bar->SetItemVisible(kEditItem, edit);
    bar->SetItemVisible(kMoveItem, !edit);
  }
}

bool IsOutlineOpen(RGUIVevoMapEditor* editor) {
  RGUITreeView* outline = editor->GetOutline();
  return outline && outline->IsOpen();
}

bool IsNotesEditorOpen(RGUIVevoMapEditor* editor) {
  RGUIRichTextEditor* notes = Live(editor->pNotesEditor, RGUIRichTextEditor::kType);
  return notes && notes->IsOpen();
}

void Deactivate(RGUIControl* control) {
  if (control && control->bActivated) control->SetActivated(false, nullptr, true, true);
}

// The node's own content is laid out first, because the relayout from the top has to work with the
// node's new size.
void LayOutNode(RGUIVevoMapNode* node) {
  if (!node) return;
  node->LayoutContent(false, false);
  RelayoutFromTop(node);
}

// ---- Selection notifications ----

void NodeTapped(RGUIVevoMapEditor* editor, RGUIControl* sender) {
  // While a target is being picked, a tap must not change the selection.
  if (editor->bCrossLinkPickMode || editor->bReattachPickMode) return;
  auto* node = Live(static_cast<RGUIVevoMapNode*>(sender), RGUIVevoMapNode::kType);
  if (!node) return;
  // With the resizer attached, a tap on the selected node may be the end of a resize drag. At a
  // DPI scale of 1, a press at (100, 100) released at (109, 112) has moved 15 units and is
  // ignored; one released at (105, 105) has moved about 7 and counts as a tap.
  if (AttachedResizer(editor) && node == editor->pSelectedNode) {
    const RPointF press = node->GetPressState().ptPress;
    const RPointF now = GetLastPointerPosition();
    if (std::hypot(now.x - press.x, now.y - press.y) >= DpiScaleY(kResizeTapUnits)) return;
  }
  DetachResizer(editor);
  RGUIVevoMapNode* old = Live(editor->pSelectedNode, RGUIVevoMapNode::kType);
  if (old && old != node) old->Deselect(false);
  editor->pSelectedNode = node;
  node->Select(true, false);
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
}

void NodeDeselected(RGUIVevoMapEditor* editor, RGUIControl* sender) {
  // The picking needs its starting node marked, so a deselection in these modes is answered by
  // selecting the node again.
  if (editor->bCrossLinkPickMode || editor->bReattachPickMode) {
    if (RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType))
      node->Select(true, false);
    return;
  }
  // A notice from a node that is no longer the selected one is ignored, so it can't close the tool
  // bars of the node selected after it.
  if (!sender || sender != editor->pSelectedNode) return;
  Selection::HideNodeToolBar(editor);
  editor->pSelectedNode = nullptr;
  Selection::HideToolBars(editor);
  DetachResizer(editor);
}

void ContentSelected(RGUIVevoMapEditor* editor, RGUIControl* sender) {
  auto* child = Live(static_cast<RGUIVevoMapNodeChild*>(sender), RGUIVevoMapNodeChild::kType);
  if (!child) return;
  // Marked by its sender: it hears the records off its rectangle too.
  RVevoMapCanvasInputFilter::Watch(child);
  const std::u16string message = Translated(u"Please select a node, not the content of a node.");
  // Content can't be a pick target. The user gets a message with a way to cancel, the child is
  // unmarked, and the editor's selected child stays as it was.
  if (editor->bCrossLinkPickMode) {
    ShowActionBarWithButton(message, Translated(u"Cancel"), 6048, editor, 0, true, 6048, false,
                            0);
    Selection::SelectChild(child, false, false);
    return;
  }
  if (editor->bReattachPickMode) {
    ShowActionBarWithTwoButtons(message, Translated(u"Make Root"), 6045, Translated(u"Cancel"),
                                6046, editor, 0, true, 6046, false, 0);
    Selection::SelectChild(child, false, false);
    return;
  }
  Selection::HideNodeToolBar(editor);
  RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType);
  // A node whose content is being edited keeps its glow.
  if (node && !node->bActivatedSelection) {
    node->Deselect(false);
    editor->pSelectedNode = nullptr;
  }
  if (RGUIVevoMapConnection* line =
          Live(editor->pSelectedConnection, RGUIVevoMapConnection::kType))
    Selection::DeselectConnection(line);
  // Cleared even when the line is no longer alive, so no stale pointer remains.
  editor->pSelectedConnection = nullptr;
  RGUIVevoMapNodeChild* old = SelectedChild(editor);
  // The earlier child is unmarked before the new one is stored, which keeps a single child
  // selected.
  if (old && old != child) Selection::SelectChild(old, false, false);
  editor->pSelectedChild = child;
  RGUIResizer* resizer = AttachedResizer(editor);
  // The resizer survives only if it already belongs to this child, so that selecting the child
  // being resized does not end the resize.
  if (resizer && resizer->pTarget != child) resizer->Detach();
}

void ContentDeselected(RGUIVevoMapEditor* editor, RGUIControl* sender) {
  // The stored child is cleared only for its own notice, while the resizer and the tool bars go
  // whichever child sent it.
  if (sender && sender == editor->pSelectedChild) editor->pSelectedChild = nullptr;
  DetachResizer(editor);
  Selection::HideToolBars(editor);
}

// ---- Tool bar commands ----

void Resize(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, int type) {
  editor->SetModified(true);
  Selection::HideNodeToolBar(editor);
  Selection::HideToolBars(editor);
  RGUIResizer* resizer = Live(editor->pResizer, kResizerType);
  // Without a live resizer the command ends here, with the bars already hidden and the map marked
  // modified.
  if (!resizer) return;
  const bool small = type == kCheckBoxType || type == kRadioButtonType;
  resizer->Attach(child, child->parentRelationship == 1, false, true, small ? 100.0f : 25.0f,
                  small ? 800.0f : 2000.0f, small ? 20.0f : 25.0f, small ? 800.0f : 2000.0f);
}

// The shared dialog with one labelled field, for a check box or radio
// button.
void EditLabel(RGUIVevoMapEditor* editor, RGUIControl* content, const char16_t* title, int done,
               int cancel) {
  // Nothing is read back here: the answer arrives later as the done or cancel command on the
  // editor. The ids passed in lie below 4001, so OnCommand in this file declines them.
  auto* dialog = new RGUIInputDialog(editor->bUseDPI);
  const char16_t* text = content->GetText();
  dialog->SetupField(0, Translated(u"Text") + u":", text ? text : u"", u"", u"", false,
                     content->GetTextColor());
  dialog->Show(0, Translated(title), done, cancel, editor, Translated(u"Done"),
               Translated(u"Cancel"), 0, u"");
}

void EditHyperLink(RGUIVevoMapEditor* editor, RGUIControl* content) {
  auto* dialog = new RGUIInputDialog(editor->bUseDPI);
  auto* link = static_cast<RGUIHyperLink*>(content);
  const RColorRGBA colour = RGUIColorManager::GetInstance().GetTextColor();
  dialog->SetupField(0, Translated(u"Label") + u":", link->GetLabel(), u"", u"", false, colour);
  dialog->SetupField(1, Translated(u"https:// website, youtube, image"), link->GetLink(), u"",
                     u"", false, colour);
  dialog->Show(1, Translated(u"Edit Hyperlink"), 2038, 2040, editor, Translated(u"Done"),
               Translated(u"Cancel"), 0, u"");
}

// First makes the child's node the selected and activated one, then chooses the way of editing by
// type. Tables and texts are edited in place, pictures and sounds go through a file picker, and
// links, check boxes and radio buttons get a dialog.
void Edit(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIControl* content,
          int type) {
  Selection::HideNodeToolBar(editor);
  if (RGUIVevoMapNode* node = NodeOf(child)) {
    RGUIVevoMapNode* old = Live(editor->pSelectedNode, RGUIVevoMapNode::kType);
    if (old && old != node) old->Deselect(false);
    editor->pSelectedNode = node;
    node->Select(true, false);
    RVevoMapNodeAppearance::Activate(node, true);
  }
  switch (type) {
    case kTableType:
      static_cast<RGUISpreadSheet*>(content)->SetInteractive(true);
      child->InvalidateAll(false);
      return;
    case kImageType:
      // The picker answers with command 4025, whose data OnContentCommand passes to ReplaceImage
      // as the path. Sounds take the same route through 4028 and ReplaceAudio.
      RFile::PickPictureFile(4025, editor);
      return;
    case kAudioType:
      RFile::PickMusicFile(4028, editor);
      return;
    case kHyperLinkType:
      EditHyperLink(editor, content);
      return;
    case kCheckBoxType:
      EditLabel(editor, content, u"Edit Checkbox", 2043, 2045);
      return;
    case kRadioButtonType:
      EditLabel(editor, content, u"Edit Radio Button", 2048, 2050);
      return;
    case kListType:
      RVevoMapLaunchers::ShowListEditor(editor, content);
      return;
    case kAlarmType:
    case kCalendarEventType:
      ShowAlertMessage(Translated(u"Calendars and Alarms are not currently supported on this platform."));
      return;
    default:
      content->SetActivated(true, nullptr, true, true);
      child->InvalidateAll(false);
      RVevoMapContentToolBar::BuildContentToolBar(editor, child, true);
      // Has to follow the building of the bar, since it switches items on the bar that is there at
      // that moment.
      ShowEditItem(editor, false);
      return;
  }
}

// Brings a child back from editing to plain selection. A text also loses its activation, and its
// bar offers "Edit" again.
void Reselect(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIControl* content,
              int type) {
  Selection::SelectChild(child, true, true);
  child->Invalidate();
  Selection::HideNodeToolBar(editor);
  if (IsText(type)) {
    Deactivate(content);
    ShowEditItem(editor, true);
  }
}

void Delete(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIControl* content,
            int type) {
  CloseSearchBar();
  editor->SetModified(true);
  // Delete has two meanings. In an active multi-line text with characters selected it removes only
  // those characters; in every other case it removes the whole child.
  if (type == kMultiLineTextType && content->bActivated && HasTextSelection()) {
    // Records the typing so far before the key is sent, so the deletion does not merge with it.
    editor->RecordContentTextChange(child);
    RVevoMapNodeAppearance::CaptureEditState(child);
    RInputEvent key;
    key.uMessage = kKeyDown;
    key.uParam = kBackspace;
    // The key goes to the text's content, where typing goes.
    RGUITextMultilineContent* typing = static_cast<RGUIEditTextMultiline*>(content)->GetContent();
    // Handling the deletion as a Backspace lets the text apply its own rules for removing a
    // selection.
    typing->HandleInput(content->GetScreenRect(true, false), 1.0f, &key, false);
    LayOutNode(NodeOf(child));
    RVevoMapToolBarPlacement::PlaceContentToolBar(editor, false, false);
    return;
  }
  // The child and its content must not be used after this call, and the outline is rebuilt only
  // once the child is gone.
  RVevoMapStructuralEdits::DeleteContentChild(editor, child, false);
  if (IsOutlineOpen(editor)) editor->GetOutline()->RequestRebuild();
}

// Cut and paste: the typing so far is one step, the clipboard's change
// the next.
void ClipboardEdit(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIControl* content,
                   bool cut) {
  editor->SetModified(true);
  editor->RecordContentTextChange(child);
  RVevoMapNodeAppearance::CaptureEditState(child);
  auto* text = static_cast<RGUIEditTextMultiline*>(content);
  // Read before the clipboard acts, because cutting or pasting over a selection removes it.
  const bool hadSelection = HasTextSelection();
  if (cut)
    text->GetContent()->CutSelection();
  else
    text->GetContent()->RequestPaste();
  text->RefreshSnapshot();
  if (RGUIToolBar* bar = ContentBar(editor)) {
    // After a cut, Copy and Cut are off and Paste is on. After a paste, Copy and Cut follow the
    // selection there was before it, and Paste depends on the clipboard.
    bar->SetItemEnabled(kCopyItem, !cut && hadSelection);
    bar->SetItemEnabled(kCutItem, !cut && hadSelection);
    bar->SetItemEnabled(kPasteItem, cut || RClipboard::HasText());
  }
  // The second record closes the clipboard's own step, so that it can be undone apart from the
  // typing before it.
  editor->RecordContentTextChange(child);
  LayOutNode(NodeOf(child));
  RVevoMapToolBarPlacement::PlaceContentToolBar(editor, false, false);
}

// Copies the same eight fields that SameFont compares. A field added to one must be added to the
// other, or a change to it would go unnoticed or be lost from the record.
void CopyFont(const RFont::RFontStyleInfo& from, RFont::RFontStyleInfo& to) {
  to.fontName = from.fontName;
  to.bold = from.bold;
  to.italic = from.italic;
  to.underline = from.underline;
  to.strikeOut = from.strikeOut;
  to.color = from.color;
  to.alignment = from.alignment;
  to.height = from.height;
}

bool SameFont(const RFont::RFontStyleInfo& a, const RFont::RFontStyleInfo& b) {
  return a.fontName == b.fontName && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.strikeOut == b.strikeOut && a.color == b.color &&
         a.alignment == b.alignment && a.height == b.height;
}

void OpenFont(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIControl* content) {
  if (editor->bInteractive && !editor->IsBusy() && !IsNotesEditorOpen(editor)) {
    // The snapshot is taken before the panel opens, as FontClosed has no other source for the old
    // font.
    CopyFont(content->GetFontStyleInfo(), editor->fontSnapshot);
    editor->pFontSnapshotItem = child;
    Selection::HideToolBars(editor);
    // The slide-in is stored as a plain control, so the dynamic cast yields null if it is another
    // kind of panel. Its closing comes back as command 4047.
    RGUIControl* panel = editor->pFontFormatSlideIn;
    auto* font = panel && IsControlAlive(panel) ? dynamic_cast<RGUIFontFormatSlideIn*>(panel)
                                                : nullptr;
    if (font)
      font->OpenFor(editor, content, 4047, 0, editor, editor->colorPresets[4].get(), 1, 7052);
  }
}

void FontClosed(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, RGUIControl* content,
                int type) {
  // Only a calendar event is compared with the snapshot, and only if it is the child the snapshot
  // was taken from; otherwise two different items' fonts would be compared.
  if (type == kCalendarEventType && child == editor->pFontSnapshotItem) {
    const RFont::RFontStyleInfo now = content->GetFontStyleInfo();
    if (!SameFont(now, editor->fontSnapshot)) {
      // Both states are copied to the heap because the change record takes pointers, and the
      // snapshot on the editor is overwritten the next time the panel opens.
      auto* before = new RFont::RFontStyleInfo();
      CopyFont(editor->fontSnapshot, *before);
      auto* after = new RFont::RFontStyleInfo();
      CopyFont(now, *after);
      editor->AddChanged(child, 7024, before, after, false);
      editor->SetModified(true);
      RelayoutFromTop(NodeOf(child));
    }
  } else if (type == kMultiLineTextType) {
    if (RGUIPanel* canvas = editor->GetCanvas()) canvas->RequestSnapshot(1.0f, 0);
    // A multi-line text is marked modified without a comparison, even if its font is the same as
    // before.
    editor->SetModified(true);
  }
  editor->pFontSnapshotItem = nullptr;
  RVevoMapContentToolBar::BuildContentToolBar(editor, child, true);
}

void NotesSaved(RGUIVevoMapEditor* editor, RGUIControl* sender, void* data1, void* data2) {
  RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType);
  // Without a selected node, the search climbs from the sender through its parents and stops at
  // the first live node. If none is found, the notes are not stored.
  for (RGUIControl* c = sender; !node && c; c = c->GetParent())
    if (IsControlAlive(c, RGUIVevoMapNode::kType)) node = static_cast<RGUIVevoMapNode*>(c);
  if (!node) return;
  RGUIRichTextEditor* notes = Live(editor->pNotesEditor, RGUIRichTextEditor::kType);
  const auto* text = static_cast<const char16_t*>(data1);
  // A null text clears the notes instead of leaving the old ones.
  node->sNotes = text ? text : u"";
  // The notes editor hands its format over with the heights unscaled.
  if (const auto* format = static_cast<const RSpriteTextFormat*>(data2)) {
    node->textFormat.Set(*format);
  }
  if (notes && notes->GetEditor())
    node->cNotesBackgroundColor = notes->GetEditor()->GetBackgroundColor();
  // The node's bar comes back only when the notes editor has closed; a save with the editor still
  // open leaves the bar alone.
  if (!IsNotesEditorOpen(editor)) RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
  editor->SetModified(true);
}

// ---- Text box size ----

RGUIEditTextMultiline* TextBox(RGUIControl* content) {
  // A single-line text gives null here, so the size commands 4054 to 4058 do nothing for it.
  return Live(static_cast<RGUIEditTextMultiline*>(content), kMultiLineTextType);
}

void OpenSizeSliders(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                     RGUIEditTextMultiline* box) {
  editor->pTextBoxSizeItem = child;
  // The old limits are kept on the editor, both for the record when the user is done and for
  // putting them back on cancel.
  editor->fTextBoxMaxWidth = box->GetMaximumWidth();
  editor->fTextBoxMaxHeight = box->GetMaximumHeight();
  // Must be read before Deactivate, which would leave it false and keep CloseSizeSliders from
  // resuming the editing.
  editor->bTextBoxWasActive = box->bActivated;
  Deactivate(box);
  ShowEditItem(editor, true);
  RGUIButtonSliderCombo* combo = Live(editor->pTextSizeButton, RGUIButtonSliderCombo::kType);
  if (combo) {
    const float length = DpiScaleX(150);
    // The first two ids report width and height while a slider moves, and the last two end the
    // session as done or cancelled. Both sliders run from 50 to 1000 and start at the present
    // limits.
    combo->OpenSliders(4055, 4056, 4057, 4058, editor, false, false, length, 50, 1000,
                       editor->fTextBoxMaxWidth, length, 50, 1000, editor->fTextBoxMaxHeight,
                       false, false);
  }
  // The canvas stays disabled while the sliders are open; CloseSizeSliders is what enables it
  // again.
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->SetEnabled(false, false);
}

// Applies a slider value to the box at once, without a record, since CloseSizeSliders records the
// whole change in one step. A missing value is ignored.
void SetSizeLimit(RGUIEditTextMultiline* box, int id, void* data1) {
  const auto* value = static_cast<const int32_t*>(data1);
  if (!value) return;
  if (id == 4055)
    box->SetMaximumWidth(static_cast<float>(*value));
  else
    box->SetMaximumHeight(static_cast<float>(*value));
  box->Invalidate();
}

// Done (record) or cancelled (limits back): the text as it was, the bars
// placed again.
void CloseSizeSliders(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                      RGUIEditTextMultiline* box, bool done) {
  RGUIButtonSliderCombo* combo = Live(editor->pTextSizeButton, RGUIButtonSliderCombo::kType);
  if (combo && combo->IsOpen()) combo->CloseSliders();
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->SetEnabled(true, false);
  // Suppose the width limit was 300 and the slider left it at 450. Done records 300 as before and
  // 450 as after; cancel puts 300 back and records nothing.
  if (done) {
    editor->SetModified(true);
    auto* before = new RVevoMapNodeDimensionsInfo();
    before->fMaxWidth = editor->fTextBoxMaxWidth;
    before->fMaxHeight = editor->fTextBoxMaxHeight;
    auto* after = new RVevoMapNodeDimensionsInfo();
    after->fMaxWidth = box->GetMaximumWidth();
    after->fMaxHeight = box->GetMaximumHeight();
    editor->AddChanged(child, 7029, before, after, false);
  } else {
    box->SetMaximumWidth(editor->fTextBoxMaxWidth);
    box->SetMaximumHeight(editor->fTextBoxMaxHeight);
    box->Invalidate();
  }
  // Editing resumes only if the box was active when the sliders opened.
  if (editor->bTextBoxWasActive) {
    box->SetActivated(true, nullptr, true, true);
    RVevoMapContentToolBar::BuildContentToolBar(editor, child, true);
  }
  editor->pTextBoxSizeItem = nullptr;
  // The layout comes before the bar is placed, because the box may have changed its size and with
  // it the spot where the bar belongs.
  LayOutNode(NodeOf(child));
  RVevoMapToolBarPlacement::PlaceContentToolBar(editor, true, true);
}

// The commands on the selected item; true for every id of the group.
bool OnContentCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                      void* data2) {
  RGUIVevoMapNodeChild* child = SelectedChild(editor);
  RGUIControl* content = ContentOf(child);
  // With no live selected content the command still counts as handled, and nothing is done.
  if (!content) return true;
  const int type = content->ctControlType;
  switch (id) {
    case 4006:
      if (type == kHyperLinkType) editor->SetModified(true);
      return true;
    case 4009:
      RVevoMapContentToolBar::BuildContentToolBar(editor, child, false);
      return true;
    case 4011:
      editor->SetModified(true);
      RVevoMapToolBarPlacement::PlaceContentToolBar(editor, false, false);
      InvalidateResizer(editor);
      return true;
    case 4013:
      Resize(editor, child, type);
      return true;
    case 4014:
      Edit(editor, child, content, type);
      return true;
    case 4015:
      if (type == kImageType) {
        auto* cropper = new RGUIImageCropper(editor->bUseDPI);
        cropper->BuildParts();
        // The cropper answers with 4016 when finished or 4017 when cancelled. OnCommand accepts
        // 4017 without any work, so a cancelled crop leaves the picture as it was.
        cropper->OpenForImage(static_cast<RGUIImageView*>(content), 4016, 4017, editor);
      }
      return true;
    case 4016:
      if (type == kImageType) Commands::FinishCrop(editor, child, data1, data2);
      return true;
    case 4018:
      Reselect(editor, child, content, type);
      return true;
    case 4019:
      editor->SetModified(true);
      if (type == kCheckBoxType || type == kRadioButtonType) {
        auto* box = static_cast<RGUICheckBox*>(content);
        box->SetChecked(!box->IsChecked());
      }
      return true;
    case 4020:
      if (type == kAudioType) {
        auto* player = static_cast<RGUIAudioPlayer*>(content);
        player->SetActivated(true, nullptr, true, true);
        player->Play(false, true);
        // Play is switched off on the bar because the player has just been started.
        if (RGUIToolBar* bar = ContentBar(editor)) bar->SetItemEnabled(kPlayItem, false);
      }
      return true;
    case 4023:
      Delete(editor, child, content, type);
      return true;
    case 4024:
      RVevoMapContentToolBar::ShowContentMoreMenu(editor, sender);
      return true;
    case 4025:
      if (type == kImageType)
        Commands::ReplaceImage(editor, child, static_cast<const char16_t*>(data1));
      return true;
    case 4028:
      if (type == kAudioType)
        Commands::ReplaceAudio(editor, child, static_cast<const char16_t*>(data1));
      return true;
    case 4029:
      if (type == kHyperLinkType)
        RWeb::LaunchDefaultBrowser(static_cast<RGUIHyperLink*>(content)->GetLink());
      return true;
    case 4030:
      if (type == kListType) Commands::RecordListEdit(editor, child);
      return true;
    case 4033:
      if (type == kListType) Commands::DiscardNewList(editor, child);
      return true;
    case 4046:
      OpenFont(editor, child, content);
      return true;
    case 4047:
      FontClosed(editor, child, content, type);
      return true;
    case 4050:
      if (IsText(type)) {
        static_cast<RGUIEditTextMultiline*>(content)->GetContent()->CopySelection();
        // The copy has just filled the clipboard, so Paste becomes available.
        if (RGUIToolBar* bar = ContentBar(editor)) bar->SetItemEnabled(kPasteItem, true);
      }
      return true;
    case 4051:
    case 4052:
      // Both ids share one path: 4051 cuts and 4052 pastes.
      if (type == kMultiLineTextType) ClipboardEdit(editor, child, content, id == 4051);
      return true;
    case 4053:
      if (type == kMultiLineTextType) {
        auto* text = static_cast<RGUIEditTextMultiline*>(content);
        text->GetContent()->SelectAll();
        text->RefreshSnapshot();
      }
      return true;
    case 4054:
      if (RGUIEditTextMultiline* box = TextBox(content)) OpenSizeSliders(editor, child, box);
      return true;
    case 4055:
    case 4056:
      if (RGUIEditTextMultiline* box = TextBox(content)) SetSizeLimit(box, id, data1);
      return true;
    case 4057:
    case 4058:
      if (RGUIEditTextMultiline* box = TextBox(content))
        CloseSizeSliders(editor, child, box, id == 4057);
      return true;
    case 4059:
      if (type == kMultiLineTextType) {
        // The text moves to its own editor, so the bar goes back to "Edit", and an open outline is
        // closed.
        ShowEditItem(editor, true);
        RVevoMapLaunchers::ShowNodeTextEditor(editor, child);
        if (IsOutlineOpen(editor)) editor->GetOutline()->Close();
      }
      return true;
    case 4060:
    case 4061:
    case 4062:
    case 4063:
      // The id itself is passed on, since it alone tells TurnImage which of the four turns was
      // asked for.
      if (type == kImageType) Commands::TurnImage(editor, child, id);
      return true;
    default:
      return true;
  }
}

}  // namespace

// The result says whether this class takes the id, not whether anything changed: a command without
// a fitting selection still returns true.
bool RVevoMapContentCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                        void* data1, void* data2) {
  if (id < 4001 || id > 4063 || !editor) return false;
  switch (id) {
    case 4001:
      NodeTapped(editor, sender);
      return true;
    case 4003:
      NodeDeselected(editor, sender);
      return true;
    case 4004:
      editor->SetModified(true);
      Selection::HideNodeToolBar(editor);
      Selection::HideToolBars(editor);
      InvalidateResizer(editor);
      return true;
    case 4005:
    case 4007:
    case 4012:
    case 4017:
    case 4021:
    case 4031:
      // These ids are accepted and need no work, so the caller does not look for another handler.
      return true;
    case 4008:
      ContentSelected(editor, sender);
      return true;
    case 4010:
      ContentDeselected(editor, sender);
      return true;
    case 4032:
      editor->SetModified(true);
      return true;
    case 4048:
      NotesSaved(editor, sender, data1, data2);
      return true;
    case 4049:
      if (RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType))
        RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
      return true;
    case 4002:
    case 4022:
    case 4026:
    case 4027:
      // Declined, so the caller can offer these ids to another handler.
      return false;
    default:
      // This second declined range sits in the middle of the ids. 4033 and 4046 on either side of
      // it still reach OnContentCommand.
      if (id >= 4034 && id <= 4045) return false;
      return OnContentCommand(editor, id, sender, data1, data2);
  }
}
