#pragma once
// RVevoMapSettingsCommands: the map editor's settings, canvas and print
// commands (3001-3060) and the slide-ins' answers (11001-11006), after the
// dispatcher's entry checks and the theme and multi-select commands. The
// settings menu's switches and radio buttons write their keys (section
// "App") at once and store them; the background colour is one undo step
// (7048); printing renders the map at scale 2 in view mode with the
// watermark, then writes ".TEMP/Printing_Vevo_Map.jpg" in the data folder
// and hands it to the platform's print hook. Main thread. Failures reach
// the user as action-bar messages; an id this group does not take answers
// false, every other true.
#include <string>

class RGUIControl;
class RGUIVevoMapEditor;
class RInput;

class RVevoMapSettingsCommands {
 public:
  RVevoMapSettingsCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);

  // The screen-DPI pop-up (3010) lives with the application, which
  // registers it; until then 3010 opens nothing.
  using UiScalePopup = void (*)(RGUIControl* anchor, RInput* receiver);
  static void SetUiScalePopup(UiScalePopup popup);

  // The print image's file: the data folder's ".TEMP/Printing_Vevo_Map.jpg".
  static std::u16string PrintImagePath();
};
