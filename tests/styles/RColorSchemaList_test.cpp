// The colour schema lists as the colour schema panel, the new-map wizard
// and new top-level nodes read them, and a node's "colorSchema" tag. Every
// test runs in the test run's own HOME, so the lists live in its data
// folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "styles/RColorSchemaList.h"
#include "styles/RStylesSetup.h"
#include "support/TestEnv.h"
#include "vevomap/document/RColorSchema.h"
#include "vevomap/document/RMapStylesUi.h"

namespace {

// name | Pastel background | groups 1 to 7 as fill/frame, RRGGBB with alpha 254
const char* const kBuiltIn = R"(
| rainbow | #302AB9FE | EBA4B0/CF2341, EBC4A3/D07021, EFE3A5/D9BB25, C7ECB5/78D14C, A9C7EF/2F77DA, 9683EC/4B0082, BBA3DF/5B20B3 |
| rosetta | #ffd6f9FE | F0A9E1/DB2EB8, 9B89B8/726586, F0A6C9/AE7993, EEC3E6/AF8EA8, F1E7EF/AFA6AE, B8C0DD/868AA1, DDB6C0/AE5568 |
| autumn | #e05a53FE | F4D9D7/E5A4A0, EAD6B2/CC9D44, EBC4A3/D07021, EAAFA4/CD3E24, E6C6A8/C4752D, EED3CA/D89580, F3B2B4/E3454B |
| woody | #9B6149FE | DABFB7/A66452, D2C2B9/936C55, D1C5C2/91736D, C4B2A3/704621, CEC5CD/897386, CBB1B6/81434F, BFBDBD/655F61 |
| ashes | #3E3E3EFE | C5CACD/747F86, B2B9BA/455659, CAD0CE/808D8A, D3D3D7/95969F, E8E8E8/C8BEC7, CACACA/A2A2A2, DFDFDF/B5B5B5 |
| navy | #23308cFE | A3C6DE/2175B1, BABBF3/595BE4, B9DAE0/56A6B5, A9C7EF/2F77DA, A5BBF0/255BDB, 97D0F0/44ABE6, D3E6F2/96C3E1 |
| rainforest | #006038FE | DCF2D0/ABE18E, C0CEBB/688A5C, DFF0AF/B3DB3E, ABDDA7/33AE2B, C7ECB5/78D14C, C6D6CF/769C8B, ACD1AF/36903E |
| sweet | #ddddffFE | EAEBB5/CECF4D, A2BCC5/1E5D73, D9F1CE/A3DD8A, CDD4F3/8798E3, F2DCBF/E0AB64, DDB6C7/AE5077, B6BDBB/4E615C |
| discover | #11a065FE | B0CEAB/418A33, B1B8BE/435362, C0D6AF/689C3E, A2AAEF/1F32D9, F3E7B6/E3C64E, CDE0D4/86B498, A8D3E0/2C95B6 |
| mountain | #FFFFFFFE | ABF2E8/35E1C8, D0C1AF/8F6A3D, BEE8BD/63C860, ABDDD6/34AE9C, E8A9E8/C92FC9, A6C4E0/2871B6, E3CCAE/BB853B |
| stars | #14004cFE | A5EAA3/26CC20, C5B8A9/735330, F3B3BB/E2475A, C7BDEC/7760D1, E7DED5/C7B19A, EEEBBC/D8D05E, F4AFE1/E53DB7 |
| beach | #fffbb5FE | DCB5CF/AA4C8B, ADAFCE/3A3E8A, E4C6AF/BE763D, C9D7CC/7E9F84, D7C8BE/9E7A62, BEE4EC/63BED2, DFC2C7/B26B78 |
| sandy | #fffbb5FE | F4CCB3/E68447, ADDCC1/39AC69, A3B9A7/20562A, CFA3CE/8C2189, F3E3D5/E2BC9A, BAA5B5/58254C, E4B3CB/BE4781 |
| summer | #A8FEFFFE | C797D6/6B1588, FFB845/D18200, ABFE46/73D101, F9E550/CBB60C, ADFCFE/76CED1, 51C0EA/2E8AAA, EDE6C8/ADA691 |
| rocky | #A5615AFE | C9D5A2/7C9A1F, DCD0AA/AB8D31, A9EEDA/2FD8A7, DAD7C8/A6A07B, A9B5EF/304DDA, CBEEE0/82D6B5, DCBFE2/AC64B9 |
| coral | #bfffffFE | A9DECB/30B082, F3B1C4/E24271, CCCACE/858088, C2B3AC/6B4737, E7CAD2/C67F94, CAD5EB/7F99D0, CFF3D4/8CE398 |
| smiles | #3B3897FE | D7E8D1/9EC891, C4C6A3/727620, D8B5A6/A14C29, BFF2F4/65E0E6, B3E4A7/47BF2B, C7D3C3/78966F, CFE2ED/8BB9D5 |
| peppermint | #b441bfFE | DCBBB8/AB5B53, EEBBD8/D85BA1, D7C0E7/A068C6, D4A4E0/9724B6, B1D6DC/439CAC, ACCFE0/378BB4, A8EAAA/2ECD32 |
)";

// Gives the "r,g,b,a" form that the colour attributes of the lists use, so a failed comparison
// shows a value that can be looked up in the XML.
std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// Turns six hex digits into the text form with alpha 254: "EBA4B0" gives "235,164,176,254". Each
// cast keeps the low eight bits of the shifted number. Text that does not start with a hex digit
// makes stoul throw, which fails the test.
std::string Hex254(const std::string& hex) {
  const uint32_t v = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  return Text(RColorRGBA(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                         static_cast<uint8_t>(v), 254));
}

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
std::u16string U16(const std::string& text) {
  std::u16string out;
  RStringUtils::UTF8ToUTF16(text.c_str(), out);
  return out;
}

std::string SchemaFolder() { return U8(RFile::GetAppDataFolder()) + "/Schema"; }
// The bool that the list functions take chooses between these two files: true reads this one,
// false the built-in one.
std::string UserList() { return SchemaFolder() + "/UserColorSchemaList.xml"; }
std::string BuiltInList() { return SchemaFolder() + "/ColorSchemaList.xml"; }

// Writes a list file and makes the next lookup read it.
void WriteList(const std::string& path, const std::string& text) {
  // SetUp removes the folder, so a test that has not installed the built-in list has none yet.
  std::filesystem::create_directories(SchemaFolder());
  // A failed ASSERT leaves only this helper; the calling test carries on and fails at its own
  // checks.
  ASSERT_TRUE(TestEnv::WriteBytes(path, text));
  // Without the drop, a new text with the old size and time would be answered from the kept copy,
  // as KeptListFollowsItsFile shows.
  ForgetColorSchemaLists();
}

// An empty title leaves the attribute out, which lets a test see the reader's default for it. The
// text colour is fixed at 9,9,9,254, and the user palette test expects exactly that.
std::string Group(const std::string& back, const std::string& frame, const std::string& title) {
  std::string text = "<ColorGroup cColorBackground=\"" + back + "\" cColorFrame=\"" + frame + "\"";
  if (!title.empty()) text += " cColorTitle=\"" + title + "\"";
  return text + " cColorText=\"9,9,9,254\"/>";
}

// A tag's attributes by name and its children, in order.
std::string Describe(const RXMLTag& tag) {
  // Works down the tree by recursion. Both sides of a comparison go through it, so the layout of
  // the XML text does not count, while names, values and the order of the children do.
  std::string text = U8(tag.GetName()) + "(";
  for (const auto& entry : tag.GetAttributes())
    text += U8(entry.second.name) + "=" + U8(entry.second.value) + " ";
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) text += Describe(*tag.GetChildAt(i));
  return text + ")";
}

class ColorSchemaListTest : public ::testing::Test {
 protected:
  // Each test starts with neither list on disk and no kept copy in memory. MissingListsAnswerFalse
  // depends on this, and the other tests write or install just the lists they need. Removing a
  // folder that does not exist is no error.
  void SetUp() override {
    std::filesystem::remove_all(SchemaFolder());
    ForgetColorSchemaLists();
    RMapStylesUi::Reset();
    InstallStyles();
  }
  // The same clearing again, so that lists written by the last test do not reach other suites that
  // run in this process.
  void TearDown() override {
    std::filesystem::remove_all(SchemaFolder());
    ForgetColorSchemaLists();
    RMapStylesUi::Reset();
  }
};

// Installing at every start writes the list only when the file differs from
// the pack's: an identical file keeps its identity, any other is replaced.
TEST_F(ColorSchemaListTest, InstallingRewritesOnlyAListThatDiffersFromThePacks) {
  // The inode number tells whether the path still leads to the same file. A failed stat gives 0,
  // which the ASSERT_NE below rules out, since two failures would otherwise compare as equal.
  const auto identity = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  std::string asset;
  ASSERT_TRUE(RFile::ReadAssetString(u"XML/ColorSchemaList.xml", asset));
  ASSERT_TRUE(InstallColorSchemaList());
  const ino_t first = identity(BuiltInList());
  ASSERT_NE(first, ino_t{0});
  ASSERT_TRUE(InstallColorSchemaList());
  EXPECT_EQ(identity(BuiltInList()), first);
  // One byte less, one byte more and something unrelated. A comparison over the shorter length
  // alone would take the first two for the pack's list.
  for (const std::string& other :
       {asset.substr(0, asset.size() - 1), asset + " ", std::string("x")}) {
    ASSERT_TRUE(TestEnv::WriteBytes(BuiltInList(), other));
    ASSERT_TRUE(InstallColorSchemaList());
    EXPECT_EQ(TestEnv::ReadBytes(BuiltInList()), asset) << other.size();
  }
}

// Checks the installed file twice: its bytes against the asset, then the palettes read from it
// against kBuiltIn, row by row and in the same order. A palette added to the asset, or moved in
// it, needs the same change in that table.
TEST_F(ColorSchemaListTest, InstalledBuiltInListHoldsTheEighteenPalettes) {
  ASSERT_TRUE(InstallColorSchemaList());
  std::string asset;
  ASSERT_TRUE(RFile::ReadAssetString(u"XML/ColorSchemaList.xml", asset));
  EXPECT_EQ(TestEnv::ReadBytes(BuiltInList()), asset);

  std::vector<RColorPalette> palettes;
  ASSERT_TRUE(ReadColorPalettes(palettes, false));
  std::vector<std::u16string> names;
  ASSERT_TRUE(ReadColorPaletteNames(names, false));
  std::istringstream rows(kBuiltIn);
  std::string row;
  size_t index = 0;
  while (std::getline(rows, row)) {
    // The raw string opens with a line break, so its first row is empty.
    if (row.empty()) continue;
    std::vector<std::string> cells;
    // The leading bar is dropped so that no empty cell comes first. Each cell then loses the space
    // at either end: " rainbow " has 9 characters, and substr(1, 7) leaves "rainbow".
    std::istringstream parts(row.substr(1));
    std::string cell;
    while (std::getline(parts, cell, '|')) cells.push_back(cell.substr(1, cell.size() - 2));
    SCOPED_TRACE(cells[0]);
    ASSERT_LT(index, palettes.size());
    const RColorPalette& p = palettes[index];
    EXPECT_EQ(U8(p.name), cells[0]);
    EXPECT_EQ(U8(names[index]), cells[0]);
    ASSERT_EQ(p.cThemeBackColors.size(), 1u);
    // Skips the "#" and the last two digits: "#302AB9FE" gives "302AB9", thus "48,42,185,254". The
    // FE left out is the 254 that Hex254 adds. A palette without a "Pastel" entry makes at()
    // throw.
    EXPECT_EQ(Text(p.cThemeBackColors.at(u"Pastel")), Hex254(cells[1].substr(1, 6)));
    std::istringstream groups(cells[2]);
    std::string pair;
    size_t g = 0;
    while (std::getline(groups, pair, ',')) {
      // After a comma the pair starts with a space. Once that is gone, as in "EBA4B0/CF2341", the
      // fill is at 0, the slash at 6 and the frame at 7.
      if (pair[0] == ' ') pair.erase(0, 1);
      ASSERT_LT(g, p.groups.size());
      EXPECT_EQ(Text(p.groups[g].cColorBackground), Hex254(pair.substr(0, 6)));
      EXPECT_EQ(Text(p.groups[g].cColorFrame), Hex254(pair.substr(7, 6)));
      // The table does not list these because they are the same in every group. The alpha matters:
      // a group without cColorTitle reads as 0,0,0,255 in the next test, so 254 is not that
      // default.
      EXPECT_EQ(Text(p.groups[g].cColorTitle), "0,0,0,254");
      EXPECT_EQ(Text(p.groups[g].cColorText), "0,0,0,254");
      ++g;
    }
    // g counts the pairs of the table and size() the groups read. Both are needed, as the loop
    // alone would not notice an extra group after the last pair.
    EXPECT_EQ(g, 7u);
    EXPECT_EQ(p.groups.size(), 7u);
    ++index;
  }
  // Likewise, the loop sees only as many palettes as the table has rows; the sizes catch any
  // beyond them.
  EXPECT_EQ(index, 18u);
  EXPECT_EQ(palettes.size(), 18u);
  EXPECT_EQ(names.size(), 18u);
}

TEST_F(ColorSchemaListTest, RainbowComesFromTheBuiltInListAndBuildsTheDefaultSchema) {
  ASSERT_TRUE(InstallColorSchemaList());
  // The user's list holds a second "rainbow" with one group and other colours, so the group count
  // and the first fill tell which list answered. On a shared name FindColorPalette takes the
  // built-in palette.
  WriteList(UserList(), "<Schema><Palette name=\"rainbow\">" +
                            Group("1,2,3,255", "4,5,6,255", "7,8,9,255") +
                            "</Palette><Palette name=\"mine\">" +
                            Group("10,20,30,255", "40,50,60,255", "") + "</Palette></Schema>");
  RColorPalette palette;
  ASSERT_TRUE(FindColorPalette(palette, u"rainbow"));
  EXPECT_FALSE(palette.bUserPalette);
  ASSERT_EQ(palette.groups.size(), 7u);
  EXPECT_EQ(Text(palette.groups[0].cColorBackground), "235,164,176,254");
  EXPECT_EQ(Text(palette.groups[0].cColorFrame), "207,35,65,254");

  ASSERT_TRUE(FindColorPalette(palette, u"mine"));
  EXPECT_TRUE(palette.bUserPalette);
  // The same palette object held seven groups from the lookup before, so a single group also shows
  // that a find replaces the old ones.
  ASSERT_EQ(palette.groups.size(), 1u);
  // Group() wrote no cColorTitle here, so this is the reader's default, opaque black.
  EXPECT_EQ(Text(palette.groups[0].cColorTitle), "0,0,0,255");
  EXPECT_EQ(Text(palette.groups[0].cColorText), "9,9,9,254");

  // The user's own "rainbow" is still in its list.
  ASSERT_TRUE(FindColorPaletteInList(u"rainbow", palette, true));
  EXPECT_EQ(Text(palette.groups[0].cColorBackground), "1,2,3,255");

  const RColorSchema schema = RColorSchema::ConstructRainbow();
  EXPECT_EQ(U8(schema.paletteName), "rainbow");
  EXPECT_EQ(schema.type, 3);
  EXPECT_EQ(schema.con, 1);
  EXPECT_EQ(schema.level, 0);
  EXPECT_TRUE(schema.startsAtRoot);
  ASSERT_EQ(schema.groups.size(), 7u);
  // The frame of the table's seventh group, 5B20B3: 0x5B is 91, 0x20 is 32 and 0xB3 is 179.
  EXPECT_EQ(Text(schema.groups[6].cColorFrame), "91,32,179,254");

  RXMLTag tag(u"colorSchema");
  // The back colours are set from the palette here, so the check of the written attribute does not
  // depend on what ConstructRainbow puts there.
  RColorSchema withBack = schema;
  ASSERT_TRUE(FindColorPalette(palette, u"rainbow"));
  withBack.cThemeBackColors = palette.cThemeBackColors;
  withBack.SaveXml(&tag);
  // 48,42,185,254 is written as upper-case hex with the alpha last, the same form that the lists
  // use.
  EXPECT_EQ(U8(*tag.GetAttribute(u"cThemeBackColors")), "Pastel:#302AB9FE");
}

TEST_F(ColorSchemaListTest, LookupsCompareNamesExactly) {
  ASSERT_TRUE(InstallColorSchemaList());
  struct Case {
    const char* name;
    bool found;
  };
  // The names that must fail differ by case, by a missing last letter, by a trailing space, or are
  // empty. "peppermint" is the last palette of the built-in list, so finding it takes a search
  // through to the end.
  const Case cases[] = {{"rainbow", true}, {"Rainbow", false}, {"rainbo", false},
                        {"rainbow ", false}, {"", false},      {"peppermint", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RColorPalette palette;
    // The palette is filled beforehand to show that a failed lookup clears the groups. Two groups
    // can be mistaken neither for the 7 of a find nor for the 0 of a failure.
    palette.name = u"left over";
    palette.groups.resize(2);
    EXPECT_EQ(FindColorPalette(palette, U16(c.name)), c.found);
    EXPECT_EQ(palette.groups.size(), c.found ? 7u : 0u);
  }
}

TEST_F(ColorSchemaListTest, MissingListsAnswerFalse) {
  RColorPalette palette;
  std::vector<std::u16string> names;
  std::vector<RColorPalette> palettes;
  RXMLDocument document;
  // Nothing was installed or written after SetUp, so neither file exists. The outputs are shared
  // by both rounds and checked once at the end, where anything added by a failed read would show.
  for (bool user : {false, true}) {
    EXPECT_FALSE(FindColorPaletteInList(u"rainbow", palette, user));
    EXPECT_FALSE(ReadColorPaletteNames(names, user));
    EXPECT_FALSE(ReadColorPalettes(palettes, user));
    EXPECT_FALSE(LoadColorSchemaListXml(document, user));
  }
  EXPECT_FALSE(FindColorPalette(palette, u"rainbow"));
  EXPECT_TRUE(names.empty() && palettes.empty() && palette.groups.empty());
  // Without a list ConstructRainbow still returns a schema, but one with no groups, so code that
  // picks a group by index has to allow for zero.
  EXPECT_TRUE(RColorSchema::ConstructRainbow().groups.empty());
}

// A list is read once: its kept copy answers until the file changes or its
// writer drops the copy.
TEST_F(ColorSchemaListTest, KeptListFollowsItsFile) {
  const std::string first = "<Schema><Palette name=\"a\">" + Group("1,1,1,255", "1,1,1,255", "") +
                            "</Palette></Schema>";
  WriteList(UserList(), first);
  RColorPalette palette;
  ASSERT_TRUE(FindColorPaletteInList(u"a", palette, true));
  EXPECT_EQ(palette.groups[0].cColorBackground.r, 1);

  // The same size and time: the kept copy still answers.
  const auto time = std::filesystem::last_write_time(UserList());
  std::string same = first;
  // Only the first match changes, which is the fill of the group; the frame keeps 1,1,1,255. Nine
  // characters replace nine, so the file's size stays the same.
  same.replace(same.find("1,1,1,255"), 9, "2,2,2,255");
  // Written directly, not through WriteList, which would drop the kept copy that the next lookup
  // is meant to use.
  ASSERT_TRUE(TestEnv::WriteBytes(UserList(), same));
  // Writing moved the file's time, and a new time alone could cause a fresh read. Setting it back
  // leaves the contents as the only difference.
  std::filesystem::last_write_time(UserList(), time);
  ASSERT_TRUE(FindColorPaletteInList(u"a", palette, true));
  EXPECT_EQ(palette.groups[0].cColorBackground.r, 1);
  // The writer's drop makes the next lookup read the file.
  ForgetColorSchemaLists();
  ASSERT_TRUE(FindColorPaletteInList(u"a", palette, true));
  EXPECT_EQ(palette.groups[0].cColorBackground.r, 2);

  // A changed file is read again without a drop; so is a removed one.
  ASSERT_TRUE(TestEnv::WriteBytes(UserList(), "<Schema><Palette name=\"b\"/></Schema>"));
  // The time is set ahead explicitly, so the change shows even where the file system's clock is
  // too coarse to separate two quick writes.
  std::filesystem::last_write_time(UserList(), time + std::chrono::seconds(5));
  EXPECT_FALSE(FindColorPaletteInList(u"a", palette, true));
  EXPECT_TRUE(FindColorPaletteInList(u"b", palette, true));
  std::filesystem::remove(UserList());
  EXPECT_FALSE(FindColorPaletteInList(u"b", palette, true));
  // The failed lookup just before must not be kept as an answer: once the file is back, it is read
  // again without a drop.
  ASSERT_TRUE(TestEnv::WriteBytes(UserList(), first));
  EXPECT_TRUE(FindColorPaletteInList(u"a", palette, true));
}

// What is valid of a damaged list is read; the rest is skipped.
TEST_F(ColorSchemaListTest, DamagedListsReadWhatIsValid) {
  std::string many = "<Schema><Palette name=\"many\">";
  // The remainder keeps each red value within 0 to 255 while the number of groups goes far beyond
  // the seven of a built-in palette.
  for (int i = 0; i < 5000; ++i) many += Group(std::to_string(i % 256) + ",0,0,254", "0,0,0,254", "");
  many += "</Palette></Schema>";
  struct Case {
    const char* name;
    std::string text;
    bool readable;
    size_t palettes;
    size_t groups;  // of the first palette
    std::string back;  // its "x" background, or empty when it has none
  };
  // In the first case the group still counts although its colours cannot be read. In the second
  // only "x" survives: the others have no colon, a digit that is not hex, four or nine digits,
  // nothing at all, or no "#". Eight digits carry their own alpha, so #11223344 gives 17,34,51,68;
  // six take 254, so #222222 gives 34,34,34,254.
  const Case cases[] = {
      {"bad colour text",
       "<Schema><Palette name=\"p\">" + Group("red", "1,2", "") + "</Palette></Schema>", true, 1, 1,
       ""},
      {"background items without a colon or with bad hex",
       "<Schema><Palette name=\"p\" cThemeBackColors=\"x:#11223344;nocolon;y:#zz2233;z:#1122;"
       "w:#112233445;;v:112233\"/></Schema>",
       true, 1, 0, "17,34,51,68"},
      {"a later item wins", "<Schema><Palette cThemeBackColors=\"x:#111111;x:#222222\"/></Schema>",
       true, 1, 0, "34,34,34,254"},
      {"thousands of groups", many, true, 1, 5000, ""},
      {"not XML", "<Schema><Palette name=\"p\">", false, 0, 0, ""},
      {"empty file", "", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteList(UserList(), c.text);
    std::vector<RColorPalette> palettes;
    // Text that does not parse makes the read answer false and leaves no palettes, whereas bad
    // values in well-formed XML still count as readable.
    EXPECT_EQ(ReadColorPalettes(palettes, true), c.readable);
    ASSERT_EQ(palettes.size(), c.palettes);
    if (palettes.empty()) continue;
    EXPECT_EQ(palettes[0].groups.size(), c.groups);
    const auto back = palettes[0].cThemeBackColors.find(u"x");
    EXPECT_EQ(back == palettes[0].cThemeBackColors.end() ? "" : Text(back->second), c.back);
    if (c.back.empty()) continue;
    // The rejected items must be left out altogether, not entered under their names with some
    // default colour.
    EXPECT_EQ(palettes[0].cThemeBackColors.size(), 1u);
  }
}

// The node's "colorSchema" tag written and read back.
TEST(ColorSchemaXmlTest, SchemaTagsRoundTrip) {
  // The type and con values differ both from those of a new schema (1 and 1) and from those the
  // reader gives for a missing attribute (0 and 0), so a value lost on the way in or out shows.
  RColorSchema root;
  root.paletteName = u"navy";
  root.groups.resize(2);
  // The initialisers follow the member order of ColorGroup: title, text, background, frame. The
  // tag is written in another order, background and frame first, which is why 7,8,9 comes first in
  // the expected XML.
  root.groups[0] = {{1, 2, 3, 254}, {4, 5, 6, 254}, {7, 8, 9, 254}, {10, 11, 12, 254}};
  root.groups[1] = {{13, 14, 15, 255}, {16, 17, 18, 255}, {19, 20, 21, 255}, {22, 23, 24, 255}};
  root.type = 2;
  root.con = 2;
  root.startsAtRoot = false;
  // "Minty" is written before "Pastel" although it is listed second here, as the items come out in
  // name order. Its small values check that each byte gets two digits: 1,2,3,4 becomes #01020304.
  root.cThemeBackColors = {{u"Pastel", {0x30, 0x2A, 0xB9, 0xFE}}, {u"Minty", {1, 2, 3, 4}}};
  // The copy still holds root's groups and back colours. Its expected tag has neither, so SaveXml
  // leaves both out for this node at level 1.
  RColorSchema sub = root;
  sub.level = 1;
  sub.type = 3;
  sub.startsAtRoot = true;
  struct Case {
    const char* name;
    const RColorSchema& schema;
    const char* written;
    size_t groups;
  };
  const Case cases[] = {
      {"root", root,
       "<colorSchema paletteName=\"navy\" type=\"2\" con=\"2\" level=\"0\" startsAtRoot=\"0\" "
       "cThemeBackColors=\"Minty:#01020304;Pastel:#302AB9FE\">"
       "<ColorGroup cColorBackground=\"7,8,9,254\" cColorFrame=\"10,11,12,254\" "
       "cColorTitle=\"1,2,3,254\" cColorText=\"4,5,6,254\"/>"
       "<ColorGroup cColorBackground=\"19,20,21,255\" cColorFrame=\"22,23,24,255\" "
       "cColorTitle=\"13,14,15,255\" cColorText=\"16,17,18,255\"/></colorSchema>",
       2},
      {"sub-node", sub,
       "<colorSchema paletteName=\"navy\" type=\"3\" con=\"2\" level=\"1\" startsAtRoot=\"1\"/>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLTag tag(u"colorSchema");
    c.schema.SaveXml(&tag);
    RXMLDocument expected;
    ASSERT_TRUE(expected.Parse(U16(c.written)));
    // Comparing the trees instead of text keeps the test independent of how the XML is laid out.
    EXPECT_EQ(Describe(tag), Describe(expected.GetRoot()));
    RColorSchema read;
    read.LoadXml(&tag);
    EXPECT_EQ(read.paletteName, c.schema.paletteName);
    EXPECT_EQ(read.type, c.schema.type);
    EXPECT_EQ(read.con, c.schema.con);
    EXPECT_EQ(read.level, c.schema.level);
    EXPECT_EQ(read.startsAtRoot, c.schema.startsAtRoot);
    // Compared with the case's own count, because the sub-node's schema holds two groups while its
    // tag carries none.
    EXPECT_EQ(read.groups.size(), c.groups);
    if (c.groups) {
      EXPECT_EQ(read.groups, c.schema.groups);
      EXPECT_EQ(read.cThemeBackColors, c.schema.cThemeBackColors);
    } else {
      EXPECT_TRUE(read.cThemeBackColors.empty());
    }
  }
}

TEST(ColorSchemaXmlTest, MissingAttributesTakeTheReadersDefaults) {
  struct Case {
    const char* name;
    const char* xml;
    int type, con;
    bool startsAtRoot;
    size_t groups;
    std::string pastel;
  };
  // In the bad hex case the first item has a G among its digits and the second has no colon, so no
  // "Pastel" is entered. #44556677 gives 68,85,102,119. startsAtRoot is read from the word "true"
  // here and from 0 and 1 in the round trip above.
  const Case cases[] = {
      {"no attributes", "<colorSchema/>", 0, 0, false, 0, ""},
      {"a group without colours", "<colorSchema><ColorGroup/></colorSchema>", 0, 0, false, 1, ""},
      {"six hex digits", "<colorSchema cThemeBackColors=\"Pastel:#112233\"/>", 0, 0, false, 0,
       "17,34,51,254"},
      {"a later name wins", "<colorSchema cThemeBackColors=\"Pastel:#112233;Pastel:#44556677\"/>",
       0, 0, false, 0, "68,85,102,119"},
      {"bad hex is skipped", "<colorSchema cThemeBackColors=\"Pastel:#11G233;Pastel\"/>", 0, 0,
       false, 0, ""},
      {"startsAtRoot read as a flag", "<colorSchema startsAtRoot=\"true\" type=\"1\" con=\"1\"/>",
       1, 1, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(U16(c.xml)));
    RColorSchema schema;
    // Groups and a back colour are put in first to show that LoadXml replaces the contents instead
    // of adding to them. type, con and startsAtRoot likewise begin at 1, 1 and true, so the zeros
    // and false expected below must come from the reader.
    schema.groups.resize(3);
    schema.cThemeBackColors[u"old"] = {};
    schema.LoadXml(&document.GetRoot());
    EXPECT_TRUE(schema.paletteName.empty());
    EXPECT_EQ(schema.type, c.type);
    EXPECT_EQ(schema.con, c.con);
    EXPECT_EQ(schema.startsAtRoot, c.startsAtRoot);
    ASSERT_EQ(schema.groups.size(), c.groups);
    // This matters for the bare ColorGroup: a group without attributes is kept, with an opaque
    // black title. In the other cases the loop has nothing to visit.
    for (const ColorGroup& g : schema.groups) EXPECT_EQ(Text(g.cColorTitle), "0,0,0,255");
    EXPECT_EQ(schema.cThemeBackColors.count(u"old"), 0u);
    const auto pastel = schema.cThemeBackColors.find(u"Pastel");
    EXPECT_EQ(pastel == schema.cThemeBackColors.end() ? "" : Text(pastel->second), c.pastel);
  }
  // A new schema's defaults differ from a reader's.
  const RColorSchema fresh;
  // Because of this difference, loading a bare tag does not give the same schema as creating one.
  // Code that wants the values of a new node must not get them by loading an empty tag.
  EXPECT_EQ(fresh.type, 1);
  EXPECT_EQ(fresh.con, 1);
  EXPECT_TRUE(fresh.startsAtRoot);
}

}  // namespace
