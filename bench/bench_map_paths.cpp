// The map's line paths: every path of a generated map built from scratch
// (points, curve samples, end shapes, clipping), and the pass over every
// line after one node moved, with the number of paths it rebuilt. The
// nodes are first placed as a tree layout would place them (leaves in
// rows, a parent beside the middle of its sub-nodes, a column per level),
// so that lines have the lengths they have on screen.
#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

#include "BenchMaps.h"
#include "gui/core/RGUIPanel.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::SetUpOnce;

constexpr int kConnectionType = 39;

// Places the nodes once per map and gives the lines a tree's shape and
// sides; the map's lines in canvas order.
std::vector<RGUIVevoMapConnection*>& PreparedLines(BenchMaps::Map& map) {
  static std::map<RGUIVevoMapEditor*, std::vector<RGUIVevoMapConnection*>> prepared;
  auto& lines = prepared[map.editor];
  if (!lines.empty()) return lines;
  // Post-order without recursion: a leaf takes the next row, a parent the
  // middle of its first and last sub-node.
  float row = 0;
  struct Frame {
    RGUIVevoMapNode* node;
    int depth;
    bool expanded;
  };
  std::vector<Frame> stack{{map.nodes[0], 0, false}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    RGUIVevoMapNode* node = f.node;
    const int depth = f.depth;
    if (!f.expanded && !node->subNodes.empty()) {
      f.expanded = true;
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it)
        stack.push_back({it->second, depth + 1, false});
      continue;
    }
    stack.pop_back();
    float y = 0;
    if (node->subNodes.empty()) {
      y = 70 * row++;
    } else {
      y = (node->subNodes.begin()->second->iRelativeY +
           node->subNodes.rbegin()->second->iRelativeY) / 2;
    }
    node->SetPosition(300.0f * static_cast<float>(depth), y);
    node->SetSize(200, 50);
  }
  RGUIPanel* canvas = map.editor->GetCanvas();
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    RGUIControl* child = canvas->GetChild(i);
    if (child->ctControlType != kConnectionType) continue;
    auto* line = static_cast<RGUIVevoMapConnection*>(child);
    if (!line->bIsCrossLink) line->epParent = line->epChild = 6;
    lines.push_back(line);
  }
  return lines;
}

void BM_AllPathsFromScratch(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  std::vector<RGUIVevoMapConnection*>& lines = PreparedLines(map);
  for (auto _ : state) {
    state.PauseTiming();
    for (RGUIVevoMapConnection* line : lines) {
      line->pathState.reset();
      line->sprites.Reset();
    }
    state.ResumeTiming();
    for (RGUIVevoMapConnection* line : lines) RVevoMapConnectionPaths::Update(line);
  }
  // The heap the built paths hold (sprites, points, the kept inputs).
  for (RGUIVevoMapConnection* line : lines) {
    line->pathState.reset();
    line->sprites.Reset();
  }
  const size_t heapBefore = BenchMaps::HeapInUse();
  for (RGUIVevoMapConnection* line : lines) RVevoMapConnectionPaths::Update(line);
  state.counters["heap_per_line"] =
      static_cast<double>(BenchMaps::HeapInUse() - heapBefore) / static_cast<double>(lines.size());
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["us_per_line"] = benchmark::Counter(
      static_cast<double>(lines.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllPathsFromScratch)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One node moves a little each time (to and fro), then every line of the
// canvas is updated, as a frame does.
void BM_UpdateAfterOneNodeMove(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  std::vector<RGUIVevoMapConnection*>& lines = PreparedLines(map);
  for (RGUIVevoMapConnection* line : lines) RVevoMapConnectionPaths::Update(line);
  // A node in the middle of the map with sub-nodes of its own.
  size_t pick = map.nodes.size() / 4;
  while (pick + 1 < map.nodes.size() && map.nodes[pick]->subNodes.empty()) ++pick;
  RGUIVevoMapNode* moved = map.nodes[pick];
  float dx = 10;
  uint64_t rebuilt = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    moved->SetPosition(moved->iRelativeX + dx, moved->iRelativeY);
    dx = -dx;
    const uint64_t before = RVevoMapConnectionPaths::GetBuildCount();
    for (RGUIVevoMapConnection* line : lines) RVevoMapConnectionPaths::Update(line);
    rebuilt += RVevoMapConnectionPaths::GetBuildCount() - before;
    ++passes;
  }
  state.counters["rebuilt"] = passes ? static_cast<double>(rebuilt) / passes : 0;
  state.counters["touching"] = static_cast<double>(moved->connections.size() + 1 +
                                                   moved->crossLinks.size() +
                                                   moved->incomingCrossLinks.size());
}
BENCHMARK(BM_UpdateAfterOneNodeMove)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
