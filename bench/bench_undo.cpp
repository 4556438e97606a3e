// The map's undo steps on generated maps: recording, undoing and redoing
// one step of each kind (a sub-node created, a leaf deleted, a node moved,
// a title edited, a node's colours changed, a line hidden), each phase
// timed alone, and the heap that 100 creation steps hold on the largest
// map. A step costs what it changes, so the times should not grow with
// the map. A kind whose recorder gives no step yet is skipped with a note.
// Each phase also reports how many heap blocks it asked for ("allocs"): on
// a large, fragmented heap every allocation costs more, so a step's count
// is what keeps its time flat.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "BenchMaps.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/document/RVevoMapNodeMovementInfo.h"

// Every operator new of this program is counted (the libraries' too).
static std::atomic<uint64_t> gAllocations{0};

// Out of line, so that the compiler pairs neither a new with free nor a
// malloc with delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using BenchMaps::CachedMap;
using BenchMaps::DrainDeletions;
using BenchMaps::SetUpOnce;

enum Kind { kCreateSubNode, kDeleteLeaf, kMoveNode, kEditTitle, kNodeColours, kHideLine };
enum Phase { kRecord, kUndo, kRedo };

// The nodes a step works on: all in the middle of the map's order.
struct Targets {
  RGUIVevoMapNode* parent;
  RGUIVevoMapNode* leaf;
  RGUIVevoMapNode* node;
};

Targets FindTargets(const BenchMaps::Map& map) {
  const size_t middle = map.nodes.size() / 2;
  RGUIVevoMapNode* leaf = nullptr;
  for (size_t i = middle; i < map.nodes.size() && !leaf; ++i) {
    if (map.nodes[i]->GetSubNodeCount() == 0 && map.nodes[i]->crossLinks.empty() &&
        map.nodes[i]->incomingCrossLinks.empty())
      leaf = map.nodes[i];
  }
  // A title of like length at every size, so the figures compare map sizes
  // rather than the titles the generator happened to give.
  RGUIVevoMapNode* node = map.nodes[middle];
  for (size_t i = middle; i < map.nodes.size(); ++i) {
    const RGUIControl* title = map.nodes[i]->GetNodeTitleControl();
    const char16_t* text = title ? title->GetText() : nullptr;
    const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
    if (length >= 38 && length <= 42) {
      node = map.nodes[i];
      break;
    }
  }
  // Likewise a parent whose branch is as small at every size.
  RGUIVevoMapNode* parent = BenchMaps::FindBranch(map, 6, 12);
  return {parent ? parent : map.nodes[middle / 2], leaf, node};
}

// Records one step as the editor's command would; false when the kind's
// recorder gave no step.
bool RecordStep(RGUIVevoMapEditor* editor, Kind kind, const Targets& t, int round) {
  const int before = editor->GetCurrentIndex() + editor->GetCount();
  switch (kind) {
    case kCreateSubNode: {
      auto* layout = RVevoMapBranchLayoutInfo::Store(t.parent, nullptr);
      auto* node = editor->AddNode(t.parent, new RGUIVevoMapNode(true), true, false, -1);
      editor->OrderCanvasChildren();
      RelayoutFromTop(node);
      editor->AddCreated(node, node->GetIndexInParent(), 7034, nullptr, layout, false);
      break;
    }
    case kDeleteLeaf: {
      auto* layout = RVevoMapBranchLayoutInfo::Store(t.leaf->GetParentNode(), t.leaf);
      const int index = t.leaf->GetIndexInParent();
      editor->DeleteNode(t.leaf);
      editor->AddDeleted(t.leaf, index, 7035, layout, nullptr, false);
      break;
    }
    case kMoveNode: {
      RGUIVevoMapNode* n = t.node;
      auto* undo = new RVevoMapNodeMovementInfo(n->ptUserPosition.x, n->ptUserPosition.y,
                                                n->bUserPositionSet);
      n->SetUserPosition(100.0f + round % 7, 200.0f, true, false);
      RelayoutFromTop(n);
      auto* redo = new RVevoMapNodeMovementInfo(n->ptUserPosition.x, n->ptUserPosition.y,
                                                n->bUserPositionSet);
      editor->AddChanged(n, 7037, undo, redo, false);
      break;
    }
    case kEditTitle: {
      RGUIControl* title = t.node->GetNodeTitleControl();
      auto* wrapper = title ? static_cast<RGUIVevoMapNodeChild*>(title->GetParent()) : nullptr;
      if (!wrapper) return false;
      const char16_t* text = title->GetText();
      const std::u16string start = text ? text : u"";
      // What the box saves when the user starts editing it.
      RTextEditState::GetInstance().SaveEditStart(static_cast<RGUIEditTextMultiline*>(title));
      t.node->SetTitleText(round % 2 ? u"Quarterly plan review" : u"Launch notes and ideas",
                           nullptr);
      editor->RecordNodeTextChange(wrapper, start);
      break;
    }
    case kNodeColours: {
      RGUIVevoMapNode* n = t.node;
      RXMLTag* undo = RGUIVevoMapNode::StoreFrameSnapshot(n, false, false);
      n->cFrameColor = RColorRGBA(40, 80, static_cast<uint8_t>(round), 255);
      n->SetFrameColor();
      n->SetBackgroundColor(RColorRGBA(200, 220, static_cast<uint8_t>(round), 255));
      RXMLTag* redo = RGUIVevoMapNode::StoreFrameSnapshot(n, false, false);
      if (!undo || !redo) {
        delete undo;
        delete redo;
        return false;
      }
      editor->AddChanged(n, 7042, undo, redo, false);
      break;
    }
    case kHideLine: {
      RGUIVevoMapConnection* line = t.node->GetParentConnection();
      auto* undo = new RBool(line->bConnectionVisible);
      line->bConnectionVisible = !line->bConnectionVisible;
      editor->AddChanged(line, 7049, undo, new RBool(line->bConnectionVisible), false);
      break;
    }
  }
  return editor->GetCurrentIndex() + editor->GetCount() != before;
}

using Clock = std::chrono::steady_clock;

struct Cost {
  double seconds = 0;
  uint64_t allocations = 0;
};

template <typename F>
Cost Measure(F&& f) {
  const uint64_t allocations = gAllocations.load(std::memory_order_relaxed);
  const auto start = Clock::now();
  f();
  const auto end = Clock::now();
  return {std::chrono::duration<double>(end - start).count(),
          gAllocations.load(std::memory_order_relaxed) - allocations};
}

// The cached map of the size asked for, its history emptied and recording.
Targets StartWithEmptyHistory(const benchmark::State& state, RGUIVevoMapEditor*& editor) {
  SetUpOnce();
  BenchMaps::Map& map = CachedMap(static_cast<int>(state.range(0)));
  editor = map.editor;
  editor->Clear();
  DrainDeletions();
  editor->Enable();
  return FindTargets(map);
}

// Each iteration records, undoes and redoes one step and undoes it again
// (untimed), so the map is the same at every start; only the phase asked
// for is timed.
void BM_Step(benchmark::State& state, Kind kind, Phase phase) {
  RGUIVevoMapEditor* editor = nullptr;
  const Targets targets = StartWithEmptyHistory(state, editor);
  int round = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    bool recorded = false;
    const Cost record = Measure([&] { recorded = RecordStep(editor, kind, targets, ++round); });
    if (!recorded) {
      state.SkipWithError("this kind's recorder gives no step yet");
      break;
    }
    const Cost undo = Measure([&] { editor->Undo(); });
    const Cost redo = Measure([&] { editor->Redo(); });
    editor->Undo();
    DrainDeletions();
    const Cost& timed = phase == kRecord ? record : phase == kUndo ? undo : redo;
    state.SetIterationTime(timed.seconds);
    allocations += timed.allocations;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  editor->Clear();
  DrainDeletions();
  editor->Disable();
}

#define UNDO_BENCH(kind, phase)                                                         \
  BENCHMARK_CAPTURE(BM_Step, kind##_##phase, kind, phase)                               \
      ->Arg(1000)                                                                       \
      ->Arg(10000)                                                                      \
      ->Arg(50000)                                                                      \
      ->UseManualTime()                                                                 \
      ->Unit(benchmark::kMicrosecond)

UNDO_BENCH(kCreateSubNode, kRecord);
UNDO_BENCH(kCreateSubNode, kUndo);
UNDO_BENCH(kCreateSubNode, kRedo);
UNDO_BENCH(kDeleteLeaf, kRecord);
UNDO_BENCH(kDeleteLeaf, kUndo);
UNDO_BENCH(kDeleteLeaf, kRedo);
UNDO_BENCH(kMoveNode, kRecord);
UNDO_BENCH(kMoveNode, kUndo);
UNDO_BENCH(kMoveNode, kRedo);
UNDO_BENCH(kEditTitle, kRecord);
UNDO_BENCH(kEditTitle, kUndo);
UNDO_BENCH(kEditTitle, kRedo);
UNDO_BENCH(kNodeColours, kRecord);
UNDO_BENCH(kNodeColours, kUndo);
UNDO_BENCH(kNodeColours, kRedo);
UNDO_BENCH(kHideLine, kRecord);
UNDO_BENCH(kHideLine, kUndo);
UNDO_BENCH(kHideLine, kRedo);

// What 100 creation steps hold: their records and the history's entries
// (the nodes are the map's, not the steps').
void BM_HeapOfHundredCreations(benchmark::State& state) {
  RGUIVevoMapEditor* editor = nullptr;
  const Targets targets = StartWithEmptyHistory(state, editor);
  double held = 0;
  for (auto _ : state) {
    size_t bytes = 0;
    for (int i = 0; i < 100; ++i) {
      size_t mark = BenchMaps::HeapInUse();
      auto* layout = RVevoMapBranchLayoutInfo::Store(targets.parent, nullptr);
      bytes += BenchMaps::HeapInUse() - mark;
      auto* node = editor->AddNode(targets.parent, new RGUIVevoMapNode(true), true, false, -1);
      editor->OrderCanvasChildren();
      mark = BenchMaps::HeapInUse();
      editor->AddCreated(node, node->GetIndexInParent(), 7034, nullptr, layout, false);
      bytes += BenchMaps::HeapInUse() - mark;
    }
    held = static_cast<double>(bytes);
    state.PauseTiming();
    for (int i = 0; i < 100; ++i) editor->Undo();
    editor->Clear();
    DrainDeletions();
    state.ResumeTiming();
  }
  editor->Disable();
  state.counters["held_B"] = held;
}
BENCHMARK(BM_HeapOfHundredCreations)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
