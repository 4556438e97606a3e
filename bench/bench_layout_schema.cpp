// The layout schema panel on generated maps of 1,000 and 10,000 nodes:
// the eleven previews built (the job's body and the main thread's hand-over
// and first layout), a layout choice at the root applied and laid out, and
// the commit (OK, one undo step with the branch before and after) and its
// undo. Goals: previews < 1 s; choice, OK and undo < 100 ms each.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchMaps.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RInput.h"
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

using P = RGUILayoutSchemaSlideIn;

// Child changes and posts are delivered only to a started application.
class BenchApp : public RAppInterface, public RInput {
 public:
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return true; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return this; }
  bool OnCommand(int, RGUIControl*, void*, void*) override { return false; }
};

BenchApp& App() {
  static auto* app = new BenchApp();
  static const bool registered = [] {
    RAppInterface::Register(app);
    return true;
  }();
  (void)registered;
  return *app;
}

// One laid-out interactive map per size, its panel among the editor's.
BenchMaps::Map& PanelMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    BenchMaps::Build(*slot, count, true, 1, true);
    slot->editor->Enable();
    RVevoMapLayout::SetSubNodeLayout(slot->nodes[0], 1, 6, true, false);
  }
  return *slot;
}

P* PanelOf(BenchMaps::Map& map) { return dynamic_cast<P*>(map.editor->pLayoutSchemaSlideIn); }

void Dispatch() {
  RInput::DispatchPending(&App());
  RInput::DispatchPending(&App());
}

// Opens the panel for the root with its previews ready.
void OpenReady(BenchMaps::Map& map) {
  P* panel = PanelOf(map);
  map.editor->pSelectedNode = map.nodes[0];
  panel->OpenFor(map.nodes[0], 6025, 6026, map.editor, 0);
  BenchMaps::RunStartedJob();
  RInput::PostMessageId(panel, P::kJobFinishedId);
  Dispatch();
}

RGUIContentButton* PreviewOf(P* panel, int layout) {
  for (RGUIContentButton* item : panel->GetPreviewItems()) {
    RGUIVevoMapEditor* preview = P::GetLayoutPreviewEditor(item);
    RGUIVevoMapNode* root = preview ? preview->GetFirstTopLevelNode() : nullptr;
    if (root && root->eSubNodeLayout == layout) return item;
  }
  return nullptr;
}

// A fresh panel each time: the job, the hand-over and the first layout.
void BM_BuildPreviews(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  App();
  BenchMaps::KeepJobs();
  BenchMaps::Map& map = PanelMap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto* panel = new P(true);
    map.editor->AddChild(panel);
    panel->OpenFor(map.nodes[0], 0, 0, nullptr, 0);
    BenchMaps::RunStartedJob();
    RInput::PostMessageId(panel, P::kJobFinishedId);
    Dispatch();
    if (panel->GetPreviewItems().size() != 11) state.SkipWithError("previews missing");
    state.PauseTiming();
    panel->EndEditing(true);
    map.editor->DeleteChild(panel);
    BenchMaps::DrainDeletions();
    RInput::DeliverQueuedMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildPreviews)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A preview chosen at the root: the whole branch takes it and is laid out.
void BM_ChooseLayoutAtRoot(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  App();
  BenchMaps::KeepJobs();
  BenchMaps::Map& map = PanelMap(static_cast<int>(state.range(0)));
  P* panel = PanelOf(map);
  OpenReady(map);
  RGUIContentButton* items[2] = {PreviewOf(panel, 3), PreviewOf(panel, 4)};
  int k = 0;
  for (auto _ : state) {
    RGUIContentButton* item = items[k++ % 2];
    panel->OnCommand(item->iCommandId, item, nullptr, nullptr);
  }
  panel->CancelEditing();
  Dispatch();
}
BENCHMARK(BM_ChooseLayoutAtRoot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// OK after a choice: the branch's after-snapshot and the undo entry.
void BM_Ok(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  App();
  BenchMaps::KeepJobs();
  BenchMaps::Map& map = PanelMap(static_cast<int>(state.range(0)));
  P* panel = PanelOf(map);
  for (auto _ : state) {
    state.PauseTiming();
    OpenReady(map);
    RGUIContentButton* item = PreviewOf(panel, 4);
    panel->OnCommand(item->iCommandId, item, nullptr, nullptr);
    state.ResumeTiming();
    panel->OnCommand(P::kOkId, nullptr, nullptr, nullptr);
    state.PauseTiming();
    Dispatch();
    map.editor->Undo();
    map.editor->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Ok)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Undo of that step: the branch back from the before-snapshot, laid out.
void BM_Undo(benchmark::State& state) {
  BenchMaps::SetUpOnce();
  App();
  BenchMaps::KeepJobs();
  BenchMaps::Map& map = PanelMap(static_cast<int>(state.range(0)));
  P* panel = PanelOf(map);
  for (auto _ : state) {
    state.PauseTiming();
    OpenReady(map);
    RGUIContentButton* item = PreviewOf(panel, 4);
    panel->OnCommand(item->iCommandId, item, nullptr, nullptr);
    panel->OnCommand(P::kOkId, nullptr, nullptr, nullptr);
    Dispatch();
    state.ResumeTiming();
    map.editor->Undo();
    state.PauseTiming();
    map.editor->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Undo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
