// The embedded asset table: what building it before main costs, and the
// readers that run on every image refresh and font lookup.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"

namespace {

// A copy of the installed table, to install it again and again.
struct TableCopy {
  std::vector<std::u16string> names, files;
  std::vector<RAssetRegistry::Entry> entries;

  TableCopy() {
    for (const auto& [name, file] : RAssetRegistry::GetFileNames()) {
      names.push_back(name);
      files.push_back(file);
    }
    for (size_t i = 0; i < names.size(); ++i) {
      RAssetRegistry::Entry entry{RAssetRegistry::GetResourceId(names[i]), names[i].c_str(),
                                  files[i].c_str(), nullptr, 0};
      RAssetRegistry::FindResource(entry.id, entry.data, entry.size);
      entries.push_back(entry);
    }
  }
};

void BM_InstallTable(benchmark::State& state) {
  TableCopy table;
  for (auto _ : state) {
    RAssetRegistry::Install(table.entries.data(), table.entries.size());
  }
  state.counters["entries"] = static_cast<double>(table.entries.size());
}
BENCHMARK(BM_InstallTable)->Unit(benchmark::kMicrosecond);

void BM_AssetExistsCached(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(RFile::AssetExists(u"Icons/Simple/64x64/Star.png"));
  }
}
BENCHMARK(BM_AssetExistsCached);

void BM_ReadAssetDataIcon(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> data;
    uint64_t size = 0;
    benchmark::DoNotOptimize(RFile::ReadAssetData(u"Icons/Simple/64x64/Star", data, size));
  }
}
BENCHMARK(BM_ReadAssetDataIcon);

}  // namespace
