// The node clipboard and the map outline on generated maps of 1,000,
// 10,000 and 50,000 nodes. A paste costs what it adds, so pasting the same
// branch should cost about the same on every map.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchMaps.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::DrainDeletions;
using BenchMaps::SetUpOnce;

// Paste

// The clipboard holds a copy of a generated 1,000-node map's root branch.
void CopyThousandNodes() {
  static BenchMaps::Map& source = *[] {
    auto* map = new BenchMaps::Map();
    BenchMaps::Build(*map, 1000, true, 7);
    return map;
  }();
  if (RClipboardNode::Get()) return;
  RClipboardNode::Set(RGUIVevoMapNode::CloneForClipboard(source.nodes[0], nullptr, true));
}

// The 1,000-node branch pasted with its sub-nodes under a middle node,
// recorded as one step; the pasted branch leaves untimed.
void BM_PasteThousandNodeBranch(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  CopyThousandNodes();
  RGUIVevoMapNode* middle = map.nodes[map.nodes.size() / 2];
  editor->Enable();
  for (auto _ : state) {
    editor->pSelectedNode = middle;
    RGUIVevoMapNode* pasted = editor->PasteNode(true);
    state.PauseTiming();
    editor->Clear();
    editor->DeleteNode(pasted);
    DestroyDetachedNodeTree(pasted);
    DrainDeletions();
    state.ResumeTiming();
  }
  editor->Disable();
  state.counters["us_per_pasted_node"] = benchmark::Counter(
      1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PasteThousandNodeBranch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// Outline

// A window of 1600 x 1200 at 150 dpi: the outline docks at the right.
void SetUpOutline() {
  static const bool done = [] {
    SetUpOnce();
    InstallGuiContent();
    SetDpi(150, 150);
    SetScreenRect({0, 0, 1200, 1600});
    GetSavedScreenRect(true);
    return true;
  }();
  (void)done;
}

// One frame of the outline: layout, then the tick that rebuilds.
void OutlineFrame(RGUITreeView* view) {
  view->Update();
  view->Tick();
}

// Opening the outline of the whole map expanded, up to its first frame;
// the heap it holds then.
void BM_OutlineOpen(benchmark::State& state) {
  SetUpOutline();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  editor->bEditMode = true;
  size_t held = 0;
  int rows = 0;
  for (auto _ : state) {
    const size_t before = BenchMaps::HeapInUse();
    editor->ShowOutline();
    OutlineFrame(editor->GetOutline());
    state.PauseTiming();
    held = BenchMaps::HeapInUse() - before;
    rows = editor->GetOutline()->GetRowCount();
    editor->GetOutline()->Close();
    DrainDeletions();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["heap_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OutlineOpen)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One change (a node's title) and the rebuild the next frame makes.
void BM_OutlineRebuildAfterChange(benchmark::State& state) {
  SetUpOutline();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  editor->bEditMode = true;
  editor->ShowOutline();
  RGUITreeView* view = editor->GetOutline();
  OutlineFrame(view);
  RGUIVevoMapNode* node = map.nodes[map.nodes.size() / 2];
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    node->SetTitleText(turn++ % 2 ? u"Changed title" : u"Another title", nullptr);
    view->RequestRebuild();
    state.ResumeTiming();
    OutlineFrame(view);
  }
  state.counters["children"] = view->GetChildCount();
  view->Close();
  DrainDeletions();
}
BENCHMARK(BM_OutlineRebuildAfterChange)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
