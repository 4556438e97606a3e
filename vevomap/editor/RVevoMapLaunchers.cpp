/*
 * Opens the panels, dialogs and menus that act on a map's selected node, a line, a list or a text,
 * and gives them the command ids and the editor as receiver for their answers. An opener first
 * resolves the editor through Interactive, or through Ready where it has to yield to open notes,
 * then checks its target and its panel before it touches either. The state shared between calls
 * lives in the editor: the stored panel pointers, and the backup list that ShowListEditor leaves
 * for GetBackupList. ShowNodeTextEditor and IsNodeTextEditorOpen are tied together by the settings
 * key alone.
 */
#include "vevomap/editor/RVevoMapLaunchers.h"

#include <cmath>
#include <memory>
#include <string>

#include "foundation/RLang.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RGUIColorSchemaSlideIn.h"
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "styles/RGUILineStyleSlideIn.h"
#include "styles/RThemeTables.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RExportMenuHook.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr int kButtonType = 3;
constexpr int kMultilineTextType = 42;
constexpr int kItemSelectDialogType = 44;
constexpr int kCloseOutlineCommand = 3030;
// The settings key of the notes editor opened for one text.
constexpr const char16_t* kNodeTextKey = u"VevoMapNodeTextBox";

// The editor's colour preset lists: node, draw, line, back, text, select.
constexpr int kBackPresets = 3;
// Counted from 0 in the order above; Presets uses these numbers directly as indexes into
// editor->colorPresets, so they have to change together with that array.
constexpr int kTextPresets = 4;
constexpr int kSelectPresets = 5;

// Folds three tests into one null check for the caller: a null pointer, a control that is gone and
// a control of another type all come back as null. The static type stays T, so a caller that needs
// a derived class still has to cast the result.
template <typename T>
T* Live(T* control, int type) {
  return control && IsControlAlive(control, type) ? control : nullptr;
}

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

// A live interactive editor; a preview editor opens nothing.
RGUIVevoMapEditor* Interactive(RGUIVevoMapEditor* editor) {
  // The liveness check has to come before bInteractive is read, since that read already
  // dereferences the editor.
  editor = Live(editor, RGUIVevoMapEditor::kType);
  return editor && editor->bInteractive ? editor : nullptr;
}

// Dereferences editor without a test, so callers pass one that has already come through
// Interactive or Live.
RGUIRichTextEditor* NotesEditor(const RGUIVevoMapEditor* editor) {
  return Live(editor->pNotesEditor, RGUIRichTextEditor::kType);
}

bool NotesOpen(const RGUIVevoMapEditor* editor) {
  const RGUIRichTextEditor* notes = NotesEditor(editor);
  return notes && notes->IsOpen();
}

// The launchers that yield to an open notes editor.
RGUIVevoMapEditor* Ready(RGUIVevoMapEditor* editor) {
  // Interactive runs first because NotesOpen reads a member of the editor; the && keeps a null
  // editor away from it.
  editor = Interactive(editor);
  return editor && !NotesOpen(editor) ? editor : nullptr;
}

// Falls back to opaque white when the editor has no live canvas, so the notes editor still gets a
// usable surrounding colour.
RColorRGBA CanvasColour(const RGUIVevoMapEditor* editor) {
  const RGUIPanel* canvas = editor->GetCanvas();
  return canvas && IsControlAlive(canvas) ? canvas->GetBackgroundColor()
                                          : RColorRGBA(255, 255, 255, 255);
}

// Lends the raw pointer while the editor's slot keeps ownership; an empty slot gives null.
RXMLTag* Presets(const RGUIVevoMapEditor* editor, int index) {
  return editor->colorPresets[index].get();
}

}  // namespace

// Rebuilds the dialog from the selected node's present state on each call. The node is not changed
// here: the choice comes back to the editor as command 6059.
void RVevoMapLaunchers::ShowNodeShapeDialog(RGUIVevoMapEditor* editor) {
  // The shape dialog may stand over open notes.
  editor = Interactive(editor);
  if (!editor) return;
  RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType);
  RGUIItemSelectDialog* dialog = Live(editor->pItemSelectDialog, kItemSelectDialogType);
  if (!node || !dialog) return;

  if (editor->outline && editor->outline->IsOpen())
    RInput::PostMessageId(editor, kCloseOutlineCommand);

  // The dialog object is reused between openings, so rows left from an earlier node have to go
  // before new ones are added.
  dialog->ClearItems();
  if (RGUIStaticText* title = dialog->GetTitle()) title->SetText(u"");
  // The previews are drawn in the skin's colours, not in those of the node.
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA back = skin.GetColor(0);
  const RColorRGBA frame = skin.GetColor(7);
  const RColorRGBA selection = skin.GetColor(5);
  for (int shapeId : vecNodeShapeOrder) {
    RGUIShape preview;
    preview.ConstructPreset(shapeId, back, frame, RColorRGBA(), selection, 4, DpiScaleX(25),
                            DpiScaleX(15), DpiScaleX(25), DpiScaleX(15));
    // A shape id without an entry in the name map still gets its row, with an empty label.
    const auto name = mapNodeShapeNone.find(shapeId);
    const std::u16string label =
        name != mapNodeShapeNone.end() ? RLang::GetInstance().Translate(name->second, u"")
                                       : std::u16string();
    // The shape id travels with the row, and the comparison preselects the node's current shape.
    // If that shape is not in vecNodeShapeOrder, no row starts selected.
    dialog->AddShapeItem(preview, label, 0, shapeId, shapeId == node->nsNodeShape);
  }

  const float textHeight = DpiScaleY(25);
  dialog->AddCheckItem(Tr(u"Shadow"), node->bShowShadow, textHeight);
  dialog->AddCheckItem(Tr(u"Frame"), node->bShowFrame, textHeight);
  // Starts unchecked at each opening, unlike the two rows above, which show the node's state;
  // reaching the sub-nodes has to be chosen anew.
  dialog->AddCheckItem(Tr(u"Apply to Subnodes"), false, textHeight);
  // A negative ratio locks the aspect too.
  dialog->AddCheckItem(Tr(u"Keep 1:1 Aspect Ratio") + u" " + Tr(u"(width = height)"),
                       std::fabs(node->fNodeShapeAspectRatio) >= 1e-6f, textHeight);

  // The default node style serves the tree and list layouts below the
  // simple ones.
  const RGUIVevoMapNode* parent = node->GetParentNode();
  // One of the two layouts below 5 is enough: a node with layout 7 under a parent with layout 3
  // gets the choice, the same node under a parent with layout 6 does not. A node without a parent
  // is judged by its own layout.
  if ((parent && parent->eSubNodeLayout < 5) || node->eSubNodeLayout < 5) {
    dialog->AddChoiceItem(Tr(u"Set as Default"), false, 6060, editor, textHeight);
    // An existing default node is not enough for this button; its bHighlighted mark has to be set
    // as well.
    if (editor->defaultNode && editor->defaultNode->bHighlighted)
      dialog->AddButton(Tr(u"Remove Default"), 6061, editor, DpiScaleY(16));
  }
  // Runs until GetChoice returns null, so it belongs after the last added row: a check box added
  // later would miss this resource.
  for (int i = 0;; ++i) {
    RGUIControl* choice = dialog->GetChoice(i);
    if (!choice) break;
    if (choice->IsCheckBox()) choice->SetCurrentResource(u"GUI/CheckBoxes/Simple");
  }

  // Confirm mode: the shape and the check items are taken together on OK.
  dialog->Open(4, false, 6059, 0, editor, true);
}

void RVevoMapLaunchers::OpenColorSchemaFor(RGUIVevoMapEditor* editor) {
  editor = Ready(editor);
  if (!editor) return;
  // Tested before the panel and the node, so the message appears even when no node is selected.
  if (!editor->themeStyle.bAllowPaletteChoice) {
    ShowActionBarMessageWithOptions(
        Tr(u"The selected theme does not allow color palette selection. Please select another "
           u"theme."),
        5000, nullptr, true, 0, false, 0);
    return;
  }
  // Live checks the type shared by the style slide-ins, and the cast then picks the colour panel.
  // A cast of null gives null, so a dead control and a different slide-in both end at the test
  // below.
  auto* panel = dynamic_cast<RGUIColorSchemaSlideIn*>(
      Live(editor->pColorSchemaSlideIn, RGUIStyleSlideIn::kType));
  RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType);
  if (!panel || !node) return;
  // A tap on another node while the panel is open: the edit so far becomes
  // its own undo step, the panel stays and follows the new node.
  if (panel->IsOpen()) panel->EndEditing(false);
  panel->OpenFor(node, 0, 0, editor, 0);
  RVevoMapSelection::HideNodeToolBar(editor);
  RVevoMapSelection::HideToolBars(editor);
}

// A panel still open for another node (the user pressed this one while
// it was up) commits that edit first and stays docked.
void RVevoMapLaunchers::OpenLayoutSchemaFor(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  editor = Ready(editor);
  if (!editor || !Live(node, RGUIVevoMapNode::kType)) return;
  // Held as a plain control until it is known to be alive, because dynamic_cast reads the object
  // itself and must not run on one that is gone.
  RGUIControl* control = editor->pLayoutSchemaSlideIn;
  if (!control || !IsControlAlive(control)) return;
  auto* panel = dynamic_cast<RGUILayoutSchemaSlideIn*>(control);
  if (!panel) return;
  if (panel->IsOpen()) panel->EndEditing(false);
  panel->OpenFor(node, 6025, 6026, editor, 0);
}

// The line's buttons give way to the panel, and the line is brought into
// view above it.
void RVevoMapLaunchers::OpenLineStyleFor(RGUIVevoMapEditor* editor,
                                         RGUIVevoMapConnection* connection) {
  editor = Ready(editor);
  if (!editor || !Live(connection, RGUIVevoMapConnection::kType)) return;
  // Checks liveness without asking for a certain type; the cast below decides whether it is the
  // line panel.
  RGUIControl* control = Live(editor->pLineStyleSlideIn, kAnyControlType);
  auto* panel = dynamic_cast<RGUILineStyleSlideIn*>(control);
  // When OpenFor refuses, the line's buttons stay and nothing scrolls.
  if (!panel || !panel->OpenFor(connection, 6071, 6072, editor, 3007)) return;
  RVevoMapConnectionPaths::HideConnectionToolBar(editor);
  // With DPI scaling off and a panel 200 high, the margins become 20, 20, 220 and 20: the panel's
  // height is added on the side it covers.
  const float m = editor->bUseDPI ? DpiScaleY(20) : 20;
  RVevoMapSelection::ScrollToControl(editor, connection, {m, m, panel->iHeight + m, m});
}

void RVevoMapLaunchers::ShowConnectionToolBar(RGUIVevoMapEditor* editor) {
  editor = Interactive(editor);
  if (!editor) return;
  // In these states the call hides the buttons instead of leaving them as they were, so it can
  // also be used to bring them in line after a change of mode.
  if (!editor->bEditMode || RVevoMapEditorFrame::IsSidePanelOpen(editor)) {
    RVevoMapConnectionPaths::HideConnectionToolBar(editor);
    return;
  }
  // Delete, edit, visibility, text, path: the buttons are kept as edit,
  // delete, visibility, text, path.
  for (int index : {1, 0, 2, 3, 4}) {
    // Tested one by one, so a missing button does not keep the others hidden.
    if (RGUIButton* button = Live(editor->pConnectionButtons[index], kButtonType))
      button->SetVisible(true);
  }
  RVevoMapConnectionPaths::PlaceConnectionButtons(editor);
}

void RVevoMapLaunchers::ShowListEditor(RGUIVevoMapEditor* editor, RGUIControl* list) {
  editor = Ready(editor);
  if (!editor) return;
  // The downcast has no check of its own; it rests on Live having compared the type id.
  auto* content = static_cast<RGUIDetailListWithBar*>(Live(list, RGUIDetailListWithBar::kType));
  RGUIListEditor* listEditor = Live(editor->pListEditor, RGUIListEditor::kType);
  if (!content || !listEditor) return;
  // The backup has to be complete before OpenForList, which receives the list itself and not the
  // copy. The items are copied in a step of their own after the copy constructor.
  auto backup = std::make_unique<RGUIDetailListWithBar>(*content);
  backup->GetList()->CopyItemsFrom(*content->GetList());
  // The editor keeps one backup: storing this one frees the former, and a pointer obtained earlier
  // from GetBackupList is then no longer valid.
  editor->backupList = std::move(backup);
  listEditor->OpenForList(content, 4030, 4031, editor);
}

void RVevoMapLaunchers::ShowNodeNotes(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  // Notes of another node may replace open ones (the notes editor saves
  // the open ones first).
  editor = Interactive(editor);
  if (!editor || !Live(node, RGUIVevoMapNode::kType)) return;
  RGUIRichTextEditor* notes = NotesEditor(editor);
  if (!notes) return;
  // Lends the address of the node's own text format, so textFormat must be set at this point. The
  // settings key differs from kNodeTextKey, which keeps IsNodeTextEditorOpen false for these
  // notes.
  notes->OpenDocked(Tr(u"Node Notes"), node->sNotes, &*node->textFormat, 30,
                    editor->themeStyle.cTitleText, node->cNotesBackgroundColor,
                    CanvasColour(editor), node->notesAlignment, node->notesAlignmentV, 4048, 4049,
                    editor, Presets(editor, kTextPresets), Presets(editor, kSelectPresets),
                    Presets(editor, kBackPresets), node, u"VevoMapNodeNotes", true);
}

void RVevoMapLaunchers::ShowNodeTextEditor(RGUIVevoMapEditor* editor,
                                           RGUIVevoMapNodeChild* child) {
  editor = Ready(editor);
  if (!editor || !Live(child, RGUIVevoMapNodeChild::kType)) return;
  // Content of another type, such as a list, becomes null here and ends the call below.
  RGUIControl* text = Live(child->GetContent(), kMultilineTextType);
  RGUIRichTextEditor* notes = NotesEditor(editor);
  if (!text || !notes) return;
  // A local copy: the address handed to Open is valid just until this function returns.
  const RSpriteTextFormat format = text->GetTextFormat();
  // The colour the text stands on in the map, so that it reads the same.
  const RColorRGBA surrounding = RVevoMapNodeAppearance::GetBackdropColor(child);
  // GetText may return null; the editor then opens with an empty text.
  const char16_t* content = text->GetText();
  notes->Open(Tr(u"Node Text"), content ? content : u"", &format, text->GetTextHeight(),
              text->GetTextColor(), text->GetBackgroundColor(), surrounding,
              text->GetAlignment(), text->contentAlignV, 6010, 6012, editor,
              Presets(editor, kTextPresets), Presets(editor, kSelectPresets),
              Presets(editor, kBackPresets), child, kNodeTextKey, false);
}

bool RVevoMapLaunchers::IsNodeTextEditorOpen(const RGUIVevoMapEditor* editor) {
  editor = editor ? Live(editor, RGUIVevoMapEditor::kType) : nullptr;
  const RGUIRichTextEditor* notes = editor ? NotesEditor(editor) : nullptr;
  // Being open is not enough, because ShowNodeNotes uses the same notes editor under another key.
  return notes && notes->IsOpen() && notes->GetSettingsKey() == kNodeTextKey;
}

void RVevoMapLaunchers::ShowExportMenuForOpenedMap(RGUIVevoMapEditor* editor) {
  editor = Interactive(editor);
  if (!editor) return;
  using Hook = RExportMenuHook;
  // The items are gathered in the hook through static calls, so those of an earlier opening are
  // dropped before new ones are added.
  Hook::Reset();
  // Kind, drop shadows, clear background, notes.
  struct Offer {
    Hook::Kind kind;
    bool shadows, clear, notes;
  };
  // Items are added in this order. For example, kSvg offers all three options, kPng shadows and a
  // clear background, kPdfAdvanced none.
  static constexpr Offer kOffers[] = {
      {Hook::kMap, false, false, false},        {Hook::kJpeg, true, false, false},
      {Hook::kPng, true, true, false},          {Hook::kPdfSimple, false, false, false},
      {Hook::kPdfAdvanced, false, false, false}, {Hook::kSvg, true, true, true},
      {Hook::kHtml, false, false, true},        {Hook::kOpml, false, false, true},
      {Hook::kXml, false, false, true},         {Hook::kTxt, false, false, true},
      {Hook::kBmp, true, false, false},         {Hook::kTga, true, false, false},
  };
  for (const Offer& offer : kOffers) {
    Hook::Item item;
    item.kind = offer.kind;
    item.offerDropShadows = offer.shadows;
    item.offerClearBackground = offer.clear;
    item.offerNotes = offer.notes;
    // This kind carries the canvas in its item too; for the rest it is passed just once, to Open.
    if (offer.kind == Hook::kPdfAdvanced) item.source = editor->GetCanvas();
    Hook::AddItem(item);
  }
  Hook::Open(editor, editor->GetCanvas(), editor->GetDocumentPath(), 0,
             editor->bOpenedWithVariant != 0);
}

// The editor keeps ownership. The editor pointer is tested for null but not for liveness, unlike
// in the openers.
RGUIDetailListWithBar* RVevoMapLaunchers::GetBackupList(const RGUIVevoMapEditor* editor) {
  return editor ? static_cast<RGUIDetailListWithBar*>(editor->backupList.get()) : nullptr;
}
