#include "vevomap/editor/RVevoMapMainMenus.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RVevoMapMainMenus::ShowViewModeMenu(RGUIVevoMapEditor*) {}

void RVevoMapMainMenus::ShowMainMenu(RGUIVevoMapEditor*) {}

void RVevoMapMainMenus::ShowHelpMenu(RGUIVevoMapEditor*) {}

void RVevoMapMainMenus::ShowSettingsMenu(RGUIVevoMapEditor*) {}
