#include "vevomap/editor/RVevoMapToolBarPlacement.h"

// Stand-ins until the placement is built.
void RVevoMapToolBarPlacement::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapToolBarPlacement::PlaceNodeToolBar(RGUIVevoMapEditor*, bool) {}
void RVevoMapToolBarPlacement::PlaceContentToolBar(RGUIVevoMapEditor*, bool, bool) {}
void RVevoMapToolBarPlacement::PlaceToolButtons(RGUIVevoMapNode*) {}
