// The message ring hands messages back in the order they were posted while
// its slots wrap round and while it grows with the oldest message anywhere
// in the array, and each message keeps its own payload.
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

}  // namespace
