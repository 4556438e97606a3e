// A long random sequence of tree operations (adding, moving, refused
// moves, deleting for good, deleting and re-inserting, cross-links), with
// every invariant checked after each step and the canvas order compared
// with the order computed from scratch for the same tree.
#include <random>

#include "MapTestSupport.h"

namespace {

class MapTreeRandomTest : public MapTest {
 protected:
  // Collected anew from the tree at each step, so a node deleted earlier can't be picked again.
  // The picks index into this list, so its order decides which nodes a given random number
  // selects.
  std::vector<RGUIVevoMapNode*> Nodes() const {
    std::vector<RGUIVevoMapNode*> nodes;
    std::vector<RGUIVevoMapNode*> stack(editor->GetTopLevelNodesInOrder());
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      nodes.push_back(node);
      for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
    }
    return nodes;
  }
};

TEST_F(MapTreeRandomTest, EveryStepKeepsTheTreeAndTheCanvasOrder) {
  // The fixed seed gives the same number sequence in each run, so a failing step number can be
  // reached again.
  std::mt19937 random(20261212);
  auto pick = [&](const auto& items) { return items[random() % items.size()]; };
  AddTop();
  constexpr int kSteps = 1500;
  for (int step = 0; step < kSteps; ++step) {
    const std::vector<RGUIVevoMapNode*> nodes = Nodes();
    const int action = static_cast<int>(random() % 100);
    std::string what;
    // The first AddTop and the guard in the delete branch keep at least one node in the tree, so
    // pick never divides by a size of zero.
    if (action < 35 || nodes.size() < 4) {
      RGUIVevoMapNode* parent = pick(nodes);
      // Covers appending, each occupied index and the end: with 3 sub-nodes, the remainder is 0 to
      // 4 and the index -1 to 3.
      const int index = static_cast<int>(random() % (parent->GetSubNodeCount() + 2)) - 1;
      AddSub(parent, index);
      what = "add at " + std::to_string(index);
    } else if (action < 38) {
      AddTop();
      what = "add top";
    } else if (action < 58) {
      RGUIVevoMapNode* node = pick(nodes);
      // About one move in eight goes to the top level, where no index applies and -1 is passed.
      RGUIVevoMapNode* parent = random() % 8 == 0 ? nullptr : pick(nodes);
      const int index = parent ? static_cast<int>(random() % (parent->GetSubNodeCount() + 2)) - 1
                               : -1;
      // Worked out before the call, as is the old line, because a successful move changes both the
      // ancestry and the parent line.
      const bool refused = parent == node || RGUIVevoMapNode::IsAncestorOf(node, parent);
      RGUIVevoMapConnection* oldLine = node->GetParentConnection();
      EXPECT_EQ(editor->MoveNodeToParent(node, parent, nullptr, index), !refused);
      // A line taken off the canvas is the caller's.
      if (oldLine && !canvas->HasChild(oldLine)) oldLine->DeleteLater();
      what = refused ? "refused move" : "move";
    } else if (action < 68) {
      RGUIVevoMapNode* node = pick(nodes);
      // Deleting the last top-level node would leave nothing to pick from, so the step is skipped
      // together with its checks.
      if (editor->GetTopLevelNodes().size() == 1 && !node->GetParentNode()) continue;
      editor->DeleteNode(node);
      DestroyDetachedNodeTree(node);
      what = "delete";
    } else if (action < 80) {
      RGUIVevoMapNode* node = pick(nodes);
      RGUIVevoMapNode* parent = node->GetParentNode();
      if (!parent) continue;
      // The place has to be read while the node is still attached; ReinsertNode gets it back
      // below.
      const int index = node->GetIndexInParent();
      editor->DeleteNodeSubtree(node, true);
      editor->OrderCanvasChildren();
      // The detached state is checked by itself, since putting the branch back could cover up a
      // control left on the canvas.
      ASSERT_EQ(CheckTree(), "") << "step " << step << " detach";
      editor->ReinsertNode(parent, node, true, index);
      what = "delete and re-insert";
    } else if (action < 92) {
      // The two picks are independent, so a node may link to itself and the same pair may be
      // linked repeatedly.
      AddCrossLink(pick(nodes), pick(nodes));
      what = "cross-link";
    } else {
      RGUIVevoMapNode* node = pick(nodes);
      if (node->crossLinks.empty()) continue;
      RGUIVevoMapConnection* link =
          node->crossLinks.at(static_cast<int>(random() % node->crossLinks.size()));
      node->RemoveCrossLink(link);
      link->DeleteLater();
      what = "remove cross-link";
    }
    // Computed before the canvas is reordered, so the comparison sets the order worked out from
    // the tree against what the reordering really left.
    const std::vector<RGUIControl*> expected = editor->ComputeCanvasOrder();
    editor->OrderCanvasChildren();
    ASSERT_EQ(CanvasOrder(), expected) << "step " << step << " " << what;
    ASSERT_EQ(CheckTree(), "") << "step " << step << " " << what;
    // Removed controls wait in the queue for up to 50 steps or more, then are destroyed while the
    // test goes on using the tree.
    if (step % 50 == 0) DeleteQueuedControls();
  }
}

}  // namespace
