// A map replaced by a move that must copy (its folder on another file system
// than the data folder's), with the process killed after every step of the
// replacement: the map's path holds the old or the new whole archive, never
// nothing, and what the kill left beside it is gone after the next start's
// pass. Also the repair of what an older, unsafe replacement left: the old
// file hidden beside a missing path comes back.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RFileJobs.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "platform/PlatformFiles.h"
#include "support/ArchiveFixtures.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using Platform::ReplaceStep;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A stored 7z map of the two parts; `padding` bytes of picture make the
// archive longer than one copy chunk, so that a copy can be cut in its
// middle.
std::string MakeMap(const std::string& folder, const std::string& content, size_t padding) {
  fs::create_directories(folder + "/parts/Images");
  EXPECT_TRUE(TestEnv::WriteBytes(folder + "/parts/Header.xml", "<Header><Map/></Header>"));
  EXPECT_TRUE(TestEnv::WriteBytes(folder + "/parts/Content.xml",
                                  "<Content><Node>" + content + "</Node></Content>"));
  std::string picture(padding, '\0');
  for (size_t i = 0; i < padding; ++i) picture[i] = static_cast<char>((i * 7919u) >> 5);
  EXPECT_TRUE(TestEnv::WriteBytes(folder + "/parts/Images/a.png", picture));
  const std::string archive = folder + "/map.nodl";
  EXPECT_TRUE(ArchiveAddStored({W(folder + "/parts/Header.xml"), W(folder + "/parts/Content.xml"),
                                W(folder + "/parts/Images")},
                               W(archive)));
  fs::remove_all(folder + "/parts");
  return TestEnv::ReadBytes(archive);
}

// 7-Zip's own test where the program is installed, else the in-process one.
bool ArchiveTestsWhole(const std::string& path) {
  const std::string program = ArchiveFixtures::SevenZipProgram();
  if (program.empty()) return ArchiveTest(W(path));
  return TestEnv::RunQuietly({program, "t", path});
}

// A tmpfs of this test's own, mounted in a mount namespace of this process
// so that nothing outside sees it and it ends with the process. Empty, with
// the reason, when this system does not let the test mount.
std::string MountedFileSystem(std::string& reason) {
  static std::string folder;
  static std::string why;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const std::string dir = TestEnv::MakeTempDir("tmpfs");
    if (unshare(CLONE_NEWNS) != 0) {
      why = std::string("no mount namespace of its own: ") + std::strerror(errno);
    } else if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why = std::string("mounts cannot be made private: ") + std::strerror(errno);
    } else if (mount("tarlen-test", dir.c_str(), "tmpfs", 0, "size=32m") != 0) {
      why = std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
    } else {
      folder = dir;
      // Before the temporary HOME it lies in is removed.
      std::atexit([] { umount2(folder.c_str(), MNT_DETACH); });
    }
  }
  reason = why;
  return folder;
}

constexpr int kAnyStep = 100;
std::atomic<int> g_killAt{-1};

void KillAtStep(ReplaceStep step) {
  if (static_cast<int>(step) == g_killAt.load() || g_killAt.load() == kAnyStep) raise(SIGKILL);
}

// The failing platform move that sends the move job to its copy.
bool NoPlatformMove(const std::u16string&, const std::u16string&) { return false; }

enum class Mover { Move, MoveJob };

struct Place {
  const char* name;
  bool mounted;    // on the tmpfs the test mounts
  bool simulated;  // renames from the data folder fail as across file systems
};

struct StepRow {
  ReplaceStep step;
  bool newInPlace;  // the new map holds the path once killed here
};

const StepRow kSteps[] = {
    {ReplaceStep::Copying, false},      {ReplaceStep::Written, false},
    {ReplaceStep::OldKept, false},      {ReplaceStep::Placed, true},
    {ReplaceStep::SourceRemoved, true}, {ReplaceStep::Finished, true},
};

class RFileReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string fixtures = TestEnv::MakeTempDir("maps");
    oldMap = MakeMap(fixtures + "/old", "old", 1000);
    newMap = MakeMap(fixtures + "/new", "new", 600 * 1024);
    ASSERT_FALSE(oldMap.empty());
    ASSERT_GT(newMap.size(), 256u * 1024u);
  }

  // A child moves the source over the map and is killed at the given step
  // (never for -1); its status.
  int RunKilled(const Place& place, Mover mover, const std::string& source,
                const std::string& map, int killAt) {
    const pid_t child = fork();
    if (child == 0) {
      if (place.simulated) Platform::SetSimulatedFileSystem(fs::path(map).parent_path());
      g_killAt.store(killAt);
      Platform::SetReplaceStepHook(&KillAtStep);
      bool moved = false;
      if (mover == Mover::Move) {
        moved = RFile::Move(W(source), W(map), true, true);
      } else {
        SetFilePlatformMove(&NoPlatformMove);
        RFileMoveRequest request;
        request.replace = true;
        request.copyWhenMoveFails = true;
        moved = RFile::MoveFileWithProgress(nullptr, W(source), W(map), request);
      }
      _exit(moved ? 0 : 1);
    }
    int status = 0;
    EXPECT_TRUE(TestEnv::WaitForChild(child, status));
    return status;
  }

  void RunPlace(const Place& place, const std::string& mapsFolder) {
    const std::string data = TestEnv::MakeTempDir("data") + "/.TEMP/Saving";
    const Mover movers[] = {Mover::Move, Mover::MoveJob};
    for (const Mover mover : movers) {
      for (const bool hadMap : {true, false}) {
        for (const StepRow& row : kSteps) {
          // The move job copies with its own progress and flush, and a new
          // map keeps no old one.
          if (mover == Mover::MoveJob &&
              (row.step == ReplaceStep::Copying || row.step == ReplaceStep::Written)) {
            continue;
          }
          if (!hadMap && row.step == ReplaceStep::OldKept) continue;
          SCOPED_TRACE(std::string(place.name) + (mover == Mover::Move ? ", move" : ", move job") +
                       (hadMap ? ", replacing" : ", new map") + ", killed at step " +
                       std::to_string(static_cast<int>(row.step)));
          const std::string folder = mapsFolder + "/" + std::to_string(++m_runs);
          fs::create_directories(folder);
          fs::create_directories(data);
          const std::string map = folder + "/Plans.nodl";
          const std::string source = data + "/Plans.nodl";
          ASSERT_TRUE(TestEnv::WriteBytes(source, newMap));
          if (hadMap) {
            ASSERT_TRUE(TestEnv::WriteBytes(map, oldMap));
          }

          const int status = RunKilled(place, mover, source, map, static_cast<int>(row.step));
          ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
              << "the step was not reached";
          if (row.newInPlace) {
            EXPECT_TRUE(TestEnv::ReadBytes(map) == newMap) << "the new map is not whole";
          } else if (hadMap) {
            EXPECT_TRUE(TestEnv::ReadBytes(map) == oldMap) << "the old map is not whole";
          } else {
            EXPECT_FALSE(fs::exists(map));
          }
          if (fs::exists(map)) {
            EXPECT_TRUE(ArchiveTestsWhole(map));
          }
          // The source goes only after the new map holds the path.
          EXPECT_EQ(fs::exists(source), row.step < ReplaceStep::SourceRemoved);

          // The next start: nothing beside the map.
          RFile::RemoveReplacementLeftovers(W(map));
          const std::set<std::string> expected =
              fs::exists(map) ? std::set<std::string>{"Plans.nodl"} : std::set<std::string>{};
          EXPECT_EQ(Names(folder), expected);
        }
      }
      // Not killed: the whole move, nothing left on either side.
      const std::string folder = mapsFolder + "/" + std::to_string(++m_runs);
      fs::create_directories(folder);
      const std::string map = folder + "/Plans.nodl";
      ASSERT_TRUE(TestEnv::WriteBytes(data + "/Plans.nodl", newMap));
      ASSERT_TRUE(TestEnv::WriteBytes(map, oldMap));
      const int status = RunKilled(place, mover, data + "/Plans.nodl", map, -1);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_TRUE(TestEnv::ReadBytes(map) == newMap);
      EXPECT_EQ(Names(folder), std::set<std::string>{"Plans.nodl"});
      EXPECT_EQ(Names(data), std::set<std::string>{});
    }
  }

  std::string oldMap;
  std::string newMap;
  int m_runs = 0;
};

// The copy path without a second file system: the maps folder counts as
// one for the process that moves.
TEST_F(RFileReplace, AKilledMoveLeavesAWholeMapOnTheSameFileSystemForcedToCopy) {
  RunPlace({"same file system, copy forced", false, true}, TestEnv::MakeTempDir("maps-here"));
}

TEST_F(RFileReplace, AKilledMoveLeavesAWholeMapOnAnotherFileSystem) {
  std::string reason;
  const std::string mounted = MountedFileSystem(reason);
  if (mounted.empty()) GTEST_SKIP() << reason;
  struct stat a {}, b {};
  ASSERT_EQ(stat(mounted.c_str(), &a), 0);
  ASSERT_EQ(stat(TestEnv::Home().c_str(), &b), 0);
  ASSERT_NE(a.st_dev, b.st_dev);
  RunPlace({"tmpfs", true, false}, mounted);
}

// On one file system the move is one rename: no step of the copy is taken.
TEST_F(RFileReplace, OnTheSameFileSystemTheMoveIsOneRename) {
  const std::string data = TestEnv::MakeTempDir("data");
  const std::string folder = TestEnv::MakeTempDir("maps-same");
  ASSERT_TRUE(TestEnv::WriteBytes(data + "/Plans.nodl", newMap));
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Plans.nodl", oldMap));
  const int status = RunKilled({"same file system", false, false}, Mover::Move,
                               data + "/Plans.nodl", folder + "/Plans.nodl", kAnyStep);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(TestEnv::ReadBytes(folder + "/Plans.nodl") == newMap);
  EXPECT_EQ(Names(folder), std::set<std::string>{"Plans.nodl"});
}

// What an older replacement left when killed between hiding the old map and
// renaming the new one over its path, and other states of the folder.
TEST_F(RFileReplace, TheOldMapHiddenBesideAMissingPathComesBack) {
  const std::string dead = std::to_string(TestEnv::DeadPid());
  const std::string live = std::to_string(getpid());
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    std::string mapAfter;                                    // "" when missing
    std::set<std::string> left;
  };
  const std::string aside = ".tarlen-replaced-" + dead + "-1";
  const std::string partial = ".tarlen-" + dead + "-2.tmp";
  const std::vector<Row> rows = {
      {"the map hidden beside a partial copy",
       {{aside, oldMap}, {partial, newMap.substr(0, 4096)}},
       oldMap,
       {"Plans.nodl"}},
      {"the map in place, its old copy beside it",
       {{"Plans.nodl", newMap}, {aside, oldMap}},
       newMap,
       {"Plans.nodl"}},
      {"a live writer's files stay",
       {{"Plans.nodl", oldMap},
        {".tarlen-replaced-" + live + "-1", oldMap},
        {".tarlen-" + live + "-2.tmp", "partial"}},
       oldMap,
       {"Plans.nodl", ".tarlen-replaced-" + live + "-1", ".tarlen-" + live + "-2.tmp"}},
      {"two hidden files: the newer comes back, the other stays",
       {{".tarlen-replaced-" + dead + "-7", "older"}, {aside, oldMap}},
       oldMap,
       {"Plans.nodl", ".tarlen-replaced-" + dead + "-7"}},
      {"names not of that form stay",
       {{"Plans.nodl", oldMap},
        {".tarlen-replaced-" + dead + "-1.bak", "x"},
        {".tarlen-replaced-0" + dead + "-1", "x"}},
       oldMap,
       {"Plans.nodl", ".tarlen-replaced-" + dead + "-1.bak", ".tarlen-replaced-0" + dead + "-1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = TestEnv::MakeTempDir("leftovers");
    int64_t second = 1000000000;
    for (const auto& [name, content] : row.files) {
      ASSERT_TRUE(TestEnv::WriteBytes(folder + "/" + name, content));
      struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(second++), 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + name).c_str(), times, 0), 0);
    }
    RFile::RemoveReplacementLeftovers(W(folder + "/Plans.nodl"));
    EXPECT_EQ(Names(folder), row.left);
    EXPECT_TRUE(TestEnv::ReadBytes(folder + "/Plans.nodl") == row.mapAfter);
  }

  // Through a link: the file it names comes back, and the link names it.
  const std::string target = TestEnv::MakeTempDir("linked");
  const std::string links = TestEnv::MakeTempDir("links");
  ASSERT_TRUE(TestEnv::WriteBytes(target + "/" + aside, oldMap));
  fs::create_symlink(target + "/Plans.nodl", links + "/Plans.nodl");
  RFile::RemoveReplacementLeftovers(W(links + "/Plans.nodl"));
  EXPECT_EQ(Names(target), std::set<std::string>{"Plans.nodl"});
  EXPECT_TRUE(TestEnv::ReadBytes(links + "/Plans.nodl") == oldMap);
}

}  // namespace
