#include "render/RHtmlRichText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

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
    {u"a&nbsp;b", u"a&nbsp;b", nullptr, nullptr},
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

}  // namespace
