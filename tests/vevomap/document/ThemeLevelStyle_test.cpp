// The theme record's per-level lookups and colour rules, read as the node
// drawing, the colour schemas and the line styling read them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vevomap/document/ThemeLevelStyle.h"

namespace {

// Colours are compared as "r,g,b,a" strings, so a failed expectation prints all four channels at
// once. For example, MultiplyColors on the second row of its table must give "100,100,0,254".
std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// Pins what a caller gets before setting anything. Note the alphas: the background is 255 while
// the text, shadow and tint colours are 254, so a single shared constant for all of them would
// break this test.
TEST(ThemeLevelStyleTest, DefaultRecordHasTheDocumentedColoursAndNoLists) {
  const ThemeLevelStyle style;
  EXPECT_FALSE(style.bDarkTheme);
  EXPECT_EQ(Text(style.cBackground), "255,255,255,255");
  EXPECT_EQ(Text(style.cTitleText), "0,0,0,254");
  EXPECT_EQ(Text(style.cBodyText), "0,0,0,254");
  EXPECT_EQ(Text(style.cShadow), "20,20,20,254");
  EXPECT_EQ(Text(style.cFillTint), "255,255,255,254");
  EXPECT_EQ(Text(style.cFrameTint), "255,255,255,254");
  EXPECT_TRUE(style.bFilledNodes && style.bFrameOverFill && style.bShadows);
  EXPECT_TRUE(style.vecNodeShape.empty() && style.vecShowFill.empty() &&
              style.vecLineWidth.empty() && style.vecPaletteNames.empty());
}

// Builds one record through the full constructor, copies it in two ways, then edits the source. A
// copy that shared storage with the source would show the edits.
TEST(ThemeLevelStyleTest, CopiesAreDeepAndMovesTakeTheLists) {
  // Arguments are matched by position and neighbours often share a type, so swapping two of them
  // can still compile. Only a few are checked below: {6, 3, 0} must land in vecNodeShape, the
  // first 1 in eRootSubNodeLayout and the closing {9} in vecLineStyle.
  ThemeLevelStyle source(true, {1, 2, 3, 254}, {4, 5, 6, 254}, {7, 8, 9, 254}, {0, 0, 0, 254},
                         {9, 9, 9, 254}, {8, 8, 8, 254}, true, false, true, 1, -1, false, true,
                         {u"navy"}, {6, 3, 0}, {1.0f}, {true, false}, {}, {false}, {2.0f},
                         {{1, 1, 1, 254}}, {}, {}, {}, {true}, {false}, {50.0f}, {3},
                         {{2, 2, 2, 254}}, {4.0f}, {9});
  ThemeLevelStyle copy(source);
  ThemeLevelStyle assigned;
  assigned.Assign(source);
  // The edits must come after both copies are made. They cover an element overwrite, a growing bit
  // list and a replaced string.
  source.vecNodeShape[0] = 99;
  source.vecShowFill.push_back(true);
  source.vecPaletteNames[0] = u"changed";
  for (const ThemeLevelStyle* s : {&copy, &assigned}) {
    EXPECT_EQ(s->vecNodeShape, (std::vector<int32_t>{6, 3, 0}));
    EXPECT_EQ(s->vecShowFill, (std::vector<bool>{true, false}));
    EXPECT_EQ(s->vecPaletteNames, (std::vector<std::u16string>{u"navy"}));
    EXPECT_EQ(s->eRootSubNodeLayout, 1);
    EXPECT_EQ(s->vecLineStyle, (std::vector<int32_t>{9}));
  }
  // From here on copy has given up its lists and is not read again; the checks look only at the
  // record that received them.
  ThemeLevelStyle moved(std::move(copy));
  EXPECT_EQ(moved.vecNodeShape, (std::vector<int32_t>{6, 3, 0}));
  EXPECT_TRUE(moved.bDarkTheme);
  // Self-assignment must keep the contents. An Assign that cleared its own lists before reading
  // the argument would leave vecNodeShape empty instead of with three entries.
  assigned.Assign(assigned);
  EXPECT_EQ(assigned.vecNodeShape.size(), 3u);
}

// Frame thickness and title height are indexed by the level itself, but line lists start at level
// 1, so level n reads entry n - 1. With widths {4, 2}, level 1 gives 4, level 2 gives 2 and level
// 7 stays on the last entry, 2. Level 0 has no line and leaves the caller's value alone.
TEST(ThemeLevelStyleTest, PerLevelListsGiveTheLevelsEntryElseTheLast) {
  ThemeLevelStyle style;
  style.vecFrameThickness = {2.0f, 3.0f, 5.0f};
  style.vecTitleTextHeight = {50.0f, 35.0f, 25.0f};
  style.vecLineWidth = {4.0f, 2.0f};
  style.vecLineType = {3, 0};
  style.vecLineColor = {{1, 1, 1, 254}, {2, 2, 2, 254}};
  const ThemeLevelStyle empty;
  struct Case {
    const char* name;
    // Held by reference, so style and empty have to outlive the table.
    const ThemeLevelStyle& style;
    int level;
    float thickness, height, width;
    int32_t type;
    uint8_t colour;
  };
  // The values passed in are 7, 7, 7, 7 and colour 7: they come back where
  // the list is empty or, for lines, where a level has no line.
  const Case cases[] = {
      {"level 0", style, 0, 2.0f, 50.0f, 7.0f, 7, 7},
      {"level 1", style, 1, 3.0f, 35.0f, 4.0f, 3, 1},
      {"level 2", style, 2, 5.0f, 25.0f, 2.0f, 0, 2},
      {"level 7 of three entries", style, 7, 5.0f, 25.0f, 2.0f, 0, 2},
      {"empty lists", empty, 7, 7.0f, 7.0f, 7.0f, 7, 7},
      {"empty lists at level 0", empty, 0, 7.0f, 7.0f, 7.0f, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The getters write through these arguments, so they are reset for each row; otherwise a
    // result from the previous row could pass for an untouched value.
    float thickness = 7.0f, height = 7.0f, width = 7.0f;
    int32_t type = 7;
    RColorRGBA colour{7, 7, 7, 7};
    GetPerLevelValue(c.style, thickness, c.level);
    GetLevelTitleTextHeight(c.style, height, c.level);
    GetPerLevelLineWidth(c.style, width, c.level);
    GetPerLevelLineType(c.style, type, c.level);
    GetPerLevelLineColor(c.style, colour, c.level);
    EXPECT_EQ(thickness, c.thickness);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(type, c.type);
    // Red alone identifies the entry, because the two listed colours and the passed-in one have
    // reds 1, 2 and 7.
    EXPECT_EQ(colour.r, c.colour);
  }
}

// A set bit at the level answers true; a cleared or absent one defers to the last bit, and an
// empty list means shown. So {false, true} gives true even at level 0, while {true, false} gives
// true at level 0 and false at levels 1 and 5.
TEST(ThemeLevelStyleTest, ShowSwitchesFallBackToTheLastBit) {
  struct Case {
    const char* name;
    std::vector<bool> bits;
    bool level0, level1, level5;
  };
  const Case cases[] = {
      {"empty", {}, true, true, true},
      {"false, true", {false, true}, true, true, true},
      {"true, false", {true, false}, true, false, false},
      {"true, false, false", {true, false, false}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThemeLevelStyle style;
    style.vecShowFill = c.bits;
    style.vecShowFrame = c.bits;
    style.vecShowShadow = c.bits;
    // The three lookups are called as plain functions with the style as an argument, so one loop
    // can hold them to the same rule. All three lists get the same bits for that reason.
    for (auto has : {&ThemeLevelStyle::HasFillAtLevel, &ThemeLevelStyle::HasFrameAtLevel,
                     &ThemeLevelStyle::HasShadowAtLevel}) {
      EXPECT_EQ(has(style, 0), c.level0);
      EXPECT_EQ(has(style, 1), c.level1);
      EXPECT_EQ(has(style, 5), c.level5);
    }
  }
}

// Each channel is a * b / 255 with the fraction dropped: 200 * 128 / 255 is 100.39 and gives 100,
// and 20 * 200 / 255 is 15.69 and gives 15, not 16. Alpha is taken from the first colour, so the
// order of the arguments matters.
TEST(ThemeLevelStyleTest, MultiplyColorsTruncatesInSinglePrecision) {
  struct Case {
    RColorRGBA a, b, product;
  };
  const Case cases[] = {
      {{255, 255, 255, 254}, {255, 255, 255, 9}, {255, 255, 255, 254}},
      {{200, 100, 50, 254}, {128, 255, 0, 255}, {100, 100, 0, 254}},
      {{10, 20, 30, 1}, {100, 200, 250, 254}, {3, 15, 29, 1}},
      {{11, 20, 32, 254}, {51, 51, 51, 0}, {2, 4, 6, 254}},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(MultiplyColors(c.a, c.b)), Text(c.product));
}

// Untinted two-colour light themes move the fill 30% towards white: 50 becomes 50 + 205 * 0.3 =
// 111.5, cut to 111. Dark ones swap the roles: the fill becomes the incoming frame at 70%, 230 to
// 161, and the frame becomes the incoming fill. Tinting replaces that lightening or darkening with
// a multiply, so 220 under fill tint 200 gives 172.
TEST(ThemeLevelStyleTest, LevelColorsFollowTheThemesRules) {
  // fill and frame are the colours passed in, fillOut and frameOut what the same variables must
  // hold afterwards. lightRules makes a dark theme follow the light path, so its fill of 40 is
  // lightened to 104 and the frame is kept.
  struct Case {
    const char* name;
    int themeId;
    bool dark, filled, overFill;
    std::vector<RColorRGBA> fillList, frameList;
    RColorRGBA fill, frame;
    bool lightRules;
    int level;
    bool tint;
    RColorRGBA fillOut, frameOut;
  };
  // Fill tint (200, 150, 100), frame tint (100, 200, 250).
  const Case cases[] = {
      {"two colours, light", 0, false, true, true, {}, {}, {50, 60, 70, 255}, {10, 20, 30, 255}, false, 0, false, {111, 118, 125, 255}, {10, 20, 30, 255}},
      {"two colours, light, tinted", 0, false, true, true, {}, {}, {220, 200, 180, 255}, {90, 80, 70, 255}, false, 0, true, {172, 117, 70, 255}, {35, 62, 68, 255}},
      {"two colours, dark", 1, true, true, true, {}, {}, {40, 40, 40, 255}, {230, 220, 210, 255}, false, 0, false, {161, 153, 147, 255}, {40, 40, 40, 255}},
      {"two colours, dark, tinted", 1, true, true, true, {}, {}, {40, 40, 40, 255}, {230, 220, 210, 255}, false, 0, true, {180, 129, 82, 255}, {15, 31, 39, 255}},
      {"two colours, dark theme on light rules", 1, true, true, true, {}, {}, {40, 40, 40, 255}, {230, 220, 210, 255}, true, 0, false, {104, 104, 104, 255}, {230, 220, 210, 255}},
      {"one colour, light", 3, false, true, false, {}, {}, {100, 100, 100, 255}, {30, 30, 30, 255}, false, 0, false, {100, 100, 100, 255}, {100, 100, 100, 255}},
      {"one colour, light, bright frame", 3, false, true, false, {}, {}, {20, 20, 20, 255}, {250, 250, 240, 255}, false, 0, false, {175, 175, 167, 255}, {175, 175, 167, 255}},
      {"one colour, light, tinted", 3, false, true, false, {}, {}, {100, 100, 100, 255}, {30, 30, 30, 255}, false, 0, true, {92, 88, 84, 255}, {92, 88, 84, 255}},
      {"one colour, dark", 4, true, true, false, {}, {}, {100, 100, 100, 255}, {240, 240, 240, 255}, false, 0, false, {100, 100, 100, 255}, {100, 100, 100, 255}},
      {"one colour, dark, dim frame", 4, true, true, false, {}, {}, {10, 10, 10, 255}, {30, 40, 20, 255}, false, 0, false, {97, 104, 90, 255}, {97, 104, 90, 255}},
      {"one colour, dark, tinted", 4, true, true, false, {}, {}, {100, 100, 100, 255}, {240, 240, 240, 255}, false, 0, true, {188, 141, 94, 255}, {188, 141, 94, 255}},
      {"Pastel takes the fill, light", 2, false, true, false, {}, {}, {60, 60, 200, 255}, {200, 60, 60, 255}, false, 0, false, {60, 60, 200, 255}, {60, 60, 200, 255}},
      {"other themes take the frame, light", 3, false, true, false, {}, {}, {60, 60, 200, 255}, {200, 60, 60, 255}, false, 0, false, {200, 60, 60, 255}, {200, 60, 60, 255}},
      {"Pastel takes the fill, dark", 2, true, true, false, {}, {}, {90, 90, 90, 255}, {150, 150, 150, 255}, false, 0, false, {90, 90, 90, 255}, {90, 90, 90, 255}},
      {"other themes take the frame, dark", 3, true, true, false, {}, {}, {90, 90, 90, 255}, {150, 150, 150, 255}, false, 0, false, {150, 150, 150, 255}, {150, 150, 150, 255}},
      {"frame only, light, fill in the middle", 5, false, false, true, {}, {}, {100, 100, 100, 255}, {250, 250, 250, 255}, false, 0, false, {100, 100, 100, 255}, {100, 100, 100, 255}},
      {"frame only, light, no middle fill", 5, false, false, true, {}, {}, {20, 20, 20, 255}, {250, 250, 250, 255}, false, 0, false, {20, 20, 20, 255}, {175, 175, 175, 255}},
      {"frame only, dark", 6, true, false, true, {}, {}, {10, 10, 10, 255}, {20, 20, 20, 255}, false, 0, false, {10, 10, 10, 255}, {114, 114, 114, 255}},
      {"frame only, dark, tinted", 6, true, false, true, {}, {}, {150, 150, 150, 255}, {20, 20, 20, 255}, false, 0, true, {150, 150, 150, 255}, {58, 117, 147, 255}},
      {"level lists", 10, true, true, true, {{1, 2, 3, 254}, {40, 50, 60, 254}}, {}, {9, 9, 9, 255}, {8, 8, 8, 255}, false, 5, false, {40, 50, 60, 254}, {8, 8, 8, 255}},
      {"level lists, tinted", 10, true, true, true, {{1, 2, 3, 254}, {40, 50, 60, 254}}, {{200, 100, 50, 254}}, {9, 9, 9, 255}, {8, 8, 8, 255}, false, 1, true, {15, 39, 58, 254}, {78, 78, 49, 254}},
      {"level lists skipped below level 0", 10, true, true, true, {{1, 2, 3, 254}}, {}, {40, 40, 40, 255}, {230, 220, 210, 255}, false, -1, false, {161, 153, 147, 255}, {40, 40, 40, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThemeLevelStyle style;
    style.bDarkTheme = c.dark;
    style.bFilledNodes = c.filled;
    style.bFrameOverFill = c.overFill;
    // Both tints are set for every row, so rows with tint off also prove that they are ignored.
    // Their three channels differ, which shows which tint was applied: in the tinted level list
    // row the fill 40, 50, 60 becomes 15, 39, 58, which is the frame tint's product.
    style.cFillTint = {200, 150, 100, 254};
    style.cFrameTint = {100, 200, 250, 254};
    // A non-empty list replaces the incoming colour, with the last entry serving deeper levels,
    // and the dark swap is then skipped. An empty frame list leaves the incoming frame as it was.
    // Level -1 bypasses the lists and returns to the ordinary theme rules.
    style.vecFillColor = c.fillList;
    style.vecFrameColor = c.frameList;
    // Copies are needed because GetLevelColors overwrites both arguments and the table is const.
    RColorRGBA fill = c.fill, frame = c.frame;
    ThemeLevelStyle::GetLevelColors(c.themeId, style, fill, frame, c.lightRules, c.level, c.tint);
    // In one-colour rows fill and frame must come out equal, whichever of the two was chosen. In
    // frame-only rows the fill must come back unchanged, even with tint on.
    EXPECT_EQ(Text(fill), Text(c.fillOut));
    EXPECT_EQ(Text(frame), Text(c.frameOut));
  }
}

// Listed colours win over everything and set title and body alike. Without a list, filled nodes
// keep the theme's own text colours, since the text does not sit on the canvas. Otherwise text too
// close to the canvas in brightness is replaced by black or white.
TEST(ThemeLevelStyleTest, LevelTextColorsContrastWithTheCanvas) {
  ThemeLevelStyle listed;
  listed.vecTextColor = {{1, 1, 1, 254}, {2, 2, 2, 254}};
  ThemeLevelStyle darkText;
  darkText.cTitleText = {10, 10, 10, 254};
  darkText.cBodyText = {20, 20, 20, 254};
  ThemeLevelStyle lightText;
  lightText.cTitleText = {200, 200, 200, 254};
  lightText.cBodyText = {250, 250, 250, 254};
  // The canvases are greys of 200 and 100, one on each side of the light/dark decision; the exact
  // threshold is not pinned here.
  const RColorRGBA light{200, 200, 200, 255}, dark{100, 100, 100, 255};
  struct Case {
    const char* name;
    const ThemeLevelStyle& style;
    RColorRGBA background;
    int level;
    bool filled;
    const char* title;
    const char* body;
  };
  const Case cases[] = {
      {"listed, deeper level", listed, light, 4, false, "2,2,2,254", "2,2,2,254"},
      {"listed, filled", listed, dark, 0, true, "1,1,1,254", "1,1,1,254"},
      {"filled keeps the theme's", lightText, light, 0, true, "200,200,200,254",
       "250,250,250,254"},
      {"light canvas, dark text kept", darkText, light, 0, false, "10,10,10,254",
       "20,20,20,254"},
      {"light canvas, light text turns black", lightText, light, 0, false, "0,0,0,254",
       "0,0,0,254"},
      {"dark canvas, light text kept", lightText, dark, 0, false, "200,200,200,254",
       "250,250,250,254"},
      {"dark canvas, dark text turns white", darkText, dark, 0, false, "255,255,255,254",
       "255,255,255,254"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No row expects 9,9,9,9, so an output that was never written fails the comparison.
    RColorRGBA title{9, 9, 9, 9}, body{9, 9, 9, 9};
    GetLevelTextColors(c.style, c.background, title, body, c.level, c.filled);
    EXPECT_EQ(Text(title), c.title);
    EXPECT_EQ(Text(body), c.body);
  }
}

}  // namespace
