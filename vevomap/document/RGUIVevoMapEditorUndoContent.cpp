// Undo steps of a node's content (the wrappers and their controls), the
// text recorders, and the text state a text box takes back (also a line's
// label). Each step runs with recording paused and only for a live wrapper
// (the dispatch in RGUIVevoMapEditorUndo.cpp checks both).
#include "foundation/RUndoRedoData.h"
#include "gui/core/RTextChangeInfo.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RGUIVevoMapEditor::RecreateContentStep(RGUIVevoMapNodeChild*, int, RUndoRedoData*) {}
void RGUIVevoMapEditor::DeleteContentStep(RGUIVevoMapNodeChild*) {}
void RGUIVevoMapEditor::ApplyContentChange(RGUIVevoMapNodeChild*, int, RUndoRedoData*) {}
void RGUIVevoMapEditor::ApplyTextChange(RGUIControl*, const RTextChangeInfo&) {}
void RGUIVevoMapEditor::RecordNodeTextChange(RGUIVevoMapNodeChild*, const std::u16string&) {}
void RGUIVevoMapEditor::RecordContentTextChange(RGUIVevoMapNodeChild*) {}
void RGUIVevoMapEditor::RecordConnectionTextChange(RGUIVevoMapConnection*) {}
