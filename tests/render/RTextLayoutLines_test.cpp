// Line breaking and line layout: hard breaks, wrapping at break characters
// or anywhere, CJK break characters, runs in right-to-left lines, breaks
// across font runs, baselines and alignment; relayouts after edits that
// stop where the new lines meet the old ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "RTextLayoutTestFixture.h"
#include "foundation/RStringUtils.h"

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
  // Everything a relayout produces, floats to the bit (the face of lines
  // without glyphs only when emptyFaces).
  // The layout `build` makes with the plain passes on (breaking, and
  // itemising too when asked) against the general loops: the same, before
  // and after the edit `build` makes.
  template <typename Build>
  static void ExpectPlainAsGeneral(const Build& build, bool itemising, int round) {
    auto made = [&](bool plainOn, RTextLayoutMLineMFormat& layout, std::string& first) {
      if (itemising) RTextLayoutBase::SetPlainItemizingEnabled(plainOn);
      RTextLayoutBase::SetPlainBreakingEnabled(plainOn);
      build(layout, first);
    };
    RTextLayoutMLineMFormat general, plain;
    std::string generalFirst, plainFirst;
    made(false, general, generalFirst);
    made(true, plain, plainFirst);
    ASSERT_EQ(plainFirst, generalFirst) << "round " << round;
    ASSERT_EQ(Describe(plain), Describe(general)) << "round " << round << ", after the edit";
  }

  static std::string Describe(const RTextLayoutBase& layout, bool emptyFaces = true) {
    std::string out;
    char buffer[64];
    auto number = [&](float v) {
      std::snprintf(buffer, sizeof buffer, "%a,", static_cast<double>(v));
      out += buffer;
    };
    auto integer = [&](int64_t v) { out += std::to_string(v) + ","; };
    auto pointer = [&](const void* p) {
      std::snprintf(buffer, sizeof buffer, "%p,", p);
      out += buffer;
    };
    auto colour = [&](const RColorRGBA& c) {
      integer((c.r << 24) | (c.g << 16) | (c.b << 8) | c.a);
    };
    for (const auto& [key, run] : layout.mpRuns) {
      out += "run ";
      // A run's key is its range, also after a relayout moved or spliced it.
      integer(key.first);
      integer(key.second);
      integer(run.first);
      integer(run.last);
      pointer(run.family);
      integer(run.rightToLeft);
      for (const RTextRunGlyph& g : run.glyphs) {
        integer(g.glyph);
        integer(g.first);
        integer(g.last);
      }
      out += "\n";
    }
    for (const auto& [key, line] : layout.mpLines) {
      out += "line ";
      integer(key);
      for (float v : {line.x, line.y, line.width, line.height}) number(v);
      pointer(emptyFaces || !line.placements.empty() ? line.tallestFace : nullptr);
      integer(line.direction);
      integer(line.bStartsInRtlRun);
      integer(line.bEndsWithBreak);
      for (size_t k = 0; k < line.placements.size(); ++k) {
        const RTextGlyphPlacement& p = line.placements[k];
        out += "| ";
        integer(p.first);
        integer(line.LastOf(k));
        number(p.penX);
        colour(line.ColourAt(k));
        integer(p.glyphIndex);
        pointer(line.FaceOf(p));
        integer(p.IsRightToLeft());
      }
      for (const auto* list : {&line.Underlines(), &line.StrikeOuts(), &line.Selections()}) {
        out += "| decorations ";
        for (const RTextDecoration& d : *list) {
          for (float v : {d.x0, d.y0, d.x1, d.y1, d.thickness}) number(v);
          colour(d.colour);
        }
      }
      out += "\n";
    }
    return out;
  }
};

// A layout whose relayouts can be made to go the straightforward way, from
// the first dirty run to the end of the text.
template <typename Kind>
class Relayout : public Kind {
 public:
  explicit Relayout(bool stopEarly) { this->m_stopEarly = stopEarly; }
  // Old lines the last relayout on this thread took over.
  static uint32_t KeptLines() {
    uint32_t runs = 0, lines = 0;
    RTextLayoutBase::GetLastRelayoutKept(runs, lines);
    return lines;
  }
};
using RelayoutLayout = Relayout<RTextLayoutMLineMFormat>;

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

// A stop, comma, colon or at sign between word characters holds a number,
// a time or an e-mail address together: the line ends at the space before
// it. Between other characters, and the other break characters, a line may
// still end after them.
TEST_F(RTextLayoutLinesTest, NumbersTimesAndAddressesStayWhole) {
  struct Case {
    std::u16string text;
    size_t fitting;  // characters the wrap width holds
    std::u16string firstLine;
  };
  const Case cases[] = {
      {u"open 2.59 then", 7, u"open "},
      {u"write mail@larkspinel.com now", 17, u"write "},
      {u"write mail@larkspinel.com now", 8, u"write "},
      {u"costs 1,000 each", 8, u"costs "},
      {u"at 12:30 sharp", 5, u"at "},
      {u"ends. Then", 7, u"ends. "},
      {u"list: a, b", 7, u"list: "},
      {u"a well-known word", 9, u"a well-"},
      {u"path/to/file", 9, u"path/to/"},
  };
  for (const Case& c : cases) {
    RTextLayoutMLineMFormat layout;
    LayOut(layout, c.text, WrapBetween(c.text, c.fitting));
    ASSERT_GE(layout.mpLines.size(), 2u) << RStringUtils::ToUTF8(c.text);
    EXPECT_EQ(Lines(layout).front(), c.firstLine)
        << RStringUtils::ToUTF8(c.text) << " at " << c.fitting;
  }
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
    const RFont::RFontTTF* face = line.FaceOf(p);
    const RTextGlyphQuad quad = layout.GetGlyphQuad(line, p);
    const float scale = layout.format.GetTextHeightAt(p.first) / face->GetResolution();
    const float glyphBaseline =
        quad.y + quad.height - (face->GetResolution() - face->GetAscent()) * scale;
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

// Typing re-lays out only from the edited line and stops where the lines
// meet the old ones again: the result must be what a full layout of the
// same text and format gives, runs, lines, decorations and colours alike.
TEST_F(RTextLayoutLinesTest, APartialRelayoutGivesTheLinesOfAFullOne) {
  const std::u16string words[] = {u"alpha ", u"be ",     u"gamma\n", u"x",
                                  u"\r\n",   u"delta, ", u"1 ",      u"\u0E01\u0E02 "};
  std::mt19937 rng(7);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  uint32_t keptLines = 0;
  for (int round = 0; round < 60; ++round) {
    RelayoutLayout edited(true);
    std::u16string text;
    for (int i = 0; i < 12 + round; ++i) text += words[pick(8)];
    LayOut(edited, text, 120.0f);
    for (int edit = 0; edit < 4; ++edit) {
      const uint32_t length = static_cast<uint32_t>(edited.sText.size());
      const uint32_t at = pick(length + 1);
      switch (pick(7)) {
        case 0: edited.InsertText(words[pick(8)], at); break;
        case 1: edited.DeleteText(at, 1 + pick(4)); break;
        case 2: edited.SetBoldRange(true, at, 1 + pick(5)); break;
        case 3: edited.SetUnderlineRange(true, at, 1 + pick(9)); break;
        case 4: edited.SetTextColorRange({200, 1, 1, 255}, at, 1 + pick(9)); break;
        case 5: edited.InsertText(u"q", at); break;
        default: edited.SetSelectionColorRange({1, 200, 1, 255}, at, 1 + pick(9)); break;
      }
      edited.Update(false);
      keptLines += RelayoutLayout::KeptLines();
      RTextLayoutMLineMFormat full;
      full.fWrapWidth = 120.0f;
      full.sText = edited.sText;
      full.format = edited.format;
      full.Update(true);
      // A relayout that starts at the empty line after a final break takes
      // its face from the line's own position, a full layout from the break:
      // the faces of lines without glyphs may differ.
      ASSERT_EQ(Describe(edited, false), Describe(full, false))
          << "round " << round << ", edit " << edit;
    }
  }
  // The early stop was taken, not only the way to the end.
  EXPECT_GT(keptLines, 500u);
}

// Where the early stop could differ from the straightforward relayout
// (neutral characters between scripts, right-to-left runs, shaped runs,
// runs that no font draws, paragraphs that start with punctuation, several
// edits before one update, lines that start in a run of the other
// direction), both go through the same edits and must agree to the bit.
TEST_F(RTextLayoutLinesTest, StoppingEarlyGivesWhatTheStraightforwardRelayoutGives) {
  const std::vector<std::u16string> latin = {u"alpha ", u"be ", u"gamma, ", u"x", u"(note) ",
                                             u"1984 ", u"Delta. "};
  const std::vector<std::u16string> rtl = {u"\u0645\u0631\u062D\u0628\u0627 ", u"\u0648 ",
                                           u"\u0641\u064A ", u"\u05E9\u05DC\u05D5\u05DD "};
  const std::vector<std::u16string> neutral = {u"- ", u"... ", u"  ", u"!? ", u"12 ", u"3.5 ",
                                               u"\u0661\u0662 ", u", "};
  const std::vector<std::u16string> other = {
      u"\u0E01\u0E02 ", u"\u0928\u092E\u0938\u094D\u0924\u0947 ", u"\U0001F600 ", u"\u2603"};
  const std::vector<std::u16string> breaks = {u"\n", u"\r\n", u"\r", u"\n- "};
  const std::vector<const std::vector<std::u16string>*> pools = {&latin, &rtl, &neutral, &other,
                                                                 &breaks};
  std::mt19937 rng(1234);
  auto pick = [&](size_t n) { return static_cast<uint32_t>(rng() % n); };
  // A text leaning towards one pool: Latin, right to left or neutral.
  auto word = [&](int lean) {
    const uint32_t roll = pick(10);
    const auto* pool = roll < 5 ? pools[static_cast<size_t>(lean)] : pools[pick(pools.size())];
    return (*pool)[pick(pool->size())];
  };
  const float wraps[] = {50.0f, 90.0f, 160.0f, 400.0f, RTextLayoutBase::kNoWrap};
  uint32_t keptLines = 0;
  // One round on a pair of layouts of one kind.
  auto compare = [&](auto& early, auto& straight, int round, int lean) {
    std::u16string text;
    for (int i = 0; i < 30 + 2 * round; ++i) text += word(lean);
    const float wrap = wraps[pick(5)];
    const float spacing = round % 4 == 0 ? 3.0f : 0.0f;
    for (auto* layout : {&early, &straight}) {
      if constexpr (std::is_base_of_v<RTextLayoutMLineMFormat,
                                      std::remove_reference_t<decltype(early)>>) {
        layout->fLineSpacing = spacing;
        layout->fWrapWidth = wrap;
      }
      layout->SetText(text);
      layout->Update(true);
    }
    std::string history;  // the edits, shown when the layouts differ
    for (int update = 0; update < 10; ++update) {
      for (int edit = 0, edits = 1 + static_cast<int>(pick(3)); edit < edits; ++edit) {
        const uint32_t length = static_cast<uint32_t>(early.sText.size());
        const uint32_t at = pick(length + 1);
        const uint32_t count = 1 + pick(6);
        const std::u16string inserted = word(lean);
        const uint32_t op = pick(15);
        history += " op" + std::to_string(op) + "@" + std::to_string(at) + "+" +
                   std::to_string(count) + "/" + std::to_string(inserted.size());
        for (auto* layout : {&early, &straight}) {
          switch (op) {
            case 0: case 1: case 2: layout->InsertText(inserted, at); break;
            case 3: layout->InsertText(inserted, 0); break;
            case 4: layout->AppendText(inserted); break;
            case 5: layout->DeleteText(at, count); break;
            case 6: layout->SetBoldRange(true, at, count); break;
            case 7: layout->SetTextHeightRange(30.0f, at, count); break;
            case 8: layout->SetFontRange(u"LiberationSerif", at, count); break;
            case 9: layout->SetUnderlineRange(true, at, count * 3); break;
            case 10: layout->SetTextColorRange({9, 8, 7, 255}, at, count); break;
            case 11: layout->SetSelectionColorRange({1, 2, 3, 255}, at, count * 2); break;
            case 12: layout->SetItalicRange(true, at, count); break;
            case 13: layout->TruncateText(length - std::min(length, count)); break;
            default: layout->SetFontRange(u"NotoNaskhArabic", at, count); break;
          }
        }
      }
      early.Update(false);
      keptLines += RelayoutLayout::KeptLines();
      straight.Update(false);
      history += " |";
      ASSERT_EQ(Describe(early), Describe(straight))
          << "round " << round << ", update " << update << ":" << history;
    }
  };
  for (int round = 0; round < 48; ++round) {
    const int lean = round % 3;
    // Every fourth round the single-line kind, which relayouts from 0.
    if (round % 4 == 3) {
      Relayout<RTextLayout1Line1Format> early(true), straight(false);
      compare(early, straight, round, lean);
    } else {
      RelayoutLayout early(true), straight(false);
      compare(early, straight, round, lean);
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(keptLines, 500u);
}


// Faces answer texts they shaped before from what the shaper said then: a
// layout of random texts (scripts that need shaping among others), fonts,
// heights and formats is the same to the bit with that and without it,
// laid out once and again.
TEST_F(RTextLayoutLinesTest, ShapedTextsKeptByTheFacesGiveTheLayoutsOfFreshShaping) {
  const std::vector<std::u16string> words = {
      u"alpha ", u"Wave ", u"AVATAR ", u"(draft) ", u"12 ", u"\u0661\u0662 ", u"- ", u"\n",
      u"\u0645\u0631\u062D\u0628\u0627 ", u"\u0627\u0644\u0644\u0647 ", u"\u0641\u064A ",
      u"\u05E9\u05DC\u05D5\u05DD ", u"\u0928\u092E\u0938\u094D\u0924\u0947 ", u"\u0915\u093F ",
      u"\u0E01\u0E02 ", u"\u9879\u76EE "};
  const std::u16string fonts[] = {u"LiberationSans", u"LiberationSerif", u"NotoNaskhArabic",
                                  u"NotoSansSouthAsian"};
  const float heights[] = {12.0f, 23.0f, 31.5f};
  const float wraps[] = {60.0f, 150.0f, 300.0f, RTextLayoutBase::kNoWrap};
  std::mt19937 rng(48);
  auto pick = [&](size_t n) { return static_cast<uint32_t>(rng() % n); };
  struct Step {
    uint32_t op, at, count, value;
  };
  for (int round = 0; round < 40; ++round) {
    std::u16string text;
    for (int i = 0, n = 3 + static_cast<int>(pick(25)); i < n; ++i) {
      text += words[pick(words.size())];
    }
    const float wrap = wraps[pick(std::size(wraps))];
    std::vector<Step> steps;
    for (int i = 0, n = static_cast<int>(pick(5)); i < n; ++i) {
      steps.push_back({pick(5), pick(static_cast<uint32_t>(text.size()) + 1), 1 + pick(12),
                       pick(4)});
    }
    auto build = [&](RTextLayoutMLineMFormat& layout) {
      layout.fWrapWidth = wrap;
      layout.SetText(text);
      for (const Step& step : steps) {
        switch (step.op) {
          case 0: layout.SetFontRange(fonts[step.value], step.at, step.count); break;
          case 1: layout.SetTextHeightRange(heights[step.value % 3], step.at, step.count); break;
          case 2: layout.SetBoldRange(true, step.at, step.count); break;
          case 3: layout.SetItalicRange(true, step.at, step.count); break;
          default: layout.SetFont(fonts[step.value]); break;
        }
      }
      layout.Update(true);
    };
    RFont::RFontTTF::SetShapeCacheEnabled(false);
    RTextLayoutMLineMFormat fresh;
    build(fresh);
    RFont::RFontTTF::SetShapeCacheEnabled(true);
    const std::string expected = Describe(fresh);
    for (int again = 0; again < 2; ++again) {
      RTextLayoutMLineMFormat kept;
      build(kept);
      ASSERT_EQ(Describe(kept), expected) << "round " << round << ", layout " << again;
    }
  }
}

// Runs of one face at one height, a glyph per character, are measured by a
// plain pass: random texts (kerned pairs, spaces, tabs, line breaks, break
// characters, scripts that need shaping or another font), fonts, heights,
// bold and italic ranges and wrap widths give the same layout to the bit
// with it and without it, also after an edit and a relayout.
TEST_F(RTextLayoutLinesTest, ThePlainBreakingPassGivesTheLayoutsOfTheClusterLoop) {
  const std::vector<std::u16string> words = {
      u"AVATAR ", u"Wave ", u"To ", u"yoyo", u"LT", u"alpha ", u"(draft) ", u"12.5% ",
      u"\t", u" ", u"  ", u"\n", u"\r\n", u"-", u"/", u"x", u"WWWWWWWWWWWWWW",
      u"\u00C5ngstr\u00F6m ", u"\u0645\u0631\u062D\u0628\u0627 ", u"\u05E9\u05DC\u05D5\u05DD ",
      u"\u0928\u092E\u0938\u094D\u0924\u0947 ", u"\u9879\u76EE\u3002", u"\u4E00\u4E8C"};
  const std::u16string fonts[] = {u"LiberationSans", u"LiberationSerif", u"NotoNaskhArabic",
                                  u"NotoSansSouthAsian"};
  const float heights[] = {12.0f, 23.0f, 31.5f, 7.25f};
  const float wraps[] = {1.0f, 25.0f, 60.0f, 97.5f, 150.0f, 300.0f, RTextLayoutBase::kNoWrap};
  std::mt19937 rng(36);
  auto pick = [&](size_t n) { return static_cast<uint32_t>(rng() % n); };
  struct Step {
    uint32_t op, at, count, value;
  };
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    for (int i = 0, n = 1 + static_cast<int>(pick(30)); i < n; ++i) {
      text += words[pick(words.size())];
    }
    const float wrap = wraps[pick(std::size(wraps))];
    const bool anywhere = pick(4) == 0;
    std::vector<Step> steps;
    for (int i = 0, n = static_cast<int>(pick(5)); i < n; ++i) {
      steps.push_back({pick(6), pick(static_cast<uint32_t>(text.size()) + 1), 1 + pick(12),
                       pick(4)});
    }
    const uint32_t editAt = pick(static_cast<uint32_t>(text.size()) + 1);
    const std::u16string typed = words[pick(words.size())];
    auto build = [&](RTextLayoutMLineMFormat& layout, std::string& first) {
      layout.fWrapWidth = wrap;
      layout.bBreakAnywhere = anywhere;
      layout.SetText(text);
      for (const Step& step : steps) {
        switch (step.op) {
          case 0: layout.SetFontRange(fonts[step.value], step.at, step.count); break;
          case 1: layout.SetTextHeightRange(heights[step.value], step.at, step.count); break;
          case 2: layout.SetBoldRange(true, step.at, step.count); break;
          case 3: layout.SetItalicRange(true, step.at, step.count); break;
          case 4: layout.SetTextHeight(heights[step.value]); break;
          default: layout.SetFont(fonts[step.value]); break;
        }
      }
      layout.Update(true);
      first = Describe(layout);
      layout.InsertText(typed, editAt);
      layout.Update(true);
    };
    ASSERT_NO_FATAL_FAILURE(ExpectPlainAsGeneral(build, false, round));
  }
}

// A text of one font run that its face draws left to right whole is
// itemised by a plain pass, and its entries placed from their indices:
// random texts (empty, one script or mixed, right-to-left letters after
// and before neutral characters, characters only a fallback font draws,
// kerned pairs, tabs, hard breaks, long words), whole-text and ranged
// fonts, and wrap widths give the same runs, lines, glyphs and positions
// to the bit with the plain passes and without them, also after an edit.
TEST_F(RTextLayoutLinesTest, ThePlainItemisingPassGivesTheRunsOfTheCharacterLoop) {
  const std::vector<std::u16string> words = {
      u"AVATAR ", u"Wave ", u"To ", u"yoyo", u"Project plan ", u"(draft) ", u"2024 ", u"12.5% ",
      u"follow-up ", u"a.b ", u"x,y ", u"\t", u" ", u"\n", u"\r\n", u"\r", u"WWWWWWWWWWWWWWWWWWWW",
      u"\u00C5ngstr\u00F6m ", u"\u0645\u0631\u062D\u0628\u0627 ", u"\u05E9\u05DC\u05D5\u05DD",
      u"\u0661\u0662 ", u"\u0928\u092E\u0938\u094D\u0924\u0947 ", u"\u9879\u76EE\u3002",
      u"\u4E00\u4E8C", u"\U0001F600", u"\uE000"};
  const std::u16string fonts[] = {u"LiberationSans", u"LiberationSerif", u"NotoNaskhArabic",
                                  u"NotoSansSouthAsian"};
  const float wraps[] = {1.0f, 40.0f, 97.5f, 150.0f, 300.0f, RTextLayoutBase::kNoWrap};
  std::mt19937 rng(58);
  auto pick = [&](size_t n) { return static_cast<uint32_t>(rng() % n); };
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    // Mostly one script, as titles are; a quarter mixes every word.
    const bool mixed = pick(4) == 0;
    const size_t vocabulary = mixed ? words.size() : 12;
    for (int i = 0, n = static_cast<int>(pick(12)); i < n; ++i) text += words[pick(vocabulary)];
    const float wrap = wraps[pick(std::size(wraps))];
    const int fontOp = static_cast<int>(pick(4));  // none, whole, ranged, whole and ranged
    const std::u16string& whole = fonts[pick(std::size(fonts))];
    const std::u16string& ranged = fonts[pick(std::size(fonts))];
    const uint32_t rangeAt = pick(static_cast<uint32_t>(text.size()) + 1);
    const uint32_t rangeCount = 1 + pick(10);
    const uint32_t editAt = pick(static_cast<uint32_t>(text.size()) + 1);
    const std::u16string typed = words[pick(words.size())];
    auto build = [&](RTextLayoutMLineMFormat& layout, std::string& first) {
      layout.fWrapWidth = wrap;
      if (fontOp == 1 || fontOp == 3) layout.SetFont(whole);
      layout.SetText(text);
      if (fontOp >= 2) layout.SetFontRange(ranged, rangeAt, rangeCount);
      layout.Update(false);
      first = Describe(layout);
      layout.InsertText(typed, editAt);
      layout.Update(false);
    };
    ASSERT_NO_FATAL_FAILURE(ExpectPlainAsGeneral(build, true, round));
  }
}

// Lines of thousands of glyphs (one word, or words without a wrap) and a
// run of thousands of characters broken into short lines are measured the
// same by the plain pass as by the cluster loop, also in several faces.
TEST_F(RTextLayoutLinesTest, LongRunsAndLinesGiveTheLayoutsOfTheClusterLoop) {
  std::u16string word(3000, u'w');
  std::u16string words;
  while (words.size() < 3000) words += u"AVATAR Wave To yoyo ";
  struct Case {
    const std::u16string* text;
    float wrap;
    bool bold;
  };
  const Case cases[] = {{&word, RTextLayoutBase::kNoWrap, false},
                        {&words, RTextLayoutBase::kNoWrap, false},
                        {&words, RTextLayoutBase::kNoWrap, true},
                        {&word, 300.0f, false},
                        {&words, 5000.0f, true},
                        {&words, 150.0f, false}};
  for (const Case& c : cases) {
    auto build = [&](RTextLayoutMLineMFormat& layout) {
      layout.fWrapWidth = c.wrap;
      layout.SetText(*c.text);
      // Another face in the middle: the plain pass stops there.
      if (c.bold) layout.SetBoldRange(true, 1000, 700);
      layout.Update(true);
      return Describe(layout);
    };
    RTextLayoutBase::SetPlainBreakingEnabled(false);
    RTextLayoutMLineMFormat general;
    const std::string expected = build(general);
    RTextLayoutBase::SetPlainBreakingEnabled(true);
    RTextLayoutMLineMFormat plain;
    EXPECT_EQ(build(plain), expected) << "wrap " << c.wrap << ", bold " << c.bold;
  }
}

// A line keeps each placement's cluster end, also when a cluster is longer
// than a placement can say, and each placement's colour, also when they
// differ; moving the line moves both ends.
TEST(RTextLayoutLine, KeepsClusterEndsAndColoursOfEveryPlacement) {
  struct Case {
    std::vector<int32_t> firsts;
    std::vector<int32_t> lasts;
  };
  const Case cases[] = {
      {{0, 1, 2}, {0, 1, 2}},
      {{10, 11, 13}, {10, 12, 13}},
      {{5, 6}, {5 + 126, 6 + 127}},     // the longest kept in the placement, one past it
      {{7, 9}, {7 + 4000, 8}},          // a shaped cluster over thousands of marks
      {{20, 18}, {19, 18}},             // an end before its start is kept as given
  };
  for (const Case& c : cases) {
    RTextLayoutLine line;
    std::vector<RTextGlyphPlacement> placements(c.firsts.size());
    for (size_t k = 0; k < placements.size(); ++k) {
      placements[k].first = c.firsts[k];
      placements[k].SetRightToLeft(k % 2 == 1);
    }
    line.placements.Assign(placements.data(), placements.data() + placements.size());
    line.SetLasts(c.lasts.data());
    line.ShiftCharacters(3);
    for (size_t k = 0; k < placements.size(); ++k) {
      const RTextGlyphPlacement& p = line.placements[k];
      EXPECT_EQ(p.first, c.firsts[k] + 3);
      EXPECT_EQ(line.LastOf(k), c.lasts[k] + 3) << k;
      EXPECT_EQ(p.IsRightToLeft(), k % 2 == 1);
    }
    const RColorRGBA red{200, 0, 0, 255};
    const std::vector<RColorRGBA> same(placements.size(), red);
    line.SetColours(same.data());
    std::vector<RColorRGBA> mixed = same;
    mixed.back() = RColorRGBA{0, 0, 255, 255};
    for (size_t k = 0; k < placements.size(); ++k) EXPECT_EQ(line.ColourAt(k), red);
    line.SetColours(mixed.data());
    for (size_t k = 0; k < placements.size(); ++k) EXPECT_EQ(line.ColourAt(k), mixed[k]);
  }
}


// Placements keep what they were given, whether their first characters
// follow one another (and are not stored), lie near each other or far
// apart, whether their glyph
// indices fit a byte and their faces and bits are all alike or not,
// through pen positions, moves and copies.
TEST(RTextPlacements, KeepEverySequenceAsGiven) {
  std::mt19937 rng(23);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = rng() % 10;
    const int32_t base = static_cast<int32_t>(rng() % 100);
    const int kind = static_cast<int>(rng() % 4);  // up, down, any near, any far apart
    std::vector<RTextGlyphPlacement> given(n);
    for (size_t k = 0; k < n; ++k) {
      const auto step = static_cast<int32_t>(k);
      RTextGlyphPlacement& p = given[k];
      p.first = kind == 0   ? base + step
                : kind == 1 ? base - step
                : kind == 2 ? static_cast<int32_t>(rng() % 50)
                            : static_cast<int32_t>(k == 0   ? 7
                                                   : k == 1 ? 7 + 65535 + round % 2  // the edge
                                                            : 7 + rng() % 65536);
      // Pens that only floats hold, fine fractions, coarse ones past 16
      // bits, whole numbers, the odd negative or -0.
      switch ((round / 4) % 5) {
        case 0: p.penX = static_cast<float>(rng() % 1000) / 7.0f; break;
        case 1: p.penX = static_cast<float>(rng() % 65536) / 256.0f; break;
        case 2: p.penX = static_cast<float>(rng() % (1u << 24)) / 64.0f; break;
        case 3: p.penX = static_cast<float>(rng() % 100000); break;
        default:
          p.penX = k == 1 ? (round % 2 == 0 ? -0.0f : -1.5f) : static_cast<float>(k) / 32768.0f;
      }
      const bool narrow = round % 2 == 0;
      const bool alike = round % 4 < 2;
      p.glyphIndex = narrow ? static_cast<uint16_t>(k == 0 ? 0xff : rng() % 0x100)
                            : static_cast<uint16_t>(k == 0 ? 0x100 : rng());
      p.faceSlot = alike ? 3 : static_cast<uint8_t>(rng());
      p.bits = alike ? 0x85 : static_cast<uint8_t>(rng());
    }
    // One placement unlike the others now and then.
    if (n > 1 && rng() % 4 == 0) {
      given[n - 1].faceSlot ^= 1;
      given[rng() % n].glyphIndex = 0x1234;
    }
    RTextPlacements placements;
    placements.Assign(given.data(), given.data() + n);
    if (n > 0) {
      // One pen moved, now and then to one the others' form cannot hold.
      const size_t k = rng() % n;
      const float pens[] = {-3.5f, 70000.25f, 1.0f / 65536.0f, 12.5f};
      const float x = pens[rng() % 4];
      given[k].penX = x;
      placements.SetPenX(k, x);
    }
    if (n > 0 && rng() % 3 == 0) {
      std::vector<float> pens(n);
      for (size_t k = 0; k < n; ++k) pens[k] = given[k].penX = static_cast<float>(k) * 0.75f;
      placements.SetPens(pens.data());
    }
    const int32_t delta = static_cast<int32_t>(rng() % 40) - 20;
    placements.Shift(delta);
    for (RTextGlyphPlacement& p : given) p.first += delta;
    const RTextPlacements copy = placements;
    const RTextPlacements& built = placements;
    for (const RTextPlacements* kept : {&built, &copy}) {
      ASSERT_EQ(kept->size(), n);
      std::vector<RTextGlyphPlacement> all(2);
      kept->CopyTo(all);
      ASSERT_EQ(all.size(), n);
      for (size_t k = 0; k < n; ++k) {
        const RTextGlyphPlacement p = (*kept)[k];
        ASSERT_EQ(p.first, given[k].first) << "round " << round;
        ASSERT_EQ(p.penX, given[k].penX);
        ASSERT_EQ(std::signbit(p.penX), std::signbit(given[k].penX));
        ASSERT_EQ(std::memcmp(&all[k], &p, sizeof(p)), 0) << "round " << round;
        ASSERT_EQ(p.glyphIndex, given[k].glyphIndex);
        ASSERT_EQ(p.faceSlot, given[k].faceSlot);
        ASSERT_EQ(p.bits, given[k].bits);
      }
    }
  }
}

}  // namespace
