#pragma once
// RVevoMapEditorCommands: the map editor's command dispatcher. Every
// command of the editor screen, its bars, menus, dialogs, slide-ins and
// jobs arrives here through RGUIVevoMapEditor::OnCommand (data1 is the
// command's text, const char16_t*, may be null; data2 its payload). No
// command runs while a document job is busy or in an editor that is not
// interactive (false). The id is offered to the screen-DPI pop-up, the
// theme commands and the bulk edits first, then to the groups: 1001-1019
// and 2001-2064 here, 3001-3060 and 11001-11006 the settings, 4001-4063
// content, 5001-5066 content insertion, 6001-6077, 10000 and 10002 nodes
// and lines. Main thread; false for an id no group takes.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapEditorCommands {
 public:
  RVevoMapEditorCommands() = delete;

  // Sets onCommand.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
  // The screen-DPI pop-up's commands; the application registers them (null
  // takes none).
  using UiScaleHandler = bool (*)(int id, RGUIControl* sender);
  static void SetUiScaleHandler(UiScaleHandler handler);

  // The groups, in the dispatcher's order.
  // Until the themes issue: takes nothing.
  static bool OnThemeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                             void* data1, void* data2);
  // Until multi-select editing: takes nothing.
  static bool OnBulkEditCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                void* data1, void* data2);
  // 1001-1019 and 2001-2064.
  static bool OnEditorCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                              void* data1, void* data2);
  // 3001-3060 and 11001-11006: a least form (3060 closes the map) until the
  // settings issue.
  static bool OnSettingsCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                void* data1, void* data2);
};
