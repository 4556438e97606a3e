// The map made into pictures and PDF documents, on bench/BenchMaps.h's laid
// out maps of 1,000, 10,000 and 50,000 nodes, as the program's frames run
// them: the render job stepped by the pump, the paged exports by the
// menu's per-frame step. The clock moves 200 ms between render-job steps,
// so "whole" is the steps' own time plus that spacing; a step's or a
// frame's time is what the main thread spends in it.
// - png: the canvas's picture at scale 1, opaque, saved as PNG; main-thread
//   time a step (goal: median < 100 ms, max < 250 ms), the whole export at
//   10,000 nodes (goal < 15 s), heap above the picture (goal < 64 MB);
// - vector: A4 vector pages (goal at 10,000 nodes < 20 s, no frame over
//   50 ms);
// - outline: the outline preview laid out, then its pages written (goal at
//   10,000 nodes < 30 s, no frame over 50 ms);
// - pixel: one picture a page into the document, then saved (goal at
//   10,000 nodes < 30 s);
// every figure linear in the nodes.
// Needs a display: run under xvfb-run -a -s "-screen 0 1600x1200x24" with
// LIBGL_ALWAYS_SOFTWARE=1. Heap is the allocator's bytes in use (mallinfo2)
// sampled after every step: the picture's buffer is not allocated with new.
//
// Figures, December (Release; one run each, Xvfb with llvmpipe, the
// machine shared: load 15 to 29 on 8 cores, so wall times run well above
// CPU times). BenchMaps' laid-out maps are tall and narrow, so pictures
// hit the render-buffer side (16384) and pages run to the hundreds:
//   PNG, scale 1  1,000: 458 x 16384, 21 steps, median 61 ms, max 646 ms,
//                        whole 7.1 s, heap above the picture 70 MB
//                10,000: 56 x 16384, median 444 ms, max 6.8 s, whole 20.9 s,
//                        heap 372 MB     (goals 100 / 250 ms, 15 s, 64 MB:
//                                         all missed)
//                50,000: 13 x 16384, median 3.4 s, max 73 s, whole 168 s,
//                        heap 1.6 GB (not linear: 8x for 5x the nodes)
//   vector, A4    1,000: 88 pages, 0.65 s, median frame 8.6 ms, max 138 ms
//                10,000: 1,350 pages, 250 s, median 23 ms, max 1.8 s
//                        (goals 20 s, no frame over 50 ms: missed)
//   outline       1,000: 29 pages, 0.27 s, max frame 38 ms
//                10,000: 274 pages, 64 s (layout 0.26 s), median 24 ms,
//                        max 272 ms (goals 30 s, 50 ms: missed)
//   pixel         1,000: 86 pages, 53 s to 142 s (median step 0.5 to
//                        1.4 s), heap 1.2 GB: every page's pixels are
//                        held by the document until it is saved; 10,000
//                        not run (would need about 10 GB)
// The largest single costs were the first step of the render job at scale
// (the 6.8 s and 73 s maxima) and the pixel document's held pages.
//
// After three fixes (a tile draws only the children meeting it, not all
// content from the tile down; the slices no longer set the canvas's fade,
// a walk over every node, around every slice; pixel pages are written
// without their all-opaque alpha, so the document reads each picture only
// while it is saved), the same machine, before and after run one after
// the other (load 40 to 49, wall times well above CPU times):
//   PNG 10,000    before: whole 94 s, median 1.8 s, max 43 s, 16 s CPU
//                 after:  whole 11.6 s, median 229 ms, max 1.9 s, 5.1 s CPU,
//                         heap 341 MB above the picture (every node's
//                         drawing state, kept after it is drawn)
//   vector 10,000 before: 441 s (199 s CPU), median frame 39 ms, max 6.1 s
//                 after:  13.2 s (6.3 s CPU), median 9.4 ms, max 3.7 s
//   outline 10,000 before: 149 s (63 s CPU), median frame 54 ms, max 1.4 s
//                 after:  1.2 s (0.65 s CPU), median 7.9 ms, max 144 ms
//   pixel 1,000   before: 55 to 68 s, heap 1.2 GB, file 312 MB (an
//                         uncompressed alpha mask a page)
//                 after:  heap 55 MB, file 5.7 MB, same CPU time (38 s)
// Pictures are pixel-identical, vector and outline documents byte-identical.
//
// Then: every tile's children give up their drawing once drawn (the node
// shapes' and lines' strips and buffers, the texts' batches) and the step
// deletes the buffers, as no frame runs between steps to do it; PDF pages
// load one image object per tinted asset picture and per file instead of
// one per sprite. Before (main's build) and after, run one after the
// other at load 38 to 41 on 8 cores:
//   PNG 10,000    before: whole 11.5 s, median 285 ms, max 1.5 s (first
//                         step), heap 340 MB above the picture
//                 after:  whole 9.2 s, median 184 ms, max 989 ms (first
//                         step), heap 84 MB   (goals 100 / 250 ms, 64 MB:
//                         still missed)
//   vector 10,000 before: 7.6 s (7.3 s CPU), median 8.6 ms, max 1.34 s at
//                         the last frame (the save), heap 299 MB, 28.2 MB
//                 after:  3.4 s (3.3 s CPU), median 8.0 ms, max 827 ms at
//                         the last frame (the save), heap 150 MB, 12.4 MB
//   after, the other sizes (same machine, load about 40):
//   PNG 1,000: median 26 ms, max 167 ms, heap 46 MB; 50,000: whole 20.9 s,
//              median 721 ms, max 2.1 s (first step), heap 233 MB
//   vector 1,000: 0.26 s, max 125 ms (the save); 50,000: 38 s, 6,756 pages,
//              median 8.1 ms, max 8.4 s (the save), heap 1.7 GB, 142 MB
//              (not linear: 11x the 10,000 figures in time and heap)
//   outline 10,000: 1.8 s (layout 0.9 s), median 8.0 ms, max 132 ms (the
//              save), heap 57 MB
// Left: the save, one frame writing and compressing the whole document,
// is every PDF's longest frame; the PNG step's median stays above 100 ms
// (a tile of 500 to 2,400 nodes drawn by llvmpipe).
// The picture is byte-identical; the vector document keeps its pages,
// texts (pdftotext) and pictures (pdftoppm, pixel-identical) and passes
// qpdf --check; it is smaller by the repeated image objects.
//
// Then: the finished document is written by a background job (the frames
// go on; "write" is that job's wall time, "max later" the longest frame
// after the command that sets the export up); libharu's object table
// grows in proportion instead of by 1,024 entries copied whole each time
// (the 50,000-node document has some 10^6 objects); translucent paths share
// one graphics state per alpha per document instead of one each; a page's
// slices ask the culling index once. Before (main's build, the write in the
// last frame) and after, load 24 to 28 on 8 cores:
//   vector 10,000 before: 5.9 s, median 8.2 ms, max 1,034 ms (the save),
//                         heap 164 MB, 12.4 MB
//                 after:  frames 1.6 s + write 0.56 s, median 8.0 ms, max
//                         later 54 ms, set-up 101 ms, heap 66 MB, 4.1 MB
//   vector 50,000 before: 137 s, max 10.1 s (the save), heap 1.8 GB, 141 MB
//                 after:  frames 12.3 s + write 2.9 s, max later 197 ms,
//                         set-up 602 ms, heap 412 MB, 23.1 MB (7x the
//                         10,000 figures: a page carries every line that
//                         crosses it, and a taller map has more of them)
//   vector 1,000  after:  0.17 s + 0.05 s, max 17 ms
//   outline 10,000 before: 0.98 s, max 83 ms (the save), heap 57 MB
//                  after:  0.45 s + write 0.06 s, max 25 ms, heap 48 MB
//   PNG 10,000 (unchanged): median 110 ms, max 985 ms (first step), whole
//              8.1 s, heap 121 MB; a step's time is its tile's drawing:
//              the tile's 500 nodes' buffers uploaded anew (the driver's
//              copies and allocations are some half of it)
//   pixel 1,000: 86 pages, whole 70 s (steps 43 s CPU, median 493 ms),
//              write 9.0 s, peak RSS 181 MB. Without the program's heap
//              set-up (as the bench ran before) the freed page pictures
//              stayed in the heap: 1.25 GB at 1,000 and 19 GB within ten
//              minutes at 10,000.
//   pixel 10,000: 1,347 pages, whole 1,416 s (steps 1,147 s, 993 s CPU,
//              median 741 ms, max 3.1 s), write 128 s, 99 MB, heap 59 MB,
//              peak RSS 306 MB (goal 30 s: missed; a page costs its
//              drawing and its picture's PNG encoding); 50,000 not run
//              (some two hours at that rate).
// Vector and outline documents keep their pages, texts (pdftotext,
// identical) and pictures (pdftoppm, pixel-identical on sampled pages) and
// pass qpdf --check; the table's growth alone leaves them byte-identical.
//
// Then: pixel pages are written as PNG files encoded for speed (every row
// filtered "up", run-length deflate) and placed by their compressed rows,
// which the document copies into itself when it is saved (PDF's deflate
// filter with PNG predictors reads them as they stand) instead of
// decoding every page and compressing it again; pages of one colour
// throughout share one picture; the picture export's set-up updates its
// panel once, when the zoom is final (three updates of every child
// before). The bench keeps the program's data folder to itself (benches
// run side by side cleared one another's pages) and runs the picture
// export a second time ("again"). Before (main's build) and after, load
// 54 to 61 on 8 cores:
//   pixel 1,000   before: steps 17.7 s CPU, median 205 ms, write 9.6 s,
//                         whole 45.0 s, 5.4 MB
//                 after:  steps 7.1 s CPU, median 86 ms, write 0.013 s,
//                         whole 24.9 s, 3.2 MB
//   pixel 10,000  before: steps 300 s CPU (309 s), median 215 ms, write
//                         160 s, whole 739 s, 99 MB
//                 after:  steps 90 s CPU (95 s), median 86 ms, write
//                         0.13 s, whole 365 s, 28.8 MB (627 of the 1,347
//                         pages share the one blank picture) (goal 30 s:
//                         missed; the 200 ms between steps alone is
//                         1,347 x 0.2 = 269 s)
//   PNG 10,000 (three runs each, interleaved)
//                 before: first step 227 / 239 / 201 ms, median 109 / 91
//                         / 78 ms, later max 174 / 147 / 170 ms, whole
//                         6.4 to 6.6 s, heap 119 to 121 MB
//                 after:  first step 173 / 164 / 179 ms, median 92 / 83 /
//                         89 ms, later max 151 / 135 / 155 ms, whole 6.3 to
//                         6.6 s, heap 120 MB; again: first step 103 to
//                         110 ms, max 135 to 144 ms, heap 12.7 MB
//                         (goals 100 / 250 ms, 15 s, 64 MB: met in these
//                         runs but for the first export's heap; a quiet
//                         run before gave a first step of 310 ms, and
//                         none was made after)
//   after, 50,000 (load about 55): PNG whole 14.6 s, first step 629 ms,
//              median 460 ms, max 754 ms (tiles of some 2,400 nodes), heap
//              215 MB, again 5 MB; pixel 6,741 pages (5.0x the pages of
//              10,000), steps 824 s (746 s CPU, median 125 ms, max 1.7 s),
//              write 1.0 s, whole 2,173 s, 160 MB: a page costs 1.7x what
//              it does at 10,000 (longer lines meet more pages)
// The first export's heap is the driver's: some 1.2 KB a draw call whose
// buffers were deleted stay with it after the export (glFinish and the
// deletion free none of it) and serve the next export, which needs 12.7
// MB above the picture; between runs that first figure moves from 84 to
// 190 MB. The page pictures are pixel-identical (pdfimages, every page at
// 1,000 nodes and sampled pages at 10,000; pdftoppm on sampled pages),
// pdftotext is unchanged and qpdf --check is clean; PNG pictures are
// byte-identical.
// Then: the vector export's set-up lays out only the canvas at the page's
// size, not every node (three passes over all children); a line is
// written on a page only where its stroke reaches it, and one reaching
// past libharu's coordinate range (+-32767, which it clamps, so such a
// line was drawn off its course) is cut to its part across the page.
// Before (main's build) and after, three runs each in turn, load 53 to 56:
//   vector 10,000 before: whole 1.65 to 1.76 s, longest frame 74 to 84 ms
//                         (the set-up), later 37 to 45 ms, 4.1 MB
//                 after:  whole 1.60 to 1.81 s, set-up 10.9 ms (load 32),
//                         longest frame 35 to 41 ms (56 ms at load 60): the
//                         last, where the canvas is laid out again, 4.5 MB
//   vector 50,000 before: whole 12.2 to 12.5 s, set-up 548 to 657 ms,
//                         later 182 to 190 ms, 23.1 MB
//                 after:  whole 12.4 to 13.5 s, set-up 69 ms, longest 174 to
//                         189 ms (the last), 37.4 MB (cut lines compress
//                         less than clamped ones)
// The set-up alone leaves the documents byte-identical; with the lines,
// pdftotext is identical and every page whose old content held no clamped
// coordinate is pixel-identical (pdftoppm); the others show long lines on
// their true course.
// Still 7 to 8x the 10,000 figures: the maps' cross-links (one every 50
// nodes, to a random node) cross a third of a map 2.5 million units tall,
// so the strokes that show on pages grow with the square of the nodes
// (66,000 at 10,000 nodes, 820,000 at 50,000; 89,500 and 1.35 million
// were written before).
// Then: the vector export's restore lays out only the canvas as well, and
// neither its steps nor its restore leave the canvas asking for a rebuild,
// which made the program's next frame update every node (each frame of
// the export did). Before and after, three runs each in turn, load 42 to
// 44 on 8 cores (last_ms: the last frame, where the canvas is restored):
//   vector 10,000 before: last 33.4 / 34.3 / 34.2 ms (the restore 30 to 33)
//                 after:  last 16.7 / 12.5 / 14.4 ms (the restore 9 to 10)
//   vector 50,000 before: last 192 ms (the restore 187); after: 61 ms (56);
//                 at load 19 to 21, in turn: 164 ms, whole 12.07 s, and
//                 40 ms, whole 11.81 s
// The documents at 1,000, 10,000 and 50,000 nodes are byte-identical.
// The 50,000-node file of the line change drew qpdf --check's warning
// "input stream is complete but output may still be valid" on one content
// stream. The stream is whole (zlib's own level-6 output, ended, its
// length right): qpdf reads stream data 10,240 bytes at a time into an
// inflater with a 65,536-byte output buffer, and where one read ends just
// as the output fills the buffer its next inflate call has nothing to do
// and answers Z_BUF_ERROR, which qpdf reports so. The same text compressed
// at level 9 checks clean.
// The picture export's first-export heap (PNG at 10,000 nodes: some
// 87,000 draw calls and 113,000 buffer objects made and deleted, 21 tiles;
// 1,000: 8,900 and 11,700; 50,000: 435,000 and 564,000): 45.6 / 120.5 /
// 287 MB beyond the picture, a second export 25.6 / 12.7 / 4.9 MB. Buffer
// names recycled instead of deleted (tried outside the program, the
// storage dropped) leave 8,000 buffer objects and 86 MB at 10,000: about a
// third is per buffer object, the rest grows with the draw calls. It is
// the software driver's threaded rasteriser: with LP_NUM_THREADS=0 the
// same export needs 48.5 MB (median step 95 ms against 80), while a flush
// every 500 draw calls still leaves 102 MB (load 14 to 17).
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <time.h>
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

#include "bench/BenchGlWindow.h"
#include "bench/BenchMaps.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPagePreview.h"
#include "export/RPageSize.h"
#include "export/RPanelExport.h"
#include "foundation/RAppClock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RPanelSnapshots.h"
#include "render/RBitmap.h"
#include "render/RFrameHeap.h"
#include "text/RTextSetup.h"

namespace {

using F = RExportFormats;
using Clock = std::chrono::steady_clock;

constexpr int64_t kStepSpacingMs = 200;

GLFWwindow* Window() {
  static GLFWwindow* window =
      BenchGlWindow::Open(1200, 800, "bench_export_render", {u"GUI/Misc"});
  return window;
}

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = "/tmp/bench_export_render_" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::filesystem::remove_all("/tmp/bench_export_render_" + std::to_string(getpid()));
    });
    return path;
  }();
  return folder;
}

// The program's data folder (page pictures, fonts written out for the
// documents) inside the bench's own folder: benches run side by side
// would otherwise share, and clear, one another's pages.
const bool kOwnDataFolder = [] {
  return setenv("XDG_DATA_HOME", (Folder() + "/data").c_str(), 1) == 0;
}();

// With BENCH_EXPORT_KEEP set to a folder, every export's file is copied
// there as <name>-<nodes>.<ext>, to compare the files of two builds.
void Keep(const std::string& file, int count) {
  const char* folder = std::getenv("BENCH_EXPORT_KEEP");
  if (folder == nullptr || *folder == 0) return;
  const std::filesystem::path from = Folder() + "/" + file;
  std::filesystem::path to = std::filesystem::path(folder) / from.stem();
  to += "-" + std::to_string(count) + from.extension().string();
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The main thread's steps of one export.
struct Steps {
  std::vector<double> ms;
  double cpuMs = 0;
  size_t heapBase = 0;
  size_t heapPeak = 0;
  void Begin() {
    heapBase = heapPeak = BenchMaps::HeapInUse();
  }
  template <typename Step>
  bool Run(Step step) {
    const double cpu = BenchMaps::ThreadCpuMs();
    const auto start = Clock::now();
    const bool more = step();
    ms.push_back(Ms(start));
    cpuMs += BenchMaps::ThreadCpuMs() - cpu;
    heapPeak = std::max(heapPeak, BenchMaps::HeapInUse());
    return more;
  }
  double Total() const {
    double sum = 0;
    for (double m : ms) sum += m;
    return sum;
  }
  double Median() const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
  }
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
  void Report(benchmark::State& state, double wholeMs) const {
    state.counters["steps"] = double(ms.size());
    state.counters["median_ms"] = Median();
    state.counters["max_ms"] = Max();
    // Which step was the longest (0: the first).
    state.counters["max_at"] =
        ms.empty() ? 0 : double(std::max_element(ms.begin(), ms.end()) - ms.begin());
    // The first (the set-up, and a render job's first tile or page).
    state.counters["first_ms"] = ms.empty() ? 0 : ms.front();
    // The longest after the first.
    state.counters["max_later_ms"] =
        ms.size() < 2 ? 0 : *std::max_element(ms.begin() + 1, ms.end());
    // The last (a PDF's: the canvas restored and the write started).
    state.counters["last_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["cpu_ms"] = cpuMs;
    state.counters["whole_s"] = wholeMs / 1000;
    state.counters["heap_MB"] = double(heapPeak - heapBase) / (1 << 20);
  }
};

// Steps a render job as the pump does, the clock 200 ms on between steps;
// false when it never ends.
bool RunRenderJob(RGUIPanel* canvas, Steps& steps) {
  for (int step = 0; step < 100000; ++step) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + kStepSpacingMs);
    if (steps.Run([&] { return ExportPanelImage(canvas); })) return true;
  }
  return false;
}

// Background jobs (the progress task, the document's write) run on threads
// of their own, as the job runner's do, without a display.
std::atomic<int> g_jobsRunning{0};

bool StartJob(RProcessRequest& request) {
  ++g_jobsRunning;
  std::thread([procedure = std::move(request.procedure), argument = request.argument] {
    procedure(RProcessInterface::Key(), argument);
    --g_jobsRunning;
  }).detach();
  return true;
}

// Waits for the document's write (and the progress task) to end; its wall
// time in ms. The main thread's frames meanwhile cost nothing of it.
double AwaitWrite() {
  const auto start = Clock::now();
  while (g_jobsRunning.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Ms(start);
}

// Runs the menu's per-frame step, each frame measured, while `busy` holds.
template <typename Busy>
void RunPdfFrames(RGUIExportMenu& menu, Steps& steps, Busy busy) {
  for (int frame = 0; frame < 1000000 && busy(); ++frame) {
    steps.Run([&] {
      menu.StepPdfExport();
      return true;
    });
  }
}

// The window and the laid-out map of state.range(0) nodes (the outline's
// text editing installed first when asked); null (the benchmark skipped)
// without a display.
BenchMaps::Map* SetUp(benchmark::State& state, bool textEditing = false) {
  if (!Window()) {
    state.SkipWithError("no display");
    return nullptr;
  }
  BenchMaps::SetUpOnce();
  // The heap as the program sets it up: large blocks (the pictures of
  // pages and tiles) come from the system and go back to it when freed.
  static const bool heapSet = RFrameHeap::KeepPad() && RFrameHeap::ReturnLargeBlocks();
  (void)heapSet;
  // BENCH_EXPORT_INLINE_SAVE=1: no job runner, so the document is written
  // in the last frame, as it was before the write had a job of its own.
  const char* inlineSave = std::getenv("BENCH_EXPORT_INLINE_SAVE");
  RBackgroundTasks::SetStarter(inlineSave && *inlineSave == '1' ? nullptr : &StartJob);
  static bool installed = false;
  if (textEditing && !installed) {
    InstallTextEditing();
    InstallGuiContent();
    installed = true;
  }
  return &BenchMaps::CachedLaidOutMap(int(state.range(0)));
}

void PrepareMenu(RGUIExportMenu& menu, BenchMaps::Map& map, const std::string& file) {
  RSettings::RemoveGroup(F::kSection, F::kGroup);
  RXMLTag size;
  RPageSize(u"A4", u"", 210, 297, 8.27f, 11.69f, 595, 842).ToXml(&size);
  RSettings::SetTag(F::kSection, F::kGroup, F::Key(F::kPdf, F::kPageSizeOption), size);
  menu.pSourceEditor = map.editor;
  menu.pCanvas = map.editor->GetCanvas();
  menu.sTargetPath = RStringUtils::ToUTF16(Folder() + "/" + file);
}

void BM_Png(benchmark::State& state) {
  BenchMaps::Map* laidOut = SetUp(state);
  if (laidOut == nullptr) return;
  BenchMaps::Map& map = *laidOut;
  RGUIPanel* canvas = map.editor->GetCanvas();
  const std::u16string path = RStringUtils::ToUTF16(Folder() + "/map.png");
  for (auto _ : state) {
    Steps steps;
    steps.Begin();
    StartPanelRenderJob(canvas, 1.0f, 31, 32, nullptr, 0, true, false, nullptr, false);
    if (!RunRenderJob(canvas, steps)) {
      state.SkipWithError("the job never ended");
      return;
    }
    std::unique_ptr<RImg::RBitmap> bitmap(TakeRenderJobResult(canvas));
    if (!bitmap) {
      state.SkipWithError("no picture");
      return;
    }
    const auto save = Clock::now();
    bitmap->SavePNG(path, 0, 0, nullptr);
    const double saveMs = Ms(save);
    Keep("map.png", int(state.range(0)));
    const double picture = double(bitmap->GetWidth()) * bitmap->GetHeight() * 4;
    steps.Report(state, steps.Total() + saveMs + double(steps.ms.size()) * kStepSpacingMs);
    state.counters["save_ms"] = saveMs;
    state.counters["width"] = bitmap->GetWidth();
    state.counters["height"] = bitmap->GetHeight();
    state.counters["heap_MB"] = (double(steps.heapPeak - steps.heapBase) - picture) / (1 << 20);
    state.SetIterationTime(steps.Total() / 1000);
    // The same export again in the same process: the driver keeps what the
    // first one made it build (its figures include that once), and a user
    // exporting again pays only this.
    bitmap.reset();
    Steps again;
    again.Begin();
    StartPanelRenderJob(canvas, 1.0f, 31, 32, nullptr, 0, true, false, nullptr, false);
    if (RunRenderJob(canvas, again)) {
      std::unique_ptr<RImg::RBitmap> second(TakeRenderJobResult(canvas));
      state.counters["again_heap_MB"] =
          (double(again.heapPeak - again.heapBase) - picture) / (1 << 20);
      state.counters["again_first_ms"] = again.ms.empty() ? 0 : again.ms.front();
      state.counters["again_max_ms"] = again.Max();
    }
  }
}

void BM_VectorPdf(benchmark::State& state) {
  BenchMaps::Map* laidOut = SetUp(state);
  if (laidOut == nullptr) return;
  BenchMaps::Map& map = *laidOut;
  for (auto _ : state) {
    RGUIExportMenu menu(true);
    PrepareMenu(menu, map, "vector.pdf");
    Steps steps;
    steps.Begin();
    if (!steps.Run([&] { return menu.ExportPdfPaged(); })) {
      state.SkipWithError("refused");
      return;
    }
    const int pages = menu.pdfState.pageCount;
    RunPdfFrames(menu, steps, [&] { return menu.pdfState.state != RPdfExportState::kIdle; });
    const double writeMs = AwaitWrite();
    steps.Report(state, steps.Total() + writeMs);
    state.counters["write_s"] = writeMs / 1000;
    state.counters["pages"] = pages;
    state.counters["MB_file"] =
        double(std::filesystem::file_size(Folder() + "/vector.pdf")) / (1 << 20);
    Keep("vector.pdf", int(state.range(0)));
    state.SetIterationTime(steps.Total() / 1000);
  }
}

void BM_OutlinePdf(benchmark::State& state) {
  BenchMaps::Map* laidOut = SetUp(state, true);
  if (laidOut == nullptr) return;
  BenchMaps::Map& map = *laidOut;
  for (auto _ : state) {
    RGUIExportMenu menu(true);
    PrepareMenu(menu, map, "outline.pdf");
    std::unique_ptr<RGUIPagePreview> preview(new RGUIPagePreview(true));
    menu.pPdfPagePreview = preview.get();
    Steps steps;
    steps.Begin();
    steps.Run([&] { return menu.LoadPdfPageOptions(); });
    RunPdfFrames(menu, steps, [&] { return menu.pOutlineNode != nullptr; });
    const size_t layoutFrames = steps.ms.size();
    const double layoutMs = steps.Total();
    steps.Run([&] { return menu.ExportPdfOutline(false); });
    const int pages = menu.pdfState.pageCount;
    RunPdfFrames(menu, steps, [&] { return menu.pdfState.state != RPdfExportState::kIdle; });
    const double writeMs = AwaitWrite();
    steps.Report(state, steps.Total() + writeMs);
    state.counters["write_s"] = writeMs / 1000;
    state.counters["pages"] = pages;
    state.counters["layout_frames"] = double(layoutFrames);
    state.counters["layout_s"] = layoutMs / 1000;
    Keep("outline.pdf", int(state.range(0)));
    state.SetIterationTime(steps.Total() / 1000);
    menu.pPdfPagePreview = nullptr;
  }
}

void BM_PixelPdf(benchmark::State& state) {
  BenchMaps::Map* laidOut = SetUp(state);
  if (laidOut == nullptr) return;
  BenchMaps::Map& map = *laidOut;
  for (auto _ : state) {
    RGUIExportMenu menu(true);
    PrepareMenu(menu, map, "pixels.pdf");
    Steps steps;
    steps.Begin();
    steps.Run([&] { return menu.ExportPdfAdvanced(); });
    if (!RunRenderJob(menu.pCanvas, steps)) {
      state.SkipWithError("the job never ended");
      return;
    }
    const int pages = menu.pixelPdf.GetPageCount();
    const std::string file = Folder() + "/pixels.pdf";
    std::filesystem::remove(file);
    steps.Run([&] {
      menu.SavePdfDocument(menu.pixelPdf);
      return true;
    });
    const double writeMs = AwaitWrite();
    if (!std::filesystem::exists(file)) {
      state.SkipWithError("not saved");
      return;
    }
    steps.Report(state,
                 steps.Total() + writeMs + double(steps.ms.size() - 2) * kStepSpacingMs);
    state.counters["pages"] = pages;
    Keep("pixels.pdf", int(state.range(0)));
    state.counters["write_s"] = writeMs / 1000;
    state.counters["MB_file"] = double(std::filesystem::file_size(file)) / (1 << 20);
    state.SetIterationTime((steps.Total() + writeMs) / 1000);
  }
}

}  // namespace

BENCHMARK(BM_Png)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VectorPdf)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OutlinePdf)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PixelPdf)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);
