#pragma once
// RVevoMapStructuralEdits: leaving the editor, deleting a line, a node or a
// content item (grouped: undone together with the step before), duplicating
// a node, editing the selected content, moving a node among its siblings,
// moving a new tree clear of a subtree, and ending and adding to
// multi-select editing. Every stored control pointer is checked with
// IsControlAlive and its type before use. Main thread; failures are false
// results or nothing done.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapStructuralEdits {
 public:
  RVevoMapStructuralEdits() = delete;

  // Sets leaveEditor and deleteSelectedNode.
  static void Install(RVevoMapEditorUi::Table& t);

  static void LeaveEditor(RGUIVevoMapEditor* editor);
  // False when the line is not alive.
  static bool DeleteConnection(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* connection,
                               bool grouped);
  // node null: the selected node. False when it is not alive.
  static bool DeleteSelectedNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool grouped);
  static void DeleteContentChild(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* item,
                                 bool grouped);
  static void DuplicateNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool withSubNodes);
  static void EditSelectedContent(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void ChangeNodeOrderUp(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void ChangeNodeOrderDown(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void MoveNodeClearOfSubtree(RGUIVevoMapEditor* editor, RGUIVevoMapNode* anchor,
                                     RGUIVevoMapNode* node, RGUIVevoMapNode* scrollTarget);
  static void EndMultiSelectEditing(RGUIVevoMapEditor* editor);
  static void AddToMultiSelection(RGUIVevoMapEditor* editor, RGUIControl* control);
};
