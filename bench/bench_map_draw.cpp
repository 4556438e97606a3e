// The map on screen, bench/BenchMaps.h's maps drawn by the editor:
// - building the vertex data of every node and line of the 10,000-node map
//   from nothing (goal under 100 ms), and how many sprites an unchanged
//   frame rebuilds (goal none);
// - the CPU time of one frame of the 50,000-node map at zoom 1 (goal under
//   8 ms) and of the whole map zoomed to fit, 10,000 and 50,000 nodes (goal
//   under 50 ms);
// - the heap the 50,000-node map grows by through layout and one fitted
//   frame, per node, by component (goal 5 KB per node all told);
// - a node holding a 10 MB title: its layout, and its frames (goal under
//   16 ms each).
// The vertex and frame figures come in two reports. laid_out is the map as
// a user sees it: titled, laid out by the editor's layout (a curved tree
// left and right of the root) with the sprites the editor's own updates
// build; zoom 1 (view 0) has the root in the middle, view 2 is zoom 1 on
// the crowded outer levels, view 1 is fitted (the 50,000-node tree is
// taller than the farthest zoom shows: as much as it shows, from the top).
// grid is the earlier figure, kept for comparison: untitled nodes on a grid
// in breadth-first order with a fill and frame each and a straight line to
// each sub-node, so lines are long and cross the whole map.
// Needs a display: run under xvfb-run -a -s "-screen 0 1600x1200x24" with
// LIBGL_ALWAYS_SOFTWARE=1.
//
// Heap per node of the 50,000-node map (goal 5 KB all told), before ->
// after titles inside their node stopped holding a shadow they never draw,
// control flags became bits and a child list came to keep a lone child in
// itself (Release; counts, the same in every run):
//   total through layout and one fitted frame   8575 -> 7743 B
//   built / layout / the frame's vertices       6199 / 2326 / 187 ->
//                                               5365 / 2326 / 187 B
//   the shadow a title's item no longer holds: 272 (of the 832);
//   alone: node 1568 -> 1520, content item 656 -> 608, title box with its
//   text 1995 -> 1739, line 528 -> 480, label panel 2256 -> 1920 (no line
//   of the map makes one)
// After the text box's editing-only fields went into a side record, its
// content's record shrank by 16 B and title and caption runs that many
// texts hold alike came to be kept once (BM_MemoryByComponent/50000; counts,
// the same in each run):
//   total through layout and one fitted frame   5479 -> 5383 B (goal 5120)
//   built / layout                              2724 / 2272 -> 2660 / 2240 B
//   alone: title box with its text 1187 -> 1123, label panel 1392 -> 1328
// After a laid-out line came to keep only its key points, what its path is
// built from, its bounds and middle, its sprites made at its first near
// draw or export (hit tests, line index and far view read the same points
// made in scratch; the far view keeps a line's thinned points):
//   total 5479 -> 5074 B; layout 2272 -> 1798 B; line sprites 489 -> 131 B;
//   the fitted frame's growth 613 -> 643 B (8.6 B of it the far points of
//   the 8,895 lines drawn far); every line's sprites made from their
//   points 33.8 -> 32.5 ms (10,000 nodes); frame CPU at zoom 1 and fitted
//   the same within the machine's noise (medians of five, load 25-33).
// The 10 MB title (BM_FrameLongTitle, one run, load 25): words 2.67 million
// lines, layout 9.9 s and 241 MB, first frame 286 ms, then 2.1 ms a frame;
// one word 3.5 million lines, layout 9.6 s and 297 MB, first frame 213 ms,
// then 1.6 ms a frame (goal under 16 ms).
// This figure and the program's resident size per node answer different
// questions, and both hold (December; bench_launch_map tree/50000, one run
// at load 54, against the home screen of the quiet run: RSS 121.5 MiB,
// heap 20.2 MiB): with the 50,000-node map shown the program is 406 MiB
// resident, 5,966 B a node above the home screen. Clearing the map gives
// back 204.4 MiB of heap, 4,287 B a node with malloc's headers, which is
// this benchmark's 4,418 B (built 2,529, layout 1,393, fitted frame) within
// 3 %. The rest is not the map's objects: the lines' sprites 161 B a node,
// 58.5 MiB of heap (1,227 B a node) that outlives the cleared map, and
// 13.8 MiB (290 B a node) resident beyond the heap (the allocator's free
// pages, the driver). The vertex arena is not in it (one 64 KiB block with
// the map shown): what the outliving heap is was not traced. With the
// rest as it is, RSS under 250 MiB at 50,000 nodes leaves the map about
// 1 KB a node: that goal needs the outliving heap found as well.
// The outliving heap, traced (every live allocation and its call stack
// after the clear, 50,000 nodes): the driver 24.6 MiB (12.8 on the home
// screen: shaders built for the map, the window's copy textures, glyph
// pages), tables that grew with the map and keep their size: the tick
// requests' (7.5 MiB), the live table (4 MiB), the canvas's culling grid
// (7.5), the line index (4.7), the far view's batches (3.3), the deletion
// queue (2.7). The tick tables now go once the requests are few. In the
// program each title box, updated as a panel, also kept a culling index of
// its one child (~860 B a node, which this benchmark's map never makes);
// a panel of a few children keeps none now. With the map shown (after):
// node 696 B, title box 448 + its content 440, margins record 256 (only
// for its margins), layout record 112, line 368 + paths 144 + index 72,
// content item 232, title text and its layout ~390.
// Since then margins are kept once per process, named by a byte of the
// control: the title box's margins record is gone (3,179 -> 2,907 B a
// node in bench_launch_map). This benchmark's titles are given no margins,
// so its figures did not move.
// Then what most nodes, lines and content items never use moved off them
// into records made on first use (the rare buttons, callouts, held line and
// the shape sprites of a node; a line's sprites and placed middle points;
// an item's outline, unread content and detached-from node), a node's notes
// text held only when set, its margins shared, its flags packed into bits,
// and what every laid-out panel writes (measured content, last size and
// child count, resting ranges, fit zooms) kept in the panel, so that a
// title box laid out at rest makes no layout record (BM_MemoryByComponent/
// 50000, counts, the same in each run; before -> after):
//   total through layout and one fitted frame   3,824 -> 3,544 B
//   built / layout                              2,541 / 812 -> 2,389 / 682 B
//   alone: node 704 -> 560, content item 480 -> 464, line 384 -> 336,
//   title box with its text 1,059 -> 1,116 (the box is 56 B larger; the
//   128 B record it made at its first layout is what the layout figure
//   lost), label panel 954 -> 1,011
// Titles made in the program (this benchmark's, typed ones) counted their
// inner margins twice when measured, so each held a pair of scroll bars and
// the panel's side record it never showed; they count them once now
// (BM_MemoryByComponent/50000, counts, the same in each run; before ->
// after): total 6,451 -> 3,555 B; built / layout 5,847 / 281 -> 2,825 /
// 282 B; live table entries a node 7.0 -> 5.0.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchGlWindow.h"
#include "bench/BenchMaps.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RLiveTable.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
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
    node->frameSprites.Edit()[RVevoMapDrawing::kFillSprite].reset(NewPath());
    RSpritePathAdvance& fill = *node->frameSprites[RVevoMapDrawing::kFillSprite];
    fill.AddRectFromPoints({0, 0}, {kNodeW, kNodeH});
    fill.bFill = true;
    fill.cFillColor = RColorRGBA(200, 220, 240, 255);
    node->frameSprites.Edit()[RVevoMapDrawing::kFrameSprite].reset(NewPath());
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
      line->sprites.Edit()[RVevoMapDrawing::kLineSprite].reset(NewPath());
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
  bool laidOut = false;
};

// The map laid out as the editor lays it out (laidOut), or its nodes on the
// grid of GiveSprites.
DrawnMap& Prepared(int count, bool laidOut) {
  static auto& maps = *new std::map<std::pair<int, bool>, std::unique_ptr<DrawnMap>>();
  auto& slot = maps[{count, laidOut}];
  if (!slot) {
    BenchMaps::SetUpOnce();
    RVevoMapEditorUi::Table t;
    RVevoMapDrawing::Install(t);
    RVevoMapExport::Install(t);
    RVevoMapEditorUi::Install(t);
    slot = std::make_unique<DrawnMap>();
    slot->laidOut = laidOut;
    BenchMaps::Build(slot->map, count, laidOut);
    if (laidOut)
      BenchMaps::LayOut(slot->map);
    else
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

// The views of a frame: zoom 1 at the grid's top-left corner or with the
// laid-out map's root in the middle of the view; the whole map fitted (the
// laid-out 50,000-node map is taller than the farthest zoom shows: as much
// of it as that zoom shows, from its top); zoom 1 in the middle of the
// laid-out map's crowded outer level.
enum View { kZoomOne = 0, kFitted = 1, kZoomOneCrowded = 2 };

void SetZoom(DrawnMap& m, int view) {
  RGUIPanel* canvas = m.canvas;
  const bool fit = view == kFitted;
  if (!m.laidOut) {
    canvas->SetMinimumZoom(0.01f);
    const int rows = (int(m.map.nodes.size()) + kColumns - 1) / kColumns;
    canvas->SetZoom(fit ? std::max(kColumns * kCellW / kWidth, rows * kCellH / kHeight) : 1.0f);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return;
  }
  canvas->SetMinimumZoom(0.001f);
  const RRectF b = RVevoMapLayout::GetSubtreeBounds(m.map.nodes[0]);
  canvas->SetZoom(fit ? std::max((b.right - b.left) / kWidth, (b.bottom - b.top) / kHeight)
                      : 1.0f);
  canvas->OnLayoutInvalidated();
  canvas->Update();
  if (fit) {
    const float z = canvas->GetZoomValue();
    // Centred across, from the top down.
    canvas->SetScrollPositionImmediate((b.left + b.right) / 2 / z - kWidth / 2.0f, b.top / z);
  } else {
    // Nodes are in breadth-first order: the middle one is on the outer levels.
    const RGUIVevoMapNode* at =
        m.map.nodes[view == kZoomOneCrowded ? m.map.nodes.size() / 2 : 0];
    canvas->SetScrollPositionImmediate(at->iRelativeX + at->iWidth / 2 - kWidth / 2.0f,
                                       at->iRelativeY + at->iHeight / 2 - kHeight / 2.0f);
  }
  canvas->Update();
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
void BM_BuildAllVertices(benchmark::State& st, bool laidOut) {
  if (!Window()) {
    st.SkipWithError("no display");
    return;
  }
  DrawnMap& m = Prepared(int(st.range(0)), laidOut);
  // Every node's shape sprites and every line's sprites, as after each was
  // once drawn near (they are made at that first draw).
  for (RGUIVevoMapNode* node : m.map.nodes) {
    RVevoMapNodeShapes::MakeShapeSprites(node);
    for (const auto& [index, line] : node->connections)
      RVevoMapConnectionPaths::MakeLineSprites(line);
  }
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
  SetZoom(m, kFitted);
  DrawFrame(m);
  int64_t pending = 0;
  ForEachSprite(m.map, [&](RSpritePathAdvance& s) { pending += s.NeedsRebuild() ? 1 : 0; });
  st.counters["sprites"] = double(sprites);
  st.counters["rebuilt_by_unchanged_frame"] = double(pending);
  SetZoom(m, kZoomOne);
}
BENCHMARK_CAPTURE(BM_BuildAllVertices, laid_out, true)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_BuildAllVertices, grid, false)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The CPU time of one drawn frame, the map at zoom 1 or fitted.
void BM_Frame(benchmark::State& st, bool laidOut) {
  if (!Window()) {
    st.SkipWithError("no display");
    return;
  }
  DrawnMap& m = Prepared(int(st.range(0)), laidOut);
  SetZoom(m, int(st.range(1)));
  // First builds; the editor's sprites fade in over the first frames,
  // counted from the monotonic clock they were made at.
  for (int i = 0; i < 12; ++i) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    RAppClock::SetFrameTime(std::max(RAppClock::GetFrameTime(), now) + 40);
    DrawFrame(m);
  }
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
  int64_t inView = 0;
  for (const RGUIVevoMapNode* node : m.map.nodes)
    inView += node->iRelativeX < v.right && node->iRelativeX + node->iWidth > v.left &&
              node->iRelativeY < v.bottom && node->iRelativeY + node->iHeight > v.top;
  st.counters["nodes_in_view"] = double(inView);
  // The far view's thinned line points kept between frames.
  double farBytes = 0, farLines = 0;
  for (const RGUIVevoMapNode* node : m.map.nodes)
    for (const auto& [index, line] : node->connections)
      if (const RSpritePathAdvance* path = line->sprites[RVevoMapDrawing::kLineSprite].get()) {
        farBytes += double(path->GetFarPointsBytes());
        farLines += path->GetFarPointsBytes() > 0 ? 1 : 0;
      }
  st.counters["far_points_B_per_line"] = farLines > 0 ? farBytes / farLines : 0;
  st.counters["far_points_B_per_node"] = farBytes / double(m.map.nodes.size());
  // Lines drawn far before their sprites were made keep their thinned
  // points on their path state.
  double waitingBytes = 0, waitingLines = 0;
  for (const RGUIVevoMapNode* node : m.map.nodes)
    for (const auto& [index, line] : node->connections)
      if (line->pathState && line->pathState->far) {
        waitingBytes += double(sizeof(RGUIVevoMapConnection::FarPoints) +
                               line->pathState->far->points.capacity() * sizeof(RPointF));
        ++waitingLines;
      }
  st.counters["far_points_waiting_lines"] = waitingLines;
  st.counters["far_points_waiting_B_per_node"] = waitingBytes / double(m.map.nodes.size());
  st.counters["visible_w"] = v.right - v.left;
  st.counters["visible_h"] = v.bottom - v.top;
  SetZoom(m, kZoomOne);
}
BENCHMARK_CAPTURE(BM_Frame, laid_out, true)
    ->Args({50000, kZoomOne})
    ->Args({50000, kZoomOneCrowded})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_Frame, grid, false)
    ->Args({50000, 0})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// A node holding a 10 MB title (10 << 20 characters of words, or of one
// word), laid out as the editor lays it out, then drawn at zoom 1 with the
// node's top left in the view: the layout's time and heap, the first
// frame (the GPU data of the lines in view made) and the median of the
// frames after it, each to its end on the GPU (goal under 16 ms), and the
// heap after the frames.
void BM_FrameLongTitle(benchmark::State& st, bool oneWord) {
  if (!Window()) {
    st.SkipWithError("no display");
    return;
  }
  BenchMaps::SetUpOnce();
  RVevoMapEditorUi::Table t;
  RVevoMapDrawing::Install(t);
  RVevoMapExport::Install(t);
  RVevoMapEditorUi::Install(t);
  auto wall = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  const size_t h0 = BenchMaps::HeapInUse();
  const double t0 = wall();
  DrawnMap m;
  BenchMaps::BuildLongTitle(m.map, size_t(st.range(0)), oneWord);
  BenchMaps::LayOut(m.map);
  const double t1 = wall();
  const size_t h1 = BenchMaps::HeapInUse();
  RGUIVevoMapEditor* editor = m.map.editor;
  editor->SetSize(kWidth, kHeight);
  m.canvas = editor->GetCanvas();
  m.canvas->SetSize(kWidth, kHeight);
  m.canvas->OnLayoutInvalidated();
  m.canvas->Update();
  const RGUIVevoMapNode* node = m.map.nodes[0];
  m.canvas->SetScrollPositionImmediate(node->iRelativeX - 20, node->iRelativeY - 20);
  m.canvas->Update();
  const double f0 = wall();
  DrawFrame(m);
  glFinish();
  const double first = wall() - f0;
  std::vector<double> frames;
  for (auto _ : st) {
    const double start = wall();
    DrawFrame(m);
    glFinish();
    frames.push_back(wall() - start);
  }
  std::sort(frames.begin(), frames.end());
  st.counters["layout_s"] = t1 - t0;
  st.counters["layout_heap_MB"] = (double(h1) - double(h0)) / 1048576.0;
  st.counters["first_frame_ms"] = first * 1000;
  st.counters["frame_ms_median"] = frames.empty() ? 0 : frames[frames.size() / 2] * 1000;
  st.counters["heap_after_frames_MB"] =
      (double(BenchMaps::HeapInUse()) - double(h0)) / 1048576.0;
  st.counters["title_lines"] = 0;
  if (const RGUIControl* title = node->GetNodeTitleControl()) {
    if (const RTextLayoutBase* layout = title->GetTextLayout())
      st.counters["title_lines"] = double(layout->mpLines.size());
  }
}
BENCHMARK_CAPTURE(BM_FrameLongTitle, words, false)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_FrameLongTitle, one_word, true)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// ---------------------------------------------------------------------------
// Heap by component.

double PerObject(int count, const std::function<RGUIControl*()>& make,
                 const std::function<void(RGUIControl*)>& strip = nullptr) {
  std::vector<RGUIControl*> made;
  made.reserve(count);
  const size_t before = BenchMaps::HeapInUse();
  for (int i = 0; i < count; ++i) made.push_back(make());
  if (strip)
    for (RGUIControl* c : made) strip(c);
  const double bytes = double(BenchMaps::HeapInUse()) - double(before);
  for (RGUIControl* c : made) delete c;
  BenchMaps::DrainDeletions();
  return bytes / count;
}

void FitAndDraw(BenchMaps::Map& map) {
  RGUIVevoMapEditor* editor = map.editor;
  editor->SetSize(kWidth, kHeight);
  RGUIPanel* canvas = editor->GetCanvas();
  canvas->SetSize(kWidth, kHeight);
  canvas->SetZoomEnabled(true);
  canvas->SetMinimumZoom(0.001f);
  // Zoomed out until the laid-out map's bounds fit the view.
  const RRectF b = RVevoMapLayout::GetSubtreeBounds(map.nodes[0]);
  canvas->SetZoom(std::max((b.right - b.left) / kWidth, (b.bottom - b.top) / kHeight));
  canvas->OnLayoutInvalidated();
  canvas->Update();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  const RRectF screen{0, 0, float(kHeight), float(kWidth)};
  SetClipRect(screen);
  RRectF rect = screen;
  editor->Draw(rect, 1.0f);
  glDisable(GL_SCISSOR_TEST);
  glFinish();
}

template <typename F>
void ForEachLine(BenchMaps::Map& map, F f) {
  for (RGUIVevoMapNode* node : map.nodes) {
    for (const auto& [index, line] : node->connections) f(line);
    for (const auto& [index, link] : node->crossLinks) f(link);
  }
}

// Peak heap growth per node of the map through layout and one fitted
// frame, and its parts. The parts come from objects made alone (node,
// content item, title box, line, label panel) and from releasing what
// layout and the frame made on a laid-out map (shape sprites, line
// sprites; vertices: what the frame added).
void BM_MemoryByComponent(benchmark::State& st) {
  if (!Window()) {
    st.SkipWithError("no display");
    return;
  }
  BenchMaps::SetUpOnce();
  const int count = int(st.range(0));
  const double n = count;
  for (auto _ : st) {
    // Objects alone; shape sprites a node holds when made are counted apart
    // (none: they are made at the node's first near draw).
    const double nodeWhole = PerObject(count, [] { return new RGUIVevoMapNode(true); });
    const double nodeBare = PerObject(
        count, [] { return new RGUIVevoMapNode(true); },
        [](RGUIControl* c) {
          RVevoMapNodeAppearance::ReleaseFrameSprites(static_cast<RGUIVevoMapNode*>(c));
        });
    const double item =
        PerObject(count, [] { return new RGUIVevoMapNodeChild(nullptr, nullptr, true); });
    const double titleBox = PerObject(count, [] {
      auto* title = new RGUIEditTextMultiline(true);
      title->SetText(u"Quarterly plan review with the team 2024");
      return title;
    });
    const double line = PerObject(count, [] { return new RGUIVevoMapConnection(true); });
    const double lineWithLabel = PerObject(count, [] {
      auto* c = new RGUIVevoMapConnection(true);
      c->GetLabel();
      return c;
    });

    // Map A: built and laid out; then the sprites released part by part.
    double built = 0, laidOut = 0, lineSprites = 0, shapeSprites = 0;
    {
      const size_t h0 = BenchMaps::HeapInUse();
      auto map = std::make_unique<BenchMaps::Map>();
      BenchMaps::Build(*map, count, true);
      const size_t h1 = BenchMaps::HeapInUse();
      BenchMaps::LayOut(*map);
      const size_t h2 = BenchMaps::HeapInUse();
      // A line makes its label panel when first given a label: the map's
      // lines carry none, so the label figure is not part of the total.
      double labels = 0;
      ForEachLine(*map, [&](RGUIVevoMapConnection* c) { labels += c->HasLabel() ? 1 : 0; });
      st.counters["lines_with_label_panel"] = labels;
      ForEachLine(*map, [](RGUIVevoMapConnection* c) {
        c->pathState.reset();
        c->sprites.Reset();
      });
      const size_t h3 = BenchMaps::HeapInUse();
      for (RGUIVevoMapNode* node : map->nodes) RVevoMapNodeAppearance::ReleaseFrameSprites(node);
      const size_t h4 = BenchMaps::HeapInUse();
      built = (double(h1) - double(h0)) / n;
      laidOut = (double(h2) - double(h1)) / n;
      lineSprites = (double(h2) - double(h3)) / n;
      shapeSprites = (double(h3) - double(h4)) / n;
      map.reset();
      BenchMaps::DrainDeletions();
    }
    // Map B: built, laid out and drawn once fitted.
    double total = 0, vertices = 0;
    {
      const size_t h0 = BenchMaps::HeapInUse();
      auto map = std::make_unique<BenchMaps::Map>();
      BenchMaps::Build(*map, count, true);
      BenchMaps::LayOut(*map);
      const size_t h1 = BenchMaps::HeapInUse();
      FitAndDraw(*map);
      const size_t h2 = BenchMaps::HeapInUse();
      total = (double(h2) - double(h0)) / n;
      vertices = (double(h2) - double(h1)) / n;
      // Of the frame's growth, the vertex data the path sprites keep on the
      // CPU; the rest is the drawing's other state (text, the driver's
      // buffers).
      double strips = 0;
      auto count = [&](const RSpritePathAdvance* s) {
        if (!s) return;
        strips += double(s->GetStripVertices().capacity() * sizeof(RStripVertex) +
                         s->GetPathLengths().capacity() * sizeof(float));
      };
      for (RGUIVevoMapNode* node : map->nodes)
        for (const auto& sprite : node->frameSprites) count(sprite.get());
      ForEachLine(*map, [&](RGUIVevoMapConnection* c) {
        for (const auto& sprite : c->sprites) count(sprite.get());
      });
      st.counters["path_vertices_B_per_node"] = strips / n;
      // Nodes whose shape sprites the frame made (drawn near), and lines
      // likewise.
      double shaped = 0;
      for (RGUIVevoMapNode* node : map->nodes) shaped += node->frameSprites[0] ? 1 : 0;
      st.counters["nodes_with_shape_sprites"] = shaped;
      double lined = 0;
      ForEachLine(*map, [&](RGUIVevoMapConnection* c) { lined += c->sprites[0] ? 1 : 0; });
      st.counters["lines_with_sprites"] = lined;
      const RGUIPanel* canvas = map->editor->GetCanvas();
      st.counters["fit_zoom"] = canvas->GetZoomValue();
      const RRectF v = canvas->GetVisibleRect();
      const RRectF b = RVevoMapLayout::GetSubtreeBounds(map->nodes[0]);
      {
        // The live table of receivers and controls grows with the first
        // map and stays: the differences above do not show it.
        RMutexLock lock(GetAppLock());
        st.counters["live_table_B_per_node"] =
            double(RLiveTable::Get().Capacity() * sizeof(RLiveTable::Slot)) / n;
        st.counters["live_table_entries_per_node"] = double(RLiveTable::Get().Size()) / n;
      }
      st.counters["visible_share_of_map"] =
          std::max(0.0f, std::min(v.right, b.right) - std::max(v.left, b.left)) *
          std::max(0.0f, std::min(v.bottom, b.bottom) - std::max(v.top, b.top)) /
          std::max(1.0f, (b.right - b.left) * (b.bottom - b.top));
      map.reset();
      BenchMaps::DrainDeletions();
    }
    st.counters["total_B_per_node"] = total;
    st.counters["built_B_per_node"] = built;
    st.counters["layout_B_per_node"] = laidOut;
    st.counters["node_B"] = nodeBare;
    st.counters["node_shape_sprites_unlaid_B"] = nodeWhole - nodeBare;
    st.counters["shape_sprites_laid_out_B_per_node"] = shapeSprites;
    st.counters["content_item_B"] = item;
    st.counters["title_box_B"] = titleBox;
    st.counters["line_B"] = line;
    st.counters["line_sprites_B_per_node"] = lineSprites;
    st.counters["label_panel_B"] = lineWithLabel - line;
    st.counters["vertices_B_per_node"] = vertices;
  }
}
BENCHMARK(BM_MemoryByComponent)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace


