// The background copy and move: folder trees and single files through the
// job bodies, with a fake shell that records posts and notes and keeps the
// started jobs for the test to run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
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

// Makes the parent folders first. A failed ASSERT leaves only this helper, not the calling test,
// and it requires the function to return void.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
}

// Every regular file and link below the folder, relative path -> content.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  // A folder that does not exist gives an empty tree instead of an exception. Folders are listed
  // too, with a trailing "/" and no content, so an empty folder left behind also shows.
  if (!fs::is_directory(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(entry.path(), folder).string();
    // Links have to be tested first: is_directory follows a link, so a link to a folder would
    // otherwise be listed as a folder.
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

// Looks at any depth for names that begin with ".tarlen-". A folder that does not exist has none.
bool HasLeftovers(const std::string& folder) {
  if (!fs::is_directory(folder)) return false;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".tarlen-", 0) == 0) return true;
  }
  return false;
}

// Every entry below the folder, links not followed: kind, content and, for
// files, inode and link count, so that a file replaced by a copy of itself
// shows.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> tree;
  // Folders still to visit, relative to the start. Each is empty or ends in "/", so a name can
  // simply be appended to it.
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string rel = pending.back();
    pending.pop_back();
    for (const auto& entry : fs::directory_iterator(folder + "/" + rel)) {
      const std::string name = rel + entry.path().filename().string();
      struct stat st;
      // lstat describes the link itself; stat would describe what it points to, and linked folders
      // would be walked a second time.
      if (lstat(entry.path().c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        tree[name] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (S_ISDIR(st.st_mode)) {
        tree[name] = "folder";
        pending.push_back(name + "/");
      } else {
        // With "file" and its hard link "hard", both lines carry the same inode and "x2".
        // Replacing one by an identical copy changes the inode and drops the count to 1, although
        // the bytes stay equal.
        tree[name] = TestEnv::ReadBytes(entry.path().string()) + " #" +
                     std::to_string(st.st_ino) + " x" + std::to_string(st.st_nlink);
      }
    }
  }
  return tree;
}

// Writes a child's uid or gid map (the child's own id as 0).
bool WriteIdMap(const char* file, unsigned id) {
  const int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // For id 1000 the line is "0 1000 1": id 0 inside the namespace is 1000 outside, for a range of
  // one id.
  const std::string line = "0 " + std::to_string(id) + " 1";
  // The kernel takes an id map in a single write, so a short write counts as failure and is not
  // continued.
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

// Runs `body` in a forked child that is the test's own user in a user and
// mount namespace of its own, with `mounted` bind-mounted onto `mountPoint`.
// The child's exit code: 0 when body held, 1 when not; 77 when no such
// namespace or mount can be made here.
int RunWithBindMount(const std::string& mounted, const std::string& mountPoint,
                     const std::function<bool()>& body) {
  // Read before the fork because, once the child is in its new user namespace and has no map yet,
  // these calls no longer return the real ids.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
    // An unprivileged process may write its gid map only after setgroups has been denied, so this
    // must come before WriteIdMap. A file that cannot be opened is passed over; if it was needed,
    // writing the gid map then fails and gives 77.
    const int fd = open("/proc/self/setgroups", O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      if (write(fd, "deny", 4) != 4) _exit(77);
      close(fd);
    }
    if (!WriteIdMap("/proc/self/uid_map", uid) || !WriteIdMap("/proc/self/gid_map", gid)) _exit(77);
    // Makes every mount private first, so that the bind mount below does not spread to the
    // namespace outside.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (mount(mounted.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
    // _exit ends the child without running the test program's exit handlers or the rest of its
    // tests. Only the exit code gets back to the parent.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  // A failed fork, a failed wait or a child killed by a signal gives -1, which no caller takes for
  // success or for a reason to skip.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `body` in a forked child traced by this process and calls `meanwhile`
// once, right after the child's first read from `source` (a read or a
// copy_file_range on a descriptor of that file) has returned. The child's
// exit code (0 when body held, 1 when not); 2 when it never read the
// source; 77 when it cannot be traced here; -1 on any other trouble.
int RunChangingSourceAfterFirstRead(const std::string& source, const std::function<bool()>& body,
                                    const std::function<void()>& meanwhile) {
  // The links in /proc name the resolved path, so the comparison below needs the source in that
  // form too.
  const std::string wanted = fs::canonical(source).string();
  const pid_t child = fork();
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
    // Stops the child before it runs body, which gives the parent time to set the trace options
    // before the first read can happen.
    raise(SIGSTOP);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return 77;
  if (!WIFSTOPPED(status)) return -1;
  // TRACESYSGOOD sets bit 0x80 in the signal of a system call stop, which tells it from a real
  // SIGTRAP. EXITKILL makes sure the child does not outlive this process.
  if (ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return 77;
  }
  // Set when the child enters a read of the source and used when that same call returns.
  bool reading = false;
  bool changed = false;
  long pass = 0;  // a signal the child got, handed on
  for (;;) {
    // Lets the child run to its next system call entry or exit and delivers the signal noted in
    // the previous round, if there was one.
    if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(pass)) != 0) break;
    pass = 0;
    if (waitpid(child, &status, 0) != child) break;
    // A child that finished without the change having been made gives 2, so a copy that was never
    // disturbed cannot look like a valid result.
    if (WIFEXITED(status)) return changed ? WEXITSTATUS(status) : 2;
    if (WIFSIGNALED(status)) return -1;
    // Any other stop is a signal on its way to the child. It is passed on with the next resume, as
    // the child would otherwise lose it; a SIGSTOP is dropped, since delivering it would stop the
    // child again.
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
      continue;
    }
    // Entry and exit stops look alike in the wait status; the op field of this record tells which
    // one it is.
    __ptrace_syscall_info info {};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof(info)), &info) <= 0) {
      break;
    }
    // Both calls take the descriptor they read from as their first argument, so args[0] serves for
    // either. A copier that read by some other call would go unnoticed and end in 2.
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY && !changed &&
        (info.entry.nr == SYS_read || info.entry.nr == SYS_copy_file_range)) {
      char link[4096];
      const std::string fd = "/proc/" + std::to_string(child) + "/fd/" +
                             std::to_string(info.entry.args[0]);
      // readlink adds no terminator, so the string is built from the returned length.
      const ssize_t n = readlink(fd.c_str(), link, sizeof(link) - 1);
      reading = n > 0 && std::string(link, static_cast<size_t>(n)) == wanted;
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && reading && !changed) {
      // The child is halted with its first block already read, so the change falls between that
      // read and whatever follows. It runs in this process, so expectations inside it count for
      // the test.
      meanwhile();
      changed = true;
    }
  }
  // Reached only by a break from the loop. The child may still be halted, so it is killed and then
  // reaped to leave no process behind.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// Puts in a fresh fake shell and a temporary folder for each test. Started jobs wait in the fake
// until a test runs them, and posts and notes are read back from it.
class RFileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeShell::Install();
    dir = TestEnv::MakeTempDir("copy");
    receiver = FakeShell::Receiver();
  }
  void TearDown() override {
    FakeShell::Uninstall();
    // The platform move is one setting for the whole process; a failing one left in place would
    // push later moves onto their fallback.
    SetFilePlatformMove(nullptr);
  }
  // The ids of the posted messages in order. With the arguments 1, 2, 3 used here they mean
  // finished, cancelled and failed.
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
    // Starts each case with a new fake, as the checks below expect exactly one job and one post.
    // The receiver is fetched again because it belongs to the fake.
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
    // StartCopy has only queued the job at this point; nothing is copied until RunJobs.
    ASSERT_EQ(FakeShell::JobCount(), 1u);
    EXPECT_EQ(FakeShell::RunJobs(), (std::vector<int32_t>{c.state})) << c.name;
    const auto posts = FakeShell::Posts();
    ASSERT_EQ(posts.size(), 1u) << c.name;
    EXPECT_EQ(posts[0].id, c.id) << c.name;
    EXPECT_EQ(posts[0].text, W(source));
    EXPECT_EQ(posts[0].text2, W(target));
    EXPECT_TRUE(fs::is_directory(target)) << c.name;
    // The "<exists>" entry in the table only marks that a note is due. Its real text holds the
    // target path, which differs from case to case, so it is built here.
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
  // An overwrite that merely opened this file for writing would fail for an ordinary user.
  chmod((target + "/same.txt").c_str(), 0444);
  EXPECT_TRUE(RFile::CopyFolder(W(source), W(target), true, false));
  // Overwriting merges: the target ends up with everything from the source plus what it already
  // had under other names.
  auto expected = Tree(source);
  expected["a b.txt"] = "a real file";  // never decoded onto it
  EXPECT_EQ(Tree(target), expected);
  EXPECT_TRUE(fs::is_symlink(target + "/link-to-sub"));  // not followed
  EXPECT_FALSE(HasLeftovers(target));
}

TEST_F(RFileCopyTest, ACopyIntoItsOwnSourceIsRefusedBeforeAnythingIsMade) {
  const std::string source = dir + "/self";
  Write(source + "/a.txt", "a");
  // Inside the source, the source itself, and a roundabout spelling of source/inner2 through a
  // folder x that does not exist. A plain comparison of the strings would catch only the second.
  for (const std::string& target : {source + "/inner", source, source + "/./x/../inner2"}) {
    EXPECT_FALSE(RFile::CopyFolder(W(source), W(target), true, true)) << target;
  }
  // Tree also lists folders, so an "inner/" made before the refusal would show up here.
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
  // By default SIGXFSZ kills the process when the limit is hit. Ignored, it lets the write fail
  // with an error that the copy can handle.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, since a process may raise that again up to the hard one. The
  // 256 KiB file then stops at 64 KiB.
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool copied = RFile::CopyFileWithProgress(nullptr, W(big), W(target), request);
  // Restored before any expectation is checked, because the limit holds for the whole process,
  // including a test log written to a file.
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
  // One note for each of the three failed copies, in order: source gone, write stopped, target
  // exists. The wording of the second is not checked.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], u"Copy failed. Unable to open file: gone.txt");
  EXPECT_EQ(notes[2], u"Copy failed. file.txt File already exists.");
}

TEST_F(RFileCopyTest, CancelDuringAFileDeletesOnlyThatFile) {
  const std::string source = dir + "/src";
  const std::string target = dir + "/dst";
  // Large enough that the copy is still running when the other thread notices the first progress.
  Write(source + "/big.bin", std::string(32 * 1024 * 1024, 'b'));
  RProcessInterface record;
  const RProcessInterface::Key key = record.GetKey();
  // Waits for progress above 0 before asking for the cancel, so that it lands inside the file and
  // not before the copy has begun. The key refers to the record above, which outlives this thread
  // because of the join below.
  std::thread canceller([key] {
    while (RProcessInterface::GetProgress(key) == 0) std::this_thread::yield();
    RProcessInterface::RequestCancel(key);
  });
  // Made with new because CopyTask gets it as a bare pointer; the test does not use it again after
  // that call.
  auto* request = new RFileCopyRequest();
  request->source = W(source);
  request->target = W(target);
  request->showMessages = true;
  request->finishedId = 1;
  request->cancelledId = 2;
  request->failedId = 3;
  request->receiver = receiver;
  // Runs the job body on this thread, so it returns only once the copy has ended, here by the
  // cancel.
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
  // With deleteKept the source goes only if the kept target holds the same bytes: target "S" lets
  // it go, target "T" leaves both files. In the last case the move fails and no copy is allowed,
  // so the source stays and no target appears.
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
    // Without an earlier target its folder does not exist either, so in "plain" and "fallback" the
    // move has to make it.
    if (c.targetBefore) Write(target, c.targetBefore);
    const RFilePlatformMove failing = [](const std::u16string&, const std::u16string&) {
      return false;
    };
    // Null brings back the real move; the failing one stands for a rename that the system refuses.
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
    // Only here does the file go through the copy, whose progress has to end at 100.
    if (std::string(c.name) == "fallback") {
      EXPECT_EQ(RProcessInterface::GetProgress(record.GetKey()), 100);
    }
    EXPECT_FALSE(HasLeftovers(dir + "/move-" + c.name));
  }
}

// A source in a folder that may not be written cannot leave: the move job
// (its own move and its copy fallback) fails and leaves the target as it
// was. Run in a child without capabilities so that the mode binds for root.
TEST_F(RFileCopyTest, AMoveWhoseSourceCannotLeaveFailsAndKeepsTheTarget) {
  struct Case {
    const char* name;
    const char* targetBefore;  // null: no target
  };
  const Case cases[] = {{"new", nullptr}, {"replaced", "T"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string locked = dir + "/locked-" + c.name;
    const std::string source = locked + "/source.txt";
    const std::string target = dir + "/moved-" + c.name + "/target.txt";
    Write(source, "S");
    if (c.targetBefore) Write(target, c.targetBefore);
    // Taking a file out of a folder needs write permission on the folder, not on the file, so mode
    // 0555 blocks both a rename and the deletion after a copy.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    // Runs in the child that EXPECT_EXIT forks, so the dropped capabilities do not affect later
    // tests. The codes keep outcomes apart: 0 when the move failed as it should, 4 when it claimed
    // success, 3 when the capabilities could not be dropped.
    auto run = [&] {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct caps[2] = {};
      if (syscall(SYS_capset, &header, caps) != 0) _exit(3);
      RFileMoveRequest request;
      request.replace = true;
      request.copyWhenMoveFails = true;
      _exit(RFile::MoveFileWithProgress(nullptr, W(source), W(target), request) ? 4 : 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    // Makes the folder writable again so that it can be cleaned up. The files are then checked
    // here, since the child worked on the same disk.
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(TestEnv::ReadBytes(source), "S");
    if (c.targetBefore) {
      EXPECT_EQ(TestEnv::ReadBytes(target), c.targetBefore);
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_FALSE(HasLeftovers(dir + "/moved-" + c.name));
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
    // Takes the queued job out under the fake's lock instead of calling RunJobs, because the test
    // needs a record it still holds after the job, to read title, message and state.
    std::lock_guard<std::mutex> lock(FakeShell::Shell().mutex);
    jobs.swap(FakeShell::Shell().jobs);
  }
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].displayKind, 1);
  EXPECT_TRUE(jobs[0].cancellable);
  RProcessInterface record;
  jobs[0].procedure(record.GetKey(), jobs[0].argument);
  EXPECT_EQ(RProcessInterface::GetTitle(record.GetKey()), u"Moving File...");
  // The message names the target's file name, not the source's "m.src".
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
  // With no starter there is nothing to queue the job, so StartCopy must do the work itself before
  // it returns; RunJobs is never called in this test.
  RBackgroundTasks::SetStarter(nullptr);
  receiver = FakeShell::Receiver();
  const std::string source = dir + "/now-src";
  Write(source + "/x.txt", "x");
  ASSERT_TRUE(RFile::StartCopy(W(source), W(dir + "/now-dst"), false, false, 1, 2, 3, receiver));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/now-dst/x.txt"), "x");
}

// One file under two names (a link onto what it names, a hard link, a path
// through a linked folder) is left exactly as it is by every move and copy
// between the names: before, a move could leave a link pointing at itself,
// empty the real folder or delete the only copy.
TEST_F(RFileCopyTest, OneFileUnderTwoNamesIsLeftAsItIs) {
  const RFilePlatformMove failing = [](const std::u16string&, const std::u16string&) {
    return false;
  };
  // Builds a move with fixed options in the form that the case table wants. The flags are captured
  // by value because the returned function runs long after this call has ended.
  const auto move = [](bool replace, bool deleteKept, bool copyFallback) {
    return [=](const std::string& from, const std::string& to) {
      RFileMoveRequest request;
      request.replace = replace;
      request.deleteSourceWhenTargetKept = deleteKept;
      request.copyWhenMoveFails = copyFallback;
      return RFile::MoveFileWithProgress(nullptr, W(from), W(to), request);
    };
  };
  struct Case {
    const char* name;
    const char* source;
    const char* target;
    bool platformMoveFails;
    std::function<bool(const std::string&, const std::string&)> run;
  };
  const auto fileMove = [](const std::string& from, const std::string& to) {
    return RFile::Move(W(from), W(to), true, true);
  };
  const auto copy = [](const std::string& from, const std::string& to) {
    return RFile::CopyFile(W(from), W(to), true);
  };
  const auto copyWithProgress = [](const std::string& from, const std::string& to) {
    RFileCopyRequest request;
    request.overwrite = true;
    return RFile::CopyFileWithProgress(nullptr, W(from), W(to), request);
  };
  // In the "kept target" case both names hold equal bytes, which is normally the reason to delete
  // the source; here that would destroy the file, so sameness must be recognised first. The
  // fallback case blocks the rename to reach the copy.
  const Case cases[] = {
      {"move link onto its file", "link", "file", false, fileMove},
      {"move file onto its link", "file", "link", false, fileMove},
      {"move hard link", "hard", "file", false, fileMove},
      {"move linked folder onto its folder", "linked", "folder", false, fileMove},
      {"move through linked folder", "folder/x", "linked/x", false, fileMove},
      {"job move link onto its file", "link", "file", false, move(true, false, false)},
      {"job move kept target", "folder/x", "linked/x", false, move(false, true, false)},
      {"job move copy fallback", "folder/x", "linked/x", true, move(true, false, true)},
      {"copy link onto its file", "link", "file", false, copy},
      {"copy through linked folder", "folder/x", "linked/x", false, copy},
      {"job copy onto its link", "file", "link", false, copyWithProgress},
      {"job copy through linked folder", "folder/x", "linked/x", false, copyWithProgress},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own set of names, so damage done by one cannot hide in or spoil the next.
    const std::string base = dir + "/names-" + std::to_string(++index);
    Write(base + "/file", "the only copy");
    Write(base + "/folder/x", std::string(9000, 'x'));
    fs::create_symlink("file", base + "/link");
    fs::create_hard_link(base + "/file", base + "/hard");
    fs::create_symlink("folder", base + "/linked");
    const auto before = Snapshot(base);
    SetFilePlatformMove(c.platformMoveFails ? failing : nullptr);
    // Leaving the file alone counts as success, not as a refusal; the snapshot then shows that not
    // even an inode has changed.
    EXPECT_TRUE(c.run(base + "/" + c.source, base + "/" + c.target)) << c.name;
    EXPECT_EQ(Snapshot(base), before) << c.name;
  }
}

// A bind mount shows one folder at two places; a rename between them fails
// (another mount), and the move fell back to copying the file onto itself
// and then deleting its source: the only copy.
TEST_F(RFileCopyTest, AMoveThroughABindMountKeepsTheFile) {
  const std::string shown = dir + "/shown";
  const std::string mountPoint = dir + "/mount-point";
  Write(shown + "/map.nodl", "the only copy");
  fs::create_directories(mountPoint);
  const std::string source = shown + "/map.nodl";
  const std::string target = mountPoint + "/map.nodl";
  // Called inside the child after the move, while the bind mount is still in place.
  const auto kept = [&] { return TestEnv::ReadBytes(source) == "the only copy"; };
  struct Case {
    const char* name;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"move", [&] { return RFile::Move(W(source), W(target), true, true) && kept(); }},
      {"job move",
       [&] {
         RFileMoveRequest request;
         request.replace = true;
         request.copyWhenMoveFails = true;
         return RFile::MoveFileWithProgress(nullptr, W(source), W(target), request) && kept();
       }},
      {"job move, target kept",
       [&] {
         RFileMoveRequest request;
         request.deleteSourceWhenTargetKept = true;
         return RFile::MoveFileWithProgress(nullptr, W(source), W(target), request) && kept();
       }},
  };
  for (const Case& c : cases) {
    // The mount lives only in the child's namespace and vanishes with it, so each case starts
    // without one. In this process the mount point stays an empty folder.
    const int result = RunWithBindMount(shown, mountPoint, c.run);
    if (result == 77) GTEST_SKIP() << "no user and mount namespace for a bind mount here";
    EXPECT_EQ(result, 0) << c.name;
    // Read once more from outside the namespace, where the source is the same file on disk.
    EXPECT_EQ(TestEnv::ReadBytes(source), "the only copy") << c.name;
  }
}

// A source written while it is copied (shrunk, grown, or rewritten in
// place) gave a copy that matches neither version, reported as a success;
// now the copy fails, the target stays as it was, and a move keeps its
// source.
TEST_F(RFileCopyTest, ASourceWrittenDuringTheCopyFailsIt) {
  const std::string original(600 * 1024, 'o');  // more than one read of every copier
  struct Change {
    const char* name;
    std::function<void(const std::string&)> apply;
  };
  // Shrinking and growing change the size. The rewrite does not: 8192 bytes at offset 300 KiB stay
  // within the 600 KiB, so comparing sizes alone would miss it.
  const Change changes[] = {
      {"shrunk", [](const std::string& path) { truncate(path.c_str(), 100); }},
      {"grown",
       [](const std::string& path) {
         const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         EXPECT_EQ(write(fd, "more", 4), 4);
         close(fd);
       }},
      {"rewritten",
       [](const std::string& path) {
         const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
         const std::string other(8192, 'n');
         EXPECT_EQ(pwrite(fd, other.data(), other.size(), 300 * 1024),
                   static_cast<ssize_t>(other.size()));
         close(fd);
       }},
  };
  struct Copier {
    const char* name;
    bool isMove;
    std::function<bool(const std::string&, const std::string&)> run;
  };
  const Copier copiers[] = {
      {"copy", false,
       [](const std::string& from, const std::string& to) {
         return RFile::CopyFile(W(from), W(to), true);
       }},
      {"job copy", false,
       [](const std::string& from, const std::string& to) {
         RFileCopyRequest request;
         request.overwrite = true;
         return RFile::CopyFileWithProgress(nullptr, W(from), W(to), request);
       }},
      {"job move", true,
       [](const std::string& from, const std::string& to) {
         // Set in the forked child, so the parent's platform move is not affected. It forces the
         // copy fallback, as a plain rename would never read the source.
         SetFilePlatformMove([](const std::u16string&, const std::u16string&) { return false; });
         RFileMoveRequest request;
         request.replace = true;
         request.copyWhenMoveFails = true;
         return RFile::MoveFileWithProgress(nullptr, W(from), W(to), request);
       }},
  };
  int index = 0;
  for (const Copier& copier : copiers) {
    for (const Change& change : changes) {
      const std::string folder = dir + "/changing-" + std::to_string(++index);
      const std::string source = folder + "/source.bin";
      const std::string target = folder + "/out/target.bin";
      Write(source, original);
      Write(target, "previous");
      // The copy runs in the child and the change in this process, both on the same file.
      const int result = RunChangingSourceAfterFirstRead(
          source, [&] { return copier.run(source, target); },
          [&] { change.apply(source); });
      if (result == 77) GTEST_SKIP() << "the copy cannot be traced (ptrace) here";
      const std::string what = std::string(copier.name) + ", " + change.name;
      // 1 means that the copier reported failure. A 0 would be a success claimed for mixed
      // content, and 2 would mean that the source was never seen being read.
      EXPECT_EQ(result, 1) << what;
      // Compared inside EXPECT_TRUE so that a failure does not print a target of up to 600 KiB.
      EXPECT_TRUE(TestEnv::ReadBytes(target) == "previous") << what;
      EXPECT_TRUE(fs::exists(source)) << what;
      // Searches the source's folder and the target's "out" below it, so a partial file in either
      // place is found.
      EXPECT_FALSE(HasLeftovers(folder)) << what;
    }
  }
}

}  // namespace
