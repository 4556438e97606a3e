// The node clipboard and the map outline on generated maps of 1,000, 10,000
// and 50,000 nodes. A paste costs what it adds, so pasting the same branch
// should cost about the same on every map.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RClipboardNode.h"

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

}  // namespace
