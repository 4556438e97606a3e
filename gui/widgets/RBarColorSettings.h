#pragma once
// The six colour settings that the title, navigation and corner bars keep
// for themselves (they report them back as stored, whatever the children
// hold): alpha, colour, background alpha and colour, icon alpha and
// colour. A plain value; any thread, but the operations that hand a
// setting to the bar's background sprite run on the main thread.
#include <cstdint>

#include "foundation/RColorRGBA.h"

class RSprite;

struct RBarColorSettings {
  uint8_t alpha = 255;
  RColorRGBA colour{0, 0, 0, 255};
  uint8_t backgroundAlpha = 255;
  RColorRGBA backgroundColour{0, 0, 0, 255};
  uint8_t iconAlpha = 255;
  RColorRGBA iconColour{0, 0, 0, 255};

  // The skin's values, stored only: opaque, background colour for the bar
  // and its background, text colour for the icons.
  void StoreSkinDefaults();
  // Each stores the setting and gives it to the background sprite.
  void ApplyAlpha(RSprite& background, int value);
  void ApplyColor(RSprite& background, const RColorRGBA& value);
  void ApplyBackgroundAlpha(RSprite& background, int value);
  // The sprite also becomes the plain white pixel the colour tints.
  void ApplyBackgroundColor(RSprite& background, const RColorRGBA& value);
  void StoreBackgroundColor(RSprite& background, const RColorRGBA& value);
};
