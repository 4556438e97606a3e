#include "styles/RStylesSetup.h"

#include "styles/RGUIColorPicker.h"

void InstallStyles() { RGUIColorPicker::Install(); }
