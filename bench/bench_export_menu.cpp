// The export menu's opening on bench/BenchMaps.h's laid-out maps of 10,000
// and 50,000 nodes, as the editor's export command runs it on the main
// thread: Reset, the twelve item builders with the options the editor
// offers, Open (which only starts the preview's render job; the render
// itself is the job's, measured in bench_export_render) and the menu's
// first layout. Goal: main-thread time (the thread's CPU time; the wall
// time beside it) under 30 ms at either size - the menu must not cost the
// map's size. The parts (build: Reset and the builders; open; layout) are
// wall times; the old items' deletion (the next frame's step) is reported
// on its own.
// Needs a display: run under xvfb-run -a -s "-screen 0 1600x1200x24" with
// LIBGL_ALWAYS_SOFTWARE=1.
//
// Figures, December (Release; Xvfb with llvmpipe, the machine shared,
// load 42 on 8 cores, so wall times run far above CPU times):
//   10,000 nodes: 2.4 ms main-thread time (wall 7 ms)
//   50,000 nodes: 10.5 ms main-thread time (wall 37 ms)   (goal 30 ms: met)
// The part that grows with the map is the advanced PDF item's fit zoom, a
// walk over the canvas's children for their bounds; the deletion of the
// old items costs 0.1 to 1.8 ms in the next frame.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <map>
#include <memory>

#include "bench/BenchGlWindow.h"
#include "bench/BenchMaps.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "foundation/RAppClock.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPanelSnapshots.h"

namespace {

using F = RExportFormats;
using Clock = std::chrono::steady_clock;

GLFWwindow* Window() {
  static GLFWwindow* window =
      BenchGlWindow::Open(1200, 800, "bench_export_menu", {u"GUI/Misc", u"Icons/Colored"});
  return window;
}

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The parts' times of one opening.
struct Parts {
  double buildMs = 0;
  double openMs = 0;
  double layoutMs = 0;
};

// The editor's export command: the items it offers, then the opening.
void Fill(RGUIExportMenu& menu, RGUIVevoMapEditor* editor, Parts& parts) {
  RGUIPanel* canvas = editor->GetCanvas();
  const auto start = Clock::now();
  menu.Reset();
  menu.AddMapItem();
  menu.AddJpegItem(true, false, false);
  menu.AddPngItem(true, true, false, false);
  menu.AddPdfSimpleItem(false, false, false, false);
  menu.AddPdfAdvancedItem(false, false, false, false, canvas);
  menu.AddSvgItem(true, true, true, false);
  menu.AddHtmlItem(true, false);
  menu.AddOpmlItem(true, false);
  menu.AddXmlItem(true, false);
  menu.AddTxtItem(true, false);
  menu.AddBmpItem(true, false, false);
  menu.AddTgaItem(true, false, false);
  parts.buildMs += Ms(start);
  const auto open = Clock::now();
  menu.Open(editor, canvas, u"/tmp/bench_export_menu.nodl", 0, false);
  parts.openMs += Ms(open);
  const auto layout = Clock::now();
  menu.Update();
  parts.layoutMs += Ms(layout);
}

// The preview's job started by Open is not run here: it is dropped with
// its queue entry.
void DropPreviewJob(RGUIPanel* canvas) {
  canvas->ReleaseSnapshotJob();
  while (RGUIPanel* panel = GetFirstRenderJobPanel()) RemoveRenderJobEntry(panel);
}

void BM_OpenMenu(benchmark::State& state) {
  if (!Window()) {
    state.SkipWithError("no display");
    return;
  }
  BenchMaps::SetUpOnce();
  BenchMaps::Map& map = BenchMaps::CachedLaidOutMap(int(state.range(0)));
  RSettings::RemoveGroup(F::kSection, F::kGroup);
  auto* menu = new RGUIExportMenu(true, true, true, true);
  double deletionMs = 0;
  int rounds = 0;
  Parts parts;
  double wallMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpu = BenchMaps::ThreadCpuMs();
    Fill(*menu, map.editor, parts);
    const double cpuMs = BenchMaps::ThreadCpuMs() - cpu;
    wallMs += Ms(start);
    state.SetIterationTime(cpuMs / 1000);
    state.PauseTiming();
    menu->Close();
    DropPreviewJob(map.editor->GetCanvas());
    // The next opening's Reset queues these items; the frame after deletes
    // them.
    menu->Reset();
    const auto deletion = Clock::now();
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    deletionMs += Ms(deletion);
    ++rounds;
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    state.ResumeTiming();
  }
  state.counters["wall_ms"] = rounds ? wallMs / rounds : 0;
  state.counters["deletion_ms"] = rounds ? deletionMs / rounds : 0;
  state.counters["build_ms"] = rounds ? parts.buildMs / rounds : 0;
  state.counters["open_ms"] = rounds ? parts.openMs / rounds : 0;
  state.counters["layout_ms"] = rounds ? parts.layoutMs / rounds : 0;
  state.counters["nodes"] = double(map.nodes.size());
  menu->DeleteLater();
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
}

}  // namespace

BENCHMARK(BM_OpenMenu)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20);
