// The text layout engine at scale, what a large map and a long note cost:
//  - the heap that 10,000 laid-out node titles of 20 to 60 characters
//    (mostly Latin, some Arabic, some CJK, every fifth wrapped) hold,
//    measured as the growth of the allocator's in-use bytes;
//  - relayout after one typed character in multi-format notes of 1,000,
//    10,000 and 100,000 characters (paragraphs with bold, italic, colour,
//    height and underline ranges and some Arabic, Thai and CJK words), at
//    the start, in the middle and at the end, the way the layout does it
//    (stopping where runs and lines meet the old ones) and the
//    straightforward way (everything from the edited run to the end), in
//    one run with the ratio printed;
//  - the edit itself (text and format runs moved), without the relayout.
// Runs with its own HOME; the CJK font is copied there from the system's
// font folder as a finished download would place it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTitles.h"
#include "render/RFont.h"
#include "render/RTextLayoutKinds.h"
#include "render/RTextLayoutMeasure.h"

namespace {

BenchTitles::PrivateHome g_home("tarlen-bench-relayout");

constexpr int kTitles = 10000;
constexpr float kTitleWrap = 150.0f;
constexpr float kNoteWrap = 600.0f;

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

// Fonts enumerated once, every glyph page the texts need built once.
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

size_t HeapInUse() { return mallinfo2().uordblks; }

// ---- Memory of laid-out titles ----

void BM_TitlesHeap(benchmark::State& state) {
  const bool cjk = SetUpOnce();
  const auto& titles = Titles();
  size_t characters = 0;
  for (const std::u16string& title : titles) characters += title.size();
  double bytes = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<RTextLayoutMLineMFormat>> layouts;
    layouts.reserve(kTitles);
    const size_t before = HeapInUse();
    for (int i = 0; i < kTitles; ++i) {
      auto layout = std::make_unique<RTextLayoutMLineMFormat>();
      layout->fWrapWidth = i % 5 == 0 ? kTitleWrap : RTextLayoutBase::kNoWrap;
      layout->SetText(titles[i]);
      layout->Update(false);
      layouts.push_back(std::move(layout));
    }
    bytes = static_cast<double>(HeapInUse() - before);
    benchmark::DoNotOptimize(layouts.data());
  }
  state.counters["MB"] = bytes / 1e6;
  state.counters["MiB"] = bytes / (1024.0 * 1024.0);
  state.counters["bytes_per_title"] = bytes / kTitles;
  state.counters["bytes_per_char"] = bytes / static_cast<double>(characters);
  state.counters["cjk_font"] = cjk ? 1 : 0;
}
BENCHMARK(BM_TitlesHeap)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Relayout after one typed character ----

// A layout whose relayouts can go the straightforward way.
class NoteLayout : public RTextLayoutMLineMFormat {
 public:
  explicit NoteLayout(bool stopEarly) { m_stopEarly = stopEarly; }
};

// A note of about `length` characters: paragraphs of 200 to 900
// characters (one paragraph when not `paragraphs`), words of several
// scripts, format ranges every few words.
void MakeNote(size_t length, NoteLayout& layout, bool paragraphs = true) {
  static const char16_t* const kWords[] = {
      u"the",     u"project", u"plan",    u"review", u"of",         u"budget",
      u"team",    u"goals",   u"launch",  u"design", u"marketing",  u"notes",
      u"(draft)", u"2024",    u"follow-up,", u"deadline.", u"ideas", u"and"};
  static const char16_t* const kOther[] = {
      u"\u0645\u0634\u0631\u0648\u0639", u"\u0E01\u0E32\u0E23\u0E1B\u0E23\u0E30\u0E0A\u0E38\u0E21",
      u"\u9879\u76EE\u8BA1\u5212"};
  std::mt19937 random(42);
  std::u16string text;
  size_t paragraphEnd = 200 + random() % 700;
  while (text.size() < length) {
    const uint32_t roll = random() % 40;
    text += roll == 0 ? kOther[random() % 3] : kWords[random() % std::size(kWords)];
    if (paragraphs && text.size() >= paragraphEnd) {
      text += u'\n';
      paragraphEnd = text.size() + 200 + random() % 700;
    } else {
      text += u' ';
    }
  }
  layout.fWrapWidth = kNoteWrap;
  layout.SetText(text);
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (uint32_t at = random() % 40; at + 20 < n; at += 30 + random() % 60) {
    const uint32_t count = 3 + random() % 15;
    switch (random() % 5) {
      case 0: layout.SetBoldRange(true, at, count); break;
      case 1: layout.SetItalicRange(true, at, count); break;
      case 2: layout.SetTextColorRange({180, 20, 20, 255}, at, count); break;
      case 3: layout.SetTextHeightRange(30.0f, at, count); break;
      default: layout.SetUnderlineRange(true, at, count); break;
    }
  }
  layout.Update(true);
}

enum Where { kStart, kMiddle, kEnd };

// One character typed and removed again, each followed by the relayout;
// only the typing is timed.
void TypeOne(benchmark::State& state, bool stopEarly) {
  SetUpOnce();
  const size_t length = static_cast<size_t>(state.range(0));
  const auto where = static_cast<Where>(state.range(1));
  NoteLayout layout(stopEarly);
  MakeNote(length, layout);
  const uint32_t n = static_cast<uint32_t>(layout.sText.size());
  // Inside a word, as typing usually is.
  uint32_t at = where == kStart ? 1 : (where == kMiddle ? n / 2 : n);
  while (where == kMiddle && at < n && layout.sText[at] == u' ') ++at;
  double lines = 0;
  for (auto _ : state) {
    if (where == kEnd) {
      layout.AppendText(u"e");
    } else {
      layout.InsertText(u"e", at);
    }
    layout.Update(false);
    state.PauseTiming();
    lines = static_cast<double>(layout.mpLines.size());
    if (where == kEnd) {
      layout.TruncateText(n);
    } else {
      layout.DeleteText(at, 1);
    }
    layout.Update(false);
    state.ResumeTiming();
  }
  state.counters["chars"] = static_cast<double>(n);
  state.counters["lines"] = lines;
}

void BM_TypeOneCharacter(benchmark::State& state) { TypeOne(state, true); }
void BM_TypeOneCharacterStraightforward(benchmark::State& state) { TypeOne(state, false); }

void RelayoutArgs(benchmark::internal::Benchmark* b) {
  for (int64_t length : {1000, 10000, 100000}) {
    for (int64_t where : {kStart, kMiddle, kEnd}) b->Args({length, where});
  }
  b->ArgNames({"chars", "where"})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_TypeOneCharacter)->Apply(RelayoutArgs);
BENCHMARK(BM_TypeOneCharacterStraightforward)->Apply(RelayoutArgs);

// A note that is one long paragraph: the edited run reaches to its end.
void TypeInOneParagraph(benchmark::State& state, bool stopEarly) {
  SetUpOnce();
  NoteLayout layout(stopEarly);
  MakeNote(static_cast<size_t>(state.range(0)), layout, false);
  uint32_t at = static_cast<uint32_t>(layout.sText.size() / 2);
  while (layout.sText[at] == u' ') ++at;
  for (auto _ : state) {
    layout.InsertText(u"e", at);
    layout.Update(false);
    state.PauseTiming();
    layout.DeleteText(at, 1);
    layout.Update(false);
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(layout.mpLines.size());
}
void BM_TypeInOneParagraph(benchmark::State& state) { TypeInOneParagraph(state, true); }
void BM_TypeInOneParagraphStraightforward(benchmark::State& state) {
  TypeInOneParagraph(state, false);
}
BENCHMARK(BM_TypeInOneParagraph)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInOneParagraphStraightforward)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The edit alone: the text and every format run after it move.
void BM_InsertOneCharacterNoRelayout(benchmark::State& state) {
  SetUpOnce();
  NoteLayout layout(true);
  MakeNote(static_cast<size_t>(state.range(0)), layout);
  const uint32_t at = 1;
  for (auto _ : state) {
    layout.InsertText(u"e", at);
    state.PauseTiming();
    layout.DeleteText(at, 1);
    layout.Update(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertOneCharacterNoRelayout)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The growth table and the ratios, printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      const double us = run.GetAdjustedRealTime();
      const bool straight = name.find("Straightforward") != std::string::npos;
      if (name.find("BM_TypeOneCharacter") != 0) continue;
      const std::string args = name.substr(name.find('/'));
      (straight ? m_straight : m_early)[args] = us;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    static const char* const kWhere[] = {"start", "middle", "end"};
    std::printf("\nRelayout after one typed character (microseconds, real time)\n");
    std::printf("%10s %8s %14s %16s %8s\n", "chars", "where", "stop early", "straightforward",
                "ratio");
    for (int64_t length : {1000, 10000, 100000}) {
      for (int where = 0; where < 3; ++where) {
        const std::string args =
            "/chars:" + std::to_string(length) + "/where:" + std::to_string(where);
        if (!m_early.count(args) || !m_straight.count(args)) continue;
        std::printf("%10lld %8s %14.1f %16.1f %7.1fx\n", static_cast<long long>(length),
                    kWhere[where], m_early[args], m_straight[args],
                    m_straight[args] / m_early[args]);
      }
    }
  }

 private:
  std::map<std::string, double> m_early;
  std::map<std::string, double> m_straight;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
