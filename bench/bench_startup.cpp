// The program's start-up to its first drawn frame, and what its loop costs
// at the settled home screen while nothing happens (CPU time of this
// process per second of wall clock, in percent of one core, with the loop
// iterations, the drawn frames and the thread wake-ups per second, over
// eight quiet seconds). Needs a display; see BenchProgram.h. The language load that
// start-up makes, for English and two translated languages, needs none.
#include <GLFW/glfw3.h>

#include "BenchProgram.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "render/RGLHeaders.h"

namespace {

using bench_program::Finish;
using bench_program::Seconds;
using bench_program::Start;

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
    // Idle means the home screen is up and settled: past the loading, and
    // past the quick safety redraws that follow the last change.
    if (bench_program::RunToHomeScreen() < 0) {
      state.SkipWithError("the home screen never came");
      return;
    }
    state.ResumeTiming();
    const bench_program::IdleFigures idle = bench_program::MeasureIdleLoop();
    state.counters["cpu_percent"] = idle.cpuPercent;
    state.counters["frames_per_s"] = idle.iterationsPerSecond;
    state.counters["drawn_per_s"] = idle.drawnPerSecond;
    state.counters["wakeups_per_s"] = idle.wakeupsPerSecond;
    state.PauseTiming();
    Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

// What start-up pays for its language: the table read and the texts of the
// chosen language taken, the choice file written.
void BM_LoadLanguage(benchmark::State& state, const char16_t* code) {
  if (!bench_program::UsePrivateHome()) {
    state.SkipWithError("no private HOME");
    return;
  }
  // Start-up has made the data folder by then; without it every save of
  // the choice file would wait through its retries.
  RFile::CreateFolderTree(RFile::GetAppDataFolder());
  RLang& lang = RLang::GetInstance();
  for (auto _ : state) {
    if (!lang.LoadLanguage(code)) {
      state.SkipWithError("the language did not load");
      return;
    }
  }
  state.counters["translated"] = lang.Translate(u"Cancel") != u"Cancel";
}
BENCHMARK_CAPTURE(BM_LoadLanguage, en, u"en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLanguage, de, u"de")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLanguage, ja, u"ja")->Unit(benchmark::kMillisecond);

}  // namespace
