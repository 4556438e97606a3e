/*
 * Runs the install steps of six style controls one after another and then those of the theme
 * styles, so that start-up code needs a single call.
 */
#include "styles/RStylesSetup.h"

#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RGUILayoutDirectionDlg.h"
#include "styles/RGUIFontFormatContextMenu.h"
#include "styles/RGUIPaletteButton.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RThemeStyles.h"

void InstallStyles() {
  RGUIColorPicker::Install();
  RGUIColorPreset::Install();
  RGUIFontFormatContextMenu::Install();
  RGUIPaletteButton::Install();
  RGUIPaletteSelectionDlg::Install();
  RGUILayoutDirectionDlg::Install();
  InstallThemeStyles();
}
