// The live table's own bookkeeping: entries keep their flags through growth
// and through removals inside probe runs, an entry goes only when its last
// flag does, clearing a flag everywhere keeps the others, and addresses
// never registered (null, ones no object could have, ones next to an
// entry) are never found.
#include "gui/core/RLiveTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace {

const void* Key(uintptr_t n) { return reinterpret_cast<const void*>(n); }

// A random sequence of registrations and removals, checked after every step
// against a plain map. Keys come from a small range of nearby addresses so
// that probe runs collide and removals shift entries.
TEST(RLiveTableTest, RandomRegistrationsAndRemovalsMatchAPlainMap) {
  struct Case {
    const char* name;
    uintptr_t stride;  // distance between candidate addresses
    int keys;
  };
  const Case cases[] = {
      {"control-sized objects", 1088, 3000},
      {"adjacent words", 8, 3000},
      {"few keys, many steps", 64, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RLiveTable table;
    std::map<const void*, uintptr_t> model;  // key -> flags
    std::mt19937 random(1234);
    const uintptr_t flagsOf[] = {RLiveTable::kReceiver, RLiveTable::kControl,
                                 RLiveTable::kPending};
    for (int step = 0; step < 20000; ++step) {
      const void* key = Key(0x100000 + c.stride * (random() % c.keys));
      const uintptr_t flag = flagsOf[random() % 3];
      if (random() % 3 != 0) {
        RLiveTable::Slot& slot = table.Insert(key);
        slot.Set(flag, true);
        model[key] |= flag;
        ASSERT_EQ(slot.Key(), key);
      } else {
        table.Clear(key, flag);
        auto it = model.find(key);
        if (it != model.end()) {
          it->second &= ~flag;
          if (it->second == 0) model.erase(it);
        }
      }
      if (step % 97 == 0 || step == 19999) {
        ASSERT_EQ(table.Size(), model.size()) << "step " << step;
        for (const auto& [k, flags] : model) {
          const RLiveTable::Slot* slot = table.Find(k);
          ASSERT_NE(slot, nullptr) << "step " << step;
          ASSERT_EQ(slot->Key(), k) << "step " << step;
          ASSERT_EQ(slot->Flags(), flags) << "step " << step;
        }
        // Addresses inside an entry's object, or never used, are not found.
        for (int probe = 0; probe < 50; ++probe) {
          const uintptr_t base = 0x100000 + c.stride * (random() % c.keys);
          for (uintptr_t offset : {uintptr_t{1}, uintptr_t{4}, uintptr_t{7}}) {
            ASSERT_EQ(table.Find(Key(base + offset)), nullptr) << "step " << step;
          }
          const void* unused = Key(0x100000 + c.stride * (c.keys + random() % 100));
          ASSERT_EQ(table.Find(unused), nullptr) << "step " << step;
        }
      }
    }
    size_t visited = 0;
    table.ForEach([&](const RLiveTable::Slot& slot) {
      ++visited;
      EXPECT_EQ(model.at(slot.Key()), slot.Flags());
    });
    EXPECT_EQ(visited, model.size());
  }
}

TEST(RLiveTableTest, ClearingAFlagEverywhereKeepsTheOtherRegistrations) {
  RLiveTable table;
  for (uintptr_t n = 1; n <= 3000; ++n) {
    RLiveTable::Slot& slot = table.Insert(Key(n * 16));
    slot.Set(RLiveTable::kReceiver, true);
    // Every third is also a control.
    if (n % 3 == 0) slot.Set(RLiveTable::kControl, true);
  }
  table.ClearEverywhere(RLiveTable::kReceiver);
  EXPECT_EQ(table.Size(), 1000u);
  for (uintptr_t n = 1; n <= 3000; ++n) {
    const RLiveTable::Slot* slot = table.Find(Key(n * 16));
    if (n % 3 != 0) {
      EXPECT_EQ(slot, nullptr);
      continue;
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Key(), Key(n * 16));
    EXPECT_TRUE(slot->Has(RLiveTable::kControl));
    EXPECT_FALSE(slot->Has(RLiveTable::kReceiver));
  }
  EXPECT_EQ(table.Find(nullptr), nullptr);
}

}  // namespace

// A map's worth of entries grows the table past a huge page's size and
// back down: every entry keeps its key and flags through the growth, the
// removal of most entries and a reset.
TEST(RLiveTableTest, TableLargerThanAHugePageKeepsItsEntries) {
  RLiveTable table;
  constexpr uintptr_t kCount = 200000;
  for (uintptr_t n = 1; n <= kCount; ++n) {
    RLiveTable::Slot& slot = table.Insert(Key(0x10000000 + n * 1088));
    slot.Set(RLiveTable::kControl, true);
    if (n % 2 == 0) slot.Set(RLiveTable::kReceiver, true);
  }
  ASSERT_EQ(table.Size(), kCount);
  for (uintptr_t n = 1; n <= kCount; ++n) {
    if (n % 4 != 0) table.Clear(Key(0x10000000 + n * 1088), RLiveTable::kFlagMask);
  }
  ASSERT_EQ(table.Size(), kCount / 4);
  for (uintptr_t n = 1; n <= kCount; ++n) {
    const RLiveTable::Slot* slot = table.Find(Key(0x10000000 + n * 1088));
    if (n % 4 != 0) {
      ASSERT_EQ(slot, nullptr) << n;
    } else {
      ASSERT_NE(slot, nullptr) << n;
      ASSERT_EQ(slot->Key(), Key(0x10000000 + n * 1088));
      ASSERT_EQ(slot->Flags(), RLiveTable::kControl | RLiveTable::kReceiver);
    }
  }
  table.Reset();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Find(Key(0x10000000 + 4 * 1088)), nullptr);
  table.Insert(Key(64)).Set(RLiveTable::kPending, true);
  ASSERT_NE(table.Find(Key(64)), nullptr);
  EXPECT_EQ(table.Find(Key(64))->Flags(), RLiveTable::kPending);
}
