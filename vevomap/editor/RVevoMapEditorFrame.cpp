#include "vevomap/editor/RVevoMapEditorFrame.h"

#include "vevomap/document/RGUIVevoMapEditor.h"

// Stand-ins until the frame step is built: the document's own.
void RVevoMapEditorFrame::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapEditorFrame::Update(RGUIVevoMapEditor*) {}
bool RVevoMapEditorFrame::OnFrame(RGUIVevoMapEditor* editor) { return editor->TickDocument(); }
void RVevoMapEditorFrame::PlaceMultiSelectToolBar(RGUIVevoMapEditor*) {}
void RVevoMapEditorFrame::PlaceRubberBand(RGUIVevoMapEditor*) {}
void RVevoMapEditorFrame::PlaceNodeButtons(RGUIVevoMapEditor*) {}
void RVevoMapEditorFrame::PlaceContentButtons(RGUIVevoMapNode*) {}
void RVevoMapEditorFrame::InvalidatePeanutButton(RGUIVevoMapEditor*) {}
bool RVevoMapEditorFrame::IsSidePanelOpen(const RGUIVevoMapEditor*) { return false; }
bool RVevoMapEditorFrame::IsResizerAttached(const RGUIVevoMapEditor*) { return false; }
void RVevoMapEditorFrame::RequestOutlineRefresh(RGUIVevoMapEditor*) {}
