// The shared vertex arena: ranges granted, written, freed and granted again
// inside a few large buffers; plain sprites keep their quads there instead
// of in buffer objects of their own.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "foundation/RStringUtils.h"
#include "render/RAnimation.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSprite.h"
#include "render/RVertexArena.h"
#include "support/GLHarness.h"
#include "support/TestEnv.h"

namespace {

using Range = RVertexArena::Range;

class VertexArenaTest : public GLHarness {
 protected:
  void TearDown() override {
    for (Range range : granted) RVertexArena::Free(range);
    GLHarness::TearDown();
  }
  Range Grant(uint32_t bytes) {
    const Range range = RVertexArena::Grant(bytes);
    granted.push_back(range);
    return range;
  }
  // Frees a range granted by Grant.
  void Free(Range range) {
    RVertexArena::Free(range);
    std::erase(granted, range);
  }
  static std::vector<float> ReadBack(Range range, uint32_t bytes) {
    std::vector<float> out(bytes / sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, RVertexArena::BufferOf(range));
    glGetBufferSubData(GL_ARRAY_BUFFER, RVertexArena::OffsetOf(range), bytes, out.data());
    return out;
  }
  // The drawing programs and the icons the sprites show.
  static void LoadIcons() {
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(
        RAnimation::EnumerateAnimations(RStringUtils::ToUTF16(TestEnv::Home() + "/Assets")));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Simple/64x64"}));
  }
  std::vector<Range> granted;
};

TEST_F(VertexArenaTest, RangesShareABufferAndKeepWhatIsWritten) {
  const Range a = Grant(32);
  const Range b = Grant(20);  // rounded up to one granule
  const Range c = Grant(64);
  for (Range range : {a, b, c}) ASSERT_NE(range, RVertexArena::kNoRange);
  EXPECT_EQ(RVertexArena::BytesOf(a), 32u);
  EXPECT_EQ(RVertexArena::BytesOf(b), 32u);
  EXPECT_EQ(RVertexArena::BytesOf(c), 64u);
  EXPECT_NE(RVertexArena::BufferOf(a), 0u);
  // Ranges never overlap.
  std::set<uint64_t> granules;
  for (Range range : {a, b, c}) {
    const uint64_t buffer = RVertexArena::BufferOf(range);
    for (uint32_t g = 0; g < RVertexArena::BytesOf(range) / 32; ++g) {
      EXPECT_TRUE(granules.insert((buffer << 32) | (RVertexArena::OffsetOf(range) / 32 + g)).second);
    }
  }

  const float first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const float second[16] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  ASSERT_TRUE(RVertexArena::Upload(a, 0, first, sizeof(first)));
  ASSERT_TRUE(RVertexArena::Upload(c, 0, second, sizeof(second)));
  // Only the bytes given are written: the second half of c alone.
  const float later[8] = {-1, -2, -3, -4, -5, -6, -7, -8};
  ASSERT_TRUE(RVertexArena::Upload(c, 32, later, sizeof(later)));
  EXPECT_EQ(ReadBack(a, 32), std::vector<float>(first, first + 8));
  std::vector<float> expected(second, second + 8);
  expected.insert(expected.end(), later, later + 8);
  EXPECT_EQ(ReadBack(c, 64), expected);

  // Writes past a range's end, into none or of nothing are refused.
  EXPECT_FALSE(RVertexArena::Upload(a, 4, first, sizeof(first)));
  EXPECT_FALSE(RVertexArena::Upload(RVertexArena::kNoRange, 0, first, sizeof(first)));
  EXPECT_FALSE(RVertexArena::Upload(a, 0, nullptr, 8));
  EXPECT_EQ(RVertexArena::Grant(0), RVertexArena::kNoRange);
  RVertexArena::Free(RVertexArena::kNoRange);  // ignored
}

TEST_F(VertexArenaTest, FreedRangesMergeAndAreGrantedAgain) {
  // Three neighbours in a fresh stretch of the arena.
  const Range a = Grant(32);
  const Range b = Grant(32);
  const Range c = Grant(32);
  ASSERT_EQ(RVertexArena::BufferOf(a), RVertexArena::BufferOf(c));
  ASSERT_EQ(RVertexArena::OffsetOf(b), RVertexArena::OffsetOf(a) + 32);
  ASSERT_EQ(RVertexArena::OffsetOf(c), RVertexArena::OffsetOf(b) + 32);
  const size_t before = RVertexArena::GetUsage().grantedGranules;

  // A freed range is granted again to the next request it fits.
  const uint32_t offsetB = RVertexArena::OffsetOf(b);
  Free(b);
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before - 1);
  const Range again = Grant(32);
  EXPECT_EQ(RVertexArena::OffsetOf(again), offsetB);
  EXPECT_EQ(RVertexArena::BufferOf(again), RVertexArena::BufferOf(a));

  // Freed in any order, the three merge into one run that a request of
  // three granules takes whole.
  const uint32_t offsetA = RVertexArena::OffsetOf(a);
  const uint32_t buffer = RVertexArena::BufferOf(a);
  Free(c);
  Free(a);
  Free(again);
  const Range whole = Grant(96);
  EXPECT_EQ(RVertexArena::BufferOf(whole), buffer);
  EXPECT_EQ(RVertexArena::OffsetOf(whole), offsetA);
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before);
}

TEST_F(VertexArenaTest, ALargeRequestGetsABlockOfItsOwnThatGoesWithIt) {
  const RVertexArena::Usage before = RVertexArena::GetUsage();
  const uint32_t bytes = 40 * 1024;  // more than a shared block grants
  const Range big = Grant(bytes);
  ASSERT_NE(big, RVertexArena::kNoRange);
  EXPECT_EQ(RVertexArena::OffsetOf(big), 0u);
  EXPECT_EQ(RVertexArena::BytesOf(big), bytes);
  EXPECT_EQ(RVertexArena::GetUsage().blocks, before.blocks + 1);
  std::vector<float> data(bytes / sizeof(float));
  for (size_t i = 0; i < data.size(); ++i) data[i] = float(i);
  ASSERT_TRUE(RVertexArena::Upload(big, 0, data.data(), bytes));
  EXPECT_EQ(ReadBack(big, bytes), data);
  Free(big);
  EXPECT_EQ(RVertexArena::GetUsage().blocks, before.blocks);
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before.grantedGranules);
}

TEST_F(VertexArenaTest, RangesFreedOnAnotherThreadAreGrantedAgain) {
  const size_t before = RVertexArena::GetUsage().grantedGranules;
  std::vector<Range> ranges;
  for (int i = 0; i < 100; ++i) ranges.push_back(RVertexArena::Grant(32));
  std::thread worker([&] {
    for (Range range : ranges) RVertexArena::Free(range);
  });
  worker.join();
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before);
  const Range reused = Grant(32);
  EXPECT_NE(reused, RVertexArena::kNoRange);
}

// A context that ends takes its blocks along: their ranges answer no
// buffer and are only given back, new ranges come from new blocks, and a
// sprite drawn before draws from a new range.
TEST_F(VertexArenaTest, RangesOfAnEndedContextAreReplaced) {
  ASSERT_NO_FATAL_FAILURE(LoadIcons());
  RSprite sprite;
  sprite.SetAnimationPath(u"Icons/Simple/64x64/Star");
  sprite.SetRect({0, 0, 20, 20});
  sprite.SetFade(false);
  const RRectF screen{0, 0, 256, 256};
  sprite.Draw(screen, 1.0f);
  const Range before = sprite.uVertexRange;
  ASSERT_NE(RVertexArena::BufferOf(before), 0u);
  const Range old = RVertexArena::Grant(32);
  const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

  // Here the context lives on; the arena is told it ended all the same.
  RVertexArena::ForgetContextObjects();
  EXPECT_EQ(RVertexArena::BufferOf(old), 0u);
  EXPECT_FALSE(RVertexArena::Upload(old, 0, data, sizeof(data)));
  const Range fresh = Grant(32);
  EXPECT_NE(RVertexArena::BufferOf(fresh), 0u);
  EXPECT_TRUE(RVertexArena::Upload(fresh, 0, data, sizeof(data)));
  EXPECT_EQ(ReadBack(fresh, 32), std::vector<float>(data, data + 8));

  sprite.Draw(screen, 1.0f);
  EXPECT_NE(sprite.uVertexRange, before);
  float positions[8];
  sprite.ComputeQuadPositions(positions);
  EXPECT_EQ(ReadBack(sprite.uVertexRange, 32), std::vector<float>(positions, positions + 8));
  const size_t granted = RVertexArena::GetUsage().grantedGranules;
  RVertexArena::Free(old);
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, granted - 1);
}

// A sheet's picture: a plain sprite draws from its arena range, holds no
// buffer object of its own, and gives the range back when it goes.
TEST_F(VertexArenaTest, PlainSpritesKeepTheirQuadsInTheArena) {
  ASSERT_NO_FATAL_FAILURE(LoadIcons());
  const RRectF screen{0, 0, 256, 256};
  const RVertexArena::Usage before = RVertexArena::GetUsage();
  std::vector<std::unique_ptr<RSprite>> sprites;
  for (int i = 0; i < 1000; ++i) {
    auto sprite = std::make_unique<RSprite>();
    sprite->SetAnimationPath(u"Icons/Simple/64x64/Star");
    sprite->SetRect({float(i % 50), float(i / 50), float(i % 50 + 20), float(i / 50 + 30)});
    sprite->SetFade(false);
    // Every tenth is mirrored: it carries its own texture corners.
    sprite->bFlipH = i % 10 == 0;
    sprite->Draw(screen, 1.0f);
    sprites.push_back(std::move(sprite));
  }
  glFinish();
  size_t own = 0;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const RSprite& sprite = *sprites[i];
    ASSERT_NE(sprite.uVertexRange, RVertexArena::kNoRange) << i;
    EXPECT_EQ(sprite.uPositionBuffer, kNoBuffer);
    EXPECT_EQ(sprite.uTexCoordBuffer, kNoBuffer);
    const uint32_t bytes = RVertexArena::BytesOf(sprite.uVertexRange);
    own += bytes == 64;
    float expected[16];
    sprite.ComputeQuadPositions(expected);
    if (sprite.NeedsOwnTexCoords()) sprite.ComputeTexCoords(expected + 8);
    EXPECT_EQ(bytes, sprite.NeedsOwnTexCoords() ? 64u : 32u);
    EXPECT_EQ(ReadBack(sprite.uVertexRange, bytes), std::vector<float>(expected, expected + bytes / 4));
  }
  EXPECT_EQ(own, 100u);
  // 1,100 granules: one new block at most, not 1,000 buffer objects.
  EXPECT_LE(RVertexArena::GetUsage().blocks, before.blocks + 1);
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before.grantedGranules + 1100);

  // Moved, the sprite writes its quad anew into the range it holds.
  RSprite& moved = *sprites[1];
  const Range held = moved.uVertexRange;
  moved.SetPosition(100, 120);
  moved.Draw(screen, 1.0f);
  EXPECT_EQ(moved.uVertexRange, held);
  float positions[8];
  moved.ComputeQuadPositions(positions);
  EXPECT_EQ(ReadBack(held, 32), std::vector<float>(positions, positions + 8));
  // Unmirrored, the first sprite's range shrinks to its positions.
  sprites[0]->bFlipH = false;
  sprites[0]->bDirty = true;
  sprites[0]->Draw(screen, 1.0f);
  EXPECT_EQ(RVertexArena::BytesOf(sprites[0]->uVertexRange), 32u);

  sprites.clear();
  EXPECT_EQ(RVertexArena::GetUsage().grantedGranules, before.grantedGranules);
}

}  // namespace
