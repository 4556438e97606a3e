// Measuring captions (width, fitting height, middle ellipsis, fit count)
// and the HTML form of a formatted text.
#include "render/RTextLayoutMeasure.h"

#include <gtest/gtest.h>

#include "RTextLayoutTestFixture.h"

namespace {

// Checks the measuring functions and the HTML output against the fonts the fixture registers for
// the suite. Limits that depend on glyph widths are taken from a measured width of the same text,
// so those expectations hold whatever the font's metrics are. The remaining cases use limits far
// too small or far too large, where the exact widths do not matter.
class RTextLayoutMeasureTest : public TextLayoutTest {};

TEST_F(RTextLayoutMeasureTest, WidthsAndFittingHeights) {
  const RSpriteTextFormat plain;
  EXPECT_EQ(MeasureTextWidth(u"", plain), 0.0f);
  EXPECT_FLOAT_EQ(MeasureTextWidth(u"Hello\nworld", plain), MeasureTextWidth(u"Hello", plain));

  RSpriteTextFormat at128;
  at128.SetTextHeightFrom(128.0f, 0);
  const float w128 = MeasureTextWidth(u"Hello", at128);
  ASSERT_GT(w128, 0.0f);
  // Width grows in proportion to text height, so half the width measured at 128 must give 64. The
  // argument is in-out: afterwards it holds the fitted height, which is why it is set again before
  // each later call.
  float width = w128 / 2.0f;
  EXPECT_FLOAT_EQ(FitTextHeightToWidth(u"Hello", plain, width), 64.0f);
  EXPECT_FLOAT_EQ(width, 64.0f);  // written back
  EXPECT_FLOAT_EQ(FitTextHeightToWidthDefault(u"Hello", w128 / 4.0f), 32.0f);

  RSpriteTextFormat tall;
  tall.SetTextHeightFrom(30.0f, 0);
  width = 50.0f;
  // An empty text has no width to scale by, so the format's own height comes back.
  EXPECT_EQ(FitTextHeightToWidth(u"", tall, width), 30.0f);
  width = 0.0f;
  EXPECT_EQ(FitTextHeightToWidth(u"Hello", tall, width), 0.0f);
}

TEST_F(RTextLayoutMeasureTest, EllipsisCutsTheMiddleUntilTheTextFits) {
  const RSpriteTextFormat plain;
  RSpriteTextFormat out;
  // A marker: the two short texts below must leave the output format alone.
  out.mpBold[0] = true;
  EXPECT_EQ(EllipsizeText(u"1234567", plain, 1.0f, out), u"1234567");
  // Eight characters that do not fit are cut to the first four, without dots.
  EXPECT_EQ(EllipsizeText(u"12345678", plain, 5.0f, out), u"1234");
  EXPECT_EQ(out.mpBold, (RRunMap<bool>{{0, true}}));  // untouched

  const std::u16string text = u"abcdefghijklmnopqrst";
  // Never fits: stops with a short left part.
  std::u16string shortened = EllipsizeText(text, plain, 11.0f, out);
  const size_t dots = shortened.find(u"...");
  ASSERT_NE(dots, std::u16string::npos);
  // What follows the left part and the three dots.
  const size_t right = shortened.size() - dots - 3;
  EXPECT_TRUE((dots >= 1 && dots <= 3) || right <= 2) << dots << " " << right;
  EXPECT_EQ(text.substr(text.size() - right), shortened.substr(dots + 3));

  // Wide enough at once: one middle character still gives way to the dots;
  // the right part keeps its format after them.
  RSpriteTextFormat coloured;
  coloured.SetTextColor({255, 0, 0, 255}, 15, 5);
  shortened = EllipsizeText(text, coloured, 1000.0f, out);
  EXPECT_EQ(shortened, u"abcdefghi...klmnopqrst");
  // Of 20 characters, 9 stay on the left, "j" goes and 10 stay on the right. Coloured position 15
  // ("p") is the sixth of the right part, hence 9 + 3 + 5 = 17; 16 is the uncoloured "o".
  EXPECT_EQ(GetRunValueAt(out.mpTextColor, 9 + 3 + 5, RColorRGBA{}), (RColorRGBA{255, 0, 0, 255}));
  EXPECT_EQ(GetRunValueAt(out.mpTextColor, 9 + 3 + 4, RColorRGBA{}),
            RSpriteTextFormat::kDefaultTextColor);
  EXPECT_EQ(out.GetTextHeightAt(10), 23.0f);
}

TEST_F(RTextLayoutMeasureTest, FitCountNeverCountsTheLastGlyph) {
  const RSpriteTextFormat plain;
  EXPECT_EQ(CountCharsThatFit(u"abcdef", plain, 1000.0f), 5);
  EXPECT_EQ(CountCharsThatFit(u"a", plain, 1000.0f), 0);
  EXPECT_EQ(CountCharsThatFit(u"", plain, 1000.0f), 0);
  EXPECT_EQ(CountCharsThatFit(u"\nabc", plain, 1000.0f), 0);
  // Counting ends at the break: "abc" gives 2, its last glyph left out.
  EXPECT_EQ(CountCharsThatFit(u"abc\ndef", plain, 1000.0f), 2);
  const float ab = MeasureTextWidth(u"ab", plain);
  EXPECT_EQ(CountCharsThatFit(u"abcdef", plain, ab + 0.01f), 2);
  // The comparison is strict: a prefix exactly as wide as the limit does not fit.
  EXPECT_EQ(CountCharsThatFit(u"abcdef", plain, ab), 1);
  EXPECT_EQ(CountCharsThatFit(u"abcdef", plain, 0.0f), 0);
}

TEST_F(RTextLayoutMeasureTest, HtmlNestsTheStyleElementsPerSegment) {
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"x");
  layout.SetBold(true);
  layout.SetItalic(true);
  EXPECT_EQ(layout.GetHtml(), u"<b><i>x</i></b>");

  layout.SetText(u"a<b\r\nplain bold");
  layout.SetBold(false);
  layout.SetItalic(false);
  // The break takes positions 3 and 4, so "bold" starts at 11. Underline covers "bo" and
  // strike-out only "o", giving segments "b", "o" and "ld"; each closes its elements before the
  // next opens, and the break itself writes nothing.
  layout.SetBoldRange(true, 11, 4);
  layout.SetUnderlineRange(true, 11, 2);
  layout.SetStrikeOutRange(true, 12, 1);
  EXPECT_EQ(layout.GetHtml(), u"a&lt;bplain <b><u>b</u></b><b><u><s>o</s></u></b><b>ld</b>");

  layout.SetText(u"");
  EXPECT_EQ(layout.GetHtml(), u"");
}

}  // namespace
