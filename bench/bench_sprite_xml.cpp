// Growth of the sprites' XML forms with their size: a text format of N runs
// per map and a path of N points, saved (and the format read back), at 1x,
// 10x and 100x. Each attribute is set in the order the tag keeps them and
// goes at the end of its block, so the saves grow linearly (plus the first
// touch of the larger blocks); set in position order they grew with the
// square (100,000 runs of one map: 13 s instead of 0.3 s). The read takes
// the runs in that name order and gathers them by the length of their
// positions before it fills a map (set one by one into the map's sorted
// array it grew with the square: 1.6 s for 100,000 runs).
//
// What is left of the save's growth is the heap's, not the work's. A save
// of 100,000 runs of each of three maps builds 300,000 attribute records
// of 64 bytes, in one block a map, and 100,000 colour texts too long for
// a short string: some 21 MiB. Freed, it lies at the top of the heap, past
// the bound at which the C library gives the top back to the system (twice
// the largest block it has mapped, here the 6.4 MiB attribute block), so
// the next save takes every page fresh again: faults_per_save 0 / 488 /
// 5,462. Interleaved, medians of 5, load 20-22: 0.255 / 2.99 / 40.0 ms for
// 1k / 10k / 100k runs, 1.57x a run at 100k against 1k; with the library
// told to keep its pages (GLIBC_TUNABLES trim_threshold 256 MiB and
// mmap_threshold 32 MiB) 0.240 / 2.29 / 27.2 ms, no faults, 1.14x. The
// program does not set that: it is a process-wide trade of resident memory
// for these faults, which the save cannot make for its caller.
//
// Now a tag keeps a run map's attributes, set in name order, packed in one
// text (some 20 bytes a run instead of a 64-byte record and, for a colour,
// a string of its own), and a thread keeps the storage of a few long packed
// texts (at most 16 MiB) for the maps it packs next, so that a save takes
// no fresh pages. Interleaved, medians of 5, load 17-20: 0.391 / 14.6 /
// 203 ms -> 0.182 / 3.00 / 25.0 ms for 1k / 10k / 100k runs,
// faults_per_save 0 / 449 / 5,430 -> 0 / 0 / 0, 1.37x a run at 100k
// against 1k (5.2x before; a page fault costs some 50 us on this machine
// now, 2-3 us when the figures above were taken). The read of the packed
// tag, medians of 5, load 16: 0.097 / 1.09 / 13.1 -> 0.112 / 1.14 /
// 45.5 ms; run alone at 100k 11.5 -> 12.1 ms. The 100k read after the
// smaller ones takes its two run lists a map (800 KB each) as fresh
// mappings: no large block was freed before it to lift the C library's
// mapping threshold, as the records of the earlier saves did.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "foundation/RXMLTag.h"
#include "render/RSpritePath.h"
#include "render/RSpriteTextFormat.h"

namespace {

// The process's page faults so far: a save of 100,000 runs builds a tree of
// some 20 MiB, which the heap hands out as fresh pages (a fault each) where
// the smaller saves reuse the pages of the last one. The counter tells that
// share of the growth from the growth of the work.
double PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

RSpriteTextFormat FormatOfRuns(uint32_t runs) {
  RSpriteTextFormat format;
  for (uint32_t i = 0; i < runs; ++i) {
    format.mpBold[3 * i] = i % 2 == 0;
    format.mpTextColor[5 * i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 7, 255};
    format.mpTextHeight[7 * i] = 10.5f + static_cast<float>(i % 40);
  }
  return format;
}

void BM_TextFormatSave(benchmark::State& state) {
  const auto runs = static_cast<uint32_t>(state.range(0));
  const RSpriteTextFormat format = FormatOfRuns(runs);
  const double faultsBefore = PageFaults();
  for (auto _ : state) {
    std::unique_ptr<RXMLTag> tag(format.SaveXml());
    benchmark::DoNotOptimize(tag.get());
  }
  state.counters["faults_per_save"] =
      (PageFaults() - faultsBefore) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * runs);
  state.SetComplexityN(runs);
}
BENCHMARK(BM_TextFormatSave)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// The floor under the save: one walk in order over the same run maps, which
// the save must make.
void BM_TextFormatRunWalk(benchmark::State& state) {
  const auto runs = static_cast<uint32_t>(state.range(0));
  const RSpriteTextFormat format = FormatOfRuns(runs);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const auto& run : format.mpBold) sum += run.first + run.second;
    for (const auto& run : format.mpTextColor) sum += run.first + run.second.r;
    for (const auto& run : format.mpTextHeight) sum += run.first;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * runs);
}
BENCHMARK(BM_TextFormatRunWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Typing into a long formatted text: a character typed at the front takes
// a format of its own and is then erased, so every run after it moves twice
// and the maps gain and lose entries at their front.
void BM_TextFormatEditAtFront(benchmark::State& state) {
  const auto runs = static_cast<uint32_t>(state.range(0));
  RSpriteTextFormat format = FormatOfRuns(runs);
  for (auto _ : state) {
    format.InsertRange(2, 1);
    SetRunRange(format.mpBold, false, 2, 1, false);
    format.DeleteRange(2, 1);
    benchmark::DoNotOptimize(format.mpBold.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * runs);
}
BENCHMARK(BM_TextFormatEditAtFront)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_TextFormatLoad(benchmark::State& state) {
  const auto runs = static_cast<uint32_t>(state.range(0));
  std::unique_ptr<RXMLTag> tag(FormatOfRuns(runs).SaveXml());
  for (auto _ : state) {
    RSpriteTextFormat format;
    format.LoadXml(tag.get());
    benchmark::DoNotOptimize(format.mpBold.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * runs);
  state.SetComplexityN(runs);
}
BENCHMARK(BM_TextFormatLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_PathSave(benchmark::State& state) {
  const auto points = static_cast<size_t>(state.range(0));
  RSpritePath path;
  for (size_t i = 0; i < points; ++i) {
    path.AddPoint({static_cast<float>(i) * 0.5f, static_cast<float>(i % 97)});
  }
  const double faultsBefore = PageFaults();
  for (auto _ : state) {
    std::unique_ptr<RXMLTag> tag(path.SaveXml(true));
    benchmark::DoNotOptimize(tag.get());
  }
  state.counters["faults_per_save"] =
      (PageFaults() - faultsBefore) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(points));
  state.SetComplexityN(static_cast<int64_t>(points));
}
BENCHMARK(BM_PathSave)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
