// The cloud page's sync thread over a mirror of 10,000 maps (BenchLibrary's
// maps, linked into 100 folders of 100) that is in step with FakeDropbox on
// 127.0.0.1: the sync thread's time for a full pass whose poll finds the
// drive unchanged, and for one whose poll finds a moved cursor and lists
// the whole drive again; the longest main-thread frame while such a pass
// runs (a frame reads what a shown folder of 100 rows reads from the
// client); and how long StopSyncThread takes once the pass is listing.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "BenchLibrary.h"
#include "cloud/RDropBoxAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "library/RGUICloudFileList.h"
#include "platform/PlatformNet.h"
#include "support/FakeDropbox.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kMapsPerFolder = 100;
constexpr char kModified[] = "2024-01-01T00:00:00Z";

std::string BenchRoot() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_cloud_sync_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    std::atexit([] { fs::remove_all(BenchRoot()); });
    return path;
  }();
  return *root;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The drive, its signed-in client with the mirror in step, and the page
// whose sync thread keeps them so. Made once: the mirror takes a while.
struct World {
  FakeDropbox fake;
  std::unique_ptr<RDropBoxAPI> client;
  std::unique_ptr<RGUICloudFileList> page;
  // What a shown folder's rows read from the client.
  std::vector<std::u16string> shownRows;
  std::string error;
};

World& TheWorld() {
  static World* world = [] {
    BenchRoot();
    auto* w = new World();
    // The maps the save job writes, then hard links of them: 10,000 files
    // without 10,000 saves.
    const std::string scratch = BenchRoot() + "/generated";
    BenchLibrary::Options options;
    options.maps = scratch;
    options.count = kMapsPerFolder;
    options.hostile = false;
    std::vector<BenchLibrary::Entry> entries;
    if (!BenchLibrary::Generate(options, entries, w->error)) return w;
    BenchLibrary::RemoveSaveLeftovers();

    RReceiverHooks::Table table;
    table.isAppStarted = []() { return true; };
    RReceiverHooks::Install(table);
    Platform::SetLoopbackOnly(true);
    RDevice::SetInternetProbeUrl(w->fake.server.BaseUrl() + "/");
    RDropBoxAPI::SetEndpoints(RStringUtils::ToUTF16(w->fake.ApiBase()),
                              RStringUtils::ToUTF16(w->fake.ContentBase()), u"", u"");
    w->fake.pageSize = 2000;
    w->fake.AddAppFolder();
    const std::u16string service = RFile::GetAppDataFolder() + u"/DropBox";
    const std::string mirror = RStringUtils::ToUTF8(service) + "/Tarlen";
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = "Folder" + std::to_string(f);
      w->fake.Add("", folder, true, kModified);
      fs::create_directories(mirror + "/" + folder);
      for (const auto& entry : entries) {
        if (entry.expect != BenchLibrary::Expect::kMap) continue;
        w->fake.Add(folder, entry.path, false, kModified);
        std::error_code ec;
        fs::create_hard_link(scratch + "/" + entry.path, mirror + "/" + folder + "/" + entry.path,
                             ec);
        if (ec) {
          w->error = "cannot link " + entry.path + ": " + ec.message();
          return w;
        }
        if (f == 0) w->shownRows.push_back(u"Folder0/" + RStringUtils::ToUTF16(entry.path));
      }
    }
    w->client = std::make_unique<RDropBoxAPI>();
    ROAuth2Settings settings = w->client->GetOAuth2Settings();
    settings.bearerAuth = true;
    settings.accessToken = u"access";
    w->client->SetOAuth2Settings(settings);
    std::u16string failure;
    if (!w->client->SetUpAppFolder(failure) || !w->client->SaveSession()) {
      w->error = "no sign-in: " + RStringUtils::ToUTF8(failure);
      return w;
    }
    // In step: every local time record as new as the cloud's.
    if (!w->client->MapAndPollChanges(u"", true, true, failure, false)) {
      w->error = "no listing: " + RStringUtils::ToUTF8(failure);
      return w;
    }
    for (int f = 0; f < kFolders; ++f) {
      for (const auto& row : w->shownRows) {
        const std::u16string path =
            u"Folder" + RStringUtils::Int64ToString(f) + row.substr(row.find(u'/'));
        w->client->SetLocalTime(path, w->client->GetCloudTime(path));
      }
    }
    if (!w->client->IsSignedIn()) w->error = "not signed in";
    w->page = std::make_unique<RGUICloudFileList>(RGUICloudFileList::kDropBox, nullptr, nullptr,
                                                  nullptr, false);
    w->page->SetCloudClient(w->client.get());
    return w;
  }();
  return *world;
}

bool Ready(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.error.empty()) state.SkipWithError(w.error.c_str());
  return w.error.empty();
}

// Starts the thread and waits (spinning: this is the measurement) until
// its first full pass has ended; the pass's wall time.
double OnePass(World& w, const std::function<void()>& whilePassing = nullptr) {
  const int64_t passes = w.page->CountFullPasses();
  const auto start = Clock::now();
  w.page->StartSyncThread();
  while (w.page->CountFullPasses() == passes) {
    if (whilePassing) {
      whilePassing();
    } else {
      std::this_thread::yield();
    }
  }
  const double seconds = Seconds(Clock::now() - start);
  w.page->StopSyncThread();
  return seconds;
}

void BM_FullPassUnchangedPoll(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  const size_t lists = w.fake.Count("files/list_folder");
  for (auto _ : state) state.SetIterationTime(OnePass(w));
  state.counters["list_requests"] =
      static_cast<double>(w.fake.Count("files/list_folder") - lists);
  state.counters["maps"] = kFolders * kMapsPerFolder;
}
BENCHMARK(BM_FullPassUnchangedPoll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FullPassForcedListing(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  const size_t lists = w.fake.Count("files/list_folder");
  for (auto _ : state) {
    // Another device moved the cursor: the pass's poll lists the drive.
    w.fake.Touch();
    state.SetIterationTime(OnePass(w));
  }
  state.counters["list_requests_per_pass"] =
      static_cast<double>(w.fake.Count("files/list_folder") - lists) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullPassForcedListing)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Frames of the main thread beside a forced-listing pass: each reads the
// state, times and kind of a shown folder's 100 rows, as the page's rows
// do. The figure is the longest frame.
void BM_LongestFrameDuringPass(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  double longest = 0;
  double longestCpu = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    w.fake.Touch();
    double worst = 0;
    OnePass(w, [&] {
      const auto start = Clock::now();
      const double cpu = ThreadCpuSeconds();
      for (const auto& row : w.shownRows) {
        benchmark::DoNotOptimize(w.client->GetFileState(row));
        benchmark::DoNotOptimize(w.client->GetCloudTime(row));
        benchmark::DoNotOptimize(w.client->IsFolder(row));
      }
      worst = std::max(worst, Seconds(Clock::now() - start));
      longestCpu = std::max(longestCpu, ThreadCpuSeconds() - cpu);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    });
    longest = std::max(longest, worst);
    state.SetIterationTime(worst);
  }
  state.counters["longest_frame_ms"] = longest * 1000;
  // Its CPU time: what is left of the wall time went to waiting (the
  // client's lock, or a machine too busy to run the thread).
  state.counters["longest_frame_cpu_ms"] = longestCpu * 1000;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LongestFrameDuringPass)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The stop while the pass lists the drive: it returns after the request
// in flight.
void BM_StopDuringPass(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    w.fake.Touch();
    const size_t lists = w.fake.Count("files/list_folder");
    w.page->StartSyncThread();
    while (w.fake.Count("files/list_folder") == lists) std::this_thread::yield();
    const auto start = Clock::now();
    w.page->StopSyncThread();
    state.SetIterationTime(Seconds(Clock::now() - start));
    // The next pass starts from a drive the client has listed whole.
    std::u16string failure;
    w.client->MapAndPollChanges(u"", true, false, failure, false);
  }
}
BENCHMARK(BM_StopDuringPass)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
