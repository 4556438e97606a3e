#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vevomap/document/RVevoMapLoadedNodes.h"

namespace {

// Stand-ins: the table only keeps and compares the pointers.
RGUIVevoMapNode* Node(uintptr_t n) { return reinterpret_cast<RGUIVevoMapNode*>(n * 16); }

}  // namespace

// Identities in the writer's order, far apart, repeated and zero: each is
// found again, the first of two wins, and an identity hashed while it was
// far above the others is still found (and still refused a second time)
// once the position table has grown past it.
TEST(RVevoMapLoadedNodes, IdentitiesAreFoundWhereverTheyAreKept) {
  struct Step {
    uint64_t id;
    bool added;
  };
  const std::vector<Step> steps = {
      {1030, true}, {5, true},    {1025, true},      {1027, true}, {1030, false},
      {0, false},   {5, false},   {1, true},         {2, true},    {uint64_t{1} << 40, true},
      {3, true},    {1027, false}, {uint64_t{1} << 40, false},
  };
  RVevoMapLoadedNodes loaded;
  std::vector<std::pair<uint64_t, RGUIVevoMapNode*>> kept;
  uintptr_t next = 1;
  for (const Step& step : steps) {
    RGUIVevoMapNode* node = Node(next++);
    EXPECT_EQ(loaded.Add(node, step.id, 0, -1), step.added) << step.id;
    if (step.added) kept.emplace_back(step.id, node);
  }
  ASSERT_EQ(loaded.entries.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(loaded.entries[i].id, kept[i].first);
    EXPECT_EQ(loaded.Find(kept[i].first), kept[i].second) << kept[i].first;
    EXPECT_EQ(loaded.PositionOf(kept[i].first), static_cast<int32_t>(i)) << kept[i].first;
  }
  for (uint64_t absent : {uint64_t{0}, uint64_t{4}, uint64_t{1026}, uint64_t{1} << 41}) {
    EXPECT_EQ(loaded.Find(absent), nullptr) << absent;
    EXPECT_EQ(loaded.PositionOf(absent), -1) << absent;
  }

  // A map of the writer's numbering keeps no hashed identity at all.
  RVevoMapLoadedNodes dense;
  for (uint64_t id = 1; id <= 100000; ++id) ASSERT_TRUE(dense.Add(Node(id), id, id / 2, 0));
  EXPECT_TRUE(dense.byId.empty());
  EXPECT_EQ(dense.Find(77777), Node(77777));
  dense.Clear();
  EXPECT_EQ(dense.Find(77777), nullptr);
  EXPECT_TRUE(dense.entries.empty());
}
