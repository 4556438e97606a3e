#pragma once
// RVevoMapSettingsCommands: the editor's settings, canvas and print commands
// (3001-3060) and the slide-ins' answers (11001-11006). Main thread.
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapSettingsCommands {
 public:
  RVevoMapSettingsCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
};
