#pragma once
// RVevoMapCommandSlots: the command slots of node, content item and line.
// The node carries out its notes and count buttons (100-102) and its image
// and content deletion commands (6062-6065, 7026, 7027); the content item
// and the line turn their text's seven notifications into editor commands
// (4038-4044; 4064, 4066, 4065, 4067, 4068, 4069, 4045), keep the caret in
// view and take the snapshots an edit's undo step needs. Everything else
// goes straight to the editor's command slot with the same sender. Main
// thread; false for an id not taken.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapConnection;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapCommandSlots {
 public:
  RVevoMapCommandSlots() = delete;

  // Sets nodeCommand, childCommand and connectionCommand.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool NodeCommand(RGUIVevoMapNode* node, int id, RGUIControl* sender, void* data1,
                          void* data2);
  static bool ChildCommand(RGUIVevoMapNodeChild* child, int id, RGUIControl* sender, void* data1,
                           void* data2);
  static bool ConnectionCommand(RGUIVevoMapConnection* connection, int id, RGUIControl* sender,
                                void* data1, void* data2);
};
