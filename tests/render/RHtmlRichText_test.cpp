#include "render/RHtmlRichText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "HtmlRichTextReference.h"

namespace {

// One character per text position: '1' where the map says true.
std::string Mask(const RRunMap<bool>& map, size_t length) {
  std::string mask;
  for (size_t i = 0; i < length; ++i)
    mask += GetRunValueAt(map, static_cast<uint32_t>(i), false) ? '1' : '0';
  return mask;
}

struct HtmlCase {
  const char16_t* input;
  const char16_t* text;
  const char* bold;  // mask over the text
  const char* italic;
};

const HtmlCase kCases[] = {
    {u"<html><body><p>Hello <b>big</b> world</p><p>Two</p></body></html>",
     u"Hello big world\nTwo", "0000001110000000000", nullptr},
    {u"<ul>\r\n  <li>one</li>\n\t<li>two</li></ul>", u"* one\n * two", nullptr, nullptr},
    {u"<P>A</P><P>B</P>", u"A\nB", nullptr, nullptr},
    {u"a > b", u"a  b", nullptr, nullptr},
    // "> <" loses its space before the scan.
    {u"<B>up</B> <b>mixed</B> x", u"upmixed x", "111111100", nullptr},
    {u"<i>x<b>y</i>z</b>", u"xyz", "011", "110"},
    {u"<strong>x</strong><em>y</em><br>z<span>w</span>", u"xyzw", "0000", "0000"},
    {u"x<b>", u"x", "0", nullptr},           // a tag with nothing after it opens nothing
    {u"<b>x", u"x", "0", nullptr},           // never closed
    {u"   \r\n\t  ", u"", nullptr, nullptr},
    // HTML's named characters read like the XML ones; unknown names stay.
    {u"a&nbsp;b&eacute;&hellip;&nosuch;&NBSP;", u"a\u00a0b\u00e9\u2026&nosuch;&NBSP;", nullptr,
     nullptr},
    // Encoded markup is text: decoded after the tags were found, it eats
    // nothing and opens nothing.
    {u"&lt;b&gt;x", u"<b>x", "0000", nullptr},
    {u"<b>x&lt;/b&gt;y</b>z", u"x</b>yz", "1111110", nullptr},
    {u"1 &lt; 2 &amp;&amp; 3 &gt; 2, &#65;&#x42;", u"1 < 2 && 3 > 2, AB", nullptr, nullptr},
    {u"&amp;lt;b&amp;gt;", u"&lt;b&gt;", nullptr, nullptr},
    {u"&#32;&#10;lead", u"lead", nullptr, nullptr},
};

TEST(HtmlRichText, TextAndStyleRuns) {
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const HtmlCase& c = kCases[i];
    SCOPED_TRACE(i);
    std::u16string text = u"stale";
    RSpriteTextFormat format;
    ASSERT_TRUE(ParseHtmlRichText(c.input, text, format));
    EXPECT_EQ(text, c.text);
    if (c.bold) {
      EXPECT_EQ(Mask(format.mpBold, text.size()), c.bold);
    }
    if (c.italic) {
      EXPECT_EQ(Mask(format.mpItalic, text.size()), c.italic);
    }
  }
}

TEST(HtmlRichText, DefaultsAtStart) {
  std::u16string text;
  RSpriteTextFormat format;
  ParseHtmlRichText(u"plain", text, format);
  EXPECT_EQ(format.mpTextFont, (RRunMap<std::u16string>{{0, u"LiberationSans"}}));
  EXPECT_EQ(format.mpBold, (RRunMap<bool>{{0, false}}));
  EXPECT_FALSE(format.HasSeveralRuns());
}

TEST(HtmlRichText, FontTags) {
  struct Case {
    const char16_t* input;
    RColorRGBA color;  // over "red"
    float height;
  };
  const RColorRGBA kDefault = RSpriteTextFormat::kDefaultTextColor;
  const Case cases[] = {
      {u"<font color=\"#ff0000\" size=\"2\">red</font>!", {255, 0, 0, 254}, 20.0f},
      {u"<FONT SIZE=9 COLOR='0x00FF0080'>red</FONT>!", {0, 255, 0, 128}, 72.0f},
      {u"<font  size=0.5  color=red>red</font>!", {0, 0, 0, 255}, 10.0f},
      {u"<font size=big>red</font>!", kDefault, 10.0f},
      {u"<font face=\"Arial\">red</font>!", kDefault, 23.0f},
      {u"<Font color=#ff0000 size=3>red</Font>!", kDefault, 23.0f},
      {u"<font color=#00ff00><font color=#ff0000>red</font>!", {0, 255, 0, 254}, 23.0f},
      {u"<font color=&quot;#0000ff&quot;>red</font>!", {0, 0, 255, 254}, 23.0f},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    std::u16string text;
    RSpriteTextFormat format;
    ParseHtmlRichText(c.input, text, format);
    ASSERT_EQ(text, u"red!");
    for (uint32_t pos = 0; pos < 3; ++pos) {
      EXPECT_EQ(GetRunValueAt(format.mpTextColor, pos, kDefault), c.color);
      EXPECT_EQ(format.GetTextHeightAt(pos), c.height);
    }
    // The run ends with the closing tag.
    EXPECT_EQ(GetRunValueAt(format.mpTextColor, 3, kDefault), kDefault);
    EXPECT_EQ(format.GetTextHeightAt(3), 23.0f);
  }
}

// What a parse produced, for comparing two parses.
std::string Describe(const std::u16string& text, const RSpriteTextFormat& format) {
  std::string out = RStringUtils::ToUTF8(text) + "|";
  auto add = [&](const char* name, const auto& map, auto&& value) {
    out += name;
    for (const auto& [key, v] : map) out += " " + std::to_string(key) + "=" + value(v);
    out += "|";
  };
  auto flag = [](bool v) { return std::string(v ? "1" : "0"); };
  auto colour = [](const RColorRGBA& c) { return RStringUtils::ToUTF8(c.ToCSSString(false)); };
  add("b", format.mpBold, flag);
  add("i", format.mpItalic, flag);
  add("u", format.mpUnderline, flag);
  add("s", format.mpStrikeOut, flag);
  add("c", format.mpTextColor, colour);
  add("h", format.mpTextHeight, [](float v) { return std::to_string(v); });
  return out;
}

// Markup made of pieces of tags, attributes, references and text, so that
// font tags run into each other, close inside each other's text, and read
// their items through references that reach across a later tag.
TEST(HtmlRichText, ReadsLikeTheStraightforwardReaderOnAnyMarkup) {
  static const char16_t* const kPieces[] = {
      u"<font", u"<FONT", u"</font", u"</FONT>", u"</font>", u"<Font", u" ", u"  ", u"color=",
      u"COLOR=", u"size=", u"Size=", u"color", u"size", u"#ff0000", u"#00ff0080", u"2", u"9",
      u"0.5", u"'", u"\"", u">", u"<", u"<b>", u"</b>", u"<i>", u"</I>", u"<u>", u"</s>", u"x",
      u"red", u"&", u";", u"&#32", u"&#32;", u"&#x20;", u"&#99;", u"&#x73;", u"&amp;", u"&lt;",
      u"&gt;", u"&quot;", u"&#", u"&#x", u"&#115;ize=", u"c&#111;lor=", u"=", u"<p>", u"<li>",
      u"\n", u"\t", u"&#-5", u"&#(9", u"&#+67;", u"&#67", u"0X", u"x0X1;", u"\u00E9", u"&#x4",
  };
  // Stretches of font tags before one '>', so that tags read each other's
  // items and references, then some text and a closing tag.
  static const char16_t* const kStretchPieces[] = {
      u"<font", u"<font", u"</font", u" ", u" ", u"color=", u"size=", u"color", u"&#32", u"&#",
      u";", u"#f00", u"2", u"c&#111;lor=", u"&#99;", u"&amp;", u"=", u"&#x", u"&#115;ize=",
  };
  // References that reach across a later tag decide what that tag reads.
  static const char16_t* const kCrafted[] = {
      u"<font &#1<font &#32 color=#f00 &#;>text</font>!",
      u"<font &#1<font &#32color=#f00 &#;>text</font>!",
      u"<font &#1 <font &#x20 color=#f00 &lt;>text</font>!",
      u"<font &#1<font c&#111;lor=#f00 &#;>text</font>!",
      u"<font &amp<font color=#f00;>text</font>!",
      u"<font &#-1<font &#(2 size=3 &#; color=#0f0>text</font>!",
      u"<font &#32<font color=#f00;>text</font>!",
      u"<font &#x2<font &#x20; color=#f00>text</font>!",
      u"<font &#1<font &#1<font &#9 size=2 &#; color=#00f>text</font>!",
      u"<font &#1<font x&#32&#;color=#f00>text</font>!",
      u"<font &#1<font x&#+32&#;size=3>text</font>!",
  };
  std::mt19937 rng(29);
  for (int round = 0; round < 6000 + static_cast<int>(std::size(kCrafted)); ++round) {
    std::u16string input;
    if (round >= 6000) {
      input = kCrafted[round - 6000];
    } else if (round % 2 == 0) {
      const int pieces = 1 + static_cast<int>(rng() % 40);
      for (int i = 0; i < pieces; ++i) input += kPieces[rng() % std::size(kPieces)];
    } else {
      for (int stretch = 1 + static_cast<int>(rng() % 3); stretch > 0; --stretch) {
        for (int i = 2 + static_cast<int>(rng() % 16); i > 0; --i) {
          input += kStretchPieces[rng() % std::size(kStretchPieces)];
        }
        input += rng() % 3 == 0 ? u">x" : u">text</font>!";
      }
    }
    std::u16string text, expectedText;
    RSpriteTextFormat format, expectedFormat;
    ParseHtmlRichText(input, text, format);
    html_reference::ParseHtmlRichTextReference(input, expectedText, expectedFormat);
    ASSERT_EQ(Describe(text, format), Describe(expectedText, expectedFormat))
        << "round " << round << ": " << RStringUtils::ToUTF8(input);
  }
}

// Font tags that never end, or that all end at one far '>', read their text
// once: tens of thousands of them parse at once and open what the first
// tag before the '>' that names each item opens.
TEST(HtmlRichText, UnclosedFontTagsReadTheirTextOnce) {
  auto repeat = [](const std::u16string& piece, int count) {
    std::u16string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
  };
  // Without any '>' nothing after the first tag is text.
  std::u16string bare;
  RSpriteTextFormat bareFormat;
  ParseHtmlRichText(u"x" + repeat(u"<font ", 40000) + u"y", bare, bareFormat);
  EXPECT_EQ(bare, u"x");

  const RColorRGBA kDefault = RSpriteTextFormat::kDefaultTextColor;
  struct Case {
    std::u16string input;
    std::u16string text;
    RColorRGBA color;  // over all of the text but its last character
    float height;
  };
  const Case cases[] = {
      {repeat(u"<font ", 40000) + u"color=#00ff00>red</font>!", u"red!", {0, 255, 0, 254}, 23.0f},
      {repeat(u"<font &#", 30000) + u" size=2>red</font>!", u"red!", kDefault, 20.0f},
      {repeat(u"<font &#32", 30000) + u";size=2>red</font>!", u"red!", kDefault, 20.0f},
      {repeat(u"<font color=#0000ff </font ", 20000) + u">red</font>!", u"red!", kDefault, 23.0f},
      {repeat(u"<font </font <font color=#0000ff ", 20000) + u">red</font>!", u"red!",
       {0, 0, 255, 254}, 23.0f},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    std::u16string text;
    RSpriteTextFormat format;
    ParseHtmlRichText(c.input, text, format);
    ASSERT_EQ(text, c.text);
    for (uint32_t pos = 0; pos + 1 < text.size(); ++pos) {
      EXPECT_EQ(GetRunValueAt(format.mpTextColor, pos, kDefault), c.color);
      EXPECT_EQ(format.GetTextHeightAt(pos), c.height);
    }
    EXPECT_EQ(GetRunValueAt(format.mpTextColor, 3, kDefault), kDefault);
    EXPECT_EQ(format.GetTextHeightAt(3), 23.0f);
  }
}

// Many short runs: each is set and merged around itself.
TEST(HtmlRichText, ManyRunsKeepTheirFormats) {
  std::u16string input;
  for (int i = 0; i < 20000; ++i) input += u"<b>x</b>y<font color=#ff0000>z</font>";
  std::u16string text;
  RSpriteTextFormat format;
  ParseHtmlRichText(input, text, format);
  ASSERT_EQ(text.size(), 60000u);
  EXPECT_EQ(Mask(format.mpBold, 6), "100100");
  EXPECT_EQ(format.mpBold.size(), 40000u);
  EXPECT_EQ(format.mpTextColor.size(), 40001u);  // and the default at 0
  EXPECT_EQ(GetRunValueAt(format.mpTextColor, 59998, RColorRGBA()), format.cDefaultTextColor);
  EXPECT_EQ(GetRunValueAt(format.mpTextColor, 59999, RColorRGBA()), (RColorRGBA{255, 0, 0, 254}));
}

}  // namespace
