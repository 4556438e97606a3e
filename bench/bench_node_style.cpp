// The node style panel on one node of a generated map of an interactive
// editor: opened for the node, a preset applied, Done, and the step undone.
// The whole round should cost what one node's change costs: the goal is
// within 1.5 times between the 1,000- and the 10,000-node maps.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>

#include "BenchMaps.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RInput.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RGUINodeStyleSlideIn.h"

namespace {

struct Setup {
  BenchMaps::Map map;
  RGUINodeStyleSlideIn* panel = nullptr;
  std::set<RGUIControl*> selection;
};

Setup& Prepared(int count) {
  static auto& setups = *new std::map<int, std::unique_ptr<Setup>>();
  auto& slot = setups[count];
  if (slot) return *slot;
  BenchMaps::SetUpOnce();
  slot = std::make_unique<Setup>();
  BenchMaps::Build(slot->map, count, true, 1, true);
  RGUIVevoMapEditor* editor = slot->map.editor;
  editor->Enable();
  editor->Update();
  auto& presets = editor->colorPresets[0];
  if (!presets) presets = std::make_unique<RXMLTag>(u"NodeColorPresets");
  presets->AddChild(MakeColorPresetXmlAll({200, 40, 90, 255}, {20, 20, 20, 255},
                                          {255, 255, 255, 255}));
  slot->panel = dynamic_cast<RGUINodeStyleSlideIn*>(editor->pNodeStyleSlideIn);
  // A node half way down the creation order: deep in the tree.
  slot->selection.insert(slot->map.nodes[slot->map.nodes.size() / 2]);
  return *slot;
}

void BM_NodeStylePresetOnOneNode(benchmark::State& state) {
  Setup& s = Prepared(static_cast<int>(state.range(0)));
  RGUIVevoMapEditor* editor = s.map.editor;
  if (!s.panel) {
    state.SkipWithError("no node style panel");
    return;
  }
  RGUIStyleSlideIn::SelectionRequest request;
  request.selection = &s.selection;
  request.doneId = 109;
  request.cancelId = 110;
  request.receiver = editor;
  request.changeCode = 7056;
  int recorded = 0;
  for (auto _ : state) {
    const int before = editor->GetCurrentIndex();
    if (!s.panel->OpenForNodes(request)) {
      state.SkipWithError("the panel did not open");
      break;
    }
    s.panel->OnCommand(RGUINodeStyleSlideIn::kFirstPresetId,
                       s.panel->GetPresetPanel()->GetChild(1), nullptr, nullptr);
    s.panel->OnCommand(RGUINodeStyleSlideIn::kDoneId, s.panel->GetDoneButton(), nullptr,
                       nullptr);
    recorded += editor->GetCurrentIndex() - before;
    editor->Undo();
    RInput::DeliverQueuedMessages();
  }
  state.counters["recorded"] = recorded;
  state.counters["nodes"] = static_cast<double>(s.map.nodes.size());
}
BENCHMARK(BM_NodeStylePresetOnOneNode)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
