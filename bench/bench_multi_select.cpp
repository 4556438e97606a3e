// Multi-select editing's bulk delete on a generated map of an interactive
// editor: 1,000 collected leaves, spread over the whole map, deleted as one
// undo step, and that step undone. Each phase is timed alone; the goal is
// under 300 ms for each on the 10,000-node map, and a deletion should cost
// what it removes, not the map's size.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMaps.h"
#include "gui/core/RGUIPanel.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"

namespace {

constexpr int kCollected = 1000;

struct Setup {
  BenchMaps::Map map;
  std::vector<RGUIVevoMapNode*> leaves;
};

// The map with its history on, in multi-select editing, and the leaves to
// collect (evenly spread over the creation order).
Setup& Prepared(int count) {
  static auto& setups = *new std::map<int, std::unique_ptr<Setup>>();
  auto& slot = setups[count];
  if (slot) return *slot;
  BenchMaps::SetUpOnce();
  slot = std::make_unique<Setup>();
  BenchMaps::Build(slot->map, count, true, 1, true);
  RGUIVevoMapEditor* editor = slot->map.editor;
  editor->Enable();
  RVevoMapMultiSelect::EnterMultiSelectEditing(editor);
  std::vector<RGUIVevoMapNode*> all;
  for (RGUIVevoMapNode* node : slot->map.nodes)
    if (node->GetSubNodeCount() == 0 && node->GetParentNode()) all.push_back(node);
  const size_t step = std::max<size_t>(1, all.size() / kCollected);
  for (size_t i = 0; i < all.size() && slot->leaves.size() < size_t(kCollected); i += step)
    slot->leaves.push_back(all[i]);
  return *slot;
}

// The leaves as taps collect them (the marks are left out: they are not
// what the deletion costs).
void Collect(Setup& s) {
  for (RGUIVevoMapNode* leaf : s.leaves) {
    s.map.editor->multiSelection.insert(leaf);
  }
}

void BM_DeleteMultiSelected(benchmark::State& state) {
  Setup& s = Prepared(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = s.map.editor;
  int deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Collect(s);
    state.ResumeTiming();
    deleted = RVevoMapMultiSelect::DeleteMultiSelected(editor);
    state.PauseTiming();
    editor->Undo();
    BenchMaps::DrainDeletions();
    state.ResumeTiming();
  }
  state.counters["deleted"] = deleted;
  state.counters["mode"] = editor->bBulkEditMode;
  state.counters["collected"] = static_cast<double>(s.leaves.size());
}
BENCHMARK(BM_DeleteMultiSelected)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_UndoMultiSelectDelete(benchmark::State& state) {
  Setup& s = Prepared(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = s.map.editor;
  for (auto _ : state) {
    state.PauseTiming();
    Collect(s);
    RVevoMapMultiSelect::DeleteMultiSelected(editor);
    BenchMaps::DrainDeletions();
    state.ResumeTiming();
    editor->Undo();
  }
  state.counters["restored"] = static_cast<double>(s.leaves.size());
  for (RGUIVevoMapNode* leaf : s.leaves)
    if (!editor->GetCanvas()->HasChild(leaf)) {
      state.SkipWithError("a leaf did not come back");
      break;
    }
}
BENCHMARK(BM_UndoMultiSelectDelete)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
