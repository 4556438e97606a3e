// tarlen-make-library: fills a Maps folder for the local map list's tests,
// scripts/local-library.sh and by hand (bench/BenchLibrary.h makes the
// content). The save job's cache folders go to a data folder of this run's
// own, removed at the end, so the user's data folder and the one the
// program later runs on stay as they were.
//
//   tarlen-make-library --maps DIR [--count N] [--distinct N] [--seed N]
//                       [--no-hostile] [--manifest FILE]
//
// Exits 0 when everything was made, 1 when something failed (the reason on
// stderr), 2 on a wrong command line.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchLibrary.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: tarlen-make-library --maps DIR [--count N] [--distinct N] [--seed N] "
          "[--no-hostile] [--manifest FILE]\n");
  return 2;
}

bool ParseCount(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  BenchLibrary::Options options;
  std::string manifest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long value = 0;
    if (arg == "--maps" && hasValue) {
      options.maps = argv[++i];
    } else if (arg == "--manifest" && hasValue) {
      manifest = argv[++i];
    } else if (arg == "--count" && hasValue && ParseCount(argv[++i], 0, 100000, value)) {
      options.count = static_cast<int>(value);
    } else if (arg == "--distinct" && hasValue && ParseCount(argv[++i], 1, 100, value)) {
      options.distinct = static_cast<int>(value);
    } else if (arg == "--seed" && hasValue && ParseCount(argv[++i], 0, 0x7FFFFFFF, value)) {
      options.seed = static_cast<uint32_t>(value);
    } else if (arg == "--no-hostile") {
      options.hostile = false;
    } else {
      return Usage();
    }
  }
  if (options.maps.empty()) return Usage();
  options.maps = std::filesystem::absolute(options.maps).lexically_normal().string();
  if (!options.maps.empty() && options.maps.back() == '/') options.maps.pop_back();

  std::string home = (std::filesystem::temp_directory_path() / "tarlen-make-library-XXXXXX").string();
  if (!mkdtemp(home.data())) {
    fprintf(stderr, "tarlen-make-library: no scratch folder\n");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);

  std::vector<BenchLibrary::Entry> entries;
  std::string error;
  const bool made = BenchLibrary::Generate(options, entries, error);
  BenchLibrary::RemoveSaveLeftovers();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  if (!made) {
    fprintf(stderr, "tarlen-make-library: %s\n", error.c_str());
    return 1;
  }
  if (!manifest.empty() && !BenchLibrary::detail::WriteFile(manifest, BenchLibrary::ManifestText(entries))) {
    fprintf(stderr, "tarlen-make-library: cannot write %s\n", manifest.c_str());
    return 1;
  }
  printf("tarlen-make-library: %zu entries in %s\n", entries.size(), options.maps.c_str());
  return 0;
}
