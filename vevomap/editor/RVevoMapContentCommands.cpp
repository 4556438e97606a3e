#include "vevomap/editor/RVevoMapContentCommands.h"

bool RVevoMapContentCommands::OnCommand(RGUIVevoMapEditor*, int, RGUIControl*, void*, void*) { return false; }

void RVevoMapContentCommands::RevertImageReplace(RGUIVevoMapEditor*, RGUIControl*) {}
