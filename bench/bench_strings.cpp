#include <benchmark/benchmark.h>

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
