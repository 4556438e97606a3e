// The timed auto-save of a generated 10,000-node map (a title on every
// node, a body text on every tenth) as the user sees it: the longest
// main-thread frame while the copy runs. The frames are simulated as the
// main loop runs them (the application lock taken for the frame's work,
// the editor's per-frame update inside it), back to back, while the copy
// job runs on its own thread; the goal is under 50 ms. For comparison the
// same copy run whole on the main thread, which is what a frame would take
// if the copy ran inside it. Release build; the figures depend on the
// machine's load, so quote them with it. The data folder points into /tmp.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchMaps.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::u16string kBody =
    u"Notes from the planning meeting: budget approved, the launch moves to the "
    u"second week, design review on Thursday.";

std::string& BenchFolder() {
  static std::string folder = "/tmp/bench_map_autosave_" + std::to_string(getpid());
  return folder;
}

// The data folder goes below the bench folder before anything asks for it;
// the folder goes at the end.
const bool kDataFolderSet = [] {
  setenv("XDG_DATA_HOME", (BenchFolder() + "/data").c_str(), 1);
  std::atexit([] { std::filesystem::remove_all(BenchFolder()); });
  return true;
}();

// The job runner: each job on a thread of its own, joined by the bench.
std::vector<std::thread>& Threads() {
  static std::vector<std::thread> threads;
  return threads;
}

void InstallRunner() {
  RBackgroundTasks::SetStarter([](RProcessRequest& request) {
    auto procedure = std::move(request.procedure);
    void* argument = request.argument;
    Threads().emplace_back([procedure, argument] { procedure(nullptr, argument); });
    return true;
  });
}

void JoinJobs() {
  for (std::thread& thread : Threads()) thread.join();
  Threads().clear();
}

// The map with its file on disk, built once.
RGUIVevoMapEditor* SavedMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    BenchMaps::Build(*slot, count);
    for (size_t i = 0; i < slot->nodes.size(); i += 10) {
      auto* body = new RGUIEditTextMultiline(true);
      body->SetText(kBody.c_str());
      slot->nodes[i]->AddChild(new RGUIVevoMapNodeChild(body, slot->editor, true));
    }
    slot->editor->OrderCanvasChildren();
    const std::u16string folder = RStringUtils::ToUTF16(BenchFolder() + "/maps");
    RFile::CreateFolderTree(folder);
    const std::u16string path = folder + u"/Generated.nodl";
    RFile::WriteTextFile(path, u"7z");
    slot->editor->SetDocumentPath(path);
  }
  return slot->editor;
}

double Minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// One frame: the application lock for the frame's work, as the main loop
// takes it; the stretch includes the wait for the lock.
double Frame(RGUIVevoMapEditor* editor) {
  const auto start = Clock::now();
  {
    RMutexLock lock(GetAppLock());
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    editor->Tick();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LongestFrameDuringAutoSave(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  InstallRunner();
  const int count = static_cast<int>(state.range(0));
  RGUIVevoMapEditor* editor = SavedMap(count);
  int64_t frames = 0;
  for (auto _ : state) {
    // Due at the next frame.
    editor->SetModified(true);
    editor->tLastAutoSave = RAppClock::GetFrameTime() - 120000;
    double longest = 0;
    const auto limit = Clock::now() + std::chrono::seconds(60);
    longest = Frame(editor);
    ++frames;
    if (!editor->IsAutoSaving()) {
      state.SkipWithError("the auto-save did not start");
      break;
    }
    while (editor->IsAutoSaving() && Clock::now() < limit) {
      // The rest of a frame (drawing, the swap) needs no lock.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      longest = std::max(longest, Frame(editor));
      ++frames;
    }
    JoinJobs();
    if (editor->iAutoSaveFailures != 0) {
      state.SkipWithError("the auto-save failed its check");
      break;
    }
    state.SetIterationTime(longest);
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_AutoSaveInsideOneFrame(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  RGUIVevoMapEditor* editor = SavedMap(count);
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool good = editor->AutoSaveContent(nullptr, true, u"", false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!good) {
      state.SkipWithError("the auto-save failed its check");
      break;
    }
  }
}

BENCHMARK(BM_LongestFrameDuringAutoSave)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoSaveInsideOneFrame)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);

}  // namespace
