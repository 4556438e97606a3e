// Run maps written range after range: merging around each range gives the
// map the whole-map merge of the range rule gives, on any map.
#include "render/RRunMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <random>
#include <string>
#include <utility>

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


// The map answers as std::map does through every operation the run rules
// and the formats use, also across copies, moves and clearing, whether or
// not it has ever held an entry.
TEST(RRunMap, BehavesAsAStandardMapThroughEveryOperation) {
  std::mt19937 rng(11);
  // Frozen maps live as long as the process; each keeps what it held when
  // it froze, whatever the maps that share it do.
  static auto* frozen = new std::deque<std::pair<IntMap, std::map<uint32_t, int>>>();
  for (int round = 0; round < 300; ++round) {
    IntMap map;
    std::map<uint32_t, int> expected;
    for (int step = 0; step < 30; ++step) {
      const uint32_t key = rng() % 30;
      const int value = static_cast<int>(rng() % 4);
      switch (rng() % 12) {
        case 0: map[key] = value; expected[key] = value; break;
        case 1: ASSERT_EQ(map.erase(key), expected.erase(key)); break;
        case 2: {
          const uint32_t to = key + rng() % 10;
          map.erase(map.lower_bound(key), map.upper_bound(to));
          expected.erase(expected.lower_bound(key), expected.upper_bound(to));
          break;
        }
        case 3: map.insert_or_assign(key, value); expected.insert_or_assign(key, value); break;
        case 4: map.clear(); expected.clear(); break;
        case 5: {
          const IntMap copy = map;  // and the copy replaces the original
          map = IntMap();
          map = copy;
          break;
        }
        case 6: {
          IntMap moved = std::move(map);
          ASSERT_TRUE(map.empty());  // NOLINT: a moved-from map is empty
          map = std::move(moved);
          break;
        }
        case 7: {
          // The rule on a standard map, written out: value over the range,
          // the old value resuming at its end, then the merge.
          const uint32_t length = 1 + rng() % 6;
          const auto at = [&](uint32_t p) {
            auto it = expected.upper_bound(p);
            return it == expected.begin() ? 0 : std::prev(it)->second;
          };
          const int old = at(key + length);
          SetRunRange(map, value, key, length, 0);
          const std::map<uint32_t, int> before = expected;
          expected.erase(expected.lower_bound(key), expected.lower_bound(key + length));
          expected[key] = value;
          if (value != old && !expected.count(key + length)) expected[key + length] = old;
          if (expected == before) break;  // unchanged: no merge
          for (auto it = std::next(expected.begin()); it != expected.end();) {
            it = it->second == std::prev(it)->second ? expected.erase(it) : std::next(it);
          }
          break;
        }
        case 8: {
          const uint32_t count = 1 + rng() % 4;
          ShiftRunsForInsert(map, key, count);
          std::map<uint32_t, int> shifted;
          for (const auto& [k, v] : expected) shifted[k >= std::max(key, 1u) ? k + count : k] = v;
          expected = shifted;
          break;
        }
        case 9: {
          const auto it = map.find(key);
          const auto want = expected.find(key);
          ASSERT_EQ(it == map.end(), want == expected.end());
          if (want != expected.end()) {
            ASSERT_EQ(it->second, want->second);
          }
          break;
        }
        case 10: {
          // The map shares a frozen copy of itself from here on.
          frozen->emplace_back(map, expected);
          frozen->back().first.Freeze();
          map = frozen->back().first;
          ASSERT_EQ(map.IsShared(), !expected.empty());
          break;
        }
        default: {
          IntMap source{{key, value}, {key + 40, value}};
          map.merge(source);
          expected.try_emplace(key, value);
          expected.try_emplace(key + 40, value);
          break;
        }
      }
      ASSERT_EQ(map.size(), expected.size()) << "round " << round << ", step " << step;
      const auto same = [](const auto& a, const auto& b) {
        return a.first == b.first && a.second == b.second;
      };
      ASSERT_TRUE(std::equal(map.begin(), map.end(), expected.begin(), expected.end(), same))
          << "round " << round << ", step " << step;
      const IntMap& view = map;
      ASSERT_EQ(view.empty(), expected.empty());
      ASSERT_EQ(view.upper_bound(key) == view.end(), expected.upper_bound(key) == expected.end());
      ASSERT_TRUE(view == IntMap(expected.begin(), expected.end()));
    }
  }
  ASSERT_FALSE(frozen->empty());
  for (const auto& [map, held] : *frozen) {
    const auto same = [](const auto& a, const auto& b) {
      return a.first == b.first && a.second == b.second;
    };
    ASSERT_TRUE(std::equal(map.begin(), map.end(), held.begin(), held.end(), same));
  }
}

TEST(RRunMap, EmptyMapsAnswerAsEmptyStandardMaps) {
  const IntMap never;
  IntMap cleared{{1, 2}};
  cleared.clear();
  for (const IntMap* map : {&never, static_cast<const IntMap*>(&cleared)}) {
    EXPECT_TRUE(map->empty());
    EXPECT_EQ(map->begin(), map->end());
    EXPECT_EQ(map->find(0), map->end());
    EXPECT_EQ(GetRunValueAt(*map, 5u, 7), 7);
    EXPECT_TRUE(*map == IntMap());
    EXPECT_FALSE(*map == (IntMap{{0, 0}}));
  }
  EXPECT_THROW(static_cast<void>(never.at(3)), std::out_of_range);
}

}  // namespace

// Pasting runs writes them in one merge; the result must be that of writing
// them one at a time, near the top of the position range too, where
// positions saturate and several runs land on one key.
TEST(RRunMap, PastedRunsGiveTheResultOfWritingThemOneByOne) {
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    const IntMap source = RandomMap(rng, round % 2 == 0);
    const IntMap before = RandomMap(rng, round % 3 == 0);
    const bool nearTop = round % 5 == 0;
    const uint32_t start = nearTop ? 0xFFFFFFF0u + rng() % 8 : rng() % 40;
    const uint32_t end = nearTop ? 0xFFFFFFFFu : start + rng() % 20;
    const bool skipFirst = round % 4 == 1;
    for (const bool from : {false, true}) {
      // The one-by-one writing the merge replaces.
      IntMap expected = before;
      bool changed = false;
      if (!source.empty()) {
        const int old = GetRunValueAt(expected, end, -1);
        changed = from ? EraseRunRange(expected, expected.upper_bound(start), expected.end())
                       : EraseRunRange(expected, expected.upper_bound(start),
                                       expected.upper_bound(end));
        for (auto it = skipFirst ? std::next(source.begin()) : source.begin();
             it != source.end(); ++it) {
          expected[RunPosAdd(start, it->first)] = it->second;
          changed = true;
        }
        if (!from && GetRunValueAt(expected, end, -1) != old) {
          expected[end] = old;
          changed = true;
        }
        if (changed) MergeEqualRuns(expected);
      }
      IntMap actual = before;
      const bool answer = from ? ApplyRunsFrom(source, actual, start, skipFirst)
                               : ApplyRuns(source, actual, start, end, -1, skipFirst);
      ASSERT_EQ(answer, changed) << "round " << round << " from " << from;
      ASSERT_EQ(Describe(actual), Describe(expected)) << "round " << round << " from " << from;
    }
  }
}
