// The node tree of a map: attaching, line widths, moving (and the refusal
// of a move into the node's own branch), deleting and re-inserting,
// cross-link numbering, and walks down a chain 10,000 levels deep.
#include <algorithm>
#include <pthread.h>

#include <cstdlib>
#include <functional>

#include "MapTestSupport.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

using MapTreeTest = MapTest;

// With three sub-nodes, inserting at 1 gives the new node index 1 and moves the old second to 2;
// appending gives 3 and moves none.
TEST_F(MapTreeTest, AttachingAtAnOccupiedIndexShiftsAppendingDoesNot) {
  struct Case {
    const char* name;
    int index;
    int expectedIndex;
    bool oldSecondMoves;
  };
  const Case cases[] = {
      {"occupied index", 1, 1, true},
      {"append", -1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* subs[3] = {AddSub(top), AddSub(top), AddSub(top)};
    RGUIVevoMapConnection* secondLine = top->connections.at(1);
    RGUIVevoMapNode* added = AddSub(top, c.index);
    EXPECT_EQ(added->GetIndexInParent(), c.expectedIndex);
    EXPECT_EQ(subs[1]->GetIndexInParent(), c.oldSecondMoves ? 2 : 1);
    // The line must be renumbered along with its sub-node: the same object is found under the new
    // key and still points at the same target.
    EXPECT_EQ(top->connections.at(c.oldSecondMoves ? 2 : 1), secondLine);
    EXPECT_EQ(secondLine->target, subs[1]);
    editor->OrderCanvasChildren();
    EXPECT_EQ(CheckTree(), "");
    // Takes the whole tree of this case off the map, so the next case is checked without it.
    editor->DeleteNode(top);
  }
}

TEST_F(MapTreeTest, NewLinesTakeThePreviousLineWidthClamped) {
  struct Case {
    float previousWidth;
    float expected;
  };
  // The width is copied from the line before and held within 2 to 16: 20 becomes 16, 1 becomes 2,
  // and 9 passes unchanged.
  const Case cases[] = {{20, 16}, {1, 2}, {9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.previousWidth);
    RGUIVevoMapNode* top = AddTop();
    AddSub(top);
    AddSub(top);
    // The first sub-node's line keeps the default.
    EXPECT_EQ(top->connections.at(0)->fLineWidth, 4.0f);
    // Only the second line is changed. The first still has 4, so a new line that copied from the
    // wrong one would fail in all three cases.
    top->connections.at(1)->fLineWidth = c.previousWidth;
    AddSub(top);
    EXPECT_EQ(top->connections.at(2)->fLineWidth, c.expected);
  }
}

TEST_F(MapTreeTest, AMoveReusesTheLineAMoveToTheTopTakesItOffTheCanvas) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(top);
  RGUIVevoMapNode* c = AddSub(a);
  RGUIVevoMapConnection* line = c->GetParentConnection();
  ASSERT_TRUE(editor->MoveNodeToParent(c, b, nullptr, -1));
  // Moving between parents keeps the line object and only gives it a new origin, so pointers to it
  // stay valid.
  EXPECT_EQ(c->GetParentConnection(), line);
  EXPECT_EQ(line->origin, b);
  EXPECT_TRUE(canvas->HasChild(line));
  EXPECT_EQ(CheckTree(), "");

  ASSERT_TRUE(editor->MoveNodeToParent(c, nullptr, nullptr, -1));
  EXPECT_FALSE(canvas->HasChild(line));
  EXPECT_EQ(c->GetParentNode(), nullptr);
  // A top-level node has no root above it; GetRoot answers null and not the node itself.
  EXPECT_EQ(c->GetRoot(), nullptr);
  EXPECT_TRUE(editor->GetTopLevelNodes().count(c));
  EXPECT_EQ(CheckTree(), "");
  // The move to the top left the line without a place in the tree, and the caller has to dispose
  // of it.
  line->DeleteLater();
}

TEST_F(MapTreeTest, AMoveIntoTheNodesOwnBranchIsRefusedAndChangesNothing) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(a);
  RGUIVevoMapNode* c = AddSub(b);
  editor->OrderCanvasChildren();
  struct Case {
    const char* name;
    RGUIVevoMapNode* node;
    RGUIVevoMapNode* newParent;
  };
  // Each pair would close a loop in the tree, at distances of zero, one, two and three levels.
  const Case cases[] = {{"itself", a, a}, {"its sub-node", a, b}, {"deeper", a, c},
                        {"top under a descendant", top, c}};
  for (const Case& c2 : cases) {
    SCOPED_TRACE(c2.name);
    const auto order = CanvasOrder();
    const auto subs = SubNodes(c2.newParent);
    EXPECT_FALSE(editor->MoveNodeToParent(c2.node, c2.newParent, nullptr, 0));
    // The editor's move and the lower ReattachNode must each refuse by themselves, and the checks
    // below cover both calls together.
    EXPECT_FALSE(ReattachNode(editor, c2.node, c2.newParent, 0));
    EXPECT_EQ(CanvasOrder(), order);
    EXPECT_EQ(SubNodes(c2.newParent), subs);
    // Counted from the top-level node at depth 0: a is 1, b is 2 and c is 3.
    EXPECT_EQ(c->GetDepth(), 3);
    EXPECT_EQ(c->GetRoot(), top);
    EXPECT_EQ(CheckTree(), "");
  }
}

TEST_F(MapTreeTest, DeleteThenReinsertRestoresIndexesLineAndCrossLinks) {
  RGUIVevoMapNode* top = AddTop();
  std::vector<RGUIVevoMapNode*> subs;
  for (int i = 0; i < 4; ++i) subs.push_back(AddSub(top));
  RGUIVevoMapNode* victim = subs[1];
  RGUIVevoMapNode* below = AddSub(victim);
  // One cross-link enters the branch from outside and one leaves it from inside, so both kinds
  // have to survive the round trip.
  RGUIVevoMapConnection* incoming = AddCrossLink(subs[3], victim);
  RGUIVevoMapConnection* outgoing = AddCrossLink(below, subs[0]);
  editor->OrderCanvasChildren();
  const auto order = CanvasOrder();
  RGUIVevoMapConnection* line = victim->GetParentConnection();
  const uint32_t count = editor->uNodeCount;

  editor->DeleteNodeSubtree(victim, true);
  // The victim and the node below it leave the count, so it goes from 6 to 4, and the sub-node at
  // 2 closes the gap at 1.
  EXPECT_EQ(editor->uNodeCount, count - 2);
  EXPECT_EQ(subs[2]->GetIndexInParent(), 1);
  // The detached node holds its parent line and the incoming cross-link, which is how re-inserting
  // can bring back the same objects instead of new ones.
  EXPECT_EQ(victim->rare->pHeldParentConnection, line);
  EXPECT_TRUE(victim->heldControls.count(incoming));
  EXPECT_TRUE(subs[3]->crossLinks.empty());
  EXPECT_FALSE(canvas->HasChild(victim));
  EXPECT_FALSE(canvas->HasChild(below));
  EXPECT_EQ(CheckTree(), "");

  // Index 1 is the place the victim had; the sub-node that moved up to it is shifted back to 2.
  editor->ReinsertNode(top, victim, true, 1);
  editor->OrderCanvasChildren();
  EXPECT_EQ(SubNodes(top), subs);
  EXPECT_EQ(victim->GetParentConnection(), line);
  EXPECT_EQ(subs[3]->crossLinks.at(0), incoming);
  EXPECT_TRUE(victim->incomingCrossLinks.count(incoming));
  EXPECT_TRUE(subs[0]->incomingCrossLinks.count(outgoing));
  EXPECT_EQ(editor->uNodeCount, count);
  // Comparing the full order also shows that the branch, its lines and its cross-links returned to
  // their former layers.
  EXPECT_EQ(CanvasOrder(), order);
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(MapTreeTest, RemovingACrossLinkRenumbersTheLaterOnes) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* to = AddSub(top);
  // All three links join the same two nodes, so the removal can only be right if it goes by the
  // link and not by its ends.
  RGUIVevoMapConnection* links[3] = {AddCrossLink(top, to), AddCrossLink(top, to),
                                     AddCrossLink(top, to)};
  top->RemoveCrossLink(links[1]);
  EXPECT_EQ(top->crossLinks.size(), 2u);
  EXPECT_EQ(top->crossLinks.at(0), links[0]);
  EXPECT_EQ(top->crossLinks.at(1), links[2]);
  // The reverse map has to follow the renumbering: the third link goes from 2 to 1 in both maps.
  EXPECT_EQ(top->crossLinkIndexes.at(links[2]), 1);
  EXPECT_FALSE(to->incomingCrossLinks.count(links[1]));
  EXPECT_FALSE(canvas->HasChild(links[1]));
  EXPECT_EQ(CheckTree(), "");
  links[1]->DeleteLater();
}

TEST_F(MapTreeTest, NoLineIsDrawnAboveEitherOfItsNodes) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(a);
  AddSub(b);
  // Runs from a deeper node up to the top one, so an order that merely put each line just below
  // its lower node would not do.
  AddCrossLink(b, top);
  editor->OrderCanvasChildren();
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    RGUIControl* child = canvas->GetChild(i);
    if (child->ctControlType != RGUIVevoMapConnection::kType) continue;
    auto* line = static_cast<RGUIVevoMapConnection*>(child);
    // A lower canvas index is drawn first, so a line below both of its nodes has the smaller index
    // in both comparisons.
    EXPECT_LT(i, canvas->GetChildIndex(line->origin));
    EXPECT_LT(i, canvas->GetChildIndex(line->target));
  }
}

// Runs the work on a thread with a small stack (256 KiB), joined: a walk
// that recursed once per level would overflow it long before 10,000.
void RunOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 262,144 bytes over 10,000 levels leave about 26 bytes per level, too little for a call frame
  // each.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // The thread gets a pointer to the caller's function object, which stays alive because the join
  // below comes before the return. The const is cast away only to fit the void pointer, and run
  // puts it back.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Each walk down a chain 10,000 levels deep.
TEST_F(MapTreeTest, WalksPassAChainTenThousandLevelsDeep) {
  constexpr int kLevels = 10000;
  RGUIVevoMapNode* top = AddTop();
  std::vector<RGUIVevoMapNode*> chain{top};
  // Each node gets a single sub-node, so the last one is at depth 9,999.
  for (int i = 1; i < kLevels; ++i) chain.push_back(AddSub(chain.back()));
  RGUIVevoMapNode* deepest = chain.back();
  RGUIVevoMapNode* other = AddTop();
  RunOnSmallStack([&] {
    EXPECT_EQ(deepest->GetDepth(), kLevels - 1);
    EXPECT_EQ(deepest->GetRoot(), top);
    EXPECT_EQ(top->GetSubtreeHeight(), kLevels - 1);
    EXPECT_TRUE(RGUIVevoMapNode::IsAncestorOf(top, deepest));
    editor->OrderCanvasChildren();
    EXPECT_EQ(CanvasOrder(), editor->ComputeCanvasOrder());
    top->SetEditorRecursive(editor);
    top->ReparentContent();
    // A move of the whole chain is re-placed on its own.
    ASSERT_TRUE(editor->MoveNodeToParent(chain[1], other, nullptr, -1));
    EXPECT_EQ(deepest->GetRoot(), other);
    EXPECT_EQ(CanvasOrder(), editor->ComputeCanvasOrder());
    // After the move, other is the ancestor of the whole chain, so finding this refusal means
    // climbing all the way up from the deepest node.
    EXPECT_FALSE(editor->MoveNodeToParent(other, deepest, nullptr, -1));

    editor->DeleteNodeSubtree(chain[1], true);
    // Only the two top-level nodes remain; the 9,999 nodes of the branch and all lines are off the
    // canvas.
    EXPECT_EQ(canvas->GetChildCount(), 2);
    editor->ReinsertNode(other, chain[1], true, 0);
    editor->OrderCanvasChildren();
    EXPECT_EQ(CheckTree(), "");
    // The 10,000 nodes of the chain and the second top-level node, 10,001 in all: re-inserting
    // counts the whole branch again.
    EXPECT_EQ(editor->uNodeCount, static_cast<uint32_t>(kLevels + 1));

    editor->DeleteNodeSubtree(chain[1], true);
    // Destroying is a walk down the branch as well, so it belongs on the small stack. The branch
    // has to be detached first.
    DestroyDetachedNodeTree(chain[1]);
  });
  // Runs after the join, on the test's own thread; the check then sees a map of two top-level
  // nodes without sub-nodes.
  DeleteQueuedControls();
  EXPECT_EQ(CheckTree(), "");
}

}  // namespace
