// Fonts on a map's worth of node titles: 10,000 titles of 20 to 60
// characters, mostly Latin, some Arabic and some CJK. Measured:
//  - shaping and measuring them (family per character, shaping of the
//    complex-script runs, advances and kerning) with the glyph pages built;
//  - rasterising every glyph page the titles need, on fresh faces.
// Runs with its own HOME; the CJK font is copied there from the system's
// font folder as a finished download would place it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/RFile.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"

namespace {

// A private data folder, set before anything reads the environment.
struct PrivateHome {
  PrivateHome() {
    char folder[] = "/tmp/tarlen-bench-fonts-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    home = folder;
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
  ~PrivateHome() { RFile::DeleteFolder(std::u16string(home.begin(), home.end())); }
  std::string home;
};
PrivateHome g_home;

constexpr int kTitles = 10000;

const char16_t* const kLatinWords[] = {
    u"Project", u"plan", u"review", u"budget", u"team", u"Quarterly", u"goals", u"launch",
    u"research", u"design", u"Marketing", u"AVATAR", u"Typography", u"WAVE", u"follow-up",
    u"deadline", u"(draft)", u"notes", u"ideas", u"2024", u"overview", u"Kickoff", u"tasks"};
const char16_t* const kArabicWords[] = {u"\u0645\u0634\u0631\u0648\u0639", u"\u062E\u0637\u0629",
                                        u"\u0641\u0631\u064A\u0642", u"\u0627\u0644\u0644\u0647",
                                        u"\u0645\u0631\u0627\u062C\u0639\u0629"};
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

// Deterministic titles: 80 % Latin, 10 % Arabic, 10 % CJK, each with some
// Latin words mixed in.
std::vector<std::u16string> MakeTitles() {
  std::mt19937 random(7);
  std::vector<std::u16string> titles;
  for (int i = 0; i < kTitles; ++i) {
    const int kind = static_cast<int>(random() % 10);
    const size_t length = 20 + random() % 41;
    std::u16string title;
    while (title.size() < length) {
      if (!title.empty()) title += u' ';
      if (kind == 0 && random() % 3 != 0) {
        title += kArabicWords[random() % std::size(kArabicWords)];
      } else if (kind == 1 && random() % 3 != 0) {
        for (size_t n = 2 + random() % 3; n > 0; --n) {
          title += kCjkCharacters[random() % (std::size(kCjkCharacters) - 1)];
        }
      } else {
        title += kLatinWords[random() % std::size(kLatinWords)];
      }
    }
    title.resize(length);
    titles.push_back(title);
  }
  return titles;
}

const std::vector<std::u16string>& Titles() {
  static const std::vector<std::u16string> titles = MakeTitles();
  return titles;
}

void SetUpFonts() {
  RFont::DeleteAllFamilies();
  RFont::EnumerateFonts(u"");
  RFont::InitFallbackRanges();
  RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
}

// The CJK font where a finished download leaves it.
bool InstallCjkFont() {
  const RFontDownloadManager::Source source = RFontDownloadManager::SystemFontSource();
  const std::u16string system =
      RFontFileDownloader::PathFromFileUrl(source.baseUrl + source.files[0].remotePath);
  const std::u16string target = RFontDownloadManager::GetDownloadedFontPath(
      RFontDownloadManager::kCjkFont);
  return RFile::CreateParentFolder(target) && RFile::CopyFile(system, target, true);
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
  const bool cjk = InstallCjkFont();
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
  InstallCjkFont();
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
      benchmark::DoNotOptimize(RFont::Find(name)->GetFace(false, false)->BuildGlyphPage(block));
    }
  }
  state.counters["pages"] = static_cast<double>(pages.size());
  RFont::DeleteAllFamilies();
}
BENCHMARK(BM_RasteriseGlyphPages)->Unit(benchmark::kMillisecond);

}  // namespace
