#include "vevomap/editor/RVevoMapSelection.h"

#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

// Stand-ins until the selection is built.
void RVevoMapSelection::Install(RVevoMapEditorUi::Table& /*t*/) {}
bool RVevoMapSelection::SelectNode(RGUIVevoMapNode* node, bool select, bool notify) {
  return node->Select(select, notify);
}
void RVevoMapSelection::DeselectNode(RGUIVevoMapNode* node, bool notify) {
  node->Deselect(notify);
}
void RVevoMapSelection::DeselectSubtree(RGUIVevoMapNode*, bool) {}
void RVevoMapSelection::OpenContent(RGUIVevoMapNode*, RGUIVevoMapNodeChild*, bool) {}
void RVevoMapSelection::RemoveGrouping(RGUIVevoMapNode* node, bool record) {
  node->RemoveGrouping(record);
}
void RVevoMapSelection::ScrollIntoView(RGUIVevoMapNode*, bool, int) {}
bool RVevoMapSelection::HasForcedColor(const RGUIVevoMapNode* node, bool) {
  return node->bForceColor;
}
RColorRGBA RVevoMapSelection::SelectionColor(int, bool) { return RColorRGBA{255, 255, 255, 255}; }
void RVevoMapSelection::SelectChild(RGUIVevoMapNodeChild*, bool, bool) {}
void RVevoMapSelection::DeselectChild(RGUIVevoMapNodeChild*) {}
void RVevoMapSelection::BeginTextEditing(RGUIVevoMapNodeChild*) {}
void RVevoMapSelection::SelectConnection(RGUIVevoMapConnection*, bool, int) {}
void RVevoMapSelection::DeselectConnection(RGUIVevoMapConnection*) {}
void RVevoMapSelection::DeselectAll(RGUIVevoMapEditor* editor, bool nodes, bool content,
                                    bool connections, bool wholeCanvas) {
  editor->DeselectAll(nodes, content, connections, wholeCanvas);
}
void RVevoMapSelection::DeselectAllConnections(RGUIVevoMapEditor*) {}
void RVevoMapSelection::DeselectContent(RGUIVevoMapEditor* editor, bool) {
  editor->DeselectContent();
}
void RVevoMapSelection::HideNodeToolBar(RGUIVevoMapEditor* editor) { editor->HideNodeToolBar(); }
void RVevoMapSelection::HideToolBars(RGUIVevoMapEditor* editor) {
  editor->bContentToolBarShown = false;
}
void RVevoMapSelection::CloseSidePanels(RGUIVevoMapEditor* editor, bool a, bool b) {
  editor->CloseSidePanels(a, b);
}
void RVevoMapSelection::HideNavigationBar(RGUIVevoMapEditor*) {}
bool RVevoMapSelection::ScrollToControl(RGUIVevoMapEditor*, RGUIControl*, const RRectF&) {
  return false;
}
void RVevoMapSelection::ShowEditor(RGUIVevoMapEditor* editor) { editor->ReshowEditor(); }
bool RVevoMapSelection::IsEditorShown(const RGUIVevoMapEditor* editor) {
  return editor->bEditorShown.load() != 0;
}
void RVevoMapSelection::SetAllTitleColors(RGUIVevoMapEditor*, const RColorRGBA&) {}
void RVevoMapSelection::SetAllTitles(RGUIVevoMapEditor*, const std::u16string&,
                                     const std::u16string&) {}
