// Element-by-element XML reading and writing of a 100 MB file shaped like a
// map's Content.xml (50,000 children of the root, each with the attributes
// of a node and a text child): time, and the heap above the start that the
// reader or writer holds at its peak (sampled every 500 children). The
// whole-document load of the same file is measured beside it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLStreamReader.h"
#include "foundation/RXMLStreamWriter.h"
#include "foundation/RXMLTag.h"

namespace {

constexpr int kChildren = 50000;

size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::u16string Num(int64_t n) { return RStringUtils::Int64ToString(n); }

// About 2 KB of text: a node's attributes, its title and a body text.
void MakeChild(RXMLTag& node, int i) {
  node = RXMLTag(u"VevoMapNode");
  node.SetAttribute(u"bUseDPI", u"1");
  node.SetAttribute(u"cBackgroundColor", Num(i % 256) + u",200,100,254");
  node.SetAttribute(u"cFrameColor", u"0,0,0,255");
  node.SetAttribute(u"ctControlType", u"28");
  node.SetAttribute(u"fFrameThickness", u"1.5");
  node.SetAttribute(u"iHeight", Num(30 + i % 17));
  node.SetAttribute(u"iIndex", Num(i % 7));
  node.SetAttribute(u"iNodeID", Num(i + 1));
  node.SetAttribute(u"iParentID", Num(i / 7));
  node.SetAttribute(u"iRelativeX", Num(i * 13 % 5000));
  node.SetAttribute(u"iRelativeY", Num(i * 7 % 9000));
  node.SetAttribute(u"iWidth", Num(120 + i % 31));
  node.SetAttribute(u"rControlMargins", u"4,6,4,6");
  node.SetAttribute(u"sTitle", u"Node title " + Num(i) + u" & <more>");
  std::u16string body;
  while (body.size() < 1600) body += u"A body text with some words, \u00e9 and \u4e2d. ";
  node.AddNewChildWithValue(u"sNotes", body);
}

std::u16string FilePath() {
  static const std::string folder = [] {
    char name[] = "/tmp/bench_xml_stream_XXXXXX";
    return std::string(mkdtemp(name));
  }();
  return RStringUtils::ToUTF16(folder + "/Content.xml");
}

void WriteFile(benchmark::State& state) {
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = HeapBytes();
    RXMLStreamWriter writer;
    if (!writer.Begin(FilePath(), RXMLTag(u"VevoMap"))) state.SkipWithError("begin");
    RXMLTag node;
    for (int i = 0; i < kChildren; ++i) {
      MakeChild(node, i);
      if (!writer.WriteChild(node)) state.SkipWithError("write");
      if (i % 500 == 0) peak = std::max(peak, HeapBytes() - std::min(base, HeapBytes()));
    }
    if (!writer.Finish()) state.SkipWithError("finish");
  }
  state.counters["file_MB"] =
      static_cast<double>(RFile::GetFileSize(FilePath())) / (1024.0 * 1024.0);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void ReadFile(benchmark::State& state) {
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = HeapBytes();
    RXMLStreamReader reader;
    if (!reader.Open(FilePath())) state.SkipWithError("open");
    RXMLTag child;
    int count = 0;
    while (reader.Next(child) == 1) {
      if (++count % 500 == 0) peak = std::max(peak, HeapBytes() - std::min(base, HeapBytes()));
    }
    if (count != kChildren) state.SkipWithError("count");
  }
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void LoadWhole(benchmark::State& state) {
  size_t held = 0;
  for (auto _ : state) {
    const size_t base = HeapBytes();
    RXMLDocument document;
    if (!document.LoadFile(FilePath())) state.SkipWithError("load");
    held = HeapBytes() - std::min(base, HeapBytes());
  }
  state.counters["held_heap_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(WriteFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LoadWhole)->Unit(benchmark::kMillisecond)->Iterations(1);
