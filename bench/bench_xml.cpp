// Parsing and writing a map-sized document (a few thousand tags).
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace
