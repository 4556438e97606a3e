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

// The textures of the images drawn; the group's others have none.
int TexturesMade(const RAnimationGroup& group) {
  int made = 0;
  for (const auto& [name, sequence] : group.sequences) made += sequence.textureId != kNoTexture;
  return made;
}

TEST_F(RAnimationGLTest, AnIconOfTheAssetPackLoadsAsASequenceTexture) {
  ASSERT_TRUE(RAnimation::LoadAnimation(u"Icons/Simple/64x64"));
  const RAnimationGroup* group = RAnimation::FindAnimation(u"Icons/Simple/64x64");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->loaded);
  // Loaded, every image gets its texture when it is first drawn.
  for (const auto& [name, sequence] : group->sequences) {
    EXPECT_EQ(sequence.textureId, kNoTexture) << std::string(name.begin(), name.end());
    EXPECT_TRUE(RAnimation::HasTextureForDraw(&sequence)) << std::string(name.begin(), name.end());
  }
  const RAnimationSequence* star = RAnimation::FindSequence(u"Icons/Simple/64x64", u"Star");
  ASSERT_NE(star, nullptr);
  // White on transparent: drawn on dark grey it shows white where the star is.
  Clear(0.2f, 0.2f, 0.2f);
  const char16_t* icons[] = {u"Star", u"Pencil1", u"AddChild", u"AddImage"};
  for (int i = 0; i < 4; ++i) {
    RAnimationSequence* icon = RAnimation::FindSequence(u"Icons/Simple/64x64", icons[i]);
    ASSERT_NE(icon, nullptr);
    const uint32_t texture = RAnimation::TextureOf(icon);
    ASSERT_NE(texture, kNoTexture);
    EXPECT_EQ(RAnimation::TextureOf(icon), texture);  // made once
    DrawTexture(texture, 64.0f * i, 0, icon->frameWidth, icon->frameHeight);
  }
  EXPECT_EQ(TexturesMade(*group), 4);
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
  RAnimationSequence* white = RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel");
  const uint32_t texture = RAnimation::TextureOf(white);
  ASSERT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(RAnimation::UnloadAnimation(u"GUI/Misc"));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(RAnimation::FindSequence(u"GUI/Misc", u"WhitePixel")->textureId, kNoTexture);
  // Unloaded, a draw makes nothing.
  EXPECT_EQ(RAnimation::TextureOf(white), kNoTexture);
  EXPECT_TRUE(RAnimation::UnloadAnimation(u"GUI/Misc"));  // nothing left to delete

  // Queued deletions are carried out when every group is unloaded.
  DeleteTexture(RAnimation::TextureOf(RAnimation::FindSequence(u"App", u"AppBar")));
  RAnimation::FindSequence(u"App", u"AppBar")->textureId = kNoTexture;
  EXPECT_TRUE(RAnimation::UnloadAnimations(nullptr));
  EXPECT_EQ(GetGLQueueSizes().textures, 0u);

  // A new context: every group of the catalogue gets its textures again.
  ASSERT_TRUE(RAnimation::ReloadAllTextures());
  for (const auto& [name, group] : RAnimation::GetGroups()) {
    EXPECT_TRUE(group.loaded);
  }
  EXPECT_NE(RAnimation::TextureOf(white), kNoTexture);
  EXPECT_NE(RAnimation::TextureOf(RAnimation::FindSequence(u"Icons/Simple/64x64", u"Star")),
            kNoTexture);
}

TEST_F(RAnimationGLTest, AReleasedTextureIsMadeAgainWithTheSamePixelsAtTheNextDraw) {
  ASSERT_TRUE(RAnimation::LoadAnimation(u"App"));
  RAnimationSequence* glow = RAnimation::FindSequence(u"App", u"ZozuVedOdodGlowing");
  ASSERT_NE(glow, nullptr);
  EXPECT_FALSE(RAnimation::ReleaseTexture(glow));  // none made yet
  const uint32_t first = RAnimation::TextureOf(glow);
  ASSERT_NE(first, kNoTexture);
  const auto levelZero = [this](uint32_t texture, int width, int height) {
    return ReadTexture(texture, width, height);
  };
  const int width = static_cast<int>(glow->textureWidth);
  const int height = static_cast<int>(glow->textureHeight);
  // 512 x 704: stored padded to 512 x 1024, the picture in the top part.
  GLint storageHeight = 0;
  glBindTexture(GL_TEXTURE_2D, first);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &storageHeight);
  EXPECT_EQ(storageHeight, 1024);
  EXPECT_FLOAT_EQ(TexCoordScaleOf(first).t, 704.0f / 1024.0f);
  const std::vector<uint8_t> before = levelZero(first, width, height);
  EXPECT_TRUE(RAnimation::ReleaseTexture(glow));
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_EQ(glow->textureId, kNoTexture);
  EXPECT_TRUE(RAnimation::HasTextureForDraw(glow));
  const uint32_t again = RAnimation::TextureOf(glow);
  ASSERT_NE(again, kNoTexture);
  EXPECT_EQ(levelZero(again, width, height), before);
  EXPECT_FLOAT_EQ(TexCoordScaleOf(again).t, 704.0f / 1024.0f);
  // Released and then unloaded, the group's next load makes it again too.
  EXPECT_TRUE(RAnimation::ReleaseTexture(glow));
  EXPECT_TRUE(RAnimation::UnloadAnimation(u"App"));
  EXPECT_FALSE(RAnimation::HasTextureForDraw(glow));
  ASSERT_TRUE(RAnimation::LoadAnimation(u"App"));
  EXPECT_NE(RAnimation::TextureOf(glow), kNoTexture);
}

// Each texture of the group, level 0 read back as RGBA.
std::vector<std::vector<uint8_t>> GroupPixels(const std::u16string& groupName) {
  std::vector<std::vector<uint8_t>> pixels;
  for (auto& [name, sequence] : RAnimation::FindAnimation(groupName)->sequences) {
    glBindTexture(GL_TEXTURE_2D, RAnimation::TextureOf(&sequence));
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
