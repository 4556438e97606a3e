#pragma once
// RVevoMapContentCommands: the map editor's content and selection commands 4001-4063: selecting content, editing it by kind, crop, rotate, flip, replace image and audio, delete, the text clipboard, font, notes, lists and text box sizes. Reached through the editor's command slot
// after its entry checks; data1 is the command's text (const char16_t*,
// may be null), data2 its payload. Every stored control pointer is checked
// with IsControlAlive and its type before use. Main thread; false for an
// id that is not of this group.
class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapContentCommands {
 public:
  RVevoMapContentCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
  // The shared revert of a replace-image step (4025): one of the step's two
  // picture views failed to load (the node reports it, 6065). When it is
  // the picked picture, exactly that replacement is taken back, with one
  // message; a failed old picture changes nothing.
  static void RevertImageReplace(RGUIVevoMapEditor* editor, RGUIControl* view);
};
