/*
 * Pins down a four-byte colour: its layout in memory, its reading and writing as hex and CSS text,
 * its shading and its random choice. The hex writer feeds the parser in a round trip, and the CSS
 * writer is compared with text put together from the RStringUtils number writers. The parser
 * returns how many channels it read and leaves the colour alone when that is 0.
 */
#include "foundation/RColorRGBA.h"
#include "foundation/RStringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(RColorRGBA, LayoutIsOneLittleEndianWord) {
  const RColorRGBA black(0, 0, 0, 255);
  uint32_t word = 0;
  // Red is the lowest byte and alpha the highest, so opaque black reads as 0xFF000000.
  std::memcpy(&word, &black, 4);
  EXPECT_EQ(word, 0xFF000000u);
  const RColorRGBA red(255, 0, 0, 0);
  std::memcpy(&word, &red, 4);
  EXPECT_EQ(word, 0x000000FFu);
}

TEST(RColorRGBA, FromHexString) {
  struct Case {
    const char16_t* text;
    // 4 when alpha was given, 3 when it was not, 0 when nothing could be read.
    int result;
    RColorRGBA color;
  };
  const RColorRGBA untouched(9, 9, 9, 9);
  // Six digits give alpha 254, not 255. In "#1234567" the odd seventh digit is dropped, leaving
  // 0x12, 0x34, 0x56, which is 18, 52, 86.
  const Case cases[] = {
      {u"#FF000080", 4, {255, 0, 0, 128}},  {u"0xff0000", 3, {255, 0, 0, 254}},
      {u"FF0000", 3, {255, 0, 0, 254}},     {u"#FFF", 0, untouched},
      {u"#1234567", 3, {18, 52, 86, 254}},  {u"0X00FF00FF", 4, {0, 255, 0, 255}},
      {u"#", 0, untouched},                 {u"", 0, untouched},
      {u"#0a0B0c0D99", 4, {10, 11, 12, 13}},  // characters after the eighth ignored
      {u"#GG0000", 3, {0, 0, 0, 254}},        // a bad pair reads as 0
  };
  for (const Case& c : cases) {
    RColorRGBA color = untouched;
    EXPECT_EQ(color.FromHexString(c.text), c.result);
    EXPECT_EQ(color, c.color);
  }
  RColorRGBA color = untouched;
  EXPECT_EQ(color.FromHexString(nullptr), 0);
}

TEST(RColorRGBA, HexAndCssWriters) {
  const RColorRGBA orange(255, 128, 0, 255);
  EXPECT_EQ(orange.ToHexString(u"#", false), u"#FF8000");
  EXPECT_EQ(orange.ToHexString(u"#", true), u"#FF8000FF");
  EXPECT_EQ(orange.ToHexString(u"0x", false), u"0xFF8000");
  EXPECT_EQ(RColorRGBA(1, 2, 3, 4).ToHexString(u"#", true), u"#01020304");
  EXPECT_EQ(orange.ToCSSString(false), u"rgba(255,128,0,255)");

  struct Alpha {
    uint8_t a;
    const char16_t* text;
  };
  for (const Alpha& c : {Alpha{255, u"rgba(0,0,0,1.0)"}, Alpha{0, u"rgba(0,0,0,0.0)"},
                         Alpha{128, u"rgba(0,0,0,0.501961)"}, Alpha{80, u"rgba(0,0,0,0.313726)"}})
    EXPECT_EQ(RColorRGBA(0, 0, 0, c.a).ToCSSString(true), c.text);
  // Every alpha and a spread of channels, against the text built from the
  // number writers.
  for (int a = 0; a < 256; ++a) {
    // Wraps at 256; for alpha 0 the channels are 101, 202 and 47.
    const auto channel = [a](int k) { return static_cast<uint8_t>((a * 37 + k * 101) % 256); };
    const RColorRGBA color(channel(1), channel(2), channel(3), static_cast<uint8_t>(a));
    std::u16string fraction =
        RStringUtils::DoubleToWString(static_cast<double>(static_cast<float>(a) / 255.0f));
    // Only alpha 0 and 255 give whole numbers, which print without a point.
    if (fraction.find(u'.') == std::u16string::npos) fraction += u".0";
    const std::u16string rgb = u"rgba(" + RStringUtils::UInt64ToString(color.r) + u"," +
                               RStringUtils::UInt64ToString(color.g) + u"," +
                               RStringUtils::UInt64ToString(color.b) + u",";
    EXPECT_EQ(color.ToCSSString(true), rgb + fraction + u")") << a;
    EXPECT_EQ(color.ToCSSString(false), rgb + RStringUtils::UInt64ToString(color.a) + u")") << a;
  }
}

TEST(RColorRGBA, HexRoundTrip) {
  const RColorRGBA c(0x12, 0xAB, 0x00, 0x7F);
  RColorRGBA back;
  EXPECT_EQ(back.FromHexString(c.ToHexString(u"#", true).c_str()), 4);
  EXPECT_EQ(back, c);
}

TEST(RColorRGBA, DarkenLightenInvertMap) {
  const RColorRGBA c(200, 100, 0, 10);
  // Lighten moves each channel towards 255 by the given share: 0 + 255 * 0.2 = 51. Alpha stays.
  EXPECT_EQ(RColorRGBA(0, 0, 0, 10).Lighten(0.2f), RColorRGBA(51, 51, 51, 10));
  EXPECT_EQ(c.Darken(0.0f), c);
  EXPECT_EQ(c.Lighten(0.0f), c);
  EXPECT_EQ(c.Darken(1.0f), RColorRGBA(0, 0, 0, 10));
  EXPECT_EQ(c.Lighten(1.0f), RColorRGBA(255, 255, 255, 10));
  EXPECT_EQ(c.Darken(0.5f), RColorRGBA(100, 50, 0, 10));
  // Inverting sets alpha to 255 whatever it was; 16 becomes 255 - 16 = 239.
  EXPECT_EQ(RColorRGBA(255, 0, 16, 7).Inverted(), RColorRGBA(0, 255, 239, 255));
  // 0..255 is scaled onto the range: 51 gives 150 + 51 * 105 / 255 = 171. Alpha is kept.
  EXPECT_EQ(RColorRGBA(0, 255, 51, 3).MapToRange(150, 255), RColorRGBA(150, 255, 171, 3));
}

TEST(RColorRGBA, Random) {
  // Equal bounds give the bound itself; otherwise the upper one is left out, as the loop below
  // checks.
  EXPECT_EQ(RColorRGBA::Random(7, 7, 8, 8, 9, 9), RColorRGBA(7, 8, 9, 255));
  std::srand(1);
  for (int i = 0; i < 50; ++i) {
    const RColorRGBA c = RColorRGBA::Random(70, 200, 70, 200, 70, 200);
    EXPECT_GE(c.r, 70);
    EXPECT_LT(c.r, 200);
    EXPECT_GE(c.b, 70);
    EXPECT_LT(c.b, 200);
    EXPECT_EQ(c.a, 255);
  }
}
