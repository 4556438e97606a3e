// The program's start-up to its first drawn frame, and what its loop costs
// while nothing happens (CPU time of this process per second of wall clock,
// in percent of one core, with the loop iterations and the drawn frames per
// second). Needs a display: run under
// xvfb-run -a -s "-screen 0 1600x1200x24" with LIBGL_ALWAYS_SOFTWARE=1.
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "app/RMain.h"
#include "app/RScreen.h"
#include "render/RGLHeaders.h"

namespace {

// The program keeps settings and data under HOME: the benchmark uses a
// private one.
bool UsePrivateHome() {
  static const bool done = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "tarlen-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/.cache").c_str(), 1);
    std::filesystem::create_directories(dir + "/.run");
    std::filesystem::permissions(dir + "/.run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir + "/.run").c_str(), 1);
    return true;
  }();
  return done;
}

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool Start(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("needs a display (xvfb-run)");
    return false;
  }
  if (!UsePrivateHome()) {
    state.SkipWithError("no private HOME");
    return false;
  }
  char name[] = "tarlen";
  char* argv[] = {name, nullptr};
  if (Main_Start(1, argv) != -1) {
    state.SkipWithError("the program did not start");
    return false;
  }
  return true;
}

void Finish() {
  RequestWindowClose();
  Main_LoopIteration();
  Main_Finish();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    if (!Start(state)) return;
    Main_OnTick();
    glfwSwapBuffers(GetMainWindow());
    glFinish();
    state.PauseTiming();
    Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleLoop(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!Start(state)) return;
    // Past the activity of the start-up.
    for (int i = 0; i < 20; ++i) Main_LoopIteration();
    state.ResumeTiming();
    const double wall0 = Seconds(CLOCK_MONOTONIC);
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    int frames = 0;
    int drawn = 0;
    while (Seconds(CLOCK_MONOTONIC) - wall0 < 5.0) {
      const int64_t lastDraw = Main_GetLastDrawTime();
      Main_LoopIteration();
      ++frames;
      if (Main_GetLastDrawTime() != lastDraw) ++drawn;
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["frames_per_s"] = frames / wall;
    state.counters["drawn_per_s"] = drawn / wall;
    state.PauseTiming();
    Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
