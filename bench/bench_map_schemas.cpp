// Colour schema application over generated maps of 1,000, 10,000 and
// 50,000 nodes: the rainbow palette by branch from the root, forced, as a
// new palette from the colour schema panel applies it (every node, line
// and title reached). Reports time per node and the heap the schemas keep
// per node after the first application (leaves keep their copy of the
// groups). Runs with its own HOME for the palette list.
#include <benchmark/benchmark.h>

#include <map>

#include "BenchMaps.h"
#include "styles/RColorSchemaList.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"

namespace {

BenchTitles::PrivateHome& Home() {
  static BenchTitles::PrivateHome* home = new BenchTitles::PrivateHome("bench_map_schemas");
  return *home;
}

void BM_ApplyColorSchema(benchmark::State& state) {
  Home();
  BenchMaps::SetUpOnce();
  if (!InstallColorSchemaList()) {
    state.SkipWithError("the built-in list could not be installed");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  RColorSchema schema = RColorSchema::ConstructRainbow();
  if (schema.groups.empty()) {
    state.SkipWithError("no rainbow palette");
    return;
  }
  RGUIVevoMapNode* root = map.nodes[0];
  // The map is kept between runs: only its first application adds heap.
  static std::map<int, double> firstHeap;
  if (!firstHeap.count(count)) {
    const size_t before = BenchMaps::HeapInUse();
    RVevoMapColorSchemas::ApplyColorSchema(root, schema, true, false, false, false);
    const size_t after = BenchMaps::HeapInUse();
    firstHeap[count] = after > before ? static_cast<double>(after - before) / count : 0.0;
  }
  for (auto _ : state) {
    RVevoMapColorSchemas::ApplyColorSchema(root, schema, true, false, false, false);
  }
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
  state.counters["schema_heap_B_per_node"] = firstHeap[count];
}
BENCHMARK(BM_ApplyColorSchema)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
