// A new sub-node's place under the root of a generated map whose nodes
// cover the whole area around the root, so that every candidate is blocked
// (the worst case: 64 candidates against every node), and the shape
// outlines of every node built again, with the heap the sprites cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

#include "BenchMaps.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::SetUpOnce;

constexpr float kNodeW = 160;
constexpr float kNodeH = 60;

// Every node on a square grid centred on the root, cells just apart.
void SpreadOnGrid(BenchMaps::Map& map) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(map.nodes.size()))));
  for (size_t i = 0; i < map.nodes.size(); ++i) {
    // The root takes the middle cell.
    const size_t cell = (i + map.nodes.size() / 2) % map.nodes.size();
    const float col = static_cast<float>(static_cast<int>(cell) % side - side / 2);
    const float row = static_cast<float>(static_cast<int>(cell) / side - side / 2);
    map.nodes[i]->SetSize(kNodeW, kNodeH);
    map.nodes[i]->SetPosition(col * (kNodeW + 20), row * (kNodeH + 20));
  }
}

void BM_PlaceNewSubNodeUnderRoot(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  SpreadOnGrid(map);
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* root = map.nodes[0];
  RGUIVevoMapNode* node = editor->AddNode(root, new RGUIVevoMapNode(true), true, false, -1);
  node->SetSize(kNodeW, kNodeH);
  for (auto _ : state) {
    node->SetPosition(root->iRelativeX, root->iRelativeY);
    RVevoMapNodeShapes::PlaceNewSubNode(editor, root, node);
    benchmark::DoNotOptimize(node->RawTargetX());
  }
  editor->DeleteNode(node);
  BenchMaps::DrainDeletions();
}
BENCHMARK(BM_PlaceNewSubNodeUnderRoot)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

void BM_BuildShapeGeometryEveryNode(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  SpreadOnGrid(map);
  // The sprites are made by the first build of a map; later runs reuse them.
  static std::map<int, double> spriteBytes;
  if (!spriteBytes.count(static_cast<int>(state.range(0)))) {
    const size_t heapBefore = BenchMaps::HeapInUse();
    for (RGUIVevoMapNode* node : map.nodes) {
      node->bNeedsRebuild = true;
      RVevoMapNodeShapes::BuildShapeGeometry(node);
    }
    const size_t heapAfter = BenchMaps::HeapInUse();
    spriteBytes[static_cast<int>(state.range(0))] =
        static_cast<double>(heapAfter > heapBefore ? heapAfter - heapBefore : 0) /
        static_cast<double>(map.nodes.size());
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (RGUIVevoMapNode* node : map.nodes) node->bNeedsRebuild = true;
    state.ResumeTiming();
    for (RGUIVevoMapNode* node : map.nodes) RVevoMapNodeShapes::BuildShapeGeometry(node);
  }
  const double count = static_cast<double>(map.nodes.size());
  state.counters["us_per_node"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["sprite_bytes_per_node"] = spriteBytes[static_cast<int>(state.range(0))];
}
BENCHMARK(BM_BuildShapeGeometryEveryNode)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
