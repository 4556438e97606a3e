// A press on the map canvas where no node lies: the editor's nearest-line
// pick tests every line of the canvas (goal under 2 ms at 50,000 nodes).
// BM_NearestLinePick is the pick alone; BM_CanvasPress a press and its
// release through the editor's whole input pass (the canvas and its
// children included), as the window delivers them, the canvas offering it
// to the children near the point and the busy ones; BM_CanvasPressUnfiltered
// the same offered to every child; BM_NearestLinePickByScan the pick over
// every line, without the line index. Headless: no drawing.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMaps.h"
#include "foundation/RAppClock.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "vevomap/editor/RVevoMapCanvasInputFilter.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapLineIndex.h"

namespace {

using BenchMaps::SetUpOnce;

// A laid-out map with every node settled, and a document path so that the
// editor takes input.
BenchMaps::Map& SettledMap(int count) {
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  static std::map<int, bool> settled;
  if (!settled[count]) {
    map.editor->SetDocumentPath(u"/bench/Input.nodl");
    // Shown, as the map page shows it: a hidden editor takes no input.
    map.editor->SetVisible(true);
    map.editor->SetSize(1200, 800);
    // Laid out: on one spot every child would lie near a press.
    BenchMaps::LayOutFromRoot(map);
    settled[count] = true;
  }
  return map;
}

// Between the root and its first sub-node: near lines, off every node.
RPointF PressPoint(const BenchMaps::Map& map) {
  const RGUIVevoMapNode* root = map.nodes[0];
  const RGUIVevoMapNode* sub = root->GetSubNode(0);
  if (!sub) return {root->iRelativeX - 40, root->iRelativeY - 40};
  return {(root->iRelativeX + root->iWidth / 2 + sub->iRelativeX + sub->iWidth / 2) / 2,
          (root->iRelativeY + root->iHeight / 2 + sub->iRelativeY + sub->iHeight / 2) / 2};
}

RRectF EditorFrame() { return {0, 0, 800, 1200}; }

void BM_NearestLinePick(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(static_cast<int>(state.range(0)));
  RRectF content;
  float scale = 1;
  RVevoMapEditorInput::CanvasContentFrame(map.editor, EditorFrame(), 1.0f, content, scale);
  const RPointF point = PressPoint(map);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        RVevoMapEditorInput::PickNearestLine(map.editor, content, scale, point));
  }
  state.counters["children"] = static_cast<double>(map.editor->GetCanvas()->GetChildCount());
  // Canvas units per screen unit, the lines the index holds and the lines
  // it offers for this point.
  state.counters["scale"] = scale;
  state.counters["entries"] = static_cast<double>(RVevoMapLineIndex::GetEntryCount(map.editor));
  std::vector<RGUIVevoMapConnection*> near;
  const RPointF at{(point.x - content.left) * scale, (point.y - content.top) * scale};
  RVevoMapLineIndex::Query(map.editor, {at.y - 10, at.x - 10, at.y + 10, at.x + 10}, near);
  state.counters["candidates"] = static_cast<double>(near.size());
}
BENCHMARK(BM_NearestLinePick)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same pick over every line of the canvas, as it was made before the
// line index: the figure the index is measured against.
void BM_NearestLinePickByScan(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(static_cast<int>(state.range(0)));
  RRectF content;
  float scale = 1;
  RVevoMapEditorInput::CanvasContentFrame(map.editor, EditorFrame(), 1.0f, content, scale);
  const RPointF point = PressPoint(map);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        RVevoMapEditorInput::PickNearestLineByScan(map.editor, content, scale, point));
  }
}
BENCHMARK(BM_NearestLinePickByScan)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void CanvasPress(benchmark::State& state, bool filtered) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(static_cast<int>(state.range(0)));
  RVevoMapCanvasInputFilter::SetEnabled(filtered);
  const RPointF point = PressPoint(map);
  RInputEvent press;
  press.uMessage = 513;
  press.fX = press.fRawX = point.x;
  press.fY = press.fRawY = point.y;
  press.bHasPosition = true;
  RInputEvent release = press;
  release.uMessage = 514;
  for (auto _ : state) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    press.tTime = release.tTime = RAppClock::GetFrameTime();
    benchmark::DoNotOptimize(map.editor->HandleInput(EditorFrame(), 1.0f, &press, true));
    benchmark::DoNotOptimize(map.editor->HandleInput(EditorFrame(), 1.0f, &release, true));
  }
  state.counters["watched"] =
      static_cast<double>(RVevoMapCanvasInputFilter::GetWatchedCount(map.editor));
  RVevoMapCanvasInputFilter::SetEnabled(true);
}

void BM_CanvasPress(benchmark::State& state) { CanvasPress(state, true); }
BENCHMARK(BM_CanvasPress)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same press offered to every child of the canvas, as before the
// canvas filtered its input: the figure the filter is measured against.
void BM_CanvasPressUnfiltered(benchmark::State& state) { CanvasPress(state, false); }
BENCHMARK(BM_CanvasPressUnfiltered)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
