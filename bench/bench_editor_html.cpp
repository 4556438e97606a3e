// The HTML of a note made of many short lines: 1,000 to 200,000 lines of
// one letter each (a 200,000-line note is 400,000 characters), every other
// line bold. The export builds the "div" element and writes it into its
// document, as an HTML exporter does; both should grow with the text
// alone, and the heap they use at most should stay a small multiple of the
// text they write. Counters: the written length (UTF-16), the peak heap of
// one export and its ratio to the written length, time per line. Headless.
//
// The heap keeps what is freed: on some virtual machines a first touch of
// fresh memory costs tens of microseconds a page, which would hide the
// growth of the work itself behind that of the allocations.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextSetup.h"

// ---- Heap in use and its peak, counted at every allocation ----

namespace {

std::atomic<int64_t> g_inUse{0};
std::atomic<int64_t> g_peak{0};

void* Counted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  const int64_t now = g_inUse += static_cast<int64_t>(malloc_usable_size(block));
  int64_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void Uncounted(void* block) {
  if (block == nullptr) return;
  g_inUse -= static_cast<int64_t>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Counted(std::malloc(size)); }
void* operator new[](size_t size) { return Counted(std::malloc(size)); }
void* operator new(size_t size, std::align_val_t align) {
  return Counted(std::aligned_alloc(static_cast<size_t>(align),
                                    (size + static_cast<size_t>(align) - 1) &
                                        ~(static_cast<size_t>(align) - 1)));
}
void* operator new[](size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete[](void* block) noexcept { Uncounted(block); }
void operator delete(void* block, size_t) noexcept { Uncounted(block); }
void operator delete[](void* block, size_t) noexcept { Uncounted(block); }
void operator delete(void* block, std::align_val_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Uncounted(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Uncounted(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Uncounted(block); }

namespace {

const bool g_heapKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return true;
}();

struct Scene {
  Scene() {
    InstallGuiCoreHooks();
    InstallTextEditing();
    ClearGuiRegistriesAtStart();
    ReRegisterSharedControls();
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  ~Scene() { ClearGuiRegistriesAtStart(); }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

// `lines` lines of one letter, every other one bold.
std::unique_ptr<RGUIEditTextMultiline> MakeNote(int64_t lines) {
  std::u16string text;
  text.reserve(static_cast<size_t>(lines) * 2);
  RSpriteTextFormat format;
  for (int64_t i = 0; i < lines; ++i) {
    const uint32_t start = static_cast<uint32_t>(text.size());
    text += static_cast<char16_t>(u'a' + i % 26);
    text += u'\n';
    format.mpBold[start] = i % 2 == 1;
  }
  auto editor = std::make_unique<RGUIEditTextMultiline>(true);
  editor->SetSize(600, 400);
  editor->GetContent()->layout.SetTextAndFormat(text, format);
  return editor;
}

void BM_EditorHtmlShortLines(benchmark::State& state) {
  GetScene();
  benchmark::DoNotOptimize(g_heapKept);
  const int64_t lines = state.range(0);
  std::unique_ptr<RGUIEditTextMultiline> editor = MakeNote(lines);
  size_t written = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = g_inUse.load();
    g_peak = before;
    std::set<std::u16string> fonts;
    RXMLDocument document;
    document.GetRoot().SetName(u"body");
    document.GetRoot().AddChild(editor->ToHtml(true, fonts));
    std::u16string html;
    document.Write(html, nullptr, false, true, u"", true);
    written = html.size() * sizeof(char16_t);
    peak = g_peak.load() - before;
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["written_MB"] = static_cast<double>(written) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_per_written"] = static_cast<double>(peak) / static_cast<double>(written);
  state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditorHtmlShortLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
