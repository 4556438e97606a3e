// The cloud drive's local mirror at library scale: the local scan of an
// unchanged mirror (and how many time records it writes: none is the goal),
// the sync lists, one folder's entries, the longest hold of the session's
// lock while a scan runs, and the maps' heap per path.
//
// Mirrors of 1,000 and 10,000 maps in 20 folders, every map a copy of one
// map the document's save job wrote (BenchLibrary.h), with a cloud and a
// local time record each. Everything lives below a private data folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "BenchHeapCount.h"
#include "BenchLibrary.h"
#include "CloudStubService.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RReceiverHooks.h"

namespace {

constexpr int kFolders = 20;

std::string BenchRoot() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_cloud_mirror_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(BenchRoot()); });
    return path;
  }();
  return *root;
}

// A client with no service behind it: only the base's bookkeeping runs.
using MirrorClient = CloudStubService;

std::string FolderName(int folder) { return "Folder" + std::to_string(folder); }

// The mirror of `count` maps for the service "Mirror<count>", made once.
std::u16string MakeMirror(int count) {
  static std::map<int, std::u16string> made;
  auto found = made.find(count);
  if (found != made.end()) return found->second;
  static std::string mapBytes;
  if (mapBytes.empty()) {
    const std::string scratch = BenchRoot() + "/scratch.nodl";
    std::string error;
    if (!BenchLibrary::detail::SaveMap(scratch, 40, 7, BenchLibrary::kBaseTime,
                                       BenchLibrary::kBaseTime, false, RColorRGBA(250, 250, 250),
                                       error) ||
        !BenchLibrary::detail::ReadFile(scratch, mapBytes)) {
      fprintf(stderr, "no map to copy: %s\n", error.c_str());
      std::exit(1);
    }
  }
  const std::u16string name = u"Mirror" + RStringUtils::Int64ToString(count);
  const std::string service =
      RStringUtils::ToUTF8(RFile::GetAppDataFolder() + u"/" + name);
  for (int i = 0; i < count; ++i) {
    const std::string relative = FolderName(i % kFolders) + "/Map " + std::to_string(i) + ".nodl";
    const std::string file = service + "/Tarlen/" + relative;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    BenchLibrary::detail::WriteFile(file, mapBytes);
    BenchLibrary::detail::SetTimes(file, BenchLibrary::kBaseTime + i);
    // The records a synchronised map has: equal cloud and local times.
    const std::string records = service + "/ModifiedTimes/" + relative;
    std::filesystem::create_directories(std::filesystem::path(records).parent_path());
    const std::string time = RStringUtils::ToUTF8(
        RTime::FormatTimeUtc(BenchLibrary::kBaseTime + i, u"%Y-%m-%dT%H:%M:%SZ"));
    BenchLibrary::detail::WriteFile(records + ".cloudtime", time);
    BenchLibrary::detail::WriteFile(records + ".localtime", time);
  }
  made[count] = name;
  return name;
}

// Newest modification of any record file, in nanoseconds.
int64_t NewestRecordWrite(const std::u16string& timesFolder) {
  int64_t newest = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(RStringUtils::ToUTF8(timesFolder))) {
    struct stat st {};
    if (stat(entry.path().c_str(), &st) == 0) {
      newest = std::max<int64_t>(newest, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
    }
  }
  return newest;
}

void SetUp() {
  BenchRoot();
  RReceiverHooks::Table table;
  table.isAppStarted = []() { return true; };
  RReceiverHooks::Install(table);
}

void BM_EnumerateUnchangedMirror(benchmark::State& state) {
  SetUp();
  gCounting = false;
  const int count = static_cast<int>(state.range(0));
  MirrorClient client(MakeMirror(count));
  std::u16string error;
  client.Enumerate(error);  // the first scan may write what is missing
  const int64_t before = NewestRecordWrite(client.GetModifiedTimesFolder());
  for (auto _ : state) {
    if (!client.Enumerate(error)) state.SkipWithError("scan failed");
  }
  state.counters["records_written"] = NewestRecordWrite(client.GetModifiedTimesFolder()) != before;
  state.counters["maps"] = count;
}
BENCHMARK(BM_EnumerateUnchangedMirror)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Lists10000(benchmark::State& state) {
  SetUp();
  gCounting = false;
  MirrorClient client(MakeMirror(10000));
  std::u16string error;
  client.Enumerate(error);
  RCloudDriveBaseAPI::EntryMap entries;
  using List = bool (RCloudDriveBaseAPI::*)(const std::u16string&, RCloudDriveBaseAPI::EntryMap&,
                                             std::u16string&, bool, bool);
  const List lists[] = {&RCloudDriveBaseAPI::ListFolderEntries,
                        &RCloudDriveBaseAPI::ListMissingLocally,
                        &RCloudDriveBaseAPI::ListMissingInCloud,
                        &RCloudDriveBaseAPI::ListChangedInCloud};
  const List list = lists[state.range(0)];
  for (auto _ : state) {
    (client.*list)(u"", entries, error, true, true);
    benchmark::DoNotOptimize(entries.size());
  }
  state.SetLabel(std::array<const char*, 4>{"ListFolderEntries", "ListMissingLocally",
                                            "ListMissingInCloud",
                                            "ListChangedInCloud"}[state.range(0)]);
  state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_Lists10000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FolderEntries500(benchmark::State& state) {
  SetUp();
  gCounting = false;
  MirrorClient client(MakeMirror(10000));
  std::u16string error;
  client.Enumerate(error);
  RCloudDriveBaseAPI::EntryMap entries;
  for (auto _ : state) {
    client.ListFolderEntries(u"Folder7", entries, error, true, false);
    benchmark::DoNotOptimize(entries.size());
  }
  state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_FolderEntries500)->Unit(benchmark::kMicrosecond);

// The calling thread's time spent runnable but not running, in ns (the
// kernel's second schedstat field); -1 where the file cannot be read.
class RunQueueClock {
 public:
  RunQueueClock() : m_fd(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
  ~RunQueueClock() {
    if (m_fd >= 0) close(m_fd);
  }
  int64_t WaitedNs() const {
    char text[128];
    const ssize_t n = m_fd < 0 ? -1 : pread(m_fd, text, sizeof text - 1, 0);
    if (n <= 0) return -1;
    text[n] = '\0';
    unsigned long long running = 0, waiting = 0;
    return sscanf(text, "%llu %llu", &running, &waiting) == 2 ? static_cast<int64_t>(waiting) : -1;
  }

 private:
  int m_fd;
};

struct ProbeWaits {
  int64_t longestUs = 0;         // the longest call, as the clock saw it
  int64_t longestLockedUs = 0;   // the same less the prober's run-queue wait
};

// Another thread asks for a state over and over while a scan runs; its
// longest wait bounds the longest hold of the session's lock from below
// and, with a free core, closely. On a loaded machine the prober itself
// waits for a core, before and after it gets the lock: that run-queue time
// is taken off each call, leaving the wait for the lock (a holder that is
// preempted while it holds the lock still counts). The same probe over the
// same time with no scan gives the machine's own stalls, reported beside it.
ProbeWaits LongestProbe(MirrorClient& client, const std::function<void()>& during) {
  std::atomic<bool> running{true};
  ProbeWaits waits;
  std::thread prober([&]() {
    const RunQueueClock queue;
    while (running.load()) {
      const int64_t queuedBefore = queue.WaitedNs();
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(client.GetFileState(u"Folder3/Map 3.nodl"));
      const int64_t waitedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
      const int64_t queuedNs = queuedBefore < 0 ? 0 : queue.WaitedNs() - queuedBefore;
      waits.longestUs = std::max(waits.longestUs, waitedNs / 1000);
      waits.longestLockedUs =
          std::max(waits.longestLockedUs, std::max<int64_t>(0, waitedNs - queuedNs) / 1000);
    }
  });
  during();
  running = false;
  prober.join();
  return waits;
}

void BM_LockHoldDuringScan(benchmark::State& state) {
  SetUp();
  gCounting = false;
  MirrorClient client(MakeMirror(10000));
  std::u16string error;
  ProbeWaits scan, idle;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ProbeWaits s = LongestProbe(client, [&]() { client.Enumerate(error); });
    const auto took = std::chrono::steady_clock::now() - start;
    const ProbeWaits i = LongestProbe(client, [&]() { std::this_thread::sleep_for(took); });
    scan.longestUs = std::max(scan.longestUs, s.longestUs);
    scan.longestLockedUs = std::max(scan.longestLockedUs, s.longestLockedUs);
    idle.longestUs = std::max(idle.longestUs, i.longestUs);
    idle.longestLockedUs = std::max(idle.longestLockedUs, i.longestLockedUs);
  }
  state.counters["longest_wait_scan_ms"] = static_cast<double>(scan.longestUs) / 1000.0;
  state.counters["longest_wait_idle_ms"] = static_cast<double>(idle.longestUs) / 1000.0;
  // The goal's figure: the wait for the lock less the prober's run-queue wait.
  state.counters["lock_wait_scan_ms"] = static_cast<double>(scan.longestLockedUs) / 1000.0;
  state.counters["lock_wait_idle_ms"] = static_cast<double>(idle.longestLockedUs) / 1000.0;
}
BENCHMARK(BM_LockHoldDuringScan)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MapHeapPerPath(benchmark::State& state) {
  SetUp();
  const int count = static_cast<int>(state.range(0));
  MakeMirror(count);
  double perPath = 0;
  for (auto _ : state) {
    gCounting = true;
    const int64_t before = gHeap.load();
    auto client = std::make_unique<MirrorClient>(MakeMirror(count));
    std::u16string error;
    client->Enumerate(error);
    const int64_t held = gHeap.load() - before;
    gCounting = false;
    // Paths: every map and every folder.
    perPath = static_cast<double>(held) / (count + kFolders);
    client.reset();
  }
  state.counters["bytes_per_path"] = perPath;
}
BENCHMARK(BM_MapHeapPerPath)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
