// The 7z archive calls against the 7-Zip console program (`7zz`) on one
// map-like tree: 2,000 small files in a few folders and two 10 MB media
// files, stored without compression. Every iteration creates (or extracts)
// with both, on the same input and in the same folder, and reports the time
// ratio ours / 7zz. The program's time includes its start; ours includes
// the flush to disk that makes a saved map safe (7zz does not flush).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"

// POSIX leaves this declaration to the program. Run passes it on so that the child gets the same
// environment as the benchmark.
extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr size_t kLargeFile = 10 * 1024 * 1024;

// The archive calls take UTF-16 paths, while the rest of this code keeps paths as byte strings.
std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The tree and the folder the archives and extractions go to, made once.
struct Fixture {
  Fixture() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tarlen-bench-archive-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    source = root + "/map";
    // The fixed seed gives the same sizes and bytes on every run, so results of different runs can
    // be compared.
    std::mt19937 random(11);
    for (int i = 0; i < kSmallFiles; ++i) {
      // The remainder spreads the files over 20 folders of 100 each: item 45 goes to f5.
      const std::string folder = source + "/media/f" + std::to_string(i % 20);
      fs::create_directories(folder);
      // Sizes run from 200 to 3,999 bytes, as the remainder is at most 3,799.
      std::string bytes(200 + random() % 3800, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      WriteFile(folder + "/item" + std::to_string(i) + ".xml", bytes);
    }
    for (int i = 0; i < 2; ++i) {
      std::string bytes(kLargeFile, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      WriteFile(source + "/Video" + std::to_string(i) + ".mp4", bytes);
    }
    WriteFile(source + "/Header.xml", "<Header/>");
    // These four paths cover the whole tree, with media standing for all the small files. Both
    // archivers get this same list.
    inputs = {source + "/Header.xml", source + "/media", source + "/Video0.mp4",
              source + "/Video1.mp4"};
    // The first candidate that can be executed wins. If neither can, program stays empty and both
    // benchmarks skip themselves.
    for (const char* candidate : {"/usr/bin/7zz", "/usr/bin/7z"}) {
      if (access(candidate, X_OK) == 0) {
        program = candidate;
        break;
      }
    }
  }
  // Archives and extractions also lie under root, so this removes them too. It runs at program
  // exit, because Data holds the fixture in a static.
  ~Fixture() { fs::remove_all(root); }

  std::string root, source, program;
  std::vector<std::string> inputs;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Runs a program and waits for its end. args[0] must be a path, since posix_spawn does not search
// PATH. The argv pointers borrow from args, which outlives the call.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output and error streams are discarded so that they do not mix with the
  // benchmark's report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without a child there is no pid to wait for.
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal and any nonzero exit code both count as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename Body>
double Seconds(Body body) {
  const auto start = std::chrono::steady_clock::now();
  // A steady clock never runs backwards, so a negative result can only mean that the body failed.
  if (!body()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CreateVs7zz(benchmark::State& state) {
  Fixture& data = Data();
  if (data.program.empty()) {
    state.SkipWithError("7zz is not installed");
    return;
  }
  const std::string ours = data.root + "/ours.7z", theirs = data.root + "/theirs.7z";
  std::vector<std::u16string> inputs;
  for (const std::string& input : data.inputs) inputs.push_back(W(input));
  std::vector<std::string> command = {data.program, "a", "-mx0", theirs};
  command.insert(command.end(), data.inputs.begin(), data.inputs.end());
  double ourTime = 0, theirTime = 0;
  for (auto _ : state) {
    // The program's "a" command updates an archive that exists, so both files must go first to
    // make each round a full creation. Removing a missing file is no error, which covers the first
    // round.
    fs::remove(ours);
    fs::remove(theirs);
    const double a = Seconds([&] { return ArchiveAddStored(inputs, W(ours)); });
    const double b = Seconds([&] { return Run(command); });
    // Checked before the sums, so that a -1 never enters them.
    if (a < 0 || b < 0) {
      state.SkipWithError("an archive was not written");
      return;
    }
    ourTime += a;
    theirTime += b;
    // Only our time becomes the benchmark's reported time. The program's time shows up in the
    // counters alone.
    state.SetIterationTime(a);
  }
  // The sums are in seconds: 0.5 s over 10 iterations gives 50 ms.
  state.counters["ours_ms"] = 1000 * ourTime / state.iterations();
  state.counters["7zz_ms"] = 1000 * theirTime / state.iterations();
  // Below 1 means ours was faster. It is a ratio of sums, so slow rounds weigh more than quick
  // ones.
  state.counters["time_ratio"] = ourTime / theirTime;
  // The archives of the last round are still there, since removal happens at the start of a round.
  state.counters["size_ratio"] =
      static_cast<double>(fs::file_size(ours)) / static_cast<double>(fs::file_size(theirs));
}
BENCHMARK(BM_CreateVs7zz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ExtractVs7zz(benchmark::State& state) {
  Fixture& data = Data();
  if (data.program.empty()) {
    state.SkipWithError("7zz is not installed");
    return;
  }
  // Both extract the same archive: the one the program writes.
  const std::string archive = data.root + "/input.7z";
  std::vector<std::u16string> inputs;
  for (const std::string& input : data.inputs) inputs.push_back(W(input));
  // ArchiveAddStored makes the input outside the timed part, and a later call of this function
  // finds it and reuses it.
  if (!fs::exists(archive) && !ArchiveAddStored(inputs, W(archive))) {
    state.SkipWithError("no archive");
    return;
  }
  const std::string ours = data.root + "/out-ours", theirs = data.root + "/out-theirs";
  double ourTime = 0, theirTime = 0;
  for (auto _ : state) {
    // Both start without an output folder, so neither has old files to overwrite.
    fs::remove_all(ours);
    fs::remove_all(theirs);
    const double a = Seconds([&] { return ArchiveExtract(W(archive), W(ours)); });
    // "x" keeps the folder paths, and "-y" answers prompts that nobody could see. The folder
    // follows "-o" without a space, hence one joined argument.
    const double b =
        Seconds([&] { return Run({data.program, "x", "-y", "-o" + theirs, archive}); });
    if (a < 0 || b < 0) {
      state.SkipWithError("an extraction failed");
      return;
    }
    ourTime += a;
    theirTime += b;
    state.SetIterationTime(a);
  }
  state.counters["ours_ms"] = 1000 * ourTime / state.iterations();
  state.counters["7zz_ms"] = 1000 * theirTime / state.iterations();
  state.counters["time_ratio"] = ourTime / theirTime;
}
BENCHMARK(BM_ExtractVs7zz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
