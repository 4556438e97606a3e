// The nearest-line pick of a press: every line of a generated map tested
// with HitTestDistance, as the editor tests them, once for a press on a
// line and once for a press on empty canvas. The nodes stand as a tree
// layout puts them, so that lines have the lengths they have on screen.
// BM_IndexedPick* is the editor's pick, through its line index. Goal:
// under 2 ms a press at 50,000 nodes.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "BenchMaps.h"
#include "gui/core/RGUIPanel.h"
#include "vevomap/editor/RVevoMapConnectionInput.h"
#include "vevomap/editor/RVevoMapEditorInput.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::SetUpOnce;

constexpr int kConnectionType = 39;

// Places the nodes once per map as a tree layout would (leaves in rows, a
// parent beside the middle of its sub-nodes, a column per level), builds
// every path; the map's lines in canvas order.
std::vector<RGUIVevoMapConnection*>& PreparedLines(BenchMaps::Map& map) {
  static std::map<RGUIVevoMapEditor*, std::vector<RGUIVevoMapConnection*>> prepared;
  auto& lines = prepared[map.editor];
  if (!lines.empty()) return lines;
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
    const float y = node->subNodes.empty()
                        ? 70 * row++
                        : (node->subNodes.begin()->second->iRelativeY +
                           node->subNodes.rbegin()->second->iRelativeY) / 2;
    node->SetPosition(300.0f * static_cast<float>(depth), y);
    node->SetSize(200, 50);
  }
  RGUIPanel* canvas = map.editor->GetCanvas();
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    RGUIControl* child = canvas->GetChild(i);
    if (child->ctControlType != kConnectionType) continue;
    auto* line = static_cast<RGUIVevoMapConnection*>(child);
    if (!line->bIsCrossLink) line->epParent = line->epChild = 6;
    line->Update();
    lines.push_back(line);
  }
  return lines;
}

// On a line: the middle of a line half-way through the canvas; else a
// point between two columns where no line runs.
RPointF ProbePoint(const std::vector<RGUIVevoMapConnection*>& lines, bool onALine) {
  if (!onALine) return RPointF{-500, -500};
  const RGUIVevoMapConnection* target = lines[lines.size() / 2];
  return RPointF{target->iRelativeX + target->pathState->ptMiddle.x,
                 target->iRelativeY + target->pathState->ptMiddle.y};
}

void Pick(benchmark::State& state, bool onALine) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  const std::vector<RGUIVevoMapConnection*>& lines = PreparedLines(map);
  const RPointF point = ProbePoint(lines, onALine);
  const RRectF rect{0, 0, 800, 1200};
  int picked = 0;
  for (auto _ : state) {
    float best = 100;
    RGUIVevoMapConnection* nearest = nullptr;
    for (RGUIVevoMapConnection* line : lines) {
      if (RVevoMapConnectionInput::HitTestDistance(line, rect, 1.0f, point, best)) nearest = line;
    }
    picked += nearest != nullptr;
    benchmark::DoNotOptimize(nearest);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["picked"] = picked > 0 ? 1 : 0;
}

// The editor's pick, which asks only the lines its line index finds near
// the point.
void IndexedPick(benchmark::State& state, bool onALine) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  const std::vector<RGUIVevoMapConnection*>& lines = PreparedLines(map);
  const RPointF point = ProbePoint(lines, onALine);
  const RRectF rect{0, 0, 800, 1200};
  int picked = 0;
  for (auto _ : state) {
    RGUIVevoMapConnection* nearest =
        RVevoMapEditorInput::PickNearestLine(map.editor, rect, 1.0f, point);
    picked += nearest != nullptr;
    benchmark::DoNotOptimize(nearest);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["picked"] = picked > 0 ? 1 : 0;
}

void BM_PickOnALine(benchmark::State& state) { Pick(state, true); }
void BM_PickOnEmptyCanvas(benchmark::State& state) { Pick(state, false); }
void BM_IndexedPickOnALine(benchmark::State& state) { IndexedPick(state, true); }
void BM_IndexedPickOnEmptyCanvas(benchmark::State& state) { IndexedPick(state, false); }

BENCHMARK(BM_PickOnALine)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickOnEmptyCanvas)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexedPickOnALine)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexedPickOnEmptyCanvas)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
