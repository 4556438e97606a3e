/*
 * Tests the pool through its own Allocate and Free, then through the text layout containers. The
 * pool tests fill each block with one byte value and keep address, size and value in a list, so a
 * block handed out twice or written over shows up as a wrong byte. Free needs the size that was
 * asked for, which is why the list carries it. Slab counts show whether emptied slabs are given
 * back.
 */
#include "render/RSmallBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "render/RRunMap.h"
#include "render/RTextLayoutBase.h"

namespace {

// One block in use: the size is the one passed to Allocate, and fill is the value of each of its
// bytes.
struct Live {
  void* block;
  size_t bytes;
  uint8_t fill;
};

// Every live block still holds what was written into it, and no two
// overlap.
void ExpectIntact(const std::vector<Live>& live) {
  std::vector<std::pair<uintptr_t, uintptr_t>> spans;
  for (const Live& l : live) {
    const auto* bytes = static_cast<const uint8_t*>(l.block);
    for (size_t i = 0; i < l.bytes; ++i) ASSERT_EQ(bytes[i], l.fill);
    const auto at = reinterpret_cast<uintptr_t>(l.block);
    // An empty block counts as one byte, so two of them at the same address are still found to
    // overlap.
    spans.emplace_back(at, at + std::max<size_t>(l.bytes, 1));
  }
  std::sort(spans.begin(), spans.end());
  // After sorting by start address, comparing neighbours is enough to find an overlap.
  for (size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].second, spans[i].first);
}

TEST(RSmallBlockPool, BlocksAreAlignedDistinctAndKeepTheirBytes) {
  RSmallBlockPool::Pool pool;
  std::vector<Live> live;
  // Every size up to the limit, the limit's neighbours and the empty block.
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{255},
                       size_t{256}, size_t{257}, size_t{4000}}) {
    for (int i = 0; i < 3; ++i) {
      void* block = pool.Allocate(bytes);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u) << bytes;
      // Nine sizes with three blocks each give the values 1 to 27, so no two blocks look alike.
      const auto fill = static_cast<uint8_t>(live.size() + 1);
      std::memset(block, fill, bytes);
      live.push_back({block, bytes, fill});
    }
  }
  ExpectIntact(live);
  for (const Live& l : live) pool.Free(l.block, l.bytes);
  pool.Free(nullptr, 16);
}

TEST(RSmallBlockPool, RandomAllocationsAndFreesGiveEverySlabBack) {
  RSmallBlockPool::Pool pool;
  std::mt19937 random(36);
  std::vector<Live> live;
  for (int step = 0; step < 40000; ++step) {
    // Frees make up 40 % of the first half, which lets the list grow to about 4000 blocks, and 70
    // % of the second, which drains it.
    const bool free = !live.empty() && random() % 100 < (step < 20000 ? 40 : 70);
    if (free) {
      const size_t k = random() % live.size();
      pool.Free(live[k].block, live[k].bytes);
      // The last entry fills the gap, as the order of the list does not matter.
      live[k] = live.back();
      live.pop_back();
    } else {
      const size_t bytes = random() % 300;
      void* block = pool.Allocate(bytes);
      const auto fill = static_cast<uint8_t>(random());
      std::memset(block, fill, bytes);
      live.push_back({block, bytes, fill});
    }
    if (step % 5000 == 0) ExpectIntact(live);
  }
  ExpectIntact(live);
  EXPECT_GT(pool.SlabCount(), 0u);
  for (const Live& l : live) pool.Free(l.block, l.bytes);
  // Each class keeps at most its one empty slab.
  EXPECT_LE(pool.SlabCount(), RSmallBlockPool::kMaxBytes / 8);
}

TEST(RSmallBlockPool, FullSlabsGoBackWhenEmptied) {
  RSmallBlockPool::Pool pool;
  // Three slabs' worth of 40-byte blocks.
  const size_t perSlab = RSmallBlockPool::kSlabBytes / 40;
  std::vector<void*> blocks;
  for (size_t i = 0; i < 3 * perSlab; ++i) blocks.push_back(pool.Allocate(40));
  // perSlab is the most a slab could hold, so this many blocks need at least three.
  EXPECT_GE(pool.SlabCount(), 3u);
  // Freed in an order unlike the one they were made in.
  for (size_t i = 0; i < blocks.size(); i += 2) pool.Free(blocks[i], 40);
  for (size_t i = 1; i < blocks.size(); i += 2) pool.Free(blocks[i], 40);
  EXPECT_EQ(pool.SlabCount(), 1u);
  // The kept slab serves again.
  void* again = pool.Allocate(33);
  EXPECT_EQ(pool.SlabCount(), 1u);
  pool.Free(again, 33);
}

TEST(RSmallBlockPool, ThreadsShareThePool) {
  RSmallBlockPool::Pool pool;
  // Only the pool is shared: each thread has its own generator and list and frees just its own
  // blocks. A wrong byte therefore means that another thread was given the same memory.
  auto work = [&pool](unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
      if (!live.empty() && random() % 2 == 0) {
        const size_t k = random() % live.size();
        const auto* bytes = static_cast<const uint8_t*>(live[k].block);
        for (size_t i = 0; i < live[k].bytes; ++i) ASSERT_EQ(bytes[i], live[k].fill);
        pool.Free(live[k].block, live[k].bytes);
        live[k] = live.back();
        live.pop_back();
      } else {
        const size_t bytes = 1 + random() % 120;
        void* block = pool.Allocate(bytes);
        const auto fill = static_cast<uint8_t>(random());
        std::memset(block, fill, bytes);
        live.push_back({block, bytes, fill});
      }
    }
    for (const Live& l : live) pool.Free(l.block, l.bytes);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(work, 100 + t);
  // All threads must end before the slabs are counted and the pool is destroyed.
  for (std::thread& t : threads) t.join();
  EXPECT_LE(pool.SlabCount(), RSmallBlockPool::kMaxBytes / 8);
}

// The layout's arrays hand back blocks of the size they were made with: a
// sanitised build checks each size given back against the one asked for.
TEST(RSmallBlockPool, LayoutArraysGiveBackWhatTheyTook) {
  RRunMap<float> map;
  for (uint32_t i = 0; i < 40; ++i) map[i * 3] = static_cast<float>(i);
  map.ShrinkToFit();
  RRunMap<float> copy = map;
  EXPECT_EQ(copy.size(), 40u);
  map.clear();

  RTextArray<int32_t> array;
  for (int i = 0; i < 33; ++i) array.push_back(i);
  const int32_t three[3] = {1, 2, 3};
  // The array shrinks from 33 elements to 3, so the size given back has to follow the block that
  // was taken and not the current element count.
  array.assign(three, three + 3);
  EXPECT_EQ(array.size(), 3u);

  RTextRunGlyphs glyphs{{5, 0, 0}, {6, 1, 1}, {300, 2, 2}};
  RTextRunGlyphs whole{{5, 0, 1}, {6, 2, 2}};
  glyphs = whole;
  EXPECT_EQ(glyphs, whole);

  RTextLayoutLine line;
  RTextGlyphPlacement placed[2];
  placed[0].first = 0;
  placed[1].first = 1;
  placed[1].penX = 7.25f;
  line.placements.Assign(placed, placed + 2);
  const float pens[2] = {0.5f, 1234.125f};
  line.placements.SetPens(pens);
  // Replaces the 1234.125 just set for the second glyph; the copy made below must carry the 3.0.
  line.placements.SetPenX(1, 3.0f);
  const RTextDecoration underline{};
  line.SetUnderlines(&underline, 1);
  RTextLayoutLine other = line;
  EXPECT_EQ(other.placements.size(), 2u);
  EXPECT_EQ(other.placements[1].penX, 3.0f);
  // Drops the underlines of the first line after the copy was made, so each line has to own its
  // block.
  line.SetUnderlines(nullptr, 0);

  RTextLineMap lines;
  for (uint32_t key = 0; key < 12; ++key) lines[key * 10].y = static_cast<float>(key);
  lines.ShrinkToFit();
  EXPECT_EQ(lines.size(), 12u);
}

}  // namespace
