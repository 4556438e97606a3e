// Palette lookups as a preset rebuild makes them: 1,000 FindColorPalette
// calls by name over the built-in list with no user list (the usual case:
// the user never saved a palette). Each list is read once and kept, and a
// missing user list costs one file query, so the batch should take well
// under 5 ms. Reported per batch; the load average goes beside the figure.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchTitles.h"
#include "styles/RColorSchemaList.h"

namespace {

BenchTitles::PrivateHome& Home() {
  static BenchTitles::PrivateHome* home = new BenchTitles::PrivateHome("bench_styles");
  return *home;
}

void BM_FindColorPalette1000(benchmark::State& state) {
  Home();
  if (!InstallColorSchemaList()) {
    state.SkipWithError("the built-in list could not be installed");
    return;
  }
  // Built-in names, one the user list would be asked for, in a preset
  // rebuild's mix.
  const std::vector<std::u16string> names = {u"rainbow", u"navy", u"beach", u"sandy",
                                             u"peppermint", u"no such palette"};
  size_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      RColorPalette palette;
      found += FindColorPalette(palette, names[static_cast<size_t>(i) % names.size()]) ? 1 : 0;
      benchmark::DoNotOptimize(palette.groups.data());
    }
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindColorPalette1000)->Unit(benchmark::kMillisecond);

}  // namespace
