/*
 * Converts colours to and from hex and CSS text and derives new colours from old ones.
 * FromHexString changes the object it is called on, while the deriving methods return a new
 * colour. Darken, Lighten and MapToRange scale each channel to 0..1 in single precision and cut
 * the result down to a whole number, so they do not round to the nearest value.
 */
#include "foundation/RColorRGBA.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "foundation/RStringUtils.h"

namespace {

std::u16string HexByte(uint8_t value) {
  std::u16string text = RStringUtils::UInt64ToString(value, 16);
  RStringUtils::PadLeftZeros(text, 2);
  return text;
}

// A non-hex pair reads as 0.
uint8_t ReadHexPair(const char16_t* pair) {
  std::string narrow{static_cast<char>(pair[0] & 0xFF), static_cast<char>(pair[1] & 0xFF)};
  uint32_t value = 0;
  if (!RStringUtils::TryParseHexA(narrow, value)) value = 0;
  return static_cast<uint8_t>(value & 0xFF);
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(static_cast<int>(value)); }

// The upper bound is left out: 10 and 12 give 10 or 11. Equal or reversed bounds give low, which
// also keeps the modulo from dividing by zero.
uint8_t RandomChannel(uint8_t low, uint8_t high) {
  if (low >= high) return low;
  return static_cast<uint8_t>(low + std::rand() % (high - low));
}

}  // namespace

std::u16string RColorRGBA::ToHexString(const std::u16string& prefix, bool withAlpha) const {
  std::u16string text = prefix + HexByte(r) + HexByte(g) + HexByte(b);
  if (withAlpha) text += HexByte(a);
  return text;
}

// Returns the number of channels read, or 0 with the colour untouched. "#FF8000" has six digits
// after the prefix, so it sets 255, 128, 0 and returns 3. Digits beyond the eighth are ignored, as
// is a lone seventh.
int RColorRGBA::FromHexString(const char16_t* text) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  if (n < 2) return 0;
  size_t skip = 0;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    skip = 2;
  else if (text[0] == u'#')
    skip = 1;
  const char16_t* digits = text + skip;
  const size_t count = n - skip;
  if (count < 6) return 0;
  r = ReadHexPair(digits);
  g = ReadHexPair(digits + 2);
  b = ReadHexPair(digits + 4);
  if (count >= 8) {
    a = ReadHexPair(digits + 6);
    return 4;
  }
  // Text without an alpha pair sets alpha to 254; the result 3 tells the caller that alpha was not
  // in the text.
  a = 254;
  return 3;
}

std::u16string RColorRGBA::ToCSSString(bool alphaAsFraction) const {
  // Made in one text without temporaries: a picture writes a colour for
  // every shape and text run.
  std::u16string text;
  text.reserve(32);
  text += u"rgba(";
  const auto append = [&text](const char* from, const char* to) {
    for (; from < to; ++from) text += static_cast<char16_t>(*from);
  };
  char digits[RStringUtils::kDoubleTextMax];
  for (const uint8_t channel : {r, g, b}) {
    // A byte has at most three digits, so four places suffice. to_chars writes no terminating
    // zero, hence the end pointer.
    append(digits, std::to_chars(digits, digits + 4, channel).ptr);
    text += u',';
  }
  if (alphaAsFraction) {
    // Single precision on purpose: stored files carry e.g. 0.313726 for 80.
    const float fraction = static_cast<float>(a) / 255.0f;
    const size_t size = RStringUtils::DoubleToChars(static_cast<double>(fraction), digits);
    append(digits, digits + size);
    // A fraction printed without a point gets one, so alpha 255 ends as "1.0".
    if (std::find(digits, digits + size, '.') == digits + size) text += u".0";
  } else {
    append(digits, std::to_chars(digits, digits + 4, a).ptr);
  }
  text += u')';
  return text;
}

// Takes the given share off each channel: 255 at factor 0.5 gives 127.5, cut to 127. Factors above
// 1 stop at black; a negative factor has no upper bound here, so callers must keep it at 0 or
// more.
RColorRGBA RColorRGBA::Darken(float factor) const {
  auto channel = [factor](uint8_t v) {
    const float c = static_cast<float>(v) / 255.0f;
    return ToByte(std::max(0.0f, c - c * factor) * 255.0f);
  };
  return RColorRGBA(channel(r), channel(g), channel(b), a);
}

// Moves each channel towards 255 by the given share of the distance left: 0 at factor 0.5 becomes
// 127. Only the top is bounded, so the factor must not be negative.
RColorRGBA RColorRGBA::Lighten(float factor) const {
  auto channel = [factor](uint8_t v) {
    const float c = static_cast<float>(v) / 255.0f;
    return ToByte(std::min(1.0f, (1.0f - c) * factor + c) * 255.0f);
  };
  return RColorRGBA(channel(r), channel(g), channel(b), a);
}

// The result is opaque whatever the alpha was.
RColorRGBA RColorRGBA::Inverted() const {
  return RColorRGBA(static_cast<uint8_t>(255 - r), static_cast<uint8_t>(255 - g),
                    static_cast<uint8_t>(255 - b), 255);
}

// Maps 0 to low and 255 to high: with 100 and 200, black becomes 100 in each channel and white
// 200. Reversed bounds give a negative span and so swap dark and light.
RColorRGBA RColorRGBA::MapToRange(uint8_t low, uint8_t high) const {
  const float span = static_cast<float>(high) - static_cast<float>(low);
  auto channel = [low, span](uint8_t v) {
    const int offset = static_cast<int>(static_cast<float>(v) / 255.0f * span);
    return static_cast<uint8_t>(low + offset);
  };
  return RColorRGBA(channel(r), channel(g), channel(b), a);
}

RColorRGBA RColorRGBA::Random(uint8_t minRed, uint8_t maxRed, uint8_t minGreen,
                              uint8_t maxGreen, uint8_t minBlue, uint8_t maxBlue) {
  // Drawn blue first, then green, then red.
  const uint8_t blue = RandomChannel(minBlue, maxBlue);
  // Separate statements fix the order of the draws; as arguments of one call they could run in
  // another order and give other colours for the same seed.
  const uint8_t green = RandomChannel(minGreen, maxGreen);
  const uint8_t red = RandomChannel(minRed, maxRed);
  return RColorRGBA(red, green, blue, 255);
}
