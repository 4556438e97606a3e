// The animation catalogue over the real asset pack, with textures.
#include "render/RAnimation.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/RGLHeaders.h"
#include "render/RGroupDecoder.h"
#include "support/GLHarness.h"

namespace {

class RAnimationGLTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
  }
  void TearDown() override {
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    GLHarness::TearDown();
  }
};

TEST_F(RAnimationGLTest, AnIconOfTheAssetPackLoadsAsASequenceTexture) {
  ASSERT_TRUE(RAnimation::LoadAnimation(u"Icons/Simple/64x64"));
  const RAnimationGroup* group = RAnimation::FindAnimation(u"Icons/Simple/64x64");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->loaded);
  for (const auto& [name, sequence] : group->sequences) {
    EXPECT_NE(sequence.textureId, kNoTexture) << std::string(name.begin(), name.end());
  }
  const RAnimationSequence* star = RAnimation::FindSequence(u"Icons/Simple/64x64", u"Star");
  ASSERT_NE(star, nullptr);
  // White on transparent: drawn on dark grey it shows white where the star is.
  Clear(0.2f, 0.2f, 0.2f);
  const char16_t* icons[] = {u"Star", u"Pencil1", u"AddChild", u"AddImage"};
  for (int i = 0; i < 4; ++i) {
    const RAnimationSequence* icon = RAnimation::FindSequence(u"Icons/Simple/64x64", icons[i]);
    ASSERT_NE(icon, nullptr);
    DrawTexture(icon->textureId, 64.0f * i, 0, icon->frameWidth, icon->frameHeight);
  }
  std::vector<uint8_t> canvas = ReadCanvas();
  // The star's outline is white, the rest of its cell shows the background.
  int white = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) white += CanvasPixel(canvas, x, y)[0] > 200 ? 1 : 0;
  }
  EXPECT_GT(white, 300);
  EXPECT_LT(white, 64 * 64 / 2);
  EXPECT_LT(CanvasPixel(canvas, 1, 1)[0], 60);
  EXPECT_FALSE(SaveCanvas("icons").empty());
}

TEST_F(RAnimationGLTest, UnloadingDeletesTheGroupsTexturesAndReloadMakesThemAgain) {
  ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"App"}));
  const uint32_t texture = RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel")->textureId;
  ASSERT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(RAnimation::UnloadAnimation(u"GUI/Misc"));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel")->textureId, kNoTexture);
  EXPECT_TRUE(RAnimation::UnloadAnimation(u"GUI/Misc"));  // nothing left to delete

  // Queued deletions are carried out when every group is unloaded.
  DeleteTexture(RAnimation::FindSequence(u"App", u"AppBar")->textureId);
  RAnimation::FindSequence(u"App", u"AppBar")->textureId = kNoTexture;
  EXPECT_TRUE(RAnimation::UnloadAnimations(nullptr));
  EXPECT_EQ(GetGLQueueSizes().textures, 0u);

  // A new context: every group of the catalogue gets its textures again.
  ASSERT_TRUE(RAnimation::ReloadAllTextures());
  for (const auto& [name, group] : RAnimation::GetGroups()) {
    EXPECT_TRUE(group.loaded);
  }
  EXPECT_NE(RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel")->textureId, kNoTexture);
  EXPECT_NE(RAnimation::FindSequence(u"Icons/Simple/64x64", u"Star")->textureId, kNoTexture);
}

// Each texture of the group, level 0 read back as RGBA.
std::vector<std::vector<uint8_t>> GroupPixels(const std::u16string& groupName) {
  std::vector<std::vector<uint8_t>> pixels;
  for (const auto& [name, sequence] : RAnimation::FindAnimation(groupName)->sequences) {
    glBindTexture(GL_TEXTURE_2D, sequence.textureId);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> level(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    pixels.push_back(std::move(level));
  }
  return pixels;
}

TEST_F(RAnimationGLTest, AGroupDecodedAheadUploadsTheSamePixels) {
  const std::u16string group = u"Icons/Simple/32x32";
  ASSERT_TRUE(RAnimation::LoadAnimation(group));
  const std::vector<std::vector<uint8_t>> plain = GroupPixels(group);
  ASSERT_FALSE(plain.empty());
  ASSERT_TRUE(RAnimation::UnloadAnimation(group));

  ASSERT_TRUE(RAnimation::DecodeAhead(group));
  EXPECT_TRUE(RGroupDecoder::IsQueued(group));
  ASSERT_TRUE(RAnimation::LoadAnimation(group));
  EXPECT_FALSE(RGroupDecoder::IsQueued(group));  // taken by the load
  EXPECT_EQ(GroupPixels(group), plain);
  // Loaded, there is nothing left to decode ahead; an unknown group has none.
  EXPECT_FALSE(RAnimation::DecodeAhead(group));
  EXPECT_FALSE(RAnimation::DecodeAhead(u"No/Such/Group"));
}

}  // namespace
