// A theme's level style forced over a whole generated map of 1,000, 10,000
// and 50,000 nodes, as switching the theme applies it: themes 10 (level
// colours, shapes, line lists) and 24 (no line widths: the lines taper by
// the levels below each node). Reports time per node.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "styles/RThemeLevelStyle.h"
#include "styles/RThemeTables.h"

namespace {

void BM_ApplyThemeLevelStyleForced(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const int theme = static_cast<int>(state.range(1));
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  map.editor->mapTheme = theme;
  map.editor->themeStyle = FindThemeStyle(theme);
  RGUIVevoMapNode* root = map.nodes[0];
  for (auto _ : state) {
    RThemeLevelStyle::ApplyThemeLevelStyle(root, -1, true, true);
  }
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApplyThemeLevelStyleForced)
    ->ArgsProduct({{1000, 10000, 50000}, {10, 24}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
