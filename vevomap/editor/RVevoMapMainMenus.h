#pragma once
// RVevoMapMainMenus: the map editor's view-mode (1008), main (1013), help
// (2023) and settings (3008) menus. Every showing builds a new pop-up menu
// against the anchor (the control whose command asked for it; a null or
// dead anchor lets the menu place itself at the pointer), which owns
// itself once shown; its items, switches and radio buttons post their
// commands to the editor, whose dispatcher carries them out. The settings
// menu shows the current skin and the stored settings as they are when it
// opens. Main thread. Nothing fails: a dead editor or a preview editor (not
// interactive) gets no menu.
class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapMainMenus {
 public:
  RVevoMapMainMenus() = delete;

  static void ShowViewModeMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowMainMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowHelpMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowSettingsMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
};
