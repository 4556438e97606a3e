#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/RStringUtils.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

template <typename Char>
bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

// Of narrow text the UTF-8 bytes, of wide text the UTF-16 units: a unit
// past ASCII stops the number as its bytes would.
template <typename Char>
uint32_t UIntOf(const Char* text, size_t size) {
  size_t i = 0;
  if (size > 0 && text[0] == '+') i = 1;
  if (i >= size || text[i] < '0') return 0;
  uint64_t value = 0;
  for (; i < size && IsDigit(text[i]); ++i) {
    value = value * 10 + uint64_t(text[i] - '0');
    if (value > 4294967295ULL) return 4294967295U;
  }
  return static_cast<uint32_t>(value);
}

// Owns the "C" locale object for the life of the process.
struct CLocaleHolder {
  locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ~CLocaleHolder() {
    if (locale != static_cast<locale_t>(nullptr)) freelocale(locale);
  }
};

}  // namespace

// ---- Writers ----

std::string RStringUtils::UInt64ToStringA(uint64_t value, uint64_t radix) {
  if (radix < 2 || radix > 16) radix = 10;  // outside the digit table
  if (value == 0) return "0";
  char buffer[64];
  int pos = 64;
  while (value != 0) {
    buffer[--pos] = kDigits[value % radix];
    value /= radix;
  }
  return std::string(buffer + pos, buffer + 64);
}

std::u16string RStringUtils::UInt64ToString(uint64_t value, uint64_t radix) {
  return Widen(UInt64ToStringA(value, radix));
}

std::string RStringUtils::Int64ToStringA(int64_t value) {
  if (value >= 0) return UInt64ToStringA(static_cast<uint64_t>(value), 10);
  if (value == std::numeric_limits<int64_t>::min()) return "-9223372036854775808";
  return "-" + UInt64ToStringA(static_cast<uint64_t>(-value), 10);
}

std::u16string RStringUtils::Int64ToString(int64_t value) { return Widen(Int64ToStringA(value)); }

std::u16string Int64ToWString(int64_t value) { return RStringUtils::Int64ToString(value); }

namespace {
// The "%f" text of a value, independent of the process locale; 0 on failure.
size_t FixedSix(double value, char* out) {
  // DBL_MAX has 309 integer digits.
  const auto result =
      std::to_chars(out, out + RStringUtils::kDoubleTextMax, value, std::chars_format::fixed, 6);
  return result.ec == std::errc() ? static_cast<size_t>(result.ptr - out) : 0;
}

// The trimmed "%f" text of a value that is not whole, without the general
// formatter, for the values of pictures and files (every float, most
// doubles): 0 when the value is not one of them. A value whose significand
// has at most 24 bits times 10^6 (14 bits and a power of two) is exact in a
// double, so rounding that product to a whole number, ties to even as "%f"
// rounds, gives "%f"'s six decimals.
size_t ShortFixedSix(double value, char* out) {
  const double magnitude = std::fabs(value);
  // Below 2^33 the scaled value stays under 2^53, where every whole
  // number is exact; below 2^-40 it could leave the normal range.
  if (!(magnitude < 8589934592.0) || magnitude < 0x1p-40) return 0;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if ((bits & ((uint64_t{1} << 29) - 1)) != 0) return 0;
  const double scaled = magnitude * 1e6;
  const double floor = std::floor(scaled);
  const double rest = scaled - floor;  // exact: scaled < 2^53
  auto units = static_cast<uint64_t>(floor);
  if (rest > 0.5 || (rest == 0.5 && (units & 1) != 0)) ++units;
  char* end = out;
  if (std::signbit(value)) *end++ = '-';
  end = std::to_chars(end, end + 20, units / 1000000).ptr;
  uint32_t decimals = static_cast<uint32_t>(units % 1000000);
  if (decimals == 0) return static_cast<size_t>(end - out);
  int digits = 6;
  while (decimals % 10 == 0) {
    decimals /= 10;
    --digits;
  }
  *end++ = '.';
  for (int i = digits - 1; i >= 0; --i) {
    end[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return static_cast<size_t>(end + digits - out);
}

// The length left after cutting trailing zeros (and a bare mark) behind the
// last '.' or ','; that mark becomes '.' when `forceDot`.
size_t TrimTrailingZeros(char* text, size_t size, bool forceDot) {
  if (size <= 1) return size;
  size_t cut = size;
  bool onlyZeros = true;
  for (size_t i = size - 1; i >= 1; --i) {
    const char c = text[i];
    if (c == '.' || c == ',') {
      if (forceDot) text[i] = '.';
      return onlyZeros ? i : cut;
    }
    if (c == '0' && onlyZeros)
      cut = i;
    else
      onlyZeros = false;
  }
  return size;
}
}  // namespace

std::string RStringUtils::DoubleToStringA(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[kDoubleTextMax];
  const size_t size = FixedSix(value, buffer);
  return std::string(buffer, TrimTrailingZeros(buffer, size, false));
}

size_t RStringUtils::DoubleToChars(double value, char* out) {
  // What the reader cannot read back is written as what it would read.
  if (!std::isfinite(value)) {
    out[0] = '0';
    return 1;
  }
  // Whole numbers, most of what is stored, need no fixed form: "%f" gives
  // their digits, a sign and only zeros after the mark, which go.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    char* end = out;
    if (std::signbit(value)) *end++ = '-';
    const auto digits = static_cast<int64_t>(std::fabs(value));
    return static_cast<size_t>(std::to_chars(end, end + 20, digits).ptr - out);
  }
  if (const size_t size = ShortFixedSix(value, out)) return size;
  return TrimTrailingZeros(out, FixedSix(value, out), true);
}

std::string RStringUtils::DoubleToString(double value) {
  char buffer[kDoubleTextMax];
  return std::string(buffer, DoubleToChars(value, buffer));
}

std::u16string RStringUtils::DoubleToWString(double value) {
  char buffer[kDoubleTextMax];
  const size_t size = DoubleToChars(value, buffer);
  return std::u16string(buffer, buffer + size);
}

std::u16string FloatToWString(float value) {
  return RStringUtils::DoubleToWString(static_cast<double>(value));
}

void RStringUtils::TrimTrailingZerosA(std::string& text, bool forceDot) {
  text.resize(TrimTrailingZeros(text.data(), text.size(), forceDot));
}

void RStringUtils::TruncateTwoDecimals(std::u16string& text, bool pad) {
  if (text.empty()) return;
  for (size_t i = text.size() - 1; i >= 1; --i) {
    if (text[i] != u'.') continue;
    const size_t after = text.size() - i - 1;
    if (after >= 3)
      text.resize(i + 3);
    else if (after == 1 && pad)
      text += u"0";
    else if (after == 0 && pad)
      text += u"00";
    return;
  }
  if (pad) text += u".00";
}

int RStringUtils::FormattedLengthA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  return n < 0 ? -1 : n;
}

std::u16string RStringUtils::BoolToString(bool value, int style) {
  static const char16_t* const kStyles[][2] = {
      {u"true", u"false"}, {u"TRUE", u"FALSE"}, {u"True", u"False"}, {u"1", u"0"},
      {u"Yes", u"No"},     {u"YES", u"NO"},     {u"yes", u"no"}};
  if (style < 0 || style > 6) style = 0;
  return kStyles[style][value ? 0 : 1];
}

// ---- Readers ----

namespace {
// Sign and digits of a signed reader; the value wraps modulo 2^64.
uint64_t ReadSigned(std::string_view text, bool& negative, bool& overflowed) {
  size_t i = 0;
  negative = false;
  overflowed = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '(')) {
    negative = true;
    i = 1;
  } else if (!text.empty() && text[0] == '+') {
    i = 1;
  }
  uint64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflowed = true;
    value = value * 10 + digit;
  }
  return value;
}
}  // namespace

int64_t RStringUtils::ToInt64A(std::string_view text) {
  bool negative, overflowed;
  const uint64_t value = ReadSigned(text, negative, overflowed);
  return static_cast<int64_t>(negative ? 0 - value : value);
}

int RStringUtils::ToIntA(std::string_view text) {
  bool negative, overflowed;
  const uint64_t magnitude = ReadSigned(text, negative, overflowed);
  // Clamp on the true magnitude, so that very long numbers do not wrap
  // around into the int range.
  if (negative) {
    if (overflowed || magnitude > 2147483648ULL) return std::numeric_limits<int>::min();
    return static_cast<int>(-static_cast<int64_t>(magnitude));
  }
  if (overflowed || magnitude > 2147483647ULL) return std::numeric_limits<int>::max();
  return static_cast<int>(magnitude);
}

uint64_t RStringUtils::ToUInt64A(std::string_view text) {
  size_t i = 0;
  if (!text.empty() && text[0] == '+') i = 1;
  if (i >= text.size() || text[i] < '0') return 0;
  uint64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + uint64_t(text[i] - '0');
  return value;
}

uint32_t RStringUtils::ToUIntA(std::string_view text) { return UIntOf(text.data(), text.size()); }

int RStringUtils::ToInt(const std::u16string& text) { return ToIntA(ToUTF8(text)); }

uint32_t RStringUtils::ToUInt(std::u16string_view text) { return UIntOf(text.data(), text.size()); }

uint64_t RStringUtils::ToUInt64(const std::u16string& text) { return ToUInt64A(ToUTF8(text)); }

namespace {

// The plain decimals that stored files are made of ("12", "-0.5", "2,5"):
// at most 15 digits make an exact integer, and a power of ten up to 22 is
// exact too, so one division rounds once, to the value strtod gives. False
// for anything else, which goes the general way.
template <typename Char>
bool ReadPlainDecimal(const Char* text, size_t size, double& out) {
  constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = 0;
  const bool negative = size > 0 && text[0] == '-';
  if (size > 0 && (text[0] == '-' || text[0] == '+')) i = 1;
  uint64_t mantissa = 0;
  size_t digits = 0;
  size_t fraction = 0;
  bool separator = false;
  const size_t first = i;
  for (; i < size; ++i) {
    const Char c = text[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
      if (separator) ++fraction;
    } else if ((c == '.' || c == ',') && !separator && i > first) {
      separator = true;
    } else {
      return false;
    }
  }
  // A digit on both sides of a separator; no more than 15 in all.
  if (digits == 0 || digits > 15 || (separator && fraction == 0)) return false;
  const double value = static_cast<double>(mantissa) / kPowers[fraction];
  out = negative ? -value : value;
  return true;
}

}  // namespace

double RStringUtils::ToDouble(std::string_view text) {
  if (double plain = 0; ReadPlainDecimal(text.data(), text.size(), plain)) return plain;
  std::string copy(text);
  for (char& c : copy)
    if (c == ',') c = '.';
  const size_t start = copy.find_first_of("0123456789-+.");
  if (start == std::string::npos) return 0.0;
  const char* begin = copy.c_str() + start;
  char* end = nullptr;
  const locale_t c = GetCLocale();
  const double value = c != static_cast<locale_t>(nullptr) ? strtod_l(begin, &end, c)
                                                            : std::strtod(begin, &end);
  // Text past the range (or "-inf", "nan") reads as 0, as "inf" always has.
  return end == begin || !std::isfinite(value) ? 0.0 : value;
}

double RStringUtils::ToDoubleW(std::u16string_view text) {
  if (double plain = 0; ReadPlainDecimal(text.data(), text.size(), plain)) return plain;
  std::string utf8;
  AppendUTF8(text, utf8);
  return ToDouble(utf8);
}

float RStringUtils::ToFloat(std::u16string_view text) { return NarrowToFloat(ToDoubleW(text)); }

float RStringUtils::NarrowToFloat(double value) {
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

bool RStringUtils::TryParseIntA(std::string_view text, int& out) {
  size_t i = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == '(')) i = 1;
  if (i >= text.size() || !IsDigit(text[i])) return false;
  out = ToIntA(text);
  return true;
}

bool RStringUtils::TryParseInt(const std::u16string& text, int& out) {
  return TryParseIntA(ToUTF8(text), out);
}

bool RStringUtils::TryParseHexA(std::string text, uint32_t& out) {
  if (text.empty()) return false;
  ToUpperA(text);
  ReplaceAllA(text, "0X", "");
  uint64_t value = 0;
  bool tooLarge = false;
  for (char c : text) {
    uint64_t digit;
    if (c >= '0' && c <= '9')
      digit = uint64_t(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = uint64_t(c - 'A' + 10);
    else
      return false;
    // Stop accumulating once past 32 bits so long texts cannot wrap back.
    if (!tooLarge) value = value * 16 + digit;
    if (value > 4294967295ULL) tooLarge = true;
  }
  if (tooLarge) {
    out = 4294967295U;
    return false;
  }
  out = static_cast<uint32_t>(value);
  return true;
}

bool RStringUtils::ToBool(std::u16string text) {
  // The writers' own forms, which every file holds: the rules below give
  // the same without a copy.
  if (text.size() == 1 && (text[0] == u'0' || text[0] == u'1')) return text[0] == u'1';
  text = ToUpper(text);
  TrimLeft(text);
  TrimRight(text);
  return text == u"TRUE" || text == u"1" || text == u"T" || text == u"Y" || text == u"YES";
}

locale_t RStringUtils::GetCLocale() {
  static CLocaleHolder holder;
  return holder.locale;
}

void RStringUtils::PadLeftZeros(std::u16string& text, size_t length) {
  if (text.size() < length) text.insert(0, length - text.size(), u'0');
}
