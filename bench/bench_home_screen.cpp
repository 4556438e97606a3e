// The program's start-up to its home screen: from the start to the first
// frame drawn after the last asset group has loaded (the groups load one
// per drawn frame behind the loading screen), and the resident memory at
// that moment, with the part of it the heap holds (under Mesa's software
// renderer that includes the textures). Needs a display; see
// BenchProgram.h.
#include <malloc.h>

#include <fstream>
#include <string>

#include "BenchProgram.h"
#include "app/RApp.h"
#include "app/VevoMapView.h"

namespace {

// VmRSS of this process in MiB; 0 when unreadable.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

double HeapMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

void BM_StartToHomeScreen(benchmark::State& state) {
  for (auto _ : state) {
    const double wall0 = bench_program::Seconds(CLOCK_MONOTONIC);
    if (!bench_program::Start(state)) return;
    auto* app = static_cast<VevoMapApp*>(RApp::Get());
    state.counters["start_s"] = bench_program::Seconds(CLOCK_MONOTONIC) - wall0;
    state.counters["start_rss_mib"] = ResidentMiB();
    state.counters["start_heap_mib"] = HeapMiB();
    int frames = 0;
    while (app->IsLoadingAssets() || !app->GetView() || !app->GetView()->IsBuilt()) {
      Main_LoopIteration();
      if (++frames > 10000) break;
    }
    Main_LoopIteration();  // the first frame of the home screen
    state.counters["seconds"] = bench_program::Seconds(CLOCK_MONOTONIC) - wall0;
    state.counters["frames"] = frames + 1;
    state.counters["rss_mib"] = ResidentMiB();
    state.counters["heap_mib"] = HeapMiB();
    state.PauseTiming();
    bench_program::Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToHomeScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
