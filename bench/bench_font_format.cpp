// The font format panel on generated maps of an interactive editor.
// - BM_BoldTopLevelTitle: open on the root's title, bold, Done, undo and
//   redo. One text's edit should cost what it changes: under 20 ms, and
//   within 1.5x between the 1,000- and 10,000-node maps.
// - BM_BoldSubnodesOfRoot: open on the root's title, "Apply to Subnodes",
//   bold, Done (the step undone outside the timing): the whole map's
//   titles change and are recorded; under 150 ms on 10,000 nodes. The
//   step undone before is dropped by the Done; its records are freed off
//   the edit's thread.
// Text layout made cheaper per title (render/RTextLayout*, see
// bench_text_controls.cpp): "Apply to Subnodes" on 10,000 nodes, one pass
// counted by callgrind (--toggle-collect on the panel's OpenFor and
// OnCommand), 933 -> 683 million instructions, its titles' relayout 723 ->
// 472 million; CPU medians of five interleaved runs at load 40 to 48:
// 196 -> 186 ms.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchMaps.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "vevomap/document/RUndoRecordDisposer.h"

namespace {

struct Setup {
  BenchMaps::Map map;
  RGUIFontFormatSlideIn* panel = nullptr;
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
  slot->panel = dynamic_cast<RGUIFontFormatSlideIn*>(editor->pFontFormatSlideIn);
  if (!slot->panel) {
    slot->panel = new RGUIFontFormatSlideIn(true);
    slot->panel->parentRelationship = 1;
    editor->AddChild(slot->panel);
  }
  return *slot;
}

void Bold(RGUIFontFormatSlideIn* panel) {
  RGUIButton* bold = panel->GetStyleBar()->GetButton(0);
  bold->SetToggled(!bold->bToggled);
  panel->OnCommand(401, bold, nullptr, nullptr);
}

void BM_BoldTopLevelTitle(benchmark::State& state) {
  Setup& s = Prepared(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = s.map.editor;
  RGUIControl* title = s.map.nodes[0]->GetNodeTitleControl();
  for (auto _ : state) {
    s.panel->OpenFor(editor, title, 4047, 0, editor, nullptr, 1, 7052);
    Bold(s.panel);
    s.panel->OnCommand(501, nullptr, nullptr, nullptr);
    editor->Undo();
    editor->Redo();
  }
  state.counters["steps"] = editor->GetCount();
}
BENCHMARK(BM_BoldTopLevelTitle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BoldSubnodesOfRoot(benchmark::State& state) {
  Setup& s = Prepared(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = s.map.editor;
  RGUIControl* title = s.map.nodes[0]->GetNodeTitleControl();
  for (auto _ : state) {
    s.panel->OpenFor(editor, title, 4047, 0, editor, nullptr, 1, 7052);
    s.panel->OnCommand(507, nullptr, nullptr, nullptr);
    Bold(s.panel);
    s.panel->OnCommand(501, nullptr, nullptr, nullptr);
    state.PauseTiming();
    editor->Undo();
    // The step a Done drops is freed while the user is idle, not during
    // the next edit.
    RUndoRecordDisposer::Flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BoldSubnodesOfRoot)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
