// Growth of the text costs with the size of the text, at 1x, 10x and 100x:
//  - itemising a text of neutral characters (spaces and punctuation, whose
//    direction comes from their strong neighbours);
//  - SetText of a text of many scripts (font fallback written into the
//    font runs, one range per change of script), alone and laid out;
//  - 100,000 hit tests in texts of 1,000 to 100,000 lines;
//  - the rich-text reader on unclosed font tags, bare and with references,
//    and on many short runs.
// Each should grow linearly in the text (hit tests: with its logarithm);
// items_per_second stays about level across a table when it does.
// Runs with its own HOME; the CJK font is copied there from the system's
// font folder as a finished download would place it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTitles.h"
#include "render/RFont.h"
#include "render/RHtmlRichText.h"
#include "render/RTextLayoutKinds.h"

namespace {

BenchTitles::PrivateHome g_home("tarlen-bench-text-scale");

void SetUpOnce() {
  static const bool done = [] {
    BenchTitles::InstallCjkFont();
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
    return true;
  }();
  (void)done;
}

std::u16string Repeat(const std::u16string& piece, size_t count) {
  std::u16string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// ---- Itemisation of neutral text ----

// Spaces and punctuation only: every character looks for strong neighbours
// and finds none.
void BM_ItemiseNeutralText(benchmark::State& state) {
  SetUpOnce();
  const size_t length = static_cast<size_t>(state.range(0));
  RTextLayoutMLineMFormat layout;
  layout.sText = Repeat(u" .,;-()! ", length / 9 + 1).substr(0, length);
  for (auto _ : state) {
    layout.mpRuns.clear();
    layout.ItemizeRuns(0);
    benchmark::DoNotOptimize(layout.mpRuns.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
  state.SetComplexityN(static_cast<int64_t>(length));
}
BENCHMARK(BM_ItemiseNeutralText)
    ->Arg(4000)
    ->Arg(40000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// ---- SetText of many scripts ----

// Words of Latin, Arabic, Thai, Hebrew and CJK in turn: the text changes
// script every few characters, so fallback writes a font range for nearly
// every word.
std::u16string MixedScriptText(size_t length) {
  static const char16_t* const kWords[] = {
      u"plan ",   u"\u0645\u0634\u0631\u0648\u0639 ", u"\u0E01\u0E32\u0E23 ",
      u"team ",   u"\u05E9\u05DC\u05D5\u05DD ",       u"\u9879\u76EE ",
      u"(2024) ", u"\u0641\u0631\u064A\u0642 ",       u"\u0E07\u0E32\u0E19 ",
  };
  std::mt19937 random(5);
  std::u16string text;
  while (text.size() < length) text += kWords[random() % std::size(kWords)];
  text.resize(length);
  return text;
}

// One untimed round first: a single timed round of the largest size would
// otherwise mostly measure the process's first touch of that much heap.
void WarmUpHeap(const std::u16string& text, bool layOut) {
  RTextLayoutMLineMFormat layout;
  layout.fWrapWidth = 400.0f;
  layout.SetText(text);
  if (layOut) layout.Update(false);
}

void BM_SetTextMixedScripts(benchmark::State& state) {
  SetUpOnce();
  const size_t length = static_cast<size_t>(state.range(0));
  const std::u16string text = MixedScriptText(length);
  WarmUpHeap(text, false);
  size_t fontRuns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto layout = std::make_unique<RTextLayoutMLineMFormat>();
    state.ResumeTiming();
    layout->SetText(text);
    fontRuns = layout->format.mpTextFont.size();
    state.PauseTiming();
    layout.reset();
    state.ResumeTiming();
  }
  state.counters["font_runs"] = static_cast<double>(fontRuns);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
  state.SetComplexityN(static_cast<int64_t>(length));
}
BENCHMARK(BM_SetTextMixedScripts)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same text set and laid out whole (wrapped at 400), for the share of
// the runs in a full layout.
void BM_SetTextMixedScriptsAndLayOut(benchmark::State& state) {
  SetUpOnce();
  const size_t length = static_cast<size_t>(state.range(0));
  const std::u16string text = MixedScriptText(length);
  WarmUpHeap(text, true);
  for (auto _ : state) {
    state.PauseTiming();
    auto layout = std::make_unique<RTextLayoutMLineMFormat>();
    layout->fWrapWidth = 400.0f;
    state.ResumeTiming();
    layout->SetText(text);
    layout->Update(false);
    benchmark::DoNotOptimize(layout->GetHeight());
    state.PauseTiming();
    layout.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
  state.SetComplexityN(static_cast<int64_t>(length));
}
BENCHMARK(BM_SetTextMixedScriptsAndLayOut)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// ---- Hit tests in a long text ----

constexpr int kHits = 100000;

// 100,000 hit tests at random points in and around a text of the given
// number of lines (about 40 characters each, hard breaks).
void BM_HitTestLongText(benchmark::State& state) {
  SetUpOnce();
  const size_t lines = static_cast<size_t>(state.range(0));
  RTextLayoutMLineMFormat layout;
  layout.SetText(Repeat(u"The quick brown fox jumps over the dog.\n", lines));
  layout.Update(false);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-0.01f, 1.01f);
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < kHits; ++i) {
    points.emplace_back(unit(random) * layout.GetWidth(), unit(random) * layout.GetHeight());
  }
  for (auto _ : state) {
    uint64_t total = 0;
    for (const auto& [x, y] : points) {
      const RTextCaretSlot slot = layout.HitTest(x, y);
      total += slot.line + slot.slot;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["lines"] = static_cast<double>(layout.mpLines.size());
  state.SetItemsProcessed(state.iterations() * kHits);
  state.SetComplexityN(static_cast<int64_t>(lines));
}
BENCHMARK(BM_HitTestLongText)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oLogN);

// ---- The rich-text reader ----

void ParseMarkup(benchmark::State& state, const std::u16string& markup) {
  size_t length = 0;
  for (auto _ : state) {
    std::u16string text;
    RSpriteTextFormat format;
    ParseHtmlRichText(markup, text, format);
    length = text.size();
    benchmark::DoNotOptimize(format.mpTextColor.size());
  }
  state.counters["text_length"] = static_cast<double>(length);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(markup.size()));
  state.SetComplexityN(static_cast<int64_t>(markup.size()));
}

// "<font " again and again, never closed (8,000 of them are 48 KB).
void BM_RichTextUnclosedFontTags(benchmark::State& state) {
  ParseMarkup(state, Repeat(u"<font ", static_cast<size_t>(state.range(0))) + u"x");
}
BENCHMARK(BM_RichTextUnclosedFontTags)
    ->Arg(800)
    ->Arg(8000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Unclosed font tags whose text is read through references that reach to
// the single ';' at the end, then a size item every tag would find.
void BM_RichTextUnclosedFontTagsWithReferences(benchmark::State& state) {
  ParseMarkup(state, Repeat(u"<font &#32", static_cast<size_t>(state.range(0))) +
                         u";size=2>text");
}
BENCHMARK(BM_RichTextUnclosedFontTagsWithReferences)
    ->Arg(800)
    ->Arg(8000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Many short bold and coloured runs.
void BM_RichTextManyRuns(benchmark::State& state) {
  ParseMarkup(state, Repeat(u"<b>x</b>y<font color=#ff0000>z</font> ",
                            static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_RichTextManyRuns)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
