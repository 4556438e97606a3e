// The colour schema slide-in at the root of generated maps of 1,000 and
// 10,000 nodes: open, one palette choice (previewed on the whole map) and
// OK, which records the undo step and rebuilds the editor's colour
// presets; then the undo and the redo of that step. Goal at 10,000 nodes:
// under 150 ms each. Runs with its own HOME for the palette list.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorSchemaSlideIn.h"
#include "styles/RStylesSetup.h"
#include "vevomap/document/RUndoRecordDisposer.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {

BenchTitles::PrivateHome& Home() {
  static BenchTitles::PrivateHome* home = new BenchTitles::PrivateHome("bench_color_schema");
  return *home;
}

RGUIColorSchemaSlideIn& Panel() {
  // Kept to the end of the process, like the maps.
  static RGUIColorSchemaSlideIn* panel = new RGUIColorSchemaSlideIn(true);
  return *panel;
}

bool Prepare(benchmark::State& state) {
  Home();
  BenchMaps::SetUpOnce();
  static const bool installed = [] {
    InstallStyles();
    return InstallColorSchemaList();
  }();
  if (!installed) state.SkipWithError("the built-in list could not be installed");
  return installed;
}

// Open, choose palette index, OK.
void Commit(RGUIVevoMapNode* root, int palette) {
  RGUIColorSchemaSlideIn& panel = Panel();
  panel.OpenFor(root, 0, 0, nullptr, 0);
  panel.SelectBuiltInPalette(palette);
  panel.EndEditing(true);
}

void BM_ColorSchemaChoiceAndOk(benchmark::State& state) {
  if (!Prepare(state)) return;
  BenchMaps::Map& map = BenchMaps::CachedMap(static_cast<int>(state.range(0)));
  map.editor->Enable();
  RGUIVevoMapNode* root = map.nodes[0];
  int palette = 0;
  for (auto _ : state) {
    Commit(root, palette);
    palette = 1 - palette;
    state.PauseTiming();
    map.editor->Clear();
    // The dropped records are freed while the user is idle, not during the
    // next edit.
    RUndoRecordDisposer::Flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColorSchemaChoiceAndOk)->Arg(1000)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond);

// undo true: the undo is timed, the redo puts the step back untimed; and
// the other way round.
void UndoOrRedo(benchmark::State& state, bool undo) {
  if (!Prepare(state)) return;
  BenchMaps::Map& map = BenchMaps::CachedMap(static_cast<int>(state.range(0)));
  map.editor->Enable();
  map.editor->Clear();
  RUndoRecordDisposer::Flush();
  Commit(map.nodes[0], undo ? 2 : 3);
  if (!undo) map.editor->Undo();
  for (auto _ : state) {
    if (undo ? !map.editor->Undo() : !map.editor->Redo()) {
      state.SkipWithError("no step");
      break;
    }
    state.PauseTiming();
    if (undo)
      map.editor->Redo();
    else
      map.editor->Undo();
    state.ResumeTiming();
  }
  map.editor->Clear();
}

void BM_ColorSchemaUndo(benchmark::State& state) { UndoOrRedo(state, true); }
void BM_ColorSchemaRedo(benchmark::State& state) { UndoOrRedo(state, false); }
BENCHMARK(BM_ColorSchemaUndo)->Arg(1000)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorSchemaRedo)->Arg(1000)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace


namespace {

// The parts of one commit at the root, each alone: the branch's snapshot
// with text colours, its restore, and the forced schema application.
void BM_ColorSchemaParts(benchmark::State& state) {
  if (!Prepare(state)) return;
  BenchMaps::Map& map = BenchMaps::CachedMap(10000);
  RGUIVevoMapNode* root = map.nodes[0];
  const int part = static_cast<int>(state.range(0));
  std::unique_ptr<RXMLTag> snapshot(RGUIVevoMapNode::StoreColorSnapshot(root, true, false, true));
  RColorSchema schema = RColorSchema::ConstructRainbow();
  for (auto _ : state) {
    if (part == 0) {
      delete RGUIVevoMapNode::StoreColorSnapshot(root, true, false, true);
    } else if (part == 1) {
      RGUIVevoMapNode::RestoreColorSnapshot(root, snapshot.get(), false);
    } else {
      const RVevoMapEditorUi::Table& ui = RVevoMapEditorUi::Get();
      ui.applyColorSchemaWithFlags(root, schema, true, false, false, false);
    }
  }
}
BENCHMARK(BM_ColorSchemaParts)->Arg(0)->Arg(1)->Arg(2)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
