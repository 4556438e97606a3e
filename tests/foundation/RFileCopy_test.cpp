// The background copy and move: folder trees and single files through the
// job bodies, with a fake shell that records posts and notes and keeps the
// started jobs for the test to run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RFileJobs.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "support/FakeShell.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
}

// Every regular file and link below the folder, relative path -> content.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  if (!fs::is_directory(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      tree[rel] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[rel + "/"] = "";
    } else {
      tree[rel] = TestEnv::ReadBytes(entry.path().string());
    }
  }
  return tree;
}

bool HasLeftovers(const std::string& folder) {
  if (!fs::is_directory(folder)) return false;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".tarlen-", 0) == 0) return true;
  }
  return false;
}

class RFileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeShell::Install();
    dir = TestEnv::MakeTempDir("copy");
    receiver = FakeShell::Receiver();
  }
  void TearDown() override {
    FakeShell::Uninstall();
    SetFilePlatformMove(nullptr);
  }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const auto& post : FakeShell::Posts()) ids.push_back(post.id);
    return ids;
  }
  std::string dir;
  RInput* receiver = nullptr;
};

TEST_F(RFileCopyTest, FolderCopiesReportTheirEndWithBothPaths) {
  struct Case {
    const char* name;
    bool overwrite;
    bool targetExists;
    int32_t state;
    int32_t id;
    std::vector<std::u16string> notes;
  };
  const std::vector<Case> cases = {
      {"empty", false, false, RProcessInterface::kFinished, 1, {}},
      {"exists", false, true, RProcessInterface::kFailed, 3, {u"<exists>"}},
      {"overwrite", true, true, RProcessInterface::kFinished, 1, {}},
  };
  for (const Case& c : cases) {
    FakeShell::Uninstall();
    FakeShell::Install();
    receiver = FakeShell::Receiver();
    const std::string source = dir + "/" + c.name + "-src";
    const std::string target = dir + "/" + c.name + "-dst";
    fs::create_directories(source);
    if (c.targetExists) {
      Write(target + "/kept.txt", "kept");
    }
    ASSERT_TRUE(RFile::StartCopy(W(source), W(target), c.overwrite, true, 1, 2, 3, receiver));
    ASSERT_EQ(FakeShell::JobCount(), 1u);
    EXPECT_EQ(FakeShell::RunJobs(), (std::vector<int32_t>{c.state})) << c.name;
    const auto posts = FakeShell::Posts();
    ASSERT_EQ(posts.size(), 1u) << c.name;
    EXPECT_EQ(posts[0].id, c.id) << c.name;
    EXPECT_EQ(posts[0].text, W(source));
    EXPECT_EQ(posts[0].text2, W(target));
    EXPECT_TRUE(fs::is_directory(target)) << c.name;
    if (c.notes.empty()) {
      EXPECT_TRUE(FakeShell::Notes().empty()) << c.name;
    } else {
      EXPECT_EQ(FakeShell::Notes(),
                (std::vector<std::u16string>{u"Copy failed. The folder already exists: " +
                                             W(target)}));
      EXPECT_EQ(Tree(target), (std::map<std::string, std::string>{{"kept.txt", "kept"}}));
    }
  }
}

TEST_F(RFileCopyTest, ATreeArrivesWholeWithRawNamesLinksAndReadOnlyTargetsReplaced) {
  const std::string source = dir + "/src";
  const std::string target = dir + "/dst";
  Write(source + "/a%20b.txt", "percent");
  Write(source + "/zero.bin", "");
  Write(source + "/sub/deeper/c.txt", std::string(10000, 'c'));  // over two chunks
  Write(source + "/same.txt", "new");
  fs::create_symlink("sub", source + "/link-to-sub");
  // The target already holds a real 'a b.txt' and a read-only 'same.txt'.
  Write(target + "/a b.txt", "a real file");
  Write(target + "/same.txt", "old");
  chmod((target + "/same.txt").c_str(), 0444);
  EXPECT_TRUE(RFile::CopyFolder(W(source), W(target), true, false));
  auto expected = Tree(source);
  expected["a b.txt"] = "a real file";  // never decoded onto it
  EXPECT_EQ(Tree(target), expected);
  EXPECT_TRUE(fs::is_symlink(target + "/link-to-sub"));  // not followed
  EXPECT_FALSE(HasLeftovers(target));
}

TEST_F(RFileCopyTest, ACopyIntoItsOwnSourceIsRefusedBeforeAnythingIsMade) {
  const std::string source = dir + "/self";
  Write(source + "/a.txt", "a");
  for (const std::string& target : {source + "/inner", source, source + "/./x/../inner2"}) {
    EXPECT_FALSE(RFile::CopyFolder(W(source), W(target), true, true)) << target;
  }
  EXPECT_EQ(Tree(source), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

TEST_F(RFileCopyTest, AFailedFileLeavesItsTargetAsItWas) {
  const std::string target = dir + "/t/file.txt";
  Write(target, "previous");
  RFileCopyRequest request;
  request.overwrite = true;
  request.showMessages = true;
  // A vanished source.
  EXPECT_FALSE(RFile::CopyFileWithProgress(nullptr, W(dir + "/gone.txt"), W(target), request));
  EXPECT_EQ(TestEnv::ReadBytes(target), "previous");
  // A full disk: the file-size limit stops the write half way.
  const std::string big = dir + "/big.bin";
  Write(big, std::string(256 * 1024, 'x'));
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool copied = RFile::CopyFileWithProgress(nullptr, W(big), W(target), request);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(copied);
  EXPECT_EQ(TestEnv::ReadBytes(target), "previous");
  EXPECT_FALSE(HasLeftovers(dir + "/t"));
  // Without overwrite an existing target stops the file.
  request.overwrite = false;
  EXPECT_FALSE(RFile::CopyFileWithProgress(nullptr, W(big), W(target), request));
  EXPECT_EQ(TestEnv::ReadBytes(target), "previous");
  const auto notes = FakeShell::Notes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], u"Copy failed. Unable to open file: gone.txt");
  EXPECT_EQ(notes[2], u"Copy failed. file.txt File already exists.");
}

TEST_F(RFileCopyTest, CancelDuringAFileDeletesOnlyThatFile) {
  const std::string source = dir + "/src";
  const std::string target = dir + "/dst";
  Write(source + "/big.bin", std::string(32 * 1024 * 1024, 'b'));
  RProcessInterface record;
  const RProcessInterface::Key key = record.GetKey();
  std::thread canceller([key] {
    while (RProcessInterface::GetProgress(key) == 0) std::this_thread::yield();
    RProcessInterface::RequestCancel(key);
  });
  auto* request = new RFileCopyRequest();
  request->source = W(source);
  request->target = W(target);
  request->showMessages = true;
  request->finishedId = 1;
  request->cancelledId = 2;
  request->failedId = 3;
  request->receiver = receiver;
  RFile::CopyTask(key, request);
  canceller.join();
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kCancelled);
  EXPECT_EQ(RProcessInterface::GetTitle(key), u"Copying Folder...");
  EXPECT_EQ(RProcessInterface::GetMessage(key), u"Copying big.bin");
  EXPECT_GT(RProcessInterface::GetProgress(key), 0);
  EXPECT_LT(RProcessInterface::GetProgress(key), 100);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2}));
  EXPECT_EQ(FakeShell::Notes(), (std::vector<std::u16string>{u"Copy canceled"}));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(fs::exists(target + "/big.bin"));
  EXPECT_FALSE(HasLeftovers(target));
}

TEST_F(RFileCopyTest, MovesOntoExistingFilesAndTheirFallback) {
  struct Case {
    const char* name;
    bool replace, deleteKept, copyFallback, moveWorks;
    const char* targetBefore;  // null: no target
    bool ok;
    bool sourceLeft;
    const char* targetAfter;
  };
  const Case cases[] = {
      {"plain", false, false, false, true, nullptr, true, false, "S"},
      {"kept", false, false, false, true, "T", true, true, "T"},
      {"kept-same", false, true, false, true, "S", true, false, "S"},
      {"kept-differs", false, true, false, true, "T", true, true, "T"},  // never lost
      {"replace", true, false, false, true, "T", true, false, "S"},
      {"fallback", false, false, true, false, nullptr, true, false, "S"},
      {"no-fallback", false, false, false, false, nullptr, false, true, nullptr},
  };
  for (const Case& c : cases) {
    const std::string source = dir + "/move-" + c.name + ".src";
    const std::string target = dir + "/move-" + c.name + "/target.txt";
    Write(source, "S");
    if (c.targetBefore) Write(target, c.targetBefore);
    const RFilePlatformMove failing = [](const std::u16string&, const std::u16string&) {
      return false;
    };
    SetFilePlatformMove(c.moveWorks ? nullptr : failing);
    RFileMoveRequest request;
    request.replace = c.replace;
    request.deleteSourceWhenTargetKept = c.deleteKept;
    request.copyWhenMoveFails = c.copyFallback;
    RProcessInterface record;
    EXPECT_EQ(RFile::MoveFileWithProgress(record.GetKey(), W(source), W(target), request), c.ok)
        << c.name;
    EXPECT_EQ(fs::exists(source), c.sourceLeft) << c.name;
    if (c.targetAfter) {
      EXPECT_EQ(TestEnv::ReadBytes(target), c.targetAfter) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(target)) << c.name;
    }
    if (std::string(c.name) == "fallback") {
      EXPECT_EQ(RProcessInterface::GetProgress(record.GetKey()), 100);
    }
    EXPECT_FALSE(HasLeftovers(dir + "/move-" + c.name));
  }
}

TEST_F(RFileCopyTest, AMoveJobShowsItsDefaultTextsAndPostsBothPaths) {
  const std::string source = dir + "/m.src";
  const std::string target = dir + "/moved/name.txt";
  Write(source, "content");
  ASSERT_TRUE(RFile::StartMove(W(source), W(target), false, 1, 2, 3, receiver, true, false, true,
                               true, u"", u""));
  std::u16string title, message;
  // The fake runs the job with a record of its own; read it from inside.
  std::vector<RProcessRequest> jobs;
  {
    std::lock_guard<std::mutex> lock(FakeShell::Shell().mutex);
    jobs.swap(FakeShell::Shell().jobs);
  }
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].displayKind, 1);
  EXPECT_TRUE(jobs[0].cancellable);
  RProcessInterface record;
  jobs[0].procedure(record.GetKey(), jobs[0].argument);
  EXPECT_EQ(RProcessInterface::GetTitle(record.GetKey()), u"Moving File...");
  EXPECT_EQ(RProcessInterface::GetMessage(record.GetKey()), u"Moving name.txt");
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
  const auto posts = FakeShell::Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, 1);
  EXPECT_EQ(posts[0].text, W(source));
  EXPECT_EQ(posts[0].text2, W(target));
  EXPECT_EQ(TestEnv::ReadBytes(target), "content");
  EXPECT_FALSE(fs::exists(source));
}

TEST_F(RFileCopyTest, WithoutAJobRunnerTheCopyRunsAtOnceAndStillReports) {
  FakeShell::Uninstall();
  FakeShell::Install();
  RBackgroundTasks::SetStarter(nullptr);
  receiver = FakeShell::Receiver();
  const std::string source = dir + "/now-src";
  Write(source + "/x.txt", "x");
  ASSERT_TRUE(RFile::StartCopy(W(source), W(dir + "/now-dst"), false, false, 1, 2, 3, receiver));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/now-dst/x.txt"), "x");
}

}  // namespace
