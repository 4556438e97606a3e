/*
 * Tests how asset paths are parsed into group names, sequence names, sheet layout and timing, and
 * how the catalogue built from those paths is searched, loaded, unloaded and shut down. The parser
 * tests call ParseAssetName directly and need no catalogue. The catalogue is static state inside
 * RAnimation, so the fixture empties it before enumerating the assets and empties it again after
 * the test. No thread counts as the main thread there, so groups can be loaded but their sequences
 * keep kNoTexture.
 */
#include "render/RAnimation.h"
#include "render/RFont.h"

#include <gtest/gtest.h>

#include "foundation/RDevice.h"

namespace {

// Round brackets give columns x rows and braces the frame duration; without them a file is a 1 x 1
// sheet at 100. The odd rows pin the fallbacks: "(5)" has no "x" and stays 1 x 1, a duration or
// row count of 0 is raised to 1, and "(2x3x4)" takes the first and last numbers, 2 and 4.
TEST(RAnimationTest, FileNamesGiveGroupSequenceSheetAndTiming) {
  struct Case {
    const char16_t* file;
    const char16_t* group;
    const char16_t* sequence;
    int columns, rows, duration;
  } cases[] = {
      {u"Icons/Simple/64x64/Star.png", u"Icons/Simple/64x64", u"Star", 1, 1, 100},
      {u"GUI/Misc/Spinner(4x2){40}.png", u"GUI/Misc", u"Spinner", 4, 2, 40},
      {u"GUI/Misc/Spinner(4X2){40}.PNG", u"GUI/Misc", u"Spinner", 4, 2, 40},
      {u"GUI/Misc/Walk(8x2).jpg", u"GUI/Misc", u"Walk", 8, 2, 100},
      {u"GUI/Misc/Single(5){0}.bmp", u"GUI/Misc", u"Single", 1, 1, 1},
      {u"GUI/Misc/Odd( 3 x 0 ){ 25 }.jpeg", u"GUI/Misc", u"Odd", 3, 1, 25},
      {u"GUI/Misc/Sheet(2x3x4).png", u"GUI/Misc", u"Sheet", 2, 4, 100},
      {u"Fonts/FNT/Previews/Gota.png", u"Fonts/FNT/Previews", u"Gota", 1, 1, 100},
      {u"Templates\\Simple\\Engineer\\Preview.png", u"Templates/Simple/Engineer", u"Preview", 1,
       1, 100},
  };
  for (const Case& c : cases) {
    // Narrows each UTF-16 unit to a char, which is enough for the trace because these paths are
    // plain ASCII.
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
    RAnimationAssetName parsed;
    ASSERT_TRUE(RAnimation::ParseAssetName(c.file, u"", parsed));
    EXPECT_EQ(parsed.groupName, c.group);
    EXPECT_EQ(parsed.sequenceName, c.sequence);
    EXPECT_EQ(parsed.columns, c.columns);
    EXPECT_EQ(parsed.rows, c.rows);
    EXPECT_EQ(parsed.frameDuration, c.duration);
  }
}

// Gota.png is refused directly in Fonts/FNT, while the table above accepts the same name in the
// Previews folder below it. TopLevel.png has no folder that could name its group.
TEST(RAnimationTest, OnlyImagesOutsideTheFontFilesBecomeSequences) {
  RAnimationAssetName parsed;
  for (const char16_t* file : {u"App/CopyrightText.xcf", u"Fonts/FNT/GotaRegular.ttf",
                               u"Fonts/FNT/Gota.png", u"XML/Lang.xml", u"TopLevel.png"}) {
    EXPECT_FALSE(RAnimation::ParseAssetName(file, u"", parsed));
  }
}

// The bracketed part is cut out of the group name, and the blanks around each tag are trimmed:
// "Dark( dark , night)" gives Themes/Dark with the tags dark and night.
TEST(RAnimationTest, TagsComeFromTheFirstBracketsAndTheRootIsDropped) {
  RAnimationAssetName parsed;
  ASSERT_TRUE(RAnimation::ParseAssetName(u"/data/Assets/Themes/Dark( dark , night)/Sky.png",
                                         u"/data/Assets/", parsed));
  EXPECT_EQ(parsed.groupName, u"Themes/Dark");
  EXPECT_EQ(parsed.tags, (std::set<std::u16string>{u"dark", u"night"}));
  EXPECT_EQ(parsed.sequenceName, u"Sky");
}

class RAnimationCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    RAnimation::Shutdown();
    // The root the shell passes; embedded names never contain it.
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u"/home/user/.local/share/Tarlen\\Assets"));
  }
  void TearDown() override { RAnimation::Shutdown(); }
};

TEST_F(RAnimationCatalogueTest, TheAssetPackBecomesGroupsOfSequencesFromHeadersOnly) {
  const RAnimationSequence* star = RAnimation::FindSequence(u"Icons/Simple/64x64", u"Star");
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->assetPath, u"Icons/Simple/64x64/Star.png");
  EXPECT_EQ(star->textureId, kNoTexture);
  EXPECT_EQ(star->textureWidth, 64);
  EXPECT_EQ(star->textureHeight, 64);
  EXPECT_EQ(star->frameWidth, 64);
  EXPECT_EQ(star->columns, 1);
  EXPECT_EQ(star->frameDuration, 100);
  EXPECT_TRUE(RAnimation::SequenceExists(u"GUI/Misc/WhitePixel"));
  EXPECT_FALSE(RAnimation::SequenceExists(u"GUI/Misc/NoSuchImage"));
  EXPECT_EQ(RAnimation::FindSequence(u"No/Group", u"Star"), nullptr);
  ASSERT_NE(RAnimation::FindAnimation(u"Fonts/FNT/Previews"), nullptr);
  // The folder itself holds nothing the parser accepts, so no group arises for it, although its
  // Previews subfolder has one.
  EXPECT_EQ(RAnimation::FindAnimation(u"Fonts/FNT"), nullptr);
  for (const auto& [name, group] : RAnimation::GetGroups()) {
    EXPECT_EQ(group.name, name);
    EXPECT_FALSE(group.sequences.empty());
  }
}

TEST_F(RAnimationCatalogueTest, LoadingAndUnloadingKeepTheListOfLoadedGroups) {
  EXPECT_FALSE(RAnimation::LoadAnimation(u"No/Such/Group"));
  // A load that fails still enters its name in the list, and the failed unload below does not take
  // it out again.
  EXPECT_EQ(RAnimation::GetLoadedGroups(), std::vector<std::u16string>{u"No/Such/Group"});
  EXPECT_FALSE(RAnimation::UnloadAnimation(u"No/Such/Group"));
  EXPECT_EQ(RAnimation::GetLoadedGroups().size(), 1u);
  // Off the main thread no texture can be made; the group counts as loaded.
  EXPECT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Misc"}));
  EXPECT_TRUE(RAnimation::FindAnimation(u"GUI/Misc")->loaded);
  EXPECT_EQ(RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel")->textureId, kNoTexture);
  EXPECT_TRUE(RAnimation::UnloadAnimation(u"GUI/Misc"));
  // GUI/Misc was requested twice but is listed once. Unloading a single group clears its loaded
  // flag and leaves the list entry; UnloadAnimations empties the list.
  EXPECT_EQ(RAnimation::GetLoadedGroups(),
            (std::vector<std::u16string>{u"No/Such/Group", u"GUI/Misc"}));
  EXPECT_FALSE(RAnimation::FindAnimation(u"GUI/Misc")->loaded);
  RAnimation::UnloadAnimations(nullptr);
  EXPECT_TRUE(RAnimation::GetLoadedGroups().empty());
}

TEST_F(RAnimationCatalogueTest, ShutdownEmptiesTheCatalogueAndTheFontMap) {
  ASSERT_TRUE(RAnimation::EnumerateFonts(u"/data/Assets"));
  // Proves that the font map was filled, so that finding it empty after Shutdown means something.
  ASSERT_NE(RFont::Find(u"LiberationSans"), nullptr);
  RAnimation::LoadAnimation(u"GUI/Misc");
  RAnimation::Shutdown();
  EXPECT_TRUE(RAnimation::GetGroups().empty());
  EXPECT_TRUE(RAnimation::GetLoadedGroups().empty());
  EXPECT_TRUE(RFont::GetFamilies().empty());
  EXPECT_EQ(RFont::GetDefaultFamily(), nullptr);
}

}  // namespace
