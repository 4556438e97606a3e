// The map editor's per-frame step with nothing pending (its own step and
// the canvas's tick with every node's and line's per-frame work) on the
// generated maps of 1,000, 10,000 and 50,000 nodes: the canvas ticks only
// the children that asked, so an idle frame costs what is pending, not
// the map (goal under 1 ms at 50,000 nodes). For comparison in the same
// run, the canvas ticking every child every frame. And the CPU time an
// idle open map costs the program: 20 s of frames at the idle loop's
// interval (66 ms), user plus system time in percent of one core (goal
// under 3 %), and the same with a node selected and after a tap on empty
// canvas ended the selection (goal under 1 %). Headless: no drawing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include "BenchMaps.h"
#include "foundation/RAppClock.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "render/RFrameDamage.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"

namespace {

using BenchMaps::SetUpOnce;

constexpr int64_t kFrameMs = 16;

void Frame(RGUIVevoMapEditor* editor) {
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + kFrameMs);
  editor->Tick();
}

// A laid-out map with every node settled.
BenchMaps::Map& SettledMap(int count) {
  BenchMaps::Map& map = BenchMaps::CachedMap(count);
  static std::map<int, bool> settled;
  if (!settled[count]) {
    map.editor->bRelayoutRequested = true;
    for (int frame = 0; frame < 400; ++frame) Frame(map.editor);
    settled[count] = true;
  }
  return map;
}

void RunIdleFrames(benchmark::State& state, bool onRequest) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(static_cast<int>(state.range(0)));
  RGUIPanel* canvas = map.editor->GetCanvas();
  canvas->SetTicksOnRequest(onRequest);
  for (int frame = 0; frame < 5; ++frame) Frame(map.editor);
  for (auto _ : state) Frame(map.editor);
  state.counters["waiting"] = static_cast<double>(canvas->GetTickRequests().size());
  state.counters["children"] = static_cast<double>(canvas->GetChildCount());
  canvas->SetTicksOnRequest(true);
}

void BM_IdleFrame(benchmark::State& state) { RunIdleFrames(state, true); }
BENCHMARK(BM_IdleFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameEveryChild(benchmark::State& state) { RunIdleFrames(state, false); }
BENCHMARK(BM_IdleFrameEveryChild)->Arg(50000)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The program's loop sleeps between idle frames; here each frame is one
// editor step, then a sleep to the frame's interval: 66 ms, or 16 ms while
// an activity mark is less than 200 ms old, as the loop paces itself. Also
// counted: the frames something marked for drawing (the loop would draw
// them) and the frames at the fast pace.
void MeasureIdleCpu(benchmark::State& state, RGUIVevoMapEditor* editor) {
  constexpr double kSeconds = 20.0;
  for (auto _ : state) {
    RFrameDamage::Reset();
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    double next = wall0;
    int marked = 0;
    int fast = 0;
    while (WallSeconds() - wall0 < kSeconds) {
      const int64_t now = RAppClock::GetFrameTime();
      const bool active = static_cast<uint64_t>(now - RInput::GetLastActivity()) < 200;
      const int64_t interval = active ? 16 : 66;
      fast += active ? 1 : 0;
      RAppClock::SetFrameTime(now + interval);
      editor->Tick();
      if (RFrameDamage::Take(RAppClock::GetFrameTime())) ++marked;
      next += interval / 1000.0;
      const double wait = next - WallSeconds();
      if (wait > 0) {
        timespec pause{0, static_cast<long>(wait * 1e9)};
        nanosleep(&pause, nullptr);
      }
    }
    state.counters["cpu_percent"] =
        100.0 * (CpuSeconds() - cpu0) / (WallSeconds() - wall0);
    state.counters["marked_frames"] = marked;
    state.counters["fast_frames"] = fast;
  }
}

// The idle open map (goal under 3 % of a core).
void BM_IdleMapCpu(benchmark::State& state) {
  SetUpOnce();
  BenchMaps::Map& map = SettledMap(50000);
  RGUIPanel* canvas = map.editor->GetCanvas();
  canvas->SetTicksOnRequest(true);
  for (int frame = 0; frame < 5; ++frame) Frame(map.editor);
  state.counters["waiting_before"] = static_cast<double>(canvas->GetTickRequests().size());
  MeasureIdleCpu(state, map.editor);
  state.counters["waiting_after"] = static_cast<double>(canvas->GetTickRequests().size());
}
BENCHMARK(BM_IdleMapCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The first node in view selected as a tap selects it, its corner bars
// opened and settled; false without one.
bool SelectNodeInView(BenchMaps::Map& map) {
  RGUIVevoMapEditor* editor = map.editor;
  RGUIPanel* canvas = editor->GetCanvas();
  RGUIVevoMapNode* node = nullptr;
  for (RGUIVevoMapNode* candidate : map.nodes) {
    if (canvas->IsChildInView(candidate)) {
      node = candidate;
      break;
    }
  }
  if (!node) return false;
  editor->pSelectedNode = node;
  node->Select(true, false);
  RVevoMapNodeAppearance::Activate(node, true);
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
  for (int frame = 0; frame < 200; ++frame) Frame(editor);
  return editor->pCornerBar1 && editor->pCornerBar1->IsExpanded();
}

// The 50,000-node map in an interactive editor of 1200 x 800 in edit mode,
// laid out, with a node in view selected as a tap selects it: its two
// corner bars open and settled (goal under 1 % of a core).
void BM_IdleSelectedNodeCpu(benchmark::State& state) {
  SetUpOnce();
  SetScreenRect({0, 0, 800, 1200});
  GetSavedScreenRect(true);
  static BenchMaps::Map* map = [] {
    auto* built = new BenchMaps::Map();
    BenchMaps::Build(*built, 50000, true, 1, true);
    RGUIVevoMapEditor* editor = built->editor;
    editor->SetVisible(true);
    editor->SetSize(1200, 800);
    editor->EnterEditMode();
    editor->bRelayoutRequested = true;
    for (int frame = 0; frame < 400; ++frame) Frame(editor);
    return built;
  }();
  RGUIVevoMapEditor* editor = map->editor;
  if (!SelectNodeInView(*map)) {
    state.SkipWithError("no node in view or its tool bar did not open");
    return;
  }
  MeasureIdleCpu(state, editor);
}
BENCHMARK(BM_IdleSelectedNodeCpu)->Iterations(1)->Unit(benchmark::kSecond);

// A point of the editor's rectangle on no node and near no line: empty
// canvas. False when the map covers every point tried.
bool FindEmptyCanvas(RGUIVevoMapEditor* editor, const BenchMaps::Map& map, RPointF& point) {
  const RRectF frame{0, 0, 800, 1200};
  RRectF content;
  float scale = 1;
  RVevoMapEditorInput::CanvasContentFrame(editor, frame, 1.0f, content, scale);
  for (float y = 780; y > 100; y -= 40) {
    for (float x = 20; x < 1180; x += 40) {
      if (RVevoMapEditorInput::PickNearestLine(editor, content, scale, {x, y})) continue;
      bool onNode = false;
      for (RGUIVevoMapNode* node : map.nodes) {
        const RRectF r = node->GetScreenRect(true, false);
        if (x >= r.left - 20 && x <= r.right + 20 && y >= r.top - 20 && y <= r.bottom + 20) {
          onNode = true;
          break;
        }
      }
      if (!onNode) {
        point = {x, y};
        return true;
      }
    }
  }
  return false;
}

// The 50,000-node map laid out in an interactive editor of 1200 x 800 in
// edit mode, a node in view selected with its corner bars open, then a
// press and release on empty canvas as the window delivers them: the
// selection and the bars go, and once their moves have ended the map asks
// for no frame (goal under 1 % of a core).
void BM_IdleAfterCanvasTapCpu(benchmark::State& state) {
  SetUpOnce();
  SetScreenRect({0, 0, 800, 1200});
  GetSavedScreenRect(true);
  static BenchMaps::Map* map = [] {
    auto* built = new BenchMaps::Map();
    BenchMaps::Build(*built, 50000, true, 2, true);
    RGUIVevoMapEditor* editor = built->editor;
    editor->SetDocumentPath(u"/bench/Tap.nodl");
    editor->SetVisible(true);
    editor->SetSize(1200, 800);
    editor->EnterEditMode();
    BenchMaps::LayOutFromRoot(*built);
    return built;
  }();
  RGUIVevoMapEditor* editor = map->editor;
  RGUIPanel* canvas = editor->GetCanvas();
  RPointF empty{};
  if (!FindEmptyCanvas(editor, *map, empty) || !SelectNodeInView(*map)) {
    state.SkipWithError("no empty canvas, or no node in view with its tool bar");
    return;
  }
  state.counters["waiting_before"] = static_cast<double>(canvas->GetTickRequests().size());

  RInputEvent press;
  press.uMessage = 513;
  press.fX = press.fRawX = empty.x;
  press.fY = press.fRawY = empty.y;
  press.bHasPosition = true;
  press.iPointerCount = 1;
  RInputEvent release = press;
  release.uMessage = 514;
  press.tTime = RAppClock::GetFrameTime();
  editor->HandleInput({0, 0, 800, 1200}, 1.0f, &press, false);
  Frame(editor);
  release.tTime = RAppClock::GetFrameTime();
  editor->HandleInput({0, 0, 800, 1200}, 1.0f, &release, false);
  RInput::DeliverQueuedMessages();
  // The bars fold away and the selection's look fades.
  for (int frame = 0; frame < 200; ++frame) {
    Frame(editor);
    RInput::DeliverQueuedMessages();
  }
  if (editor->pSelectedNode || (editor->pCornerBar1 && editor->pCornerBar1->IsExpanded())) {
    state.SkipWithError("the tap did not end the selection");
    return;
  }
  MeasureIdleCpu(state, editor);
  state.counters["waiting_after"] = static_cast<double>(canvas->GetTickRequests().size());
}
BENCHMARK(BM_IdleAfterCanvasTapCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
