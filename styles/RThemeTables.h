#pragma once
// The built-in style tables: the 26 map themes with their names, thumbnails
// and picker order, the seven layout directions' icons and names, and the
// node-shape picker's order and icons. Constant data, built before main
// runs and never changed; any thread may read them. Valid theme ids are 0
// to 25: a map's "mapTheme" comes from a file, so FindThemeStyle answers
// theme 0 for any other id instead of reading outside the table.
#include <map>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "vevomap/document/ThemeLevelStyle.h"

inline constexpr int kThemeCount = 26;

extern const std::map<int, std::u16string> mapLayoutDirIcons;
extern const std::map<int, std::u16string> mapLayoutDirNames;
extern const std::map<int, ThemeLevelStyle> mapThemes;
extern const std::map<int, std::u16string> mapThemeNames;
extern const std::map<int, std::u16string> mapThemeThumbnails;
extern const std::vector<int> vecThemeOrder;
extern const std::vector<int> vecNodeShapeOrder;
extern const std::map<int, std::u16string> mapNodeShapeIcons;
extern const std::map<int, std::u16string> mapNodeShapeNone;

// Copies source's r, g and b into out with alpha 254, the mark of a colour
// a theme made; returns out.
RColorRGBA& MakeThemeColor(const RColorRGBA& source, RColorRGBA& out);

// The record of a theme id; theme 0's for an id outside 0..25.
const ThemeLevelStyle& FindThemeStyle(int themeId);
