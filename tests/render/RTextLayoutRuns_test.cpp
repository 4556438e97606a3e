// Runs: font fallback into the format, itemisation by family, direction
// and hard breaks, the neutral-character context rule, shaping, merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "RTextLayoutTestFixture.h"

namespace {

class RTextLayoutRunsTest : public TextLayoutTest {
 protected:
  static const RTextLayoutRun& RunAt(const RTextLayoutBase& layout, uint32_t pos) {
    auto it = layout.FindRunAt(pos);
    EXPECT_NE(it, layout.mpRuns.end()) << pos;
    return it->second;
  }
};

TEST_F(RTextLayoutRunsTest, HardBreaksAreRunsOfTheirOwnWithOneEmptyEntry) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"A\r\nB");
  ASSERT_EQ(layout.mpRuns.size(), 3u);
  auto it = layout.mpRuns.begin();
  EXPECT_EQ(it->first, (RTextLayoutBase::RunKey{0, 0}));
  ++it;
  EXPECT_EQ(it->first, (RTextLayoutBase::RunKey{1, 2}));
  ASSERT_EQ(it->second.glyphs.size(), 1u);
  EXPECT_EQ(it->second.glyphs[0], (RTextRunGlyph{0, 1, 2}));
  ++it;
  EXPECT_EQ(it->first, (RTextLayoutBase::RunKey{3, 3}));
}

TEST_F(RTextLayoutRunsTest, NeutralCharactersTakeTheDirectionOfTheirContext) {
  struct Case {
    std::u16string text;
    uint32_t space;
    bool rtl;
    size_t runs;
  };
  const Case cases[] = {
      // An Arabic word, a space, a Latin word: the space joins the Arabic.
      {u"\u0627\u0644 abc", 2, true, 3},
      {u"ab cd", 2, false, 1},
      // A digit before and right-to-left after: right-to-left.
      {u"a1 \u0627", 2, true, 3},
      // The first character of the relayout is not consulted.
      {u"\u0627 \u0628", 1, false, 3},
  };
  for (const Case& c : cases) {
    RTextLayoutMLineMFormat layout;
    LayOut(layout, c.text);
    EXPECT_EQ(RunAt(layout, c.space).rightToLeft, c.rtl) << c.space;
    EXPECT_EQ(layout.mpRuns.size(), c.runs);
  }
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"x \u05D0");
  EXPECT_FALSE(layout.IsRtlInContext(1, 0, nullptr));  // no family: never
  EXPECT_FALSE(layout.IsRtlInContext(9, 0, RFont::GetDefaultFamily()));
  EXPECT_TRUE(layout.IsRtlInContext(2, 0, RFont::GetDefaultFamily()));
  EXPECT_TRUE(RTextLayoutBase::IsDigitChar(0x06F3));
  EXPECT_FALSE(RTextLayoutBase::IsDigitChar(u'x'));
}

TEST_F(RTextLayoutRunsTest, FallbackWritesTheRangeFamilyIntoTheFontRuns) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"ab\u0E01\u0E02 cd");
  EXPECT_EQ(layout.GetFontNameAt(2), u"NotoSansThai");
  EXPECT_EQ(layout.GetFontNameAt(3), u"NotoSansThai");
  EXPECT_EQ(layout.GetFontNameAt(5), u"LiberationSans");  // trailing text keeps its font
  const RTextLayoutRun& thai = RunAt(layout, 2);
  EXPECT_EQ(FamilyOf(thai), u"NotoSansThai");
  EXPECT_EQ(thai.first, 2u);
  EXPECT_EQ(FamilyOf(RunAt(layout, 0)), u"LiberationSans");

  EXPECT_EQ(RTextLayoutBase::FindFallbackFontName(0x0E01), u"NotoSansThai");
  EXPECT_EQ(RTextLayoutBase::FindFallbackFontName(0x0E80), u"");
  EXPECT_EQ(RTextLayoutBase::FindFallbackFontName(0x0600), u"NotoNaskhArabic");

  // A family that is not registered: the text falls back to the default.
  RTextLayoutMLineMFormat unknown;
  unknown.SetFont(u"NoSuchFamily");
  LayOut(unknown, u"hi");
  EXPECT_EQ(unknown.GetFontNameAt(0), u"LiberationSans");
}

// The fallback scan remembers what each face draws while it walks one
// text: stretches of two scripts taking turns, a break inside a stretch and
// spaces that go back to the text's own font.
TEST_F(RTextLayoutRunsTest, FallbackStretchesOfScriptsTakingTurnsEachGetTheirOwnFamily) {
  const std::u16string thai = u"NotoSansThai";
  const std::u16string arabic = u"NotoNaskhArabic";
  const std::u16string latin = u"LiberationSans";
  struct Case {
    std::u16string text;
    std::vector<std::u16string> fonts;  // per character
  };
  const Case cases[] = {
      {u"a\u0E01 \u0627 \u0E02b", {latin, thai, latin, arabic, latin, thai, latin}},
      {u"\u0E01\u0E02\n\u0E03 x", {thai, thai, thai, thai, latin, latin}},
      {u"\u0627\u0E01\u0628", {arabic, thai, arabic}},
      {u"x\u0E01\u0E02 \u0E03 y", {latin, thai, thai, thai, thai, latin, latin}},
  };
  for (const Case& c : cases) {
    RTextLayoutMLineMFormat layout;
    LayOut(layout, c.text);
    ASSERT_EQ(c.fonts.size(), c.text.size());
    for (uint32_t p = 0; p < c.text.size(); ++p) {
      EXPECT_EQ(layout.GetFontNameAt(p), c.fonts[p]) << "position " << p;
    }
  }
}

TEST_F(RTextLayoutRunsTest, ACharacterNoFontHasIsAQuestionMarkOfTheDefaultFamily) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"a\u1234b");
  const RTextLayoutRun& run = RunAt(layout, 1);
  EXPECT_EQ(run.first, 1u);
  EXPECT_EQ(run.last, 1u);
  EXPECT_EQ(FamilyOf(run), u"LiberationSans");
  ASSERT_EQ(run.glyphs.size(), 1u);
  EXPECT_EQ(run.glyphs[0].glyph,
            uint32_t(RFont::GetDefaultFontFace()->GetGlyphIndex(u'?')));
}

// Lookups go one UTF-16 unit at a time, so no font has a character beyond
// the BMP; its two halves still show one mark, as wide as the mark of one
// BMP character no font has. Lone halves are a mark each.
TEST_F(RTextLayoutRunsTest, ACharacterBeyondTheBmpThatNoFontHasIsOneMark) {
  const char16_t* const kNoFont = u"\u1234";  // no family has it either
  struct Case {
    std::u16string text;
    std::u16string sameAs;  // the same with kNoFont for each mark
    std::vector<int32_t> lasts;  // each placement's last character
  };
  const std::u16string emoji = u"\U0001F600";
  const std::u16string one = kNoFont;
  const std::u16string high = u"\xD83D";
  const std::u16string low = u"\xDE00";
  const Case cases[] = {
      {u"a" + emoji + u"b", u"a" + one + u"b", {0, 2, 3}},
      {emoji + emoji, one + one, {1, 3}},
      {u"a" + high + u"b", u"a" + one + u"b", {0, 1, 2}},
      {low + high, one + one, {0, 1}},
      {one + emoji + high, one + one + one, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case with " << c.text.size() << " units, lasts "
                                    << c.lasts.size());
    RTextLayoutMLineMFormat layout;
    LayOut(layout, c.text);
    // Asked once the layout loaded the face.
    const uint32_t question = uint32_t(RFont::GetDefaultFontFace()->GetGlyphIndex(u'?'));
    ASSERT_EQ(layout.mpLines.size(), 1u);
    const RTextLayoutLine& line = layout.mpLines.begin()->second;
    ASSERT_EQ(line.placements.size(), c.lasts.size());
    for (size_t k = 0; k < c.lasts.size(); ++k) {
      EXPECT_EQ(line.LastOf(k), c.lasts[k]) << k;
      const char16_t ch = c.text[size_t(line.placements[k].first)];
      if (ch != u'a' && ch != u'b') {
        EXPECT_EQ(line.placements[k].glyphIndex, question) << k;
      }
    }
    EXPECT_FLOAT_EQ(Width(c.text), Width(c.sameAs));
    EXPECT_TRUE(layout.HasMissingGlyph());
  }
  // No caret stops between the halves.
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"a" + emoji + u"b");
  EXPECT_EQ(layout.NextClusterBoundary(2), 3u);
  EXPECT_EQ(layout.PrevClusterBoundary(2), 1u);
}

TEST_F(RTextLayoutRunsTest, RightToLeftRunsHoldTheirEntriesInVisualOrder) {
  RTextLayoutMLineMFormat layout;
  // NKo has no family: its run has none to judge by and is left to right,
  // while its paragraph is right to left.
  ASSERT_EQ(RFont::GetDefaultFontFace()->GetGlyphIndex(0x07CA), 0);
  LayOut(layout, u"\u07CA");
  EXPECT_FALSE(RunAt(layout, 0).rightToLeft);
  EXPECT_TRUE(layout.format.GetParagraphAt(0).rtl);

  // Hebrew in an unshaped font: one entry per character, last first.
  if (RFont::GetDefaultFontFace()->GetGlyphIndex(0x05D0) != 0) {
    LayOut(layout, u"\u05D0\u05D1\u05D2");
    const RTextLayoutRun& hebrew = RunAt(layout, 0);
    EXPECT_TRUE(hebrew.rightToLeft);
    ASSERT_EQ(hebrew.glyphs.size(), 3u);
    EXPECT_EQ(hebrew.glyphs.front().first, 2);
    EXPECT_EQ(hebrew.glyphs.back().first, 0);
  }

  LayOut(layout, u"\u0645\u0631\u062D\u0628\u0627");  // Arabic, shaped
  const RTextLayoutRun& arabic = RunAt(layout, 0);
  EXPECT_EQ(FamilyOf(arabic), u"NotoNaskhArabic");
  ASSERT_FALSE(arabic.glyphs.empty());
  EXPECT_GT(arabic.glyphs.front().first, arabic.glyphs.back().first);
  EXPECT_TRUE(layout.UsesShapedFont());
}

TEST_F(RTextLayoutRunsTest, APartialRelayoutMergesEqualNeighbours) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"ab\u0E01cd");
  ASSERT_EQ(layout.mpRuns.size(), 3u);
  layout.DeleteText(2, 1);
  layout.Update(false);
  ASSERT_EQ(layout.mpRuns.size(), 1u);
  const RTextLayoutRun& run = layout.mpRuns.begin()->second;
  EXPECT_EQ(run.last, 3u);
  ASSERT_EQ(run.glyphs.size(), 4u);
  EXPECT_EQ(run.glyphs[2].first, 2);
}


// Glyph entries keep what they were given, whichever way they are stored:
// sequences of one glyph per character up or down (kept as indices, in a
// byte while they fit) and any other (kept whole), then moved.
TEST(RTextRunGlyphs, KeepEverySequenceAsGivenAndMoveIt) {
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = rng() % 12;
    const int32_t base = static_cast<int32_t>(rng() % 100);
    const int kind = static_cast<int>(rng() % 4);  // up, down, clusters, wide glyphs
    std::vector<RTextRunGlyph> entries;
    for (size_t i = 0; i < n; ++i) {
      const auto k = static_cast<int32_t>(i);
      const int32_t c = kind == 1 ? base - k : base + k;
      // Half the rounds keep to indices below 256, with the edges.
      const uint32_t small = round % 2 == 0 ? (rng() % 4 == 0 ? 0xffu : rng() % 0x100u)
                                            : (rng() % 4 == 0 ? 0x100u : rng() % 0x10000u);
      const uint32_t glyph = kind == 3 && rng() % 3 == 0 ? 0x10000u + rng() % 9 : small;
      entries.push_back({glyph, c, kind == 2 && rng() % 3 == 0 ? c + 1 : c});
    }
    if (n > 0 && rng() % 8 == 0) entries[rng() % n].first += 5;  // breaks the sequence
    RTextRunGlyphs glyphs;
    glyphs.Assign(entries);
    ASSERT_EQ(glyphs.size(), n);
    ASSERT_TRUE(std::equal(glyphs.begin(), glyphs.end(), entries.begin(), entries.end()))
        << "round " << round;
    const RTextRunGlyphs copy = glyphs;
    ASSERT_TRUE(copy == glyphs);
    const int32_t delta = static_cast<int32_t>(rng() % 50) - 25;
    glyphs.Shift(delta);
    for (RTextRunGlyph& e : entries) {
      e.first += delta;
      e.last += delta;
    }
    std::vector<RTextRunGlyph> back;
    glyphs.AppendTo(back);
    ASSERT_EQ(back, entries) << "round " << round;
    ASSERT_EQ(copy.size(), n);
    if (n > 0) {
      ASSERT_EQ(glyphs.front(), entries.front());
      ASSERT_EQ(glyphs.back(), entries.back());
    }
  }
}

// Indices alone (what shaping stores for a run of one glyph per character)
// give what the same entries give whole, and move as they do.
TEST(RTextRunGlyphs, IndicesAloneGiveTheEntriesTheyStandFor) {
  struct Case {
    int32_t base;
    bool descending;
    std::vector<uint32_t> indices;
  };
  const Case cases[] = {
      {5, false, {}},           {5, false, {7}},        {5, true, {7}},
      {9, false, {1, 2, 0xff}}, {9, true, {1, 2, 0xff}}, {3, false, {1, 0x100, 2}},
      {3, true, {0xffff, 0}},   {3, false, {4, 0x10000, 5}}, {40, true, {0x10003, 1}}};
  for (const Case& c : cases) {
    std::vector<RTextRunGlyph> entries;
    for (size_t i = 0; i < c.indices.size(); ++i) {
      const int32_t at = c.descending ? c.base - int32_t(i) : c.base + int32_t(i);
      entries.push_back({c.indices[i], at, at});
    }
    RTextRunGlyphs whole;
    RTextRunGlyphs indices;
    whole.Assign(entries);
    indices.AssignIndices(c.base, c.descending, c.indices.data(), c.indices.size());
    EXPECT_TRUE(indices == whole) << c.base;
    std::vector<RTextRunGlyph> back;
    indices.AppendTo(back);
    EXPECT_EQ(back, entries) << c.base;
    whole.Shift(-3);
    indices.Shift(-3);
    EXPECT_TRUE(indices == whole) << c.base;
  }
}

// The run map against std::map under the same random edits: insertions in
// and out of order (with and without a fitting hint), erasures, searches,
// copies and moves; each run carries glyph entries that must survive every
// move of the array.
TEST(RTextRunMap, AnswersAsAnOrderedMapThroughRandomEdits) {
  using Key = RTextRunMap::key_type;
  auto makeRun = [](uint32_t first, uint32_t last) {
    RTextLayoutRun run{first, last, nullptr, (first & 1) != 0, {}};
    std::vector<RTextRunGlyph> entries;
    for (uint32_t c = first; c <= last; ++c) {
      entries.push_back(RTextRunGlyph{c * 7 + 300, int32_t(c), int32_t(c)});
    }
    run.glyphs.Assign(entries);
    return run;
  };
  auto same = [](const RTextRunMap& map, const std::map<Key, RTextLayoutRun>& model) {
    if (map.size() != model.size()) return false;
    auto m = model.begin();
    for (const auto& [key, run] : map) {
      if (key != m->first || run.first != m->second.first || run.last != m->second.last ||
          run.rightToLeft != m->second.rightToLeft || !(run.glyphs == m->second.glyphs)) {
        return false;
      }
      ++m;
    }
    return true;
  };
  std::mt19937 random(36);
  for (int round = 0; round < 200; ++round) {
    RTextRunMap map;
    std::map<Key, RTextLayoutRun> model;
    for (int step = 0; step < 40; ++step) {
      // Runs [4k, 4k + 2]: keys never overlap, as runs do not.
      const uint32_t k = random() % 24;
      const Key key{4 * k, 4 * k + 2};
      switch (random() % 6) {
        case 0:
        case 1: {
          const bool added = map.emplace(key, makeRun(key.first, key.second)).second;
          EXPECT_EQ(added, model.emplace(key, makeRun(key.first, key.second)).second);
          break;
        }
        case 2: {
          // A hint that fits or not.
          const auto hint = random() % 2 == 0 ? map.lower_bound(key) : map.end();
          const auto it = map.insert(hint, {key, makeRun(key.first, key.second)});
          model.emplace(key, makeRun(key.first, key.second));
          EXPECT_EQ(it->first, key);
          break;
        }
        case 3: {
          const uint32_t k2 = k + random() % 6;
          map.erase(map.lower_bound(key), map.lower_bound(Key{4 * k2, 0}));
          model.erase(model.lower_bound(key), model.lower_bound(Key{4 * k2, 0}));
          break;
        }
        case 4: {
          const RTextRunMap copy(map);
          map = RTextRunMap(copy);
          if (random() % 4 == 0) map.ShrinkToFit();
          break;
        }
        default: {
          const Key probe{4 * k + random() % 4, random() % 2 == 0 ? 0u : 0xffffffffu};
          const auto lower = map.lower_bound(probe);
          const auto upper = map.upper_bound(probe);
          EXPECT_EQ(lower - map.begin(), std::distance(model.begin(), model.lower_bound(probe)));
          EXPECT_EQ(upper - map.begin(), std::distance(model.begin(), model.upper_bound(probe)));
          break;
        }
      }
      ASSERT_TRUE(same(map, model)) << "round " << round << " step " << step;
      ASSERT_GE(map.capacity(), map.size());
    }
    const RTextRunMap& constMap = map;
    EXPECT_EQ(constMap.rbegin() == constMap.rend(), model.empty());
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.capacity(), 0u);
    EXPECT_EQ(map.begin(), map.end());
  }
}

// A title's runs take one block of exactly their number: no spare room is
// kept after a layout.
TEST_F(RTextLayoutRunsTest, ALayoutKeepsNoSpareRoomForItsRuns) {
  for (const std::u16string text : {u"one", u"A\r\nB", u"one\ntwo\nthree\nfour\nfive"}) {
    RTextLayoutMLineMFormat layout;
    LayOut(layout, text);
    EXPECT_EQ(layout.mpRuns.capacity(), layout.mpRuns.size()) << layout.mpRuns.size();
  }
  RTextLayoutMLineMFormat empty;
  LayOut(empty, u"");
  EXPECT_EQ(empty.mpRuns.capacity(), 0u);
}

}  // namespace
