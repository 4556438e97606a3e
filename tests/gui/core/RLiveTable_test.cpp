// The live table's own bookkeeping: entries keep their flags and serials
// through growth and through removals inside probe runs, an entry goes only
// when its last flag does, and clearing a flag everywhere keeps the others.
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
    std::map<const void*, uint64_t> model;  // key -> serial << 3 | flags
    std::mt19937 random(1234);
    uint64_t serial = 0;
    const uint64_t flagsOf[] = {RLiveTable::kReceiver, RLiveTable::kControl,
                                RLiveTable::kPending};
    for (int step = 0; step < 20000; ++step) {
      const void* key = Key(0x100000 + c.stride * (random() % c.keys));
      const uint64_t flag = flagsOf[random() % 3];
      if (random() % 3 != 0) {
        RLiveTable::Slot& slot = table.Insert(key);
        if (slot.Serial() == 0) slot.SetSerial(++serial);
        slot.Set(flag, true);
        model[key] = slot.word;
      } else {
        table.Clear(key, flag);
        auto it = model.find(key);
        if (it != model.end()) {
          it->second &= ~flag;
          if ((it->second & RLiveTable::kFlagMask) == 0) model.erase(it);
        }
      }
      if (step % 97 == 0 || step == 19999) {
        ASSERT_EQ(table.Size(), model.size()) << "step " << step;
        for (const auto& [k, word] : model) {
          const RLiveTable::Slot* slot = table.Find(k);
          ASSERT_NE(slot, nullptr) << "step " << step;
          ASSERT_EQ(slot->word, word) << "step " << step;
        }
      }
    }
  }
}

TEST(RLiveTableTest, ClearingAFlagEverywhereKeepsTheOtherRegistrations) {
  RLiveTable table;
  for (uintptr_t n = 1; n <= 3000; ++n) {
    RLiveTable::Slot& slot = table.Insert(Key(n * 16));
    slot.SetSerial(n);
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
    EXPECT_EQ(slot->Serial(), n);
    EXPECT_TRUE(slot->Has(RLiveTable::kControl));
    EXPECT_FALSE(slot->Has(RLiveTable::kReceiver));
  }
  EXPECT_EQ(table.Find(nullptr), nullptr);
}

}  // namespace

// A map's worth of entries grows the table past a huge page's size and
// back down: every entry keeps its word through the growth, the removal of
// most entries and a reset.
TEST(RLiveTableTest, TableLargerThanAHugePageKeepsItsEntries) {
  RLiveTable table;
  constexpr uintptr_t kCount = 200000;
  for (uintptr_t n = 1; n <= kCount; ++n) {
    RLiveTable::Slot& slot = table.Insert(Key(0x10000000 + n * 1088));
    slot.SetSerial(n);
    slot.Set(RLiveTable::kControl, true);
  }
  ASSERT_EQ(table.Size(), kCount);
  for (uintptr_t n = 1; n <= kCount; ++n) {
    if (n % 4 != 0) table.Clear(Key(0x10000000 + n * 1088), RLiveTable::kControl);
  }
  ASSERT_EQ(table.Size(), kCount / 4);
  for (uintptr_t n = 1; n <= kCount; ++n) {
    const RLiveTable::Slot* slot = table.Find(Key(0x10000000 + n * 1088));
    if (n % 4 != 0) {
      ASSERT_EQ(slot, nullptr) << n;
    } else {
      ASSERT_NE(slot, nullptr) << n;
      ASSERT_EQ(slot->Serial(), n);
      ASSERT_TRUE(slot->Has(RLiveTable::kControl));
    }
  }
  table.Reset();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Find(Key(0x10000000 + 4 * 1088)), nullptr);
  table.Insert(Key(64)).SetSerial(7);
  ASSERT_NE(table.Find(Key(64)), nullptr);
  EXPECT_EQ(table.Find(Key(64))->Serial(), 7u);
}
