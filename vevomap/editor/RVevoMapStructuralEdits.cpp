#include "vevomap/editor/RVevoMapStructuralEdits.h"

void RVevoMapStructuralEdits::Install(RVevoMapEditorUi::Table& /*t*/) {}

void RVevoMapStructuralEdits::LeaveEditor(RGUIVevoMapEditor*) {}
bool RVevoMapStructuralEdits::DeleteConnection(RGUIVevoMapEditor*, RGUIVevoMapConnection*, bool) {
  return false;
}
bool RVevoMapStructuralEdits::DeleteSelectedNode(RGUIVevoMapEditor*, RGUIVevoMapNode*, bool) {
  return false;
}
void RVevoMapStructuralEdits::DeleteContentChild(RGUIVevoMapEditor*, RGUIVevoMapNodeChild*,
                                                 bool) {}
void RVevoMapStructuralEdits::DuplicateNode(RGUIVevoMapEditor*, RGUIVevoMapNode*, bool) {}
void RVevoMapStructuralEdits::EditSelectedContent(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapStructuralEdits::ChangeNodeOrderUp(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapStructuralEdits::ChangeNodeOrderDown(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapStructuralEdits::MoveNodeClearOfSubtree(RGUIVevoMapEditor*, RGUIVevoMapNode*,
                                                     RGUIVevoMapNode*, RGUIVevoMapNode*) {}
void RVevoMapStructuralEdits::EndMultiSelectEditing(RGUIVevoMapEditor*) {}
void RVevoMapStructuralEdits::AddToMultiSelection(RGUIVevoMapEditor*, RGUIControl*) {}
