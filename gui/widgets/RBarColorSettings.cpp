/*
 * Stores the settings separately, while the bar and background calls write to the tint or alpha of
 * the sprite they are given, so on a shared sprite the latest call decides its look.
 */
#include "gui/widgets/RBarColorSettings.h"

#include "gui/core/RGUIColorManager.h"
#include "render/RSprite.h"

void RBarColorSettings::StoreSkinDefaults() {
  alpha = 255;
  colour = SkinBackground();
  backgroundAlpha = 255;
  backgroundColour = SkinBackground();
  iconAlpha = 255;
  iconColour = SkinText();
}

void RBarColorSettings::ApplyAlpha(RSprite& background, int value) {
  alpha = static_cast<uint8_t>(value);
  background.SetAlpha(alpha);
}

void RBarColorSettings::ApplyColor(RSprite& background, const RColorRGBA& value) {
  // The alpha field keeps its own value; only the sprite takes value.a, so the two can differ
  // after this call.
  colour = value;
  background.cDiffuse = value;
  background.SetAlpha(value.a);
}

void RBarColorSettings::ApplyBackgroundAlpha(RSprite& background, int value) {
  backgroundAlpha = static_cast<uint8_t>(value);
  background.SetAlpha(backgroundAlpha);
}

void RBarColorSettings::ApplyBackgroundColor(RSprite& background, const RColorRGBA& value) {
  background.SetAnimationGroup(u"GUI/Misc", true);
  background.SetAnimation(u"WhitePixel", true);
  // Called alone, StoreBackgroundColor tints whatever image the sprite already shows.
  StoreBackgroundColor(background, value);
}

void RBarColorSettings::StoreBackgroundColor(RSprite& background, const RColorRGBA& value) {
  backgroundColour = value;
  background.cDiffuse = value;
  background.SetAlpha(value.a);
}
