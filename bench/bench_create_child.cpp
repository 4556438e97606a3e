// A new sub-node made with CreateChildNode, recording on, in the middle of
// the generated maps (a curved tree left and right of the root), with the
// next frame's layout; then the step undone with its frame. Both should
// cost what they change, not the map. "record nodes" is the node count of
// the undo record the step holds: it must not grow with the map. The split
// ("... edit ms": the step itself with its relayout, "... frame ms": the
// next frame) and the nodes the layout placed per step ("moved") show
// where the time goes: a node added under a leaf in the middle of the tree
// makes its branch taller, so the layout moves most nodes after it. The
// "cpu ms" figures are the thread's processor time for the same spans
// (the step with its frame, and the frame alone): on a shared machine
// they leave out the time the thread waited for a processor.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <map>
#include <memory>

#include "BenchMaps.h"
#include "foundation/RAppClock.h"
#include "vevomap/document/RUndoRedoEntry.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

// One frame of the editor: its per-frame step and its relayout.
void Frame(RGUIVevoMapEditor* editor) {
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
  editor->Tick();
  editor->Update();
}

BenchMaps::Map& LaidOutMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    BenchMaps::Build(*slot, count);
    RVevoMapLayout::SetSubNodeLayout(slot->nodes[0], 1, 6, true, false);
    RVevoMapLayout::RelayoutFromTop(slot->nodes[0]);
    slot->editor->Enable();
    // The map as shown in a window: its canvas sized, every node and line
    // laid out once before the edit.
    slot->editor->SetSize(1200, 800);
    Frame(slot->editor);
  }
  return *slot;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_CreateChildNode(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  BenchMaps::Map& map = LaidOutMap(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = map.editor;
  RGUIVevoMapNode* parent = map.nodes[map.nodes.size() / 2];
  double created = 0;
  double undone = 0;
  double createEdit = 0;
  double undoEdit = 0;
  double createCpu = 0;
  double undoCpu = 0;
  double createFrameCpu = 0;
  double undoFrameCpu = 0;
  size_t recordNodes = 0;
  RVevoMapLayout::ResetPassCounts();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ThreadCpuSeconds();
    RGUIVevoMapNode* node =
        RVevoMapContentInsertion::CreateChildNode(editor, parent, u"New idea", true, false, -1, true);
    createEdit += Seconds(start);
    double frameCpuStart = ThreadCpuSeconds();
    Frame(editor);
    created += Seconds(start);
    createCpu += ThreadCpuSeconds() - cpuStart;
    createFrameCpu += ThreadCpuSeconds() - frameCpuStart;
    benchmark::DoNotOptimize(node);
    const RUndoRedoEntry* entry = editor->GetEntry(editor->GetCurrentIndex() - 1);
    if (auto* layout = entry ? dynamic_cast<const RVevoMapBranchLayoutInfo*>(entry->undoData)
                             : nullptr)
      recordNodes = layout->GetNodeCount();
    start = std::chrono::steady_clock::now();
    cpuStart = ThreadCpuSeconds();
    editor->Undo();
    undoEdit += Seconds(start);
    frameCpuStart = ThreadCpuSeconds();
    Frame(editor);
    undone += Seconds(start);
    undoCpu += ThreadCpuSeconds() - cpuStart;
    undoFrameCpu += ThreadCpuSeconds() - frameCpuStart;
    // The undone node goes for good when the next step drops it.
    state.PauseTiming();
    editor->Clear();
    BenchMaps::DrainDeletions();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["create ms"] = created * 1000 / runs;
  state.counters["undo ms"] = undone * 1000 / runs;
  state.counters["create cpu ms"] = createCpu * 1000 / runs;
  state.counters["undo cpu ms"] = undoCpu * 1000 / runs;
  state.counters["create frame cpu ms"] = createFrameCpu * 1000 / runs;
  state.counters["undo frame cpu ms"] = undoFrameCpu * 1000 / runs;
  state.counters["record nodes"] = static_cast<double>(recordNodes);
  state.counters["create edit ms"] = createEdit * 1000 / runs;
  state.counters["create frame ms"] = (created - createEdit) * 1000 / runs;
  state.counters["undo edit ms"] = undoEdit * 1000 / runs;
  state.counters["undo frame ms"] = (undone - undoEdit) * 1000 / runs;
  state.counters["moved"] =
      static_cast<double>(RVevoMapLayout::GetPassCounts().arranged) / (2 * runs);
}
BENCHMARK(BM_CreateChildNode)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
