// Image views constructed and destroyed by the thousand, as a map with
// thousands of pictures opens and closes: every view enters the process-
// wide list of image views when made and leaves it when destroyed, so the
// cost per view must stay flat from 1,000 to 10,000 views. The views show
// an embedded picture (no file, no job). Destruction runs in the order of
// making (the map's order) and in reverse.
#include <benchmark/benchmark.h>

#include <vector>

#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RAnimation.h"

namespace {

void EnsureAssets() {
  static const bool ready = [] {
    ClearGuiRegistriesAtStart();
    return RAnimation::EnumerateAnimations(u"");
  }();
  (void)ready;
}

void MakeAndDestroy(benchmark::State& state, bool reverse) {
  EnsureAssets();
  const int count = static_cast<int>(state.range(0));
  std::vector<RGUIImageView*> views(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      views[i] = new RGUIImageView(true);
      views[i]->SetResourceImage(u"Icons/Simple/64x64/Pencil1");
    }
    if (reverse) {
      for (int i = count - 1; i >= 0; --i) delete views[i];
    } else {
      for (int i = 0; i < count; ++i) delete views[i];
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_view"] = benchmark::Counter(
      static_cast<double>(state.iterations() * count),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ImageViewsInOrder(benchmark::State& state) { MakeAndDestroy(state, false); }
void BM_ImageViewsReverse(benchmark::State& state) { MakeAndDestroy(state, true); }

}  // namespace

BENCHMARK(BM_ImageViewsInOrder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageViewsReverse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
