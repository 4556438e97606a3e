// The Google Drive client over loopback: the recursive listing of 1,000
// and 10,000 maps in 100 folders (pages of 1,000) into the maps, and the
// upload and download of the generated 1,000-, 10,000- and 50,000-node
// maps' files (resumable session, MD5 checks, move into place). Goals:
// listing < 0.5 s and < 4 s with < 20 MiB of heap; transfers >= 50 MB/s
// (upload) and >= 100 MB/s (download) with < 16 MiB of heap growth. The
// drive (FakeGoogleDrive and an OAuth provider) runs in a child process
// forked before any thread starts, so the heap counted is the client's.
// After the last download the file is compared with the one uploaded and
// tested as a 7z archive (counters "identical" and "archive_ok").
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "BenchCloudOutcome.h"
#include "BenchHeapCount.h"
#include "BenchMaps.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"
#include "support/FakeGoogleDrive.h"
#include "support/FakeOAuthProvider.h"

namespace {

using namespace BenchCloudOutcome;

std::string BenchRoot() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_cloud_google_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    RFile::CreateFolderTree(RStringUtils::ToUTF16(*path + "/maps"));
    return path;
  }();
  return *root;
}

// The drive in a child: app folders "app1000" and "app10000" with their
// maps in 100 folders, and "appT" for the transfers. Answers the ports.
struct Drive {
  pid_t child = -1;
  std::string drivePort, providerPort;
};

const Drive& TheDrive() {
  static const Drive* drive = [] {
    auto* made = new Drive;
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    made->child = fork();
    if (made->child == 0) {
      close(fds[0]);
      // The drive copies whole files (a body, a media answer): fresh pages
      // for each, faulted in one by one, would cost the drive more than
      // the client's whole transfer on some machines. One heap, kept.
      mallopt(M_ARENA_MAX, 1);
      mallopt(M_MMAP_MAX, 0);
      mallopt(M_TRIM_THRESHOLD, INT_MAX);
      auto* fake = new FakeGoogleDrive;
      auto* provider = new FakeOAuthProvider;
      fake->tokens.insert("refreshed-access");
      // The transfers' bodies are not kept in the request record.
      fake->server.SetRecordedBodyLimit(4096);
      for (int count : {1000, 10000}) {
        const std::string app = fake->AddFolder("Tarlen", "root", "app" + std::to_string(count));
        for (int f = 0; f < 100; ++f) {
          const std::string folder = fake->AddFolder("Folder" + std::to_string(f), app);
          for (int i = 0; i < count / 100; ++i) {
            fake->AddFile("Map" + std::to_string(i) + ".nodl", folder, "", "2024-03-05T15:07:01.250Z");
          }
        }
      }
      fake->AddFolder("Tarlen", "root", "appT");
      const std::string ports = std::to_string(fake->server.Port()) + " " +
                                std::to_string(provider->server.Port()) + "\n";
      if (write(fds[1], ports.data(), ports.size()) < 0) _exit(1);
      close(fds[1]);
      while (true) pause();
    }
    close(fds[1]);
    char text[64] = {};
    if (read(fds[0], text, sizeof text - 1) <= 0) std::exit(1);
    close(fds[0]);
    const std::string ports = text;
    made->drivePort = ports.substr(0, ports.find(' '));
    made->providerPort = ports.substr(ports.find(' ') + 1, ports.find('\n') - ports.find(' ') - 1);
    const pid_t child = made->child;
    static pid_t s_child = child;
    std::atexit([] {
      kill(s_child, SIGKILL);
      waitpid(s_child, nullptr, 0);
      std::filesystem::remove_all(BenchRoot());
    });
    return made;
  }();
  return *drive;
}

RGoogleDriveAPI& Client() {
  static RGoogleDriveAPI* client = [] {
    BenchRoot();
    const Drive& drive = TheDrive();
    Platform::SetLoopbackOnly(true);
    InstallHooks();
    const std::u16string provider = RStringUtils::ToUTF16("http://127.0.0.1:" + drive.providerPort);
    RGoogleDriveAPI::SetEndpoints(RStringUtils::ToUTF16("http://127.0.0.1:" + drive.drivePort + "/"),
                                  provider + u"/authorize", provider + u"/token");
    auto* made = new RGoogleDriveAPI();
    ROAuth2Settings settings = made->GetOAuth2Settings();
    settings.bearerAuth = true;
    settings.accessToken = u"access";
    settings.refreshToken = u"refresh";
    made->SetOAuth2Settings(settings);
    return made;
  }();
  return *client;
}

void BM_ListFolderTree(benchmark::State& state) {
  RGoogleDriveAPI& client = Client();
  const int count = static_cast<int>(state.range(0));
  const std::u16string appId = u"app" + RStringUtils::Int64ToString(count);
  client.SetAppFolderId(appId);
  std::set<std::u16string> seen;
  std::u16string error;
  const auto run = BenchHeapCount::TimedThenCounted(
      state, "the listing failed",
      [&] {
        client.ResetPathMaps();
        seen.clear();
      },
      [&] { return client.ListFolderTree(u"", appId, true, true, error, &seen); }, [] {});
  if (!run.ok) return;
  state.counters["maps"] = static_cast<double>(seen.size() - 100);
  state.counters["heap_peak_MiB"] = static_cast<double>(run.peakAbove) / (1 << 20);
  state.counters["heap_held_MiB"] = static_cast<double>(run.held) / (1 << 20);
}

// The generated map's file in the mirror of the transfer app folder.
std::u16string MapInMirror(RGoogleDriveAPI& client, int count) {
  static std::map<int, std::u16string> made;
  const std::u16string key = u"Map" + RStringUtils::Int64ToString(count) + u".nodl";
  if (made.count(count)) return key;
  BenchMaps::SetUpOnce();
  const std::u16string saved =
      RStringUtils::ToUTF16(BenchRoot() + "/maps/Map_" + std::to_string(count) + ".nodl");
  if (!BenchMaps::SaveNodl(BenchMaps::CachedMap(count).editor, saved)) return u"";
  client.SetAppFolderId(u"appT");
  std::u16string error;
  client.ResetPathMaps();
  if (!client.MapAndPollChanges(u"", true, true, error, false)) return u"";
  RFile::CopyFile(saved, client.GetLocalAppFolder() + u"/" + key, true);
  made[count] = key;
  return key;
}

void BM_Upload(benchmark::State& state) {
  RGoogleDriveAPI& client = Client();
  const int count = static_cast<int>(state.range(0));
  const std::u16string key = MapInMirror(client, count);
  if (key.empty()) return state.SkipWithError("no map file");
  const std::u16string local = client.GetLocalAppFolder() + u"/" + key;
  const uint64_t size = RFile::GetFileSize64(local);
  auto upload = [&] {
    client.UploadAsync(key, kSuccess, kFailure, kProgress, kConflict, Receiver());
    return WaitOutcome();
  };
  // Untimed: the drive's heap grows to the file's size once.
  if (!upload()) return state.SkipWithError("the upload failed");
  const auto run = BenchHeapCount::TimedThenCounted(state, "the upload failed", upload);
  if (!run.ok) return;
  state.counters["MB_per_s"] =
      static_cast<double>(size) * static_cast<double>(state.iterations()) / run.wallSeconds / 1e6;
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["heap_peak_MiB"] = static_cast<double>(run.peakAbove) / (1 << 20);
}

void BM_Download(benchmark::State& state) {
  RGoogleDriveAPI& client = Client();
  const int count = static_cast<int>(state.range(0));
  const std::u16string key = MapInMirror(client, count);
  if (key.empty()) return state.SkipWithError("no map file");
  const std::u16string local = client.GetLocalAppFolder() + u"/" + key;
  if (!client.HasPath(key) || client.GetFileId(key).empty()) {
    client.UploadAsync(key, kSuccess, kFailure, kProgress, kConflict, Receiver());
    if (!WaitOutcome()) return state.SkipWithError("the upload failed");
  }
  const uint64_t size = RFile::GetFileSize64(local);
  const std::u16string saved =
      RStringUtils::ToUTF16(BenchRoot() + "/maps/Map_" + std::to_string(count) + ".nodl");
  auto download = [&] {
    client.DownloadAsync(key, kSuccess, kFailure, kProgress, Receiver());
    return WaitOutcome();
  };
  if (!download()) return state.SkipWithError("the download failed");
  const auto run = BenchHeapCount::TimedThenCounted(state, "the download failed", download);
  if (!run.ok) return;
  state.counters["MB_per_s"] =
      static_cast<double>(size) * static_cast<double>(state.iterations()) / run.wallSeconds / 1e6;
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["heap_peak_MiB"] = static_cast<double>(run.peakAbove) / (1 << 20);
  const std::string cmp = "cmp -s '" + RFile::PathToSystem(saved) + "' '" + RFile::PathToSystem(local) + "'";
  const std::string test = "7zz t '" + RFile::PathToSystem(local) + "' >/dev/null 2>&1";
  state.counters["identical"] = std::system(cmp.c_str()) == 0;
  state.counters["archive_ok"] = std::system(test.c_str()) == 0;
}

BENCHMARK(BM_ListFolderTree)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Upload)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Download)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
