#include "styles/RThemeStyles.h"

#include <utility>

#include "styles/RColorSchemaList.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"

namespace {

// Each line from the node up takes (depth + 1) x 3 of the node below it,
// clamped; lines the user styled keep their width.
void ApplyDepthLineWidthsFrom(RGUIVevoMapNode* node) {
  int depth = node ? node->GetDepth() : 0;
  for (RGUIVevoMapNode* n = node; n && n->GetParentNode(); n = n->GetParentNode(), --depth) {
    RGUIVevoMapConnection* line = n->GetParentConnection();
    if (!line || line->bUserSet) continue;
    line->fLineWidth = RGUIVevoMapConnection::ClampWidth(static_cast<float>((depth + 1) * 3));
  }
}

}  // namespace

void InstallThemeStyles() {
  RMapStylesUi::Table t;
  t.applyThemeLevelStyle = [](RGUIVevoMapNode*, int, bool, bool) {};
  t.applyDepthLineWidths = &ApplyDepthLineWidthsFrom;
  t.findTheme = [](int themeId) { return FindThemeStyle(themeId); };
  t.findPaletteGroups = [](const std::u16string& name, std::vector<ColorGroup>& groups) {
    RColorPalette palette;
    if (!FindColorPalette(palette, name)) return false;
    groups = std::move(palette.groups);
    return true;
  };
  RMapStylesUi::Install(t);
}
