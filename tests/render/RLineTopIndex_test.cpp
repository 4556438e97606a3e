// The line under a point found by binary search is the line the walk from
// the last line upwards finds, for any line tops.
#include "render/RLineTopIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Line {
  float y = 0.0f;
};
using Lines = std::vector<std::pair<uint32_t, Line>>;

// The walk: the last line whose top is not below y, else none.
bool Walk(const Lines& lines, float y, uint32_t& key) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->second.y <= y) {
      key = it->first;
      return true;
    }
  }
  return false;
}

TEST(RLineTopIndex, FindsTheLineTheWalkFromTheLastLineFinds) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  std::mt19937 rng(13);
  // One index for all rounds, marked stale at each change of the lines as
  // its owner does: rebuilt for new tops also when the count stays.
  RLineTopIndex index;
  for (int round = 0; round < 3000; ++round) {
    // Mostly growing tops, as lines laid out downwards have; sometimes
    // shrinking steps, equal tops, a moved first line, NaN or infinity.
    // Few lines are walked, more go through the index.
    Lines lines;
    float y = 0.0f;
    uint32_t key = 0;
    const int count = static_cast<int>(rng() % (round % 2 ? 60 : 12));
    for (int i = 0; i < count; ++i) {
      switch (rng() % 10) {
        case 0: y -= static_cast<float>(rng() % 30); break;
        case 1: break;
        case 2: y = rng() % 2 ? kNaN : kInf; break;
        default: y = (std::isnan(y) || std::isinf(y) ? 0.0f : y) + static_cast<float>(rng() % 30);
      }
      lines.push_back({key, Line{y}});
      key += 1 + rng() % 5;
    }
    if (!lines.empty() && rng() % 4 == 0) lines.front().second.y = static_cast<float>(rng() % 400);
    index.Invalidate();
    RLineTopIndex copy(index);  // a copy starts stale too
    for (int probe = 0; probe < 30; ++probe) {
      float at = static_cast<float>(static_cast<int>(rng() % 800) - 100);
      if (probe == 0) at = kNaN;
      if (probe == 1) at = kInf;
      if (probe == 2) at = -kInf;
      uint32_t expected = 12345;
      size_t found = 12345;
      const bool walked = Walk(lines, at, expected);
      ASSERT_EQ(index.FindLastAtOrAbove(lines, at, found), walked)
          << "round " << round << ", y " << at;
      if (walked) {
        ASSERT_EQ(lines[found].first, expected) << "round " << round << ", y " << at;
      }
      ASSERT_EQ(copy.FindLastAtOrAbove(lines, at, found), walked);
    }
  }
}

}  // namespace
