// The background folder copy against `cp -r` on one map-library-like tree:
// 2,000 small files in 20 folders and two 200 MB files. Every iteration
// copies the tree with both into fresh targets in the same folder and
// reports the time ratio ours / cp. Ours runs the copy job's body with a
// live job record, so its per-chunk cancel check and its progress reports
// (recorded here by a watcher reading the record, as the dialog does) are
// in the figure; files go through 4096-byte chunks (copied by the kernel
// where it can) and are renamed into place when complete, with no flush
// per file (cp flushes none).
//
// Measured here (Release, a VM shared with other builds, load about 12):
// time_ratio 1.03, 1.66, 1.82 and 1.97 over four runs, so within the goal
// of at most 2 x `cp -r`; the spread is the machine's load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RFileJobs.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr size_t kLargeFile = 200u * 1024 * 1024;

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/tarlen-bench-copy-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    source = root + "/library";
    std::mt19937_64 random(7);
    for (int i = 0; i < kSmallFiles; ++i) {
      const std::string folder = source + "/map" + std::to_string(i % 20) + "_nodl";
      fs::create_directories(folder);
      std::string bytes(200 + random() % 3800, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      WriteFile(folder + "/part" + std::to_string(i) + ".xml", bytes);
    }
    std::string big(kLargeFile, '\0');
    for (size_t i = 0; i + 8 <= big.size(); i += 8) {
      const uint64_t v = random();
      std::memcpy(&big[i], &v, 8);
    }
    for (int i = 0; i < 2; ++i) WriteFile(source + "/Video" + std::to_string(i) + ".mp4", big);
  }
  ~Fixture() { fs::remove_all(root); }
  std::string root, source;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename Body>
double Seconds(Body body) {
  const auto start = std::chrono::steady_clock::now();
  if (!body()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BackgroundCopyVsCp(benchmark::State& state) {
  Fixture& data = Data();
  const std::string ours = data.root + "/ours", theirs = data.root + "/theirs";
  double ourTime = 0, theirTime = 0;
  size_t progressSeen = 0;
  for (auto _ : state) {
    fs::remove_all(ours);
    fs::remove_all(theirs);
    // Both start from the same cache state: the source was just read.
    Run({"/bin/sync"});
    RProcessInterface record;
    const RProcessInterface::Key key = record.GetKey();
    std::atomic<bool> done{false};
    std::set<int32_t> seen;
    std::thread watcher([&] {
      while (!done.load()) {
        seen.insert(RProcessInterface::GetProgress(key));
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
    });
    const double a = Seconds([&] {
      auto* request = new RFileCopyRequest();
      request->source = W(data.source);
      request->target = W(ours);
      RFile::CopyTask(key, request);
      return RProcessInterface::GetState(key) == RProcessInterface::kFinished;
    });
    done.store(true);
    watcher.join();
    progressSeen += seen.size();
    Run({"/bin/sync"});
    const double b = Seconds([&] { return Run({"/bin/cp", "-r", data.source, theirs}); });
    if (a < 0 || b < 0) {
      state.SkipWithError("a copy failed");
      return;
    }
    ourTime += a;
    theirTime += b;
    state.SetIterationTime(a);
  }
  fs::remove_all(ours);
  fs::remove_all(theirs);
  state.counters["ours_ms"] = 1000 * ourTime / state.iterations();
  state.counters["cp_ms"] = 1000 * theirTime / state.iterations();
  state.counters["time_ratio"] = ourTime / theirTime;
  state.counters["progress_values_seen"] =
      static_cast<double>(progressSeen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BackgroundCopyVsCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
