#pragma once
// RColorPalette: one named palette of a colour schema list - its colour
// groups in file order and the map background to use per theme display
// name. bUserPalette tells a palette that a lookup took from the user's
// list; it is never stored. A plain value; any thread that owns it.
#include <map>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "vevomap/document/RColorSchema.h"

class RColorPalette {
 public:
  RColorPalette() = default;
  RColorPalette(const RColorPalette&) = default;
  RColorPalette& operator=(const RColorPalette&) = default;
  ~RColorPalette() = default;
  bool operator==(const RColorPalette&) const = default;

  std::u16string name;
  std::vector<ColorGroup> groups;
  std::map<std::u16string, RColorRGBA> cThemeBackColors;
  bool bUserPalette = false;
};
