#pragma once
// RVevoMapCommandSlots: the command slots of node, content item and line.
// The node carries out its notes and collapse buttons (100-102), the
// pictures it loads (6062-6065) and the edit and delete buttons it shows
// on its content items (7026, 7027); the content item and the line turn
// their text's seven notifications into editor steps (4038-4044; 4064,
// 4066, 4065, 4067, 4068, 4069, 4045), keep the caret in view and take the
// state an edit's undo step compares with; the line also resets its path
// (6077, one undo step 7050, none when nothing was adjusted).
//
// A picture the node loads waits in the editor's pending loads (one map
// for the editor, not a field per node) until it reports; a picture that
// failed and that nothing holds is deleted. A content item whose editor is
// gone, and a line whose editor is gone, take no id. Calls into the editor
// go through its command slot with the same sender. Main thread; false for
// an id not taken (and for the node's 100-102 and 6062-6065, as its
// callers expect).
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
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

  // The node started loading the picture view (it reports 6062-6065 to the
  // node); it waits in the editor's pending loads until it reports.
  static void AddPendingLoad(RGUIVevoMapNode* node, RGUIControl* view);
  static bool IsPendingLoad(const RGUIVevoMapEditor* editor, const RGUIControl* view);
  // Keeps the target (null: the text cursor) in view on the canvas while
  // the user types: margins 80, 80, 100, 80 (top, left, bottom, right),
  // minimum zoom 1.5, animated.
  static void ScrollCaretIntoView(RGUIVevoMapEditor* editor, RGUIControl* target);
};
