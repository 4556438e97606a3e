// The program's start-up to its home screen: from the start to the first
// frame drawn after the last asset group has loaded (behind the loading
// screen, whose frames are counted), and the resident memory at that
// moment, with the part of it the heap holds (under Mesa's software
// renderer that includes the textures), and again ten frames later
// (settled_rss_mib); then the CPU of whole home-screen frames
// (frame_main_cpu_ms, frame_process_cpu_ms). The driver's shader cache starts empty unless
// TARLEN_BENCH_CACHE_HOME names a cache folder kept between runs (run once
// untimed to fill it: the warm figure). With TARLEN_BENCH_LAUNCH_NS (the
// wall clock in nanoseconds when a script launched this process) also the
// time from the launch, process start included.
// Needs a display; see BenchProgram.h. Also, without a display, the
// decoding of every image the home screen's start-up groups hold, on the
// decoder's threads (the throughput of the worker threads under the
// program's heap settings).
// Images given their textures at first draw (a dozen of some three hundred
// at the home screen), the sound device opened with the first sound, the
// main window telling the feature level without a probe window, unchanged
// settings not written again, and start-up's read asset pages and free heap
// pages given back after the home screen's first frame. Medians of seven
// interleaved runs at load 32.5 to 33.3 (before -> after):
//   empty shader cache: 0.78 -> 0.66 s, CPU 466 -> 422 ms (the driver's
//     compiling of its drawing code is some 250 ms of it), RSS 145 -> 119 MiB
//     (settled 119), heap 35.9 -> 22.2 MiB;
//   filled shader cache: 0.40 -> 0.36 s, CPU 176 -> 125 ms, RSS 138 -> 113
//     MiB, heap 35.3 -> 22.0 MiB.
// Fills and plot cells drawn by the line program's sources (one fragment
// program for fills and lines: the driver compiles it once), the packed
// alpha-mask and dashed-line programs built at first use and the plot
// program sharing the flat colour one. Medians of nine (empty cache) and
// seven (filled cache) interleaved runs at load 30 (before -> after):
//   empty shader cache: 0.85 -> 0.80 s, main-thread CPU 605 -> 532 ms,
//     process CPU 675 -> 612 ms, RSS 121 -> 119 MiB;
//   filled shader cache: 0.36 -> 0.29 s, main-thread CPU 171 -> 155 ms,
//     RSS 114 -> 113 MiB.
// Where the empty-cache launch goes (callgrind, instructions of the main
// thread): LLVM generating the driver's code 75 % (for each program with
// each distinct texture class it samples - RGBA or alpha, power-of-two
// width or height or neither - and each vertex layout: about six fragment
// and four vertex variants before the home screen's first frame), the
// window and context 10 %, building the programs 5 %.
// Counted per draw state (the driver's code generation timed around its
// calls into LLVM, one empty-cache start): 6 fragment variants - the
// textured program once per power-of-two class of the pictures it samples
// (both sides: the 4 x 4 backdrop and the icons; the width only: the
// loading screen's 512 x 704 picture; neither: 200 x 70), 45-60 ms each;
// the alpha-mask program once per class of the glyph pages (neither, and
// 512 wide), 30-47 ms each; the line program once, 22 ms (the flat colour
// program, built from the same sources, finds it in the driver's cache) -
// 4 vertex variants (one per program and vertex layout, 9-19 ms) and 4
// set-up variants (3-4 ms). A picture or page leaves its class only by
// changing its size, which moves its texels at some mip level.
// Tried and not kept: a worker thread with a hidden window's context of
// its own drawing the home screen's states, to fill the driver's disk
// cache while the main thread starts. The main context found there only
// the first variant of each program (later ones missed even for the same
// state and sizes), the hidden window took 20-30 ms of the main thread,
// and over five interleaved runs at load 22 the start went 0.74 -> 0.78 s,
// main-thread CPU 517 -> 457 ms, process CPU 575 -> 763 ms, RSS 119 -> 122
// MiB.
// Asset pictures whose sides are not powers of two stored padded to powers
// of two (the picture in the top-left corner, its last row and column
// repeated, each mip level halved from the picture's own level and then
// padded; the textured program's fragment stage scales the coordinates into
// the storage, which finds the very texels of unpadded storage), so that
// the driver compiles the textured program for fewer power-of-two classes.
// Only pictures that stay exact down to 1/64 of their size are padded (the
// sides that are not powers of two divisible by 64): the loading screen's
// 512 x 704 picture (stored 512 x 1024) joins the icons' class; the
// 200 x 70 buttons keep theirs. Counted with a preloaded shim timing the
// driver's calls into LLVM, one empty-cache start, before -> after:
// fragment variants 6 -> 5 (textured 3 -> 2; the alpha-mask program's two
// glyph-page classes, 608 x 416 and 512 x 288, remain), the textured
// program's "linear" entries 2 -> 0, set-up 2, vertex 4. Texture bytes
// (mip chains included) of the 22 textures made before the home screen's
// first frame 4.20 -> 5.04 MiB; at the home screen (the loading screen's
// pictures released) 2.36 MiB both. Medians of seven interleaved runs at
// load 28 to 36 (before -> after):
//   empty shader cache: 0.71 -> 0.74 s, main-thread CPU 409 -> 349 ms,
//     process CPU 469 -> 402 ms, RSS 119.7 -> 119.5 MiB (settled 119.8 ->
//     119.7);
//   filled shader cache: 0.31 -> 0.31 s, main-thread CPU 132 -> 128 ms,
//     process CPU 183 -> 178 ms, RSS 113.2 -> 113.1 MiB;
//   a whole home-screen frame: main-thread CPU 1.00 -> 0.99 ms, process
//     CPU 21.2 -> 22.0 ms (noise: with the driver rasterising on the main
//     thread, LP_NUM_THREADS=0, filled cache, seven runs at load 23,
//     23.8 -> 23.1 ms).
// Tried and not kept: padding every picture exact down to half its size
// (all 154 such assets), which put the buttons in the icons' class too
// (textured 3 -> 1; seven runs at load 23 to 25: empty cache main-thread
// CPU 565 -> 417 ms, process CPU 635 -> 481 ms; filled 176 -> 163 ms).
// Pictures drawn below half their size then read levels a row or column
// off: some 60 gl-test pictures (themes list thumbnails, panels' and
// detail lists' buttons) changed by up to 19 of 255.
// Glyph pages with no side a power of two (a side that would be one is
// made 16 wider: 512 -> 528, 16 -> 48): the alpha-mask program's two page
// classes before the home screen (608 x 416 and 512 x 288) become one, and
// the driver generates that program's fragment code once (fragment
// variants 5 -> 4, counted around the driver's calls into LLVM). Glyphs
// keep their texels, but on a widened page their texture coordinates are
// no longer exact binary fractions, as on every other page already: of
// the 585 gl-test pictures that two runs of the unchanged program draw
// alike, 212 differ in 1 to 48 glyph-edge pixels (median 4) by 1 of 255
// (8 more differ only where a caret blinks or a list's timing shows, as
// 51 others differ between the two unchanged runs); the start-up pictures
// (loading, home, main menu, Day and Night) are unchanged. Medians of seven interleaved runs at load 35 to 36 (before ->
// after):
//   empty shader cache: 0.76 -> 0.65 s, main-thread CPU 373 -> 331 ms,
//     process CPU 428 -> 384 ms, RSS 119.5 -> 119.3 MiB (settled 119.6
//     both);
//   filled shader cache: 0.36 -> 0.41 s (noise: CPU unchanged),
//     main-thread CPU 136 -> 137 ms, RSS 113.2 -> 113.3 MiB.
// What is left before the home screen's first frame (perf, main thread,
// empty cache): LLVM generating the driver's code 54 %, loading the driver
// and making the window and context 13 %, glfwInit 4 % (most of it the
// input method reading the locale's compose table), the dynamic loader at
// process start 4 %, compiling and linking the four programs 3 %. The
// driver's code now: fragment variants - the textured program for pictures
// with both sides powers of two and with neither, the line program, the
// alpha-mask program, and the flat colour program found in the driver's
// cache (the line program's code); vertex variants - one per program and
// vertex layout: textured (2 + 2 floats from two buffers), line (3 floats),
// alpha mask (2 + 2 floats interleaved, 16 bytes a vertex), flat colour (2
// floats): the flat colour and line programs share sources but not the
// layout of their positions, and the textured and alpha-mask programs
// neither sources nor layout; set-up variants - one per set of fragment
// inputs (texture coordinates and colour: textured and alpha mask; one
// float: line and flat colour), already shared. Sharing more needs the
// same vertex layout in the sprites' and glyph batches' buffers.
// Tried and not kept: a worker thread opening a display connection of its
// own at the start and asking it for its GL configurations, so that the
// driver is loaded while glfwInit runs (then closed once the window
// exists). Seven interleaved runs at load 20: main-thread CPU 450 -> 411
// ms, process CPU 520 -> 534 ms, 0.71 -> 0.69 s, start_s 0.22 -> 0.23 s,
// RSS 119.6 -> 120.3 MiB; at load 22 to 31: main-thread CPU 339 -> 318 ms,
// 0.60 -> 0.61 s, RSS 119.6 -> 120.1 MiB: over the memory goal, and no
// faster start on a busy machine.
// The alpha-mask program given the textured program's vertex source (both
// take a position and a texture corner, 2 + 2 floats, and pass the diffuse
// colour on): the driver found the alpha-mask program's vertex code in its
// cache instead of generating it (counted around the driver's calls into
// LLVM, one empty-cache start: code generations 10 -> 9, vertex variants
// generated 4 -> 3: textured, line, flat colour). The vertex layout did not
// need to change: the single-line text's interleaved quads and the
// sprites' two buffers met the same cached code. Main-thread instructions
// (callgrind, whole run, same frame counts) 1770.6 -> 1679.3 M (-5.2 %).
// Medians of seven interleaved runs (a busy machine, load 20.6 to 24.9
// empty and 26.6 to 30.4 filled; before -> after):
//   empty shader cache: 0.76 -> 0.68 s, main-thread CPU 373 -> 354 ms,
//     process CPU 419 -> 405 ms, RSS 115.9 -> 115.9 MiB (settled 116.0
//     both);
//   again, empty, load 24.6 to 25.7: 0.66 -> 0.51 s, main-thread CPU 300
//     -> 282 ms, process CPU 341 -> 332 ms, RSS 114.6 -> 115.7 MiB
//     (settled 116.1 -> 115.9);
//   filled shader cache: 0.36 -> 0.51 s and main-thread CPU 131 -> 134
//     ms (noise: nothing the filled cache serves changed), RSS 109.6 ->
//     109.6 MiB;
//   pictures: of 637 gl-test pictures, 579 byte-equal to the unchanged
//     program's; the 58 others all in tests whose pictures differ between
//     two runs of the unchanged program too (a caret or fade caught at
//     another moment, list rows arriving in another order); the start-up
//     pictures (loading, home, main menu, Day and Night) pixel-equal;
//   frames, seven interleaved runs at load 29 to 31: the editor's frame
//     after a typed character (BM_TypedCharacterFrameSpread) main-thread
//     CPU median 0.98 -> 0.85 ms; the map (BM_Frame/laid_out) 10,000
//     nodes fitted 14.3 -> 14.0 ms, 50,000 at zoom 1 1.52 -> 1.51 ms.
// Measured and not kept: the 200 x 70 button pictures padded to 256 x 128
// (exact down to half their size), so that every picture the textured
// program samples before the home screen is in one power-of-two class:
// fragment variants generated 4 -> 3 and main-thread instructions a
// further 1679.3 -> 1473.9 M (-12 %; that variant alone is about a fifth
// of a billion instructions). The start-up pictures stay equal (the home
// screen's card draws the picture near its own size), but a picture drawn
// below half its size reads a level whose rows fall between the unpadded
// ones: of the gl-test pictures that two runs of the unchanged program
// draw alike, 105 changed (median 3, up to 19 of 255), in stripes along
// the edges of small flat buttons (panels' buttons, the detail lists'
// "more" buttons of 56 pixels, the format panel). Keeping both would need the draw to choose: the padded storage
// for a whole picture drawn at more than half its size, an unpadded copy
// otherwise.
// Where a start with the filled cache went (timestamps and perf, main
// thread, three runs at load 12 to 20): loading the driver and making the
// window and context about half (the driver's libraries relocated on
// load; the window library asking each of the display's 840 GL
// configurations for its attributes twice, a getpid() system call each,
// 23,000 of them at some 1.7 us), glfwInit 5 to 8 % (the input method
// reading the compose table), the first glCompileShader 8 to 14 % even
// though the driver's cache then found every program (the compiler sets up
// its built-in functions first: 82 ms CPU and 1,664 fresh pages in one
// run), the loading screen's frame 13 to 19 % (its picture decoded and
// padded on the main thread, two set-up variants the driver's cache does
// not keep). Page faults cost some 30 us each in these virtual machines
// (32 us a page touched one by one against 1.7 us a page filled by one
// madvise); a start took some 11,000, 9,700 of them on the main thread:
// 3,100 in the heap, 2,000 in mappings of large blocks, 2,800 in the
// driver's libraries.
// Programs made from the driver's binaries kept in the user's cache folder
// (one file per pair of sources, with the driver's strings and the
// sources inside), so that a start with them never compiles; then the
// start's heap filled in one call (24 MiB, 9 to 15 ms of the main thread)
// and kept until the home screen has drawn (giving it back then takes 8
// to 14 ms). Medians of ten (filled cache, load 12 to 14) and seven
// (empty cache, load 15 to 18) interleaved runs, before -> binaries ->
// both (page faults of the whole run, process start included, as perf
// counts them; "faults" and "main_faults" count them from the start):
//   filled shader cache: 0.85 -> 0.88 -> 0.78 s, start_s 0.62 -> 0.61 ->
//     0.53 s, main-thread CPU 521 -> 499 -> 424 ms, process CPU 607 -> 597
//     -> 507 ms, page faults 11,530 -> 11,290 -> 6,570, RSS 109.2 -> 108.5
//     -> 112.1 MiB (the heap's pages filled at once include memory that
//     start-up allocates and never writes);
//   empty shader cache: 1.27 -> 1.21 -> 1.11 s, main-thread CPU 766 -> 704
//     -> 643 ms, process CPU 879 -> 830 -> 780 ms, page faults 12,540 ->
//     12,460 -> 6,960, RSS 115.1 -> 114.9 -> 118.5 MiB;
//   at load 24 to 31 (ten runs, filled): main-thread CPU 559 -> 551 -> 497
//     ms, but 1.00 -> 0.99 -> 1.04 s: the clock of a start is mostly
//     waiting on such a machine.
// Tried and not kept: the allocator's huge pages for the heap
// (glibc.malloc.hugetlb=1): page faults 11,600 -> 7,900 but RSS 109 -> 141
// MiB; the heap filled with 8, 16 or 32 MiB: page faults 9,800, 7,700 and
// 6,700 against 6,740 with 24, RSS the same 3 to 3.5 MiB more; large blocks
// taken from the filled heap too during start-up (mapping bound 1, 4 or 32
// MiB): hardly fewer faults (6,490 against 6,740 at best); the heap filled
// after the window exists instead of before: 1,000 more faults, RSS 0.4 MiB
// less.
// The heap's filling and the catalogue of images moved to a thread of
// their own (RStartUpWork) that runs while the main thread starts the
// window library and opens the window (the fonts wait for the settings,
// which load with the first resize). The host's speed drifts by a fifth
// within an hour, so each set is interleaved (before -> after, medians):
//   filled shader cache, nine pairs at load 0.5 to 1.4 (fonts also on the
//     thread then): 0.293 -> 0.288 s, main-thread CPU 233 -> 224 ms, RSS
//     109.6 -> 109.8 MiB (settled 112.0 -> 112.2: the thread's own
//     allocator heap); nine more at load 0.7 to 1.5: 0.307 -> 0.297 s;
//   filled, twelve pairs at load 0.6, the host slower: 0.393 -> 0.364 s,
//     main-thread CPU 307 -> 276 ms, RSS 109.8 -> 110.1 MiB (settled 112.1
//     -> 112.5);
//   empty shader cache, six pairs: 0.463 -> 0.436 s, main-thread CPU 385
//     -> 370 ms, RSS 116.3 -> 116.4 MiB (settled 118.7 -> 118.8); six more
//     on the slower host: 0.547 -> 0.547 s, settled 118.7 -> 119.1 MiB.
// Where a filled-cache start goes now (timestamps, main thread): 2 ms to
// the window library, glfwInit 22 to 25 ms, opening the window 165 to 175
// ms (loading the driver about 94 ms of it, nearly all page faults of its
// relocation; the GL configurations 38 ms; the driver's 16 threads 9 ms),
// the application's start 13 ms, the loading screen's frame 35 to 38 ms
// (the driver's first draws 17 ms, the icon 12 to 15 ms) and its swap 30 to
// 40 ms (the X server faulting in the shared image's pages: 28 ms), then
// the frame that loads the groups and the home screen's, 15 ms.
// Tried and not kept:
//   the driver loaded on the start-up thread (dlopen of the DRI driver the
//   window would load): main-thread CPU 217 -> 147 ms but 0.282 -> 0.289 s,
//   and later in the start 0.270 -> 0.288 s: the main thread waits on the
//   loader's lock instead, and page faults cost as much on either thread;
//   the loading screen's icon decoded on that thread: 4 to 8 ms less on the
//   main thread, but RSS +3 MiB at the home screen (the decoder's scratch
//   stays in the thread's allocator heap, whose top nothing trims);
//   an EGL context (the window library's EGL path): the window 45 ms
//   sooner, but every swap 12 to 20 ms instead of 1 under Xvfb (the
//   driver's EGL path puts the image through the socket, not shared memory);
//   a start heap of 32 or 40 MiB: no change (0.280 / 0.281 / 0.287 s).
// A later launch (settings and library kept, TARLEN_BENCH_DATA_HOME) is no
// faster than a first: medians 0.269 and 0.269 s (four pairs).
#include <linux/perf_event.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "foundation/RFile.h"
#include "render/RFrameDamage.h"
#include "render/RFrameHeap.h"
#include "render/RGroupDecoder.h"

namespace {

// VmRSS of this process in MiB; 0 when unreadable.
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// A counter of the page faults taken by exception (perf's "page-faults":
// not the pages the system fills in one call, which the process's own
// fault count includes) in this thread and, with `threads`, in the threads
// it starts from now on; -1 when the system refuses one.
int OpenFaultCounter(bool threads) {
  perf_event_attr attr{};
  attr.type = PERF_TYPE_SOFTWARE;
  attr.size = sizeof(attr);
  attr.config = PERF_COUNT_SW_PAGE_FAULTS;
  attr.inherit = threads ? 1 : 0;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

double ReadFaultCounter(int counter) {
  uint64_t count = 0;
  if (counter < 0 || read(counter, &count, sizeof(count)) != sizeof(count)) return -1;
  return static_cast<double>(count);
}

double HeapMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

// The wall-clock time (seconds) the launching script noted before it
// started this process, from TARLEN_BENCH_LAUNCH_NS; 0 without one.
double LaunchSeconds() {
  const char* value = std::getenv("TARLEN_BENCH_LAUNCH_NS");
  return value && *value ? std::strtod(value, nullptr) * 1e-9 : 0;
}

void BM_StartToHomeScreen(benchmark::State& state) {
  for (auto _ : state) {
    const double wall0 = bench_program::Seconds(CLOCK_MONOTONIC);
    const double thread0 = bench_program::Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = bench_program::Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const int faults = OpenFaultCounter(true);
    const int mainFaults = OpenFaultCounter(false);
    if (!bench_program::Start(state)) return;
    state.counters["start_s"] = bench_program::Seconds(CLOCK_MONOTONIC) - wall0;
    state.counters["start_rss_mib"] = ResidentMiB();
    state.counters["start_heap_mib"] = HeapMiB();
    int loading = 0;
    const int frames = bench_program::RunToHomeScreen(&loading);
    if (frames < 0) {
      state.SkipWithError("the home screen never came");
      return;
    }
    state.counters["seconds"] = bench_program::Seconds(CLOCK_MONOTONIC) - wall0;
    // CPU of the main thread (where the driver compiles its drawing code)
    // and of the whole process: steadier than the clock on a busy machine.
    state.counters["main_cpu_ms"] =
        (bench_program::Seconds(CLOCK_THREAD_CPUTIME_ID) - thread0) * 1e3;
    state.counters["process_cpu_ms"] =
        (bench_program::Seconds(CLOCK_PROCESS_CPUTIME_ID) - process0) * 1e3;
    // Each fresh page the start touches costs a fault (some 30 us each in
    // the virtual machines these run on).
    if (faults >= 0 && mainFaults >= 0) {
      state.counters["faults"] = ReadFaultCounter(faults);
      state.counters["main_faults"] = ReadFaultCounter(mainFaults);
    }
    if (faults >= 0) close(faults);
    if (mainFaults >= 0) close(mainFaults);
    state.counters["frames"] = frames;
    state.counters["loading_frames"] = loading;
    if (const double launch = LaunchSeconds(); launch > 0) {
      state.counters["since_launch_s"] = bench_program::Seconds(CLOCK_REALTIME) - launch;
    }
    state.counters["rss_mib"] = ResidentMiB();
    state.counters["heap_mib"] = HeapMiB();
    state.PauseTiming();
    for (int i = 0; i < 10; ++i) Main_LoopIteration();
    state.counters["settled_rss_mib"] = ResidentMiB();
    // Whole home-screen frames, drawn because they are marked damaged: the
    // main thread's and the process's CPU (the driver rasterises on threads
    // of its own) per frame.
    const double frameThread0 = bench_program::Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double frameProcess0 = bench_program::Seconds(CLOCK_PROCESS_CPUTIME_ID);
    constexpr int kFrames = 20;
    for (int i = 0; i < kFrames; ++i) {
      RFrameDamage::Mark();
      Main_LoopIteration();
    }
    state.counters["frame_main_cpu_ms"] =
        (bench_program::Seconds(CLOCK_THREAD_CPUTIME_ID) - frameThread0) * 1e3 / kFrames;
    state.counters["frame_process_cpu_ms"] =
        (bench_program::Seconds(CLOCK_PROCESS_CPUTIME_ID) - frameProcess0) * 1e3 / kFrames;
    bench_program::Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToHomeScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

// The asset names of the images in the groups the home screen loads at
// start, group by group.
std::vector<std::vector<std::u16string>> StartUpGroupImages() {
  std::vector<std::u16string> groups = RApp::GetStartUpGroups();
  const auto& later = RApp::GetGroupsLoadedOnFirstDraw();
  for (const std::u16string& group : RApp::GetQueuedStartUpGroups()) {
    if (std::find(later.begin(), later.end(), group) == later.end()) groups.push_back(group);
  }
  std::vector<std::u16string> files;
  RFile::GetAssetFileList(files);
  std::vector<std::vector<std::u16string>> images;
  for (const std::u16string& group : groups) {
    std::vector<std::u16string>& names = images.emplace_back();
    for (const std::u16string& file : files) {
      if (file.size() > group.size() + 1 && file.compare(0, group.size(), group) == 0 &&
          file[group.size()] == u'/' && file.find(u'/', group.size() + 1) == std::u16string::npos &&
          file.size() > 4 && file.compare(file.size() - 4, 4, u".png") == 0) {
        names.push_back(file);
      }
    }
  }
  return images;
}

void BM_DecodeStartUpGroups(benchmark::State& state) {
  RFrameHeap::KeepPad();
  RFrameHeap::ReturnLargeBlocks();
  const std::vector<std::vector<std::u16string>> groups = StartUpGroupImages();
  double images = 0;
  double bytes = 0;
  for (auto _ : state) {
    images = bytes = 0;
    for (const std::vector<std::u16string>& names : groups) {
      for (RDecodedImage& image : RGroupDecoder::DecodeAll(names)) {
        images += image.pixels ? 1 : 0;
        bytes += 4.0 * image.width * image.height;
        free(image.pixels);
      }
    }
  }
  state.counters["images"] = images;
  state.counters["rgba_mib"] = bytes / 1048576.0;
  state.counters["rss_mib"] = ResidentMiB();
}
BENCHMARK(BM_DecodeStartUpGroups)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
