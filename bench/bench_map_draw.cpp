// The map on screen (bench/BenchMaps.h's maps, nodes placed on a grid with
// their fill and frame sprites and a straight line to each sub-node, as
// the geometry and path passes leave them):
// - building the vertex data of every node and line of the 10,000-node map
//   from nothing (goal under 100 ms), and how many sprites an unchanged
//   frame rebuilds (goal none);
// - the CPU time of one frame of the 50,000-node map at zoom 1 (goal under
//   8 ms) and of the whole map zoomed to fit, 10,000 and 50,000 nodes (goal
//   under 50 ms).
// Needs a display: run under xvfb-run -a -s "-screen 0 1600x1200x24" with
// LIBGL_ALWAYS_SOFTWARE=1.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchGlWindow.h"
#include "bench/BenchMaps.h"
#include "gui/core/RGUIPanel.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapExport.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kColumns = 250;
constexpr float kCellW = 160;
constexpr float kCellH = 80;
constexpr float kNodeW = 140;
constexpr float kNodeH = 50;

GLFWwindow* Window() {
  static GLFWwindow* window =
      BenchGlWindow::Open(kWidth, kHeight, "bench_map_draw", {u"GUI/Misc"});
  return window;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

RSpritePathAdvance* NewPath() {
  auto* path = new RSpritePathAdvance();
  path->SetFade(false);
  return path;
}

RPointF Place(int i) { return {(i % kColumns) * kCellW, (i / kColumns) * kCellH}; }

// Fill and frame on every node, a straight line to every sub-node; every
// sprite is marked for its first build.
void GiveSprites(BenchMaps::Map& map) {
  std::map<RGUIVevoMapNode*, int> index;
  for (int i = 0; i < int(map.nodes.size()); ++i) index[map.nodes[i]] = i;
  for (int i = 0; i < int(map.nodes.size()); ++i) {
    RGUIVevoMapNode* node = map.nodes[i];
    const RPointF at = Place(i);
    node->SetPosition(at.x, at.y);
    node->SetSize(kNodeW, kNodeH);
    node->frameSprites[RVevoMapDrawing::kFillSprite].reset(NewPath());
    RSpritePathAdvance& fill = *node->frameSprites[RVevoMapDrawing::kFillSprite];
    fill.AddRectFromPoints({0, 0}, {kNodeW, kNodeH});
    fill.bFill = true;
    fill.cFillColor = RColorRGBA(200, 220, 240, 255);
    node->frameSprites[RVevoMapDrawing::kFrameSprite].reset(NewPath());
    RSpritePathAdvance& frame = *node->frameSprites[RVevoMapDrawing::kFrameSprite];
    frame.AddRectFromPoints({0, 0}, {kNodeW, kNodeH});
    frame.SetLineColor(RColorRGBA(40, 60, 80, 255));
    frame.SetLineWidth(4);
    for (const auto& [subIndex, line] : node->connections) {
      RGUIVevoMapNode* sub = node->subNodes.at(subIndex);
      const RPointF to = Place(index[sub]);
      // The line's rectangle bounds its path (the canvas culls by it); its
      // points are relative to it.
      const RPointF a{at.x + kNodeW, at.y + kNodeH / 2};
      const RPointF b{to.x, to.y + kNodeH / 2};
      const RPointF low{std::min(a.x, b.x), std::min(a.y, b.y)};
      line->SetPosition(low.x, low.y);
      line->SetSize(std::max(1.0f, std::abs(a.x - b.x)), std::max(1.0f, std::abs(a.y - b.y)));
      line->pathPoints = {{a.x - low.x, a.y - low.y}, {b.x - low.x, b.y - low.y}};
      line->sprites[RVevoMapDrawing::kLineSprite].reset(NewPath());
      RSpritePathAdvance& path = *line->sprites[RVevoMapDrawing::kLineSprite];
      for (const RPointF& p : line->pathPoints) path.AddPoint(p);
      path.MarkRebuild();
      path.SetLineColor(RColorRGBA(90, 90, 90, 255));
      path.SetLineWidth(4);
    }
  }
}

template <typename F>
void ForEachSprite(BenchMaps::Map& map, F f) {
  for (RGUIVevoMapNode* node : map.nodes) {
    for (auto& sprite : node->frameSprites)
      if (sprite) f(*sprite);
    for (const auto& [subIndex, line] : node->connections)
      for (auto& sprite : line->sprites)
        if (sprite) f(*sprite);
  }
}

struct DrawnMap {
  BenchMaps::Map map;
  RGUIPanel* canvas = nullptr;
};

DrawnMap& Prepared(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<DrawnMap>>();
  auto& slot = maps[count];
  if (!slot) {
    BenchMaps::SetUpOnce();
    RVevoMapEditorUi::Table t;
    RVevoMapDrawing::Install(t);
    RVevoMapExport::Install(t);
    RVevoMapEditorUi::Install(t);
    slot = std::make_unique<DrawnMap>();
    BenchMaps::Build(slot->map, count, false);
    GiveSprites(slot->map);
    RGUIVevoMapEditor* editor = slot->map.editor;
    editor->SetSize(kWidth, kHeight);
    slot->canvas = editor->GetCanvas();
    slot->canvas->SetSize(kWidth, kHeight);
    slot->canvas->SetZoomEnabled(true);
    slot->canvas->OnLayoutInvalidated();
    slot->canvas->Update();
  }
  return *slot;
}

void SetZoom(DrawnMap& m, bool fit) {
  const int rows = (int(m.map.nodes.size()) + kColumns - 1) / kColumns;
  const float zoom = fit ? std::max(kColumns * kCellW / kWidth, rows * kCellH / kHeight) : 1.0f;
  m.canvas->SetMinimumZoom(0.01f);
  m.canvas->SetZoom(zoom);
  m.canvas->OnLayoutInvalidated();
  m.canvas->Update();
}

void DrawFrame(DrawnMap& m) {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  const RRectF screen{0, 0, float(kHeight), float(kWidth)};
  SetClipRect(screen);
  RRectF rect = screen;
  m.map.editor->Draw(rect, 1.0f);
  glDisable(GL_SCISSOR_TEST);
}

// Vertex data of every sprite from nothing, then an unchanged frame.
void BM_BuildAllVertices(benchmark::State& st) {
  if (!Window()) {
    st.SkipWithError("no display");
    return;
  }
  DrawnMap& m = Prepared(int(st.range(0)));
  int64_t sprites = 0;
  for (auto _ : st) {
    st.PauseTiming();
    ForEachSprite(m.map, [](RSpritePathAdvance& s) { s.MarkRebuild(); });
    st.ResumeTiming();
    sprites = 0;
    ForEachSprite(m.map, [&](RSpritePathAdvance& s) {
      s.RebuildGeometry();
      ++sprites;
    });
  }
  // A frame, then count what the next frame would rebuild.
  SetZoom(m, true);
  DrawFrame(m);
  int64_t pending = 0;
  ForEachSprite(m.map, [&](RSpritePathAdvance& s) { pending += s.NeedsRebuild() ? 1 : 0; });
  st.counters["sprites"] = double(sprites);
  st.counters["rebuilt_by_unchanged_frame"] = double(pending);
  SetZoom(m, false);
}
BENCHMARK(BM_BuildAllVertices)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The CPU time of one drawn frame, the map at zoom 1 or fitted.
void BM_Frame(benchmark::State& st) {
  if (!Window()) {
    st.SkipWithError("no display");
    return;
  }
  DrawnMap& m = Prepared(int(st.range(0)));
  SetZoom(m, st.range(1) != 0);
  DrawFrame(m);  // first builds
  glFinish();
  std::vector<double> cpu;
  for (auto _ : st) {
    const double start = CpuSeconds();
    DrawFrame(m);
    cpu.push_back(CpuSeconds() - start);
    st.PauseTiming();
    glFinish();
    st.ResumeTiming();
  }
  std::sort(cpu.begin(), cpu.end());
  st.counters["cpu_ms_median"] = cpu.empty() ? 0 : cpu[cpu.size() / 2] * 1000;
  const RRectF v = m.canvas->GetVisibleRect();
  st.counters["visible_w"] = v.right - v.left;
  st.counters["visible_h"] = v.bottom - v.top;
  SetZoom(m, false);
}
BENCHMARK(BM_Frame)
    ->Args({50000, 0})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace


