// Fonts on a map's worth of node titles: 10,000 titles of 20 to 60
// characters, mostly Latin, some Arabic and some CJK. Measured:
//  - shaping and measuring them (family per character, shaping of the
//    complex-script runs, advances and kerning) with the glyph pages built;
//  - rasterising every glyph page the titles need, on fresh faces.
// Runs with its own HOME; the CJK font is copied there from the system's
// font folder as a finished download would place it.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/BenchTitles.h"
#include "render/RFont.h"

namespace {

BenchTitles::PrivateHome g_home("tarlen-bench-fonts");

constexpr int kTitles = 10000;

// Common Chinese characters, a few Korean syllables and kana; CJK words
// are two to four of them.
const char16_t kCjkCharacters[] =
    u"\u7684\u4E00\u662F\u4E0D\u4E86\u4EBA\u6211\u5728\u6709\u4ED6\u8FD9\u4E2D"
    u"\u5927\u6765\u4E0A\u56FD\u4E2A\u5230\u8BF4\u4EEC\u4E3A\u5B50\u548C\u4F60"
    u"\u5730\u51FA\u9053\u4E5F\u65F6\u5E74\u5F97\u5C31\u90A3\u8981\u4E0B\u4EE5"
    u"\u751F\u4F1A\u81EA\u7740\u53BB\u4E4B\u8FC7\u5BB6\u5B66\u5BF9\u53EF\u5979"
    u"\u91CC\u540E\u5C0F\u4E48\u5FC3\u591A\u5929\u800C\u80FD\u597D\u90FD\u7136"
    u"\u9879\u76EE\u8BA1\u5212\u56E2\u961F\u4F1A\u8BAE\u8BB0\u5F55\u6807\u51C6"
    u"\uD504\uB85C\uC81D\uD2B8\uD68C\uC758\u30BF\u30B9\u30AF\u3042\u308B";

const std::vector<std::u16string>& Titles() {
  static const std::vector<std::u16string> titles =
      BenchTitles::MakeTitles(kTitles, {kCjkCharacters, std::size(kCjkCharacters) - 1});
  return titles;
}

void SetUpFonts() {
  RFont::DeleteAllFamilies();
  RFont::EnumerateFonts(u"");
  RFont::InitFallbackRanges();
  RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
}

// Every glyph a title uses: (family, glyph index).
using GlyphUse = std::set<std::pair<RFont*, int32_t>>;

// The width of a title in pixels at the faces' resolution: runs of one
// family, shaped when the family needs it, advances plus kerning.
float MeasureTitle(const std::u16string& title, GlyphUse* uses) {
  float width = 0.0f;
  std::vector<RTextRunGlyph> shaped;
  size_t start = 0;
  while (start < title.size()) {
    RFont* family = RFont::FindFamilyForChar(title[start], RFont::kDefaultFamily);
    size_t end = start + 1;
    while (end < title.size() &&
           RFont::FindFamilyForChar(title[end], RFont::kDefaultFamily) == family) {
      ++end;
    }
    if (family != nullptr) {
      RFont::RFontTTF* face = family->GetFace(false, false);
      shaped.clear();
      if (face->NeedsShaping()) {
        face->ShapeText(title.substr(start, end - start), shaped, static_cast<int32_t>(start),
                        static_cast<int32_t>(end - 1), false);
      } else {
        for (size_t i = start; i < end; ++i) {
          const auto glyph = static_cast<uint32_t>(face->GetGlyphIndex(title[i]));
          shaped.push_back({glyph, static_cast<int32_t>(i), static_cast<int32_t>(i)});
        }
      }
      int32_t previous = 0;
      for (const RTextRunGlyph& record : shaped) {
        const auto index = static_cast<int32_t>(record.glyph);
        if (const RFontGlyph* glyph = face->GetGlyphByIndex(index)) width += glyph->advance;
        width += face->GetKerning(previous, index);
        previous = index;
        if (uses) uses->insert({family, index});
      }
    }
    start = end;
  }
  return width;
}

void BM_ShapeAndMeasureTitles(benchmark::State& state) {
  const bool cjk = BenchTitles::InstallCjkFont();
  SetUpFonts();
  for (const std::u16string& title : Titles()) MeasureTitle(title, nullptr);  // pages built
  for (auto _ : state) {
    float total = 0.0f;
    for (const std::u16string& title : Titles()) total += MeasureTitle(title, nullptr);
    benchmark::DoNotOptimize(total);
  }
  state.counters["titles"] = kTitles;
  state.counters["cjk_font"] = cjk ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * kTitles);
  RFont::DeleteAllFamilies();
}
BENCHMARK(BM_ShapeAndMeasureTitles)->Unit(benchmark::kMillisecond);

void BM_RasteriseGlyphPages(benchmark::State& state) {
  BenchTitles::InstallCjkFont();
  SetUpFonts();
  GlyphUse uses;
  for (const std::u16string& title : Titles()) MeasureTitle(title, &uses);
  // The pages by family name, so that fresh families can be found again.
  std::set<std::pair<std::u16string, int32_t>> pages;
  for (const auto& [family, index] : uses) pages.insert({family->GetName(), index >> 4});
  for (auto _ : state) {
    state.PauseTiming();
    SetUpFonts();
    for (const auto& [name, block] : pages) RFont::Find(name)->GetFace(false, false)->_LoadInfo();
    state.ResumeTiming();
    for (const auto& [name, block] : pages) {
      // Drawn: layout alone only measures a page.
      benchmark::DoNotOptimize(RFont::Find(name)->GetFace(false, false)->DrawGlyphPage(block));
    }
  }
  state.counters["pages"] = static_cast<double>(pages.size());
  RFont::DeleteAllFamilies();
}
BENCHMARK(BM_RasteriseGlyphPages)->Unit(benchmark::kMillisecond);

}  // namespace
