// Undo steps of nodes, lines and the whole map. Each runs with recording
// paused and only for a live control of the expected type (the dispatch in
// RGUIVevoMapEditorUndo.cpp checks both).
#include "foundation/RUndoRedoData.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

void RGUIVevoMapEditor::RecreateNodeStep(RGUIVevoMapNode*, int, int, RUndoRedoData*) {}
void RGUIVevoMapEditor::DeleteNodeStep(RGUIVevoMapNode*, int, RUndoRedoData*) {}
void RGUIVevoMapEditor::RecreateCrossLinkStep(RGUIVevoMapConnection*) {}
void RGUIVevoMapEditor::DeleteCrossLinkStep(RGUIVevoMapConnection*) {}
void RGUIVevoMapEditor::ApplyNodeChange(RGUIVevoMapNode*, int, bool, RUndoRedoData*,
                                        RUndoRedoData*) {}
void RGUIVevoMapEditor::ApplyConnectionChange(RGUIVevoMapConnection*, int, RUndoRedoData*) {}
void RGUIVevoMapEditor::ApplyMapChange(int, RUndoRedoData*) {}
void RGUIVevoMapEditor::DestroyNodeSubtree(RGUIVevoMapNode*, bool) {}
void RGUIVevoMapNode::DeleteCrossLink(RGUIVevoMapNode*, RGUIVevoMapConnection*) {}
