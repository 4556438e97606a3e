// Previewing a theme from the theme list on generated maps of 1,000,
// 10,000 and 50,000 nodes: one pick restores the map as it was when the
// list opened (every node's layout, colours, frame, shape and fonts) and
// applies the next theme (its layout, palette rules and level styles),
// then the editor's next frame runs the requested relayout. The picks
// alternate between two layout themes, so every one changes the whole map.
// Goal: under 250 ms at 10,000 nodes, growing linearly with the map.
// Reports time per node and the heap the list's snapshot of the map takes
// per node. Runs with its own HOME for the palette list.
// Text layout made cheaper per title (render/RTextLayout*, see
// bench_text_controls.cpp), 10,000 nodes, the four picks and five frames
// counted by callgrind (--toggle-collect on OnThemeCommand and the editor's
// OnFrame): 6,558 -> 5,225 million instructions, the titles' relayout 3,808
// -> 2,475 million; CPU medians of five interleaved runs at load 40 to 42:
// 435 -> 343 ms a pick.
#include <benchmark/benchmark.h>

#include <map>

#include "BenchMaps.h"
#include "styles/RColorSchemaList.h"
#include "vevomap/document/RVevoMapThemeChange.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapThemeGrid.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

BenchTitles::PrivateHome& Home() {
  static BenchTitles::PrivateHome* home = new BenchTitles::PrivateHome("bench_theme_preview");
  return *home;
}

void BM_ThemePreview(benchmark::State& state) {
  Home();
  BenchMaps::SetUpOnce();
  if (!InstallColorSchemaList()) {
    state.SkipWithError("the built-in list could not be installed");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  BenchMaps::Map map;
  BenchMaps::Build(map, count);
  RGUIVevoMapEditor* editor = map.editor;
  RVevoMapColorSchemas::ApplyColorSchema(map.nodes[0], RColorSchema::ConstructRainbow(), true,
                                         true, false, true);
  RVevoMapThemes::SetTheme(editor, 0, false, false, true, nullptr);
  RVevoMapEditorFrame::OnFrame(editor);
  // The list is open while themes are previewed: themes bring their layout.
  auto* list = new RVevoMapThemeGrid(true);
  list->AddItem(u"", u"theme", 100000, editor, true, u"");
  list->ShowEx(nullptr, false, 3039, 3040, editor, nullptr, 10, false, RColorRGBA(), false, true,
               true, false, false, false);
  editor->pThemeList = list;
  const size_t before = BenchMaps::HeapInUse();
  editor->pendingThemeSnapshot.reset(RVevoMapThemes::TakeSnapshot(editor));
  const size_t after = BenchMaps::HeapInUse();
  int pick = 0;
  for (auto _ : state) {
    const int theme = pick++ % 2 == 0 ? 12 : 21;
    RVevoMapThemes::OnThemeCommand(editor, 100000 + theme, nullptr, nullptr, nullptr);
    RVevoMapEditorFrame::OnFrame(editor);
  }
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
  state.counters["snapshot_B_per_node"] =
      after > before ? static_cast<double>(after - before) / count : 0.0;
  editor->pThemeList = nullptr;
  delete list;
  editor->pendingThemeSnapshot.reset();
}
BENCHMARK(BM_ThemePreview)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

}  // namespace
