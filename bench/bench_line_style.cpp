// One line's style changed through the line style panel of an interactive
// editor on the generated maps: the panel opened for a line of the root,
// its width changed, Done, then the step undone and redone. An edit costs
// what it changes: the 10,000-node figure should stay within 1.5 times the
// 1,000-node one (the "ratio" counter of the larger map).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "BenchMaps.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUISliderH.h"
#include "styles/RGUILineStyleSlideIn.h"

namespace {

struct Setup {
  BenchMaps::Map map;
  RGUILineStyleSlideIn* panel = nullptr;
  RGUIVevoMapConnection* line = nullptr;
};

Setup& Prepared(int count) {
  static auto& setups = *new std::map<int, std::unique_ptr<Setup>>();
  auto& slot = setups[count];
  if (slot) return *slot;
  BenchMaps::SetUpOnce();
  slot = std::make_unique<Setup>();
  BenchMaps::Build(slot->map, count, true, 1, true);
  RGUIVevoMapEditor* editor = slot->map.editor;
  editor->Enable();
  slot->panel = dynamic_cast<RGUILineStyleSlideIn*>(editor->pLineStyleSlideIn);
  RGUIVevoMapNode* root = slot->map.nodes[0];
  slot->line = root->connections.begin()->second;
  return *slot;
}

void BM_OneLineStyleChange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Setup& s = Prepared(count);
  RGUIVevoMapEditor* editor = s.map.editor;
  if (!s.panel || !s.line) {
    state.SkipWithError("no panel or line");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    s.panel->OpenFor(s.line, 6071, 6072, editor, 3007);
    s.panel->GetWidthSlider()->fVal = static_cast<float>(5 + (++step % 2));
    s.panel->OnCommand(RGUILineStyleSlideIn::kWidthId, s.panel->GetWidthSlider(), nullptr,
                       nullptr);
    s.panel->EndEditing(true);
    editor->Undo();
    editor->Redo();
    RInput::DeliverQueuedMessages();
  }
  editor->Clear();
}

// The figures per size, and the ratio of the larger to the smaller.
void BM_Ratio(benchmark::State& state) {
  auto run = [](int count, int rounds) {
    Setup& s = Prepared(count);
    RGUIVevoMapEditor* editor = s.map.editor;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      s.panel->OpenFor(s.line, 6071, 6072, editor, 3007);
      s.panel->GetWidthSlider()->fVal = static_cast<float>(5 + (i % 2));
      s.panel->OnCommand(RGUILineStyleSlideIn::kWidthId, s.panel->GetWidthSlider(), nullptr,
                         nullptr);
      s.panel->EndEditing(true);
      editor->Undo();
      editor->Redo();
      RInput::DeliverQueuedMessages();
    }
    editor->Clear();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
               .count() /
           rounds;
  };
  double small = 0, large = 0;
  for (auto _ : state) {
    small = run(1000, 200);
    large = run(10000, 200);
  }
  state.counters["us_1000"] = small;
  state.counters["us_10000"] = large;
  state.counters["ratio"] = small > 0 ? large / small : 0;
}

}  // namespace

BENCHMARK(BM_OneLineStyleChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond);
