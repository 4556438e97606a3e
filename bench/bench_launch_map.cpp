// Launching the program with a map on its command line, to the first drawn
// frame that shows the map laid out, for the 10,000- and 50,000-node maps
// of BenchMaps.h (Build, saved as ".nodl" once per process), for the
// 200,000-node map whose nodes all stand at the origin (BuildStacked: its
// read is repaired, so the open job writes its copy node by node while the
// map is shown; goal: interactive under 10 s and 1 GB), and for a node
// holding a 10 MB title of words or of one word (BuildLongTitle; goal:
// under 5 s and 600 MB). peak_rss_MB is the process's peak resident size
// from the start to that frame, rss_MB its size then. The split, in
// seconds from the start: the home screen built behind the loading screen
// (home_s), the map's tree read and handed to the canvas by the open job
// (tree_s), the job's end as the editor learns it (job_end_s), every node
// laid out (layout_s) and the first frame drawn after that (frame_s);
// end_to_frame_s is the part from the job's end to that frame. One launch
// per run: take medians with --benchmark_repetitions=5. And what the loop
// costs with a map of six nodes launched and settled, before and after the
// save that Ctrl+S starts (with its preview render): CPU time of this
// process per second of wall clock, in percent of one core, and drawn
// frames per second, over one quiet safety-redraw period each, as the idle
// loop of bench_startup measures them. Needs a display; see
// BenchProgram.h.
#include <GLFW/glfw3.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchMaps.h"
#include "BenchProgram.h"
#include "foundation/RAppLock.h"
#include "library/RGUIFileListManager.h"
#include "render/RGLHeaders.h"

namespace {

using bench_program::Seconds;

enum class Kind { kTree, kStacked, kLongTitle, kLongWord };

// The map file of the kind and size, written once into the private home.
std::string MapFile(Kind kind, int count) {
  static auto& files = *new std::map<std::pair<Kind, int>, std::string>();
  auto& file = files[{kind, count}];
  if (!file.empty()) return file;
  BenchMaps::SetUpOnce();
  const std::string folder = std::string(std::getenv("HOME")) + "/Maps";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Launch_" + std::to_string(int(kind)) + "_" +
                           std::to_string(count) + ".nodl";
  {
    BenchMaps::Map map;
    switch (kind) {
      case Kind::kTree: BenchMaps::Build(map, count); break;
      case Kind::kStacked: BenchMaps::BuildStacked(map, count); break;
      case Kind::kLongTitle: BenchMaps::BuildLongTitle(map, size_t(count), false); break;
      case Kind::kLongWord: BenchMaps::BuildLongTitle(map, size_t(count), true); break;
    }
    if (!BenchMaps::SaveNodl(map.editor, RStringUtils::ToUTF16(path))) return {};
    map.editor->ClearDocument(false);
    BenchMaps::DrainDeletions();
  }
  BenchMaps::DrainDeletions();
  malloc_trim(0);
  file = path;
  return file;
}

// The kernel's peak resident size starts again from the current one.
void ResetPeakRss() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// VmHWM (peak) or VmRSS (now) of the process, in MB.
double RssMB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0) kb = std::atof(line + n + 1);
  }
  std::fclose(f);
  return kb / 1024.0;
}

// The map file of the size for a launch; empty when the benchmark cannot
// run (it was told why).
std::string LaunchMap(benchmark::State& state, Kind kind, int count) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("needs a display (xvfb-run)");
    return {};
  }
  if (!bench_program::UsePrivateHome()) {
    state.SkipWithError("no private HOME");
    return {};
  }
  std::string map = MapFile(kind, count);
  if (map.empty()) state.SkipWithError("the map could not be written");
  return map;
}

// Every node of the editor's map laid out, with no relayout asked for.
bool IsLaidOut(const RGUIVevoMapEditor* editor, size_t& nodes) {
  if (editor->bRelayoutRequested) return false;
  std::vector<const RGUIVevoMapNode*> stack(editor->topLevelNodes.begin(),
                                            editor->topLevelNodes.end());
  nodes = 0;
  while (!stack.empty()) {
    const RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    ++nodes;
    if (node->bNeedsLayout) return false;
    for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
  }
  return nodes > 0;
}

void BM_LaunchWithMap(benchmark::State& state, Kind kind) {
  const int count = static_cast<int>(state.range(0));
  const std::string map = LaunchMap(state, kind, count);
  if (map.empty()) return;
  double home = 0, tree = 0, jobEnd = 0, layout = 0, frame = 0, peak = 0, rss = 0;
  size_t laidOutNodes = 0;
  // The heap laid out as the program's main() lays it out.
  RFrameHeap::KeepPad();
  RFrameHeap::ReturnLargeBlocks();
  for (auto _ : state) {
    ResetPeakRss();
    char name[] = "tarlen";
    std::string argument = map;
    char* argv[] = {name, argument.data(), nullptr};
    const double t0 = Seconds(CLOCK_MONOTONIC);
    if (Main_Start(2, argv) != -1) {
      state.SkipWithError("the program did not start");
      return;
    }
    auto* app = static_cast<VevoMapApp*>(RApp::Get());
    RGUIVevoMapEditor* editor = app->GetView() ? app->GetView()->editor : nullptr;
    if (!editor) {
      state.SkipWithError("no editor");
      return;
    }
    // The open job hands the tree over on its own thread: watched there.
    std::atomic<bool> stop{false};
    std::atomic<double> treeAt{0};
    std::thread watcher([&] {
      bool seenLoading = false;
      while (!stop.load()) {
        const bool loading = editor->bLoading.load() != 0;
        if (loading) seenLoading = true;
        if (seenLoading && !loading) {
          treeAt.store(Seconds(CLOCK_MONOTONIC));
          return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    double tHome = 0, tJob = 0, tLayout = 0, tFrame = 0;
    for (int i = 0; i < 100000 && tFrame == 0; ++i) {
      const int64_t lastDraw = Main_GetLastDrawTime();
      Main_LoopIteration();
      const bool drew = Main_GetLastDrawTime() != lastDraw;
      const double now = Seconds(CLOCK_MONOTONIC);
      if (tHome == 0 && !app->IsLoadingAssets() && app->GetView()->IsBuilt()) tHome = now;
      if (tJob == 0 && editor->tLoadedTime != 0) tJob = now;
      if (tJob != 0 && tLayout == 0 && editor->IsShown() && IsLaidOut(editor, laidOutNodes))
        tLayout = now;
      // The frame drawn in the iteration that finished the layout counts.
      if (tLayout != 0 && drew && tHome != 0) {
        glFinish();
        tFrame = Seconds(CLOCK_MONOTONIC);
      }
    }
    stop.store(true);
    watcher.join();
    state.PauseTiming();
    if (tFrame == 0) {
      state.SkipWithError("the map never showed");
      bench_program::Finish();
      return;
    }
    peak = std::max(peak, RssMB("VmHWM:"));
    rss = std::max(rss, RssMB("VmRSS:"));
    home += tHome - t0;
    tree += treeAt.load() - t0;
    jobEnd += tJob - t0;
    layout += tLayout - t0;
    frame += tFrame - t0;
    editor->SetModified(false);
    bench_program::Finish();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["home_s"] = home / n;
  state.counters["tree_s"] = tree / n;
  state.counters["job_end_s"] = jobEnd / n;
  state.counters["layout_s"] = layout / n;
  state.counters["frame_s"] = frame / n;
  state.counters["end_to_frame_s"] = (frame - jobEnd) / n;
  state.counters["nodes"] = static_cast<double>(laidOutNodes);
  state.counters["peak_rss_MB"] = peak;
  state.counters["rss_MB"] = rss;
}
BENCHMARK_CAPTURE(BM_LaunchWithMap, tree, Kind::kTree)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LaunchWithMap, stacked, Kind::kStacked)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// 10 MB of characters.
BENCHMARK_CAPTURE(BM_LaunchWithMap, long_title, Kind::kLongTitle)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LaunchWithMap, long_word, Kind::kLongWord)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The loop at rest: iterations past the quick safety redraws that follow
// the last change, then one quiet safety-redraw period measured.
struct IdleFigures {
  double cpuPercent = 0;
  double drawnPerSecond = 0;
};
IdleFigures MeasureIdleLoop() {
  const double settle0 = Seconds(CLOCK_MONOTONIC);
  while (Seconds(CLOCK_MONOTONIC) - settle0 < (kMainQuietAfterMs + 1000) / 1000.0) {
    Main_LoopIteration();
  }
  const double wall0 = Seconds(CLOCK_MONOTONIC);
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  int drawn = 0;
  while (Seconds(CLOCK_MONOTONIC) - wall0 < kMainQuietSafetyRedrawMs / 1000.0) {
    const int64_t lastDraw = Main_GetLastDrawTime();
    Main_LoopIteration();
    if (Main_GetLastDrawTime() != lastDraw) ++drawn;
  }
  const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  return {100.0 * cpu / wall, drawn / wall};
}

// Iterations until the condition holds; false after a minute.
template <typename Condition>
bool LoopUntil(Condition reached) {
  const double t0 = Seconds(CLOCK_MONOTONIC);
  while (!reached()) {
    if (Seconds(CLOCK_MONOTONIC) - t0 > 60) return false;
    Main_LoopIteration();
  }
  return true;
}

void BM_IdleMapAfterSave(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string map = LaunchMap(state, Kind::kTree, count);
  if (map.empty()) return;
  for (auto _ : state) {
    state.PauseTiming();
    char name[] = "tarlen";
    std::string argument = map;
    char* argv[] = {name, argument.data(), nullptr};
    if (Main_Start(2, argv) != -1) {
      state.SkipWithError("the program did not start");
      return;
    }
    auto* app = static_cast<VevoMapApp*>(RApp::Get());
    RGUIVevoMapEditor* editor = app->GetView() ? app->GetView()->editor : nullptr;
    if (!editor || !LoopUntil([&] {
          return editor->tLoadedTime != 0 && editor->IsShown() && !editor->IsBusy();
        })) {
      state.SkipWithError("the map never showed");
      bench_program::Finish();
      return;
    }
    const IdleFigures before = MeasureIdleLoop();
    // A change, then the save that Ctrl+S starts.
    {
      RMutexLock lock(GetAppLock());
      editor->SetModified(true);
      editor->SaveWithPreview(true, 0, 0);
    }
    if (!LoopUntil([&] { return !editor->IsBusy() && !editor->IsModified(); })) {
      state.SkipWithError("the map was not saved");
      bench_program::Finish();
      return;
    }
    state.ResumeTiming();
    const IdleFigures after = MeasureIdleLoop();
    state.PauseTiming();
    state.counters["cpu_before_percent"] = before.cpuPercent;
    state.counters["drawn_before_per_s"] = before.drawnPerSecond;
    state.counters["cpu_after_percent"] = after.cpuPercent;
    state.counters["drawn_after_per_s"] = after.drawnPerSecond;
    bench_program::Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleMapAfterSave)->Arg(6)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
