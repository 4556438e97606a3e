// Line breaking and line layout: hard breaks, wrapping at break characters
// or anywhere, CJK break characters, runs in right-to-left lines, breaks
// across font runs, baselines and alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "RTextLayoutTestFixture.h"

namespace {

class RTextLayoutLinesTest : public TextLayoutTest {
 protected:
  // A wrap width between the widths of the first n and n + 1 characters.
  static float WrapBetween(const std::u16string& text, size_t n) {
    return (Width(text.substr(0, n)) + Width(text.substr(0, n + 1))) * 0.5f;
  }
  static std::vector<std::u16string> Lines(const RTextLayoutBase& layout) {
    std::vector<std::u16string> out;
    for (const auto& [key, line] : layout.mpLines) out.push_back(LineText(layout, key));
    return out;
  }
};

TEST_F(RTextLayoutLinesTest, HardBreaksEndLinesAndAFinalBreakLeavesAnEmptyLine) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"");
  ASSERT_EQ(layout.mpLines.size(), 1u);
  EXPECT_EQ(layout.mpLines.begin()->first, 0u);
  EXPECT_EQ(layout.mpLines.begin()->second.height, 23.0f);
  EXPECT_TRUE(layout.mpLines.begin()->second.placements.empty());
  EXPECT_EQ(layout.GetHeight(), 23.0f);

  LayOut(layout, u"ab\r\n");
  ASSERT_EQ(layout.mpLines.size(), 2u);
  const RTextLayoutLine& first = layout.mpLines.at(0);
  ASSERT_EQ(first.placements.size(), 3u);
  EXPECT_TRUE(first.placements[2].IsLineBreak());
  const RTextLayoutLine& last = layout.mpLines.at(4);
  EXPECT_TRUE(last.placements.empty());
  EXPECT_FLOAT_EQ(last.y, first.height);

  // The single-line kinds never wrap but do break at CR and LF.
  RTextLayout1Line1Format single;
  single.SetText(u"a long line of words\nsecond");
  single.Update(false);
  EXPECT_EQ(single.mpLines.size(), 2u);
  EXPECT_FLOAT_EQ(single.GetWidth(), Width(u"a long line of words"));
}

TEST_F(RTextLayoutLinesTest, WrapsAfterTheLastBreakCharacterOrAnywhere) {
  const std::u16string text = u"hello world";
  const float wrap = WrapBetween(text, 8);  // fits "hello wo", not the r
  struct Case {
    bool anywhere;
    std::vector<std::u16string> lines;
  };
  for (const Case& c : {Case{false, {u"hello ", u"world"}}, Case{true, {u"hello wo", u"rld"}}}) {
    RTextLayoutMLineMFormat layout;
    layout.SetBreakAnywhere(c.anywhere);
    LayOut(layout, text, wrap);
    EXPECT_EQ(Lines(layout), c.lines) << c.anywhere;
  }

  // A word wider than the line breaks before the first character that does
  // not fit; a character wider than the line alone stays on it.
  RTextLayoutMLineMFormat word;
  LayOut(word, u"abcdefg", WrapBetween(u"abcdefg", 4));
  EXPECT_EQ(Lines(word), (std::vector<std::u16string>{u"abcd", u"efg"}));
  LayOut(word, u"abc", 1.0f);
  EXPECT_EQ(Lines(word), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_GT(word.mpLines.at(0).width, 1.0f);
}

TEST_F(RTextLayoutLinesTest, CjkBreakCharactersEndLinesLikeSpaces) {
  const char16_t X = 0x6587;
  struct Case {
    char16_t c;
    size_t firstLine;
  };
  // The third character: a break character ends the line after it; any
  // other ideograph breaks where the line overflows.
  for (const Case& c : {Case{0x3002, 3}, Case{0xFF0C, 3}, Case{0xFF1F, 3}, Case{0x4E00, 3},
                        Case{0x6587, 4}, Case{0x4E01, 4}}) {
    const std::u16string text{X, X, c.c, X, X, X};
    RTextLayoutMLineMFormat layout;
    LayOut(layout, text, WrapBetween(text, 4));
    ASSERT_GE(layout.mpLines.size(), 2u);
    EXPECT_EQ(std::next(layout.mpLines.begin())->first, c.firstLine) << std::hex << int(c.c);
  }
}

TEST_F(RTextLayoutLinesTest, ALeftToRightRunInARightToLeftLineGoesToTheLeftInItsOwnOrder) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"\u0645\u0631\u062D\u0628\u0627 abc");
  ASSERT_EQ(layout.mpLines.size(), 1u);
  const auto& P = layout.mpLines.at(0).placements;
  ASSERT_GE(P.size(), 5u);
  EXPECT_EQ(P[0].first, 6);
  EXPECT_EQ(P[1].first, 7);
  EXPECT_EQ(P[2].first, 8);
  EXPECT_EQ(P[3].first, 5);  // the space, right to left after the Arabic
  EXPECT_EQ(P.back().first, 0);
  for (size_t i = 1; i < P.size(); ++i) EXPECT_GE(P[i].penX, P[i - 1].penX);
}

TEST_F(RTextLayoutLinesTest, BreaksNeverGoBackToAnEarlierRunOfTheLine) {
  auto twoFonts = [](RTextLayoutBase& layout, const std::u16string& text) {
    layout.SetText(text);
    layout.SetFontRange(u"LiberationSerif", 6, 99);
  };
  RTextLayout1Line1Format probe;
  twoFonts(probe, u"hello wo");
  probe.Update(false);
  const float upToO = probe.GetWidth();
  twoFonts(probe, u"hello wor");
  probe.Update(false);
  const float upToR = probe.GetWidth();

  RTextLayoutMLineMFormat layout;
  layout.fWrapWidth = (upToO + upToR) * 0.5f;
  twoFonts(layout, u"hello world");
  layout.Update(false);
  EXPECT_EQ(Lines(layout), (std::vector<std::u16string>{u"hello wo", u"rld"}));

  // The second run's first character overflows: it stays on the line.
  layout.fWrapWidth = Width(u"hello ") + 0.5f;
  layout.Update(true);
  EXPECT_EQ(Lines(layout)[0], u"hello w");
  EXPECT_GT(layout.mpLines.at(0).width, layout.fWrapWidth);
}

TEST_F(RTextLayoutLinesTest, MixedHeightsShareOneBaseline) {
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"aXb");
  layout.SetTextHeightRange(46.0f, 1, 1);
  layout.Update(false);
  const RTextLayoutLine& line = layout.mpLines.at(0);
  EXPECT_EQ(line.height, 46.0f);
  float baseline = -1.0f;
  for (const RTextGlyphPlacement& p : line.placements) {
    const float scale = layout.format.GetTextHeightAt(p.first) / p.face->GetResolution();
    const float glyphBaseline =
        p.quadY + p.quadHeight - (p.face->GetResolution() - p.face->GetAscent()) * scale;
    if (baseline < 0.0f) baseline = glyphBaseline;
    EXPECT_NEAR(glyphBaseline, baseline, 1e-3f) << p.first;
  }
  EXPECT_NEAR(baseline, RTextLayoutBase::GetBaseline(line), 1e-3f);
}

TEST_F(RTextLayoutLinesTest, TheParagraphAtZeroAlignsEveryLine) {
  struct Case {
    int32_t alignment;
    float x;  // as a fraction of the free width
  };
  for (const Case& c : {Case{0, 0.0f}, Case{1, 0.5f}, Case{2, 1.0f}, Case{3, 0.0f}}) {
    RTextLayoutMLineMFormat layout;
    layout.fMinContentWidth = 300.0f;
    layout.SetText(u"ab\ncd");
    layout.SetAlignment(c.alignment);
    layout.format.mpParagraph[3] = RParagraphFormat{0, 0, false};  // ignored
    layout.Update(false);
    for (const auto& [key, line] : layout.mpLines) {
      EXPECT_NEAR(line.x, (300.0f - line.width) * c.x, 1e-3f) << c.alignment << " " << key;
    }
  }
}

TEST_F(RTextLayoutLinesTest, GlyphIndexOfFindsTheClusterAtOrAfterAPosition) {
  RTextLayoutRun ltr{10, 14, nullptr, false, {{5, 10, 10}, {6, 11, 12}, {7, 11, 12}, {8, 13, 14}}};
  RTextLayoutRun rtl{10, 14, nullptr, true, {{8, 13, 14}, {6, 11, 12}, {5, 10, 10}}};
  struct Case {
    uint32_t pos;
    int64_t ltr, rtl;
  };
  for (const Case& c : {Case{9, -1, -1}, Case{10, 0, 2}, Case{11, 1, 1}, Case{12, 3, 0},
                        Case{13, 3, 0}, Case{14, 4, -1}, Case{15, -1, -1}}) {
    EXPECT_EQ(RTextLayoutBase::GlyphIndexOf(ltr, c.pos), c.ltr) << c.pos;
    EXPECT_EQ(RTextLayoutBase::GlyphIndexOf(rtl, c.pos), c.rtl) << c.pos;
  }
}

// Typing re-lays out only from the edited line: the result must be the
// lines, decorations and colours a full layout of the same text and format
// gives.
TEST_F(RTextLayoutLinesTest, APartialRelayoutGivesTheLinesOfAFullOne) {
  auto describe = [](const RTextLayoutBase& layout) {
    std::string out;
    for (const auto& [key, line] : layout.mpLines) {
      out += std::to_string(key) + ":" + std::to_string(line.width) + "," +
             std::to_string(line.y) + "," + std::to_string(line.placements.size()) + "," +
             std::to_string(line.underlines.size()) + "," +
             std::to_string(line.selections.size()) + ",";
      for (const RTextGlyphPlacement& p : line.placements) out += std::to_string(p.colour.r) + ".";
      out += " ";
    }
    return out;
  };
  const std::u16string words[] = {u"alpha ", u"be ",     u"gamma\n", u"x",
                                  u"\r\n",   u"delta, ", u"1 ",      u"\u0E01\u0E02 "};
  std::mt19937 rng(7);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  for (int round = 0; round < 60; ++round) {
    RTextLayoutMLineMFormat edited;
    std::u16string text;
    for (int i = 0; i < 12; ++i) text += words[pick(8)];
    LayOut(edited, text, 120.0f);
    for (int edit = 0; edit < 4; ++edit) {
      const uint32_t length = static_cast<uint32_t>(edited.sText.size());
      const uint32_t at = pick(length);
      switch (pick(6)) {
        case 0: edited.InsertText(words[pick(8)], at); break;
        case 1: edited.DeleteText(at, 1 + pick(4)); break;
        case 2: edited.SetBoldRange(true, at, 1 + pick(5)); break;
        case 3: edited.SetUnderlineRange(true, at, 1 + pick(9)); break;
        case 4: edited.SetTextColorRange({200, 1, 1, 255}, at, 1 + pick(9)); break;
        default: edited.SetSelectionColorRange({1, 200, 1, 255}, at, 1 + pick(9)); break;
      }
      edited.Update(false);
      RTextLayoutMLineMFormat full;
      full.fWrapWidth = 120.0f;
      full.sText = edited.sText;
      full.format = edited.format;
      full.Update(true);
      ASSERT_EQ(describe(edited), describe(full)) << "round " << round << ", edit " << edit;
    }
  }
}

}  // namespace
