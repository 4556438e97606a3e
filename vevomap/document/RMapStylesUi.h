#pragma once
// RMapStylesUi: where the document reaches the map styles (the theme table
// and the theme's per-level styles), which live in styles/ above this
// folder. The styles folder fills the table at start-up with one explicit
// call (InstallStyles). An unset entry does nothing; an unset theme table
// answers a default record and an unset palette lookup finds nothing. Main thread; the table is guarded by the
// application lock for its one read or write.
#include <string>
#include <vector>

#include "vevomap/document/ThemeLevelStyle.h"

class RGUIVevoMapNode;
struct ColorGroup;

class RMapStylesUi {
 public:
  RMapStylesUi() = delete;

  struct Table {
    // Applies the map theme's style for a level (-1: the node's depth).
    void (*applyThemeLevelStyle)(RGUIVevoMapNode* node, int level, bool flag1,
                                 bool flag2) = nullptr;
    // Sets the widths of the lines from the node up to its root by depth.
    void (*applyDepthLineWidths)(RGUIVevoMapNode* node) = nullptr;
    // The theme definition of a theme id.
    ThemeLevelStyle (*findTheme)(int themeId) = nullptr;
    // The groups of the named colour palette; false when no list has it.
    bool (*findPaletteGroups)(const std::u16string& name, std::vector<ColorGroup>& groups) =
        nullptr;
  };

  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};

// The document's calls through the table.
void ApplyThemeLevelStyle(RGUIVevoMapNode* node, int level, bool flag1, bool flag2);
void ApplyDepthLineWidths(RGUIVevoMapNode* node);
ThemeLevelStyle FindThemeLevelStyle(int themeId);
bool FindPaletteGroups(const std::u16string& name, std::vector<ColorGroup>& groups);
