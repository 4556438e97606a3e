#include "vevomap/editor/RVevoMapEditorMenus.h"

void RVevoMapEditorMenus::ShowMapContextMenu(RGUIVevoMapEditor*, RGUIControl*) {}
void RVevoMapEditorMenus::ShowColorMenu(RGUIVevoMapEditor*, RGUIControl*) {}
void RVevoMapEditorMenus::ShowDuplicateMenu(RGUIVevoMapEditor*, RGUIControl*) {}
void RVevoMapEditorMenus::ShowInsertContentMenu(RGUIVevoMapEditor*, RGUIControl*) {}
void RVevoMapEditorMenus::ShowSchemaMenu(RGUIVevoMapEditor*, RGUIControl*) {}
void RVevoMapEditorMenus::ShowSizingMenu(RGUIVevoMapEditor*, RGUIControl*) {}
