// tarlen_fuzz: mutated inputs for the readers of files that come from other
// people (scripts/fuzz.sh runs it). Usage:
//   tarlen_fuzz [--cases N] [--seed S] [--jobs J] [--timeout-ms T] [--memory-mb M]
//               [--findings DIR] [--leak-every N] [--verbose] [--target NAME]...
//   tarlen_fuzz --target NAME --replay FILE [--in-process]
//   tarlen_fuzz --save-seeds DIR [--target NAME]...
//   tarlen_fuzz --list
// Ends with status 1 when any case was a finding.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "fuzz/FuzzRunner.h"
#include "fuzz/FuzzTarget.h"

// The sanitizers' settings for every child; the environment may still
// override them. An allocation above the memory limit is reported where it
// is asked for, with its stack; freed memory is held back only a little, so
// that the resident size measures what a case really uses.
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=500:allocator_may_return_null=0:quarantine_size_mb=16:"
         "detect_leaks=1:abort_on_error=0:handle_abort=1";
}
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

namespace {

void Usage() {
  std::fputs(
      "usage: tarlen_fuzz [--cases N] [--seed S] [--jobs J] [--timeout-ms T] [--memory-mb M]\n"
      "                   [--findings DIR] [--leak-every N] [--verbose] [--target NAME]...\n"
      "       tarlen_fuzz --target NAME --replay FILE [--in-process]\n"
      "       tarlen_fuzz --save-seeds DIR [--target NAME]...\n"
      "       tarlen_fuzz --list\n",
      stderr);
}

bool Number(const char* text, uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 0);
  return errno == 0 && end != text && *end == '\0';
}

// The children never see the user's files: HOME and the XDG folders point
// into the work folder.
void PrivateHome(const std::string& work) {
  const std::string home = work + "/home";
  std::filesystem::create_directories(home + "/.run");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/.run").c_str(), 1);
  std::filesystem::permissions(home + "/.run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
}

// Tables the code builds on first use, built once here so that the
// children inherit them instead of each building its own.
void WarmCaches() {
  FuzzWide("\xc3\xa9\xe4\xb8\xad e\xcc\x81");
  RFile::AssetExistsAsPNG(u"Icons/Simple/64x64/Play");
}

}  // namespace

int main(int argc, char** argv) {
  RFuzzOptions options;
  std::vector<std::string> wanted;
  std::string replay, saveSeeds;
  bool inProcess = false, list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    uint64_t value = 0;
    if (arg == "--cases" && hasValue && Number(argv[++i], value)) {
      options.cases = value;
    } else if (arg == "--seed" && hasValue && Number(argv[++i], value)) {
      options.seed = value;
    } else if (arg == "--jobs" && hasValue && Number(argv[++i], value) && value > 0) {
      options.jobs = static_cast<uint32_t>(value);
    } else if (arg == "--timeout-ms" && hasValue && Number(argv[++i], value) && value > 0) {
      options.timeoutMs = static_cast<uint32_t>(value);
    } else if (arg == "--memory-mb" && hasValue && Number(argv[++i], value) && value > 0) {
      options.memoryMb = value;
    } else if (arg == "--findings" && hasValue) {
      options.findings = argv[++i];
    } else if (arg == "--target" && hasValue) {
      wanted.push_back(argv[++i]);
    } else if (arg == "--save-seeds" && hasValue) {
      saveSeeds = argv[++i];
    } else if (arg == "--replay" && hasValue) {
      replay = argv[++i];
    } else if (arg == "--leak-every" && hasValue && Number(argv[++i], value)) {
      options.leakEvery = value;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--in-process") {
      inProcess = true;
    } else if (arg == "--list") {
      list = true;
    } else {
      Usage();
      return 2;
    }
  }

  std::vector<std::unique_ptr<RFuzzTarget>> all;
  for (auto* make : {MakeXmlFuzzTargets, MakeMediaFuzzTargets, MakeTextFuzzTargets,
                     MakeControlFuzzTargets, MakeStyleFuzzTargets}) {
    for (auto& target : make()) all.push_back(std::move(target));
  }
  if (list) {
    for (const auto& target : all) std::printf("%s\n", target->Name());
    return 0;
  }
  std::vector<RFuzzTarget*> targets;
  for (const auto& target : all) {
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), target->Name()) != wanted.end()) {
      targets.push_back(target.get());
    }
  }
  if (targets.size() != (wanted.empty() ? all.size() : wanted.size())) {
    std::fprintf(stderr, "tarlen_fuzz: unknown target (see --list)\n");
    return 2;
  }

  std::string work = (std::filesystem::temp_directory_path() / "tarlen-fuzz-XXXXXX").string();
  if (!mkdtemp(work.data())) {
    std::perror("tarlen_fuzz: mkdtemp");
    return 2;
  }
  options.work = work;
  PrivateHome(work);
  options.findings = std::filesystem::absolute(options.findings).string();
  WarmCaches();
  RFuzzRunner runner(options);

  if (!saveSeeds.empty()) {
    for (RFuzzTarget* target : targets) {
      const std::string folder = saveSeeds + "/" + target->Name();
      std::filesystem::create_directories(folder);
      const std::vector<FuzzBytes> seeds = runner.Seeds(*target);
      for (size_t i = 0; i < seeds.size(); ++i) {
        FuzzWriteFile(folder + "/seed-" + std::to_string(i) + ".bin", seeds[i]);
      }
      std::printf("%s: %zu seeds in %s\n", target->Name(), seeds.size(), folder.c_str());
    }
    FuzzRemoveTree(work);
    return 0;
  }
  if (!replay.empty()) {
    FuzzBytes input;
    if (targets.size() != 1 || !FuzzReadFile(replay, input)) {
      std::fprintf(stderr, "tarlen_fuzz: --replay needs one --target and a readable file\n");
      FuzzRemoveTree(work);
      return 2;
    }
    if (inProcess) {
      const std::string folder = work + "/case";
      std::filesystem::create_directories(folder);
      if (chdir(folder.c_str()) == 0) targets[0]->Run(input, folder);
      std::printf("tarlen_fuzz: %s ran the input in process\n", targets[0]->Name());
      FuzzRemoveTree(work);
      return 0;
    }
    std::string log;
    const RFuzzVerdict verdict = runner.RunOne(*targets[0], input, log);
    std::fputs(log.c_str(), stdout);
    std::printf("tarlen_fuzz: %s, %zu bytes: %s (%" PRIu64 " ms, %" PRIu64
                " ms processor, %" PRIu64 " MB)\n",
                targets[0]->Name(), input.size(),
                verdict.kind.empty() ? "passed" : (verdict.kind + ": " + verdict.summary).c_str(),
                verdict.millis, verdict.cpuMillis, verdict.peakKb / 1024);
    FuzzRemoveTree(work);
    return verdict.kind.empty() ? 0 : 1;
  }

  std::printf("tarlen_fuzz: seed 0x%" PRIx64 " (repeat with --seed 0x%" PRIx64
              "), %" PRIu64 " cases per target, %u at a time, limits %u ms and %" PRIu64
              " MB, leak check every %" PRIu64 ", driver at %" PRIu64 " MB\n",
              options.seed, options.seed, options.cases, options.jobs, options.timeoutMs,
              options.memoryMb, options.leakEvery, RFuzzRunner::OwnResidentKb() / 1024);
  std::fflush(stdout);
  uint64_t findings = 0;
  double seconds = 0;
  for (RFuzzTarget* target : targets) {
    const RFuzzTally tally = runner.RunTarget(*target);
    findings += tally.findings;
    seconds += tally.seconds;
    std::printf("%-11s %7" PRIu64 " cases (%" PRIu64 " seeds, %" PRIu64 " accepted) %7.1f s  findings %" PRIu64
                " (hangs %" PRIu64 ", memory %" PRIu64 ")  slowest %" PRIu64 " ms CPU  peak %" PRIu64
                " MB  largest input %" PRIu64 " bytes\n",
                target->Name(), tally.cases, tally.seeds, tally.accepted, tally.seconds, tally.findings,
                tally.byKind.count("hang") ? tally.byKind.at("hang") : 0,
                tally.byKind.count("memory") ? tally.byKind.at("memory") : 0, tally.slowestMs,
                tally.peakKb / 1024, tally.largestInput);
    size_t shown = 0;
    for (const auto& [what, first] : tally.distinct) {
      if (++shown > 20) {
        std::printf("    ... and %zu more kinds\n", tally.distinct.size() - 20);
        break;
      }
      std::printf("    %s  (first: case %s)\n", what.c_str(), first.c_str());
    }
    std::fflush(stdout);
  }
  FuzzRemoveTree(work);
  std::printf("tarlen_fuzz: %" PRIu64 " findings in %.1f s%s\n", findings, seconds,
              findings ? ("; inputs and logs in " + options.findings).c_str() : "");
  // The children were checked for leaks; the driver's own exit check would
  // only list what the system libraries keep for the process lifetime.
  std::fflush(nullptr);
  _exit(findings == 0 ? 0 : 1);
}
