// The message ring hands messages back in the order they were posted while
// its slots are reused and while it grows with the oldest message anywhere
// in its blocks (also one slot either side of a block's end), and each
// message keeps its own payload.
#include "gui/core/RMessageRing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

RInputMessage Numbered(int id) {
  RInputMessage message;
  message.iId = id;
  message.pInt1 = new int32_t(id * 10);
  message.sText1 = std::u16string(static_cast<size_t>(id % 40), u'x');
  return message;
}

struct Pattern {
  const char* name;
  int rounds;
  int postsPerRound;
  int takesPerRound;
};

TEST(RMessageRing, KeepsPostOrderAcrossWrapsAndGrowth) {
  const Pattern patterns[] = {
      {"fill then drain", 1, 1000, 1000},
      {"steady, wrapping many times", 500, 3, 3},
      {"growing with the head mid-array", 40, 50, 30},
      {"draining faster than posting", 60, 70, 90},
      {"the oldest one slot behind each block's end", 12, 257, 256},
      {"emptied at a block's end", 6, 256, 256},
  };
  for (const Pattern& p : patterns) {
    RMessageRing ring;
    std::deque<int> expected;
    int next = 1;
    for (int round = 0; round < p.rounds; ++round) {
      for (int i = 0; i < p.postsPerRound; ++i) {
        ring.PushBack(Numbered(next));
        expected.push_back(next++);
      }
      ASSERT_EQ(ring.Size(), expected.size()) << p.name;
      for (size_t i = 0; i < ring.Size(); ++i) ASSERT_EQ(ring.At(i).iId, expected[i]) << p.name;
      for (int i = 0; i < p.takesPerRound && !ring.Empty(); ++i) {
        RInputMessage message = ring.TakeFront();
        ASSERT_EQ(message.iId, expected.front()) << p.name;
        ASSERT_NE(message.pInt1, nullptr) << p.name;
        EXPECT_EQ(*message.pInt1, message.iId * 10) << p.name;
        EXPECT_EQ(message.sText1.size(), static_cast<size_t>(message.iId % 40)) << p.name;
        expected.pop_front();
      }
    }
    EXPECT_EQ(ring.Empty(), expected.empty()) << p.name;
  }
}


// After a burst drains, the ring gives back what the burst took, while a
// ring that never held many keeps its slots for the next posts (no array
// made again each pass). Each burst is drained in order, twice over, so a
// freed array grows again for the second.
TEST(RMessageRing, GivesBurstMemoryBackWhenEmpty) {
  struct Burst {
    const char* name;
    int posts;
    bool keepsSlots;
  };
  const Burst bursts[] = {
      {"a few", 10, true},
      {"a frame's worth", 300, true},
      {"a large burst", 100000, false},
  };
  constexpr size_t kSmall = 1024;
  for (const Burst& b : bursts) {
    RMessageRing ring;
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < b.posts; ++i) ring.PushBack(Numbered(i));
      const size_t full = ring.Capacity();
      ASSERT_GE(full, static_cast<size_t>(b.posts)) << b.name;
      for (int i = 0; i < b.posts; ++i) {
        RInputMessage message = ring.TakeFront();
        ASSERT_EQ(message.iId, i) << b.name;
        ASSERT_NE(message.pInt1, nullptr) << b.name;
        EXPECT_EQ(*message.pInt1, i * 10) << b.name;
      }
      ASSERT_TRUE(ring.Empty()) << b.name;
      if (b.keepsSlots) {
        EXPECT_EQ(ring.Capacity(), full) << b.name;
      } else {
        EXPECT_LE(ring.Capacity(), kSmall) << b.name;
      }
    }
  }
}

}  // namespace
