// One pointer record offered to a view of 10,000 controls: 99 groups of 100
// leaves under one root, every control covering the view, so the record
// visits each of them before the root's own gestures (the worst case for the
// dispatch: nothing takes it). Goal: under 1 ms per record.
#include <benchmark/benchmark.h>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"

namespace {

class BenchControl : public RGUIControl {
 public:
  BenchControl() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override {}
  bool OnCommand(int, RGUIControl*, void*, void*) override { return false; }
};

constexpr int kGroups = 99;
constexpr int kLeaves = 100;

struct Tree {
  Tree() {
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    RAppClock::SetFrameTime(100000);
    root = new BenchControl();
    root->SetSize(800, 600);
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new BenchControl();
      group->SetSize(800, 600);
      root->AddChild(group);
      for (int l = 0; l < kLeaves; ++l) {
        auto* leaf = new BenchControl();
        leaf->SetSize(800, 600);
        group->AddChild(leaf);
      }
    }
  }
  ~Tree() {
    root->DeleteLater();
    DeleteQueuedControls();
  }
  BenchControl* root = nullptr;
};

RInputEvent PointerEvent(uint32_t message, float x, float y) {
  RInputEvent event;
  event.uMessage = message;
  event.fX = event.fRawX = x;
  event.fY = event.fRawY = y;
  event.bHasPosition = true;
  event.iPointerCount = 1;
  event.tTime = RAppClock::GetFrameTime();
  return event;
}

// A move with no press anywhere: every control updates bPointerInside and
// lets it pass.
void BM_MoveThroughTree(benchmark::State& state) {
  Tree tree;
  const RRectF screen = GetScreenRect();
  RMutexLock lock(GetAppLock());  // the per-frame pass holds it
  float x = 100;
  for (auto _ : state) {
    const RInputEvent event = PointerEvent(512, x, 100);
    benchmark::DoNotOptimize(tree.root->HandleInput(screen, 1.0f, &event, true));
    x = x == 100 ? 101 : 100;
  }
  state.counters["controls"] = static_cast<double>(GetLiveControlCount());
}
BENCHMARK(BM_MoveThroughTree)->Unit(benchmark::kMicrosecond);

// A left press that no hook takes: each control in turn records a press and
// releases the previous one's capture.
// The capture's release trusting the registry (a control's destruction
// clears the capture naming it) instead of looking the capture up, the
// captured control no longer remembered as live (in the 16 slots of
// controls found live it evicted the ancestors that every release walks
// through, and with slots picked by (address >> 4) % 16 controls 192 bytes
// apart used four of them: now a multiplicative hash), the walks ending at
// a null parent without a table lookup, one lock for both releases, and
// the application lock, the extras' read and the rectangle tests inline.
// Medians of six processes (three repetitions each), interleaved, the
// host in its slower and its faster mood: 1,090 -> 715 us and 645 -> 388
// us (goal 1 ms). The work left per control (some 40-70 ns): its record,
// its extras (the press times), the release's walk up the previous
// capture's owners (each owner asked whether it lists the control), the
// tick request up to the first owner.
void BM_UntakenPressThroughTree(benchmark::State& state) {
  Tree tree;
  const RRectF screen = GetScreenRect();
  RMutexLock lock(GetAppLock());
  for (auto _ : state) {
    const RInputEvent event = PointerEvent(513, 100, 100);
    benchmark::DoNotOptimize(tree.root->HandleInput(screen, 1.0f, &event, true));
    // Far apart in time, so the next press is no double click.
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
  }
  state.counters["controls"] = static_cast<double>(GetLiveControlCount());
}
BENCHMARK(BM_UntakenPressThroughTree)->Unit(benchmark::kMicrosecond);

}  // namespace
