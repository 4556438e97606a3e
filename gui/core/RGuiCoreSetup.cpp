// Stub: filled by its own change.
#include "gui/core/RGuiCoreSetup.h"

void InstallGuiCoreHooks() {}
