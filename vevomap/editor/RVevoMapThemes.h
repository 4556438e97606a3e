#pragma once
// RVevoMapThemes: the map's theme in the editor: applying a theme to the map
// or below one node (7054), restoring a recorded theme state, the theme list
// with its live preview and the panels that follow it, and the theme
// commands. Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapThemes {
 public:
  RVevoMapThemes() = delete;

  // Sets reapplyStyles.
  static void Install(RVevoMapEditorUi::Table& t);

  // False for an id outside the built-in themes.
  static bool SetTheme(RGUIVevoMapEditor* editor, int id, bool record, bool force,
                       bool themeStyle, RGUIVevoMapNode* node);
  static void ReapplyStyles(RGUIVevoMapEditor* editor, const RVevoMapThemeChange* change,
                            bool restoreNodes);
  static void ShowThemeList(RGUIVevoMapEditor* editor);
  // 3038-3054 and the theme ranges; 3053 and 3054 enter multi-select
  // editing.
  static bool OnThemeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                             void* data1, void* data2);
};
