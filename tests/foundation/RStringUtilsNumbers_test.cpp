/*
 * Checks the number side of RStringUtils: integers, doubles and floats written as text, and text
 * read back as numbers, flags and hex. Many tests run a table of inputs through a narrow call and
 * its UTF-16 twin and expect the same answer, so that the two cannot drift apart. The double
 * writer and the plain decimal reader are compared with references built on snprintf("%f") and
 * strtod, over chosen edge values and random ones from fixed seeds. Those references follow the
 * process locale, so the one test that changes LC_NUMERIC puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"

using S = RStringUtils;

TEST(RStringUtilsNumbers, IntegerWriters) {
  // The minimum has no positive counterpart in int64_t, so a writer that simply negates the value
  // first would overflow here.
  EXPECT_EQ(S::Int64ToString(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
  EXPECT_EQ(S::Int64ToStringA(0), "0");
  EXPECT_EQ(S::Int64ToString(-7), u"-7");
  EXPECT_EQ(S::Int64ToStringA(std::numeric_limits<int64_t>::max()), "9223372036854775807");
  EXPECT_EQ(Int64ToWString(-123), u"-123");
  // Zero still needs one digit; a loop that stops once the value is zero would write nothing.
  EXPECT_EQ(S::UInt64ToString(0, 16), u"0");
  EXPECT_EQ(S::UInt64ToString(~0ULL, 16), u"FFFFFFFFFFFFFFFF");
  // 3054 is 11 * 256 + 14 * 16 + 14, which gives the digits B, E, E in upper case.
  EXPECT_EQ(S::UInt64ToString(3054, 16), u"BEE");
  EXPECT_EQ(S::UInt64ToStringA(255, 16), "FF");
  EXPECT_EQ(S::UInt64ToStringA(5, 2), "101");
  EXPECT_EQ(S::UInt64ToStringA(~0ULL, 10), "18446744073709551615");
}

TEST(RStringUtilsNumbers, DoubleWriters) {
  struct Case {
    double value;
    const char* text;
  };
  // Text has at most six decimals, with the tail zeros and a bare mark cut: 0.0000004 rounds to
  // 0.000000 and ends as "0". Negative zero keeps its sign.
  const Case cases[] = {
      {2.0, "2"},        {1.5, "1.5"},         {-0.25, "-0.25"},  {0.0000004, "0"},
      {0.1, "0.1"},      {1234567.0, "1234567"}, {-0.0, "-0"},    {100.0, "100"},
      {1e20, "100000000000000000000"}, {0.0000006, "0.000001"},  // %f rounding
  };
  for (const Case& c : cases) {
    // All three writers share one table; the wide text is turned to UTF-8 first so that it can be
    // compared with the same literal.
    EXPECT_EQ(S::DoubleToString(c.value), c.text) << c.value;
    EXPECT_EQ(S::DoubleToStringA(c.value), c.text) << c.value;
    EXPECT_EQ(S::ToUTF8(S::DoubleToWString(c.value)), c.text);
  }
}

TEST(RStringUtilsNumbers, DoubleWriterMatchesPrintfAndIgnoresLocale) {
  // Whole numbers on both sides of the short form's bound too.
  const double values[] = {3.14159265,
                           -2.5e-7,
                           123456.0000049,
                           1e300,
                           0.125,
                           99.9999995,
                           0.0,
                           -0.0,
                           1.0,
                           -7.0,
                           801.0,
                           4294967296.0,
                           999999999999999.0,
                           1e15,
                           -1e15,
                           -123456789012.0,
                           0.5,
                           -0.5};
  for (double v : values) {
    // "%f" writes every whole digit: 1e300 alone takes 301 digits, a mark and six decimals, so a
    // small buffer would cut the reference short.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    std::string expected = buffer;
    // The forced '.' keeps the reference the same whatever mark the locale gives snprintf.
    S::TrimTrailingZerosA(expected, true);
    EXPECT_EQ(S::DoubleToString(v), expected);
  }
  // A process locale with ',' as the mark changes nothing.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because the next setlocale call may overwrite the string that the returned
  // pointer refers to.
  const std::string saved = old ? old : "C";
  // The German locale may not be installed. setlocale then returns null and changes nothing, and
  // the two checks are skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(S::DoubleToString(1.5), "1.5");
    EXPECT_EQ(S::ToDouble("2.25"), 2.25);
  }
  // The locale belongs to the whole process; left on ',', it would make the strtod reference of a
  // later test stop at every '.'.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Pictures write every point this way: the quick form for floats and
// short doubles must give "%f"'s text exactly, ties and all.
TEST(RStringUtilsNumbers, DoubleWriterGivesPrintfsTextForFloatsAndDoubles) {
  // The reference is the C library's six-decimal text, cut by the class's own trimming helper. A
  // fault in that helper could hide here, but it has its own table in TrimTrailingZeros.
  const auto expected = [](double v) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    std::string text = buffer;
    S::TrimTrailingZerosA(text, true);
    return text;
  };
  // A tie needs a value that is exact in binary. 0.0078125 is 2^-7 and lies midway between
  // 0.007812 and 0.007813, so it goes to the even 0.007812; 0.0234375 goes up to 0.023438 by the
  // same rule.
  std::vector<double> values = {
      // ties to even at the sixth decimal (exact in binary)
      0.0078125, -0.0078125, 0.0234375, 1.0000005, 0.5000005, 2.5 / 1024 / 1024,
      3.0 / 128, 5.0 / 128, 1023.0078125, -4095.0234375,
      // just beside the ties, tiny, and rounding up to a whole number
      0.00000049999999, 0.0000005000001, 0.0000004, -0.0000004, 1e-7, -1e-7, 0x1p-40,
      0x1p-41, -0x1p-41, 1e-12, 5e-324, 0.9999995, -0.9999995, 0.99999949999, 9.9999996,
      -99.9999995, 999999.9999995,
      // ordinary fractions and large values by the quick form's bound
      0.1, -0.1, 0.3, 1.0 / 3, -2.0 / 3, 12.75, -12.75, 123456.789, 8589934591.5,
      8589934592.5, -8589934592.25, 9007199254.740992, 1e10 + 0.5, 1e15 + 0.5, 1e300 / 3,
      std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), std::nextafter(0.5, 1.0)};
  // Widening a float to double is exact, so the text expected is that of the float's true value:
  // 0.1f is about 0.1000000015 and still gives "0.1" at six decimals.
  for (float f : {0.1f, 1.0f / 3.0f, -12.75f, 1e-7f, -3.4e38f, 1.17549435e-38f, 0.3f, 7.000001f,
                  -16777215.5f, 0.0078125f, 1e-6f, 5e-7f, 4.9999997e-7f})
    values.push_back(static_cast<double>(f));
  // Floats of every size a picture holds, random significands, both signs.
  std::mt19937 random(91);
  // 23 random bits fill the fraction of a float. Divided by 2^23 and added to 1, they give a value
  // in [1, 2) without rounding.
  std::uniform_int_distribution<uint32_t> significand(0, (1u << 23) - 1);
  std::uniform_int_distribution<int> exponent(-45, 36);
  for (int i = 0; i < 200000; ++i) {
    // ldexp only moves the exponent, so sizes run from 2^-45, far below the last decimal written,
    // to just under 2^37.
    const float magnitude = std::ldexp(1.0f + static_cast<float>(significand(random)) / (1u << 23),
                                       exponent(random));
    values.push_back(static_cast<double>(i % 2 ? -magnitude : magnitude));
  }
  // Points as a picture makes them: sums and quotients of floats.
  std::uniform_real_distribution<float> coordinate(-50000.0f, 50000.0f);
  // The division and the sum round in float, which leaves low bits set as in computed coordinates
  // rather than typed ones.
  for (int i = 0; i < 100000; ++i)
    values.push_back(static_cast<double>(coordinate(random) / 1.25f + 0.5f));
  // Full doubles, which mostly take the general way.
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  for (int i = 0; i < 50000; ++i) values.push_back(wide(random));
  for (double v : values) {
    // ASSERT stops at the first mismatch instead of printing up to some 350,000 of them, and
    // hexfloat shows the exact value that failed.
    ASSERT_EQ(S::DoubleToString(v), expected(v)) << std::hexfloat << v;
    float f = static_cast<float>(v);
    // A value such as 1e300 / 3 does not fit a float. Infinity has no common answer to compare,
    // since printf writes "inf" and the double writer "0".
    if (std::isfinite(f)) {
      ASSERT_EQ(S::ToUTF8(FloatToWString(f)), expected(f)) << std::hexfloat << f;
    }
  }
}

TEST(RStringUtilsNumbers, FloatToWString) {
  // A float is written as the double it widens to, not as the shortest text that would read back
  // as the same float.
  for (float f : {0.1f, 1.0f / 3.0f, -12.75f, 1e10f, 0.0f})
    EXPECT_EQ(FloatToWString(f), S::DoubleToWString(static_cast<double>(f)));
  EXPECT_EQ(FloatToWString(0.5f), u"0.5");
}

// Zeros are cut only behind a decimal mark: "100" keeps both of its zeros, while "3.000000" loses
// the mark along with them.
TEST(RStringUtilsNumbers, TrimTrailingZeros) {
  struct Case {
    const char* in;
    // Makes the mark a '.': "2,500000" becomes "2.5" with it and "2,5" without.
    bool force;
    const char* out;
  };
  const Case cases[] = {
      {"1.500000", true, "1.5"}, {"3.000000", true, "3"}, {"100", true, "100"},
      {"2,500000", true, "2.5"}, {"2,500000", false, "2,5"}, {"0", true, "0"},
      {"inf", true, "inf"},      {"10.0100", true, "10.01"},
  };
  for (const Case& c : cases) {
    std::string t = c.in;
    S::TrimTrailingZerosA(t, c.force);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

// Decimals are cut, not rounded: "12.3456" gives "12.34", where rounding would give "12.35".
TEST(RStringUtilsNumbers, TruncateTwoDecimals) {
  struct Case {
    const char16_t* in;
    // Fills up to two decimals and adds the mark if there is none, so "7" becomes "7.00". Empty
    // text stays empty even so.
    bool pad;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"3.1", true, u"3.10"},  {u"3.", true, u"3.00"},     {u"3.14159", false, u"3.14"},
      {u"12.3456", true, u"12.34"}, {u"7", true, u"7.00"}, {u"7", false, u"7"},
      {u"3.1", false, u"3.1"},  {u"", true, u""},           {u"1.25", true, u"1.25"},
  };
  for (const Case& c : cases) {
    std::u16string t = c.in;
    S::TruncateTwoDecimals(t, c.pad);
    EXPECT_EQ(t, c.out);
  }
}

TEST(RStringUtilsNumbers, FormattedLengthAndBool) {
  // "1.500000" has eight characters; the closing zero is not counted, so a buffer needs one more.
  EXPECT_EQ(S::FormattedLengthA("%f", 1.5), 8);
  EXPECT_EQ(S::FormattedLengthA("%d-%s", 42, "ab"), 5);
  // The row is the style number, so the order of the rows is part of what is checked.
  const char16_t* expected[][2] = {{u"true", u"false"}, {u"TRUE", u"FALSE"}, {u"True", u"False"},
                                   {u"1", u"0"},        {u"Yes", u"No"},     {u"YES", u"NO"},
                                   {u"yes", u"no"}};
  for (int style = 0; style < 7; ++style) {
    EXPECT_EQ(S::BoolToString(true, style), expected[style][0]);
    EXPECT_EQ(S::BoolToString(false, style), expected[style][1]);
  }
  // A style outside the table falls back to the words of style 0.
  EXPECT_EQ(S::BoolToString(true, 9), u"true");
  EXPECT_EQ(S::BoolToString(false), u"false");
}

TEST(RStringUtilsNumbers, SignedReaders) {
  struct Case {
    const char* text;
    int value;
  };
  // An opening parenthesis alone marks a negative number, so "(3" is -3 without its partner.
  // Leading blanks are not skipped (" 5" gives 0), reading ends at the first character that is no
  // digit, and values outside int clamp to the nearest limit.
  const Case cases[] = {
      {"(42)", -42},           {"-", 0},          {"12abc", 12},  {" 5", 0},
      {"99999999999", 2147483647}, {"-2147483649", -2147483648}, {"+7", 7},
      {"(3", -3},              {"", 0},           {"-2147483648", -2147483648},
      {"99999999999999999999999", 2147483647},  // too long still clamps
      {"-99999999999999999999999", -2147483648},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S::ToIntA(c.text), c.value) << c.text;
    EXPECT_EQ(S::ToInt(S::ToUTF16(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(S::ToInt64A("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(S::ToInt64A("123456789012"), 123456789012LL);
  // Unlike the int reader, this one does not clamp: 2^63 is one more than the maximum and comes
  // out as the minimum.
  EXPECT_EQ(S::ToInt64A("9223372036854775808"), std::numeric_limits<int64_t>::min());  // wraps
}

TEST(RStringUtilsNumbers, UnsignedReaders) {
  EXPECT_EQ(S::ToUIntA("4294967296"), 4294967295u);
  EXPECT_EQ(S::ToUIntA("99999999999999999999999"), 4294967295u);
  EXPECT_EQ(S::ToUIntA("+"), 0u);
  // A minus sign is not accepted, so no digit is read and the result is 0, not 5 or a value
  // wrapped to the top of the range.
  EXPECT_EQ(S::ToUIntA("-5"), 0u);
  EXPECT_EQ(S::ToUIntA("+12x"), 12u);
  EXPECT_EQ(S::ToUInt(u"200"), 200u);
  EXPECT_EQ(S::ToUInt64A("18446744073709551615"), ~0ULL);
  // The text is 2^64, one past the largest value; ToUIntA clamps in the same position.
  EXPECT_EQ(S::ToUInt64A("18446744073709551616"), 0ULL);  // wraps
  EXPECT_EQ(S::ToUInt64(u"5000000000"), 5000000000ULL);
}

TEST(RStringUtilsNumbers, DoubleReaders) {
  struct Case {
    const char* text;
    double value;
  };
  // Text before the number is skipped, and ',' counts as a decimal mark. So "1,234.5" is 1.234,
  // ending at the second mark, and "e5" is 5 because an 'e' without digits before it is no
  // exponent.
  const Case cases[] = {
      {"12,5", 12.5}, {"width: -3.5px", -3.5}, {"1,234.5", 1.234}, {"abc", 0.0},
      {"-.5", -0.5},  {"e5", 5.0},             {"1e3", 1000.0},    {"", 0.0},
      {"-", 0.0},     {".", 0.0},
      // Nothing past the range: such text reads as "inf" always did.
      {"1e999", 0.0}, {"-inf", 0.0},           {"-nan", 0.0},      {"inf", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(S::ToDouble(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(S::ToDoubleW(S::ToUTF16(c.text)), c.value) << c.text;
  }
  EXPECT_FLOAT_EQ(S::ToFloat(u"0.1"), 0.1f);
  EXPECT_FLOAT_EQ(S::ToFloat(u"3e38"), 3e38f);
  // The largest float is about 3.4e38, so 3e38 still reads while 4e38 gives 0, just as "1e999"
  // does for a double.
  EXPECT_EQ(S::ToFloat(u"4e38"), 0.0f);  // beyond the float range
  EXPECT_NE(S::GetCLocale(), static_cast<locale_t>(nullptr));
}

// Stored files are full of short plain decimals, which the reader takes
// without strtod: each must give strtod's very bits (its sign too), with
// ',' read as '.', and anything longer or odd must still go the long way.
TEST(RStringUtilsNumbers, PlainDecimalsReadAsStrtodReadsThem) {
  // Comparing bits tells -0.0 from 0.0, which == treats as equal.
  auto bits = [](double value) {
    uint64_t out = 0;
    std::memcpy(&out, &value, sizeof out);
    return out;
  };
  // Takes its text by value, as the ',' is changed to '.' in place and the caller still needs the
  // original.
  auto reference = [](std::string text) {
    for (char& c : text)
      if (c == ',') c = '.';
    return std::strtod(text.c_str(), nullptr);
  };
  // Fifteen digits always fit a double exactly as a whole number, being below 2^53.
  // 9007199254740993 is 2^53 + 1, the first whole number that does not fit.
  std::vector<std::string> texts = {"0",        "-0",        "+0",          "-0.0",
                                    "7",        "+7",        "0.1",         "2,5",
                                    "-2,5",     "3.14159",   "255",         "0.30000000000001",
                                    "999999999999999",       "0.000000000000001",
                                    "123456.789012345",      "-98765432109876.5",
                                    // Sixteen digits and more: the long way.
                                    "1234567890123456",      "0.1234567890123456789",
                                    "9007199254740993",      "00000000000000000001.5"};
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    // Counts the digits after the mark, from 0 (no mark) to one less than all of them, so a digit
    // always stands in front.
    const int point = static_cast<int>(random() % static_cast<uint64_t>(digits));
    // Counting from the end leaves a leading '-' out of the sum: "-12345" with point 2 becomes
    // "-123.45".
    if (point > 0) text.insert(text.size() - static_cast<size_t>(point), random() % 2 ? "." : ",");
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const double expected = reference(text);
    EXPECT_EQ(bits(S::ToDouble(text)), bits(expected)) << text;
    EXPECT_EQ(bits(S::ToDoubleW(S::ToUTF16(text))), bits(expected)) << text;
  }
  // Not plain: read as before.
  EXPECT_EQ(S::ToDouble("5."), 5.0);
  EXPECT_EQ(S::ToDouble(".5"), 0.5);
  EXPECT_EQ(S::ToDouble("1.2.3"), 1.2);
  EXPECT_EQ(S::ToDouble("12 "), 12.0);
  // A sign must be followed directly by a number; the reader does not go on to find the "-1"
  // inside.
  EXPECT_EQ(S::ToDouble("--1"), 0.0);
}

// A value the reader would not read back is written as what it reads: a
// width that overflowed while editing saves and reloads the same.
TEST(RStringUtilsNumbers, NonFiniteValuesWriteWhatTheyReadBackAs) {
  for (const double value : {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
    const std::string text = S::DoubleToString(value);
    EXPECT_EQ(text, "0");
    // Writing, reading and writing again must settle at once, so a second save does not change the
    // stored text.
    EXPECT_EQ(S::DoubleToString(S::ToDouble(text)), text);
    EXPECT_EQ(S::DoubleToStringA(value), "0");
  }
}

TEST(RStringUtilsNumbers, TryParse) {
  // 99 is a mark that none of the failing texts could produce; still finding it afterwards shows
  // that a failed parse leaves the output alone.
  int out = 99;
  EXPECT_FALSE(S::TryParseIntA("x1", out));
  EXPECT_FALSE(S::TryParseIntA("-", out));
  EXPECT_FALSE(S::TryParseIntA("", out));
  EXPECT_EQ(out, 99);
  EXPECT_TRUE(S::TryParseIntA("(12", out));
  EXPECT_EQ(out, -12);
  // Text after the digits does not make the parse fail.
  EXPECT_TRUE(S::TryParseInt(u"+8x", out));
  EXPECT_EQ(out, 8);

  uint32_t hex = 7;
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // There are two kinds of failure. Without a hex digit to start with, the output keeps its 7; a
  // value too large, such as 100000000 (2^32), also returns false but sets the output to the
  // maximum. A bare "0x" counts as a successful 0.
  const Case cases[] = {
      {"ff", true, 255},          {"0x1A", true, 26},       {"G1", false, 7},
      {"100000000", false, 4294967295u}, {"0x", true, 0},  {"", false, 7},
      {"FFFFFFFF", true, 4294967295u},
      {"10000000000000000", false, 4294967295u},  // would wrap to 0 in 64 bits
  };
  for (const Case& c : cases) {
    // Set again for each case, or a value left by the case before could pass for an untouched
    // output.
    hex = 7;
    EXPECT_EQ(S::TryParseHexA(c.text, hex), c.ok) << c.text;
    EXPECT_EQ(hex, c.value) << c.text;
  }
}

// Case and outer blanks or tabs are ignored, but a line feed is not, so "1\n" is false. The whole
// word must match: "yess" is false too.
TEST(RStringUtilsNumbers, ToBool) {
  for (const char16_t* t : {u"Yes", u"t", u" yes ", u"TRUE", u"1", u"y", u"\ttrue"})
    EXPECT_TRUE(S::ToBool(t)) << S::ToUTF8(t);
  for (const char16_t* t : {u"no", u"2", u"", u"1\n", u"false", u"yess"})
    EXPECT_FALSE(S::ToBool(t)) << S::ToUTF8(t);
}

// The number is a least width, not a count of zeros to add, and text that is already longer is not
// cut.
TEST(RStringUtilsNumbers, PadLeftZeros) {
  std::u16string t = u"F";
  S::PadLeftZeros(t, 2);
  EXPECT_EQ(t, u"0F");
  S::PadLeftZeros(t, 1);
  EXPECT_EQ(t, u"0F");
}
