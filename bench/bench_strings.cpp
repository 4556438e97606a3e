#include <benchmark/benchmark.h>
#include <malloc.h>
#include <utf8proc.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/RStringUtils.h"

namespace {

std::string MixedText() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Vevo map node caf\xC3\xA9 e\xCC\x81 ";
  return text;
}

void BM_ToUTF16Ascii(benchmark::State& state) {
  const std::string text(4000, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(RStringUtils::ToUTF16(text));
}
BENCHMARK(BM_ToUTF16Ascii);

void BM_ToUTF16Mixed(benchmark::State& state) {
  const std::string text = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(RStringUtils::ToUTF16(text));
}
BENCHMARK(BM_ToUTF16Mixed);

// The heap keeps what is freed: on some virtual machines a first touch of
// fresh memory costs tens of microseconds a page, which would swamp the
// conversion of a large text.
const bool g_heapKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return true;
}();

// A note's worth of European text with an accented letter every few words
// and now and then a decomposed one: the conversion normalises only around
// the characters that NFC may change, against utf8proc over the whole text.
std::string AccentedText(size_t bytes) {
  const char* const words[] = {"caf\303\251",   "plan",        "na\303\257ve",
                               "team",          "\303\274ber", "e\314\201t\303\251",
                               "Stra\303\237e", "notes",       "\346\235\261\344\272\254"};
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) {
    text += words[(i * 7) % std::size(words)];
    text += ' ';
  }
  return text;
}

void BM_ToUTF16Nfc(benchmark::State& state) {
  const std::string text = AccentedText(static_cast<size_t>(state.range(0)));
  double ours = 0, whole = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RStringUtils::ToUTF16(text));
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    utf8proc_uint8_t* mapped = nullptr;
    utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                 static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                 static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    benchmark::DoNotOptimize(mapped);
    std::free(mapped);
    whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ns_per_byte"] = 1e9 * ours / n / static_cast<double>(text.size());
  state.counters["utf8proc_ns_per_byte"] = 1e9 * whole / n / static_cast<double>(text.size());
  state.counters["time_ratio"] = ours / whole;
}
BENCHMARK(BM_ToUTF16Nfc)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_ToUTF8(benchmark::State& state) {
  const std::u16string text = RStringUtils::ToUTF16(MixedText());
  for (auto _ : state) benchmark::DoNotOptimize(RStringUtils::ToUTF8(text));
}
BENCHMARK(BM_ToUTF8);

void BM_ReplaceAll(benchmark::State& state) {
  const std::u16string text = RStringUtils::ToUTF16(MixedText());
  for (auto _ : state) {
    std::u16string copy = text;
    benchmark::DoNotOptimize(RStringUtils::ReplaceAll(copy, u"e", u"&amp;"));
  }
}
BENCHMARK(BM_ReplaceAll);

}  // namespace
