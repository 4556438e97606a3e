/*
 * Turns the leading decimal number of a text into a 64-bit value without failing: text without
 * digits gives 0, and too large a number saturates. Both readers skip to the digits, gather a
 * magnitude against a limit and only then apply the sign and the range.
 */
#include "foundation/RDecimalText.h"

namespace {

bool IsCSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Skips white space and a sign; returns the position of the first digit.
size_t SkipToDigits(const std::u16string& text, bool& negative) {
  // The sign is taken once, so "--5" stops at the second '-' and reads as 0.
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  return i;
}

// Accumulates digits; `overflow` is set once the magnitude passes `limit`.
uint64_t ReadMagnitude(const std::u16string& text, size_t i, uint64_t limit, bool& overflow) {
  uint64_t value = 0;
  overflow = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - u'0');
    // Tests before multiplying, so value never wraps. With limit 255, "255" passes since 25 <=
    // (255 - 5) / 10, while "256" overflows since 25 > 24. The limit must be at least 9, or the
    // subtraction wraps.
    if (overflow || value > (limit - digit) / 10) {
      overflow = true;
      continue;
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

int64_t RDecimalText::ReadSigned(const std::u16string& text, int64_t minimum, int64_t maximum) {
  bool negative = false;
  const size_t start = SkipToDigits(text, negative);
  // The magnitude of the most negative 64-bit value still fits.
  const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
  bool overflow = false;
  const uint64_t magnitude = ReadMagnitude(text, start, limit, overflow);
  int64_t value;
  if (overflow) {
    value = negative ? INT64_MIN : INT64_MAX;
  } else if (negative) {
    // 2^63 has no positive int64_t counterpart to negate, so it is mapped directly.
    value = magnitude == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    value = static_cast<int64_t>(magnitude);
  }
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}

uint64_t RDecimalText::ReadUnsigned(const std::u16string& text, uint64_t maximum) {
  bool negative = false;
  const size_t start = SkipToDigits(text, negative);
  bool overflow = false;
  const uint64_t magnitude = ReadMagnitude(text, start, maximum, overflow);
  if (overflow) return maximum;
  // Two's complement negation, cut to the width by the mask: "-3" with maximum 255 gives 253.
  return negative ? (~magnitude + 1) & maximum : magnitude;
}
