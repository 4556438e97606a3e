#include "vevomap/editor/RVevoMapReattach.h"

void RVevoMapReattach::Install(RVevoMapEditorUi::Table& /*t*/) {}

bool RVevoMapReattach::ReattachNode(RGUIVevoMapEditor*, RGUIVevoMapNode*, RGUIVevoMapNode*,
                                    RGUIVevoMapConnection*, bool, int, bool, bool, bool) {
  return false;
}
bool RVevoMapReattach::OnLongPress(RGUIVevoMapNode*, const RRectF&, float, float, float) {
  return false;
}
