// The map document's tree: building a generated map (linear in its size),
// one edit with its canvas ordering (attach at index 0 under a middle node,
// delete and re-insert a leaf, move a 10-node branch), deleting and
// re-inserting a 1,000-node branch, and the heap a node costs, by part.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchMaps.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RFont.h"
#include "render/RAnimation.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::DrainDeletions;
using BenchMaps::SetUpOnce;

void BM_BuildMap(benchmark::State& state) {
  SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  // One untimed build first, so a timed one reuses the heap the last one
  // freed, as the many 1,000-node builds always did; the one timed
  // 50,000-node build used to pay the first touch of every page the heap
  // grew by as well, which the smaller sizes never saw.
  {
    BenchMaps::Map map;
    BenchMaps::Build(map, count);
    delete map.editor;
    map.editor = nullptr;
    DrainDeletions();
  }
  for (auto _ : state) {
    BenchMaps::Map map;
    BenchMaps::Build(map, count);
    state.PauseTiming();
    delete map.editor;
    map.editor = nullptr;
    DrainDeletions();
    state.ResumeTiming();
  }
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildMap)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A new sub-node at index 0 under a middle node, then the canvas order.
void BM_AttachAtIndexZero(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* middle = map.nodes[map.nodes.size() / 2];
  for (auto _ : state) {
    auto* node = editor->AddNode(middle, new RGUIVevoMapNode(true), true, false, 0);
    editor->OrderCanvasChildren();
    state.PauseTiming();
    editor->DeleteNode(node);
    DestroyDetachedNodeTree(node);
    DrainDeletions();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AttachAtIndexZero)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A leaf leaves and comes back (an undone delete), then the canvas order.
void BM_DeleteReinsertLeaf(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* leaf = map.nodes[map.nodes.size() * 3 / 4];
  RGUIVevoMapNode* parent = leaf->GetParentNode();
  for (auto _ : state) {
    const int index = leaf->GetIndexInParent();
    editor->DeleteNodeSubtree(leaf, true);
    editor->ReinsertNode(parent, leaf, true, index);
    editor->OrderCanvasChildren();
  }
}
BENCHMARK(BM_DeleteReinsertLeaf)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A branch of about 10 nodes moves under another middle node (each
// iteration one move, alternating there and back).
void BM_MoveBranch(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* branch = BenchMaps::FindBranch(map, 8, 14);
  RGUIVevoMapNode* home = branch->GetParentNode();
  RGUIVevoMapNode* away = map.nodes[map.nodes.size() / 2];
  if (RGUIVevoMapNode::IsAncestorOf(branch, away) || away == branch) away = map.nodes[1];
  bool there = false;
  for (auto _ : state) {
    editor->MoveNodeToParent(branch, there ? home : away, nullptr, 0);
    there = !there;
  }
  state.counters["branch_nodes"] = BenchMaps::BranchSize(branch);
}
BENCHMARK(BM_MoveBranch)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A branch of about 1,000 nodes leaves and comes back, with the ordering.
void BM_DeleteReinsertBranch(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* branch = BenchMaps::FindBranch(map, 700, 1500);
  RGUIVevoMapNode* parent = branch->GetParentNode();
  for (auto _ : state) {
    const int index = branch->GetIndexInParent();
    editor->DeleteNodeSubtree(branch, true);
    editor->ReinsertNode(parent, branch, true, index);
    editor->OrderCanvasChildren();
  }
  state.counters["branch_nodes"] = BenchMaps::BranchSize(branch);
}
BENCHMARK(BM_DeleteReinsertBranch)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Heap growth per node, by part: the node, the title wrapper, the line,
// and the title's text control with a laid-out 40-character title.
void BM_HeapPerNode(benchmark::State& state) {
  SetUpOnce();
  constexpr int kCount = 1000;
  double node = 0, wrapper = 0, emptyWrapper = 0, line = 0, text = 0, mapNoTitles = 0, mapWithTitles = 0;
  for (auto _ : state) {
    std::vector<RGUIControl*> made;
    made.reserve(kCount);
    auto measure = [&](auto make) {
      const size_t before = BenchMaps::HeapInUse();
      for (int i = 0; i < kCount; ++i) made.push_back(make());
      const double bytes = static_cast<double>(BenchMaps::HeapInUse() - before) / kCount;
      for (RGUIControl* control : made) delete control;
      made.clear();
      return bytes;
    };
    auto makeTitle = [] {
      auto* title = new RGUIEditTextMultiline(true);
      title->SetText(u"Quarterly plan review with the team 2024");
      title->Update();
      return title;
    };
    node = measure([] { return new RGUIVevoMapNode(true); });
    line = measure([] { return new RGUIVevoMapConnection(true); });
    text = measure(makeTitle);
    // A title wrapper sits inside its node, where a text draws no shadow
    // (made around its title it gets none; made empty, as reading makes
    // one before its content, it loses it at its first update): the
    // wrapper as it stands then, its title counted apart.
    wrapper = measure([] {
      auto* w = new RGUIVevoMapNodeChild(nullptr, nullptr, true);
      w->dropShadow.reset();
      return w;
    });
    // A wrapper made empty (as reading makes one before its content) has a
    // shadow until its first update places it.
    emptyWrapper = measure([] { return new RGUIVevoMapNodeChild(nullptr, nullptr, true); });
    for (const bool titles : {false, true}) {
      const size_t before = BenchMaps::HeapInUse();
      auto map = std::make_unique<BenchMaps::Map>();
      BenchMaps::Build(*map, 10000, titles);
      const double bytes = static_cast<double>(BenchMaps::HeapInUse() - before) / 10000;
      (titles ? mapWithTitles : mapNoTitles) = bytes;
      map.reset();
      DrainDeletions();
    }
  }
  state.counters["node_B"] = node;
  state.counters["title_wrapper_B"] = wrapper;
  state.counters["empty_wrapper_B"] = emptyWrapper;
  state.counters["line_B"] = line;
  state.counters["node_wrapper_line_B"] = node + wrapper + line;
  state.counters["title_text_B"] = text;
  state.counters["map_per_node_no_titles_B"] = mapNoTitles;
  state.counters["map_per_node_B"] = mapWithTitles;
}
BENCHMARK(BM_HeapPerNode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
