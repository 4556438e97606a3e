// One drag move of a node whose parent lays its sub-nodes out, on the
// generated maps: the node placed, the canvas told, the drag reported and
// the reorder check's look for a sibling under the node (which finds none
// here, so the order stays). Goal: under 1 ms on 50,000 nodes.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "gui/core/RInput.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapNodeInput.h"

namespace {

using BenchMaps::CachedMap;
using BenchMaps::SetUpOnce;

RInputEvent Record(uint32_t message, float x, float y) {
  RInputEvent event;
  event.uMessage = message;
  event.fX = event.fRawX = x;
  event.fY = event.fRawY = y;
  event.bHasPosition = true;
  event.iPointerCount = 1;
  return event;
}

void BM_DragMoveUnderLaidOutParent(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  editor->EnterEditMode();
  // A node in the middle of the map, its siblings in a column beside it.
  RGUIVevoMapNode* node = map.nodes[map.nodes.size() / 2];
  RGUIVevoMapNode* parent = node->GetParentNode();
  parent->eSubNodeLayout = 1;
  float y = 0;
  for (const auto& [index, sibling] : parent->subNodes) {
    sibling->SetPosition(0, y);
    sibling->SetSize(100, 50);
    y += 80;
  }
  node->Select(true, false);
  const RRectF frame{0, 0, 100000, 100000};
  const float px = node->iRelativeX + 50;
  const float py = node->iRelativeY + 25;
  RInputEvent press = Record(513, px, py);
  RVevoMapNodeInput::OnInput(node, frame, 1.0f, &press, true);
  if (!node->bPressed) state.SkipWithError("the node did not take the press");
  // Moves far enough for the reorder check, away from every sibling.
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    RInputEvent move = Record(512, px + 1000 + (odd ? 1.0f : 0.0f), py);
    benchmark::DoNotOptimize(RVevoMapNodeInput::OnInput(node, frame, 1.0f, &move, true));
  }
  if (RVevoMapDragState::Get().nodeReordered) state.SkipWithError("a swap ran");
  RInputEvent release = Record(514, px + 1000, py);
  RVevoMapNodeInput::OnInput(node, frame, 1.0f, &release, true);
  node->Deselect(false);
  parent->eSubNodeLayout = 0;
  BenchMaps::DrainDeletions();
}
BENCHMARK(BM_DragMoveUnderLaidOutParent)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace


