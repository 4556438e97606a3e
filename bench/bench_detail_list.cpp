// The detail list at the sizes of a large map library: adding 1,000 and
// 10,000 items, sorting them by a random info entry (each pass sorts the
// order the pass before left, by the other entry), and sorting a list that
// is already in order (the order a list has after the previous sort by the
// same entry). Adding and sorting should grow as n log n at most, the
// sorted list should sort as fast as a random one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RAnimation.h"

namespace {

void EnsureAssets() {
  static const bool ready = [] {
    ClearGuiRegistriesAtStart();
    return RAnimation::EnumerateAnimations(u"");
  }();
  (void)ready;
}

std::u16string Key(uint32_t value) {
  std::string digits = std::to_string(value);
  digits.insert(0, 10 - digits.size(), '0');
  return RStringUtils::ToUTF16(digits);
}

// A list of n items with random keys in info entries 0 and 2.
RGUIDetailList* MakeList(int count, uint32_t seed) {
  auto* list = new RGUIDetailList(true);
  list->SetSize(800, 600);
  std::mt19937 random(seed);
  std::vector<RDetailItem> infos(3);
  RDetailListItemInfo info;
  info.pInfoTexts = &infos;
  for (int n = 0; n < count; ++n) {
    const std::u16string a = Key(random());
    const std::u16string b = Key(random());
    infos[0] = RDetailItem(a, a, {0, 0, 0, 255});
    infos[2] = RDetailItem(b, b, {0, 0, 0, 255});
    info.sTitle = a;
    list->AddItem(info);
  }
  return list;
}

void Drop(RGUIDetailList* list) {
  delete list;
  DeleteQueuedControls();
}

void BM_AddItems(benchmark::State& state) {
  EnsureAssets();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    RGUIDetailList* list = MakeList(count, 7);
    state.PauseTiming();
    Drop(list);
    state.ResumeTiming();
  }
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(state.iterations() * count),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SortRandom(benchmark::State& state) {
  EnsureAssets();
  const int count = static_cast<int>(state.range(0));
  RGUIDetailList* list = MakeList(count, 11);
  int key = 0;
  for (auto _ : state) {
    list->SortItems(key);
    key = 2 - key;
  }
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(state.iterations() * count),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Drop(list);
}

void BM_SortSorted(benchmark::State& state) {
  EnsureAssets();
  const int count = static_cast<int>(state.range(0));
  RGUIDetailList* list = MakeList(count, 13);
  list->SortItems(0);
  for (auto _ : state) list->SortItems(0);
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(state.iterations() * count),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Drop(list);
}

}  // namespace

BENCHMARK(BM_AddItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRandom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSorted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
