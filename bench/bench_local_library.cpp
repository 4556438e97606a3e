// The local map list on a library of 2,000 maps (BenchLibrary.h: four maps
// written by the save job and copies of them under distinct names and
// times), in the program's own start-up (BenchProgram.h). One run, phase by
// phase, each a counter:
// - rows_indexed_ms / rows_unindexed_ms: a rebuild of the root folder and
//   the frame that lays its 2,000 rows out, with and without the folder
//   index (MapEnumeration.xml) (goal < 1000 ms each);
// - details_ms, details_max_frame_ms, details_peak_jobs: every map's
//   details read again (each map's time moved by a second) until the reader
//   pool is idle and the rows' picture loads have ended, the longest frame
//   meanwhile (wall time, and the main thread's processor time of the
//   longest in processor time: on a loaded machine a frame mostly waits)
//   and the most picture-load jobs alive at once (goals < 5000 ms, < 50 ms);
//   the phases of the main loop (RFramePhases) of the longest frame in wall
//   and in processor time and of all frames summed go to stderr;
// - rename_ms, rename_cpu_ms, rename_reads: a rebuild after one map was
//   renamed and its frame (wall and main-thread processor time), and the
//   details tasks it started (goals < 200 ms, 0 beyond the renamed map);
// - rows_cold_ms: a rebuild whose 2,000 rows are all made anew, and its
//   frame (a rebuild otherwise keeps the rows of paths still listed);
// - details_heap_mib / details_rss_mib: heap and resident memory after all
//   details above the home screen's first frame (goal < 100 MiB).
// Needs a display; see BenchProgram.h. Release build: scripts/bench.sh.
#include <GLFW/glfw3.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchHomeList.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "foundation/RFramePhases.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsPool.h"
#include "gui/content/RGUIDetailList.h"

namespace {

using bench_home_list::MapCount;
using bench_home_list::NowMs;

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

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The main thread's processor time in the latest FrameMs: on a loaded
// machine the frame's wall time is mostly waiting for a processor.
double g_lastFrameCpuMs = 0;

// One frame's phases (or a run's, summed). startMs is the steady clock's
// (CLOCK_MONOTONIC), so that a profile taken with `perf record -k
// CLOCK_MONOTONIC` can be cut to that frame with `perf script --time`.
struct FramePhases {
  double startMs = 0;
  double wallMs = 0;
  double cpuMs = 0;
  RFramePhases::Slot slots[RFramePhases::kPhaseCount];
};
FramePhases g_lastPhases;
bool g_recordPhases = false;

// One frame without the loop's wait for the next: the frame's own cost.
double FrameMs() {
  if (g_recordPhases) RFramePhases::Clear();
  const double start = NowMs();
  const double cpu = ThreadCpuMs();
  if (Main_OnTick()) {
    RFramePhases::Scope phase(RFramePhases::kSwap);
    glfwSwapBuffers(GetMainWindow());
  }
  {
    RFramePhases::Scope phase(RFramePhases::kPollEvents);
    glfwPollEvents();
  }
  g_lastFrameCpuMs = ThreadCpuMs() - cpu;
  const double wall = NowMs() - start;
  if (g_recordPhases) {
    g_lastPhases.startMs = start;
    g_lastPhases.wallMs = wall;
    g_lastPhases.cpuMs = g_lastFrameCpuMs;
    for (int i = 0; i < RFramePhases::kPhaseCount; ++i)
      g_lastPhases.slots[i] = RFramePhases::Get(static_cast<RFramePhases::Phase>(i));
  }
  return wall;
}

// Maps of 3 to 120 nodes (15 to 280 kB): 2,000 of them fill about 200 MB.
bool MakeLibrary(const std::string& maps, std::string& error) {
  return bench_home_list::GenerateInChild(maps, 58, "bench_local_library", error,
                                          [](const std::string&) { return true; });
}

// Frames until the reader pool is idle and the rows' picture loads have
// ended; the longest frame and the most background jobs alive at once (each
// picture load is a job that waits for a frame to take its upload). False
// when that never happened within the bound.
const RGUILocalFileList* g_list = nullptr;

double g_maxFrameCpuMs = 0;

FramePhases g_total;  // every frame of the run summed
FramePhases g_longestWall;
FramePhases g_longestCpu;
int g_frameIndex = 0;
int g_longestWallIndex = 0;
int g_longestCpuIndex = 0;

void CountFrame(double& maxFrameMs) {
  const double wall = FrameMs();
  ++g_frameIndex;
  g_total.wallMs += wall;
  g_total.cpuMs += g_lastFrameCpuMs;
  for (int i = 0; i < RFramePhases::kPhaseCount; ++i) {
    g_total.slots[i].wallMs += g_lastPhases.slots[i].wallMs;
    g_total.slots[i].cpuMs += g_lastPhases.slots[i].cpuMs;
    g_total.slots[i].count += g_lastPhases.slots[i].count;
  }
  if (wall > maxFrameMs) {
    maxFrameMs = wall;
    g_longestWall = g_lastPhases;
    g_longestWallIndex = g_frameIndex;
  }
  if (g_lastFrameCpuMs > g_maxFrameCpuMs) {
    g_maxFrameCpuMs = g_lastFrameCpuMs;
    g_longestCpu = g_lastPhases;
    g_longestCpuIndex = g_frameIndex;
  }
}

void PrintPhases(const char* what, int index, const FramePhases& frame) {
  fprintf(stderr, "%s: frame %d at %.3f s, %.1f ms wall, %.1f ms cpu\n", what, index,
          frame.startMs / 1000.0, frame.wallMs, frame.cpuMs);
  for (int i = 0; i < RFramePhases::kPhaseCount; ++i) {
    const RFramePhases::Slot& slot = frame.slots[i];
    if (slot.count == 0) continue;
    fprintf(stderr, "  %-16s %8.2f wall %8.2f cpu  x%d\n",
            RFramePhases::Name(static_cast<RFramePhases::Phase>(i)), slot.wallMs, slot.cpuMs,
            slot.count);
  }
}

bool RunUntilDetailsDone(double& maxFrameMs, size_t* peakJobs = nullptr) {
  maxFrameMs = 0;
  g_maxFrameCpuMs = 0;
  g_frameIndex = 0;
  g_total = FramePhases{};
  const double limit = NowMs() + 300000;
  do {
    CountFrame(maxFrameMs);
    if (peakJobs) *peakJobs = std::max(*peakJobs, RJobRunner::GetJobCount());
    if (NowMs() > limit) return false;
  } while (RMapDetailsPool::GetInstance().GetPendingCount() > 0 || RJobRunner::GetJobCount() > 0 ||
           (g_list != nullptr && g_list->GetDetailsWaiting() > 0));
  // The last results are applied by the next frame.
  CountFrame(maxFrameMs);
  return true;
}

// The phases, written against the list's interface; a list without it (the
// stand-in of a build without the map library) skips the run.
template <class List>
void RunPhases(benchmark::State& state, List* list, const std::string& data) {
  constexpr bool kHasList = requires(List* l) {
    l->GetFileCount();
    l->LoadListSettings();
  };
  if constexpr (!kHasList) {
    (void)list;
    (void)data;
    state.SkipWithError("the local list is a stand-in in this build");
  } else {
    g_list = list;
    const std::string maps = data + "/Maps";
    const std::string index = data + "/MapEnumeration.xml";
    double maxFrame = 0;
    const double homeHeap = HeapMiB();
    const double homeRss = ResidentMiB();
    // What the start-up's rebuild started.
    if (!RunUntilDetailsDone(maxFrame)) {
      state.SkipWithError("the details of the start-up never finished");
      return;
    }
    state.counters["files"] = list->GetFileCount();

    auto rebuildMs = [&] {
      const double start = NowMs();
      list->LoadListSettings();
      FrameMs();
      return NowMs() - start;
    };
    state.counters["rows_indexed_ms"] = rebuildMs();
    RunUntilDetailsDone(maxFrame);
    std::error_code ec;
    std::filesystem::remove(index, ec);
    state.counters["rows_unindexed_ms"] = rebuildMs();
    RunUntilDetailsDone(maxFrame);

    // Every map changed in time: all details are read again.
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(maps))
      if (item.is_regular_file()) files.push_back(item.path().string());
    for (const std::string& file : files) {
      struct stat info {};
      if (stat(file.c_str(), &info) != 0) continue;
      timespec times[2] = {info.st_atim, info.st_mtim};
      times[1].tv_sec += 1;
      utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    const double detailsStart = NowMs();
    list->LoadListSettings();
    size_t peakJobs = 0;
    g_recordPhases = true;
    RFramePhases::Enable(true);
    const bool done = RunUntilDetailsDone(maxFrame, &peakJobs);
    RFramePhases::Enable(false);
    g_recordPhases = false;
    PrintPhases("details: longest frame (wall)", g_longestWallIndex, g_longestWall);
    PrintPhases("details: longest frame (cpu)", g_longestCpuIndex, g_longestCpu);
    PrintPhases("details: all frames summed", g_frameIndex, g_total);
    if (!done) {
      state.SkipWithError("the details never finished");
      return;
    }
    state.counters["details_ms"] = NowMs() - detailsStart;
    state.counters["details_max_frame_ms"] = maxFrame;
    state.counters["details_max_frame_cpu_ms"] = g_maxFrameCpuMs;
    state.counters["details_peak_jobs"] = static_cast<double>(peakJobs);
    for (int i = 0; i < 10; ++i) FrameMs();
    state.counters["details_heap_mib"] = HeapMiB() - homeHeap;
    state.counters["details_rss_mib"] = ResidentMiB() - homeRss;

    // One rename on disk, then the rebuild: only that map may be read.
    std::sort(files.begin(), files.end());
    const std::string renamed = maps + "/Renamed for the benchmark.nodl";
    if (files.empty() || rename(files.front().c_str(), renamed.c_str()) != 0) {
      state.SkipWithError("no map to rename");
      return;
    }
    const double renameStart = NowMs();
    const double renameCpu = ThreadCpuMs();
    list->LoadListSettings();
    const int reads = list->GetDetailsRequested();
    FrameMs();
    state.counters["rename_ms"] = NowMs() - renameStart;
    state.counters["rename_cpu_ms"] = ThreadCpuMs() - renameCpu;
    state.counters["rename_reads"] = reads;
    RunUntilDetailsDone(maxFrame);

    // Rows made anew (a rebuild keeps rows of paths still listed): the
    // rows dropped first, then a rebuild and its frame.
    const double coldStart = NowMs();
    list->GetDetailListControl()->RemoveAllItems();
    list->LoadListSettings();
    FrameMs();
    state.counters["rows_cold_ms"] = NowMs() - coldStart;
    RunUntilDetailsDone(maxFrame);
  }
}

void BM_LocalLibrary(benchmark::State& state) {
  for (auto _ : state) {
    bench_home_list::RunOnHomeList(
        state,
        [&state](const std::string& data, std::string& error) {
          const double made = NowMs();
          if (!MakeLibrary(data + "/Maps", error)) return false;
          state.counters["generate_s"] = (NowMs() - made) / 1000.0;
          return true;
        },
        [&state](RGUILocalFileList* list, const std::string& data) {
          RunPhases(state, list, data);
        });
  }
}
BENCHMARK(BM_LocalLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
