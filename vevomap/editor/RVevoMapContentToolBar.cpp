#include "vevomap/editor/RVevoMapContentToolBar.h"

// Stand-ins until the content tool bar is built.
void RVevoMapContentToolBar::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapContentToolBar::BuildContentToolBar(RGUIVevoMapEditor*, RGUIVevoMapNodeChild*, bool) {
}
void RVevoMapContentToolBar::ShowContentMoreMenu(RGUIVevoMapEditor*, RGUIControl*) {}
bool RVevoMapContentToolBar::ScrollToSelection(RGUIVevoMapEditor*, bool) { return false; }
