/*
 * Answers the commands that a map's nodes, content items and connections raise. Install puts one
 * static handler for each kind into the UI table; a handler finds the live editor, then switches
 * on the command id. Content items and connection labels go through the same text editing steps:
 * BeginTextEdit keeps the start state and links the tool bars, resizing and typing keep the caret
 * in view, and the end of the edit records the change on the editor. Picture views wait in the
 * editor's pendingImageLoads from AddPendingLoad until one of the image commands 6062 to 6065
 * takes them out.
 */
#include "vevomap/editor/RVevoMapCommandSlots.h"

#include <string>

#include "foundation/RLang.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapConnAdjustInfo.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentCommands.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

// Type numbers for IsControlAlive. The text and handle types are checked right before a
// static_cast, so each number must match the class that is cast to.
constexpr int kButtonType = 3;
constexpr int kSelectionHandleType = 14;
constexpr int kMultilineTextType = 42;
constexpr int kBottomEdge = 0;
// The change code under which command 6077 records a line's path adjustments before and after
// their reset.
constexpr int kPathAdjustedCode = 7050;
// Content tool bar items: edit and move stand in each other's place while
// a text is edited; copy and cut follow the selection.
constexpr int kEditItem = 0;
constexpr int kMoveItem = 1;
constexpr int kCopyItem = 5;
constexpr int kCutItem = 6;
// The editor's text, selection and background preset lists, handed to a
// text's format button.
constexpr int kTextPresets = 4;
// These index the editor's colorPresets array.
constexpr int kSelectPresets = 5;
constexpr int kBackPresets = 3;

// Folds null and no longer alive into null, so that callers need a single test before they touch
// the editor.
RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// The type check makes the cast valid and also sorts out content that is not text: a picture gives
// null, and the text commands then skip it.
RGUIEditTextMultiline* LiveText(RGUIControl* control) {
  return control && IsControlAlive(control, kMultilineTextType)
             ? static_cast<RGUIEditTextMultiline*>(control)
             : nullptr;
}

// Narrows LiveText to a text that is being edited. Scrolling and tool bar updates depend on it, so
// a text changed in any other way does not move the view.
RGUIEditTextMultiline* ActiveText(RGUIControl* control) {
  RGUIEditTextMultiline* text = LiveText(control);
  return text && text->bActivated ? text : nullptr;
}

// Reads the editor without a test; callers pass one that LiveEditor has already accepted.
RGUIToolBar* ContentToolBar(RGUIVevoMapEditor* editor) {
  RGUIToolBar* bar = editor->pContentToolBar;
  return bar && IsControlAlive(bar, RGUIToolBar::kType) ? bar : nullptr;
}

void ShowImageFailure() {
  ShowActionBarMessage(RLang::GetInstance().Translate(u"Failed to load the image"), kBottomEdge,
                       5000);
}

// Typing closes the text-width sliders (they take their value) and places
// the bar again.
void CloseTextSizeSliders(RGUIVevoMapEditor* editor) {
  // Returns early unless the sliders are open, so ordinary typing does not place the bar again
  // with each key.
  RGUIButtonSliderCombo* combo = editor->pTextSizeButton;
  if (!combo || !IsControlAlive(combo, RGUIButtonSliderCombo::kType) || !combo->IsOpen()) return;
  combo->NotifyAndClose();
  RVevoMapToolBarPlacement::PlaceContentToolBar(editor, true, false);
}

void EnableClipboardItems(RGUIVevoMapEditor* editor) {
  RGUIToolBar* bar = ContentToolBar(editor);
  if (!bar || bar->GetItemCount() < 5) return;
  // HasTextSelection takes no text and so cannot tell whose selection it is; callers first make
  // sure that their own text is the one being edited.
  const bool selection = HasTextSelection();
  bar->SetItemEnabled(kCopyItem, selection);
  bar->SetItemEnabled(kCutItem, selection);
}

// Called with true when an item's edit starts and with false when it ends. One of the two items is
// shown at a time; a bar too short to hold both is left alone.
void ShowMoveInsteadOfEdit(RGUIVevoMapEditor* editor, bool editing) {
  RGUIToolBar* bar = ContentToolBar(editor);
  if (!bar || bar->GetItemCount() < 2) return;
  bar->SetItemVisible(kEditItem, !editing);
  bar->SetItemVisible(kMoveItem, editing);
}

// The start of an edit that content items and lines share: the state the
// undo step compares with when the edit ends, the bars that do not end the
// edit when pressed, and the text's format button.
void BeginTextEdit(RGUIVevoMapEditor* editor, RGUIEditTextMultiline* text) {
  RTextEditState& state = RTextEditState::GetInstance();
  // The box saved its own state when it was activated, before anything
  // could be typed; saving again here could take in keys typed in the
  // same frame.
  if (state.GetEditStart().pBox != text) state.SaveEditStart(text);
  // Any of the three may be null or gone, so each is tested by itself.
  for (RGUIControl* companion : {static_cast<RGUIControl*>(editor->pContentToolBar),
                                 static_cast<RGUIControl*>(editor->pTextSizeButton),
                                 static_cast<RGUIControl*>(editor->pTextEditorButton)}) {
    if (companion && IsControlAlive(companion)) text->AddCompanionControl(companion);
  }
  // get() lends the preset lists to the text; the editor goes on owning them.
  text->SetFormatButtonOptions(true, editor->colorPresets[kTextPresets].get(),
                               editor->colorPresets[kSelectPresets].get(),
                               editor->colorPresets[kBackPresets].get(), 1, 0.66f);
  if (RGUITextMultilineContent* content = text->GetContent()) content->bMenuOnLongPress = false;
}

// Accepts the English word as well as its translation, since a title may have been made under
// another language. With "Knoten" as the translation, "Node" and "Knoten" both match but "Node 2"
// does not. A null text counts as empty and does not match.
bool IsPlaceholderTitle(const RGUIEditTextMultiline* text) {
  const char16_t* chars = text->GetText();
  const std::u16string value = chars ? chars : u"";
  return value == u"Node" || value == RLang::GetInstance().Translate(u"Node");
}

// Runs before ScrollCaretIntoView when a text has changed size, so that the scroll works with the
// new extent of the canvas.
void RefreshCanvasBounds(RGUIVevoMapEditor* editor) {
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->UpdateContentBounds(true);
}

// ---- Node ----

// The content item a button of the node's content buttons stands for.
RGUIVevoMapNodeChild* ButtonItem(RGUIVevoMapNode* node, RGUIControl* sender) {
  // Null for a sender that is no live button, for a node without a button map and for a button the
  // map does not hold.
  if (!sender || !IsControlAlive(sender, kButtonType) || !node->rare->contentButtons) return nullptr;
  const auto found = node->rare->contentButtons->find(sender);
  if (found == node->rare->contentButtons->end()) return nullptr;
  RGUIVevoMapNodeChild* item = found->second;
  // The map holds plain pointers, so the item found is tested as well before it is handed out.
  return item && IsControlAlive(item, RGUIVevoMapNodeChild::kType) ? item : nullptr;
}

// The view stops waiting, whether it was waiting or not.
void LeavePendingLoads(RGUIVevoMapEditor* editor, RGUIControl* view) {
  // The view serves only as a key and is not read, so one that is already gone can be removed too.
  if (editor) editor->pendingImageLoads.erase(view);
}

// Every image command ends the wait first, whether the load succeeded or failed. The result is
// always false, even after the command has acted.
bool NodeImageCommand(RGUIVevoMapNode* node, RGUIVevoMapEditor* editor, int id,
                      RGUIControl* view) {
  LeavePendingLoads(editor, view);
  const bool alive = view && IsControlAlive(view);
  switch (id) {
    case 6062:
      if (alive) RVevoMapNodeGeometry::InsertContentChild(node, view, view->parentRelationship == 0);
      break;
    case 6063:
      ShowImageFailure();
      // A picture that never loaded belongs to nothing: it would stay.
      if (alive && !view->parent) view->DeleteLater();
      break;
    case 6064:
      if (alive) view->InvalidateAll(false);
      // The node's own content is laid out first, so that the relayout from the top works with its
      // new size. Both run even when the view is gone.
      node->LayoutContent(false, false);
      RelayoutFromTop(node);
      break;
    // Without a live editor there is no revert to ask, so the failure is reported directly.
    case 6065:
      // The replacement's own revert knows which of its two pictures failed
      // and says so once; any other picture is reported here.
      if (!editor || !RVevoMapContentCommands::OnReplacedImageFailed(editor, view))
        ShowImageFailure();
      break;
  }
  return false;
}

}  // namespace

// Sets these three entries and leaves the rest of the table as it was.
void RVevoMapCommandSlots::Install(RVevoMapEditorUi::Table& t) {
  t.nodeCommand = &NodeCommand;
  t.childCommand = &ChildCommand;
  t.connectionCommand = &ConnectionCommand;
}

// Adding a view again replaces the node it waits for. Nothing is stored when the node's editor is
// not alive, and IsPendingLoad then answers false for that view.
void RVevoMapCommandSlots::AddPendingLoad(RGUIVevoMapNode* node, RGUIControl* view) {
  if (!node || !view) return;
  if (RGUIVevoMapEditor* editor = LiveEditor(node->GetEditor()))
    editor->pendingImageLoads[view] = node;
}

bool RVevoMapCommandSlots::IsPendingLoad(const RGUIVevoMapEditor* editor,
                                         const RGUIControl* view) {
  // The cast only matches the map's key type; the view is not changed.
  return editor && editor->pendingImageLoads.count(const_cast<RGUIControl*>(view)) > 0;
}

void RVevoMapCommandSlots::ScrollCaretIntoView(RGUIVevoMapEditor* editor, RGUIControl* target) {
  if (!editor) return;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas || !IsControlAlive(canvas)) return;
  // No target means the control that holds the caret. Callers pass one when something else should
  // stay visible, such as a selection handle being dragged.
  if (!target) target = RTextEditState::GetInstance().GetCaretControl();
  if (!target || !IsControlAlive(target)) return;
  // The distances are scaled with the screen, so the room kept around the target looks alike on
  // different displays.
  canvas->ScrollToControl(target, DpiScaleY(80), DpiScaleY(80), DpiScaleY(100), DpiScaleY(80),
                          true, false, true, true, false, 1.5f, false, true);
}

// Unlike the other two handlers, this one carries on without a live editor, and each case tests
// for it where needed. Commands 100 to 102 and the image commands return false even when they have
// acted; 7026 and 7027 return true even when no item was found.
bool RVevoMapCommandSlots::NodeCommand(RGUIVevoMapNode* node, int id, RGUIControl* sender,
                                       void* /*data1*/, void* /*data2*/) {
  if (!node) return false;
  RGUIVevoMapEditor* editor = LiveEditor(node->GetEditor());
  switch (id) {
    case 100:
    case 101:
    case 102: {
      // Indexed by id - 100, so 101 sends 6057. The targets are not consecutive, which is why a
      // table is used; a further case label here needs its own entry.
      static constexpr int kEditorIds[3] = {6055, 6057, 6058};
      if (editor) editor->OnCommand(kEditorIds[id - 100], node, nullptr, nullptr);
      return false;
    }
    case 6062:
    case 6063:
    case 6064:
    case 6065:
      return NodeImageCommand(node, editor, id, sender);
    case 7026: {
      if (RGUIVevoMapNodeChild* item = ButtonItem(node, sender))
        RVevoMapSelection::OpenContent(node, item, true);
      return true;
    }
    case 7027: {
      RGUIVevoMapNodeChild* item = ButtonItem(node, sender);
      // A press with no item behind it, or without an editor, counts as handled and changes
      // nothing.
      if (!item || !editor) return true;
      // Selected first, so that the delete finds it as the selected content.
      editor->OnCommand(4008, item, nullptr, nullptr);
      editor->OnCommand(4009, item, nullptr, nullptr);
      node->RemoveToolButtons();
      editor->OnCommand(4023, item, nullptr, nullptr);
      return true;
    }
    default:
      return false;
  }
}

// Without a live editor even known ids return false. The sender is ignored: the content is taken
// from the item itself and may be null or of another type, so each case tests it.
bool RVevoMapCommandSlots::ChildCommand(RGUIVevoMapNodeChild* child, int id,
                                        RGUIControl* /*sender*/, void* /*data1*/,
                                        void* /*data2*/) {
  if (!child) return false;
  RGUIVevoMapEditor* editor = LiveEditor(child->GetEditor());
  if (!editor) return false;
  RGUIControl* content = child->GetContent();
  switch (id) {
    case 4026:
      if (content && IsControlAlive(content)) content->InvalidateAll(false);
      return true;
    case 4027:
      // The message appears only when the replace command does not claim the failure, so the user
      // is told once.
      if (!RVevoMapContentCommands::OnReplacedImageFailed(editor, content)) ShowImageFailure();
      return true;
    case 4038:
      editor->SetModified(true);
      CloseTextSizeSliders(editor);
      if (ActiveText(content)) ScrollCaretIntoView(editor, nullptr);
      return true;
    case 4039:
      editor->SetModified(true);
      return true;
    case 4040:
      if (ActiveText(content)) EnableClipboardItems(editor);
      return true;
    case 4041: {
      RGUIEditTextMultiline* text = LiveText(content);
      if (!text) return true;
      // Must come before anything else in this case, as the edit start it keeps is what the end of
      // the edit is compared with.
      BeginTextEdit(editor, text);
      // A new node's placeholder title is replaced by what is typed.
      if (IsPlaceholderTitle(text) && text->GetContent()) {
        text->GetContent()->SelectAll();
        text->RefreshSnapshot();
      }
      ShowMoveInsteadOfEdit(editor, true);
      return true;
    }
    case 4042:
      if (LiveText(content)) {
        RGUIContextMenu::CloseAllContextMenus();
        // Relies on the edit start kept by BeginTextEdit, and therefore belongs to text content
        // only; the redraw and the outline rebuild below run for any content.
        editor->RecordContentTextChange(child);
        ShowMoveInsteadOfEdit(editor, false);
      }
      if (RGUIPanel* canvas = editor->GetCanvas()) canvas->InvalidateAll(false);
      if (RGUITreeView* outline = editor->GetOutline(); outline && outline->IsOpen())
        outline->RequestRebuild();
      return true;
    case 4043: {
      if (!ActiveText(content)) return true;
      // While a selection handle is held down, the view follows the handle instead of the caret.
      // The type is checked before the cast to RGUIEditSelector.
      RGUIControl* capture = GetPressCapture();
      if (capture && IsControlAlive(capture, kSelectionHandleType) &&
          static_cast<RGUIEditSelector*>(capture)->IsPressed())
        ScrollCaretIntoView(editor, capture);
      return true;
    }
    case 4044: {
      RGUIEditTextMultiline* text = LiveText(content);
      if (!text) return true;
      // The old targets are dropped before the size is set, so that the text's preferred size is
      // the one that counts.
      child->SetRawTargetWidth(kNoTarget);
      child->SetRawTargetHeight(kNoTarget);
      child->SetSize(text->GetPreferredWidth(), text->GetPreferredHeight());
      // A text resized while nobody edits it still gets its new size, but the bar and the view
      // stay where they are.
      if (text->bActivated) {
        RVevoMapToolBarPlacement::PlaceContentToolBar(editor, true, false);
        RefreshCanvasBounds(editor);
        ScrollCaretIntoView(editor, nullptr);
      }
      RGUIControl* parent = child->parent;
      if (parent && IsControlAlive(parent, RGUIVevoMapNode::kType)) {
        auto* node = static_cast<RGUIVevoMapNode*>(parent);
        // The node's layout is not run here; the flag and the requested tick leave it for later.
        node->bContentLayoutPending = true;
        node->RequestTick();
      }
      return true;
    }
    default:
      return false;
  }
}

bool RVevoMapCommandSlots::ConnectionCommand(RGUIVevoMapConnection* connection, int id,
                                             RGUIControl* sender, void* /*data1*/,
                                             void* /*data2*/) {
  if (!connection) return false;
  RGUIVevoMapEditor* editor = LiveEditor(connection->GetEditor());
  if (!editor) return false;
  // label is null for a line without one, and active also needs a running edit. Starting an edit
  // uses label; scrolling and the clipboard items use active.
  RGUIEditTextMultiline* label = connection->HasLabel() ? connection->GetLabel() : nullptr;
  RGUIEditTextMultiline* active = label && label->bActivated ? label : nullptr;
  switch (id) {
    case 4045:
      if (active) {
        // The bar and the canvas bounds are brought up to date before the scroll, in the same
        // order as for content items in 4044.
        RVevoMapToolBarPlacement::PlaceContentToolBar(editor, true, false);
        RefreshCanvasBounds(editor);
        ScrollCaretIntoView(editor, nullptr);
      }
      return true;
    case 4064:
      editor->SetModified(true);
      CloseTextSizeSliders(editor);
      if (active) ScrollCaretIntoView(editor, nullptr);
      return true;
    case 4065:
      if (active) EnableClipboardItems(editor);
      return true;
    case 4066:
      editor->SetModified(true);
      return true;
    case 4067:
      if (label) {
        BeginTextEdit(editor, label);
        ScrollCaretIntoView(editor, nullptr);
      }
      // Hidden even when the line has no label.
      RVevoMapConnectionPaths::HideConnectionToolBar(editor);
      return true;
    case 4068:
      editor->RecordConnectionTextChange(connection);
      if (RGUIPanel* canvas = editor->GetCanvas()) canvas->InvalidateAll(false);
      return true;
    case 4069:
      // A null sender falls back to the control that holds the caret.
      if (active) ScrollCaretIntoView(editor, sender);
      return true;
    case 6077: {
      // A line without adjustments returns here, so that no empty change is recorded.
      if (connection->ptUserAdjustedOrigin == RPointF{0, 0} &&
          connection->ptUserAdjustedTarget == RPointF{0, 0} &&
          connection->vecUserAdjustedMidPts.empty())
        return true;
      // Copies the adjustments before they are cleared below. With a target offset of {12, 0} and
      // nothing else, the before state holds that offset and the after state is a default info.
      // Both objects are handed to AddChanged and are not deleted here.
      auto* before = new RVevoMapConnAdjustInfo();
      before->ptOrigin = connection->ptUserAdjustedOrigin;
      before->ptTarget = connection->ptUserAdjustedTarget;
      before->midPoints = *connection->vecUserAdjustedMidPts;
      editor->AddChanged(connection, kPathAdjustedCode, before, new RVevoMapConnAdjustInfo(),
                         false);
      // Cleared only after the change is recorded. A second 6077 then finds nothing adjusted and
      // returns at the test above.
      connection->ptUserAdjustedOrigin = {0, 0};
      connection->ptUserAdjustedTarget = {0, 0};
      connection->vecUserAdjustedMidPts.Reset();
      connection->InvalidateAll(false);
      CloseAllActionBars();
      return true;
    }
    default:
      return false;
  }
}
