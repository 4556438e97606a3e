// The outline exports on generated maps of 1,000, 10,000 and 50,000 nodes
// (a title on every node) and on the varied map of 10,000 nodes: the time
// of each writer per node and the heap it holds above the map at its peak
// per node. Each export freezes the main thread for its whole run.
//
// Goals: at 10,000 nodes TXT < 50 ms, XML and OPML < 150 ms, the HTML
// outline < 500 ms, HTML with the picture < 1.5 s; at 50,000 nodes every
// writer < 5 times its 10,000-node figure (linear growth); heap above the
// map < 4 KB a node while a writer runs.
//
// Figures, December (Release; medians of 5 runs, wall / thread CPU; the
// machine shared, load 30 to 35 on 8 cores, so the wall times run 1.5 to
// 2 times the CPU times):
//   TXT        10,000: 24 ms / 10 ms (goal 50);   50,000: 67 / 42 ms (2.8x)
//   XML        10,000: 44 ms / 14 ms (goal 150);  50,000: 203 / 88 ms (4.6x)
//   OPML       10,000: 69 ms / 31 ms (goal 150);  50,000: 208 / 146 ms (3.0x)
//   HTML outline 10,000: 68 ms / 39 ms (goal 500); 50,000: 334 / 190 ms (4.9x)
//   HTML with picture 10,000: 3.4 s / 1.6 s (goal 1.5 s: missed);
//                     50,000: 7.9 s / 6.9 s (2.3x wall, 4.4x CPU)
//   varied 10,000: TXT 44, XML 35, OPML 56, outline 104 ms, picture 2.7 s
//   heap above the map a node: TXT 79 B, XML and OPML 158 B, HTML outline
//   620 B (1.1 KB varied), HTML with picture 9.4 KB (goal 4 KB: missed).
// The picture was the canvas's own SVG output held as a tag tree (about
// two thirds of its time and nearly all of its heap), then escaped into
// the page's text as one more copy. The canvas's finished elements are now
// written as text as they are made (RSvgDocument::StreamFinishedElements)
// and go to the file in place, without a copy; path points are appended
// in place. Same bytes. HTML with picture, before / after, interleaved
// (medians of 5, wall / thread CPU, the machine at load 22 to 31 on 8
// cores, so the wall times are 3 to 9 times the CPU times):
//   10,000: 6.1 s / 1.31 s and 5.8 s / 1.45 s  ->  3.4 s / 0.80 s and
//           5.8 s / 0.85 s (at load 15: 1.29 s / 0.69 s)
//   50,000: 71 s / 10.8 s and 30 s / 7.6 s  ->  10.5 s / 3.7 s and
//           44 s / 4.8 s
//   varied 10,000: 27 s / 3.6 s and 7.8 s / 3.0 s  ->  12 s / 1.6 s and
//           10 s / 1.5 s
//   heap a node: 9.4 KB (varied 9.0, 50,000 8.6)  ->  2.8 KB (varied 3.1,
//           50,000 3.1)
// What is left of the picture's time: the canvas's relayout at zoom 1
// (a fifth), the text runs' widths measured anew (a sixth), the node
// shapes' points.
// A canvas already at zoom 1 and at its top left (as here) is no longer
// zoomed, scrolled and laid out whole three times for the picture, and the
// picture kept aside is copied into the page by the kernel. Same bytes.
// Phases at 10,000 / 50,000 before (load 60): relayout 33 / 190 ms, scroll
// 37 / 220, ExportSvg 515 / 2,700, restore 37 / 222, outline 40 / 205,
// page written 30 / 106-225, commit 50 / 175-270. HTML with picture,
// before / after, interleaved (medians of 5, wall / thread CPU, load 40
// to 50): 10,000: 798 / 719 and 868 / 777 ms -> 707 / 638 and 899 / 814;
// 50,000: 3,917 / 3,682 and 4,590 / 4,110 -> 3,811 / 3,322 and 4,054 /
// 3,720 (growth 4.9x and 5.3x -> 5.4x and 4.5x: the load decides). Most
// of what is left is ExportSvg (the node shapes' points as text, the text
// runs measured anew), 5.3x.
// Numbers are written without the general formatter for floats (a value
// times a million is exact; ties to even as "%f"), appended to wide texts
// in place, colours and span styles built in one text, a line's path moved
// into its element. Same bytes (every file of the 1,000, 10,000 and varied
// maps). Before / after, interleaved (medians of 5, wall; load 10 to 48):
//   HTML with picture 10,000: 630-686 ms -> 475-597 ms;
//                     50,000: 3,401-3,652 ms -> 2,522-3,172 ms;
//                     growth 5.2x-5.5x -> 4.9x-5.5x (goal < 5x: missed)
//   HTML outline 10,000: 46-53 ms -> 43-45; 50,000: 217-245 -> 187-199 ms;
//                growth 4.6x-4.8x -> 4.1x-4.6x (goal < 5x: met)
// No part of the work grows faster than the nodes: in profiles at both
// sizes every function takes the same share, each 5.0x to 5.4x, the
// formatting (linear) least. What grows faster is memory: the picture is
// kept aside in a temporary file and copied into the page by the kernel,
// twice the page in new file pages (35 MB at 10,000, 176 MB at 50,000);
// with the machine's memory full of file pages each new one is reclaimed
// first. Timed inside the writer (load 46): that copy 17-20 ms at 10,000,
// 129-243 ms at 50,000 (7x-13x), the commit's flush 72-99 ms and 230-646
// ms. Large path texts past the allocator's mapping bound cost fresh pages
// too. Making the formatting cheaper raised the growth, as linear work
// left the memory-bound part a larger share.
// The picture is drawn straight into the page's file: the outline is
// written first and the head made with the picture's fonts guessed (the
// canvas's last picture's, else the outline's; a wrong guess costs a second
// file and a kernel copy), instead of the picture kept aside in a temporary
// file and copied in. A text line outside the clip no longer has its runs
// measured (this canvas has no size: every title is outside, and each run
// was laid out anew for nothing). Same bytes (every file of all five
// writers at 1,000, 10,000 and the varied map, both HTML pages at 50,000,
// fonts embedded and not). HTML with picture, medians of 5 (fastest in
// brackets), the builds in turn (ten rounds, the last six runs with all
// three), load 3.5 to 12:
//   before:            10,000: 450-628 ms (429-567);  50,000: 2,414-3,005 ms
//                      (2,326-2,594); growth 4.5x-5.9x, middle 5.2x
//                      (fastest 4.3x-5.5x, middle 5.2x)
//   drawn into the page: 10,000: 408-573 (392-447); 50,000: 2,087-2,890
//                      (1,965-2,295); growth 3.7x-6.1x, middle 5.1x
//                      (fastest 4.6x-5.4x, middle 5.0x)
//   and lines outside the clip not measured: 10,000: 272-311 (263-294);
//                      50,000: 1,492-2,202 (1,343-1,673); growth 5.1x-7.5x,
//                      middle 5.7x (fastest 5.1x-5.9x, middle 5.5x)
// Phases at 10,000 / 50,000 (ms, last build): the canvas's update 24 /
// 128, outline 30 / 150, the picture drawn into the file 200 / 1,060-1,470,
// the commit 15-35 / 45-213. The runs measured for nothing grew 3x, less
// than the nodes: without them the rest weighs more and the growth rose.
// What grows faster than the nodes is spread thin: the allocator's bins
// walked for each line's elements (2x-3x its share at 10,000), the cache
// misses of a map five times larger, the kernel's page copies and the
// commit's flush, which the disk's load decides.
// Every figure above was taken on maps whose titles had no size and drew
// nothing: the maps were never laid out, and BenchMaps::LayOut did not
// size a title either (a title Build sets is a bare text box that does not
// grow, and without a main thread and a started application its size
// never reached its item), so every node stood 25 x 25 and the picture
// held no title text (an empty group a title, a view box of 0 x 0). The
// maps are now laid out as the program lays out a map it read (titles
// sized by their text, nodes by their titles, the curved tree; the varied
// map takes it too) in a 1,200 x 800 editor: the picture has one text
// element a title run (1,000, 10,000 and 50,000 on the three maps; the
// varied map 12,151 in 9,799 titles, those of collapsed branches not
// drawn), every title's text, and passes xmllint. TXT, XML, OPML and the
// outline page are the same bytes at 1,000 and 10,000 (the varied map's
// outline page differs in its boxes' colours: not traced).
// Figures with real titles (Release; median / fastest of 5, wall; load
// 0.5 to 1.7 on 8 cores, the CPU times 10 % to 20 % below):
//   TXT          10,000: 9.7 / 9.7 ms (goal 50);   50,000: 40 / 40 (4.1x)
//   XML          10,000: 10.5 / 10.5 (goal 150);   50,000: 47 / 47 (4.5x)
//   OPML         10,000: 22 / 22 (goal 150);       50,000: 103 / 101 (4.6x)
//   HTML outline 10,000: 45 / 41 (goal 500);       50,000: 230 / 211
//                (5.1x / 5.2x: goal < 5x missed). Interleaved with the
//                earlier build (three runs each, load 1.5): 10,000 the
//                same (44-47 ms); 50,000 217-227 against 181-214 ms (4.9x
//                to 5.1x against 4.1x to 4.6x) for the same bytes (not
//                traced; the map now holds its titles' layouts in memory)
//   HTML with picture 10,000: 656 / 591 ms (goal 1.5 s: met);
//                     50,000: 3,409 / 2,653 ms (5.2x / 4.5x; at load 6
//                     to 13: 748 / 567 -> 4,075 / 2,973, 5.4x / 5.2x);
//                     without title text (earlier build, same run):
//                     301 -> 1,462 ms
//   varied 10,000: TXT 8.4, XML 9.2, OPML 24, outline 43, picture 859 ms
//   heap above the map a node: TXT 79 B, XML and OPML 158 B, HTML outline
//   666 B (878 B at 50,000, 1.1 KB varied), HTML with picture 1.1 KB
//   (880 B at 50,000, 1.7 KB varied; 7.4 KB at 1,000, where the first
//   picture's fixed cost weighs); the page 4.9 KB a node (3.5 before).
// Where the growth comes from, and the picture's lines and shapes as text.
// The outline page runs the same instructions a node at both sizes
// (callgrind, the writer alone: 30.9k at 10,000, 30.6k at 50,000), its
// page faults and allocator calls take the same share at both, and a body
// text reserved at its full size beforehand changed nothing (CPU 5.07x ->
// 5.04x): what grows faster than the nodes is memory, not work, most
// likely the map's (about 3 KB a node), which at 10,000 nodes about fits
// the 32 MB cache and at 50,000 does not. The picture page likewise: its
// functions take nearly the same share at both sizes, the canvas's update
// and its look-ups of live controls a little more at 50,000 (27 -> 31 %).
// Node shapes and lines now go to the page's file as text straight away
// when nothing waits in the picture's tree (RSvgDocument::DirectTarget):
// no tag and attribute list an element, the points' numbers formatted and
// escaped in place; each picture text's escape set is made once, not once
// a run. The first picture's heap above the map (7.4 KB a node at 1,000)
// was the embedded font's data (1.1 MB as base64, 410 KB of bytes) held
// in up to six copies (bytes, wide base64, its copy, the rule's
// temporaries, the style text and its copy) plus the guessed svg head kept
// to the end and the file buffer doubled by it: now the bytes, a narrow
// base64 and the style text, the head written as made. Same bytes (all
// five writers at 1,000, 10,000, 50,000 and the varied map; both pages
// with fonts embedded at 1,000 and 10,000). Before / after interleaved,
// three rounds of five (median each round, wall; load 37 to 40 on 8
// cores, so each figure carries 10 % to 25 % of noise):
//   HTML outline 10,000: 48 / 45 / 43 -> 42 / 52 / 43 ms;
//                50,000: 257 / 223 / 231 -> 244 / 234 / 218 ms;
//                growth 5.3x / 4.9x / 5.4x -> 5.8x / 4.5x / 5.1x (CPU
//                4.9x / 4.8x / 5.1x -> 5.6x / 5.1x / 4.9x): the same
//   HTML with picture 10,000: 716 / 687 / 668 -> 572 / 549 / 573 ms;
//                     50,000: 3,581 / 3,243 / 3,502 -> 2,909 / 2,886 /
//                     2,916 ms; growth 5.0x / 4.7x / 5.2x -> 5.1x / 5.3x
//                     / 5.1x (fastest: 4.9x / 4.8x / 5.1x -> 5.8x / 4.7x /
//                     4.5x): 17 % faster at both sizes, growth the same
//   again at load 13 to 16 (three rounds, medians of 5, wall):
//   HTML outline 10,000: 47 / 47 / 52 -> 45 / 45 / 44 ms; 50,000: 234 /
//                240 / 282 -> 223 / 233 / 227 ms; growth 5.0x / 5.1x /
//                5.4x -> 4.9x / 5.2x / 5.2x (goal < 5x: at the edge)
//   HTML with picture 10,000: 714 / 734 / 749 -> 599 / 601 / 637 ms;
//                     50,000: 3,469 / 3,496 / 3,669 -> 2,985 / 3,158 /
//                     3,109 ms; growth 4.9x / 4.8x / 4.9x -> 5.0x / 5.3x
//                     / 4.9x (goal < 5x: at the edge)
//   heap above the map a node, picture: 1,000: 7.4 KB -> 3.6 KB (goal 4);
//     10,000: 1.1 KB -> 810 B; 50,000: 878 B (the outline's body text,
//     doubled to 32 MB for 17 MB, the largest part) both; outline 666 B
//     (10,000) and 878 B (50,000) both.
// The web page goes to its file a block (64 KB) at a time as it is made,
// instead of the whole body held in one text and written at the end: the
// head first (its keywords list every title, so the titles are gathered
// first, a run of 32 nodes asked for ahead of the one read, level by level;
// its fonts guessed from the page last written from the same editor and
// checked after, a wrong guess costing a second file), then the body with
// the picture drawn into it in its place. Same bytes (all five writers at
// 1,000, 10,000, 50,000 and the varied map, fonts embedded and not). Heap
// above the map a node: outline 666 -> 344 B (10,000), 878 -> 317 B
// (50,000), 1.2 KB -> 573 B (1,000); picture 808 -> 437 B (10,000), 878 ->
// 324 B (50,000), 3.6 -> 3.2 KB (1,000). The gathering pass costs 6-7 ms
// at 10,000 and 27-36 ms at 50,000 (40 % more without the runs asked for
// ahead); asking for nodes ahead in the body's own pass changed nothing
// measurable (a child list's blocks, most of a node's waits, are not
// reachable without reading them).
// The *Growth benchmarks export the 10,000 and 50,000 maps in turn, nine
// rounds, and give the median of the rounds' ratios: the sizes' own runs
// above repeat one map five times, so that at 10,000 the map is still in
// the cache from the run before (at 50,000 it cannot be), and their ratio
// moves with the load between the two sizes' runs. Wall growth, before ->
// after, five interleaved pairs of runs (load 4 to 15 on 8 cores):
//   HTML outline 4.74 / 4.87 / 4.75 / 4.77 / 4.87 -> 4.58 / 4.62 / 4.46 /
//                4.44 / 4.34 (10,000: 54-85 ms both; 50,000: 245-391 ms)
//   HTML with picture 4.66 / 5.70 / 5.10 / 4.89 / 4.61 -> 4.51 / 4.09 /
//                4.65 / 4.74 / 5.69 (noise of +-0.6 between pairs)
//   TXT 4.40 / 4.47, XML 4.46 / 4.57, OPML 4.12 / 4.55 (both builds: the
//                same writers; the after build 3.85-4.85)
// The sizes' own medians at load 8 to 21 spread by up to 2x between runs
// of one build (picture 10,000: 605-1,281 ms) and show no difference
// between the builds beyond that.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BenchHeapCount.h"
#include "BenchMaps.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"


namespace {

using F = RExportFormats;

// The writers measured: format, HTML output type (0: not HTML).
enum Writer { kTxt, kXml, kOpml, kHtmlOutline, kHtmlPicture };

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = "/tmp/bench_export_outline_" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::filesystem::remove_all("/tmp/bench_export_outline_" + std::to_string(getpid()));
    });
    return path;
  }();
  return folder;
}

// Kept to the end of the process, as BenchMaps' cached maps are.
BenchMaps::Map& MapOf(int count, bool varied) {
  static auto& maps = *new std::map<std::pair<int, bool>, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[{count, varied}];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    if (varied) {
      BenchMaps::BuildVaried(*slot, count);
    } else {
      BenchMaps::Build(*slot, count);
    }
    // The map in a window's editor, as the program exports it: a canvas
    // without a size has no extent, and its picture an empty view box.
    slot->editor->SetSize(1200, 800);
    slot->editor->GetCanvas()->SetSize(1200, 800);
    // The varied map too takes the curved tree (its free-form nodes would
    // otherwise hold their sub-nodes on one spot).
    BenchMaps::LayOut(*slot);
  }
  return *slot;
}

bool RunWriter(RGUIExportMenu& menu, Writer writer) {
  switch (writer) {
    case kTxt: return menu.ExportText();
    case kXml: return menu.ExportXml();
    case kOpml: return menu.ExportOpml();
    default: return menu.ExportHtml();
  }
}

const char* const kExtensions[] = {"txt", "xml", "opml", "html", "html"};

// The writer's options, and the menu set to export the map as the writer
// to the bench's folder as `name` with the writer's extension.
void SetUp(RGUIExportMenu& menu, BenchMaps::Map& map, Writer writer, const std::string& name) {
  static const int kFormats[] = {F::kTxt, F::kXml, F::kOpml, F::kHtml, F::kHtml};
  RSettings::SetInt(F::kSection, F::kGroup, F::Key(F::kHtml, F::kOutputTypeOption),
                    writer == kHtmlPicture ? 4 : 3);
  // Fonts embedded only when asked (for comparing both forms' bytes).
  RSettings::SetBool(F::kSection, F::kGroup, F::Key(F::kHtml, F::kEmbedFontsOption),
                     std::getenv("TARLEN_BENCH_EMBED_FONTS") != nullptr);
  menu.pSourceEditor = map.editor;
  menu.pCanvas = map.editor->GetCanvas();
  menu.sTargetPath = RStringUtils::ToUTF16(Folder() + "/" + name + "." + kExtensions[writer]);
  menu.SelectExportFormat(kFormats[writer], F::kQualityDocument);
}

void Measure(benchmark::State& state, Writer writer, bool varied) {
  BenchMaps::SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  BenchMaps::Map& map = MapOf(count, varied);
  RGUIExportMenu menu(true);
  SetUp(menu, map, writer, "outline");
  const BenchHeapCount::Run run = BenchHeapCount::TimedThenCounted(
      state, "the export failed", [&] { return RunWriter(menu, writer); });
  if (!run.ok) return;
  const double passes = static_cast<double>(state.iterations());
  state.counters["us_per_node"] = run.wallSeconds * 1e6 / passes / count;
  state.counters["cpu_ms"] = run.cpuSeconds * 1e3 / passes;
  state.counters["heap_B_per_node"] = static_cast<double>(run.peakAbove) / count;
  state.counters["file_B_per_node"] =
      static_cast<double>(RFile::GetFileSize(menu.sTargetPath)) / count;
  // Kept for comparing two builds' output byte for byte.
  if (const char* keep = std::getenv("TARLEN_BENCH_KEEP_DIR")) {
    static const char* const kNames[] = {"txt", "xml", "opml", "outline", "picture"};
    const std::string name = std::string(keep) + "/" + kNames[writer] + "_" +
                             std::to_string(count) + (varied ? "_varied." : ".") +
                             kExtensions[writer];
    std::filesystem::copy_file(RStringUtils::ToUTF8(menu.sTargetPath), name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The growth from 10,000 to 50,000 nodes taken from exports of the two
// maps in turn (10,000, 50,000, 10,000, ...), so that a change of the
// machine's load or speed during the run weighs on both sizes alike: the
// median of the rounds' ratios (wall and thread CPU) and each size's
// median time. Run after the sizes' own benchmarks (the maps are built
// then).
void MeasureGrowth(benchmark::State& state, Writer writer) {
  BenchMaps::SetUpOnce();
  constexpr int kRounds = 9;
  std::vector<double> wallRatios, cpuRatios, small, large;
  const auto timed = [&](int count, double& wall, double& cpu) {
    RGUIExportMenu menu(true);
    SetUp(menu, MapOf(count, false), writer, "growth");
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = BenchHeapCount::ThreadCpuSeconds();
    const bool done = RunWriter(menu, writer);
    cpu = BenchHeapCount::ThreadCpuSeconds() - cpuStart;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return done;
  };
  for (auto _ : state) {
    gCounting.store(false);
    double wall = 0, cpu = 0, wallLarge = 0, cpuLarge = 0;
    // Both sizes once first: their first export makes what every later
    // one finds (the canvas's picture, the fonts' guesses).
    if (!timed(10000, wall, cpu) || !timed(50000, wall, cpu)) {
      state.SkipWithError("the export failed");
      return;
    }
    for (int round = 0; round < kRounds; ++round) {
      if (!timed(10000, wall, cpu) || !timed(50000, wallLarge, cpuLarge)) {
        state.SkipWithError("the export failed");
        return;
      }
      wallRatios.push_back(wallLarge / wall);
      cpuRatios.push_back(cpuLarge / cpu);
      small.push_back(wall);
      large.push_back(wallLarge);
    }
    state.SetIterationTime(wallLarge);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["growth"] = median(wallRatios);
  state.counters["growth_cpu"] = median(cpuRatios);
  state.counters["ms_10k"] = median(small) * 1e3;
  state.counters["ms_50k"] = median(large) * 1e3;
}

void BM_Txt(benchmark::State& state) { Measure(state, kTxt, false); }
void BM_Xml(benchmark::State& state) { Measure(state, kXml, false); }
void BM_Opml(benchmark::State& state) { Measure(state, kOpml, false); }
void BM_HtmlOutline(benchmark::State& state) { Measure(state, kHtmlOutline, false); }
void BM_HtmlPicture(benchmark::State& state) { Measure(state, kHtmlPicture, false); }
void BM_VariedTxt(benchmark::State& state) { Measure(state, kTxt, true); }
void BM_VariedXml(benchmark::State& state) { Measure(state, kXml, true); }
void BM_VariedOpml(benchmark::State& state) { Measure(state, kOpml, true); }
void BM_VariedHtmlOutline(benchmark::State& state) { Measure(state, kHtmlOutline, true); }
void BM_VariedHtmlPicture(benchmark::State& state) { Measure(state, kHtmlPicture, true); }

// The fastest of the five beside the median: the least load's figure.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define EXPORT_BENCH(name)    \
  BENCHMARK(name)             \
      ->Arg(1000)             \
      ->Arg(10000)            \
      ->Arg(50000)            \
      ->UseManualTime()       \
      ->Iterations(1)         \
      ->Repetitions(5)        \
      ->ComputeStatistics("min", Fastest) \
      ->ReportAggregatesOnly(true) \
      ->Unit(benchmark::kMillisecond)
#define VARIED_BENCH(name)    \
  BENCHMARK(name)             \
      ->Arg(10000)            \
      ->UseManualTime()       \
      ->Iterations(1)         \
      ->Repetitions(5)        \
      ->ComputeStatistics("min", Fastest) \
      ->ReportAggregatesOnly(true) \
      ->Unit(benchmark::kMillisecond)

void BM_TxtGrowth(benchmark::State& state) { MeasureGrowth(state, kTxt); }
void BM_XmlGrowth(benchmark::State& state) { MeasureGrowth(state, kXml); }
void BM_OpmlGrowth(benchmark::State& state) { MeasureGrowth(state, kOpml); }
void BM_HtmlOutlineGrowth(benchmark::State& state) { MeasureGrowth(state, kHtmlOutline); }
void BM_HtmlPictureGrowth(benchmark::State& state) { MeasureGrowth(state, kHtmlPicture); }

EXPORT_BENCH(BM_Txt);
EXPORT_BENCH(BM_Xml);
EXPORT_BENCH(BM_Opml);
EXPORT_BENCH(BM_HtmlOutline);
EXPORT_BENCH(BM_HtmlPicture);
VARIED_BENCH(BM_VariedTxt);
VARIED_BENCH(BM_VariedXml);
VARIED_BENCH(BM_VariedOpml);
VARIED_BENCH(BM_VariedHtmlOutline);
VARIED_BENCH(BM_VariedHtmlPicture);

#define GROWTH_BENCH(name) \
  BENCHMARK(name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
GROWTH_BENCH(BM_TxtGrowth);
GROWTH_BENCH(BM_XmlGrowth);
GROWTH_BENCH(BM_OpmlGrowth);
GROWTH_BENCH(BM_HtmlOutlineGrowth);
GROWTH_BENCH(BM_HtmlPictureGrowth);

}  // namespace
