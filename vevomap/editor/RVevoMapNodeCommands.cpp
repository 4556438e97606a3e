#include "vevomap/editor/RVevoMapNodeCommands.h"

bool RVevoMapNodeCommands::OnCommand(RGUIVevoMapEditor*, int, RGUIControl*, void*, void*) { return false; }
