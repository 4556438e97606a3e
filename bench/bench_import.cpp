// The imports on the generated maps of 1,000, 10,000 and 50,000 nodes (a
// title on every node, BenchMaps::Build): the map written as OPML by the
// outline export and as a FreeVevo ".mm" file, then imported into a fresh
// editor by the import job on a thread of its own while this thread plays
// the main thread, taking the application lock every millisecond as the
// frame tick does. Figures: the job from start to finish, the longest wait
// of the main thread for the lock, and the heap the parsed document holds
// per node.
//
// Goals: job time linear in the nodes; 10,000 nodes < 3 s, 50,000 < 15 s;
// the longest main-thread wait < 50 ms; parse heap < 2 KB a node.
//
// Figures, December (Release; one run each, the machine shared, load 29
// to 31 on 8 cores, so wall times run 2 to 4 times the CPU times):
//   OPML      1,000: 221 ms;  10,000: 1.42 s (goal 3 s);  50,000: 7.6 s
//             (goal 15 s); 221, 142, 151 us a node (linear)
//   FreeVevo  1,000: 37 ms;   10,000: 382 ms;  50,000: 2.8 s; 37, 38,
//             57 us a node
//   longest main-thread wait: 13 / 18 / 106 ms (OPML), 0.4 / 18 / 341 ms
//             (FreeVevo) at 1,000 / 10,000 / 50,000 (goal 50 ms: missed
//             at 50,000, where the finish's whole-map passes, the theme
//             and the layout of the first node, run in one hold)
//   parse heap held: 398 to 408 B a node for both (goal 2 KB)
// OPML costs more than FreeVevo per node: the theme it applies at the end
// restyles every node.
//
// The new-map wizard's step 0: from Show to the eleven layout items ready
// (the task that builds their small maps, run on this thread, and the
// hand-over of its result). Goal < 2 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchMaps.h"
#include "export/ROpmlWriter.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "newmap/RForeignXmlLoader.h"
#include "newmap/RFreeVevoImport.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "newmap/ROpmlImport.h"
#include "newmap/RTemplateFiles.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = "/tmp/bench_import_" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all("/tmp/bench_import_" + std::to_string(getpid())); });
    return path;
  }();
  return folder;
}

std::string Escaped(const std::u16string& text) {
  std::string utf8;
  RStringUtils::UTF16ToUTF8(text.c_str(), utf8);
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The map as a FreeVevo file: one NODE per node, nested as the tree.
std::string MmOf(RGUIVevoMapNode* root) {
  std::string out = "<map version=\"1.0.1\">\n";
  struct Level {
    RGUIVevoMapNode* node;
    int next;
  };
  std::vector<Level> stack{{root, 0}};
  const char16_t* title = RVevoMapNodeGeometry::GetNodeTitleText(root);
  out += "<node TEXT=\"" + Escaped(title ? title : u"") + "\">";
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next < level.node->GetSubNodeCount()) {
      RGUIVevoMapNode* sub = level.node->GetSubNode(level.next++);
      const char16_t* text = RVevoMapNodeGeometry::GetNodeTitleText(sub);
      out += "<node TEXT=\"" + Escaped(text ? text : u"") + "\">";
      stack.push_back({sub, 0});
      continue;
    }
    out += "</node>\n";
    stack.pop_back();
  }
  return out + "</map>\n";
}

// The two files of a size, written once.
std::u16string FileOf(int count, bool opml) {
  static auto& files = *new std::map<std::pair<int, bool>, std::u16string>();
  auto& slot = files[{count, opml}];
  if (!slot.empty()) return slot;
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  const std::string path = Folder() + "/Map" + std::to_string(count) + (opml ? ".opml" : ".mm");
  RStringUtils::UTF8ToUTF16(path.c_str(), slot);
  if (opml) {
    ROpmlWriter writer;
    if (!writer.Write(slot, map.editor)) slot.clear();
  } else {
    const std::string text = MmOf(map.nodes[0]);
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
  }
  return slot;
}

RProcessRequest* g_request = nullptr;

void MeasureJob(benchmark::State& state, bool opml) {
  BenchMaps::SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const std::u16string path = FileOf(count, opml);
  if (path.empty()) {
    state.SkipWithError("the file could not be written");
    return;
  }
  RProcessRequest request;
  g_request = &request;
  RBackgroundTasks::SetStarter([](RProcessRequest& started) {
    *g_request = std::move(started);
    return true;
  });
  double total = 0;
  double longestWait = 0;
  for (auto _ : state) {
    auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
    const auto start = Clock::now();
    const bool started = opml ? ImportOpmlFile(path, editor, 1, 2, 3, nullptr)
                              : ImportFreeVevoFile(path, editor, 1, 2, 3, nullptr);
    if (!started || !request.procedure) {
      state.SkipWithError("the import did not start");
      delete editor;
      break;
    }
    RProcessInterface record;
    std::atomic<bool> done{false};
    std::thread job([&] {
      request.procedure(record.GetKey(), request.argument);
      done = true;
    });
    // The main thread's frames: the lock taken every millisecond.
    while (!done.load()) {
      const auto before = Clock::now();
      {
        RMutexLock lock(GetAppLock());
        longestWait = std::max(longestWait,
                               std::chrono::duration<double>(Clock::now() - before).count());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    job.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    if (RProcessInterface::GetState(record.GetKey()) != RProcessInterface::kFinished)
      state.SkipWithError("the import failed");
    request = RProcessRequest();
    editor->ClearDocument(false);
    delete editor;
    BenchMaps::DrainDeletions();
  }
  RBackgroundTasks::SetStarter(nullptr);
  state.counters["us_per_node"] = total * 1e6 / static_cast<double>(state.iterations()) / count;
  state.counters["longest_main_wait_ms"] = longestWait * 1e3;
}

void MeasureParse(benchmark::State& state, bool opml) {
  BenchMaps::SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const std::u16string path = FileOf(count, opml);
  double heapPerNode = 0;
  for (auto _ : state) {
    const size_t before = BenchMaps::HeapInUse();
    RXMLDocument document;
    if (!RForeignXmlLoader::LoadFile(path, document, opml ? u"" : u"RICHCONTENT")) {
      state.SkipWithError("the parse failed");
      break;
    }
    heapPerNode = static_cast<double>(BenchMaps::HeapInUse() - before) / count;
  }
  state.counters["heap_B_per_node"] = heapPerNode;
}

void BM_ImportOpml(benchmark::State& state) { MeasureJob(state, true); }
void BM_ImportFreeVevo(benchmark::State& state) { MeasureJob(state, false); }
void BM_ParseOpml(benchmark::State& state) { MeasureParse(state, true); }
void BM_ParseFreeVevo(benchmark::State& state) { MeasureParse(state, false); }

// Posts reach only a started application.
class WizardBenchApp : public RAppInterface, public RInput {
 public:
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return true; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return this; }
  bool OnCommand(int, RGUIControl*, void*, void*) override { return false; }
};

void BM_WizardStepZero(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  static auto* app = new WizardBenchApp();
  RAppInterface::Register(app);
  // The gallery's request fails at once: nothing listens there.
  RTemplateFiles::SetWebHost(u"https://127.0.0.1:1");
  BenchMaps::Map map;
  BenchMaps::Build(map, 1);
  BenchMaps::KeepJobs();
  auto* wizard = new RGUIVevoMapWizard(true);
  wizard->SetSize(1200, 800);
  size_t items = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    wizard->Show(map.editor, RStringUtils::ToUTF16(Folder()), u"Bench", 50, 51, 52, 95, 96, 97,
                 app);
    BenchMaps::RunStartedJob();
    for (int pass = 0; pass < 100 && wizard->IsBusy(); ++pass) {
      RInput::DispatchPending(app);
      wizard->Tick();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    items = wizard->GetChoiceItems().size();
    wizard->Close();
    RInput::DispatchPending(app);
    for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  }
  if (items != RGUIVevoMapWizard::kLayoutCount) state.SkipWithError("the items are not all there");
  wizard->DeleteLater();
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  RBackgroundTasks::SetStarter(nullptr);
  RTemplateFiles::SetWebHost(u"");
  RAppInterface::Register(nullptr);
}

BENCHMARK(BM_WizardStepZero)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOpml)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFreeVevo)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOpml)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFreeVevo)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
