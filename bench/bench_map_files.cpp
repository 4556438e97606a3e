// The native document on generated maps of 1,000, 10,000 and 50,000 nodes
// (a title on every node): the save job (from the save's start to the
// job's finished state: parts, check, stored archive, read-back, test,
// move, timed copies, backup) and the open job (from the open's start to
// its finished state, the first timed copy included), of the generated
// map's file and of that map saved again after an open. The open job also
// reads the varied maps of BenchMaps.h and a chain of 100,000 nodes, one
// sub-node under the other. All should grow linearly with the nodes; reported per node, as min and median of five
// repetitions, with the load average beside them. The jobs run on this
// thread as the job runner would run them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchMaps.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {

using BenchMaps::DrainDeletions;
using BenchMaps::KeepJobs;
using BenchMaps::RunStartedJob;
using BenchMaps::SetUpOnce;
using Clock = std::chrono::steady_clock;

// Everything below a private folder: the data folder (cache folders, the
// work folder, the backup) and the maps. Set before the data folder is
// first asked for.
// Removed at exit; kept alive until then.
std::string BenchRoot() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_map_files_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    RFile::CreateFolderTree(RStringUtils::ToUTF16(*path + "/maps"));
    std::atexit([] { std::filesystem::remove_all(BenchRoot()); });
    return path;
  }();
  return *root;
}

std::u16string MapPath(int count) {
  return RStringUtils::ToUTF16(BenchRoot() + "/maps/Map_" + std::to_string(count) + ".nodl");
}

double Minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Saves the map to its path; seconds from the save's start to the job's
// end, negative when the job failed.
double SaveOnce(RGUIVevoMapEditor* editor, const std::u16string& path) {
  editor->SetDocumentPath(path);
  editor->SetModified(true);
  const auto start = Clock::now();
  if (!editor->StartSave(path, false, 0, 0)) return -1;
  const int32_t state = RunStartedJob();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return state == RProcessInterface::kFinished ? seconds : -1;
}

void BM_SaveMap(benchmark::State& state) {
  BenchRoot();
  SetUpOnce();
  KeepJobs();
  const int count = static_cast<int>(state.range(0));
  RGUIVevoMapEditor* editor = BenchMaps::CachedMap(count).editor;
  const std::u16string path = MapPath(count);
  double total = 0;
  for (auto _ : state) {
    const double seconds = SaveOnce(editor, path);
    if (seconds < 0) {
      state.SkipWithError("the save job failed");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["us_per_node"] = total * 1e6 / static_cast<double>(state.iterations()) / count;
  state.counters["file_B_per_node"] =
      static_cast<double>(RFile::GetFileSize(path)) / static_cast<double>(count);
  state.counters["load1"] = LoadAverage();
}

// With a second argument of 1 the file opened is the map as the program
// saves it after an open (its contents laid out by the reader), which the
// open's first timed copy takes over instead of writing it again; with 0
// it is the generated map's own first save.
void BM_OpenMap(benchmark::State& state) {
  BenchRoot();
  SetUpOnce();
  KeepJobs();
  const int count = static_cast<int>(state.range(0));
  const bool resaved = state.range(1) != 0;
  const std::u16string saved = MapPath(count);
  if (!RFile::FileExists(saved) && SaveOnce(BenchMaps::CachedMap(count).editor, saved) < 0) {
    state.SkipWithError("the save job failed");
    return;
  }
  auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
  std::u16string path = saved;
  if (resaved) {
    path = RStringUtils::ToUTF16(BenchRoot() + "/maps/Resaved_" + std::to_string(count) + ".nodl");
    if (!RFile::FileExists(path)) {
      editor->OpenFile(saved, true);
      if (RunStartedJob() != RProcessInterface::kFinished || SaveOnce(editor, path) < 0) {
        state.SkipWithError("the resave failed");
        return;
      }
    }
  }
  double total = 0;
  for (auto _ : state) {
    editor->ClearDocument(false);
    DrainDeletions();
    const auto start = Clock::now();
    editor->OpenFile(path, true);
    const int32_t end = RunStartedJob();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (end != RProcessInterface::kFinished || static_cast<int>(editor->uNodeCount) != count) {
      state.SkipWithError("the open job failed");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  editor->ClearDocument(false);
  DrainDeletions();
  delete editor;
  DrainDeletions();
  state.counters["us_per_node"] = total * 1e6 / static_cast<double>(state.iterations()) / count;
  state.counters["load1"] = LoadAverage();
}

// Opens the file SavedMap wrote for the map (varied or chain).
void BM_OpenGeneratedMap(benchmark::State& state) {
  BenchRoot();
  SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const bool chain = state.range(1) != 0;
  if (BenchMaps::SavedMap(BenchRoot() + "/maps", count, chain) == nullptr) {
    state.SkipWithError("the generated map did not save and open");
    return;
  }
  const std::u16string path = RStringUtils::ToUTF16(
      BenchRoot() + "/maps" + (chain ? "/Chain_" : "/Varied_") + std::to_string(count) + ".nodl");
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::unique_ptr<BenchMaps::Map> map = BenchMaps::OpenNodl(path);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!map || static_cast<int>(map->nodes.size()) != count) {
      state.SkipWithError("the open job failed");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    map->editor->ClearDocument(false);
    DrainDeletions();
  }
  state.counters["us_per_node"] = total * 1e6 / static_cast<double>(state.iterations()) / count;
  state.counters["file_B_per_node"] =
      static_cast<double>(RFile::GetFileSize(path)) / static_cast<double>(count);
  state.counters["load1"] = LoadAverage();
}

BENCHMARK(BM_SaveMap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMap)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenGeneratedMap)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);

}  // namespace
