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
//   meanwhile and the most picture-load jobs alive at once (goals < 5000
//   ms, < 50 ms);
// - rename_ms, rename_reads: a rebuild after one map was renamed, and the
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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchLibrary.h"
#include "BenchProgram.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsPool.h"
#include "gui/content/RGUIDetailList.h"

namespace {

// TARLEN_BENCH_LIBRARY_MAPS chooses another count (a quick look).
int MapCount() {
  const char* value = std::getenv("TARLEN_BENCH_LIBRARY_MAPS");
  const int count = value && *value ? std::atoi(value) : 0;
  return count > 0 ? count : 2000;
}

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

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One frame without the loop's wait for the next: the frame's own cost.
double FrameMs() {
  const double start = NowMs();
  if (Main_OnTick()) glfwSwapBuffers(GetMainWindow());
  glfwPollEvents();
  return NowMs() - start;
}

// The library is made in a child process, so the program later starts in
// a process whose fonts and registries the generator never touched.
bool MakeLibrary(const std::string& maps, std::string& error) {
  const pid_t child = fork();
  if (child < 0) {
    error = "fork failed";
    return false;
  }
  if (child == 0) {
    BenchLibrary::Options options;
    options.maps = maps;
    options.count = MapCount();
    // Maps of 3 to 120 nodes (15 to 280 kB): 2,000 of them fill about 200 MB.
    options.distinct = 4;
    options.hostile = false;
    options.seed = 58;
    std::vector<BenchLibrary::Entry> entries;
    std::string failure;
    const bool made = BenchLibrary::Generate(options, entries, failure);
    BenchLibrary::RemoveSaveLeftovers();
    if (!made) fprintf(stderr, "bench_local_library: %s\n", failure.c_str());
    fflush(stderr);
    _exit(made ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the library was not generated";
    return false;
  }
  return true;
}

// Frames until the reader pool is idle and the rows' picture loads have
// ended; the longest frame and the most background jobs alive at once (each
// picture load is a job that waits for a frame to take its upload). False
// when that never happened within the bound.
const RGUILocalFileList* g_list = nullptr;

bool RunUntilDetailsDone(double& maxFrameMs, size_t* peakJobs = nullptr) {
  maxFrameMs = 0;
  const double limit = NowMs() + 300000;
  do {
    maxFrameMs = std::max(maxFrameMs, FrameMs());
    if (peakJobs) *peakJobs = std::max(*peakJobs, RJobRunner::GetJobCount());
    if (NowMs() > limit) return false;
  } while (RMapDetailsPool::GetInstance().GetPendingCount() > 0 || RJobRunner::GetJobCount() > 0 ||
           (g_list != nullptr && g_list->GetDetailsWaiting() > 0));
  // The last results are applied by the next frame.
  maxFrameMs = std::max(maxFrameMs, FrameMs());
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
    if (!RunUntilDetailsDone(maxFrame, &peakJobs)) {
      state.SkipWithError("the details never finished");
      return;
    }
    state.counters["details_ms"] = NowMs() - detailsStart;
    state.counters["details_max_frame_ms"] = maxFrame;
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
    list->LoadListSettings();
    const int reads = list->GetDetailsRequested();
    FrameMs();
    state.counters["rename_ms"] = NowMs() - renameStart;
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
    if (!bench_program::UsePrivateHome()) {
      state.SkipWithError("no private HOME");
      return;
    }
    const std::string data =
        std::string(std::getenv("XDG_DATA_HOME")) + "/Larkspinel/Tarlen";
    std::string error;
    const double made = NowMs();
    if (!MakeLibrary(data + "/Maps", error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.counters["generate_s"] = (NowMs() - made) / 1000.0;
    if (!bench_program::Start(state)) return;
    if (bench_program::RunToHomeScreen() < 0) {
      state.SkipWithError("the home screen never came");
      return;
    }
    auto* app = static_cast<VevoMapApp*>(RApp::Get());
    VevoMapView* view = app ? app->GetView() : nullptr;
    RGUIFileListManager* library = view ? view->library : nullptr;
    RGUIBaseFileList* page = library ? library->GetCurrentPage() : nullptr;
    auto* list = page && IsControlAlive(page, RGUILocalFileList::kType)
                     ? dynamic_cast<RGUILocalFileList*>(page)
                     : nullptr;
    if (!list) {
      state.SkipWithError("no local list on the home screen");
    } else {
      RunPhases(state, list, data);
    }
    state.PauseTiming();
    bench_program::Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LocalLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
