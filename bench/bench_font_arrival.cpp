// A font arriving while a generated map is open (1,000, 10,000 and 50,000
// nodes), ten of whose titles were laid out with missing-glyph marks: the
// marked titles look their fonts up again and are laid out again, the rest
// is not touched. Beside it, for comparison, invalidating every control of
// the program, which is what it would take to reach them without the list
// (before any title is laid out again). The titles' marks come from a
// character no font has, so the figures do not depend on the fonts of the
// data folder.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMaps.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RMissingGlyphTexts.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {

constexpr int kMarkedTitles = 10;

RGUITextMultilineContent* TitleContent(RGUIVevoMapNode* node) {
  RGUIControl* title = node->GetNodeTitleControl();
  return title ? static_cast<RGUIEditTextMultiline*>(title)->GetContent() : nullptr;
}

// The map with every title laid out, ten of them with marks.
BenchMaps::Map& MarkedMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    BenchMaps::Build(*slot, count);
    const size_t step = slot->nodes.size() / kMarkedTitles;
    for (int i = 0; i < kMarkedTitles; ++i)
      slot->nodes[i * step]->SetTitleText(u"\u1234\u1235 Marked title", nullptr);
    for (RGUIVevoMapNode* node : slot->nodes) {
      if (RGUITextMultilineContent* content = TitleContent(node)) content->LayoutIfDirty();
    }
  }
  return *slot;
}

void BM_FontArrives(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  BenchMaps::Map& map = MarkedMap(static_cast<int>(state.range(0)));
  size_t marked = 0;
  for (auto _ : state) {
    marked = RMissingGlyphTexts::RelayoutAll();
    const size_t step = map.nodes.size() / kMarkedTitles;
    for (int i = 0; i < kMarkedTitles; ++i) TitleContent(map.nodes[i * step])->LayoutIfDirty();
  }
  state.counters["laid_out_again"] = static_cast<double>(marked);
}
BENCHMARK(BM_FontArrives)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_InvalidateEveryControl(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  MarkedMap(static_cast<int>(state.range(0)));
  for (auto _ : state) InvalidateAllControls();
}
BENCHMARK(BM_InvalidateEveryControl)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
