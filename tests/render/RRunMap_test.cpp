// Run maps written range after range: merging around each range gives the
// map the whole-map merge of the range rule gives, on any map.
#include "render/RRunMap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using IntMap = RRunMap<int>;

// A map of a few runs over [0, 40) with values 0-3, redundant entries
// included unless `merged`.
IntMap RandomMap(std::mt19937& rng, bool merged) {
  IntMap map;
  const int entries = static_cast<int>(rng() % 12);
  for (int i = 0; i < entries; ++i) map[rng() % 40] = static_cast<int>(rng() % 4);
  if (merged) MergeEqualRuns(map);
  return map;
}

std::string Describe(const IntMap& map) {
  std::string out;
  for (const auto& [key, value] : map) {
    out += std::to_string(key) + "=" + std::to_string(value) + " ";
  }
  return out;
}

TEST(RRunMap, RangesOnAMergedMapMergeOnlyAroundThemselves) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4000; ++round) {
    IntMap map = RandomMap(rng, true);
    const int value = static_cast<int>(rng() % 4);
    const uint32_t start = rng() % 44;
    const uint32_t length = rng() % 10;
    const int def = static_cast<int>(rng() % 2);
    IntMap whole = map;
    const bool wholeResult = SetRunRange(whole, value, start, length, def);
    const bool localResult = SetRunRangeMerged(map, value, start, length, def);
    ASSERT_EQ(Describe(map), Describe(whole)) << "round " << round;
    ASSERT_EQ(localResult, wholeResult) << "round " << round;
  }
}

// The writer as RebuildRuns and the rich-text reader use it: ranges and
// tails written in order over a map that may start with redundant entries.
TEST(RRunMap, AWriterGivesTheResultsOfTheRangeAndFromRules) {
  std::mt19937 rng(5);
  for (int round = 0; round < 2000; ++round) {
    IntMap map = RandomMap(rng, rng() % 2 == 0);
    IntMap expected = map;
    const int def = static_cast<int>(rng() % 2);
    RRunRangeWriter<int> writer(map, def);
    uint32_t at = rng() % 5;
    for (int step = 0; step < 8; ++step) {
      const int value = static_cast<int>(rng() % 4);
      if (rng() % 6 == 0) {
        ASSERT_EQ(writer.SetFrom(value, at), SetRunFrom(expected, value, at));
      } else {
        const uint32_t length = rng() % 6;
        ASSERT_EQ(writer.Set(value, at, length), SetRunRange(expected, value, at, length, def));
      }
      ASSERT_EQ(Describe(map), Describe(expected)) << "round " << round << ", step " << step;
      // Mostly forward, as a fallback pass goes, sometimes back over a run.
      at = rng() % 5 == 0 ? rng() % 40 : at + rng() % 8;
    }
  }
}

}  // namespace
