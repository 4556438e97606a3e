// Caret slots, hit testing, cluster stepping and the decoration passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "RTextLayoutTestFixture.h"

namespace {

class RTextLayoutCaretTest : public TextLayoutTest {};

TEST_F(RTextLayoutCaretTest, SlotsAroundAHardBreakMapToCharacters) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"ab\r\n");
  struct Case {
    RTextCaretSlot slot;
    uint32_t pos;
  };
  for (const Case& c : {Case{{0, 0}, 0}, Case{{0, 1}, 1}, Case{{0, 2}, 2}, Case{{0, 3}, 4},
                        Case{{4, 0}, 4}, Case{{9, 0}, 0}}) {
    EXPECT_EQ(layout.GetCharIndexAt(c.slot), c.pos) << c.slot.line << "/" << c.slot.slot;
  }
  EXPECT_EQ(layout.GetCaretSlot(2), (RTextCaretSlot{0, 2}));
  EXPECT_EQ(layout.GetCaretSlot(4), (RTextCaretSlot{4, 0}));

  // Beyond the end of the line: before the break left to right, after it
  // right to left.
  const RTextLayoutLine& line = layout.mpLines.at(0);
  EXPECT_EQ(layout.HitTestLine(500.0f, line), 2u);
  layout.format.mpParagraph[0].rtl = true;
  EXPECT_EQ(layout.HitTestLine(500.0f, line), 3u);
}

TEST_F(RTextLayoutCaretTest, AHitHalfwayBetweenTwoClustersChoosesTheLaterOne) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"ab");
  const RTextLayoutLine& line = layout.mpLines.at(0);
  const float b = line.placements[1].penX;
  EXPECT_EQ(layout.HitTestLine(b * 0.5f, line), 1u);
  EXPECT_EQ(layout.HitTestLine(b * 0.5f - 0.01f, line), 0u);
  // The last cluster: past its middle gives the slot after it.
  const float middle = b + (line.width - b) * 0.5f;
  EXPECT_EQ(layout.HitTestLine(middle + 0.01f, line), 2u);
  EXPECT_EQ(layout.HitTestLine(middle, line), 1u);
  EXPECT_EQ(layout.HitTest(-5.0f, -100.0f), (RTextCaretSlot{0, 0}));

  LayOut(layout, u"ab\ncd");
  EXPECT_EQ(layout.HitTest(500.0f, 500.0f), (RTextCaretSlot{3, 2}));
  const RTextLayoutLine& second = layout.mpLines.at(3);  // centred by default
  EXPECT_FLOAT_EQ(layout.GetCaretX(3, 1, 0.0f), second.x + second.placements[1].penX);
  EXPECT_FLOAT_EQ(layout.GetCaretX(3, 2, 0.0f), second.x + second.width);
}

TEST_F(RTextLayoutCaretTest, RightToLeftLinesPutTheirFirstCharacterAtTheRightEnd) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"\u0645\u0631\u062D\u0628\u0627");
  const uint32_t n = static_cast<uint32_t>(layout.mpLines.at(0).placements.size());
  EXPECT_EQ(layout.GetCaretSlot(0), (RTextCaretSlot{0, n}));
  EXPECT_EQ(layout.GetCharIndexAt({0, n}), 0u);
  EXPECT_EQ(layout.GetCharIndexAt({0, 0}), 5u);

  // An empty line: the caret by the paragraph's alignment.
  LayOut(layout, u"");
  for (auto [alignment, x] : {std::pair{0, 0.0f}, {1, 50.0f}, {2, 100.0f}, {3, 0.0f}}) {
    layout.format.mpParagraph[0].alignment = alignment;
    EXPECT_EQ(layout.GetCaretX(0, 0, 100.0f), x);
  }
}

TEST_F(RTextLayoutCaretTest, ACaretInsideAShapedClusterStepsToItsEnds) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"\u0915\u093F\u0915");  // ka with vowel sign i, ka
  ASSERT_EQ(layout.mpRuns.size(), 1u);
  struct Case {
    uint32_t pos, prev, next;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 2}, Case{2, 2, 2}, Case{3, 3, 3}}) {
    EXPECT_EQ(layout.PrevClusterBoundary(c.pos), c.prev) << c.pos;
    EXPECT_EQ(layout.NextClusterBoundary(c.pos), c.next) << c.pos;
  }
}

TEST_F(RTextLayoutCaretTest, WholeLineDecorationsSpanTheLine) {
  struct Case {
    float height, underlineWidth, strikeWidth;
  };
  for (const Case& c : {Case{23.0f, 0.06f * 23.0f, 2.3f}, Case{8.0f, 1.0f, 1.0f}}) {
    RTextLayout1Line1Format layout;
    layout.SetText(u"label");
    layout.SetTextHeight(c.height);
    layout.SetUnderline(true);
    layout.SetStrikeOut(true);
    layout.SetSelectionColor({10, 20, 30, 40});
    layout.Update(false);
    const RTextLayoutLine& line = layout.mpLines.at(0);
    ASSERT_EQ(line.Underlines().size(), 1u);
    const RTextDecoration& u = line.Underlines()[0];
    EXPECT_FLOAT_EQ(u.y0, 0.95f * c.height);
    EXPECT_FLOAT_EQ(u.x1, line.width);
    EXPECT_FLOAT_EQ(u.thickness, c.underlineWidth);
    ASSERT_EQ(line.StrikeOuts().size(), 1u);
    EXPECT_FLOAT_EQ(line.StrikeOuts()[0].y0, 0.55f * c.height);
    EXPECT_FLOAT_EQ(line.StrikeOuts()[0].thickness, c.strikeWidth);
    ASSERT_EQ(line.Selections().size(), 1u);
    EXPECT_EQ(line.Selections()[0].colour, (RColorRGBA{10, 20, 30, 40}));

    // A new text colour redraws the lines in it.
    layout.SetTextColor({200, 0, 0, 255});
    layout.Update(false);
    EXPECT_EQ(line.Underlines()[0].colour, (RColorRGBA{200, 0, 0, 255}));
    EXPECT_EQ(line.StrikeOuts()[0].colour, (RColorRGBA{200, 0, 0, 255}));
    EXPECT_EQ(line.ColourAt(0), (RColorRGBA{200, 0, 0, 255}));
  }
}

TEST_F(RTextLayoutCaretTest, PerRunSegmentsAreCutByRunsColoursAndHeights) {
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"one two three");
  layout.SetUnderlineRange(true, 4, 3);
  layout.SetStrikeOutRange(true, 4, 3);
  layout.SetTextHeightRange(30.0f, 6, 1);
  layout.SetTextColorRange({0, 0, 255, 255}, 5, 1);
  layout.Update(false);
  const RTextLayoutLine& line = layout.mpLines.at(0);
  const auto& P = line.placements;
  ASSERT_EQ(line.Underlines().size(), 3u);  // t | w | o: the colour changes twice
  EXPECT_FLOAT_EQ(line.Underlines()[0].x0, P[4].penX);
  EXPECT_FLOAT_EQ(line.Underlines()[0].x1, P[5].penX);
  EXPECT_EQ(line.Underlines()[1].colour, (RColorRGBA{0, 0, 255, 255}));
  EXPECT_FLOAT_EQ(line.Underlines()[2].x1, P[7].penX);
  EXPECT_FLOAT_EQ(line.Underlines()[0].y0, 0.95f * line.height);
  ASSERT_EQ(line.StrikeOuts().size(), 3u);
  EXPECT_FLOAT_EQ(line.StrikeOuts()[2].thickness, 3.0f);
  EXPECT_EQ(line.ColourAt(5), (RColorRGBA{0, 0, 255, 255}));
  EXPECT_EQ(line.ColourAt(0), RSpriteTextFormat::kDefaultTextColor);

  // A selection colour of all zero bytes is no selection.
  layout.SetSelectionColorRange(RSpriteTextFormat::kNoColor, 0, 3);
  layout.Update(false);
  EXPECT_TRUE(line.Selections().empty());
  layout.SetSelectionColorRange({1, 2, 3, 4}, 8, 99);
  layout.Update(false);
  ASSERT_EQ(line.Selections().size(), 1u);
  EXPECT_FLOAT_EQ(line.Selections()[0].x0, P[8].penX);
  EXPECT_FLOAT_EQ(line.Selections()[0].x1, line.width);
}

// Run maps that hold entries but set nothing draw no decoration, and a text
// of one colour from its start has it at every placement, as a text of
// several colours has each.
TEST_F(RTextLayoutCaretTest, RunsThatSetNothingDrawNothingAndOneColourReachesEveryGlyph) {
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"one two");
  layout.SetUnderlineRange(true, 1, 2);
  layout.SetStrikeOutRange(true, 1, 2);
  layout.SetSelectionColorRange({1, 2, 3, 4}, 1, 2);
  layout.Update(false);
  const RTextLayoutLine& line = layout.mpLines.at(0);
  ASSERT_EQ(line.Underlines().size(), 1u);
  ASSERT_EQ(line.StrikeOuts().size(), 1u);
  ASSERT_EQ(line.Selections().size(), 1u);
  layout.SetUnderlineRange(false, 0, 99);
  layout.SetStrikeOutRange(false, 1, 2);
  layout.SetSelectionColorRange(RSpriteTextFormat::kNoColor, 0, 99);
  layout.Update(false);
  EXPECT_TRUE(line.Underlines().empty());
  EXPECT_TRUE(line.StrikeOuts().empty());
  EXPECT_TRUE(line.Selections().empty());

  const RColorRGBA red{200, 0, 0, 255};
  const RColorRGBA blue{0, 0, 255, 255};
  layout.SetTextColor(red);
  layout.Update(false);
  for (size_t k = 0; k < line.placements.size(); ++k) EXPECT_EQ(line.ColourAt(k), red) << k;
  layout.SetTextColorRange(blue, 4, 3);
  layout.Update(false);
  for (size_t k = 0; k < line.placements.size(); ++k) {
    EXPECT_EQ(line.ColourAt(k), k >= 4 ? blue : red) << k;
  }
}

// The line under a point as the straightforward search finds it: walking
// from the last line upwards to the first whose top is not below it.
RTextCaretSlot WalkHitTest(const RTextLayoutBase& layout, float x, float y) {
  uint32_t key = 0;
  for (auto it = layout.mpLines.rbegin(); it != layout.mpLines.rend(); ++it) {
    if (it->second.y <= y) {
      key = it->first;
      break;
    }
  }
  auto it = layout.mpLines.find(key);
  if (it == layout.mpLines.end()) return {};
  return {key, layout.HitTestLine(x, it->second)};
}

// Hit tests by binary search answer what the walk answers, through edits
// (the index of line tops must follow every relayout), with line tops that
// do not grow (negative line spacing; a single-line layout whose origin
// moved only its first line) and on texts of mixed scripts.
TEST_F(RTextLayoutCaretTest, HitTestsFindTheLineTheWalkFromTheLastLineFinds) {
  const std::u16string words[] = {u"alpha ", u"\u0645\u0631\u062D ", u"gamma\n", u"x",
                                  u"\r\n",   u"\u05E9\u05DC ",         u"12 ",     u"\n"};
  std::mt19937 rng(41);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  auto probe = [&](const RTextLayoutBase& layout, const char* what, int round) {
    const float width = std::max(layout.GetWidth(), 10.0f);
    float top = 0.0f, bottom = 0.0f;
    for (const auto& [key, line] : layout.mpLines) {
      top = std::min(top, line.y);
      bottom = std::max(bottom, line.y + line.height);
    }
    for (int i = 0; i < 100; ++i) {
      const float x = (static_cast<float>(pick(1200)) / 1000.0f - 0.1f) * width;
      const float y =
          top - 10.0f + static_cast<float>(pick(1000)) / 1000.0f * (bottom - top + 20.0f);
      ASSERT_EQ(layout.HitTest(x, y), WalkHitTest(layout, x, y))
          << what << ", round " << round << ", at " << x << "," << y;
    }
  };
  for (int round = 0; round < 40; ++round) {
    RTextLayoutMLineMFormat layout;
    layout.fLineSpacing = round % 3 == 0 ? -40.0f : 2.0f;
    std::u16string text;
    for (int i = 0; i < 30; ++i) text += words[pick(8)];
    LayOut(layout, text, 90.0f);
    probe(layout, "laid out", round);
    for (int edit = 0; edit < 3; ++edit) {
      const uint32_t at = pick(static_cast<uint32_t>(layout.sText.size()) + 1);
      switch (pick(3)) {
        case 0: layout.InsertText(words[pick(8)] + words[pick(8)], at); break;
        case 1: layout.DeleteText(at, 1 + pick(12)); break;
        // Same lines, other tops.
        default: layout.SetTextHeightRange(static_cast<float>(10 + pick(40)), at, 1 + pick(30));
      }
      layout.Update(false);
      probe(layout, "edited", round);
    }

    RTextLayout1Line1Format single;
    single.SetText(text);
    single.Update(false);
    single.SetOrigin(5.0f, static_cast<float>(pick(300)));
    probe(single, "single line", round);
  }
}

}  // namespace
