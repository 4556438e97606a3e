// Node geometry over whole maps: the per-frame step of every node when
// nothing is pending (each frame pays it), every node's update (a map just
// read pays it once) and every node's content layout; and the update of a
// 100,000-deep chain, which must stay linear in its length.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::SetUpOnce;

void Settle(BenchMaps::Map& map) {
  for (RGUIVevoMapNode* node : map.nodes) node->LayoutContent(false, false);
  for (int frame = 0; frame < 3; ++frame) {
    for (RGUIVevoMapNode* node : map.nodes) node->Tick();
  }
}

void BM_TickIdle(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  Settle(map);
  for (auto _ : state) {
    for (RGUIVevoMapNode* node : map.nodes) benchmark::DoNotOptimize(node->Tick());
  }
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(map.nodes.size()) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickIdle)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_UpdateAll(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (RGUIVevoMapNode* node : map.nodes) node->Update();
  }
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(map.nodes.size()) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateAll)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_LayoutContentAll(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (RGUIVevoMapNode* node : map.nodes) node->LayoutContent(false, false);
  }
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(map.nodes.size()) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutContentAll)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Sub-nodes first, as the canvas ticks them: the depth of each is counted
// up its chain.
void BM_UpdateChain(benchmark::State& state) {
  SetUpOnce();
  static BenchMaps::Map* chains[2] = {nullptr, nullptr};
  const int count = static_cast<int>(state.range(0));
  BenchMaps::Map*& map = chains[count > 50000 ? 1 : 0];
  if (!map) {
    map = new BenchMaps::Map();
    BenchMaps::BuildChain(*map, count);
  }
  for (auto _ : state) {
    for (auto it = map->nodes.rbegin(); it != map->nodes.rend(); ++it) (*it)->Update();
  }
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(count) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateChain)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
