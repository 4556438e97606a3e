#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"

namespace {

// A control that counts the layout invalidations it receives.
class Counted : public TestControl {
 public:
  explicit Counted(int tag = 0) : id(tag) {}
  void OnLayoutInvalidated() override { ++invalidations; }
  int id = 0;
  int invalidations = 0;
};

// The children in index order, after checking that every child names the
// parent and is found by every lookup, and that the attached set holds
// exactly the children of relationship 1.
std::vector<RGUIControl*> Listed(const RGUIControl& parent) {
  std::vector<RGUIControl*> out;
  std::set<RGUIControl*> attached;
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    RGUIControl* child = parent.GetChild(i);
    EXPECT_EQ(child->parent, &parent);
    EXPECT_EQ(parent.GetChildIndex(child), i);
    EXPECT_EQ(child->GetIndex(), i);
    EXPECT_TRUE(parent.HasChild(child));
    if (child->parentRelationship == 1) attached.insert(child);
    out.push_back(child);
  }
  EXPECT_EQ(parent.GetChild(parent.GetChildCount()), nullptr);
  // The same answers walking down, as a tick pass does, and none outside.
  for (int i = parent.GetChildCount() - 1; i >= 0; --i)
    EXPECT_EQ(parent.GetChild(i), out[static_cast<size_t>(i)]);
  for (int outside : {-1, INT_MIN, INT_MAX}) EXPECT_EQ(parent.GetChild(outside), nullptr);
  EXPECT_EQ(parent.GetLastChild(), out.empty() ? nullptr : out.back());
  EXPECT_EQ(parent.GetAttachedControls(), attached);
  return out;
}

// Every control is owned by the fixture, parents too, and lists are
// forgotten before any is destroyed: no parent deletes a child.
class ChildListTest : public GuiTest {
 protected:
  void TearDown() override {
    for (auto& control : pool) control->childList.Clear();
    pool.clear();
    GuiTest::TearDown();
  }
  // Every third one is an attached child.
  Counted* Make() {
    pool.push_back(std::make_unique<Counted>(static_cast<int>(pool.size())));
    if (pool.size() % 3 == 0) pool.back()->parentRelationship = 1;
    return pool.back().get();
  }
  // Empties the parent without deleting, so the pool frees every control.
  static void Release(RGUIControl& parent) {
    const std::vector<RGUIControl*> all = parent.childList.Snapshot();
    EXPECT_EQ(parent.RemoveChildren(all), static_cast<int>(all.size()));
    EXPECT_EQ(parent.GetChildCount(), 0);
  }
  std::vector<std::unique_ptr<Counted>> pool;
};

// Random edits of every kind, each checked against a plain vector after
// every step: the order, each answer, and each child's own index. Between
// the full checks, which look every child up, a few lookups at random
// places follow each edit, so a place written before an edit and not since
// is asked for. Run from an empty list, from one of some thousand children
// with places and branch lengths aimed at where its blocks split and merge,
// and on a list kept to a few children, which goes back and forth between
// the one entry it keeps in itself and its blocks.
TEST_F(ChildListTest, RandomEditsKeepTheOrderOfAPlainList) {
  struct Run {
    const char* what;
    unsigned seed;
    int start;
    bool atBlockEdges;
    int steps;
    // From this many children on, additions become removals (0: no bound).
    int most;
  };
  const Run runs[] = {
      {"from empty", 35, 0, false, 3000, 0},
      {"many blocks", 36, 1500, true, 2500, 0},
      {"one child or two", 38, 0, false, 3000, 2},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    std::mt19937 rng(run.seed);
    auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<int>(rng() % n); };
    // A place from 0 to count; at block edges often a multiple of a block
    // size, one off or not.
    auto place = [&](int count) {
      if (!run.atBlockEdges || pick(2)) return pick(static_cast<size_t>(count) + 1);
      const int sizes[] = {RChildList::kFewestPerBlock, RChildList::kMostPerBlock / 2,
                           RChildList::kMostPerBlock};
      const int size = sizes[pick(3)];
      const int at = size * pick(static_cast<size_t>(count / size) + 1) + pick(3) - 1;
      return std::clamp(at, 0, count);
    };
    // Mostly short; at block edges now and then past a block's size.
    auto length = [&](int shortest) {
      return run.atBlockEdges && pick(4) == 0 ? pick(RChildList::kMostPerBlock + 200)
                                              : shortest + pick(6);
    };
    Counted& parent = *Make();
    Counted& stranger = *Make();
    std::vector<RGUIControl*> model;
    for (int i = 0; i < run.start; ++i) model.push_back(Make());
    ASSERT_EQ(parent.InsertChildren(0, model), run.start);
    // A listed child, or now and then a control that is not one.
    auto anyChild = [&]() -> RGUIControl* {
      if (model.empty() || pick(8) == 0) {
        return pick(2) ? static_cast<RGUIControl*>(&stranger) : Make();
      }
      return model[static_cast<size_t>(pick(model.size()))];
    };
    for (int step = 0; step < run.steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int count = static_cast<int>(model.size());
      int kind = pick(8);
      if (run.most > 0 && count >= run.most && (kind == 0 || kind == 5)) kind = 1 + 5 * pick(2);
      switch (kind) {
        case 0: {
          // New at a place, past the end or -1; an existing child stays put.
          const bool existing = !model.empty() && pick(4) == 0;
          RGUIControl* child = existing ? model[size_t(pick(model.size()))] : Make();
          const int index = pick(3) == 0 ? (pick(2) ? -1 : count + 5) : place(count);
          const auto found = std::find(model.begin(), model.end(), child);
          int expected = static_cast<int>(found - model.begin());
          if (found == model.end()) {
            expected = index < 0 || index > count ? count : index;
            model.insert(model.begin() + expected, child);
          }
          ASSERT_EQ(parent.AddChild(child, index), expected);
          break;
        }
        case 1: {
          RGUIControl* child = anyChild();
          const auto found = std::find(model.begin(), model.end(), child);
          ASSERT_EQ(parent.RemoveChild(child), found != model.end());
          if (found != model.end()) model.erase(found);
          break;
        }
        case 2: {
          RGUIControl* child = anyChild();
          const int to = pick(4) == 0 ? pick(count + 2) - 1 : place(count);
          const auto found = std::find(model.begin(), model.end(), child);
          const int from = static_cast<int>(found - model.begin());
          const bool moves = found != model.end() && to >= 0 && to < count && to != from;
          ASSERT_EQ(parent.MoveChild(child, to), moves);
          if (moves) {
            model.erase(found);
            model.insert(model.begin() + to, child);
          }
          break;
        }
        case 3: {
          const int a = pick(count + 2) - 1;
          const int b = pick(2) ? pick(count + 2) - 1 : place(count);
          parent.SwapChildren(a, b);
          if (a >= 0 && b >= 0 && a < count && b < count) {
            std::swap(model[size_t(a)], model[size_t(b)]);
          }
          break;
        }
        case 4: {
          RGUIControl* child = anyChild();
          const auto found = std::find(model.begin(), model.end(), child);
          const bool swaps = found != model.end() && count >= 2 && found != model.end() - 1;
          ASSERT_EQ(parent.BringChildToFront(child), swaps);
          if (swaps) std::swap(*found, model.back());
          break;
        }
        case 5: {
          // A branch of new controls with a repeat, a child and a null in it.
          std::vector<RGUIControl*> branch;
          for (int i = length(0); i >= 0; --i) branch.push_back(Make());
          std::vector<RGUIControl*> fresh = branch;
          if (pick(2)) branch.push_back(branch.front());
          if (!model.empty() && pick(2)) {
            branch.insert(branch.begin() + pick(branch.size()), model[size_t(pick(model.size()))]);
          }
          if (pick(4) == 0) branch.push_back(nullptr);
          const int index = pick(4) == 0 ? -1 : place(count);
          const int at = index < 0 || index > count ? count : index;
          model.insert(model.begin() + at, fresh.begin(), fresh.end());
          ASSERT_EQ(parent.InsertChildren(index, branch), static_cast<int>(fresh.size()));
          break;
        }
        case 6: {
          // Some children in any order, with a repeat and strangers.
          std::vector<RGUIControl*> branch;
          const int stretch = length(0);
          if (stretch > 12) {
            // A stretch in order, as a branch leaving the canvas.
            const int from = place(count);
            const int to = std::min(count, from + stretch);
            branch.assign(model.begin() + from, model.begin() + to);
          } else {
            for (int i = pick(std::min<size_t>(model.size(), 12) + 1); i > 0; --i) {
              branch.push_back(anyChild());
            }
          }
          if (!branch.empty() && pick(2)) branch.push_back(branch.front());
          branch.push_back(pick(2) ? nullptr : static_cast<RGUIControl*>(&stranger));
          int removed = 0;
          for (RGUIControl* child : branch) {
            const auto found = std::find(model.begin(), model.end(), child);
            if (found == model.end()) continue;
            model.erase(found);
            ++removed;
          }
          ASSERT_EQ(parent.RemoveChildren(branch), removed);
          break;
        }
        default: {
          RGUIControl* child = anyChild();
          const auto found = std::find(model.begin(), model.end(), child);
          ASSERT_EQ(parent.GetChildIndex(child), found == model.end() ? -1 : found - model.begin());
          break;
        }
      }
      for (int i = pick(3); i > 0; --i) {
        RGUIControl* child = anyChild();
        const auto found = std::find(model.begin(), model.end(), child);
        const int expected = found == model.end() ? -1 : static_cast<int>(found - model.begin());
        ASSERT_EQ(parent.GetChildIndex(child), expected);
        ASSERT_EQ(child->GetIndex(), child->parent == &parent ? expected : -1);
      }
      if (pick(16) == 0) {
        ASSERT_EQ(Listed(parent), model);
      } else {
        ASSERT_EQ(parent.childList.Snapshot(), model);
      }
      ASSERT_FALSE(parent.HasChild(&stranger));
      ASSERT_EQ(stranger.GetIndex(), -1);
    }
    Release(parent);
  }
}

// Two equal trees, one edited a child at a time and one a branch at a
// time: the same order, the same attached sets, the same invalidations of
// the parent and the same controls leaving the top layer.
TEST_F(ChildListTest, ABranchInOnePassHasTheEffectsOfOneCallPerChild) {
  std::mt19937 rng(37);
  auto pick = [&](size_t n) { return static_cast<int>(rng() % n); };
  Counted& single = *Make();
  Counted& batched = *Make();
  // Controls come in twins: one for each tree, of the same relationship.
  std::vector<std::pair<RGUIControl*, RGUIControl*>> twins;
  auto ids = [](const RGUIControl& parent) {
    std::vector<int> out;
    for (RGUIControl* child : parent.childList) out.push_back(static_cast<Counted*>(child)->id);
    return out;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int count = single.GetChildCount();
    if (count < 40 || pick(2)) {
      std::vector<RGUIControl*> a;
      std::vector<RGUIControl*> b;
      for (int i = pick(9); i >= 0; --i) {
        Counted* x = Make();
        Counted* y = Make();
        x->id = y->id = static_cast<int>(twins.size());
        y->parentRelationship = x->parentRelationship;
        twins.emplace_back(x, y);
        a.push_back(x);
        b.push_back(y);
      }
      const int at = pick(count + 1);
      for (size_t i = 0; i < a.size(); ++i) single.AddChild(a[i], at + static_cast<int>(i));
      ASSERT_EQ(batched.InsertChildren(at, b), static_cast<int>(b.size()));
    } else {
      // Some listed twins in a random order; a few join the top layer first.
      std::vector<RGUIControl*> a;
      std::vector<RGUIControl*> b;
      for (int i = pick(10); i >= 0; --i) {
        const int index = pick(static_cast<size_t>(count));
        RGUIControl* x = single.GetChild(index);
        RGUIControl* y = batched.GetChild(index);
        if (pick(4) == 0) {
          AddToTopLayer(x);
          AddToTopLayer(y);
        }
        a.push_back(x);
        b.push_back(y);
      }
      ProcessTopLayerQueue();
      for (RGUIControl* x : a) single.RemoveChild(x);
      batched.RemoveChildren(b);
      ProcessTopLayerQueue();
      for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(IsInTopLayer(a[i]), IsInTopLayer(b[i]));
    }
    ASSERT_EQ(ids(single), ids(batched));
    ASSERT_EQ(single.invalidations, batched.invalidations);
    Listed(single);
    Listed(batched);
  }
  EXPECT_EQ(GetTopLayerCount(), 0);
  Release(single);
  Release(batched);
}

// Controls without children (a read's new ones) can only be refused as
// the parent itself; one that has children is still looked for among the
// parent's owners, by a branch and by a single add.
TEST_F(ChildListTest, ControlsWithoutChildrenAreRefusedOnlyAsTheParentItself) {
  Counted& root = *Make();
  Counted* middle = Make();
  root.AddChild(middle);
  Counted* a = Make();
  Counted* b = Make();
  EXPECT_EQ(middle->InsertChildren(0, {a, middle, b}), 2);
  EXPECT_EQ(Listed(*middle), (std::vector<RGUIControl*>{a, b}));
  Counted* c = Make();
  EXPECT_EQ(middle->InsertChildren(0, {c, &root}), 1);
  EXPECT_EQ(Listed(*middle), (std::vector<RGUIControl*>{c, a, b}));
  EXPECT_EQ(a->AddChild(a), -1);
  EXPECT_EQ(a->AddChild(&root), -1);
  EXPECT_EQ(a->AddChild(middle), -1);
  Counted* d = Make();
  EXPECT_EQ(a->AddChild(d), 0);
  EXPECT_EQ(Listed(*a), (std::vector<RGUIControl*>{d}));
  EXPECT_EQ(Listed(root), (std::vector<RGUIControl*>{middle}));
}

TEST_F(ChildListTest, ABranchSkipsWhatOneCallPerChildWouldRefuse) {
  Counted& root = *Make();
  Counted* middle = Make();
  Counted* leaf = Make();
  Counted* first = Make();
  root.AddChild(middle);
  middle->AddChild(leaf);
  middle->AddChild(first);
  Counted* fresh = Make();
  struct Case {
    const char* what;
    std::vector<RGUIControl*> branch;
    int inserted;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"null", {nullptr}, 0},
      {"itself", {middle}, 0},
      {"its owner", {&root}, 0},
      {"a child already", {first}, 0},
      {"a control twice", {fresh, fresh}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RGUIControl*> before = Listed(*middle);
    const int invalidations = middle->invalidations;
    EXPECT_EQ(middle->InsertChildren(0, c.branch), c.inserted);
    EXPECT_EQ(middle->invalidations - invalidations, c.inserted);
    EXPECT_EQ(static_cast<int>(Listed(*middle).size() - before.size()), c.inserted);
  }
  EXPECT_EQ(Listed(*middle), (std::vector<RGUIControl*>{fresh, leaf, first}));
  EXPECT_EQ(middle->RemoveChildren({&root, nullptr, first, first, middle}), 1);
  EXPECT_EQ(Listed(*middle), (std::vector<RGUIControl*>{fresh, leaf}));
  Release(*middle);
  Release(root);
}

// A control added to a second parent without leaving the first is still
// listed there (the tree operations leave the old parent alone) and is
// found by its address; each list keeps its own answer, and renumbering the
// first does not disturb the index the second relies on.
TEST_F(ChildListTest, AControlListedByTwoParentsIsFoundInBoth) {
  Counted& a = *Make();
  Counted& b = *Make();
  std::vector<RGUIControl*> inA;
  for (int i = 0; i < 4; ++i) {
    inA.push_back(Make());
    a.AddChild(inA.back());
  }
  b.AddChild(Make());
  RGUIControl* shared = inA[2];
  EXPECT_EQ(b.AddChild(shared), 1);
  EXPECT_EQ(shared->parent, &b);
  EXPECT_EQ(a.GetChildIndex(shared), 2);
  EXPECT_EQ(a.AddChild(shared, 0), 2);  // still a child there: nothing moves
  EXPECT_TRUE(a.RemoveChild(inA[0]));
  EXPECT_EQ(a.GetChildIndex(shared), 1);
  EXPECT_EQ(b.GetChildIndex(shared), 1);
  EXPECT_EQ(shared->GetIndex(), 1);
  EXPECT_TRUE(a.RemoveChild(shared));
  EXPECT_EQ(a.GetChildIndex(shared), -1);
  EXPECT_EQ(Listed(b).back(), shared);
  EXPECT_EQ(Listed(a), (std::vector<RGUIControl*>{inA[1], inA[3]}));
  Release(a);
  Release(b);
}

// A listed control destroyed without leaving its parent, or after joining
// another parent without leaving the first, is matched by its address and
// never read (AddressSanitizer would report the read), even when an edit
// before it was made while it existed, the later children are looked up
// only after it is gone, and edits after that move it, alone or in a list
// long enough that its entry changes blocks.
TEST_F(ChildListTest, AListedControlThatIsGoneIsFoundByAddressOnly) {
  for (const bool joinsAnother : {false, true}) {
    for (const int crowd : {1, 3 * RChildList::kMostPerBlock}) {
      SCOPED_TRACE(std::string(joinsAnother ? "joined another parent" : "its parent's") +
                   ", crowd " + std::to_string(crowd));
      Counted& parent = *Make();
      Counted& other = *Make();
      RGUIControl* kept = Make();
      // Its memory stays the test's after it is destroyed: a control made
      // later must not take its address and be mistaken for it.
      struct alignas(Counted) Storage {
        unsigned char bytes[sizeof(Counted)];
      };
      auto storage = std::make_unique<Storage>();
      auto* gone = new (storage->bytes) Counted();
      parent.AddChild(gone);
      parent.AddChild(kept);
      if (joinsAnother) other.AddChild(gone);
      RGUIControl* front = Make();
      parent.AddChild(front, 0);
      gone->~Counted();
      EXPECT_EQ(parent.GetChildIndex(kept), 2);
      EXPECT_EQ(parent.GetChildIndex(gone), 1);
      // Edits before and around the entry: it moves up, across the blocks
      // of a crowd that comes and goes, and is swapped.
      std::vector<RGUIControl*> crowdBefore;
      for (int i = 0; i < crowd; ++i) crowdBefore.push_back(Make());
      for (RGUIControl* child : crowdBefore) parent.AddChild(child, 0);
      EXPECT_EQ(parent.GetChildIndex(gone), crowd + 1);
      EXPECT_EQ(parent.RemoveChildren(crowdBefore), crowd);
      parent.SwapChildren(1, 2);
      EXPECT_TRUE(parent.MoveChild(kept, 0));
      EXPECT_TRUE(parent.MoveChild(front, 0));
      EXPECT_EQ(parent.GetChildIndex(gone), 2);
      EXPECT_TRUE(parent.HasChild(gone));
      EXPECT_TRUE(parent.RemoveChild(gone));
      EXPECT_FALSE(parent.HasChild(gone));
      EXPECT_EQ(Listed(parent), (std::vector<RGUIControl*>{front, kept}));
      Release(parent);
      other.childList.Clear();
    }
  }
}

}  // namespace
