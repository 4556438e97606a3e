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

#include "BenchHomeList.h"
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
using bench_home_list::MapCount;
using bench_home_list::NowMs;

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
bool MakeLibrary(const std::string& maps, std::string& error) {
  return bench_home_list::GenerateInChild(
      maps, 59, "bench_library_move", error, [](const std::string& folder) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_directories(folder + "/Big", ec);
        fs::create_directories(folder + "/Target", ec);
        int moved = 0;
        for (const auto& item : fs::directory_iterator(folder)) {
          if (moved == MapCount() / 4 || !item.is_regular_file()) continue;
          fs::rename(item.path(), fs::path(folder) / "Big" / item.path().filename(), ec);
          if (!ec) ++moved;
        }
        return moved == MapCount() / 4;
      });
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
    bench_home_list::RunOnHomeList(
        state,
        [](const std::string& data, std::string& error) {
          return MakeLibrary(data + "/Maps", error);
        },
        [&state](RGUILocalFileList* list, const std::string& data) {
          RunPhases(state, list, data + "/Maps");
        });
  }
}
BENCHMARK(BM_LibraryMove)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
