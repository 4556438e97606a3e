// The text layout engine on a map's worth of node titles: 10,000 titles of
// 20 to 60 characters, mostly Latin, some Arabic and some CJK, every fifth
// wrapped to a width. Measured:
//  - laying them out whole (fallback, itemisation, shaping, lines, passes);
//  - building their runs only (fallback, itemisation, shaping), so that the
//    difference is the cost of the layout beyond shaping;
//  - breaking and placing the lines again on runs already built;
//  - measuring their widths the way widgets do (a temporary single-line
//    layout per title);
//  - 100,000 hit tests at points in and around the laid-out titles;
//  - laying out one short Latin title unwrapped, as a map's node titles
//    are on its first frame (its figure is per title).
// Runs with its own HOME; the CJK font is copied there from the system's
// font folder as a finished download would place it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTitles.h"
#include "render/RFont.h"
#include "render/RTextLayoutKinds.h"
#include "render/RTextLayoutMeasure.h"

namespace {

BenchTitles::PrivateHome g_home("tarlen-bench-layout");

constexpr int kTitles = 10000;
constexpr int kHits = 100000;
constexpr float kWrapWidth = 150.0f;

const char16_t kCjkCharacters[] =
    u"\u7684\u4E00\u662F\u4E0D\u4E86\u4EBA\u6211\u5728\u6709\u4ED6\u8FD9\u4E2D"
    u"\u5927\u6765\u4E0A\u56FD\u4E2A\u5230\u8BF4\u4EEC\u4E3A\u5B50\u548C\u4F60"
    u"\u9879\u76EE\u8BA1\u5212\u56E2\u961F\u4F1A\u8BAE\u8BB0\u5F55\u6807\u51C6"
    u"\uD504\uB85C\uC81D\uD2B8\uD68C\uC758\u30BF\u30B9\u30AF\u3042\u308B\u3002";

const std::vector<std::u16string>& Titles() {
  static const std::vector<std::u16string> titles =
      BenchTitles::MakeTitles(kTitles, {kCjkCharacters, std::size(kCjkCharacters) - 1});
  return titles;
}

// Fonts enumerated once, every glyph page the titles need built once.
bool SetUpOnce() {
  static const bool cjk = [] {
    const bool installed = BenchTitles::InstallCjkFont();
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
    for (const std::u16string& title : Titles()) MeasureTextWidth(title, RSpriteTextFormat());
    return installed;
  }();
  return cjk;
}

using Layouts = std::vector<std::unique_ptr<RTextLayoutMLineMFormat>>;

Layouts MakeLayouts() {
  Layouts layouts;
  layouts.reserve(kTitles);
  for (int i = 0; i < kTitles; ++i) {
    auto layout = std::make_unique<RTextLayoutMLineMFormat>();
    layout->fWrapWidth = i % 5 == 0 ? kWrapWidth : RTextLayoutBase::kNoWrap;
    layouts.push_back(std::move(layout));
  }
  return layouts;
}

// Every title set and laid out, for the passes that work on laid-out text.
Layouts MakeLaidOutLayouts() {
  const auto& titles = Titles();
  Layouts layouts = MakeLayouts();
  for (int i = 0; i < kTitles; ++i) {
    layouts[i]->SetText(titles[i]);
    layouts[i]->Update(false);
  }
  return layouts;
}

void BM_LayOutTitles(benchmark::State& state) {
  const bool cjk = SetUpOnce();
  const auto& titles = Titles();
  size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Layouts layouts = MakeLayouts();
    state.ResumeTiming();
    float total = 0.0f;
    lines = 0;
    for (int i = 0; i < kTitles; ++i) {
      layouts[i]->SetText(titles[i]);
      layouts[i]->Update(false);
      total += layouts[i]->GetWidth() + layouts[i]->GetHeight();
      lines += layouts[i]->mpLines.size();
    }
    benchmark::DoNotOptimize(total);
    state.PauseTiming();
    layouts.clear();
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["cjk_font"] = cjk ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * kTitles);
}
BENCHMARK(BM_LayOutTitles)->Unit(benchmark::kMillisecond);

// The titles of the launch maps, the default format.
const std::vector<std::u16string>& ShortTitles() {
  static const std::vector<std::u16string> titles = [] {
    std::mt19937 random(1);
    std::vector<std::u16string> out;
    for (int i = 0; i < kTitles; ++i) out.push_back(BenchTitles::MakeTitle(random));
    return out;
  }();
  return titles;
}

void BM_LayOutShortTitle(benchmark::State& state) {
  SetUpOnce();
  const auto& titles = ShortTitles();
  Layouts layouts;
  size_t next = kTitles;
  float total = 0.0f;
  for (auto _ : state) {
    if (next == kTitles) {
      state.PauseTiming();
      layouts.clear();
      for (int i = 0; i < kTitles; ++i) {
        auto layout = std::make_unique<RTextLayoutMLineMFormat>();
        // A node title box's width before it fits its text.
        layout->fWrapWidth = 300.0f;
        layouts.push_back(std::move(layout));
      }
      next = 0;
      state.ResumeTiming();
    }
    RTextLayoutMLineMFormat& layout = *layouts[next];
    layout.SetText(titles[next]);
    layout.Update(false);
    total += layout.GetWidth();
    ++next;
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayOutShortTitle)->Unit(benchmark::kMicrosecond);

void BM_BuildRunsOnly(benchmark::State& state) {
  SetUpOnce();
  const auto& titles = Titles();
  for (auto _ : state) {
    state.PauseTiming();
    Layouts layouts = MakeLayouts();
    state.ResumeTiming();
    size_t runs = 0;
    for (int i = 0; i < kTitles; ++i) {
      RTextLayoutMLineMFormat& layout = *layouts[i];
      layout.SetText(titles[i]);
      layout.ItemizeRuns(0);
      layout.ShapeRuns(0);
      runs += layout.mpRuns.size();
    }
    benchmark::DoNotOptimize(runs);
    state.PauseTiming();
    layouts.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTitles);
}
BENCHMARK(BM_BuildRunsOnly)->Unit(benchmark::kMillisecond);

void BM_BreakAndPlaceLines(benchmark::State& state) {
  SetUpOnce();
  Layouts layouts = MakeLaidOutLayouts();
  for (auto _ : state) {
    float total = 0.0f;
    for (auto& layout : layouts) {
      layout->LayoutLines(0);
      layout->RebuildUnderlines(0);
      layout->RebuildStrikeOuts(0);
      layout->RebuildTextColors(0);
      layout->RebuildSelection(0);
      layout->RealignLines(0);
      total += layout->GetWidth();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kTitles);
}
BENCHMARK(BM_BreakAndPlaceLines)->Unit(benchmark::kMillisecond);

void BM_MeasureTitleWidths(benchmark::State& state) {
  SetUpOnce();
  const RSpriteTextFormat format;
  for (auto _ : state) {
    float total = 0.0f;
    for (const std::u16string& title : Titles()) total += MeasureTextWidth(title, format);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kTitles);
}
BENCHMARK(BM_MeasureTitleWidths)->Unit(benchmark::kMillisecond);

void BM_HitTestPoints(benchmark::State& state) {
  SetUpOnce();
  Layouts layouts = MakeLaidOutLayouts();
  struct Hit {
    const RTextLayoutBase* layout;
    float x, y;
  };
  std::vector<Hit> hits;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
  for (int i = 0; i < kHits; ++i) {
    const RTextLayoutMLineMFormat& layout = *layouts[random() % kTitles];
    hits.push_back({&layout, unit(random) * layout.GetWidth(), unit(random) * layout.GetHeight()});
  }
  for (auto _ : state) {
    uint64_t total = 0;
    for (const Hit& hit : hits) {
      const RTextCaretSlot slot = hit.layout->HitTest(hit.x, hit.y);
      total += hit.layout->GetCharIndexAt(slot);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kHits);
}
BENCHMARK(BM_HitTestPoints)->Unit(benchmark::kMillisecond);

}  // namespace
