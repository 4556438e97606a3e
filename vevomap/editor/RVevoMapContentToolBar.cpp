/*
 * Builds the tool bar for a content item, opens its "More" menu and scrolls the canvas to what is
 * selected or being typed. A build checks the editor's state, picks an item table by content type,
 * adjusts items to the content's state, scrolls the content into view and then places the bar.
 * bContentToolBarShown stops an unforced build while a bar is up, so a caller who needs fresh
 * items must pass force. Controls the editor points to are checked in the registry before use,
 * because they can be deleted while the pointer remains.
 */
#include "vevomap/editor/RVevoMapContentToolBar.h"

#include <span>
#include <string>

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

// Registry type numbers. Some guard a pointer through IsAlive, others are matched against an
// item's content type in ItemsOf.
constexpr int kButtonType = 3;
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kSingleLineTextType = 13;
constexpr int kImageType = 15;
constexpr int kResizerType = 30;
constexpr int kAudioType = 32;
constexpr int kHyperLinkType = 40;
constexpr int kMultiLineTextType = 42;
constexpr int kTextSizeButtonType = 56;
constexpr int kAlarmType = 63;
constexpr int kCalendarEventType = 64;
constexpr int kListType = 76;
constexpr int kTableType = 92;

// The commands whose items a content's state shows, hides or disables.
constexpr int kEditCommand = 4014;
constexpr int kMoveCommand = 4018;
constexpr int kPlayCommand = 4020;
constexpr int kMoreCommand = 4024;
constexpr int kPasteCommand = 4052;
constexpr int kChildCommand = 6008;
constexpr int kSiblingCommand = 6009;

// One button of the bar. The key is both the text and the lookup for its translation,
// toolBarsGroup says whether the "ToolBars" group is named in that lookup, and the command goes to
// the editor when the button is used.
struct Item {
  const char16_t* key;
  bool toolBarsGroup;
  const char16_t* icon;
  int command;
};

// Icons that more than one table uses.
constexpr char16_t kPencil[] = u"Icons/Simple/64x64/Pencil2";
constexpr char16_t kResize[] = u"Icons/Simple/64x64/Resize2";
constexpr char16_t kFont[] = u"Icons/Simple/64x64/Text";
constexpr char16_t kDelete[] = u"GUI/ContextMenu/Delete";

// The two "Rotate" and the two "Flip" entries share a label and differ only in icon and command.
// 4061 turns counter-clockwise and shows the clockwise icon mirrored through its FlipH option;
// 4060 turns clockwise.
constexpr Item kImageItems[] = {
    {u"Resize", true, kResize, 4013},
    {u"Crop", false, u"Icons/Simple/64x64/Crop", 4015},
    {u"Rotate", false, u"Icons/Simple/64x64/RotateCW?FlipH=true", 4061},
    {u"Rotate", false, u"Icons/Simple/64x64/RotateCW", 4060},
    {u"Flip", false, u"Icons/Simple/64x64/HorizontalArrows", 4062},
    {u"Flip", false, u"Icons/Simple/64x64/VerticalArrows", 4063},
    {u"Delete", false, kDelete, 4023},
};
// Index order matters: callers that start or end editing swap items 0
// ("Edit") and 1 ("Move") on a bar already shown.
constexpr Item kTextItems[] = {
    {u"Edit", false, kPencil, kEditCommand},
    {u"Move", false, u"Icons/Simple/64x64/Move", kMoveCommand},
    {u"Style", false, kFont, 4046},
    {u"Child", true, u"Icons/Simple/64x64/AddChild", kChildCommand},
    {u"Sibling", true, u"Icons/Simple/64x64/AddSibling", kSiblingCommand},
    {u"Copy", false, u"GUI/ContextMenu/Copy", 4050},
    {u"Cut", false, u"GUI/ContextMenu/Cut", 4051},
    {u"Paste", false, u"GUI/ContextMenu/Paste", kPasteCommand},
    {u"Select All", false, u"GUI/ContextMenu/SelectAll", 4053},
    {u"Delete", false, kDelete, 4023},
};
constexpr Item kAudioItems[] = {
    {u"Resize", true, kResize, 4013},
    {u"Edit", false, kPencil, kEditCommand},
    {u"Play", false, u"Icons/Simple/64x64/Play", kPlayCommand},
    {u"Delete", false, kDelete, 4023},
};
constexpr Item kHyperLinkItems[] = {
    {u"Edit", false, kPencil, kEditCommand},
    {u"Browse", false, u"Icons/Simple/64x64/Search", 4029},
    {u"Delete", false, kDelete, 4023},
};
constexpr Item kCheckBoxItems[] = {
    {u"Edit", false, kPencil, kEditCommand},
    {u"Toggle", false, u"Icons/Simple/64x64/Check", 4019},
    {u"Font", false, kFont, 4046},
    {u"Delete", false, kDelete, 4023},
};
// Same commands as the check box; only the "Toggle" icon differs.
constexpr Item kRadioButtonItems[] = {
    {u"Edit", false, kPencil, kEditCommand},
    {u"Toggle", false, u"Icons/Simple/64x64/Record", 4019},
    {u"Font", false, kFont, 4046},
    {u"Delete", false, kDelete, 4023},
};
constexpr Item kListItems[] = {
    {u"Resize", true, kResize, 4013},
    {u"Edit", false, kPencil, kEditCommand},
    {u"Delete", false, kDelete, 4023},
};
// Alarms and calendar events.
constexpr Item kTimedItems[] = {
    {u"Edit", false, kPencil, kEditCommand},
    {u"Font", false, kFont, 4046},
    {u"Delete", false, kDelete, 4023},
};
constexpr Item kTableItems[] = {
    {u"Edit", false, kPencil, kEditCommand},
    {u"Delete", false, kDelete, 4023},
};
// Kept out of the tables because it is added after whichever one is used.
constexpr Item kMoreItem = {u"More", false, u"Icons/Simple/64x64/3DotVertical", kMoreCommand};

// The spans point at constant tables that live as long as the program, so a result can be kept. An
// unlisted kind, such as the -1 used for no item, gives an empty span and thus a bar with "More"
// alone.
std::span<const Item> ItemsOf(int kind) {
  switch (kind) {
    case kImageType:
      return kImageItems;
    case kSingleLineTextType:
    case kMultiLineTextType:
      return kTextItems;
    case kAudioType:
      return kAudioItems;
    case kHyperLinkType:
      return kHyperLinkItems;
    case kCheckBoxType:
      return kCheckBoxItems;
    case kRadioButtonType:
      return kRadioButtonItems;
    case kListType:
      return kListItems;
    case kAlarmType:
    case kCalendarEventType:
      return kTimedItems;
    case kTableType:
      return kTableItems;
    default:
      return {};
  }
}

bool IsTextKind(int kind) { return kind == kSingleLineTextType || kind == kMultiLineTextType; }

// Read by both the bar and the switch in the "More" menu, so that the switch shows what the bar
// does. A missing setting falls back to true.
bool ShowToolbarText() { return RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", true); }

// An empty label leaves the button with its icon only.
std::u16string Label(const Item& item, bool withText) {
  if (!withText) return {};
  return RLang::GetInstance().Translate(item.key, item.toolBarsGroup ? u"ToolBars" : u"");
}

// The content's state decides a few items: while a text is edited "Move"
// stands in for "Edit"; "Child" and "Sibling" only for a text inside its
// node; "Paste" only with text to paste; "Play" not while the player plays.
struct ItemState {
  bool enabled = true;
  bool visible = true;
};

// Results are in the order enabled, visible. "Edit", "Move", "Child" and "Sibling" are hidden when
// they do not apply, while "Paste" and "Play" stay in sight but disabled. For a text being edited
// inside its node, "Edit" gives {true, false} and "Move" gives {true, true}.
ItemState StateOf(int command, bool editing, bool inside, bool activated) {
  switch (command) {
    case kEditCommand:
      return {true, !editing};
    case kMoveCommand:
      return {true, editing};
    case kChildCommand:
    case kSiblingCommand:
      return {true, inside};
    case kPasteCommand:
      return {RClipboard::HasText(), true};
    case kPlayCommand:
      return {!activated, true};
    default:
      return {};
  }
}

// Accepts null. Call it before reading any member of a pointer the editor has kept, as the control
// behind it may be gone.
bool IsAlive(const RGUIControl* control, int type) {
  return control != nullptr && IsControlAlive(control, type);
}

bool IsNotesEditorOpen(const RGUIVevoMapEditor* editor) {
  return IsAlive(editor->pNotesEditor, RGUIRichTextEditor::kType) && editor->pNotesEditor->IsOpen();
}

bool AreTextSizeSlidersOpen(const RGUIVevoMapEditor* editor) {
  return IsAlive(editor->pTextSizeButton, kTextSizeButtonType) && editor->pTextSizeButton->IsOpen();
}

// The multi-line text the content item wraps while it is being edited.
RGUIEditTextMultiline* EditedText(RGUIControl* content) {
  // Null unless the control is both a live multi-line text and activated, so a text that is merely
  // selected does not count as edited.
  if (!IsAlive(content, kMultiLineTextType) || !content->bActivated) return nullptr;
  return static_cast<RGUIEditTextMultiline*>(content);
}

// The walk starts at the parent, so a control is not inside itself. A null control or a null
// ancestor gives false.
bool LiesInside(const RGUIControl* control, const RGUIControl* ancestor) {
  for (const RGUIControl* c = control ? control->parent : nullptr; c != nullptr; c = c->parent) {
    if (c == ancestor) return true;
  }
  return false;
}

// The canvas scroll both operations use; margins (top, left, bottom,
// right) in design units, scaled for the screen.
bool ScrollCanvasTo(RGUIVevoMapEditor* editor, RGUIControl* target, float top, float left,
                    float bottom, float right, bool animate) {
  // False without a live canvas, otherwise the canvas's own answer. At a screen scale of 2 a
  // margin of 80 is passed as 160.
  RGUIPanel* canvas = editor->GetCanvas();
  if (canvas == nullptr || !IsControlAlive(canvas)) return false;
  return canvas->ScrollToControl(target, DpiScaleY(top), DpiScaleY(left), DpiScaleY(bottom),
                                 DpiScaleY(right), true, false, true, true, false, 1.5f, false,
                                 animate);
}

// Each button is checked separately, so a missing one does not keep the other from changing.
void SetSideButtonsVisible(RGUIVevoMapEditor* editor, bool visible) {
  if (IsAlive(editor->pTextSizeButton, kTextSizeButtonType))
    editor->pTextSizeButton->SetVisible(visible);
  if (IsAlive(editor->pTextEditorButton, kButtonType)) editor->pTextEditorButton->SetVisible(visible);
}

}  // namespace

void RVevoMapContentToolBar::Install(RVevoMapEditorUi::Table& /*t*/) {}

// The child may be null or already deleted; the bar then holds only "More". Returning early for a
// load, save or import leaves the bars as they are, while the editor-state test after it hides
// them.
void RVevoMapContentToolBar::BuildContentToolBar(RGUIVevoMapEditor* editor,
                                                 RGUIVevoMapNodeChild* child, bool force) {
  // The auto-save runs beside editing and does not count: only the jobs
  // that own the map do.
  if (editor->IsLoading() || editor->IsSaving() || editor->IsImporting()) return;
  // Tested before the "already shown" check, so that an open side panel or notes editor takes down
  // a visible bar even without force.
  if (!editor->bInteractive || !editor->bEditMode || RVevoMapEditorFrame::IsSidePanelOpen(editor) ||
      IsNotesEditorOpen(editor)) {
    RVevoMapSelection::HideToolBars(editor);
    return;
  }
  if (editor->bContentToolBarShown && !force) return;
  RGUIToolBar* bar = editor->pContentToolBar;
  if (!IsAlive(bar, RGUIToolBar::kType)) return;

  // The resizer is released before the bar is rebuilt, so its handles do not stay around the
  // content while the bar is up.
  if (IsAlive(editor->pResizer, kResizerType) && editor->pResizer->bAttached)
    editor->pResizer->Detach();

  bar->SetVisible(true);
  // Without this a forced rebuild would add a second set of items to those already there.
  bar->ClearItems();
  const bool withText = ShowToolbarText();
  // Hidden for every kind first and shown again below for texts, so that going from a text to a
  // picture does not leave the text buttons behind.
  SetSideButtonsVisible(editor, false);

  if (!IsAlive(child, RGUIVevoMapNodeChild::kType)) child = nullptr;
  RGUIControl* content = child ? child->GetContent() : nullptr;
  if (content != nullptr && !IsControlAlive(content)) content = nullptr;
  // The kind comes from the item, not from the content control, so the table is chosen even when
  // the control is no longer alive.
  const int kind = child ? child->GetContentType() : -1;
  // Editing is narrower than activated below. A playing audio item is activated but not editing,
  // so "Play" is disabled while "Edit" stays visible.
  const bool editing = IsTextKind(kind) && content && content->bActivated;
  const bool inside = child && child->parentRelationship == 0;
  const bool activated = content && content->bActivated;
  for (const Item& item : ItemsOf(kind)) {
    const ItemState state = StateOf(item.command, editing, inside, activated);
    // Hidden items are inserted as well. Each item therefore keeps its table index, which the
    // callers that swap items 0 and 1 depend on.
    bar->InsertItem(item.icon, Label(item, withText), item.command, editor, state.enabled,
                    state.visible, u"", u"", -1);
  }
  if (IsTextKind(kind)) {
    SetSideButtonsVisible(editor, true);
    if (editing) {
      // Both text kinds are multi-line editors underneath. A text that
      // offers no formatting (a single-line box) gets no button: its bars
      // would refuse to open.
      auto* text = static_cast<RGUIEditTextMultiline*>(content);
      if (text->bFormatButtonEnabled && !text->bReadOnly) text->CreateFormatButton();
      content->SetVisible(true);
    }
  }
  bar->InsertItem(kMoreItem.icon, Label(kMoreItem, withText), kMoreItem.command, editor, true,
                  true, u"", u"", -1);
  // Set only once the items are in; the early returns above leave the flag untouched.
  editor->bContentToolBarShown = true;

  // Here the caret is what must be seen, not the whole text, which can be taller than the view:
  // the text first scrolls to its caret, then the canvas scrolls to the caret's control.
  if (RGUIEditTextMultiline* text = EditedText(content)) {
    text->ScrollCaretIntoView();
    text->AddCompanionControl(bar);
    if (IsAlive(editor->pTextSizeButton, kTextSizeButtonType))
      text->AddCompanionControl(editor->pTextSizeButton);
    if (IsAlive(editor->pTextEditorButton, kButtonType))
      text->AddCompanionControl(editor->pTextEditorButton);
    ScrollCanvasTo(editor, RTextEditState::GetInstance().GetCaretControl(), 80, 80, 100, 80,
                   true);
  } else if (content != nullptr) {
    // Content that is not being edited is brought into view as a whole, with smaller margins than
    // a caret gets.
    ScrollCanvasTo(editor, content, 40, 40, 40, 40, true);
  }
  // Placed last, when the bar has its items and the scroll has been requested.
  RVevoMapToolBarPlacement::PlaceContentToolBar(editor, true, false);
}

// The menu has a single entry, a labelled switch that starts from the current setting. Nothing is
// stored here: the switch is given the editor as its target along with its three ids, and acting
// on a change is left to that side.
void RVevoMapContentToolBar::ShowContentMoreMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!editor->bInteractive || IsNotesEditorOpen(editor)) return;
  auto* menu = new RGUIContextMenu(editor->bUseDPI);
  auto* labelled = new RGUISwitchWithText(5061, 5062, 5063, editor, true);
  labelled->SetPosition(DpiScaleX(200), DpiScaleY(5));
  labelled->SetSize(DpiScaleX(200), DpiScaleY(30));
  const std::u16string text = RLang::GetInstance().Translate(u"Show toolbar text") + u" ";
  labelled->SetText(text.c_str());
  RGUISwitch* inner = labelled->GetSwitch();
  // The menu stays open after a switch: it must stay usable.
  inner->bDisableOnClick = false;
  inner->SetOn(ShowToolbarText(), false);
  menu->AddControlItem(labelled, u"", 0, nullptr, true, false);
  // A text height of 20 is scaled only for an editor that uses DPI: at a scale of 2 it becomes 40,
  // otherwise it stays 20.
  menu->SetTextHeight(editor->bUseDPI ? DpiScaleY(20) : 20.0f);
  menu->Show(anchor, true);
}

// Looks for a target in a fixed order: the highlighted item, the highlighted node, then a text
// being edited somewhere in the canvas. A selected item or node that is not highlighted is passed
// over. False means there was nothing to scroll to, or that the canvas did not take the scroll.
bool RVevoMapContentToolBar::ScrollToSelection(RGUIVevoMapEditor* editor, bool animate) {
  RGUIControl* target = nullptr;
  RGUIVevoMapNodeChild* child = editor->pSelectedChild;
  RGUIVevoMapNode* node = editor->pSelectedNode;
  RGUIControl* active = GetActivatedControl();
  if (IsAlive(child, RGUIVevoMapNodeChild::kType) && child->bHighlighted) {
    // While the item's text is edited the caret is followed, and this is tested before the
    // sliders: open sliders hold the canvas still only when no text is being edited.
    if (EditedText(child->GetContent()) != nullptr) {
      target = RTextEditState::GetInstance().GetCaretControl();
    } else if (AreTextSizeSlidersOpen(editor)) {
      // The canvas holds still under the open sliders.
      return false;
    } else {
      target = child;
    }
  } else if (IsAlive(node, RGUIVevoMapNode::kType) && node->bHighlighted) {
    // Reached only when no item is highlighted, so an item wins over its node.
    target = node;
  } else if (EditedText(active) != nullptr && LiesInside(active, editor->GetCanvas())) {
    // The canvas test keeps a text activated elsewhere in the interface from moving the map. This
    // case animates whatever the caller asked for.
    target = RTextEditState::GetInstance().GetCaretControl();
    animate = true;
  } else {
    return false;
  }
  // Same margins as for an edited text in BuildContentToolBar, so a caret comes to rest under the
  // same limits from either path.
  return ScrollCanvasTo(editor, target, 80, 80, 100, 80, animate);
}
