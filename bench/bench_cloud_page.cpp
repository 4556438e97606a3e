// The cloud drive page over a mirror of 10,000 maps in ten folders of
// 1,000, signed in (a stub client with a saved session), without a window:
// the page's controls lay themselves out on the CPU. One run, each phase a
// counter:
// - rebuild_ms: NavigateTo the folder of 1,000 maps, which rebuilds it on
//   the main thread (LoadListSettings: the listing, 1,000 rows, their
//   details reads queued, the sort) (goal < 100 ms);
// - rebuild_again_ms: the same folder rebuilt once more (its rows kept);
// - heap_per_row_kib: heap grown by the rebuild, per row (beside
//   bench_local_library's details_heap_mib / 2,000 rows);
// - status_ms: SetItemStatus for each of the 1,000 rows (goal < 10 ms);
// - each *_cpu_ms: the same phase in the main thread's processor time.
// Release build: scripts/bench.sh.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/CloudStubService.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibrarySetup.h"
#include "library/RMapDetailsPool.h"

namespace {

constexpr int kFolders = 10;
constexpr int kMapsPerFolder = 1000;

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The main thread's processor time: on a loaded machine it moves less than
// the wall clock.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

double HeapKiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

// The started application the page and the client look for.
class StartedApp : public RAppInterface {
 public:
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return false; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return nullptr; }
};

class SignedInStub : public CloudStubService {
 public:
  SignedInStub() : CloudStubService(u"BenchDrive") {}
  bool HasSavedSession() const override { return true; }
  bool IsSignedIn() const override { return true; }
};

void BM_CloudPage(benchmark::State& state) {
  char home[] = "/tmp/tarlen-bench-cloud-XXXXXX";
  if (mkdtemp(home) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
  static StartedApp app;
  InstallGuiCoreHooks();
  RAppInterface::Register(&app);
  ClearGuiRegistriesAtStart();
  InstallGuiWidgets();
  InstallGuiContent();
  InstallLibrary();
  SetDpi(150, 150);
  SetScreenRect({0, 0, 800, 1200});
  RAppClock::SetFrameTime(100000);

  // The client finds its mirror only where its service folder exists.
  RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/BenchDrive/Tarlen");
  auto* client = new SignedInStub();
  const std::u16string mirror = client->GetLocalAppFolder();
  if (mirror.empty()) {
    state.SkipWithError("no mirror folder");
    return;
  }
  std::vector<std::u16string> shown;
  for (int f = 0; f < kFolders; ++f) {
    const std::u16string folder = mirror + u"/Folder " + RStringUtils::Int64ToString(f);
    RFile::CreateFolderTree(folder);
    for (int m = 0; m < kMapsPerFolder; ++m) {
      const std::u16string map = folder + u"/Map " + RStringUtils::Int64ToString(m) + u".nodl";
      RFile::WriteTextFile(map, u"x");
      if (f == 0) shown.push_back(RFile::GetRelativePath(map, mirror));
    }
  }

  auto* page =
      new RGUICloudFileList(RGUICloudFileList::kOneDrive, nullptr, nullptr, nullptr, false);
  page->SetCloudClient(client);
  page->SetSize(1200, 800);
  for (auto _ : state) {
    const double heap = HeapKiB();
    const double start = NowMs();
    const double startCpu = CpuMs();
    page->NavigateTo(mirror + u"/Folder 0", true);
    state.counters["rebuild_ms"] = NowMs() - start;
    state.counters["rebuild_cpu_ms"] = CpuMs() - startCpu;
    state.counters["heap_per_row_kib"] = (HeapKiB() - heap) / kMapsPerFolder;
    state.counters["rows"] = page->GetDetailListControl()->GetItemCount();
    state.counters["mirror_entries"] = page->GetFileCount();
    state.counters["in_folder"] = page->GetCurrentPath().empty() ? 0 : 1;
    state.counters["initialised"] = page->IsInitialised();
    const double again = NowMs();
    const double againCpu = CpuMs();
    page->LoadListSettings();
    state.counters["rebuild_again_ms"] = NowMs() - again;
    state.counters["rebuild_again_cpu_ms"] = CpuMs() - againCpu;
    const double status = NowMs();
    const double statusCpu = CpuMs();
    for (const std::u16string& path : shown) page->SetItemStatus(path);
    state.counters["status_ms"] = NowMs() - status;
    state.counters["status_cpu_ms"] = CpuMs() - statusCpu;
  }
  RMapDetailsPool::GetInstance().CancelFor(page);
  page->SetCloudClient(nullptr);
  delete page;
  client->ReleaseWhenIdle();
  RMapDetailsPool::GetInstance().Shutdown();
  RFile::DeleteFolder(RStringUtils::ToUTF16(home));
}

BENCHMARK(BM_CloudPage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
