// One step of the sub-node spacing slider at the root of generated maps of
// 1,000 and 10,000 nodes: the panel sets the root's spacing and lays the
// map out again, then the editor's next frame runs. The steps alternate
// between two values, so every one moves the whole map.
// Goal: under 100 ms at 10,000 nodes.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "gui/widgets/RGUISliderH.h"

namespace {

void BM_SpacingSliderStep(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* root = map.nodes[0];
  RVevoMapEditorFrame::OnFrame(editor);
  auto* panel = new RGUIVevoMapLayoutSchemaSpacingSlideIn(true);
  panel->Open(root, 6066, 6067, nullptr);
  int step = 0;
  for (auto _ : state) {
    panel->GetSlider()->fVal = step++ % 2 == 0 ? 80.0f : 120.0f;
    panel->OnCommand(RGUIVevoMapLayoutSchemaSpacingSlideIn::kSliderId, panel->GetSlider(),
                     nullptr, nullptr);
    RVevoMapEditorFrame::OnFrame(editor);
  }
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
  panel->HideSlideIn();
  panel->DeleteLater();
  BenchMaps::DrainDeletions();
}
BENCHMARK(BM_SpacingSliderStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
