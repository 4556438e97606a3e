// IsControlAlive on control trees of growing size: every posted command and
// late callback asks it, so a check must stay cheap and must not grow with
// the number of controls. Pointers checked: live controls, controls queued
// for deletion and the addresses of destroyed controls.
//
// Child list edits among 1,000, 10,000 and 100,000 children (a map canvas):
// one child inserted at index 0 and removed again, and a branch of 1,000
// children taken out of the middle and put back, one child at a time or in
// one pass. An edit costs the moved pointers and the renumbered children.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"

namespace {

class BenchControl : public RGUIControl {
 public:
  BenchControl() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override {}
};

enum Kind { kLive = 0, kPending = 1, kDead = 2 };

// A tree of `count` controls (ten children per control), a tenth of them
// queued for deletion, and as many destroyed controls' addresses.
struct Trees {
  explicit Trees(int count) {
    ClearGuiRegistriesAtStart();
    std::vector<RGUIControl*> tree;
    tree.reserve(static_cast<size_t>(count));
    tree.push_back(new BenchControl());
    for (int i = 1; i < count; ++i) {
      RGUIControl* control = new BenchControl();
      tree[static_cast<size_t>(i - 1) / 10]->AddChild(control);
      tree.push_back(control);
    }
    root = tree.front();
    std::vector<RGUIControl*> doomed;
    for (int i = 0; i < count / 10; ++i) doomed.push_back(new BenchControl());
    for (RGUIControl* control : doomed) {
      dead.push_back(control);
      delete control;
    }
    for (size_t i = 1; i < tree.size(); ++i) {
      if (i % 10 == 3) {
        tree[i]->DeleteLater();
        pending.push_back(tree[i]);
      } else {
        live.push_back(tree[i]);
      }
    }
    // Visited in a scattered order, as callbacks arrive.
    std::mt19937 random(11);
    for (auto* list : {&live, &pending, &dead}) std::shuffle(list->begin(), list->end(), random);
  }
  ~Trees() {
    root->DeleteLater();
    DeleteQueuedControls();
    ClearGuiRegistriesAtStart();
  }
  const std::vector<const RGUIControl*>& Of(Kind kind) const {
    return kind == kLive ? live : kind == kPending ? pending : dead;
  }
  RGUIControl* root = nullptr;
  std::vector<const RGUIControl*> live;
  std::vector<const RGUIControl*> pending;
  std::vector<const RGUIControl*> dead;
};

void BM_IsControlAlive(benchmark::State& state) {
  const Trees trees(static_cast<int>(state.range(0)));
  const Kind kind = static_cast<Kind>(state.range(1));
  const std::vector<const RGUIControl*>& pointers = trees.Of(kind);
  const bool expected = kind == kLive;
  size_t next = 0;
  int64_t wrong = 0;
  for (auto _ : state) {
    const bool alive = IsControlAlive(pointers[next], kAnyControlType);
    wrong += alive != expected;
    if (++next == pointers.size()) next = 0;
  }
  if (wrong != 0) state.SkipWithError("a pointer was judged wrongly");
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(kind == kLive ? "live" : kind == kPending ? "pending" : "dead");
}
BENCHMARK(BM_IsControlAlive)
    ->ArgsProduct({{1000, 10000, 100000}, {kLive, kPending, kDead}})
    ->ArgNames({"controls", "kind"});

// A parent with `count` children, and one more control to insert.
struct Canvas {
  explicit Canvas(int count) {
    ClearGuiRegistriesAtStart();
    parent = new BenchControl();
    for (int i = 0; i < count; ++i) parent->AddChild(new BenchControl());
    extra = new BenchControl();
  }
  ~Canvas() {
    parent->DeleteLater();
    extra->DeleteLater();
    DeleteQueuedControls();
    ClearGuiRegistriesAtStart();
  }
  RGUIControl* parent = nullptr;
  RGUIControl* extra = nullptr;
};

void BM_InsertRemoveAtFront(benchmark::State& state) {
  Canvas canvas(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    canvas.parent->AddChild(canvas.extra, 0);
    canvas.parent->RemoveChild(canvas.extra);
  }
  if (canvas.parent->GetChildCount() != state.range(0)) state.SkipWithError("lost a child");
}
BENCHMARK(BM_InsertRemoveAtFront)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("children")
    ->Unit(benchmark::kMicrosecond);

// 1,000 children from the middle out and back at the same place.
void BM_BranchOutAndBack(benchmark::State& state) {
  Canvas canvas(static_cast<int>(state.range(0)));
  const bool onePass = state.range(1) != 0;
  RGUIControl* parent = canvas.parent;
  const int at = parent->GetChildCount() / 2 - 500;
  std::vector<RGUIControl*> branch;
  for (int i = 0; i < 1000; ++i) branch.push_back(parent->GetChild(at + i));
  for (auto _ : state) {
    if (onePass) {
      parent->RemoveChildren(branch);
      parent->InsertChildren(at, branch);
    } else {
      for (RGUIControl* child : branch) parent->RemoveChild(child);
      for (int i = 0; i < 1000; ++i) parent->AddChild(branch[static_cast<size_t>(i)], at + i);
    }
  }
  if (parent->GetChild(at) != branch.front()) state.SkipWithError("the branch moved");
  state.SetLabel(onePass ? "one pass" : "per child");
}
BENCHMARK(BM_BranchOutAndBack)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"children", "onepass"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
