// The start-up work done beside the window's opening: the catalogues it
// builds on its thread are the ones start-up would build, and start-up
// takes them once.
#include "app/RStartUpWork.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "render/RAnimation.h"
#include "render/RFont.h"

namespace {

// What a catalogue holds that drawing reads: each image's group, name,
// asset and texture size.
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

TEST(RStartUpWork, CataloguesBuiltAheadAreStartUpsAndTakenOnce) {
  RStartUpWork::Finish();  // without Begin: nothing to wait for
  EXPECT_FALSE(RStartUpWork::TakeCatalogues());

  RAnimation::Shutdown();
  RStartUpWork::BuildCatalogues(u"");
  const std::map<std::u16string, Entry> here = Snapshot();
  ASSERT_GT(here.size(), 100u);
  RAnimation::Shutdown();
  ASSERT_TRUE(RAnimation::GetGroups().empty());

  ASSERT_TRUE(RStartUpWork::Begin(u""));
  EXPECT_FALSE(RStartUpWork::Begin(u"")) << "a second thread while the first runs";
  RStartUpWork::Finish();
  RStartUpWork::Finish();
  EXPECT_TRUE(RStartUpWork::TakeCatalogues());
  EXPECT_FALSE(RStartUpWork::TakeCatalogues());
  EXPECT_EQ(Snapshot(), here);
  // The default family's faces are read and the fallback ranges are set:
  // a text's first layout finds them.
  EXPECT_TRUE(RFont::AreAllFacesLoaded(RFont::kDefaultFamily));
  EXPECT_FALSE(RFont::GetFallbackFamilyName(0x4E2D).empty());  // a CJK ideograph
  RAnimation::Shutdown();
}

}  // namespace
