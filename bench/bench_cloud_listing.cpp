// The Dropbox listing at library scale against FakeDropbox on 127.0.0.1:
// a listing pass from scratch (empty maps, no time records) of 1,000 and
// 10,000 maps in 100 folders with pages of 2,000, with the heap it takes
// (the fake's own allocations included: it runs in this process); a second
// forced listing of the unchanged drive, which should write no file; and a
// poll of an unchanged drive, which asks only for the cursor.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "BenchHeapCount.h"
#include "cloud/RDropBoxAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"
#include "support/FakeDropbox.h"

namespace {

constexpr int kFolders = 100;
constexpr size_t kPageSize = 2000;

std::string BenchRoot() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_cloud_listing_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(BenchRoot()); });
    return path;
  }();
  return *root;
}

// A drive of `count` maps and the client that lists it (one at a time: the
// service folder is Dropbox's own).
struct Drive {
  FakeDropbox fake;
  std::unique_ptr<RDropBoxAPI> client;
};

Drive& DriveOf(int count) {
  static std::map<int, std::unique_ptr<Drive>> drives;
  static int current = 0;
  if (current != count) {
    drives.clear();
    std::filesystem::remove_all(BenchRoot() + "/data");
    BenchRoot();
    RReceiverHooks::Table table;
    table.isAppStarted = []() { return true; };
    RReceiverHooks::Install(table);
    Platform::SetLoopbackOnly(true);
    auto drive = std::make_unique<Drive>();
    drive->fake.pageSize = kPageSize;
    drive->fake.AddAppFolder();
    for (int folder = 0; folder < kFolders; ++folder) {
      drive->fake.Add("", "Folder" + std::to_string(folder), true);
    }
    for (int i = 0; i < count; ++i) {
      drive->fake.Add("Folder" + std::to_string(i % kFolders), "Map " + std::to_string(i) + ".nodl",
                      false, "2024-01-01T00:00:" + std::to_string(10 + i % 50) + "Z");
    }
    RDevice::SetInternetProbeUrl(drive->fake.server.BaseUrl() + "/");
    RDropBoxAPI::SetEndpoints(RStringUtils::ToUTF16(drive->fake.ApiBase()), u"", u"", u"");
    RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/DropBox/Tarlen");
    drive->client = std::make_unique<RDropBoxAPI>();
    drives[count] = std::move(drive);
    current = count;
  }
  return *drives[count];
}

// Modification times (ns) of every file of the service folder.
std::map<std::string, int64_t> FileTimes() {
  std::map<std::string, int64_t> times;
  const std::string folder = BenchRoot() + "/data/Larkspinel/Tarlen/DropBox";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat info {};
    if (it->is_regular_file() && stat(it->path().c_str(), &info) == 0) {
      times[it->path().string()] =
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
  }
  return times;
}

void BM_ListFromScratch(benchmark::State& state) {
  gCounting = false;
  const int count = static_cast<int>(state.range(0));
  Drive& drive = DriveOf(count);
  RDropBoxAPI& client = *drive.client;
  std::u16string error;
  const auto run = BenchHeapCount::TimedThenCounted(
      state, "listing failed",
      [&] {
        client.ResetPathMaps();
        RFile::DeleteFolder(client.GetModifiedTimesFolder());
        RFile::DeleteFile(client.GetRevisionFile());
        client.LoadModifiedTimes();
      },
      [&] { return client.MapAndPollChanges(u"", true, true, error, false); }, [] {});
  state.counters["heap_peak_MiB"] = static_cast<double>(run.peakAbove) / (1024.0 * 1024.0);
  state.counters["maps"] = count;
  state.counters["mapped"] = client.HasPath(u"Folder0/Map 0.nodl");
}
BENCHMARK(BM_ListFromScratch)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_SecondForcedListing(benchmark::State& state) {
  gCounting = false;
  Drive& drive = DriveOf(static_cast<int>(state.range(0)));
  RDropBoxAPI& client = *drive.client;
  std::u16string error;
  client.MapAndPollChanges(u"", true, true, error, false);
  const auto before = FileTimes();
  for (auto _ : state) {
    if (!client.MapAndPollChanges(u"", true, true, error, false)) state.SkipWithError("failed");
  }
  const auto after = FileTimes();
  int written = 0;
  for (const auto& [path, time] : after) {
    auto it = before.find(path);
    written += it == before.end() || it->second != time;
  }
  state.counters["files_written"] = written;
}
BENCHMARK(BM_SecondForcedListing)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_UnchangedPoll(benchmark::State& state) {
  gCounting = false;
  Drive& drive = DriveOf(static_cast<int>(state.range(0)));
  RDropBoxAPI& client = *drive.client;
  std::u16string error;
  client.MapAndPollChanges(u"", true, true, error, false);
  const size_t lists = drive.fake.Count("files/list_folder");
  for (auto _ : state) {
    if (!client.MapAndPollChanges(u"", true, false, error, true)) state.SkipWithError("failed");
  }
  state.counters["list_requests"] =
      static_cast<double>(drive.fake.Count("files/list_folder") - lists);
}
BENCHMARK(BM_UnchangedPoll)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
