// The Dropbox client's transfers over loopback: the upload (session start,
// appends in pieces, finish, content hash check) and the download (ranged,
// content hash check, move into place) of the generated 1,000-, 10,000-
// and 50,000-node maps' files, and the content hash of the 50,000-node
// file alone. Goals: upload >= 50 MB/s, download >= 100 MB/s, heap growth
// during a transfer < 16 MiB whatever the size. The drive (FakeDropbox)
// runs in a child process forked before any thread starts, so the heap
// counted is the client's. Each download starts with the mirror copy
// deleted; after the last one the file is compared with the one saved
// ("identical"), tested as a 7z archive ("archive_ok"), and its content
// hash is compared with one made by coreutils ("hash_matches_coreutils").
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "BenchCloudOutcome.h"
#include "BenchHeapCount.h"
#include "BenchMaps.h"
#include "cloud/RDropBoxAPI.h"
#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"
#include "support/FakeDropbox.h"

namespace {

using namespace BenchCloudOutcome;

std::string BenchRoot() {
  static const std::string* root = [] {
    auto* path = new std::string("/tmp/bench_cloud_transfer_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", (*path + "/data").c_str(), 1);
    RFile::CreateFolderTree(RStringUtils::ToUTF16(*path + "/maps"));
    return path;
  }();
  return *root;
}

// The drive in a child; answers its port.
std::string DrivePort() {
  static const std::string* port = [] {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      auto* fake = new FakeDropbox;
      fake->server.SetRecordedBodyLimit(0);
      fake->AddAppFolder();
      const std::string text = std::to_string(fake->server.Port()) + "\n";
      if (write(fds[1], text.data(), text.size()) < 0) _exit(1);
      close(fds[1]);
      while (true) pause();
    }
    close(fds[1]);
    char text[32] = {};
    if (read(fds[0], text, sizeof text - 1) <= 0) std::exit(1);
    close(fds[0]);
    static pid_t s_child = child;
    std::atexit([] {
      kill(s_child, SIGKILL);
      waitpid(s_child, nullptr, 0);
      std::filesystem::remove_all(BenchRoot());
    });
    return new std::string(std::to_string(std::atoi(text)));
  }();
  return *port;
}

RDropBoxAPI& Client() {
  static RDropBoxAPI* client = [] {
    BenchRoot();
    const std::u16string base = RStringUtils::ToUTF16("http://127.0.0.1:" + DrivePort());
    Platform::SetLoopbackOnly(true);
    InstallHooks();
    RDropBoxAPI::SetEndpoints(base + u"/2/", base + u"/c/", base + u"/authorize",
                              base + u"/token");
    auto* made = new RDropBoxAPI();
    ROAuth2Settings settings = made->GetOAuth2Settings();
    settings.bearerAuth = true;
    settings.accessToken = u"access";
    settings.refreshToken = u"refresh";
    made->SetOAuth2Settings(settings);
    RFile::CreateFolderTree(made->GetLocalAppFolder());
    std::u16string error;
    if (!made->SetUpAppFolder(error)) {
      fprintf(stderr, "app folder: %s\n", RStringUtils::ToUTF8(error).c_str());
      std::exit(1);
    }
    return made;
  }();
  return *client;
}

std::u16string SavedMap(int count) {
  return RStringUtils::ToUTF16(BenchRoot() + "/maps/Map_" + std::to_string(count) + ".nodl");
}

// The generated map's file in the mirror; its mirror path.
std::u16string MapInMirror(RDropBoxAPI& client, int count) {
  static std::map<int, std::u16string> made;
  if (made.count(count)) return made[count];
  BenchMaps::SetUpOnce();
  if (!BenchMaps::SaveNodl(BenchMaps::CachedMap(count).editor, SavedMap(count))) return u"";
  const std::u16string key = u"Map" + RStringUtils::Int64ToString(count) + u".nodl";
  RFile::CopyFile(SavedMap(count), client.GetLocalAppFolder() + u"/" + key, true);
  made[count] = key;
  return key;
}

void BM_Upload(benchmark::State& state) {
  RDropBoxAPI& client = Client();
  const int count = static_cast<int>(state.range(0));
  const std::u16string key = MapInMirror(client, count);
  if (key.empty()) return state.SkipWithError("no map file");
  const uint64_t size = RFile::GetFileSize64(client.GetLocalAppFolder() + u"/" + key);
  const auto run = BenchHeapCount::TimedThenCounted(state, "the upload failed", [&] {
    client.UploadAsync(key, kSuccess, kFailure, kProgress, kConflict, Receiver());
    return WaitOutcome();
  });
  if (!run.ok) return;
  ReportTransfer(state, run, size);
}

// Dropbox's content hash made by coreutils: the file split into 4 MiB
// blocks, each block's SHA-256, the digests' bytes hashed once more.
std::string CoreutilsContentHash(const std::u16string& file) {
  const std::string folder = BenchRoot() + "/blocks";
  const std::string command =
      "rm -rf '" + folder + "' && mkdir -p '" + folder + "' && cd '" + folder +
      "' && split -b 4194304 -a 4 '" + RFile::PathToSystem(file) +
      "' block. && for b in block.*; do sha256sum \"$b\" | cut -c1-64; done | tr -d '\\n' | "
      "tr a-f A-F | basenc --base16 -d | sha256sum | cut -c1-64";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char text[128] = {};
  const size_t n = fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  std::string hash(text, n);
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == ' ')) hash.pop_back();
  return hash;
}

void BM_Download(benchmark::State& state) {
  RDropBoxAPI& client = Client();
  const int count = static_cast<int>(state.range(0));
  const std::u16string key = MapInMirror(client, count);
  if (key.empty()) return state.SkipWithError("no map file");
  const std::u16string local = client.GetLocalAppFolder() + u"/" + key;
  if (client.GetFileId(key).empty()) {
    client.UploadAsync(key, kSuccess, kFailure, kProgress, kConflict, Receiver());
    if (!WaitOutcome()) return state.SkipWithError("the upload failed");
  }
  const uint64_t size = RFile::GetFileSize64(SavedMap(count));
  const auto run = BenchHeapCount::TimedThenCounted(
      state, "the download failed", [&] { RFile::DeleteFile(local); },
      [&] {
        client.DownloadAsync(key, kSuccess, kFailure, kProgress, Receiver());
        return WaitOutcome();
      },
      [] {});
  if (!run.ok) return;
  ReportTransfer(state, run, size);
  const std::string cmp =
      "cmp -s '" + RFile::PathToSystem(SavedMap(count)) + "' '" + RFile::PathToSystem(local) + "'";
  const std::string test = "7zz t '" + RFile::PathToSystem(local) + "' >/dev/null 2>&1";
  state.counters["identical"] = std::system(cmp.c_str()) == 0;
  state.counters["archive_ok"] = std::system(test.c_str()) == 0;
  std::u16string error;
  const std::string ours = RCrypt::DropboxContentHash(local);
  state.counters["hash_matches_coreutils"] =
      !ours.empty() && ours == CoreutilsContentHash(local) &&
      RStringUtils::ToUTF16(ours) == client.GetContentHash(key, error);
}

void BM_ContentHash(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::u16string key = MapInMirror(Client(), count);
  if (key.empty()) return state.SkipWithError("no map file");
  const std::u16string file = SavedMap(count);
  const uint64_t size = RFile::GetFileSize64(file);
  const auto run = BenchHeapCount::TimedThenCounted(
      state, "no hash", [&] { return !RCrypt::DropboxContentHash(file).empty(); });
  if (!run.ok) return;
  ReportTransfer(state, run, size);
}

BENCHMARK(BM_Upload)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Download)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContentHash)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
