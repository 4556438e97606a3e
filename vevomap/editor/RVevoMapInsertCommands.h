#pragma once
// RVevoMapInsertCommands: the map editor's content insertion commands 5001-5066: every content kind added to the selected node, inside or beside it as the peanut button's answer or the two "always" settings decide. Reached through the editor's command slot
// after its entry checks; data1 is the command's text (const char16_t*,
// may be null), data2 its payload. Every stored control pointer is checked
// with IsControlAlive and its type before use. Main thread; false for an
// id that is not of this group.
class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapInsertCommands {
 public:
  RVevoMapInsertCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
};
