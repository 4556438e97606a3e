#pragma once
// The program's own start-up for benchmarks that run it in-process: a
// private HOME and runtime folder, the start, and the ordered end. Needs a
// display: run under xvfb-run -a -s "-screen 0 1600x1200x24" with
// LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <cstdlib>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/VevoMapView.h"
#include "render/RFrameHeap.h"

namespace bench_program {

// The program keeps settings and data under HOME: the benchmark uses a
// private one.
inline bool UsePrivateHome() {
  static const bool done = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "tarlen-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    setenv("HOME", dir.c_str(), 1);
    // Removed at the end (maps and data homes run to a gigabyte), by this
    // process only: the launches it starts share it and end before it.
    static std::string made;
    static pid_t owner;
    made = dir;
    owner = getpid();
    std::atexit([] {
      if (getpid() != owner) return;
      std::error_code error;
      std::filesystem::remove_all(made, error);
    });
    // Settings and the library live in the data folder: without
    // TARLEN_BENCH_DATA_HOME (one kept between runs: a later launch) every
    // run is a first launch, writing its defaults.
    const char* data = std::getenv("TARLEN_BENCH_DATA_HOME");
    setenv("XDG_DATA_HOME", data && *data ? data : (dir + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
    // A user's cache folder outlives a launch (the driver keeps compiled
    // shaders there): TARLEN_BENCH_CACHE_HOME names one that outlives the
    // benchmark's run; without it every run starts cold.
    const char* cache = std::getenv("TARLEN_BENCH_CACHE_HOME");
    setenv("XDG_CACHE_HOME", cache && *cache ? cache : (dir + "/.cache").c_str(), 1);
    std::filesystem::create_directories(dir + "/.run");
    std::filesystem::permissions(dir + "/.run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir + "/.run").c_str(), 1);
    return true;
  }();
  return done;
}

inline double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline bool Start(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("needs a display (xvfb-run)");
    return false;
  }
  if (!UsePrivateHome()) {
    state.SkipWithError("no private HOME");
    return false;
  }
  // The heap laid out as the program's main() lays it out.
  RFrameHeap::KeepPad();
  RFrameHeap::ReturnLargeBlocks();
  char name[] = "tarlen";
  char* argv[] = {name, nullptr};
  if (Main_Start(1, argv) != -1) {
    state.SkipWithError("the program did not start");
    return false;
  }
  return true;
}

// Runs the loop until the last asset group has loaded and the home screen
// has drawn its first frame; the loop iterations it took, or -1 when it
// never came. `loading` (when given) receives the iterations that began
// with groups still queued: the loading screen's frames.
inline int RunToHomeScreen(int* loading = nullptr) {
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  if (!app) return -1;
  int iterations = 0;
  if (loading) *loading = 0;
  while (app->IsLoadingAssets() || !app->GetView() || !app->GetView()->IsBuilt()) {
    if (loading && app->IsLoadingAssets()) ++*loading;
    Main_LoopIteration();
    if (++iterations > 10000) return -1;
  }
  Main_LoopIteration();  // the first frame of the home screen
  return iterations + 1;
}

// Context switches of every thread of this process so far: each is a
// wake-up.
inline double Wakeups() {
  double total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atof(line.c_str() + line.find(':') + 1);
    }
  }
  return total;
}

// The loop at rest: iterations past the safety redraws that follow the
// last change, then eight seconds measured: CPU of the process per second
// of wall clock (percent of a core), loop iterations, drawn frames and
// thread wake-ups per second.
struct IdleFigures {
  double cpuPercent = 0;
  double iterationsPerSecond = 0;
  double drawnPerSecond = 0;
  double wakeupsPerSecond = 0;
};
inline IdleFigures MeasureIdleLoop() {
  constexpr double kMeasuredSeconds = 8;
  const double settle0 = Seconds(CLOCK_MONOTONIC);
  while (Seconds(CLOCK_MONOTONIC) - settle0 < (kMainQuietAfterMs + 1000) / 1000.0)
    Main_LoopIteration();
  const double wall0 = Seconds(CLOCK_MONOTONIC);
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double wake0 = Wakeups();
  int iterations = 0;
  int drawn = 0;
  while (Seconds(CLOCK_MONOTONIC) - wall0 < kMeasuredSeconds) {
    const int64_t lastDraw = Main_GetLastDrawTime();
    Main_LoopIteration();
    ++iterations;
    if (Main_GetLastDrawTime() != lastDraw) ++drawn;
  }
  const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
  return {100.0 * (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / wall, iterations / wall,
          drawn / wall, (Wakeups() - wake0) / wall};
}

inline void Finish() {
  RequestWindowClose();
  Main_LoopIteration();
  Main_Finish();
}

}  // namespace bench_program
