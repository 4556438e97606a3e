// A node answers the index of each of its sub-nodes, and -1 for any other
// node, also after the sub-nodes were renumbered.
#include "MapTestSupport.h"

TEST_F(MapTest, ANodeKnowsTheIndexOfEachSubNodeOnly) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(top);
  RGUIVevoMapNode* c = AddSub(top, 0);  // before a
  RGUIVevoMapNode* grandChild = AddSub(a);
  struct Row {
    const char* name;
    const RGUIVevoMapNode* node;
    int index;
  };
  const Row rows[] = {
      {"inserted first", c, 0}, {"shifted", a, 1},  {"last", b, 2},
      {"a grandchild", grandChild, -1}, {"the node itself", top, -1}, {"none", nullptr, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(top->GetSubNodeIndex(row.node), row.index);
  }
  EXPECT_EQ(a->GetSubNodeIndex(grandChild), 0);
}
