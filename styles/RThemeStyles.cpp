/*
 * Gathers the theme lookups and the level-style functions in one table and installs it, so that
 * the document's code reaches them through RMapStylesUi.
 */
#include "styles/RThemeStyles.h"

#include <utility>

#include "styles/RColorSchemaList.h"
#include "styles/RThemeLevelStyle.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RMapStylesUi.h"

void InstallThemeStyles() {
  RMapStylesUi::Table t;
  t.applyThemeLevelStyle = &RThemeLevelStyle::ApplyThemeLevelStyle;
  t.applyDepthLineWidths = &RThemeLevelStyle::ApplyDepthLineWidths;
  t.findTheme = [](int themeId) { return FindThemeStyle(themeId); };
  t.findPaletteGroups = [](const std::u16string& name, std::vector<ColorGroup>& groups) {
    RColorPalette palette;
    // A failed lookup returns false and leaves groups as the caller passed it.
    if (!FindColorPalette(palette, name)) return false;
    groups = std::move(palette.groups);
    return true;
  };
  RMapStylesUi::Install(t);
}
