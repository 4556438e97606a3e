#include "styles/RStylesSetup.h"

#include "styles/RGUIColorPicker.h"
#include "styles/RThemeStyles.h"

void InstallStyles() {
  RGUIColorPicker::Install();
  InstallThemeStyles();
}
