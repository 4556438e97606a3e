#pragma once
// RVevoMapNodeCommands: the map editor's node and line commands: 6001-6077
// (6062-6065 are the node's own slot's), 10000 and 10002: new sub-nodes and
// siblings, grouping, the reattach and cross-link pick modes, sizing, node
// colours, notes, collapse and expand, node shape, spacing and the commands
// of the selected line. Reached through the editor's command slot after its
// entry checks; data1 is the command's text (const char16_t*, may be null),
// data2 its payload. Every stored control pointer is checked with
// IsControlAlive and its type before use; a command whose node or line is
// not alive does nothing and is taken (true). Main thread; false for an id
// that is not of this group.
//
// Sources: RVevoMapNodeCommands.cpp (the node commands), …Style.cpp
// (grouping, sizing, colours, shape, spacing, notes, collapse),
// …Lines.cpp (the pick modes, a tapped node, the line commands).
class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapNodeCommands {
 public:
  RVevoMapNodeCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
  // The read-only notes viewer of view mode slides out (a deselection, the
  // main menu); nothing when it is not shown.
  static void HideNotesViewer(RGUIVevoMapEditor* editor);

  // ---- The groups, one source file each ----
  static bool OnNodeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                            void* data2);
  static bool OnStyleCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                             void* data1, void* data2);
  static bool OnLineCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                            void* data2);

  // The node a node button's command is for: the sender when it is a live
  // node, else the selected node when alive, else null.
  static RGUIVevoMapNode* SenderOrSelected(RGUIVevoMapEditor* editor, RGUIControl* sender);
  static RGUIVevoMapNode* LiveSelectedNode(RGUIVevoMapEditor* editor);
};
