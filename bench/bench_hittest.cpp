// The overlap search of a map canvas: which of 10,000 controls a dragged
// node's rectangle overlaps most.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"

namespace {

class PlainControl : public RGUIControl {
 public:
  explicit PlainControl(int type) : RGUIControl(type, true) {}
  void Draw(RRectF&, float) override {}
};

PlainControl* AddAt(RGUIControl* parent, int type, float x, float y, float w, float h) {
  auto* c = new PlainControl(type);
  c->SetPosition(x, y);
  c->SetSize(w, h);
  parent->AddChild(c);
  return c;
}

// A canvas with a 50 x 50 grid of nodes (type 28), each with three small
// children: 10,000 controls under the canvas.
std::unique_ptr<PlainControl> MakeCanvas() {
  auto canvas = std::make_unique<PlainControl>(7);
  canvas->SetSize(50 * 240, 50 * 140);
  for (int row = 0; row < 50; ++row) {
    for (int col = 0; col < 50; ++col) {
      PlainControl* node = AddAt(canvas.get(), 28, col * 240.0f, row * 140.0f, 200, 100);
      for (int k = 0; k < 3; ++k) AddAt(node, 0, 10 + k * 60.0f, 10, 50, 80);
    }
  }
  return canvas;
}

void BM_FindControlAtAbsolute(benchmark::State& state) {
  InstallGuiCoreHooks();
  SetDpi(150, 150);
  SetScreenRect({0, 0, 1080, 1920});
  std::unique_ptr<PlainControl> canvas = MakeCanvas();
  // A node-sized rectangle over the middle of the canvas, between four nodes.
  const RRectF target{25 * 140 - 40, 25 * 240 - 90, 25 * 140 + 60, 25 * 240 + 110};
  float area = 0;
  RGUIControl* found = nullptr;
  for (auto _ : state) {
    found = canvas->FindControlAtAbsolute(target, nullptr, kAnyControlType, 0, 1, &area, nullptr);
    benchmark::DoNotOptimize(found);
  }
  if (!found) state.SkipWithError("nothing found");
  state.counters["controls"] = static_cast<double>(GetLiveControlCount() - 1);
  state.counters["area"] = area;
}
BENCHMARK(BM_FindControlAtAbsolute)->Unit(benchmark::kMicrosecond);

}  // namespace
