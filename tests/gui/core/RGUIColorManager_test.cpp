/*
 * Tests the skin colours by comparing what the manager and the free getters return with one table
 * of expected Day and Night values. The fixture wipes the stored settings and resets the shared
 * manager around each of its tests, so the choice one test saves does not reach the next. Within a
 * test, a skin is set, ExpectSkin compares every way of reading a colour, and StoredSkin rereads
 * the settings from disk to show what was really saved. The last test needs neither the manager
 * nor the fixture: it checks which text colour is picked for a given fill.
 */
#include "gui/core/RGUIColorManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/RFile.h"
#include "foundation/RSettings.h"

namespace {

using Getter = RColorRGBA (*)();

struct ColorRow {
  const char* name;
  Getter getter;
  int index;
  RColorRGBA day;
  RColorRGBA night;
};

// The getter and the index of a row must stand for the same colour, since ExpectSkin holds both to
// the same value. Rows such as SkinAccent have equal day and night values and cannot tell the
// skins apart; rows such as SkinBackground do that.
const ColorRow kRows[] = {
    {"SkinBackground",
     &SkinBackground,
     RSkinColors::kBackground,
     {202, 214, 222, 255},
     {60, 60, 60, 255}},
    {"SkinMenu", &SkinMenu, RSkinColors::kMenu, {220, 230, 250, 255}, {35, 35, 35, 255}},
    {"SkinContent", &SkinContent, RSkinColors::kContent, {255, 255, 255, 255}, {10, 10, 10, 255}},
    {"SkinAccent", &SkinAccent, RSkinColors::kAccent, {77, 112, 165, 255}, {77, 112, 165, 255}},
    {"SkinAccentDark",
     &SkinAccentDark,
     RSkinColors::kAccentDark,
     {47, 82, 155, 255},
     {47, 82, 155, 255}},
    {"SkinAccentLight",
     &SkinAccentLight,
     RSkinColors::kAccentLight,
     {60, 160, 235, 255},
     {60, 160, 235, 255}},
    {"SkinWarning", &SkinWarning, RSkinColors::kWarning, {250, 0, 0, 255}, {180, 30, 30, 255}},
    {"SkinText", &SkinText, RSkinColors::kText, {20, 20, 20, 255}, {240, 240, 240, 255}},
    {"SkinTextDim", &SkinTextDim, RSkinColors::kTextDim, {70, 70, 70, 255}, {140, 140, 140, 255}},
    {"SkinGrey", &SkinGrey, RSkinColors::kGrey, {100, 100, 100, 255}, {100, 100, 100, 255}},
    {"SkinOnAccent",
     &SkinOnAccent,
     RSkinColors::kOnAccent,
     {255, 255, 255, 255},
     {255, 255, 255, 255}},
    {"SkinLightGrey",
     &SkinLightGrey,
     RSkinColors::kLightGrey,
     {235, 235, 235, 255},
     {235, 235, 235, 255}},
};

class ColorManagerTest : public ::testing::Test {
 protected:
  // Every test starts as a first run: no settings on disk or in memory,
  // and the manager built afresh against them.
  void SetUp() override { FreshStart(); }
  void TearDown() override { FreshStart(); }

  // The order matters: the folder goes first so that Load finds nothing, and the manager is reset
  // last because it takes the stored choice when it is built.
  static void FreshStart() {
    RFile::DeleteFolder(RFile::CombinePath(RFile::GetAppDataFolder(), u"AppSettings"));
    RSettings::Load();
    Manager().ResetForTests();
  }
  static RGUIColorManager& Manager() { return RGUIColorManager::GetInstance(); }
  // The stored choice as it is on disk.
  static std::u16string StoredSkin() {
    RSettings::Load();
    return RSettings::GetString(u"Graphics", u"UI", u"Skin", u"<none>");
  }
  static void ExpectSkin(bool day) {
    for (const ColorRow& row : kRows) {
      const RColorRGBA expected = day ? row.day : row.night;
      EXPECT_EQ(row.getter(), expected) << row.name;
      EXPECT_EQ(Manager().GetColor(row.index), expected) << row.name;
      EXPECT_EQ(Manager().GetCurrentSkin().GetColor(row.index), expected) << row.name;
    }
    EXPECT_EQ(Manager().GetCurrentSkin().name, day ? u"Day" : u"Night");
  }
};

TEST_F(ColorManagerTest, FirstRunIsNightAndStoresIt) {
  ExpectSkin(false);
  EXPECT_EQ(Manager().GetBackgroundColor(), SkinBackground());
  EXPECT_EQ(Manager().GetMenuColor(), SkinMenu());
  EXPECT_EQ(Manager().GetTextColor(), SkinText());
  EXPECT_EQ(StoredSkin(), u"Night");
}

TEST_F(ColorManagerTest, SetSkinTakesOnlyExactNames) {
  for (const char16_t* wrong : {u"day", u"NIGHT", u"", u"Day ", u"Dusk"}) {
    EXPECT_FALSE(Manager().SetSkin(wrong));
    ExpectSkin(false);
  }
  // A marker set in memory only. Had the refused call saved the settings, the marker would have
  // reached the disk and StoredSkin would return it instead of Night.
  RSettings::SetString(u"Graphics", u"UI", u"Skin", u"unsaved");
  EXPECT_FALSE(Manager().SetSkin(u"day"));
  // A refused name stores nothing: the disk still holds the first run's.
  EXPECT_EQ(StoredSkin(), u"Night");

  EXPECT_TRUE(Manager().SetSkin(u"Day"));
  EXPECT_EQ(Manager().GetTextColor(), (RColorRGBA{20, 20, 20, 255}));
  ExpectSkin(true);
  EXPECT_EQ(StoredSkin(), u"Day");

  EXPECT_TRUE(Manager().SetSkin(u"Night"));
  ExpectSkin(false);
  EXPECT_EQ(StoredSkin(), u"Night");
}

TEST_F(ColorManagerTest, StoredChoiceIsTakenAtConstruction) {
  ASSERT_TRUE(Manager().SetSkin(u"Day"));
  Manager().ResetForTests();
  ExpectSkin(true);
  EXPECT_EQ(StoredSkin(), u"Day");
}

TEST_F(ColorManagerTest, UnknownStoredNameLeavesNightAndIsNotWrittenBack) {
  RSettings::SetString(u"Graphics", u"UI", u"Skin", u"day");
  RSettings::Save();
  Manager().ResetForTests();
  ExpectSkin(false);
  // Memory has to be checked before the disk, because StoredSkin reloads the settings and would
  // hide a value changed only in memory.
  EXPECT_EQ(RSettings::GetString(u"Graphics", u"UI", u"Skin", u""), u"day");
  EXPECT_EQ(StoredSkin(), u"day");
}

TEST_F(ColorManagerTest, CopiesKeepTheirValueAcrossASwitch) {
  const RColorRGBA text = SkinText();
  const RSkinColors skin = Manager().GetCurrentSkin();
  ASSERT_TRUE(Manager().SetSkin(u"Day"));
  EXPECT_EQ(text, (RColorRGBA{240, 240, 240, 255}));
  EXPECT_EQ(skin.name, u"Night");
  EXPECT_EQ(skin.background, (RColorRGBA{60, 60, 60, 255}));
  EXPECT_EQ(SkinText(), (RColorRGBA{20, 20, 20, 255}));
}

TEST_F(ColorManagerTest, IndexOutsideTheSkinIsNoColour) {
  // -1 lies just below the range and kColorCount is the first index above it; both must give a
  // default colour.
  for (int index : {-1, int{RSkinColors::kColorCount}, 1000}) {
    EXPECT_EQ(Manager().GetColor(index), RColorRGBA()) << index;
  }
}

TEST_F(ColorManagerTest, ReadersSeeWholeSkinsWhileItSwitches) {
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    // Odd steps choose Day and even ones Night, so each call changes the skin. The flag lets the
    // thread end early once the reader is done.
    for (int i = 0; i < 200 && !stop.load(); ++i) Manager().SetSkin(i % 2 ? u"Day" : u"Night");
  });
  int mixed = 0;
  for (int i = 0; i < 5000; ++i) {
    const RSkinColors skin = Manager().GetCurrentSkin();
    // The name in the copy decides which column is expected, so a copy named Day that holds a
    // night colour counts as mixed.
    const bool day = skin.name == u"Day";
    for (const ColorRow& row : kRows) {
      if (skin.GetColor(row.index) != (day ? row.day : row.night)) ++mixed;
    }
  }
  stop.store(true);
  // The thread uses locals by reference and changes the stored settings, so it must end before
  // this function returns and TearDown deletes the folder.
  switcher.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace

TEST(ContrastingColorTest, WhiteOnDarkFillsDarkGreyOnOthers) {
  const RColorRGBA white(255, 255, 255, 255);
  const RColorRGBA dark(20, 20, 20, 255);
  // The greys mark the turning point: 128,128,128 still gets white, while one more step of red
  // gives dark. White with zero alpha still expects dark, so transparency does not turn the
  // answer.
  struct Case {
    RColorRGBA fill;
    RColorRGBA expected;
  } cases[] = {{{250, 0, 0, 255}, white},      {{180, 30, 30, 255}, white},
               {{128, 128, 128, 255}, white},  {{129, 128, 128, 255}, dark},
               {{255, 255, 255, 0}, dark},     {{0, 0, 0, 255}, white}};
  for (const Case& c : cases) {
    const RColorRGBA got = ContrastingColor(c.fill);
    EXPECT_TRUE(got.r == c.expected.r && got.g == c.expected.g && got.b == c.expected.b)
        << int(c.fill.r) << "," << int(c.fill.g) << "," << int(c.fill.b);
  }
}
