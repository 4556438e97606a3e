// Moving and renaming a folder of 500 maps in a local library of 2,000
// (BenchLibrary.h), in the program's own start-up (BenchProgram.h). One
// run, phase by phase, each a counter:
// - move_ms: the folder moved into another one through the list's move,
//   with the index edit, its save, the rebuild and the frame after (goal
//   < 500 ms); move_own_ms is the move without the rebuild (disk move,
//   index edit, save), rebuild_ms a rebuild of the same folder on its own,
//   move_frame_ms the frame after the move;
// - rename_ms: the moved folder renamed through the list, with the index
//   save and the frame after (goal < 500 ms); rename_own_ms without the
//   frame; rename_rebuild_ms a rebuild after it, _frame_ms with its frame.
// Needs a display; see BenchProgram.h. Release build: scripts/bench.sh.
#include <GLFW/glfw3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchLibrary.h"
#include "BenchProgram.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsPool.h"

namespace {

// TARLEN_BENCH_LIBRARY_MAPS chooses another count (a quick look); a
// quarter of them move.
int MapCount() {
  const char* value = std::getenv("TARLEN_BENCH_LIBRARY_MAPS");
  const int count = value && *value ? std::atoi(value) : 0;
  return count > 0 ? count : 2000;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Frame() {
  if (Main_OnTick()) glfwSwapBuffers(GetMainWindow());
  glfwPollEvents();
}

// Frames until the details readers and picture loads are idle (bounded).
void Settle() {
  const double limit = NowMs() + 300000;
  do {
    Frame();
  } while ((RMapDetailsPool::GetInstance().GetPendingCount() > 0 ||
            RJobRunner::GetJobCount() > 0) &&
           NowMs() < limit);
  Frame();
}

// 2,000 maps, a quarter of them then put into "Big", and an empty "Target"; made
// in a child process so that the program starts in an untouched one.
bool MakeLibrary(const std::string& maps) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    BenchLibrary::Options options;
    options.maps = maps;
    options.count = MapCount();
    options.distinct = 4;
    options.hostile = false;
    options.seed = 59;
    std::vector<BenchLibrary::Entry> entries;
    std::string failure;
    bool made = BenchLibrary::Generate(options, entries, failure);
    BenchLibrary::RemoveSaveLeftovers();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(maps + "/Big", ec);
    fs::create_directories(maps + "/Target", ec);
    int moved = 0;
    for (const auto& item : fs::directory_iterator(maps)) {
      if (moved == MapCount() / 4 || !item.is_regular_file()) continue;
      fs::rename(item.path(), fs::path(maps) / "Big" / item.path().filename(), ec);
      if (!ec) ++moved;
    }
    made = made && moved == MapCount() / 4;
    if (!made) fprintf(stderr, "bench_library_move: %s\n", failure.c_str());
    fflush(stderr);
    _exit(made ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunPhases(benchmark::State& state, RGUILocalFileList* list, const std::string& maps) {
  list->LoadListSettings();
  Settle();
  state.counters["files"] = list->GetFileCount();

  // The move, whole: the list's move (disk, index edit, save, rebuild),
  // then the frame that lays the rows out.
  list->SetMoveSource(RStringUtils::ToUTF16(maps + "/Big"));
  const int rebuildsBefore = list->GetRebuildCount();
  double start = NowMs();
  const int moved = list->MoveItems(RStringUtils::ToUTF16(maps + "/Target"));
  const double callMs = NowMs() - start;
  Frame();
  const double moveMs = NowMs() - start;
  const int moveRebuilds = list->GetRebuildCount() - rebuildsBefore;
  if (moved != 1 || !std::filesystem::exists(maps + "/Target/Big")) {
    state.SkipWithError("the folder did not move");
    return;
  }
  state.counters["move_ms"] = moveMs;
  state.counters["move_frame_ms"] = moveMs - callMs;
  Settle();
  // The same rebuild on its own: what the move's own part leaves out.
  start = NowMs();
  list->LoadListSettings();
  const double rebuildMs = NowMs() - start;
  state.counters["rebuild_ms"] = rebuildMs;
  state.counters["move_own_ms"] = callMs - rebuildMs * moveRebuilds;
  Settle();

  // The rename, in the folder that holds it now.
  list->NavigateTo(RStringUtils::ToUTF16(maps + "/Target"), false);
  Settle();
  auto* rows = list->GetDetailListControl();
  RGUIControl* row = rows->FindItemByHiddenInfo(RStringUtils::ToUTF16(maps + "/Target/Big"));
  if (row == nullptr) {
    state.SkipWithError("no row of the moved folder");
    return;
  }
  list->RenameItem(row, u"Rename Folder", u"Rename");
  start = NowMs();
  const bool renamed = list->CommitRename(u"Bigger");
  state.counters["rename_own_ms"] = NowMs() - start;
  Frame();
  state.counters["rename_ms"] = NowMs() - start;
  if (!renamed || !std::filesystem::exists(maps + "/Target/Bigger")) {
    state.SkipWithError("the folder was not renamed");
    return;
  }
  start = NowMs();
  list->LoadListSettings();
  state.counters["rename_rebuild_ms"] = NowMs() - start;
  Frame();
  state.counters["rename_rebuild_frame_ms"] = NowMs() - start;
  Settle();
}

void BM_LibraryMove(benchmark::State& state) {
  for (auto _ : state) {
    if (!bench_program::UsePrivateHome()) {
      state.SkipWithError("no private HOME");
      return;
    }
    const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/Larkspinel/Tarlen";
    if (!MakeLibrary(data + "/Maps")) {
      state.SkipWithError("the library was not generated");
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
      RunPhases(state, list, data + "/Maps");
    state.PauseTiming();
    bench_program::Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LibraryMove)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
