// The file lists' map details on 2,000 maps: copies of three maps saved by
// the document's own save job (12, 300 and 2,000 nodes), each under its own
// name and time. Figures:
// - all details read through the pool (one worker per core), from the
//   first submit to the last result delivered; goal < 5 s;
// - the same again with the details kept (no map opened): the second pass
//   of a rebuild;
// - a rebuild after one map was renamed (its details follow the rename):
//   goal < 200 ms, no map read again.
// Each reports maps_opened per pass.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchMaps.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RInput.h"
#include "library/RMapDetails.h"
#include "library/RMapDetailsCache.h"
#include "library/RMapDetailsPool.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMaps = 2000;

// Started, so posts are queued and delivered here.
class BenchApp : public RAppInterface, public RInput {
 public:
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return true; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return this; }
  bool OnCommand(int, RGUIControl*, void*, void*) override { return false; }
};

class Receiver : public RInput {
 public:
  bool OnCommand(int, RGUIControl*, void*, void*) override {
    // The tasks name no list: their results wait under none.
    for (auto& result : RMapDetailsPool::GetInstance().TakeResults(nullptr)) {
      ++results;
      if (result->entries.size() == 4) ++withEntries;
    }
    return true;
  }
  int results = 0;
  int withEntries = 0;
};

std::string Root() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_map_details_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    fs::create_directories(*path + "/maps");
    std::atexit([] { fs::remove_all(Root()); });
    return path;
  }();
  return *root;
}

struct Library {
  std::vector<std::string> maps;
  std::u16string previews;
};

Library& Maps() {
  static Library* library = [] {
    auto* made = new Library;
    BenchMaps::SetUpOnce();
    std::vector<std::string> originals;
    for (int count : {12, 300, 2000}) {
      const std::string path = Root() + "/Original_" + std::to_string(count) + ".nodl";
      BenchMaps::Map map;
      BenchMaps::Build(map, count);
      if (!BenchMaps::SaveNodl(map.editor, RStringUtils::ToUTF16(path))) std::abort();
      map.editor->ClearDocument(false);
      BenchMaps::DrainDeletions();
      originals.push_back(path);
    }
    const auto base = fs::file_time_type::clock::now();
    for (int i = 0; i < kMaps; ++i) {
      const std::string path = Root() + "/maps/Map " + std::to_string(i) + ".nodl";
      fs::copy_file(originals[i % originals.size()], path);
      fs::last_write_time(path, base - std::chrono::minutes(i));
      made->maps.push_back(path);
    }
    made->previews = RStringUtils::ToUTF16(Root() + "/data/Previews");
    return made;
  }();
  return *library;
}

// Submits every map (rows in order, the first nearest) and waits for the
// last result; the results delivered.
int RunPass(Receiver& receiver) {
  Library& library = Maps();
  RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
  int priority = 0;
  for (const std::string& path : library.maps) {
    RMapDetailsTask task;
    task.mapPath = RStringUtils::ToUTF16(path);
    task.fileToRead = task.mapPath;
    task.workFolder = RMapDetailsCache::WorkFolderFor(library.previews, task.mapPath);
    task.title = RFile::GetFileName(task.mapPath);
    task.extension = u"nodl";
    task.receiver = &receiver;
    pool.Submit(task, priority++);
  }
  while (pool.GetPendingCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const int before = receiver.results;
  RInput::DeliverQueuedMessages();
  return receiver.results - before;
}

void Setup(BenchApp& app) {
  Maps();
  RAppInterface::Register(&app);
}

void BM_AllDetailsThroughPool(benchmark::State& state) {
  BenchApp app;
  Setup(app);
  Receiver receiver;
  uint64_t opened = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RMapDetailsCache::GetInstance().Clear();
    fs::remove_all(RStringUtils::ToUTF8(Maps().previews));
    const uint64_t before = GetMapDetailsOpenCount();
    state.ResumeTiming();
    if (RunPass(receiver) != kMaps) state.SkipWithError("results missing");
    opened = GetMapDetailsOpenCount() - before;
  }
  state.counters["maps_opened"] = static_cast<double>(opened);
  state.counters["with_entries"] = receiver.withEntries / static_cast<double>(state.iterations());
  state.counters["workers"] = RMapDetailsPool::GetInstance().GetWorkerCount();
  RAppInterface::Register(nullptr);
}
BENCHMARK(BM_AllDetailsThroughPool)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SecondPassFromKeptDetails(benchmark::State& state) {
  BenchApp app;
  Setup(app);
  Receiver receiver;
  RunPass(receiver);  // the first pass reads every map
  uint64_t opened = 0;
  for (auto _ : state) {
    const uint64_t before = GetMapDetailsOpenCount();
    if (RunPass(receiver) != kMaps) state.SkipWithError("results missing");
    opened = GetMapDetailsOpenCount() - before;
  }
  state.counters["maps_opened"] = static_cast<double>(opened);
  RAppInterface::Register(nullptr);
}
BENCHMARK(BM_SecondPassFromKeptDetails)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebuildAfterOneRename(benchmark::State& state) {
  BenchApp app;
  Setup(app);
  Receiver receiver;
  RunPass(receiver);
  Library& library = Maps();
  uint64_t opened = 0;
  int round = 0;
  double renameMs = 0;
  double passMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string& path = library.maps[static_cast<size_t>(round * 7) % library.maps.size()];
    const std::string renamed = Root() + "/maps/Renamed " + std::to_string(round++) + ".nodl";
    fs::rename(path, renamed);
    const uint64_t before = GetMapDetailsOpenCount();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RMapDetailsCache::GetInstance().Rename(RStringUtils::ToUTF16(path),
                                           RStringUtils::ToUTF16(renamed));
    const auto mid = std::chrono::steady_clock::now();
    path = renamed;
    if (RunPass(receiver) != kMaps) state.SkipWithError("results missing");
    const auto end = std::chrono::steady_clock::now();
    renameMs += std::chrono::duration<double, std::milli>(mid - start).count();
    passMs += std::chrono::duration<double, std::milli>(end - mid).count();
    opened = GetMapDetailsOpenCount() - before;
  }
  state.counters["rename_ms"] = renameMs / static_cast<double>(state.iterations());
  state.counters["pass_ms"] = passMs / static_cast<double>(state.iterations());
  state.counters["maps_opened"] = static_cast<double>(opened);
  RAppInterface::Register(nullptr);
}
BENCHMARK(BM_RebuildAfterOneRename)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
