#include "vevomap/editor/RVevoMapInsertCommands.h"

bool RVevoMapInsertCommands::OnCommand(RGUIVevoMapEditor*, int, RGUIControl*, void*, void*) { return false; }
