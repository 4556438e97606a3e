// The built-in themes, directions and node shapes as the theme list, the
// shape picker and the map reader see them. The expected rows are kept here
// as text tables: one line per theme, colours RRGGBB (alpha 254) or "none",
// flag lists one digit per level, "-" for an empty list.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "styles/RStylesSetup.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RMapStylesUi.h"

namespace {

// id | dark | background | title | body | shadow | fill tint | frame tint | filled |
// frame over fill | shadows | layout | direction | palette choice | direction choice |
// palette names
const char* const kScalars = R"(
| 0 | 0 | FFFFFF | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | -1 | -1 | 1 | 0 | - |
| 1 | 1 | 141414 | FFFFFF | FFFFFF | FFFFFF | FFFFFF | FFFFFF | 1 | 1 | 1 | -1 | -1 | 1 | 0 | - |
| 2 | 0 | FFFFFF | 000000 | 000000 | 000000 | FFFFFF | FFFFFF | 1 | 0 | 1 | -1 | -1 | 1 | 0 | - |
| 3 | 0 | FFFFFF | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 1 | 0 | 0 | -1 | -1 | 1 | 0 | - |
| 4 | 1 | 141414 | FFFFFF | FFFFFF | 141414 | FFFFFF | FFFFFF | 1 | 0 | 0 | -1 | -1 | 1 | 0 | - |
| 5 | 0 | FFFFFF | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 0 | 1 | 0 | -1 | -1 | 1 | 0 | - |
| 6 | 1 | 141414 | FFFFFF | FFFFFF | 141414 | FFFFFF | FFFFFF | 0 | 1 | 0 | -1 | -1 | 1 | 0 | - |
| 7 | 0 | C8C8FF | 0A0A78 | 0A0A78 | FFFFFF | C8C8FF | C8C8FF | 1 | 1 | 1 | -1 | -1 | 1 | 0 | navy |
| 8 | 1 | 000000 | 96FF96 | 96FF96 | FFFFFF | 009600 | 96FF96 | 1 | 1 | 1 | -1 | -1 | 1 | 0 | rainforest |
| 9 | 0 | FFFFC8 | 1C160D | 1C160D | 1C160D | FFFF00 | FFFF00 | 1 | 1 | 1 | -1 | -1 | 1 | 0 | summer |
| 10 | 1 | 030620 | E6E6FF | E6E6FF | 000000 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | navy |
| 11 | 0 | DDD5FB | 141414 | 141414 | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | stars |
| 12 | 1 | 333032 | FFFFFF | FFFFFF | 000000 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | sweet |
| 13 | 1 | 152642 | 000000 | 000000 | 000000 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | navy |
| 14 | 0 | F3EFD5 | 1C160D | 1C160D | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | navy |
| 15 | 0 | FFFFFF | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 0 | 0 | 0 | 1 | -1 | 0 | 1 | - |
| 16 | 1 | 141414 | FFFFFF | FFFFFF | 000000 | FFFFFF | FFFFFF | 0 | 0 | 0 | 1 | -1 | 0 | 1 | - |
| 17 | 1 | 22223B | FFFFFF | FFFFFF | 000000 | FFFFFF | FFFFFF | 1 | 1 | 1 | 9 | -1 | 0 | 1 | rainforest |
| 18 | 0 | FFFDF1 | 1C160D | 1C160D | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | beach, sandy |
| 19 | 0 | FFFDF1 | 1C160D | 1C160D | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | beach, sandy |
| 20 | 1 | 030620 | FFFFFF | FFFFFF | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | - |
| 21 | 1 | 030620 | FFFFFF | FFFFFF | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 1 | -1 | 0 | 1 | - |
| 22 | 0 | FFFFFF | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 0 | 1 | 0 | 1 | -1 | 0 | 1 | - |
| 23 | 1 | 000000 | FFFFFF | FFFFFF | 000000 | FFFFFF | FFFFFF | 0 | 1 | 0 | 1 | -1 | 0 | 1 | - |
| 24 | 0 | none | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 9 | -1 | 0 | 1 | - |
| 25 | 0 | none | 000000 | 000000 | 141414 | FFFFFF | FFFFFF | 1 | 1 | 1 | 9 | -1 | 0 | 1 | - |
)";

// id | shape | aspect | fill | frame | shadow | frame thickness | fill colour |
// frame colour | text colour | bold | italic | title height | line type | line colour |
// line width | line style
const char* const kLists = R"(
| 10 | 6, 3, 0 | - | 110 | - | 000 | 2 | 0A0A78, 0A0A78 | 6464DD, 3B3B93 | FFFFFF, FFFFFF, FFFFFF | - | - | 50, 35, 35 | 3, 3 | B4B4FF, E6E6FF | 4, 2 | - |
| 11 | 6, 5, 0 | - | 110 | - | - | - | 64DD64, EC4847 | 64DD64, EC4847 | FFFFFF, FFFFFF, 141414 | 100 | 000 | 50, 35, 35 | 0, 0 | AAAAAA, AAAAAA | 4, 2 | - |
| 12 | 21, 21, 5, 0 | 1, 1, 0, 0 | 1100 | - | 0000 | - | 2C2416, FFFF00 | FFFF00, 1C160D, FFD700 | FFFFFF, 1C160D, FFD700 | 110 | 000 | 50, 35, 35 | 3, 3 | FFD700, FFD700 | 4, 4 | - |
| 13 | 5, 13, 0 | 0, 1, 0 | 110 | - | - | - | 0A0A78, DCDCDC | E6E6FF, DCDCDC | FFFFFF, 000000, FFFFFF | 100 | 000 | 50, 35, 35 | 3, 0 | DCDCDC, 646464 | 5, 3 | - |
| 14 | 5, 4, 0 | - | 110 | 110 | 110 | 5 | 152642, 084575 | 152642, 084575 | FFFFFF, FFFFFF, 152642 | 110 | 001 | 50, 40, 30 | 0, 0 | - | 4, 4 | - |
| 15 | - | - | - | - | - | - | - | - | - | 110 | 001 | 50, 35, 25 | - | 000000 | 5, 4, 3, 2 | 0 |
| 16 | - | - | - | - | - | - | - | - | - | 110 | 001 | 50, 35, 25 | - | FFFFFF | 5, 4, 3, 2 | 0 |
| 17 | 6, 0 | - | 100 | 100 | 100 | 3 | 215B63 | 5FCC9C | B4FFCD, 3EECAC, FFFFFF | 110 | 000 | 50, 40, 30 | 0, 0 | 3EECAC, 4C8270 | 5, 4, 3, 2 | - |
| 18 | 4, 3, 0 | 0, 1, 0 | - | - | - | 5 | B64F49, FFFF96 | B64F49, FFFF96 | FFFFFF, 2C2416, 2C2416 | 100 | 011 | 60, 35, 35 | 3, 0 | 34888C, 646464 | 4, 2 | - |
| 19 | 4, 4, 3 | 0, 0, 1 | - | - | - | 5 | 324376, B64F49, FFFF96 | 324376, B64F49, FFFF96 | FFFFFF, FFFFFF, 2C2416 | 110 | 001 | 60, 45, 35 | 3, 0 | 34888C, 646464 | 4, 2 | - |
| 20 | 13, 6, 13, 0 | 1, 0, 1 | 1010 | - | 1000 | 5, 5, 2 | 00FFFF, 000000 | 00FFFF, 00FFFF, E6E6FF | 000000, FFFFFF, E6E6FF | 100 | 001 | 50, 35, 25 | 3, 3, 0 | 00FFFF, FFFFFF, FFFFFF | 4, 2 | - |
| 21 | 21, 6, 15, 0 | 0, 0, 1 | 1000 | - | 1000 | 5, 5, 2 | FF2E00, 00FFFF, 000000 | 3EECAC, 3EECAC, FF5500 | 000000, FFFFFF, FF5500 | 100 | 001 | 50, 35, 25 | 3, 3, 0 | 00FFFF, FF5500, FF5500 | 4, 2 | - |
| 22 | - | - | - | - | - | - | - | 000000 | - | 110 | 000 | 50, 40, 30 | - | 000000 | 4, 3, 2 | - |
| 23 | - | - | - | - | - | - | - | FFFFFF | - | 110 | 000 | 50, 40, 30 | - | FFFFFF | 4, 3, 2 | - |
| 24 | - | - | - | - | - | - | - | - | - | 100 | 000 | 50, 40, 30 | 0, 0, 0 | - | - | 9 |
| 25 | - | - | - | - | - | - | - | - | - | 100 | 000 | 50, 40, 30 | 0, 0, 0 | - | 16, 13, 10, 7, 4, 1 | 9 |
)";

// Turns one of the text tables above into rows of trimmed cells, so that row[0] is the theme id
// and row[1] onwards follow the column list above the table. The tests index cells by position, so
// a column added in the middle shifts the indexes after it.
std::vector<std::vector<std::string>> Rows(const char* table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    // The raw string starts with a line break, so the first line read is empty. It has to be
    // skipped before substr(1), which throws on an empty string.
    if (line.empty()) continue;
    std::vector<std::string> cells;
    // Drops the leading bar. If it stayed, a blank cell would come first and the id would move to
    // row[1].
    std::istringstream parts(line.substr(1));
    std::string cell;
    // The closing bar adds no cell: once the stream is used up, getline reads nothing and ends the
    // loop. A space after that bar would add one.
    while (std::getline(parts, cell, '|')) {
      // A cell of spaces has no first character to find, and substr() throws when given npos,
      // hence the test below. For " navy " first is 1 and last is 4, so four characters are taken.
      const size_t first = cell.find_first_not_of(' ');
      const size_t last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

// Splits a list cell at its commas: "beach, sandy" gives "beach" and "sandy", while "-" gives an
// empty list. Just the leading space is cut from an item, which is enough because Rows has already
// trimmed the end of the cell and the tables put no space before a comma.
std::vector<std::string> Items(const std::string& cell) {
  std::vector<std::string> items;
  if (cell == "-") return items;
  std::istringstream parts(cell);
  std::string item;
  while (std::getline(parts, item, ',')) {
    const size_t first = item.find_first_not_of(' ');
    // A blank item, as in "4, , 2", would make this throw, so a slip in a table shows up instead
    // of passing as a value.
    items.push_back(item.substr(first));
  }
  return items;
}

// C8C8FF gives 200, 200, 255 with alpha 254: each shift brings one channel into the low byte and
// the cast drops the rest. "none" is zero in all four channels, alpha included, so it differs from
// black, 000000, which has alpha 254.
RColorRGBA Colour(const std::string& hex) {
  if (hex == "none") return RColorRGBA(0, 0, 0, 0);
  // stoul throws on text that does not start as a number, "-" among it. Cells that may hold "-"
  // therefore go through Items first.
  const uint32_t v = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  return RColorRGBA(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v), 254);
}

// Colours are compared as text so that a failed check prints the four channels.
std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// Keeps order and length, so comparing the result with ColourTexts checks the number of levels as
// well as the colours.
std::vector<std::string> Texts(const std::vector<RColorRGBA>& colours) {
  std::vector<std::string> texts;
  for (const RColorRGBA& c : colours) texts.push_back(Text(c));
  return texts;
}

// The expected side of a colour list: Items splits the cell, Colour reads each item, Text writes
// it in the form Texts uses for the theme's own list.
std::vector<std::string> ColourTexts(const std::string& cell) {
  std::vector<std::string> texts;
  for (const std::string& item : Items(cell)) texts.push_back(Text(Colour(item)));
  return texts;
}

// Flags stand without separators, one digit per level: "110" gives true, true, false. Each
// character becomes an entry, so "1, 0" would give four flags instead of two.
std::vector<bool> Bits(const std::string& cell) {
  std::vector<bool> bits;
  if (cell == "-") return bits;
  for (char d : cell) bits.push_back(d == '1');
  return bits;
}

// An item that does not start with a number makes stoi throw, which fails the test rather than
// comparing a made-up value.
std::vector<int32_t> Ints(const std::string& cell) {
  std::vector<int32_t> values;
  for (const std::string& item : Items(cell)) values.push_back(std::stoi(item));
  return values;
}

// The results are compared exactly, not within a tolerance. That works because the tables hold
// small whole numbers, which a float stores without rounding.
std::vector<float> Floats(const std::string& cell) {
  std::vector<float> values;
  for (const std::string& item : Items(cell)) values.push_back(std::stof(item));
  return values;
}

// The themes keep UTF-16 names and the table is plain text, so the names are converted before they
// are compared with Items.
std::vector<std::string> Names(const std::vector<std::u16string>& names) {
  std::vector<std::string> texts;
  for (const std::u16string& name : names) texts.push_back(RStringUtils::ToUTF8(name));
  return texts;
}

// Checks in three passes: the single values of all themes, the per-level lists of themes 10 to 25,
// and then that the themes without a list row have no lists. A new theme needs a row in the first
// table, new counts here and, if it has lists, a row in the second.
TEST(ThemeTablesTest, EveryThemeHoldsItsRows) {
  const auto scalars = Rows(kScalars);
  // The rows hold 26 different ids and the map must have 26 entries. Since at() below throws for
  // an id the map lacks, no theme can go unchecked.
  ASSERT_EQ(scalars.size(), 26u);
  ASSERT_EQ(mapThemes.size(), 26u);
  for (const auto& row : scalars) {
    const int id = std::stoi(row[0]);
    SCOPED_TRACE("theme " + row[0]);
    const ThemeLevelStyle& t = mapThemes.at(id);
    EXPECT_EQ(t.bDarkTheme, row[1] == "1");
    EXPECT_EQ(Text(t.cBackground), Text(Colour(row[2])));
    EXPECT_EQ(Text(t.cTitleText), Text(Colour(row[3])));
    EXPECT_EQ(Text(t.cBodyText), Text(Colour(row[4])));
    EXPECT_EQ(Text(t.cShadow), Text(Colour(row[5])));
    EXPECT_EQ(Text(t.cFillTint), Text(Colour(row[6])));
    EXPECT_EQ(Text(t.cFrameTint), Text(Colour(row[7])));
    EXPECT_EQ(t.bFilledNodes, row[8] == "1");
    EXPECT_EQ(t.bFrameOverFill, row[9] == "1");
    EXPECT_EQ(t.bShadows, row[10] == "1");
    EXPECT_EQ(t.eRootSubNodeLayout, std::stoi(row[11]));
    EXPECT_EQ(t.eRootLayoutDirection, std::stoi(row[12]));
    EXPECT_EQ(t.bAllowPaletteChoice, row[13] == "1");
    EXPECT_EQ(t.bAllowDirectionChoice, row[14] == "1");
    EXPECT_EQ(Names(t.vecPaletteNames), Items(row[15]));
    // The tables have no column for title fonts, so this is the one list checked for every theme
    // without a row entry.
    EXPECT_TRUE(t.vecTitleFont.empty());
  }
  const auto lists = Rows(kLists);
  ASSERT_EQ(lists.size(), 16u);
  // Remembers which themes had a list row; the last pass skips them.
  std::set<int> listed;
  for (const auto& row : lists) {
    const int id = std::stoi(row[0]);
    listed.insert(id);
    SCOPED_TRACE("theme " + row[0]);
    const ThemeLevelStyle& t = mapThemes.at(id);
    // Lists are compared whole, so a missing or extra level fails too. Their lengths may differ
    // within one theme: theme 10 has three shapes but two line widths, 4 and 2.
    EXPECT_EQ(t.vecNodeShape, Ints(row[1]));
    EXPECT_EQ(t.vecShapeAspectRatio, Floats(row[2]));
    EXPECT_EQ(t.vecShowFill, Bits(row[3]));
    EXPECT_EQ(t.vecShowFrame, Bits(row[4]));
    EXPECT_EQ(t.vecShowShadow, Bits(row[5]));
    EXPECT_EQ(t.vecFrameThickness, Floats(row[6]));
    EXPECT_EQ(Texts(t.vecFillColor), ColourTexts(row[7]));
    EXPECT_EQ(Texts(t.vecFrameColor), ColourTexts(row[8]));
    EXPECT_EQ(Texts(t.vecTextColor), ColourTexts(row[9]));
    EXPECT_EQ(t.vecTitleBold, Bits(row[10]));
    EXPECT_EQ(t.vecTitleItalic, Bits(row[11]));
    EXPECT_EQ(t.vecTitleTextHeight, Floats(row[12]));
    EXPECT_EQ(t.vecLineType, Ints(row[13]));
    EXPECT_EQ(Texts(t.vecLineColor), ColourTexts(row[14]));
    EXPECT_EQ(t.vecLineWidth, Floats(row[15]));
    EXPECT_EQ(t.vecLineStyle, Ints(row[16]));
  }
  // Reached by themes 0 to 9. Each is compared with a style built from its own single values and
  // no list arguments, so a list filled in by mistake makes the two differ. The values themselves
  // were checked in the first pass.
  for (const auto& [id, t] : mapThemes) {
    if (listed.count(id)) continue;
    SCOPED_TRACE("theme " + std::to_string(id) + " has no level lists");
    EXPECT_EQ(t, ThemeLevelStyle(t.bDarkTheme, t.cBackground, t.cTitleText, t.cBodyText,
                                 t.cShadow, t.cFillTint, t.cFrameTint, t.bFilledNodes,
                                 t.bFrameOverFill, t.bShadows, t.eRootSubNodeLayout,
                                 t.eRootLayoutDirection, t.bAllowPaletteChoice,
                                 t.bAllowDirectionChoice, t.vecPaletteNames));
  }
}

// Gathers a theme's colours in one list and checks their alpha, with the background apart because
// two themes have none. The frame colour checked by hand near the end moves each channel of 0A0A78
// a fifth of the way to 255: 10 + 245 / 5 = 59, or 3B, and 120 + 135 / 5 = 147, or 93.
TEST(ThemeTablesTest, ThemeColoursCarryAlpha254ButTheNoneBackgrounds) {
  for (const auto& [id, t] : mapThemes) {
    SCOPED_TRACE("theme " + std::to_string(id));
    std::vector<RColorRGBA> colours = {t.cTitleText, t.cBodyText, t.cShadow, t.cFillTint,
                                       t.cFrameTint};
    // Themes without level lists add nothing here; their five single colours are still checked.
    for (const auto* list : {&t.vecFillColor, &t.vecFrameColor, &t.vecTextColor,
                             &t.vecLineColor})
      colours.insert(colours.end(), list->begin(), list->end());
    // The trace names the theme but not the colour, so the colour is added to the message.
    for (const RColorRGBA& c : colours) EXPECT_EQ(c.a, 254) << Text(c);
    if (id == 24 || id == 25)
      EXPECT_EQ(Text(t.cBackground), "0,0,0,0");
    else
      EXPECT_EQ(t.cBackground.a, 254);
  }
  // Theme 10's second frame colour is its first fill lightened by a fifth.
  EXPECT_EQ(Text(mapThemes.at(10).vecFrameColor.at(1)), Text(RColorRGBA(0x3B, 0x3B, 0x93, 254)));
  // Starts with other values, so the last check fails if MakeThemeColor returns the colour without
  // also writing it to its second argument. The alpha of 255 passed in must come out as 254 in
  // both.
  RColorRGBA out{1, 1, 1, 1};
  EXPECT_EQ(Text(MakeThemeColor(RColorRGBA(12, 34, 56, 255), out)), "12,34,56,254");
  EXPECT_EQ(Text(out), "12,34,56,254");
}

TEST(ThemeTablesTest, NamesThumbnailsAndDirections) {
  // The position in this list is the theme id, so the order matters. Each pair is the shown name
  // and the picture's name, which can differ: id 14 is "Nautical" with the picture "Nautical2".
  const std::vector<std::pair<std::string, std::string>> themes = {
      {"Standard Light", "Standard"},  {"Standard Dark", "Dark"},
      {"Pastel", "Pastel"},            {"Flat Light", "Flat"},
      {"Flat Dark", "FlatDark"},       {"Trace Light", "Trace"},
      {"Trace Dark", "TraceDark"},     {"Under Water", "UnderWater"},
      {"Night Vision", "NightVision"}, {"Golden Glow", "GoldenGlow"},
      {"Engineer", "Engineer"},        {"Picnic", "Picnic"},
      {"Beehive", "Beehive"},          {"Explore", "Explore"},
      {"Nautical", "Nautical2"},       {"Simple Light", "SimpleLight"},
      {"Simple Dark", "SimpleDark"},   {"Minty", "Minty"},
      {"Office 1", "Office1"},         {"Office 2", "Office2"},
      {"TRON 1", "TRON1"},             {"TRON 2", "TRON2"},
      {"Black on White", "BlackOnWhite"}, {"White on Black", "WhiteOnBlack"},
      {"Simple Tree", "SimpleTree"},   {"Simple Tree2", "SimpleTree2"}};
  // Equal sizes rule out entries beyond the list. As these are ASSERTs, a wrong count ends the
  // test before the loop looks up keys that may not exist.
  ASSERT_EQ(mapThemeNames.size(), themes.size());
  ASSERT_EQ(mapThemeThumbnails.size(), themes.size());
  for (size_t id = 0; id < themes.size(); ++id) {
    const int key = static_cast<int>(id);
    EXPECT_EQ(RStringUtils::ToUTF8(mapThemeNames.at(key)), themes[id].first);
    EXPECT_EQ(RStringUtils::ToUTF8(mapThemeThumbnails.at(key)),
              "Themes/" + themes[id].second + "?Diffuse=0xFFFFFFFF");
  }
  // Again the position is the key, 0 to 6. Down and Right have no picture of their own: key 2 is
  // the Up picture flipped vertically and key 4 the Left picture flipped horizontally.
  const std::vector<std::pair<std::string, std::string>> directions = {
      {"ZeraVur/DirFree", "Free-form"},         {"ZeraVur/DirUp", "Up"},
      {"ZeraVur/DirUp?FlipV=true", "Down"},     {"ZeraVur/DirLeft", "Left"},
      {"ZeraVur/DirLeft?FlipH=true", "Right"},  {"ZeraVur/DirUpDown", "Up-Down"},
      {"ZeraVur/DirLeftRight", "Left-Right"}};
  ASSERT_EQ(mapLayoutDirIcons.size(), directions.size());
  ASSERT_EQ(mapLayoutDirNames.size(), directions.size());
  for (size_t id = 0; id < directions.size(); ++id) {
    EXPECT_EQ(RStringUtils::ToUTF8(mapLayoutDirIcons.at(static_cast<int>(id))),
              directions[id].first);
    EXPECT_EQ(RStringUtils::ToUTF8(mapLayoutDirNames.at(static_cast<int>(id))),
              directions[id].second);
  }
}

TEST(ThemeTablesTest, PickerOrdersAndShapeIcons) {
  // The order is not by id: 24 and 25 follow 10, and 7, 8 and 9 come last.
  EXPECT_EQ(vecThemeOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 24, 25, 11, 12, 13, 14, 15,
                                             16, 17, 18, 19, 20, 21, 22, 23, 7, 8, 9}));
  // A set drops repeats, so a size of 26 means that no theme is offered twice. An id added to the
  // order has to be added to both checks.
  EXPECT_EQ(std::set<int>(vecThemeOrder.begin(), vecThemeOrder.end()).size(), 26u);
  EXPECT_EQ(vecNodeShapeOrder,
            (std::vector<int>{3,  4,  5,  6,  13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 33,
                              34, 35, 36, 7,  8,  9,  10, 11, 12, 24, 25, 26, 27, 17, 0}));
  const std::set<int> shapes(vecNodeShapeOrder.begin(), vecNodeShapeOrder.end());
  // The 30 shapes offered and the 7 left out below make up the 37 entries of the icon map. A new
  // shape changes these counts together.
  EXPECT_EQ(shapes.size(), 30u);
  for (int hidden : {1, 2, 28, 29, 30, 31, 32}) EXPECT_EQ(shapes.count(hidden), 0u) << hidden;
  ASSERT_EQ(mapNodeShapeIcons.size(), 37u);
  for (const auto& [id, icon] : mapNodeShapeIcons) {
    // Picks the picture word for shapes 28 to 31, which are among those the picker order leaves
    // out. Shape 29, for example, must have "Icons/Simple/64x64/Star?Diffuse=0x646464".
    const std::string word = id == 28   ? "Triangle"
                             : id == 29 ? "Star"
                             : id == 30 ? "Heart"
                             : id == 31 ? "QuoteRect"
                                        : "";
    EXPECT_EQ(RStringUtils::ToUTF8(icon),
              word.empty() ? "" : "Icons/Simple/64x64/" + word + "?Diffuse=0x646464")
        << id;
  }
  ASSERT_EQ(mapNodeShapeNone.size(), 1u);
  EXPECT_EQ(RStringUtils::ToUTF8(mapNodeShapeNone.at(0)), "None");
}

// "mapTheme" comes from files: an id outside the table reads as theme 0,
// through the styles' lookup and through the document's table alike.
TEST(ThemeTablesTest, UnknownThemeIdsGiveTheme0) {
  // InstallStyles has to run before the lookups through FindThemeLevelStyle below. The checks are
  // EXPECTs, which carry on after a failure, so the Reset at the end is still reached.
  RMapStylesUi::Reset();
  InstallStyles();
  // Covers the ids just outside 0 to 25 and both ends of the int range. The lowest int is written
  // as a subtraction because 2147483648 does not fit an int: the literal would have a wider type,
  // and the braced list needs one type throughout.
  for (int id : {-1, 26, 1000, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(id);
    // Compares addresses: the lookup must return the table's own entry for theme 0, not an equal
    // copy. The line after it compares by value.
    EXPECT_EQ(&FindThemeStyle(id), &mapThemes.at(0));
    EXPECT_EQ(FindThemeLevelStyle(id), mapThemes.at(0));
  }
  // Known ids, the first and last among them, must still give their own theme; a lookup that
  // answered theme 0 for everything would pass the loop above.
  for (int id : {0, 10, 25}) EXPECT_EQ(FindThemeLevelStyle(id), mapThemes.at(id));
  RMapStylesUi::Reset();
}

}  // namespace
