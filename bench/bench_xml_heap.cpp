// Heap per attribute of a parsed XML tree shaped like a map's Content.xml:
// 10,000 nodes, each with the attributes a node, its title and its text
// format write (names of 2 to 20 characters, numbers, colours, points,
// rectangles, a title), plus runs named by position. The same text with the
// attributes left out is parsed beside it; the difference, divided by the
// attributes read, is what the attribute store costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

namespace {

constexpr int kNodes = 10000;

size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::u16string Num(int64_t n) { return RStringUtils::Int64ToString(n); }

// One node as the writer lays it out; without attributes when `bare`.
void AppendNode(std::u16string& out, int i, bool bare) {
  auto attr = [&](const char16_t* name, const std::u16string& value) {
    if (bare) return;
    out += u' ';
    out += name;
    out += u"=\"";
    out += value;
    out += u'"';
  };
  out += u"<VevoMapNode";
  attr(u"ctControlType", Num(40));
  attr(u"cTextColor", Num(i % 256) + u",20,30,255");
  attr(u"cTitleColor", u"0,0,0,255");
  attr(u"fCornerRadiusPercent", u"12.5");
  attr(u"fFrameThickness", u"1");
  attr(u"iHeight", Num(30 + i % 17));
  attr(u"iRelativeX", Num(i * 13 % 5000) + u".5");
  attr(u"iRelativeY", Num(i * 7 % 9000) + u".25");
  attr(u"iWidth", Num(120 + i % 31));
  attr(u"id", Num(i));
  attr(u"level", Num(i % 6));
  attr(u"parentRelationship", Num(i % 3));
  attr(u"ptPosition", Num(i) + u"," + Num(i * 3));
  attr(u"rPadding", u"4,6,4,6");
  attr(u"sText", u"Node title " + Num(i));
  attr(u"type", u"1");
  out += u">";
  out += u"<RSpriteTextFormat";
  attr(u"alignment", u"0");
  attr(u"uUserChanges", Num(i % 4));
  out += u"><mpBold";
  attr(u"0", u"1");
  attr(u"5", u"0");
  out += u"/><mpTextHeight";
  attr(u"0", u"14.5");
  out += u"/></RSpriteTextFormat></VevoMapNode>";
}

std::u16string ContentText(bool bare) {
  std::u16string text = u"<VevoMap>";
  for (int i = 0; i < kNodes; ++i) AppendNode(text, i, bare);
  text += u"</VevoMap>";
  return text;
}

uint32_t CountAttributes(const RXMLTag& tag) {
  uint32_t count = static_cast<uint32_t>(tag.GetAttributes().size());
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) count += CountAttributes(*tag.GetChildAt(i));
  return count;
}

// Heap held by the parsed tree of `text`.
size_t TreeHeap(const std::u16string& text, uint32_t* attributes) {
  const size_t before = HeapBytes();
  auto document = std::make_unique<RXMLDocument>();
  document->Parse(text, nullptr, false, true);
  const size_t after = HeapBytes();
  if (attributes) *attributes = CountAttributes(document->GetRoot());
  return after - before;
}

void BM_XMLTreeHeapPerAttribute(benchmark::State& state) {
  const std::u16string full = ContentText(false);
  const std::u16string bare = ContentText(true);
  uint32_t attributes = 0;
  const size_t fullHeap = TreeHeap(full, &attributes);
  const size_t bareHeap = TreeHeap(bare, nullptr);
  for (auto _ : state) {
    RXMLDocument document;
    document.Parse(full, nullptr, false, true);
    benchmark::DoNotOptimize(document.GetRoot().GetChildCount());
  }
  state.counters["attributes"] = attributes;
  state.counters["tree_heap_MB"] = static_cast<double>(fullHeap) / 1e6;
  state.counters["heap_per_attribute"] =
      static_cast<double>(fullHeap - bareHeap) / static_cast<double>(attributes);
}
BENCHMARK(BM_XMLTreeHeapPerAttribute)->Unit(benchmark::kMillisecond);

}  // namespace
