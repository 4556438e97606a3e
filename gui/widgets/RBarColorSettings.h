#pragma once
// The six colour settings that the title, navigation and corner bars keep
// for themselves (they report them back as stored, whatever the children
// hold): alpha, colour, background alpha and colour, icon alpha and
// colour. A plain value; any thread.
#include <cstdint>

#include "foundation/RColorRGBA.h"

struct RBarColorSettings {
  uint8_t alpha = 255;
  RColorRGBA colour{0, 0, 0, 255};
  uint8_t backgroundAlpha = 255;
  RColorRGBA backgroundColour{0, 0, 0, 255};
  uint8_t iconAlpha = 255;
  RColorRGBA iconColour{0, 0, 0, 255};
};
