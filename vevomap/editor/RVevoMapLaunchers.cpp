#include "vevomap/editor/RVevoMapLaunchers.h"

void RVevoMapLaunchers::ShowNodeShapeDialog(RGUIVevoMapEditor*) {}
void RVevoMapLaunchers::OpenColorSchemaFor(RGUIVevoMapEditor*) {}
void RVevoMapLaunchers::OpenLayoutSchemaFor(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapLaunchers::OpenLineStyleFor(RGUIVevoMapEditor*, RGUIVevoMapConnection*) {}
void RVevoMapLaunchers::ShowConnectionToolBar(RGUIVevoMapEditor*) {}
void RVevoMapLaunchers::ShowListEditor(RGUIVevoMapEditor*, RGUIControl*) {}
const RGUIDetailListWithBar* RVevoMapLaunchers::GetBackupList(const RGUIVevoMapEditor*) {
  return nullptr;
}
void RVevoMapLaunchers::ShowNodeNotes(RGUIVevoMapEditor*, RGUIVevoMapNode*) {}
void RVevoMapLaunchers::ShowNodeTextEditor(RGUIVevoMapEditor*, RGUIVevoMapNodeChild*) {}
void RVevoMapLaunchers::ShowExportMenuForOpenedMap(RGUIVevoMapEditor*) {}
