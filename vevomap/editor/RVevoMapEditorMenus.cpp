/*
 * Builds and shows the map editor's popup menus from fixed tables of rows, each row pairing a text
 * and an icon with a command number. A public method first checks that the editor is live and
 * interactive, then applies its own conditions, and returns without showing anything when one
 * fails. ShowEntries then creates the menu, AddEntries fills it in table order and Present sets
 * its sizes and shows it. The insert menu follows the same path by hand, because a switch has to
 * go in ahead of its rows. No state is kept here between calls: the editor's fields, the node
 * clipboard and the settings are read afresh each time.
 */
#include "vevomap/editor/RVevoMapEditorMenus.h"

#include <span>
#include <string>

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"

namespace {

// One menu row. The key is the English text looked up for translation, so changing its wording
// also changes the lookup.
struct Entry {
  const char16_t* key;
  const char16_t* icon;
  int command;
  // Two spaces before the label.
  bool indented = false;
};

// Named because AddEntries tests for it to decide whether the paste row appears.
constexpr int kPasteNodeCommand = 6037;

constexpr Entry kMapEntries[] = {
    {u"Paste Node", u"GUI/ContextMenu/Paste", kPasteNodeCommand},
    {u"New Node", u"Icons/Simple/64x64/AddNode", 2001},
    {u"Background Color", u"Icons/Simple/64x64/BG", 3001},
    {u"Map Theme", u"Icons/Simple/64x64/PenColor", 3038, true},
    {u"Multi-Select Editing", u"Icons/Simple/64x64/MultiSelect", 3053, true},
};
constexpr Entry kColorEntries[] = {
    {u"Node Color", u"", 6016},
    {u"Group Color", u"", 6028},
};
constexpr Entry kDuplicateEntries[] = {
    {u"With Subnodes", u"", 6014},
    {u"Without Subnodes", u"", 6015},
};
constexpr Entry kInsertEntries[] = {
    {u"Hyperlink", u"Icons/Simple/64x64/Search", 5027},
    {u"Check Box", u"Icons/Simple/64x64/Check", 5030},
    {u"Radio Button", u"Icons/Simple/64x64/Record", 5033},
    {u"List", u"Icons/Simple/64x64/3Rect", 5039},
    {u"Audio", u"Icons/Simple/64x64/AudioWave", 5015},
};
constexpr Entry kSchemaEntries[] = {
    {u"Color Schema", u"Icons/Simple/64x64/ColorPicker", 6019},
    {u"Disable Color Schema", u"Icons/Simple/64x64/ThinX", 6020},
    {u"Layout Schema", u"Icons/Simple/64x64/Schema", 6023},
    {u"Subnode Layout Spacing", u"Icons/Simple/64x64/Move", 6024},
};
constexpr Entry kSizingEntries[] = {
    {u"Auto Resize", u"", 6034},
    {u"Manual Resize", u"", 6033},
};

// The "More" menu's switch of the tool bar labels.
constexpr int kLabelsOnCommand = 5058;
constexpr int kLabelsOffCommand = 5059;
constexpr int kLabelsSwitchedCommand = 5060;

constexpr int kNodeType = 28;

bool IsNotesEditorOpen(const RGUIVevoMapEditor* editor) {
  const RGUIRichTextEditor* notes = editor->pNotesEditor;
  return notes != nullptr && IsControlAlive(notes, RGUIRichTextEditor::kType) && notes->IsOpen();
}

// A live interactive editor: menus belong to the map screen's editor alone.
bool IsInteractive(const RGUIVevoMapEditor* editor) {
  return editor != nullptr && IsControlAlive(editor) && editor->bInteractive;
}

// Adds the rows in table order, passing the editor along with each command. With no node on the
// clipboard the paste row is left out rather than disabled, so the map menu then starts at "New
// Node" and has four rows instead of five.
void AddEntries(RGUIContextMenu* menu, RGUIVevoMapEditor* editor, std::span<const Entry> entries) {
  for (const Entry& entry : entries) {
    if (entry.command == kPasteNodeCommand && RClipboardNode::Get() == nullptr) continue;
    std::u16string label = RLang::GetInstance().Translate(entry.key, u"");
    // The indent is added after translation; spaces in the key itself would change the text being
    // looked up.
    if (entry.indented) label = u"  " + label;
    menu->AddItem(entry.icon, label, entry.command, editor, true, u"");
  }
}

// The common end: text height, the schema menu's taller rows, the show.
void Present(RGUIContextMenu* menu, RGUIVevoMapEditor* editor, RGUIControl* anchor,
             float rowHeight = 0) {
  // The text height follows the editor's DPI flag, while a given row height is scaled regardless.
  // A rowHeight of 0 leaves the menu's own value: the schema menu passes 45 and gets
  // DpiScaleY(45), the others pass nothing.
  menu->SetTextHeight(editor->bUseDPI ? DpiScaleY(20) : 20.0f);
  if (rowHeight > 0) menu->fItemContentHeight = DpiScaleY(rowHeight);
  menu->Show(anchor, true);
}

void ShowEntries(RGUIVevoMapEditor* editor, RGUIControl* anchor, std::span<const Entry> entries,
                 float rowHeight = 0) {
  auto* menu = new RGUIContextMenu(editor->bUseDPI);
  AddEntries(menu, editor, entries);
  Present(menu, editor, anchor, rowHeight);
}

}  // namespace

void RVevoMapEditorMenus::ShowMapContextMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  // IsInteractive must stay first, since it rejects a null or dead editor before bEditMode is
  // read.
  if (!IsInteractive(editor) || !editor->bEditMode ||
      RVevoMapEditorFrame::IsSidePanelOpen(editor)) {
    return;
  }
  ShowEntries(editor, anchor, kMapEntries);
}

void RVevoMapEditorMenus::ShowColorMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!IsInteractive(editor) || IsNotesEditorOpen(editor)) return;
  ShowEntries(editor, anchor, kColorEntries);
}

void RVevoMapEditorMenus::ShowDuplicateMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!IsInteractive(editor)) return;
  ShowEntries(editor, anchor, kDuplicateEntries);
}

void RVevoMapEditorMenus::ShowInsertContentMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!IsInteractive(editor) || IsNotesEditorOpen(editor)) return;
  auto* menu = new RGUIContextMenu(editor->bUseDPI);
  // The switch carries its own three commands and the editor, so its row below is added with
  // command 0 and a null pointer.
  auto* labelled = new RGUISwitchWithText(kLabelsOnCommand, kLabelsOffCommand,
                                          kLabelsSwitchedCommand, editor, true);
  labelled->SetPosition(DpiScaleX(200), DpiScaleY(5));
  labelled->SetSize(DpiScaleX(200), DpiScaleY(30));
  const std::u16string text = RLang::GetInstance().Translate(u"Show toolbar text", u"") + u" ";
  labelled->SetText(text.c_str());
  RGUISwitch* inner = labelled->GetSwitch();
  // The menu stays open after the switch turns: the switch must stay usable.
  inner->bDisableOnClick = false;
  // The switch starts from the stored setting, with on as the default, so it shows the current
  // state each time the menu is built.
  inner->SetOn(RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", true), false);
  menu->AddControlItem(labelled, u"", 0, nullptr, true, false, u"");
  AddEntries(menu, editor, kInsertEntries);
  Present(menu, editor, anchor);
}

void RVevoMapEditorMenus::ShowSchemaMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!IsInteractive(editor) || IsNotesEditorOpen(editor)) return;
  // The schema commands need a selected node, and a non-null pointer is not enough: the control
  // must still be alive and of the node type.
  if (editor->pSelectedNode == nullptr || !IsControlAlive(editor->pSelectedNode, kNodeType)) return;
  // Its rows are taller than the others', scaled whatever the editor does.
  ShowEntries(editor, anchor, kSchemaEntries, 45);
}

void RVevoMapEditorMenus::ShowSizingMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!IsInteractive(editor) || IsNotesEditorOpen(editor)) return;
  ShowEntries(editor, anchor, kSizingEntries);
}
