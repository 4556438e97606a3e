#pragma once
// The program's one colour type: four 8-bit channels r, g, b, a (0
// transparent, 255 opaque), laid out as one little-endian 32-bit word with
// r in the lowest byte. Alpha 254 marks a colour whose text gave only
// r, g and b (a default colour that re-theming may replace).
#include <cstdint>
#include <string>

struct RColorRGBA {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr RColorRGBA() = default;
  constexpr RColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}

  bool operator==(const RColorRGBA&) const = default;

  // Prefix, then two upper-case hex digits per channel: "#FF8000"[+"FF"].
  std::u16string ToHexString(const std::u16string& prefix, bool withAlpha) const;
  // Reads "#RRGGBB[AA]", "0xRRGGBB[AA]" or bare digits. Returns 4 when an
  // alpha was given, 3 when not (alpha becomes 254), 0 when the text is not
  // a colour (the colour is left unchanged).
  int FromHexString(const char16_t* text);
  // "rgba(r,g,b,a)"; with alphaAsFraction the alpha is a / 255 as "0.501961".
  std::u16string ToCSSString(bool alphaAsFraction) const;

  RColorRGBA Darken(float factor) const;
  RColorRGBA Lighten(float factor) const;
  // r, g, b replaced by 255 minus themselves; alpha 255.
  RColorRGBA Inverted() const;
  // Maps each of r, g, b from 0..255 into low..high; alpha is kept.
  RColorRGBA MapToRange(uint8_t low, uint8_t high) const;
  // Channels drawn with the C library's rand in [min, max); alpha 255.
  static RColorRGBA Random(uint8_t minRed, uint8_t maxRed, uint8_t minGreen, uint8_t maxGreen,
                           uint8_t minBlue, uint8_t maxBlue);
};

static_assert(sizeof(RColorRGBA) == 4, "a colour is one 32-bit word");
