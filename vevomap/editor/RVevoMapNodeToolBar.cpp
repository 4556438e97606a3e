#include "vevomap/editor/RVevoMapNodeToolBar.h"

#include "vevomap/document/RGUIVevoMapNode.h"

// Stand-ins until the node tool bar is built.
void RVevoMapNodeToolBar::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapNodeToolBar::BuildNodeToolBar(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapNodeToolBar::SetForceSize(RGUIVevoMapNode* node, bool flag) {
  node->bForceSize = flag;
}
void RVevoMapNodeToolBar::SetForceSizeAndUserSize(RGUIVevoMapNode* node, bool flag, float width,
                                                  float height) {
  node->bForceSize = flag;
  node->ptUserSize = RPointF{width, height};
}
