// The start-up work done beside the window's opening: the image catalogue
// it builds on its thread is the one start-up would build, start-up takes
// it once, and the fonts are left to start-up (they wait for the settings).
#include "app/RStartUpWork.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "render/RAnimation.h"
#include "render/RFont.h"

namespace {

// What the catalogue holds that drawing reads: each picture's group, name
// and texture size, by asset.
using Entry = std::tuple<std::u16string, std::u16string, float, float>;

std::map<std::u16string, Entry> Snapshot() {
  std::map<std::u16string, Entry> images;
  for (const auto& [groupName, group] : RAnimation::GetGroups()) {
    for (const auto& [name, sequence] : group.sequences) {
      images[sequence.assetPath] =
          Entry(groupName, name, sequence.textureWidth, sequence.textureHeight);
    }
  }
  return images;
}

TEST(RStartUpWork, TheImageCatalogueBuiltAheadIsStartUpsAndTakenOnce) {
  RStartUpWork::Finish();  // without Begin: nothing to wait for
  EXPECT_FALSE(RStartUpWork::TakeImageCatalogue());

  RAnimation::Shutdown();  // also empties the font map
  RAnimation::EnumerateAnimations(u"");
  const std::map<std::u16string, Entry> here = Snapshot();
  ASSERT_GT(here.size(), 100u);
  RAnimation::Shutdown();
  ASSERT_TRUE(RAnimation::GetGroups().empty());

  ASSERT_TRUE(RStartUpWork::Begin(u""));
  EXPECT_FALSE(RStartUpWork::Begin(u"")) << "a second thread while the first runs";
  RStartUpWork::Finish();
  RStartUpWork::Finish();
  EXPECT_TRUE(RStartUpWork::TakeImageCatalogue());
  EXPECT_FALSE(RStartUpWork::TakeImageCatalogue());
  EXPECT_EQ(Snapshot(), here);
  EXPECT_TRUE(RFont::GetFamilies().empty()) << "fonts read before the settings load";
  RAnimation::Shutdown();
}

}  // namespace
