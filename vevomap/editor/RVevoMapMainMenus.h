#pragma once
// RVevoMapMainMenus: the editor's view-mode (1008), main (1013), help (2023)
// and settings (3008) menus with their entries, switches and radio
// buttons. Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapMainMenus {
 public:
  RVevoMapMainMenus() = delete;

  static void ShowViewModeMenu(RGUIVevoMapEditor* editor);
  static void ShowMainMenu(RGUIVevoMapEditor* editor);
  static void ShowHelpMenu(RGUIVevoMapEditor* editor);
  static void ShowSettingsMenu(RGUIVevoMapEditor* editor);
};
