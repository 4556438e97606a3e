#pragma once
// RVevoMapNodeCommands: the map editor's node and line commands: 6001-6077 (6062-6065 are the node's own slot's), 10000 and 10002: new sub-nodes and siblings, grouping, the reattach and cross-link pick modes, sizing, node colours, notes, collapse and expand, node shape, spacing and the commands of the selected line. Reached through the editor's command slot
// after its entry checks; data1 is the command's text (const char16_t*,
// may be null), data2 its payload. Every stored control pointer is checked
// with IsControlAlive and its type before use. Main thread; false for an
// id that is not of this group.
class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapNodeCommands {
 public:
  RVevoMapNodeCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
};
