// The save job: what a saved map holds and how 7-Zip reads it, the cache
// folder it leaves (timed copies, backup, preview), and every failure
// leaving the previous file exactly as it was. Jobs are kept by a
// recording job starter and run on the test's thread.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stb/stb_image.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RPanelSnapshots.h"
#include "render/RBitmap.h"
#include "support/TestEnv.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/document/RVevoMapXml.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

const std::u16string kFailureText =
    std::u16string(u"Error occurred while saving. Please contact support at ") +
    RWeb::kSupportAddress + u" to report and get help with this.";

// An editor whose part writer can be made to write a Header that does not
// read back, and that counts the writes.
class SaveTestEditor : public RGUIVevoMapEditor {
 public:
  SaveTestEditor() : RGUIVevoMapEditor(nullptr, false, true) {}
  bool AutoSaveContent(RProcessInterface::Key job, bool timed, const std::u16string& folder,
                       bool skipMedia) override {
    ++partWrites;
    const bool ok = RGUIVevoMapEditor::AutoSaveContent(job, timed, folder, skipMedia);
    if (damageHeader) TestEnv::WriteBytes(N(folder + u"/Header.xml"), "<Header/>");
    return ok;
  }
  int partWrites = 0;
  bool damageHeader = false;
};

// Writes a file, making its missing folders.
bool Put(const std::string& path, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  return TestEnv::WriteBytes(path, bytes);
}

// Files below a folder (relative name -> bytes), links as "-> target".
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) {
      files[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      files[name] = TestEnv::ReadBytes(it->path().string());
    } else {
      files[name + "/"] = "";
    }
  }
  return files;
}

// Runs a program, its standard output returned in `out`; true for exit
// code 0. Only a failure reaches the wait's bound.
bool RunProgram(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  std::string text;
  const bool ended = TestEnv::ReadPipeToEnd(fds[0], text);
  close(fds[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sleep of the preview wait, counted instead of slept; at `finishAt`
// ms the canvas's render job finishes with a picture of 512 x 300.
struct FakeSleep {
  static inline int64_t slept = 0;
  static inline int64_t finishAt = -1;
  static inline RGUIPanel* canvas = nullptr;
  static void Sleep(int64_t ms) {
    slept += ms;
    if (slept != finishAt || !canvas) return;
    RMutexLock lock(GetAppLock());
    // The job ends as the export's last step ends it: released, its
    // picture left with the panel.
    canvas->ReleaseSnapshotJob();
    const int w = 512, h = 300;
    auto* pixels = static_cast<uint8_t*>(malloc(size_t{w} * h * 4));
    for (int i = 0; i < w * h; ++i) {
      pixels[4 * i] = 200;
      pixels[4 * i + 1] = 40;
      pixels[4 * i + 2] = 40;
      pixels[4 * i + 3] = 255;
    }
    auto* bitmap = new RImg::RBitmap();
    bitmap->SetData(pixels, w, h, 3, u"render", false);
    SetRenderJobResult(canvas, bitmap);
  }
};

bool FailingArchiveCheck(const std::u16string&) { return false; }

class MapSaveJobTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    KeepStartedJobs();
    dir = TestEnv::MakeTempDir("save");
    map = new SaveTestEditor();
    root->AddChild(map);
    RGUIVevoMapNode* top = map->CreateNode(u"Plan", 10, 10, false);
    for (int i = 0; i < 5; ++i)
      map->AddNode(top, new RGUIVevoMapNode(true), true, false, -1);
  }
  void TearDown() override {
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    RDevice::SetSleepFunction(nullptr);
    RTime::SetNowFunction(nullptr);
    SetSaveArchiveCheck(nullptr);
    MapTest::TearDown();
  }

  // Saves the map (modified, last at `from`) to `target`; the job's end.
  std::pair<int32_t, std::u16string> Save(const std::string& target,
                                          const std::string& from = "") {
    map->SetDocumentPath(W(from.empty() ? target : from));
    map->SetModified(true);
    EXPECT_TRUE(map->StartSave(W(target), false, 0, 0));
    const auto ends = RunKeptJobs();
    EXPECT_EQ(ends.size(), 1u);
    return ends.empty() ? std::make_pair(-1, std::u16string()) : ends[0];
  }
  std::string Cache(const std::string& target) { return N(GetDocumentCacheFolder(W(target))); }

  std::string dir;
  SaveTestEditor* map = nullptr;
};

}  // namespace

TEST_F(MapSaveJobTest, ASavedMapHoldsItsPartsStoredAtTheRootAndTheCacheItsTimedCopies) {
  RTime::SetNowFunction([] { return int64_t{1700000123}; });
  const std::string target = dir + "/Plan.nodl";
  const std::string cache = Cache(target);
  // Media and an older preview that the cache folder already holds.
  ASSERT_TRUE(RFile::CreateFolderTree(W(cache + "/Images")));
  ASSERT_TRUE(Put(cache + "/Audio/a.mp3", "audio"));
  ASSERT_TRUE(Put(cache + "/Video/v.mp4", "video"));
  ASSERT_TRUE(Put(cache + "/Preview.jpg", "older preview"));

  const auto end = Save(target);
  ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  EXPECT_FALSE(map->IsSaving());
  EXPECT_FALSE(map->IsModified());
  EXPECT_TRUE(map->IsAutoSavePending());
  EXPECT_EQ(map->GetLastSavedPath(), W(target));
  ASSERT_TRUE(ArchiveIsSevenZip(W(target)));

  const std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(W(target), W(out)));
  const auto saved = Tree(out);
  std::set<std::string> names;
  for (const auto& [name, bytes] : saved) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"Audio/", "Audio/a.mp3", "Content.xml", "Header.xml",
                                          "Images/", "Preview.jpg", "Signature.txt", "Video/",
                                          "Video/v.mp4"}));
  EXPECT_EQ(saved.at("Signature.txt"),
            "<Sig app=\"Tarlen\" company=\"Larkspinel\" version=\"2.90\" platform=\"" +
                N(RDevice::GetPlatformName()) +
                "\" website=\"https://www.larkspinel.com\"/>");
  EXPECT_EQ(saved.at("Preview.jpg"), "older preview");

  // The plain parts became the timed copies of this second.
  const auto kept = Tree(cache);
  EXPECT_EQ(kept.count("Header.xml") + kept.count("Content.xml"), 0u);
  ASSERT_EQ(kept.count("Header_1700000123.xml"), 1u);
  EXPECT_EQ(kept.at("Header_1700000123.xml"), saved.at("Header.xml"));
  EXPECT_EQ(kept.at("Content_1700000123.xml"), saved.at("Content.xml"));
  // The folder names its map, so that a reopen after a crash finds it.
  EXPECT_EQ(N(ReadCachePathFile(W(cache))), target);
  // Nothing was left beside the target.
  EXPECT_EQ(Tree(dir).size(), 1u);
}

// The parts must read back before anything is archived, the archive must
// pass its test, and the target must take a new file: any failure ends the
// job with the failure text and the previous file as it was.
TEST_F(MapSaveJobTest, EveryFailureReportsTheTextAndLeavesThePreviousFileAsItWas) {
  struct Row {
    const char* name;
    std::function<void(const std::string& target)> prepare;
    int partWrites;  // -1: not counted
  };
  const Row rows[] = {
      {"a Header that does not read back", [&](const std::string&) { map->damageHeader = true; },
       3},
      {"a failing archive test",
       [&](const std::string&) { SetSaveArchiveCheck(&FailingArchiveCheck); }, 1},
      {"a read-only target", [&](const std::string& target) { chmod(target.c_str(), 0444); }, 1},
      {"a link to a read-only map",
       [&](const std::string& target) {
         const std::string real = target + ".real";
         fs::rename(target, real);
         chmod(real.c_str(), 0444);
         fs::create_symlink(fs::path(real).filename(), target);
       },
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = TestEnv::MakeTempDir("failing");
    const std::string target = folder + "/Plan.nodl";
    ASSERT_TRUE(Put(target, "the previous map"));
    row.prepare(target);
    const auto before = Tree(folder);
    map->partWrites = 0;

    const auto end = Save(target);
    EXPECT_EQ(end.first, RProcessInterface::kFailed);
    EXPECT_EQ(end.second, kFailureText);
    EXPECT_EQ(Tree(folder), before);
    EXPECT_EQ(map->partWrites, row.partWrites);
    EXPECT_FALSE(map->IsSaving());
    EXPECT_TRUE(map->IsModified());
    map->damageHeader = false;
    SetSaveArchiveCheck(nullptr);
  }
}

// A write that fails half-way (a file-size limit standing in for a full
// disk), in a child process that saves with the limit set.
TEST_F(MapSaveJobTest, AFailingWriteLeavesThePreviousFileAsItWas) {
  RGUIVevoMapNode* top = map->CreateNode(u"More", 10, 400, false);
  for (int i = 0; i < 200; ++i) map->AddNode(top, new RGUIVevoMapNode(true), true, false, -1);
  const std::string target = dir + "/Plan.nodl";
  ASSERT_TRUE(Put(target, "the previous map"));
  const auto before = Tree(dir);
  auto saveWithLimit = [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto end = Save(target);
    _exit(end.first == RProcessInterface::kFailed && end.second == kFailureText ? 0 : 1);
  };
  EXPECT_EXIT(saveWithLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Tree(dir), before);
}

// What a user can mend is said before the general text: a folder that
// takes no file, a disk without room. Each case runs in a child with a
// small tmpfs of its own (in its own mount namespace), remounted read-only
// or filled; skipped, with the reason, where the system lets no test mount.
TEST_F(MapSaveJobTest, AReadOnlyFolderAndAFullDiskSaySoFirst) {
  struct Row {
    const char* name;
    bool readOnly;
    std::u16string reason;
  };
  const Row rows[] = {
      {"a read-only folder", true, u"The folder cannot be written."},
      {"a full disk", false, u"The disk is full."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string small = TestEnv::MakeTempDir("small");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      const auto finish = [&](int code, const std::string& text) {
        (void)!write(fds[1], text.data(), text.size());
        _exit(code);
      };
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tarlen-test", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
        finish(77, std::string("no tmpfs of the test's own: ") + std::strerror(errno));
      }
      const std::string target = small + "/Plan.nodl";
      if (!Put(target, "the previous map")) finish(1, "no previous map");
      if (row.readOnly) {
        if (mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
          finish(1, std::string("no read-only remount: ") + std::strerror(errno));
      } else {
        const int fd = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
      }
      const auto end = Save(target);
      const std::u16string expected = row.reason + u"\n" + kFailureText;
      const bool kept = TestEnv::ReadBytes(target) == "the previous map";
      finish(end.first == RProcessInterface::kFailed && end.second == expected && kept ? 0 : 1,
             N(end.second) + (kept ? "" : " (the previous map is gone)"));
    }
    close(fds[1]);
    std::string said;
    TestEnv::ReadPipeToEnd(fds[0], said);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  }
}

TEST_F(MapSaveJobTest, ALinkedTargetIsSavedThroughTheLink) {
  const std::string real = dir + "/maps/Real.nodl";
  ASSERT_TRUE(Put(real, "the previous map"));
  chmod(real.c_str(), 0600);
  const std::string link = dir + "/Link.nodl";
  fs::create_symlink("maps/Real.nodl", link);

  const auto end = Save(link);
  ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "maps/Real.nodl");
  EXPECT_TRUE(ArchiveIsSevenZip(W(real)));
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Tree(dir + "/maps").size(), 1u);
}

// The write test never opens a file of the user's: a "test.txt" beside the
// map keeps its bytes, and no probe is left behind.
TEST_F(MapSaveJobTest, TheWriteTestLeavesTheUsersFilesAlone) {
  ASSERT_TRUE(Put(dir + "/test.txt", "my notes"));
  const auto end = Save(dir + "/Plan.nodl");
  ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  const auto files = Tree(dir);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("test.txt"), "my notes");
  EXPECT_EQ(files.count("Plan.nodl"), 1u);
}

TEST_F(MapSaveJobTest, TwoSavesInOneSecondKeepTheNewerTimedCopy) {
  RTime::SetNowFunction([] { return int64_t{1700000200}; });
  const std::string target = dir + "/Plan.nodl";
  ASSERT_EQ(Save(target).first, RProcessInterface::kFinished);
  map->CreateNode(u"Second root", 400, 10, false);
  const auto end = Save(target);
  ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  const auto kept = Tree(Cache(target));
  EXPECT_EQ(kept.count("Content.xml"), 0u);
  const std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(W(target), W(out)));
  EXPECT_EQ(kept.at("Content_1700000200.xml"), TestEnv::ReadBytes(out + "/Content.xml"));
  EXPECT_NE(kept.at("Content_1700000200.xml").find("Second root"), std::string::npos);
}

// The backup takes only what changed since the last save: a file it holds
// in the same version stays the very file it was, timed copies are never
// copied again, and changed or new files are.
TEST_F(MapSaveJobTest, TheBackupCopiesOnlyChangedFiles) {
  int64_t now = 1700000300;
  static int64_t* clock = nullptr;
  clock = &now;
  RTime::SetNowFunction([] { return *clock; });
  const std::string target = dir + "/Plan.nodl";
  const std::string cache = Cache(target);
  ASSERT_TRUE(Put(cache + "/Video/same.mp4", "same"));
  ASSERT_TRUE(Put(cache + "/Video/changed.mp4", "first"));
  ASSERT_EQ(Save(target).first, RProcessInterface::kFinished);
  const std::string backup = N(RFile::GetArchiveFolder()) + "/" + fs::path(cache).filename().string();
  auto inode = [&](const std::string& name) {
    struct stat info {};
    stat((backup + "/" + name).c_str(), &info);
    return info.st_ino;
  };
  ASSERT_EQ(TestEnv::ReadBytes(backup + "/Video/changed.mp4"), "first");
  const auto sameBefore = inode("Video/same.mp4");
  const auto timedBefore = inode("Header_1700000300.xml");
  ASSERT_NE(timedBefore, 0u);

  ASSERT_TRUE(Put(cache + "/Video/changed.mp4", "second"));
  ASSERT_TRUE(Put(cache + "/Video/new.mp4", "new"));
  now += 5;
  ASSERT_EQ(Save(target).first, RProcessInterface::kFinished);
  EXPECT_EQ(inode("Video/same.mp4"), sameBefore);
  EXPECT_EQ(inode("Header_1700000300.xml"), timedBefore);
  EXPECT_EQ(TestEnv::ReadBytes(backup + "/Video/changed.mp4"), "second");
  EXPECT_EQ(TestEnv::ReadBytes(backup + "/Video/new.mp4"), "new");
  EXPECT_EQ(TestEnv::ReadBytes(backup + "/Header_1700000305.xml"),
            TestEnv::ReadBytes(cache + "/Header_1700000305.xml"));
}

TEST_F(MapSaveJobTest, SavingUnderANewNameRemovesTheOldCacheFolder) {
  const std::string old = dir + "/Old.nodl";
  ASSERT_EQ(Save(old).first, RProcessInterface::kFinished);
  ASSERT_TRUE(fs::is_directory(Cache(old)));
  const std::string renamed = dir + "/New.nodl";
  const auto end = Save(renamed, old);
  ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  EXPECT_FALSE(fs::exists(Cache(old)));
  EXPECT_TRUE(fs::is_directory(Cache(renamed)));
  EXPECT_TRUE(ArchiveIsSevenZip(W(old)));
  EXPECT_TRUE(ArchiveIsSevenZip(W(renamed)));
}

// An older program killed in its save hid the previous map beside the
// target, next to a partial copy: the next save takes the map's place and
// leaves nothing beside it.
TEST_F(MapSaveJobTest, ASaveClearsWhatAKilledSaveLeftBesideTheTarget) {
  const std::string target = dir + "/Plan.nodl";
  const std::string dead = std::to_string(TestEnv::DeadPid());
  ASSERT_TRUE(Put(dir + "/.tarlen-replaced-" + dead + "-1", "the previous map"));
  ASSERT_TRUE(Put(dir + "/.tarlen-" + dead + "-2.tmp", "part of the map"));
  const auto end = Save(target);
  ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  EXPECT_TRUE(ArchiveTest(W(target)));
  EXPECT_EQ(Tree(dir).size(), 1u);
}

// The work folder lies in the data folder; a target on another file system
// takes the archive by a copy.
TEST_F(MapSaveJobTest, ATargetOnAnotherFileSystemTakesTheMap) {
  struct stat data {}, other {};
  const std::string shm = "/dev/shm";
  if (stat(N(RFile::GetAppDataFolder()).c_str(), &data) != 0 &&
      !RFile::CreateFolderTree(RFile::GetAppDataFolder())) {
    GTEST_FAIL() << "no data folder";
  }
  stat(N(RFile::GetAppDataFolder()).c_str(), &data);
  if (stat(shm.c_str(), &other) != 0 || other.st_dev == data.st_dev ||
      access(shm.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system at " << shm;
  }
  const std::string folder = shm + "/tarlen-save-" + std::to_string(getpid());
  fs::create_directories(folder);
  const std::string target = folder + "/Plan.nodl";
  ASSERT_TRUE(Put(target, "the previous map"));
  const auto end = Save(target);
  EXPECT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
  EXPECT_TRUE(ArchiveTest(W(target)));
  EXPECT_EQ(Tree(folder).size(), 1u);
  fs::remove_all(folder);
}

// The preview waits for the canvas's render job (the pauses come from the
// device's sleep) and takes its picture, scaled to 256 on the longer side;
// a render not finished within 10,000 ms keeps the older preview. A job
// that the pump has not stepped yet is waited for too; given up before its
// first step it is dropped, so it never draws the canvas later.
TEST_F(MapSaveJobTest, ThePreviewWaitsForTheRenderUpToTenSeconds) {
  struct Row {
    const char* name;
    bool stepped;  // the job's running flag when the save begins
    int64_t finishAt;  // -1: never
    int64_t slept;
    int width, height;  // 0: the older preview kept
    bool jobAfter;  // the canvas still has the job after the save
  };
  const Row rows[] = {
      {"finished after one second", true, 1000, 1000, 256, 150, false},
      {"not stepped yet, finished after one second", false, 1000, 1000, 256, 150, false},
      {"never finished", true, -1, 10000, 0, 0, true},
      {"never stepped", false, -1, 10000, 0, 0, false},
  };
  RDevice::SetSleepFunction(&FakeSleep::Sleep);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string target = TestEnv::MakeTempDir("preview") + "/Plan.nodl";
    const std::string cache = Cache(target);
    ASSERT_TRUE(Put(cache + "/Preview.jpg", "older preview"));
    RGUIPanel* canvas = map->GetCanvas();
    canvas->StartRenderJob(1, 0, 0, nullptr, 0, 0, 0, nullptr, 0);
    canvas->GetRenderJob()->bRunning = row.stepped;
    FakeSleep::slept = 0;
    FakeSleep::finishAt = row.finishAt;
    FakeSleep::canvas = canvas;

    const auto end = Save(target);
    ASSERT_EQ(end.first, RProcessInterface::kFinished) << N(end.second);
    // The backup's pause is counted too.
    EXPECT_EQ(FakeSleep::slept - 50, row.slept);
    const std::string preview = TestEnv::ReadBytes(cache + "/Preview.jpg");
    const std::string out = TestEnv::MakeTempDir("out");
    ASSERT_TRUE(ArchiveExtract(W(target), W(out)));
    EXPECT_EQ(TestEnv::ReadBytes(out + "/Preview.jpg"), preview);
    if (row.width == 0) {
      EXPECT_EQ(preview, "older preview");
    } else {
      int w = 0, h = 0, channels = 0;
      ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(preview.data()),
                                        static_cast<int>(preview.size()), &w, &h, &channels));
      EXPECT_EQ(w, row.width);
      EXPECT_EQ(h, row.height);
    }
    EXPECT_EQ(canvas->HasRenderJob(), row.jobAfter);
    canvas->ReleaseSnapshotJob();
  }
}

// Debian's 7-Zip reads what the job writes: every file stored ("Copy"),
// the archive passes its test, and it extracts to the cache folder's bytes.
TEST_F(MapSaveJobTest, SevenZipListsTestsAndExtractsASavedMap) {
  const std::string program = "/usr/bin/7zz";
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "7zz is not installed";
  RTime::SetNowFunction([] { return int64_t{1700000400}; });
  const std::string target = dir + "/Plan.nodl";
  const std::string cache = Cache(target);
  // Media the save keeps as they are (a picture no view names would go).
  ASSERT_TRUE(Put(cache + "/Video/a.mp4", std::string(5000, 'v')));
  ASSERT_TRUE(Put(cache + "/Audio/b.mp3", std::string(7000, 'a')));
  ASSERT_EQ(Save(target).first, RProcessInterface::kFinished);

  std::string listing;
  ASSERT_TRUE(RunProgram({program, "l", "-slt", target}, &listing)) << listing;
  int files = 0, stored = 0;
  size_t at = 0;
  while ((at = listing.find("\nPath = ", at)) != std::string::npos) {
    const size_t next = listing.find("\nPath = ", at + 1);
    const std::string block = listing.substr(at, next - at);
    at = next == std::string::npos ? listing.size() : next;
    if (block.find("\nAttributes = D") != std::string::npos) continue;  // a folder
    if (block.find("\nSize = ") == std::string::npos) continue;  // the archive's own block
    ++files;
    if (block.find("\nMethod = Copy") != std::string::npos) ++stored;
  }
  EXPECT_GE(files, 5);
  EXPECT_EQ(stored, files) << listing;
  EXPECT_TRUE(RunProgram({program, "t", target}));

  const std::string out = TestEnv::MakeTempDir("7zz");
  ASSERT_TRUE(RunProgram({program, "x", "-o" + out, target}));
  auto expected = Tree(cache);
  expected["Header.xml"] = expected.at("Header_1700000400.xml");
  expected["Content.xml"] = expected.at("Content_1700000400.xml");
  for (const char* name : {"Header_1700000400.xml", "Content_1700000400.xml", "path.txt"}) {
    expected.erase(name);
  }
  EXPECT_EQ(Tree(out), expected);
}
