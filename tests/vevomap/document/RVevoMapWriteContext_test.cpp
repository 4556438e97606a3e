// The identities of one map write: handed out 1, 2, 3 ... in the order of
// first request, the same on every later request, 0 for null, whatever the
// addresses, however far the table grows and however often the same few
// nodes are asked for again.
#include "vevomap/document/RVevoMapWriteContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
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
    // Every other request names one of the last few nodes asked for.
    bool recentAgain;
  };
  const Case cases[] = {
      {"node-sized objects", 1184, 20000, false, false},
      {"adjacent words", 8, 5000, true, false},
      {"far apart", uintptr_t{1} << 32, 300, false, false},
      {"the last few again", 696, 3000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RVevoMapWriteContext ids;
    if (c.reserved) ids.Reserve(static_cast<size_t>(c.nodes) / 2);
    EXPECT_EQ(ids.IdOf(nullptr), 0u);
    std::map<const RGUIVevoMapNode*, uint64_t> model;
    std::mt19937 random(77);
    std::deque<const RGUIVevoMapNode*> last;
    for (int step = 0; step < 4 * c.nodes; ++step) {
      const RGUIVevoMapNode* node = Node(0x10000 + c.stride * (random() % c.nodes));
      if (c.recentAgain && !last.empty() && random() % 2 == 0) node = last[random() % last.size()];
      last.push_back(node);
      if (last.size() > 6) last.pop_front();
      const auto [it, added] = model.try_emplace(node, model.size() + 1);
      ASSERT_EQ(ids.IdOf(node), it->second) << "step " << step;
    }
    for (const auto& [node, id] : model) ASSERT_EQ(ids.IdOf(node), id);
    EXPECT_EQ(ids.IdOf(nullptr), 0u);
  }
}

}  // namespace
