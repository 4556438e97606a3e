// One frame of a scrolling panel with 1,000, 10,000 and 100,000 children,
// about 50 of them visible: the bar moves one line, then the panel's own
// tick (zoom step, bars), the unchanged layout pass and the culled draw
// submission (the children that meet the visible rectangle get Draw). This
// must grow with the visible children, not the child count. The children's
// ticks (RGUIControl::TickChildren, a visit of every child) are timed apart.
// Headless: the children record their draws instead of calling OpenGL.
//
// The children's ticks, interleaved with the build before, medians of 5,
// load 20-28 on 8 cores (CPU time): 1k / 10k / 100k children 7.5 / 79 /
// 1,425 us before (7.5 / 7.9 / 14.3 ns a child, 1.9x at 100k against 1k),
// 2.6 / 26 / 1,299 us after (2.6 / 2.6 / 13.0 ns, 5.0x). Up to 10k the pass
// was its lookups: each child was found by index twice (once to fetch one
// eight places on ahead), each time through two calls; it is now one
// inline look into the block of the last lookup. At 100k the pass waits on
// memory: the reads alone take 698 us (7 ns a child), and a child a few
// places on fetched ahead, with one cache line or two a child, changed
// nothing measurable (8 to 64 places ahead; ticking through the second
// base, whose table pointer lies beside the flags, neither). The children
// span 51 pages of 4 KiB per 1,000, 5,100 at 100k, past the translation
// cache, and the misses are mostly page-table walks: with the C library's
// heap on huge pages (GLIBC_TUNABLES glibc.malloc.hugetlb=1) the same pass
// takes 875 us and the reads 491 us. A cost a child flat from 1k to 100k
// would need the pass not to read idle children at all.
//
// It no longer does: a pass after which every child was idle, with no
// child asking since, leaves the next ones out. Interleaved with the build
// before, medians of 5, load 6.6-7.5 on 8 cores (CPU time): 1k / 10k /
// 100k children 1.82 / 23.3 / 444 us before, 0.002 / 0.002 / 0.002 us
// after (flat). With one child due each frame (OneDue, the middle one) the
// pass asks each child ticked before the due one whether it is idle:
// 1.9 / 23.8 / 509 us before, 3.07 / 51.2 / 628 us after. The scroll
// frame: 1.70 / 1.73 / 2.02 us before, 2.05 / 1.97 / 2.19 us after.
// Again a round later, interleaved with the build without it, medians of
// 5, load 15-20 on 8 cores (CPU time): 1.99 / 26.2 / 928 us before, 0.002
// / 0.002 / 0.002 us after; OneDue 3.24 / 41.9 / 972 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr float kChildW = 80;
constexpr float kChildH = 30;
constexpr int kColumns = 5;

class Child : public RGUIControl {
 public:
  Child() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override { ++draws; }
  int64_t draws = 0;
};

// The panel with its draw pass over the children opened for the benchmark.
class BenchPanel : public RGUIPanel {
 public:
  BenchPanel() : RGUIPanel(true) {}
  void DrawVisibleChildren() {
    RRectF content{iRelativeY + LayoutState().ptContentOffset.y,
                   iRelativeX + LayoutState().ptContentOffset.x, 0, 0};
    DrawChildren(content, 1, GetVisibleRect());
  }
};

struct Scene {
  explicit Scene(int count) {
    InstallGuiCoreHooks();
    ClearGuiRegistriesAtStart();
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    GetSavedScreenRect(true);
    panel = new BenchPanel();
    panel->SetSize(400, 300);
    for (int i = 0; i < count; ++i) {
      auto* c = new Child();
      c->SetPosition((i % kColumns) * kChildW, (i / kColumns) * kChildH);
      c->SetSize(kChildW - 4, kChildH - 4);
      panel->AddChild(c);
    }
    panel->Tick();
  }
  ~Scene() {
    panel->DeleteLater();
    DeleteQueuedControls();
    DeleteQueuedControls();
    ClearGuiRegistriesAtStart();
  }
  // One line down, back to the top at the end.
  void ScrollOneLine() {
    RGUIScrollBarV* bar = panel->GetVBar();
    float next = bar->GetPosition() + bar->GetLineStep();
    if (next + bar->GetPageSize() > bar->GetMinimum() + bar->GetTotal()) next = 0;
    bar->SetPosition(next, true, false);
    panel->Invalidate();
  }
  BenchPanel* panel = nullptr;
};

void BM_PanelScrollFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  int64_t draws = 0;
  for (auto _ : state) {
    scene.ScrollOneLine();
    // The panel's own tick: zoom step and bars, and the layout pass the
    // scroll asked for (unchanged: no child is measured or updated).
    scene.panel->StepZoomAnimation();
    scene.panel->DrawVisibleChildren();
    ++draws;
  }
  int64_t drawn = 0;
  for (int i = 0; i < scene.panel->GetChildCount(); ++i) {
    drawn += static_cast<Child*>(scene.panel->GetChild(i))->draws;
  }
  state.counters["drawn_per_frame"] = draws ? double(drawn) / double(draws) : 0;
}
BENCHMARK(BM_PanelScrollFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PanelTickChildren(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.panel->TickChildren();
}
BENCHMARK(BM_PanelTickChildren)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same with one child due a layout every frame (the middle one): the
// pass goes over every child again.
void BM_PanelTickChildrenOneDue(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  RGUIControl* due = scene.panel->GetChild(scene.panel->GetChildCount() / 2);
  for (auto _ : state) {
    due->Invalidate();
    scene.panel->TickChildren();
  }
}
BENCHMARK(BM_PanelTickChildrenOneDue)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The floor under the children's ticks: the same children read where a
// tick reads them (the object's first word, bPressed, bNeedsLayout), in the
// same order, and nothing else. Past the caches the ticks cost what these
// reads cost; the rest of the growth is the memory's. The counter gives the
// 4 KiB pages the children span per 1,000 children: past the translation
// cache each new page costs a table walk, which no fetch ahead hides.
void BM_PanelTickChildrenReadsOnly(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const int count = scene.panel->GetChildCount();
  std::vector<const RGUIControl*> children;
  std::set<uintptr_t> pages;
  for (int i = 0; i < count; ++i) {
    children.push_back(scene.panel->GetChild(i));
    pages.insert(reinterpret_cast<uintptr_t>(children.back()) >> 12);
  }
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (int i = count - 1; i >= 0; --i) {
      const RGUIControl* child = children[static_cast<size_t>(i)];
      uintptr_t first;
      std::memcpy(&first, static_cast<const void*>(child), sizeof(first));
      sum += first + child->bPressed + child->bNeedsLayout;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["pages_per_1k"] = 1000.0 * double(pages.size()) / double(count);
}
BENCHMARK(BM_PanelTickChildrenReadsOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
