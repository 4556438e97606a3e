#include "export/RPanelExport.h"

// Nothing exports a panel yet.
bool ExportPanelImage(RGUIPanel* /*panel*/) { return false; }
