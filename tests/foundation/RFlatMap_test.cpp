// RFlatMap answers every query and change as std::map does: a seeded random
// sequence of operations runs on both, and the two are compared after each.
#include "foundation/RFlatMap.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

template <typename Flat, typename Map>
void ExpectSame(const Flat& flat, const Map& map) {
  ASSERT_EQ(flat.size(), map.size());
  ASSERT_EQ(flat.empty(), map.empty());
  auto m = map.begin();
  for (const auto& [key, value] : flat) {
    ASSERT_EQ(key, m->first);
    ASSERT_EQ(value, m->second);
    ++m;
  }
  auto r = map.rbegin();
  for (auto it = flat.rbegin(); it != flat.rend(); ++it, ++r) ASSERT_EQ(it->first, r->first);
}

// The key an iterator points at, or a marker for the end.
template <typename It, typename End>
int KeyOr(It it, End end) {
  return it == end ? -1000 : it->first;
}

TEST(RFlatMap, RandomOperationsAnswerAsStdMap) {
  for (const unsigned seed : {1u, 2u, 3u, 17u, 99u}) {
    std::mt19937 random(seed);
    RFlatMap<int, int> flat;
    std::map<int, int> map;
    // A narrow key range makes hits and misses equally common.
    std::uniform_int_distribution<int> key(-5, 40);
    std::uniform_int_distribution<int> op(0, 12);
    for (int step = 0; step < 4000; ++step) {
      const int k = key(random);
      const int v = static_cast<int>(random() % 1000);
      switch (op(random)) {
        case 0:
          flat[k] = v;
          map[k] = v;
          break;
        case 1: {
          // Reads through operator[] make a zero entry on both.
          ASSERT_EQ(flat[k], map[k]);
          break;
        }
        case 2: {
          const auto a = flat.insert({k, v});
          const auto b = map.insert({k, v});
          ASSERT_EQ(a.second, b.second);
          ASSERT_EQ(a.first->first, b.first->first);
          ASSERT_EQ(a.first->second, b.first->second);
          break;
        }
        case 3: {
          const auto a = flat.emplace(k, v);
          const auto b = map.emplace(k, v);
          ASSERT_EQ(a.second, b.second);
          ASSERT_EQ(a.first->second, b.first->second);
          break;
        }
        case 4:
          ASSERT_EQ(flat.erase(k), map.erase(k));
          break;
        case 5: {
          auto a = flat.find(k);
          auto b = map.find(k);
          ASSERT_EQ(a == flat.end(), b == map.end());
          if (a != flat.end()) {
            // Erasing by iterator answers the next entry (the ends are
            // taken after the erasure).
            const auto nextFlat = flat.erase(a);
            const auto nextMap = map.erase(b);
            ASSERT_EQ(KeyOr(nextFlat, flat.end()), KeyOr(nextMap, map.end()));
          }
          break;
        }
        case 6:
          ASSERT_EQ(flat.count(k), map.count(k));
          ASSERT_EQ(flat.contains(k), map.contains(k));
          break;
        case 7:
          ASSERT_EQ(KeyOr(flat.lower_bound(k), flat.end()), KeyOr(map.lower_bound(k), map.end()));
          ASSERT_EQ(KeyOr(flat.upper_bound(k), flat.end()), KeyOr(map.upper_bound(k), map.end()));
          break;
        case 8:
          if (map.count(k)) {
            ASSERT_EQ(flat.at(k), map.at(k));
          } else {
            EXPECT_THROW(flat.at(k), std::out_of_range);
          }
          break;
        case 9: {
          // Every key from k up moves by one, as the node tree shifts its
          // sub-node indexes to make room.
          std::map<int, int> shifted;
          for (const auto& [key2, value] : map) shifted[key2 >= k ? key2 + 1 : key2] = value;
          map.swap(shifted);
          flat.ShiftKeysFrom(k, 1);
          break;
        }
        case 10: {
          // The reverse: keys above a freed key move down by one.
          if (map.erase(k) == 1) {
            flat.erase(k);
            std::map<int, int> shifted;
            for (const auto& [key2, value] : map) shifted[key2 > k ? key2 - 1 : key2] = value;
            map.swap(shifted);
            flat.ShiftKeysFrom(k + 1, -1);
          }
          break;
        }
        case 11:
          if (random() % 50 == 0) {
            flat.clear();
            map.clear();
          }
          break;
        default: {
          const RFlatMap<int, int>& constFlat = flat;
          const auto a = constFlat.find(k);
          ASSERT_EQ(a == constFlat.end(), map.find(k) == map.end());
          break;
        }
      }
      ExpectSame(flat, map);
    }
  }
}

TEST(RFlatMap, PointerKeysKeepAddressOrder) {
  std::vector<int> storage(8);
  RFlatMap<int*, int> flat;
  std::map<int*, int> map;
  for (const int i : {5, 1, 7, 0, 3, 6, 2, 4}) {
    flat[&storage[i]] = i;
    map[&storage[i]] = i;
  }
  ExpectSame(flat, map);
  flat.erase(&storage[3]);
  map.erase(&storage[3]);
  ExpectSame(flat, map);
}

TEST(RFlatMap, MoveOnlyValuesAndListConstruction) {
  RFlatMap<int, std::unique_ptr<int>> owned;
  owned[2] = std::make_unique<int>(20);
  owned[0] = std::make_unique<int>(0);
  owned.emplace(1, std::make_unique<int>(10));
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(*owned.at(1), 10);
  owned.erase(0);
  EXPECT_EQ(owned.begin()->first, 1);
  EXPECT_EQ(*owned.begin()->second, 10);

  // A repeated key keeps its first value, as std::map's list does.
  const RFlatMap<int, int> listed{{3, 30}, {1, 10}, {3, 31}};
  EXPECT_EQ(listed, (RFlatMap<int, int>{{1, 10}, {3, 30}}));
  const std::map<int, int> reference{{3, 30}, {1, 10}, {3, 31}};
  ExpectSame(listed, reference);
}

TEST(RFlatMap, OnePointerCopiedMovedAndClearedAsAValue) {
  // A leaf node holds four of these empty: each is one null pointer.
  static_assert(sizeof(RFlatMap<int, int*>) == sizeof(void*));
  RFlatMap<int, int> a;
  for (int k : {5, 1, 3, 9, 7}) a[k] = k * 10;
  RFlatMap<int, int> copy(a);
  EXPECT_EQ(copy, a);
  copy[4] = 40;
  EXPECT_EQ(a.size(), 5u);
  EXPECT_FALSE(copy == a);
  RFlatMap<int, int> assigned;
  assigned[2] = 2;
  assigned = a;
  EXPECT_EQ(assigned, a);
  assigned = assigned;
  EXPECT_EQ(assigned, a);
  RFlatMap<int, int> moved(std::move(copy));
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.size(), 6u);
  EXPECT_EQ(moved.begin()->first, 1);
  EXPECT_EQ(moved.rbegin()->first, 9);
  moved.erase(moved.find(3), moved.find(7));
  EXPECT_EQ(moved, (RFlatMap<int, int>{{1, 10}, {7, 70}, {9, 90}}));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.begin(), moved.end());
  moved[8] = 80;
  EXPECT_EQ(moved.at(8), 80);
}

TEST(RFlatMap, RoomFollowsReserveGrowthAndClear) {
  // Room as a map's reader sizes it: reserved exactly, grown by doubling
  // past it, never shrunk by an erase, given back whole by clear.
  struct Case {
    const char* name;
    size_t reserved;
    int inserted;
    int erased;
    size_t size;
    size_t room;
  };
  const Case cases[] = {
      {"nothing", 0, 0, 0, 0, 0},
      {"reserved, empty", 3, 0, 0, 0, 3},
      {"reserved and filled", 3, 3, 0, 3, 3},
      {"past the reserve", 3, 4, 0, 4, 6},
      {"grown from empty", 0, 3, 0, 3, 4},
      {"erased", 5, 5, 4, 1, 5},
      {"a smaller reserve keeps the room", 0, 5, 0, 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RFlatMap<int, int> map;
    map.reserve(c.reserved);
    for (int k = 0; k < c.inserted; ++k) map[k] = k;
    for (int k = 0; k < c.erased; ++k) map.erase(k);
    map.reserve(c.size > 0 ? c.size - 1 : 0);
    EXPECT_EQ(map.size(), c.size);
    EXPECT_EQ(map.capacity(), c.room);
    map.clear();
    EXPECT_EQ(map.capacity(), 0u);
  }
}

}  // namespace
