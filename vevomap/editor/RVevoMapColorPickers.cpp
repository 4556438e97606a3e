#include "vevomap/editor/RVevoMapColorPickers.h"

void RVevoMapColorPickers::ShowBackgroundColorPicker(RGUIVevoMapEditor*) {}
void RVevoMapColorPickers::ShowNodeColorPicker(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapColorPickers::ShowGroupingColorPicker(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
