#pragma once
// The start the local map list's benchmarks share: a map library generated
// in a child process (so that the program then starts in a process whose
// fonts and registries the generator never touched), the program's own
// start in a private HOME (BenchProgram.h), run to its home screen, the
// local list found there, and the ordered end. A step that fails skips the
// run with its reason. Header-only: each benchmark is its own executable.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchLibrary.h"
#include "BenchProgram.h"
#include "app/RApp.h"
#include "app/VevoMapView.h"
#include "gui/core/RGUIRegistry.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"

namespace bench_home_list {

// 2,000 maps; TARLEN_BENCH_LIBRARY_MAPS chooses another count (a quick
// look).
inline int MapCount() {
  const char* value = std::getenv("TARLEN_BENCH_LIBRARY_MAPS");
  const int count = value && *value ? std::atoi(value) : 0;
  return count > 0 ? count : 2000;
}

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// MapCount() maps of 3 to 120 nodes into maps, then arrange(maps) (false
// fails), both in a child process. name prefixes the child's failure text.
template <class Arrange>
bool GenerateInChild(const std::string& maps, uint32_t seed, const char* name,
                     std::string& error, Arrange arrange) {
  const pid_t child = fork();
  if (child < 0) {
    error = "fork failed";
    return false;
  }
  if (child == 0) {
    BenchLibrary::Options options;
    options.maps = maps;
    options.count = MapCount();
    options.distinct = 4;
    options.hostile = false;
    options.seed = seed;
    std::vector<BenchLibrary::Entry> entries;
    std::string failure;
    bool made = BenchLibrary::Generate(options, entries, failure);
    BenchLibrary::RemoveSaveLeftovers();
    made = made && arrange(maps);
    if (!made) fprintf(stderr, "%s: %s\n", name, failure.c_str());
    fflush(stderr);
    _exit(made ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the library was not generated";
    return false;
  }
  return true;
}

// One run: make(data, error) fills the data folder of the private HOME
// before the start; phases(list, data) runs against the local list of the
// home screen. The program ends before the next run.
template <class Make, class Phases>
void RunOnHomeList(benchmark::State& state, Make make, Phases phases) {
  if (!bench_program::UsePrivateHome()) {
    state.SkipWithError("no private HOME");
    return;
  }
  const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/Larkspinel/Tarlen";
  std::string error;
  if (!make(data, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!bench_program::Start(state)) return;
  if (bench_program::RunToHomeScreen() < 0) {
    state.SkipWithError("the home screen never came");
    return;
  }
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  VevoMapView* view = app ? app->GetView() : nullptr;
  RGUIFileListManager* library = view ? view->library : nullptr;
  RGUIBaseFileList* page = library ? library->GetCurrentPage() : nullptr;
  auto* list = page && IsControlAlive(page, RGUILocalFileList::kType)
                   ? dynamic_cast<RGUILocalFileList*>(page)
                   : nullptr;
  if (!list)
    state.SkipWithError("no local list on the home screen");
  else
    phases(list, data);
  state.PauseTiming();
  bench_program::Finish();
  state.ResumeTiming();
}

}  // namespace bench_home_list
