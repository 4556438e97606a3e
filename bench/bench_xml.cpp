// Parsing and writing a map-sized document (a few thousand tags), and the
// growth of unescaping with dense references.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <string>
#include <string_view>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

namespace {

// 500 nodes, each with attributes, a text child and a list of four items:
// 3,501 tags.
RXMLDocument MakeDocument() {
  RXMLDocument document;
  RXMLTag& root = document.GetRoot();
  root.SetName(u"VevoMap");
  for (int i = 0; i < 500; ++i) {
    RXMLTag* node = root.AddNewChild(u"VevoMapNode");
    node->SetAttributeInt(u"id", i);
    node->SetAttributeFloat(u"fX", static_cast<float>(i) * 1.5f);
    node->SetAttributeColor(u"cBack", RColorRGBA(200, 100, 50, 255));
    node->SetAttribute(u"sTitle", u"Node <" + RStringUtils::Int64ToString(i) + u"> & \"more\"");
    node->AddNewChildWithValue(u"Text", u"Some text of the node, with (parentheses) - and 100%");
    RXMLTag* list = node->AddNewChild(u"Items");
    for (int j = 0; j < 4; ++j) list->AddNewChildWithValue(u"Item", u"item \u00e9\u4e2d");
    node->AddNewChild(u"Empty");
  }
  return document;
}

void BM_XMLWrite(benchmark::State& state) {
  RXMLDocument document = MakeDocument();
  std::u16string text;
  for (auto _ : state) {
    document.Write(text, nullptr, true, true, u"", true);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size() * sizeof(char16_t)));
  state.counters["tags"] = document.CountTags();
}
BENCHMARK(BM_XMLWrite);

void BM_XMLParse(benchmark::State& state) {
  RXMLDocument source = MakeDocument();
  std::u16string text;
  source.Write(text, nullptr, true, true, u"", true);
  RXMLDocument document;
  for (auto _ : state) {
    if (!document.Parse(text, nullptr, true, true)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(document.GetRoot().GetChildCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_XMLParse);

// ---- Growth: unescaping dense references ----
// A text made of one unit repeated 10,000 (1x), 100,000 (10x) and 1,000,000
// (100x) times and closed by one ';': each '&' stands before a ';' far
// away. Linear unescaping keeps items_per_second (characters) flat.
//
// The heap keeps what is freed: on some virtual machines a first touch of
// fresh memory costs tens of microseconds a page, which would hide the
// growth of the work itself behind that of the allocations.
const bool g_heapKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return true;
}();

const char16_t* const kDenseUnits[] = {u"&#x", u"&#", u"&amp", u"&#1"};

std::u16string DenseText(int unit, int64_t count) {
  std::u16string text;
  const std::u16string_view piece(kDenseUnits[unit]);
  text.reserve(piece.size() * static_cast<size_t>(count) + 1);
  for (int64_t i = 0; i < count; ++i) text += piece;
  text += u';';
  return text;
}

void BM_XMLUnescapeDense(benchmark::State& state) {
  const std::u16string text = DenseText(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) {
    std::u16string copy = text;
    RStringUtils::XMLUnescape(copy);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XMLUnescapeDense)
    ->ArgsProduct({{0, 1, 2, 3}, {10000, 100000, 1000000}})
    ->ArgNames({"unit", "count"})
    ->Unit(benchmark::kMillisecond);

// The same references in an attribute value, through the reader.
void BM_XMLParseDenseAttribute(benchmark::State& state) {
  const std::u16string text =
      u"<a v=\"" + DenseText(static_cast<int>(state.range(0)), state.range(1)) + u"\"/>";
  RXMLDocument document;
  for (auto _ : state) {
    if (!document.Parse(text)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(document.GetRoot().GetAttributes().size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XMLParseDenseAttribute)
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->ArgNames({"unit", "count"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
