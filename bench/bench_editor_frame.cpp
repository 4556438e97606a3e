// The map editor's per-frame step with nothing pending (its own step and
// the canvas's tick with every node's and line's per-frame work) on the
// generated maps of 1,000, 10,000 and 50,000 nodes: the canvas ticks only
// the children that asked, so an idle frame costs what is pending, not
// the map (goal under 1 ms at 50,000 nodes). For comparison in the same
// run, the canvas ticking every child every frame. And the CPU time an
// idle open map costs the program: 20 s of frames at the idle loop's
// interval (66 ms), user plus system time in percent of one core (goal
// under 3 %). Headless: no drawing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include "BenchMaps.h"
#include "foundation/RAppClock.h"
#include "gui/core/RGUIPanel.h"

namespace {

using BenchMaps::SetUpOnce;

constexpr int64_t kFrameMs = 16;

void Frame(RGUIVevoMapEditor* editor) {
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + kFrameMs);
  editor->Tick();
}

// A laid-out map with every node settled.
BenchMaps::Map& SettledMap(int count) {
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  static std::map<int, bool> settled;
  if (!settled[count]) {
    map.editor->bRelayoutRequested = true;
    for (int frame = 0; frame < 400; ++frame) Frame(map.editor);
    settled[count] = true;
  }
  return map;
}

void RunIdleFrames(benchmark::State& state, bool onRequest) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(static_cast<int>(state.range(0)));
  RGUIPanel* canvas = map.editor->GetCanvas();
  canvas->SetTicksOnRequest(onRequest);
  for (int frame = 0; frame < 5; ++frame) Frame(map.editor);
  for (auto _ : state) Frame(map.editor);
  state.counters["waiting"] = static_cast<double>(canvas->GetTickRequests().size());
  state.counters["children"] = static_cast<double>(canvas->GetChildCount());
  canvas->SetTicksOnRequest(true);
}

void BM_IdleFrame(benchmark::State& state) { RunIdleFrames(state, true); }
BENCHMARK(BM_IdleFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameEveryChild(benchmark::State& state) { RunIdleFrames(state, false); }
BENCHMARK(BM_IdleFrameEveryChild)->Arg(50000)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The program's loop sleeps between idle frames; here each frame is one
// editor step, then a sleep to the next 66 ms mark.
void BM_IdleMapCpu(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(50000);
  RGUIPanel* canvas = map.editor->GetCanvas();
  canvas->SetTicksOnRequest(true);
  for (int frame = 0; frame < 5; ++frame) Frame(map.editor);
  state.counters["waiting_before"] = static_cast<double>(canvas->GetTickRequests().size());
  constexpr double kSeconds = 20.0;
  constexpr double kInterval = 0.066;
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    double next = wall0;
    while (WallSeconds() - wall0 < kSeconds) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 66);
      map.editor->Tick();
      next += kInterval;
      const double wait = next - WallSeconds();
      if (wait > 0) {
        timespec pause{0, static_cast<long>(wait * 1e9)};
        nanosleep(&pause, nullptr);
      }
    }
    state.counters["waiting_after"] = static_cast<double>(canvas->GetTickRequests().size());
    state.counters["cpu_percent"] =
        100.0 * (CpuSeconds() - cpu0) / (WallSeconds() - wall0);
  }
}
BENCHMARK(BM_IdleMapCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
