/*
 * Builds the map editor's pop-up menus anew at each opening and hands them to the screen. Three of
 * them are fixed tables that ShowEntries turns into rows; the settings menu is put together row by
 * row, because its switches and radio buttons depend on the skin and the stored settings. Both
 * ways run in the same order: check the editor, create the menu, fill it, then call Present to set
 * the text height and show it. No command is carried out here and no setting is written: rows only
 * carry command numbers, with the editor as their target.
 */
#include "vevomap/editor/RVevoMapMainMenus.h"

#include <span>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "render/RFontDownloadManager.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// The key is not shown as it stands: Tr looks up the label with it. The pointers refer to string
// literals, so the tables can be passed as spans without copying or lifetime concerns.
struct Entry {
  const char16_t* key;
  const char16_t* icon;
  int command;
};

// Named, unlike the other numbers, because AddEntries compares against it to decide whether the
// row is enabled.
constexpr int kSaveCommand = 2005;

constexpr Entry kViewModeEntries[] = {
    {u"View Mode", u"Icons/Simple/64x64/Maximize", 2020},
    {u"Find Text", u"Icons/Simple/64x64/Search", 1009},
    {u"Map Theme", u"Icons/Simple/64x64/PenColor", 3038},
    {u"Multi-Select Editing", u"Icons/Simple/64x64/MultiSelect", 3053},
    {u"Outline", u"Icons/Simple/64x64/Outline", 2013},
    {u"New Node", u"Icons/Simple/64x64/AddNode", 2001},
    {u"Background Color", u"Icons/Simple/64x64/BG", 3001},
    {u"Save", u"Icons/Simple/64x64/Save", kSaveCommand},
    {u"Save As", u"Icons/Simple/64x64/Save", 2006},
    {u"Export", u"Icons/Simple/64x64/ArrowLeft?FlipH=true", 2057},
    {u"Settings", u"Icons/Simple/64x64/Gear1", 3008},
    {u"Help", u"Icons/Simple/64x64/Globe", 2023},
};

// Find Text sends 1010 here but 1009 in the view-mode table, so the two rows are not
// interchangeable, while Outline and Help send the same numbers in both.
constexpr Entry kMainEntries[] = {
    {u"Main Menu", u"Icons/Simple/64x64/Menu", 3060},
    {u"Edit Mode", u"Icons/Simple/64x64/Pencil2", 2021},
    {u"Find Text", u"Icons/Simple/64x64/Search", 1010},
    {u"Outline", u"Icons/Simple/64x64/Outline", 2013},
    {u"Help", u"Icons/Simple/64x64/Globe", 2023},
};

constexpr Entry kHelpEntries[] = {
    {u"Help Docs", u"", 2024},          {u"Hotkeys", u"", 2027},
    {u"Email Us", u"", 2025},           {u"About", u"", 2028},
    {u"Acknowledgements", u"", 2029},   {u"Terms & Conditions", u"", 2030},
    {u"Privacy Policy", u"", 2031},     {u"Version", u"", 3052},
};

constexpr char16_t kApp[] = u"App";
constexpr char16_t kUi[] = u"UI";

std::u16string Tr(const std::u16string& key) { return RLang::GetInstance().Translate(key, u""); }
// Entries of the view-mode, main and settings menus stand two blanks in.
std::u16string Indented(const std::u16string& key) { return u"  " + Tr(key); }

// The order matters: the field is read only after the pointer is known to be non-null and the
// editor alive.
bool IsInteractive(const RGUIVevoMapEditor* editor) {
  return editor != nullptr && IsControlAlive(editor) && editor->bInteractive;
}

RGUIControl* LiveAnchor(RGUIControl* anchor) {
  return anchor != nullptr && IsControlAlive(anchor) ? anchor : nullptr;
}

// Reads the editor without a test, so the caller must have checked it, as ShowEntries does. Rows
// appear in table order.
void AddEntries(RGUIContextMenu* menu, RGUIVevoMapEditor* editor, std::span<const Entry> entries,
                bool indented) {
  for (const Entry& entry : entries) {
    bool enabled = true;
    // Save is disabled when the document's path cannot be written, while Save As stays enabled.
    // The file is asked only for a table that has the Save row, so the main and help menus skip
    // the check.
    if (entry.command == kSaveCommand) enabled = RFile::HasWriteAccess(editor->GetDocumentPath());
    menu->AddItem(entry.icon, indented ? Indented(entry.key) : Tr(entry.key), entry.command,
                  editor, enabled, u"");
  }
}

void Present(RGUIContextMenu* menu, RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  menu->SetTextHeight(editor->bUseDPI ? DpiScaleY(20) : 20.0f);
  menu->Show(LiveAnchor(anchor), true);
}

void ShowEntries(RGUIVevoMapEditor* editor, RGUIControl* anchor, std::span<const Entry> entries,
                 bool indented) {
  if (!IsInteractive(editor)) return;
  // Created after the check, so a refused call allocates nothing. There is no return between here
  // and Show, after which the menu owns itself; an early exit added in between would leak it.
  auto* menu = new RGUIContextMenu(true);
  AddEntries(menu, editor, entries, indented);
  Present(menu, editor, anchor);
}

RGUISwitchWithText* AddSwitch(RGUIContextMenu* menu, RGUIVevoMapEditor* editor,
                              const std::u16string& label, int onCommand, int offCommand,
                              bool on) {
  // The switch carries both commands and the editor itself, which is why the menu item around it
  // is added with command 0 and no target.
  auto* labelled = new RGUISwitchWithText(onCommand, offCommand, editor, editor->bUseDPI);
  labelled->SetPosition(DpiScaleX(200), DpiScaleY(5));
  labelled->SetSize(DpiScaleX(200), DpiScaleY(30));
  labelled->SetText(label.c_str());
  labelled->GetSwitch()->SetOn(on, false);
  menu->AddControlItem(labelled, u"", 0, nullptr, true, false, u"");
  return labelled;
}

void AddRadioButton(RGUIContextMenu* menu, RGUIVevoMapEditor* editor, const std::u16string& label,
                    int command, bool selected) {
  auto* radio = new RGUIRadioButton(command, editor, true);
  // Placed and sized as the switches are, so that the list lays the rows
  // out alike.
  radio->SetPosition(DpiScaleX(200), DpiScaleY(5));
  radio->SetSize(DpiScaleX(200), DpiScaleY(30));
  radio->SetText(label.c_str());
  // Checked before it joins the menu's list: with no siblings yet it
  // unchecks nothing, so two set keys show as two selected rows.
  radio->SetChecked(selected);
  menu->AddControlItem(radio, u"", 0, nullptr, true, false, u"");
}

}  // namespace

void RVevoMapMainMenus::ShowViewModeMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  ShowEntries(editor, anchor, kViewModeEntries, true);
}

void RVevoMapMainMenus::ShowMainMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  ShowEntries(editor, anchor, kMainEntries, true);
}

void RVevoMapMainMenus::ShowHelpMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  ShowEntries(editor, anchor, kHelpEntries, false);
}

void RVevoMapMainMenus::ShowSettingsMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor) {
  if (!IsInteractive(editor)) return;
  // The state, each read once per opening: the skin (copied under the
  // colour manager's lock), then the stored keys.
  const RSkinColors skin = RGUIColorManager::GetInstance().GetCurrentSkin();
  // A skin of any other name counts as night, both for the label and for the switch.
  const bool day = skin.name == u"Day";
  const bool watermark = RSettings::GetBool(kApp, u"Export", u"bGenWaterMark", true);
  const bool toolbarText = RSettings::GetBool(kApp, kUi, u"bShowToolbarText", true);
  const bool alwaysSave = RSettings::GetBool(kApp, kUi, u"bAlwaysSaveOnBackButton", false);
  const bool inside = RSettings::GetBool(kApp, kUi, u"bAlwaysAddContentInsideNode", false);
  const bool outside = RSettings::GetBool(kApp, kUi, u"bAlwaysAddContentOutsideNode", false);

  auto* menu = new RGUIContextMenu(true);
  menu->AddItem(u"Icons/Simple/64x64/Globe", Indented(u"Language"), 3009, editor, true, u"");
  menu->AddItem(u"Icons/Simple/64x64/9Square", Indented(u"Screen DPI"), 3010, editor, true, u"");

  const std::u16string mode = Tr(day ? u"Day" : u"Night") + u" " + Tr(u"Mode");
  RGUISwitchWithText* modeSwitch = AddSwitch(menu, editor, mode, 2063, 2064, day);
  modeSwitch->SetStateIcons(u"Icons/Simple/64x64/Moon", u"Icons/Simple/64x64/Sun");
  // AddSwitch set the state before these colours were known, so it is set once more after them.
  RGUISwitch* knob = modeSwitch->GetSwitch();
  knob->cOnBackColor = skin.accentLight;
  knob->cOffBackColor = skin.warning;
  knob->SetOn(day, false);  // shows the colour of the state at once

  AddSwitch(menu, editor, Tr(u"Export Logo"), 3013, 3014, watermark);
  AddSwitch(menu, editor, Tr(u"Show toolbar text"), 3015, 3016, toolbarText);
  // Shown inverted: the stored key says to save without asking, the row says to ask. A key of
  // false gives a switch that is on, so the on command 3017 goes with a false key.
  AddSwitch(menu, editor, Tr(u"Ask to save changes"), 3017, 3018, !alwaysSave);
  // This choice has no key of its own and is selected when both others are off. With inside true
  // and outside false, only the second row is selected.
  AddRadioButton(menu, editor, Tr(u"Always ask where to add content"), 3019, !inside && !outside);
  AddRadioButton(menu, editor, Tr(u"Always add content inside node"), 3020, inside);
  AddRadioButton(menu, editor, Tr(u"Always add content outside node"), 3021, outside);

  menu->AddItem(u"Icons/Simple/64x64/Recover", Tr(u"Reset Defaults"), 3004, editor, true, u"");
  // Asked at each opening, so the row appears only while fonts are missing.
  if (RFontDownloadManager::GetInstance().HasMissingFonts()) {
    menu->AddItem(u"Icons/Simple/64x64/CloudDownload", Indented(u"Download Fonts"), 3029, editor,
                  true, u"");
  }
  Present(menu, editor, anchor);
}
