// A font arriving while a generated map is open (1,000, 10,000 and 50,000
// nodes), some of whose titles were laid out with missing-glyph marks: the
// marked titles look their fonts up again and are laid out again, the rest
// is not touched, so the cost follows the marked titles (10, 100 and 1,000
// of them on the largest map), not the map. Beside it, for comparison,
// invalidating every control of the program, which is what it would take
// to reach them without the list (before any title is laid out again).
// The titles' marks come from a character no font has, so the figures do
// not depend on the fonts of the data folder. One map is alive at a time:
// the list and the registries hold only that map's titles and controls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchMaps.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RMissingGlyphTexts.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {

RGUITextMultilineContent* TitleContent(RGUIVevoMapNode* node) {
  RGUIControl* title = node->GetNodeTitleControl();
  return title ? static_cast<RGUIEditTextMultiline*>(title)->GetContent() : nullptr;
}

struct MarkedMap {
  BenchMaps::Map map;
  std::vector<RGUITextMultilineContent*> marked;
};

// The map with every title laid out, `marks` of them spread over it with
// marks; the map of the previous call goes first.
MarkedMap& Marked(int count, int marks) {
  static std::unique_ptr<MarkedMap> current;
  static int currentCount = 0;
  static int currentMarks = 0;
  if (current && currentCount == count && currentMarks == marks) return *current;
  current.reset();
  BenchMaps::DrainDeletions();
  current = std::make_unique<MarkedMap>();
  currentCount = count;
  currentMarks = marks;
  BenchMaps::Build(current->map, count);
  const std::vector<RGUIVevoMapNode*>& nodes = current->map.nodes;
  const size_t step = nodes.size() / static_cast<size_t>(marks);
  for (int i = 0; i < marks; ++i)
    nodes[i * step]->SetTitleText(u"\u1234\u1235 Marked title", nullptr);
  for (RGUIVevoMapNode* node : nodes) {
    if (RGUITextMultilineContent* content = TitleContent(node)) content->LayoutIfDirty();
  }
  for (int i = 0; i < marks; ++i) current->marked.push_back(TitleContent(nodes[i * step]));
  return *current;
}

void BM_FontArrives(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  MarkedMap& map = Marked(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t again = 0;
  for (auto _ : state) {
    again = RMissingGlyphTexts::RelayoutAll();
    for (RGUITextMultilineContent* content : map.marked) content->LayoutIfDirty();
  }
  state.counters["laid_out_again"] = static_cast<double>(again);
}
BENCHMARK(BM_FontArrives)
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({50000, 10})
    ->Args({50000, 100})
    ->Args({50000, 1000})
    ->Unit(benchmark::kMicrosecond);

void BM_InvalidateEveryControl(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  Marked(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) InvalidateAllControls();
  state.counters["controls"] = static_cast<double>(GetLiveControlCount());
}
BENCHMARK(BM_InvalidateEveryControl)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
