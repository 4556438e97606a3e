// The sub-node layout of generated maps (every node a curved tree going
// left and right from the root, no animation): the whole layout from
// scratch, the relayout after one change (a leaf grows, a sub-node is
// added, a branch collapses) with the nodes it measured and placed, and the
// 100,000-deep chain.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMaps.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

using BenchMaps::SetUpOnce;

void ForgetLayout(const std::vector<RGUIVevoMapNode*>& nodes) {
  for (RGUIVevoMapNode* n : nodes) {
    n->bMeasureValid = false;
    n->bLayoutSizeCached = false;
    n->bArrangePending = true;
  }
}

// One laid-out map per size, kept for the process.
BenchMaps::Map& LaidOutMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    BenchMaps::Build(*slot, count);
    RVevoMapLayout::SetSubNodeLayout(slot->nodes[0], 1, 6, true, false);
  }
  return *slot;
}

void Report(benchmark::State& state, const RVevoMapLayout::PassCounts& counts, int64_t runs) {
  state.counters["measured"] = static_cast<double>(counts.measured) / static_cast<double>(runs);
  state.counters["arranged"] = static_cast<double>(counts.arranged) / static_cast<double>(runs);
}

void BM_WholeLayout(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = LaidOutMap(static_cast<int>(state.range(0)));
  RVevoMapLayout::ResetPassCounts();
  for (auto _ : state) {
    ForgetLayout(map.nodes);
    RVevoMapLayout::RelayoutFromTop(map.nodes[0]);
  }
  Report(state, RVevoMapLayout::GetPassCounts(), state.iterations());
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(map.nodes.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeLayout)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A leaf's title grows a line and shrinks back, one relayout each.
void BM_RelayoutLeafGrows(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = LaidOutMap(static_cast<int>(state.range(0)));
  RGUIVevoMapNode* leaf = map.nodes[map.nodes.size() / 2 + 1];
  while (leaf->GetSubNodeCount() > 0) leaf = leaf->GetSubNode(0);
  const float width = leaf->iWidth;
  const float height = leaf->iHeight;
  RVevoMapLayout::RelayoutFromTop(leaf);
  RVevoMapLayout::ResetPassCounts();
  bool taller = true;
  for (auto _ : state) {
    leaf->SetSize(width, taller ? height + 30 : height);
    taller = !taller;
    RVevoMapLayout::RelayoutFromTop(leaf);
  }
  Report(state, RVevoMapLayout::GetPassCounts(), state.iterations());
  leaf->SetSize(width, height);
  RVevoMapLayout::RelayoutFromTop(leaf);
}
BENCHMARK(BM_RelayoutLeafGrows)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A sub-node is added under a middle node and laid out; it leaves again
// untimed.
void BM_RelayoutSubNodeAdded(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = LaidOutMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* parent = map.nodes[map.nodes.size() / 3];
  RVevoMapLayout::ResetPassCounts();
  RVevoMapLayout::PassCounts counted;
  for (auto _ : state) {
    RGUIVevoMapNode* added = editor->CreateSubNode(parent, u"", parent->eSubNodeLayout,
                                                   parent->eSubNodeLayoutDirection, true, -1);
    RVevoMapLayout::RelayoutFromTop(added);
    state.PauseTiming();
    const RVevoMapLayout::PassCounts now = RVevoMapLayout::GetPassCounts();
    counted.measured += now.measured;
    counted.arranged += now.arranged;
    editor->DeleteNode(added);
    BenchMaps::DrainDeletions();
    RVevoMapLayout::ResetPassCounts();
    state.ResumeTiming();
  }
  Report(state, counted, state.iterations());
}
BENCHMARK(BM_RelayoutSubNodeAdded)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// A branch of 20 to 200 nodes collapses and the map is laid out; it
// expands again untimed.
void BM_RelayoutBranchCollapsed(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = LaidOutMap(static_cast<int>(state.range(0)));
  RGUIVevoMapNode* branch = BenchMaps::FindBranch(map, 20, 200);
  RVevoMapLayout::ResetPassCounts();
  RVevoMapLayout::PassCounts counted;
  for (auto _ : state) {
    RVevoMapLayout::Collapse(branch);
    RVevoMapLayout::RelayoutFromTop(branch);
    state.PauseTiming();
    const RVevoMapLayout::PassCounts now = RVevoMapLayout::GetPassCounts();
    counted.measured += now.measured;
    counted.arranged += now.arranged;
    RVevoMapLayout::Expand(branch, true);
    RVevoMapLayout::RelayoutFromTop(branch);
    RVevoMapLayout::ResetPassCounts();
    state.ResumeTiming();
  }
  Report(state, counted, state.iterations());
}
BENCHMARK(BM_RelayoutBranchCollapsed)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// The whole layout of a chain, every node the one sub-node of the one
// before.
void BM_ChainLayout(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map map;
  BenchMaps::BuildChain(map, static_cast<int>(state.range(0)));
  RVevoMapLayout::SetSubNodeLayout(map.nodes[0], 1, 4, true, false);
  for (auto _ : state) {
    ForgetLayout(map.nodes);
    RVevoMapLayout::RelayoutFromTop(map.nodes.back());
  }
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(map.nodes.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainLayout)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
