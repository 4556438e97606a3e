/*
 * Checks, with GoogleTest, run maps that store a value at the position where it starts and let it
 * hold until the next key. The first tests drive the free functions that edit such maps, through a
 * table of before and after states. The rest apply the same rules to the maps inside
 * RSpriteTextFormat: defaults, text edits, copying ranges, colours, DPI scaling and paragraph
 * direction. The DPI hooks and the font families live outside the format objects, so the tests
 * that set them up also reset them at their end.
 */
#include "render/RSpriteTextFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "render/RDpiHooks.h"
#include "render/RFont.h"

namespace {

using IntMap = RRunMap<int>;
// Three distinct non-zero values, so none can be mistaken for the default 0 that Range passes.
constexpr int A = 'A', B = 'B', C = 'C';

// One row of the table: op edits a copy of before, then its return value must equal result and the
// edited map must equal after. Rows whose lambda ends in ", true" discard what the call gives
// back, so for them the map comparison is the real check.
struct RunCase {
  const char* name;
  IntMap before;
  std::function<bool(IntMap&)> op;  // returns the operation's result
  IntMap after;
  bool result;
};

// Sets v on positions s up to but not including s + n, with 0 as the value where no run applies.
// The result tells whether the map changed.
bool Range(IntMap& m, int v, uint32_t s, uint32_t n) { return SetRunRange(m, v, s, n, 0); }

// A range edit must restore the old value at its end and leave no neighbouring runs with equal
// values. In "range swallows inner runs", A covers 2 to 5: the runs at 3 and 4 go, no key is
// written at 2 because A already holds there, and C, in force at 6, is restarted at 6. In the last
// row 0xFFFFFFF0 + 0x100 would overflow 32 bits, so the end is held at 0xFFFFFFFF.
const RunCase kRunCases[] = {
    {"range on empty", {}, [](IntMap& m) { return Range(m, 1, 2, 3); }, {{2, 1}, {5, 0}}, true},
    {"same range again", {{2, 1}, {5, 0}}, [](IntMap& m) { return Range(m, 1, 2, 3); },
     {{2, 1}, {5, 0}}, false},
    {"range from 0", {{0, 0}}, [](IntMap& m) { return Range(m, 1, 0, 10); }, {{0, 1}, {10, 0}},
     true},
    {"range back to default merges", {{0, 1}, {10, 0}},
     [](IntMap& m) { return Range(m, 0, 0, 10); }, {{0, 0}}, true},
    {"range meets next run", {{0, A}, {5, B}}, [](IntMap& m) { return Range(m, B, 2, 3); },
     {{0, A}, {2, B}}, true},
    {"range swallows inner runs", {{0, A}, {3, B}, {4, C}, {8, B}},
     [](IntMap& m) { return Range(m, A, 2, 4); }, {{0, A}, {6, C}, {8, B}}, true},
    {"length 0", {{0, A}, {5, B}}, [](IntMap& m) { return Range(m, C, 2, 0); },
     {{0, A}, {5, B}}, false},
    {"from rule keeps last distinct", {{0, A}, {3, B}, {7, C}},
     [](IntMap& m) { return SetRunFrom(m, C, 3); }, {{0, A}, {3, C}}, true},
    {"from rule drops repeat", {{0, A}, {3, B}, {7, C}},
     [](IntMap& m) { return SetRunFrom(m, A, 3); }, {{0, A}}, true},
    {"from rule unchanged", {{0, A}, {3, B}}, [](IntMap& m) { return SetRunFrom(m, B, 3); },
     {{0, A}, {3, B}}, false},
    {"insert at run start", {{0, A}, {5, B}},
     [](IntMap& m) { return ShiftRunsForInsert(m, 5, 2), true; }, {{0, A}, {7, B}}, true},
    {"insert at 0 keeps first run", {{0, A}, {5, B}},
     [](IntMap& m) { return ShiftRunsForInsert(m, 0, 2), true; }, {{0, A}, {7, B}}, true},
    {"insert after last run", {{0, A}, {5, B}},
     [](IntMap& m) { return ShiftRunsForInsert(m, 6, 2), true; }, {{0, A}, {5, B}}, true},
    {"delete across a run start", {{0, A}, {5, B}, {10, C}},
     [](IntMap& m) { return ShiftRunsForDelete(m, 3, 5), true; }, {{0, A}, {3, B}, {5, C}},
     true},
    {"delete from 0", {{0, A}, {5, B}, {10, C}},
     [](IntMap& m) { return ShiftRunsForDelete(m, 0, 5), true; }, {{0, B}, {5, C}}, true},
    {"delete a whole run", {{0, A}, {2, B}},
     [](IntMap& m) { return ShiftRunsForDelete(m, 1, 2), true; }, {{0, A}, {1, B}}, true},
    {"delete joins equal runs", {{0, A}, {2, B}, {4, A}},
     [](IntMap& m) { return ShiftRunsForDelete(m, 2, 2), true; }, {{0, A}}, true},
    {"delete nothing", {{0, A}, {5, B}},
     [](IntMap& m) { return ShiftRunsForDelete(m, 3, 0), true; }, {{0, A}, {5, B}}, true},
    {"merge", {{0, A}, {1, A}, {2, B}, {3, B}, {4, A}},
     [](IntMap& m) { return MergeEqualRuns(m), true; }, {{0, A}, {2, B}, {4, A}}, true},
    {"apply runs over a range", {},
     [](IntMap& m) { return ApplyRuns(IntMap{{0, 1}, {2, 0}}, m, 4, 9, 0, false); },
     {{4, 1}, {6, 0}}, true},
    {"apply runs restores the run after", {{0, A}, {6, B}},
     [](IntMap& m) { return ApplyRuns(IntMap{{0, C}}, m, 2, 8, 0, false); },
     {{0, A}, {2, C}, {8, B}}, true},
    {"apply runs from an empty source", {{0, A}},
     [](IntMap& m) { return ApplyRuns(IntMap{}, m, 2, 8, 0, false); }, {{0, A}}, false},
    {"apply runs to the end", {{0, A}, {6, B}},
     [](IntMap& m) { return ApplyRunsFrom(IntMap{{0, C}, {1, A}}, m, 2, false); },
     {{0, A}, {2, C}, {3, A}}, true},
    {"range never wraps around",
     {},
     [](IntMap& m) { return Range(m, 1, 0xFFFFFFF0u, 0x100); },
     {{0xFFFFFFF0u, 1}, {0xFFFFFFFFu, 0}},
     true},
};

TEST(RunMap, Cases) {
  for (const RunCase& c : kRunCases) {
    // The table is const and op edits its argument in place, so it works on a copy.
    IntMap map = c.before;
    EXPECT_EQ(c.op(map), c.result) << c.name;
    EXPECT_EQ(map, c.after) << c.name;
  }
}

TEST(RunMap, ValueAndNext) {
  // There is no run at 0, so a lookup before position 2 must give the fallback.
  const IntMap map{{2, B}, {5, C}};
  // Signed and wider than the 32-bit keys, so -1 can mean that no later run exists without
  // clashing with a real position.
  int64_t next = 0;
  EXPECT_EQ(GetRunValueAndNext(map, 0, A, next), A);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(GetRunValueAndNext(map, 3, A, next), B);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(GetRunValueAndNext(map, 5, A, next), C);
  EXPECT_EQ(next, -1);
  EXPECT_EQ(GetRunValueAndNext(IntMap{}, 7, A, next), A);
  EXPECT_EQ(next, -1);
  EXPECT_FALSE(GetRunValueAt(RRunMap<bool>{}, 12, false));
}

TEST(SpriteTextFormat, ConstructionAndDefaults) {
  RSpriteTextFormat f;
  EXPECT_EQ(f.fDefaultTextHeight, 23.0f);
  EXPECT_EQ(f.cDefaultTextColor, RColorRGBA(0, 0, 0, 254));
  EXPECT_EQ(f.uUserChanges, 0u);
  EXPECT_TRUE(f.ApplyDefaultsAtStart());
  EXPECT_FALSE(f.HasSeveralRuns());
  EXPECT_EQ(f.mpTextFont, (RRunMap<std::u16string>{{0, u"LiberationSans"}}));
  EXPECT_EQ(f.mpHyperlink, (RRunMap<std::u16string>{{0, u""}}));
  EXPECT_EQ(f.mpTextHeight, (RRunMap<float>{{0, 23.0f}}));
  EXPECT_EQ(f.GetParagraphAt(9), (RParagraphFormat{1, 0, false}));
  // One character of bold at 2 needs a run that starts there and another that ends it at 3, so the
  // format no longer has a single run per map.
  EXPECT_TRUE(f.SetBold(true, 2, 1));
  EXPECT_TRUE(f.HasSeveralRuns());
}

TEST(SpriteTextFormat, ParagraphWideRules) {
  RSpriteTextFormat f;
  // Leaves position 0 without an entry on purpose: the first SetAlignment then creates one at 0
  // and does not touch the record at 3.
  f.mpParagraph[3] = {0, 4, true};
  EXPECT_TRUE(f.SetAlignment(2));
  EXPECT_EQ(f.mpParagraph,
            (RRunMap<RParagraphFormat>{{0, {2, 0, false}}, {3, {0, 4, true}}}));
  // With an entry at 0 every paragraph takes the value.
  EXPECT_TRUE(f.SetSignificance(4));
  EXPECT_EQ(f.mpParagraph,
            (RRunMap<RParagraphFormat>{{0, {2, 4, false}}, {3, {0, 4, true}}}));
  // Now an entry at 0 exists, so the record at 3 changes from alignment 0 to 2 and the call
  // reports a change; repeating it finds nothing to do.
  EXPECT_TRUE(f.SetAlignment(2));
  EXPECT_FALSE(f.SetAlignment(2));
  f.mpParagraph[3].rtl = false;
  EXPECT_TRUE(f.SetAlignment(1));  // the two records become equal and merge
  EXPECT_EQ(f.mpParagraph, (RRunMap<RParagraphFormat>{{0, {1, 4, false}}}));
}

TEST(SpriteTextFormat, FollowsTextEdits) {
  RSpriteTextFormat f;
  // Gives runs at 4 and 8, the second returning to the default font. Inserting 2 at 4 moves both,
  // to 6 and 10, because a run that starts at the insertion point is pushed along.
  f.SetFont(u"NotoSansThai", 4, 4);
  f.mpParagraph = {{0, {1, 0, false}}, {6, {1, 0, true}}};
  f.InsertRange(4, 2);
  EXPECT_EQ(f.mpTextFont,
            (RRunMap<std::u16string>{{6, u"NotoSansThai"}, {10, u"LiberationSans"}}));
  EXPECT_EQ(f.mpParagraph.count(8), 1u);
  // Removes positions 0 to 6. The font run at 6 is the one in force at the first surviving
  // character, so it lands on 0, and 10 becomes 3. The paragraph at 8 becomes 1.
  f.DeleteRange(0, 7);
  EXPECT_EQ(f.mpTextFont,
            (RRunMap<std::u16string>{{0, u"NotoSansThai"}, {3, u"LiberationSans"}}));
  EXPECT_EQ(f.mpParagraph,
            (RRunMap<RParagraphFormat>{{0, {1, 0, false}}, {1, {1, 0, true}}}));
  f.mpBold = {{0, true}, {5, false}, {9, true}};
  // The run starting exactly at the cut stays; the one at 9 is dropped.
  f.TruncateRuns(5);
  EXPECT_EQ(f.mpBold, (RRunMap<bool>{{0, true}, {5, false}}));
}

TEST(SpriteTextFormat, ApplyRangeKeepsTheFirstParagraph) {
  RSpriteTextFormat source;
  source.mpBold = {{0, true}, {2, false}};
  source.mpParagraph = {{0, {2, 0, false}}, {3, {0, 0, true}}};
  RSpriteTextFormat target;
  target.mpParagraph = {{0, {1, 0, false}}};
  // Source positions are offset by 4, so bold 0 and 2 become 4 and 6. With false as the last
  // argument the source's paragraph at 0 is left out, and the target keeps its own there. The one
  // at 3 lands on 7, and the target's paragraph value is restored at 9, where the range ends.
  EXPECT_TRUE(target.ApplyRange(&source, 4, 5, false));
  EXPECT_EQ(target.mpBold, (RRunMap<bool>{{4, true}, {6, false}}));
  EXPECT_EQ(target.mpParagraph,
            (RRunMap<RParagraphFormat>{{0, {1, 0, false}}, {7, {0, 0, true}}, {9, {1, 0, false}}}));
  RSpriteTextFormat copyAll;
  EXPECT_TRUE(copyAll.ApplyRange(&source, 4, 5, true));
  EXPECT_EQ(copyAll.mpParagraph.at(4), (RParagraphFormat{2, 0, false}));
  EXPECT_FALSE(copyAll.ApplyRange(nullptr, 0, 1, true));
  // Length 0 copies to the end.
  RSpriteTextFormat toEnd;
  toEnd.mpBold = {{0, false}, {20, true}};
  EXPECT_TRUE(toEnd.ApplyRange(&source, 4, 0, false));
  // Nothing is restored after the copied runs, so the target's run at 20 is gone.
  EXPECT_EQ(toEnd.mpBold, (RRunMap<bool>{{0, false}, {4, true}, {6, false}}));
}

TEST(SpriteTextFormat, ExtractAndSplit) {
  RSpriteTextFormat f;
  f.fDefaultTextHeight = 30.0f;
  f.SetBold(true, 2, 3);
  f.SetTextHeight(12.0f, 3, 10);
  f.mpHyperlink = {{4, u"http://x"}};
  // Length 0 takes the format in force at position 2 as single runs at 0. A height with no run
  // there is written out as the source's default of 30, while the missing hyperlink stays missing.
  RSpriteTextFormat at0 = f.ExtractRange(2, 0);
  EXPECT_EQ(at0.mpBold, (RRunMap<bool>{{0, true}}));
  EXPECT_EQ(at0.mpTextHeight, (RRunMap<float>{{0, 30.0f}}));
  EXPECT_EQ(at0.mpTextFont, (RRunMap<std::u16string>{{0, u"LiberationSans"}}));
  EXPECT_TRUE(at0.mpHyperlink.empty());
  EXPECT_EQ(at0.fDefaultTextHeight, 23.0f);  // scalars are the constructor's
  // Keys are rebased to the start of the range: bold ends at 5 - 2 = 3, the height run moves from
  // 3 to 1 and the link from 4 to 2.
  RSpriteTextFormat part = f.ExtractRange(2, 4);
  EXPECT_EQ(part.mpBold, (RRunMap<bool>{{0, true}, {3, false}}));
  EXPECT_EQ(part.mpTextHeight, (RRunMap<float>{{0, 30.0f}, {1, 12.0f}}));
  EXPECT_EQ(part.mpHyperlink, (RRunMap<std::u16string>{{2, u"http://x"}}));

  std::set<uint32_t> starts;
  f.CollectRunStarts(1, 5, starts);
  // Run starts from several maps are joined: bold gives 2 and 5, height 3, the hyperlink 4. The
  // start of the range, 1, is included although no run begins there.
  EXPECT_EQ(starts, (std::set<uint32_t>{1, 2, 3, 4, 5}));
  // Reuses the filled set to show that old contents are cleared, even for length 0.
  f.CollectRunStarts(1, 0, starts);
  EXPECT_TRUE(starts.empty());
  std::map<uint32_t, RSpriteTextFormat> pieces;
  f.SplitAtRunStarts({2, 5}, pieces);
  // Stops the test here if a piece is missing, since at() below would throw.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces.at(2).mpBold, (RRunMap<bool>{{0, true}}));
  EXPECT_EQ(pieces.at(5).mpBold, (RRunMap<bool>{{0, false}}));
  int64_t next = 0;
  EXPECT_EQ(f.GetTextHeightAt(0, next), 30.0f);
  EXPECT_EQ(next, 3);
}

TEST(SpriteTextFormat, CopyMoveAndCompare) {
  RSpriteTextFormat f;
  f.SetItalic(true, 0, 2);
  f.uUserChanges = 7;
  f.fDefaultTextHeight = 11.0f;
  RSpriteTextFormat copy(f);
  EXPECT_TRUE(copy.Equals(f));
  copy.fDefaultTextHeight = 99.0f;  // scalars are not compared
  EXPECT_TRUE(copy.Equals(f));
  RSpriteTextFormat moved(std::move(copy));
  EXPECT_TRUE(moved.Equals(f));
  // The moved-from object is read on purpose: its maps must be left empty.
  EXPECT_TRUE(copy.mpItalic.empty());
  EXPECT_EQ(moved.fDefaultTextHeight, 99.0f);
  EXPECT_EQ(moved.uUserChanges, 7u);
  // Moving an object into itself must not lose its runs.
  moved.MoveFrom(moved);
  EXPECT_TRUE(moved.Equals(f));
  moved.SetItalic(false, 0, 1);
  EXPECT_FALSE(moved.Equals(f));
  moved.Clear();
  EXPECT_TRUE(moved.Equals(RSpriteTextFormat()));
  // Clear resets the runs but leaves this scalar as it was.
  EXPECT_EQ(moved.uUserChanges, 7u);
}

TEST(SpriteTextFormat, ColoursAndFontNames) {
  RSpriteTextFormat f;
  const RColorRGBA themed(10, 20, 30, 254);
  f.mpTextColor = {{0, themed}, {4, {1, 2, 3, 255}}};
  f.SetTextColorAlpha(themed, 128);
  EXPECT_EQ(f.mpTextColor.at(0), RColorRGBA(10, 20, 30, 128));
  // Puts the alpha back to 254 so that the next call, which selects by that alpha, finds this run.
  // The run at 4 has alpha 255 and is passed over.
  f.mpTextColor.at(0).a = 254;
  f.ReplaceTextColors({9, 9, 9, 254}, 254, true);
  EXPECT_EQ(f.mpTextColor.at(0), RColorRGBA(9, 9, 9, 254));
  EXPECT_EQ(f.mpTextColor.at(4), RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(f.cDefaultTextColor, RColorRGBA(9, 9, 9, 254));
  // With 0 as the second argument the run with alpha 255 is replaced too.
  f.ReplaceTextColors({5, 5, 5, 255}, 0, false);
  EXPECT_EQ(f.mpTextColor.at(4), RColorRGBA(5, 5, 5, 255));

  f.SetFont(u"NotoSansThai", 2, 2);
  std::set<std::u16string> names;
  f.CollectFontNames(names, false);
  EXPECT_EQ(names, (std::set<std::u16string>{u"NotoSansThai", u"LiberationSans"}));
  names.clear();
  f.CollectFontNames(names, true);
  // Two faces give eight names, because passing true adds style variants such as the BoldItalic
  // one checked below.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(names.count(u"NotoSansThaiBoldItalic"), 1u);
}

// Doubling and halving are exact for these floats, so the heights can be compared with EXPECT_EQ
// after a round trip.
float Double(float v) { return v * 2.0f; }
float Half(float v) { return v / 2.0f; }

TEST(SpriteTextFormat, DpiScalingIsIdempotent) {
  RSpriteTextFormat f;
  f.SetTextHeight(10.0f, 0, 3);
  f.ScaleTextHeightsForDpi();  // no toolkit installed: design DPI
  EXPECT_EQ(f.GetTextHeightAt(0), 10.0f);
  f.UnscaleTextHeightsForDpi();

  RDpiHooks::Install({.scaleX = &Double, .scaleY = &Double, .unscaleY = &Half});
  f.ScaleTextHeightsForDpi();
  // The second call must do nothing: 10 becomes 20, not 40, and the default 23 becomes 46. The
  // same holds for the repeated unscale below.
  f.ScaleTextHeightsForDpi();
  EXPECT_TRUE(f.bDpiScaled);
  EXPECT_EQ(f.GetTextHeightAt(0), 20.0f);
  EXPECT_EQ(f.fDefaultTextHeight, 46.0f);
  f.UnscaleTextHeightsForDpi();
  f.UnscaleTextHeightsForDpi();
  EXPECT_EQ(f.GetTextHeightAt(0), 10.0f);
  EXPECT_EQ(f.fDefaultTextHeight, 23.0f);
  // The hooks are shared by the whole process, so they are reset for the tests that follow.
  RDpiHooks::Install({});
}

using ParagraphMap = RRunMap<RParagraphFormat>;

TEST(SpriteTextFormat, DetectsParagraphDirection) {
  // Hebrew, Latin, a digit, a space: only the first is right to left.
  RSpriteTextFormat f;
  // Paragraphs start at 0, 4, 10 and 13. The last three are left to right with equal records, so
  // they merge into the run at 4. The range may reach past the text, which has 15 units.
  f.DetectRtlParagraphs(0, 16, u"\u05D0bc\nHello\n1x\n x");
  EXPECT_EQ(f.mpParagraph, (ParagraphMap{{0, {1, 0, true}}, {4, {1, 0, false}}}));

  // CR LF is one break; a lone CR is one too. Every paragraph takes the
  // first one's alignment.
  RSpriteTextFormat crlf;
  crlf.SetAlignment(2);
  // The paragraph starts are 0, 3 and 5: the CR and LF at 1 and 2 form one break, and the lone CR
  // at 4 another.
  crlf.DetectRtlParagraphs(0, 100, u"a\r\n\u05D0\rc");
  EXPECT_EQ(crlf.mpParagraph,
            (ParagraphMap{{0, {2, 0, false}}, {3, {2, 0, true}}, {5, {2, 0, false}}}));
  crlf.DetectRtl(4, 4, u"a\r\n\u05D0\rc");  // an empty range changes nothing

  // An Arabic face makes neutral starts right to left, Latin ones not.
  RFont::EnumerateFonts(u"");
  // The check below depends on this face being loaded, so the test stops if it is not found.
  ASSERT_NE(RFont::Find(u"NotoNaskhArabic"), nullptr);
  RSpriteTextFormat arabic;
  arabic.SetFont(u"NotoNaskhArabic", 0, 6);
  // Both paragraphs use the Arabic face. The first starts with a space, so the font decides, even
  // though a Latin x follows; the second starts with a Latin letter, which outweighs the font.
  arabic.DetectRtlParagraphs(0, 6, u" x\nab\n");
  EXPECT_EQ(arabic.mpParagraph, (ParagraphMap{{0, {1, 0, true}}, {3, {1, 0, false}}}));
  // The font list is shared through RFont, so it is emptied before other tests run.
  RFont::DeleteAllFamilies();
}

}  // namespace
