#include "vevomap/editor/RVevoMapNodeAppearance.h"

// Stand-in bodies until this file is built.
void RVevoMapNodeAppearance::Install(RVevoMapEditorUi::Table& /*t*/) {}
void RVevoMapNodeAppearance::Activate(RGUIVevoMapNode* /*node*/) {}
