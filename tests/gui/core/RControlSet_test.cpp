// The control pointer set answers as a tree set does through any mix of
// adding and removing, also with pointers that share their table slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "gui/core/RControlSet.h"

namespace {

RGUIControl* Fake(uintptr_t n) { return reinterpret_cast<RGUIControl*>(n * 16); }

TEST(RControlSet, AnswersAsATreeSetThroughRandomChanges) {
  struct Row {
    const char* name;
    uintptr_t range;  // pointers drawn from this many
    int steps;
  } rows[] = {{"crowded", 24, 4000}, {"spread", 5000, 20000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::mt19937 random(7);
    RControlSet set;
    std::set<RGUIControl*> model;
    for (int step = 0; step < row.steps; ++step) {
      RGUIControl* p = Fake(1 + random() % row.range);
      if (random() % 3 == 0) {
        ASSERT_EQ(set.erase(p), model.erase(p)) << "step " << step;
      } else {
        ASSERT_EQ(set.insert(p), model.insert(p).second) << "step " << step;
      }
      ASSERT_EQ(set.size(), model.size());
      RGUIControl* q = Fake(1 + random() % row.range);
      ASSERT_EQ(set.count(q), model.count(q)) << "step " << step;
      if (step % 500 == 0 || step == row.steps - 1) {
        std::vector<RGUIControl*> listed(set.begin(), set.end());
        std::sort(listed.begin(), listed.end());
        ASSERT_EQ(listed, std::vector<RGUIControl*>(model.begin(), model.end()));
      }
    }
    // Emptied, it keeps its table and is used as before.
    const size_t slots = set.capacity();
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_EQ(set.capacity(), slots);
    EXPECT_TRUE(set.insert(Fake(3)));
    EXPECT_FALSE(set.insert(Fake(3)));
    EXPECT_FALSE(set.insert(nullptr));
    RControlSet other;
    other.swap(set);
    EXPECT_EQ(other.count(Fake(3)), 1u);
    EXPECT_TRUE(set.empty());
  }
}

}  // namespace
