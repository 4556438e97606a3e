// The identities of one map write: handed out 1, 2, 3 ... in the order of
// first request, the same on every later request, 0 for null, whatever the
// addresses and however far the table grows.
#include "vevomap/document/RVevoMapWriteContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace {

const RGUIVevoMapNode* Node(uintptr_t address) {
  return reinterpret_cast<const RGUIVevoMapNode*>(address);
}

TEST(RVevoMapWriteContextTest, IdentitiesFollowTheFirstRequestWhateverTheAddresses) {
  struct Case {
    const char* name;
    uintptr_t stride;  // distance between candidate addresses
    int nodes;
    bool reserved;
  };
  const Case cases[] = {
      {"node-sized objects", 1184, 20000, false},
      {"adjacent words", 8, 5000, true},
      {"far apart", uintptr_t{1} << 32, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RVevoMapWriteContext ids;
    if (c.reserved) ids.Reserve(static_cast<size_t>(c.nodes) / 2);
    EXPECT_EQ(ids.IdOf(nullptr), 0u);
    std::map<const RGUIVevoMapNode*, uint64_t> model;
    std::mt19937 random(77);
    for (int step = 0; step < 4 * c.nodes; ++step) {
      const RGUIVevoMapNode* node = Node(0x10000 + c.stride * (random() % c.nodes));
      const auto [it, added] = model.try_emplace(node, model.size() + 1);
      ASSERT_EQ(ids.IdOf(node), it->second) << "step " << step;
    }
    for (const auto& [node, id] : model) ASSERT_EQ(ids.IdOf(node), id);
    EXPECT_EQ(ids.IdOf(nullptr), 0u);
  }
}

}  // namespace
