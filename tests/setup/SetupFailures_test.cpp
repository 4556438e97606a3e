// tarlen-setup failing or stopped part-way: each case gives its text and
// exit code, and the home is left as it was before the run, file for file
// (names, sizes, times), over an earlier installation or none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "setup/SetupHome.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;
using SetupTest::Home;
using SetupTest::Outcome;

const char kFailed[] =
    "The installation failed. Please contact support at support@larkspinel.com.\n";
const char kTitle[] = "Tarlen (v2.90 beta) Installer\n";
// A child that could not set itself up ends with this, and the row is
// passed over (folder permissions bind no root, and only a mount namespace
// makes a folder read-only for root).
constexpr int kNoSetup = 126;

// The payload file being written in `folder` (".tarlen-PID-N.tmp") has at
// least this many bytes.
bool PartialFileHas(const std::string& folder, uintmax_t bytes) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".tarlen-", 0) == 0 && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0 && entry.file_size(ec) >= bytes) {
      return true;
    }
  }
  return false;
}

// SIGINT while the uninstaller's payload is being written: the child's
// output goes into a pipe of one page. The title takes the page, and a
// pipe whose pages are all in use does not offer itself for writing, so
// the child, having written the payload's first chunk, waits to print its
// percentage line; the signal comes while it waits there.
Outcome InterruptPayloadWrite(const Home& home, bool& setUp) {
  Outcome outcome;
  setUp = false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
  if (fcntl(fds[1], F_SETPIPE_SZ, 4096) != 4096) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  const std::string errFile = home.home + "/../interrupted.err";
  const pid_t child =
      home.Start({SetupTest::SetupWithStub(), "--accept-terms", "--no-run"}, {}, {}, fds[1], errFile);
  close(fds[1]);
  const bool waiting = TestEnv::WaitUntil([&] {
    int queued = 0;
    return PartialFileHas(home.DefaultFolder(), 10000) && ioctl(fds[0], FIONREAD, &queued) == 0 &&
           queued == static_cast<int>(std::strlen(kTitle));
  });
  setUp = waiting;
  kill(child, SIGINT);
  int status = 0;
  if (TestEnv::WaitForChild(child, status) && WIFEXITED(status)) {
    outcome.exited = true;
    outcome.code = WEXITSTATUS(status);
  }
  outcome.err = SetupTest::Read(errFile);
  close(fds[0]);
  return outcome;
}

TEST(SetupFailures, EachFailureSaysSoAndLeavesTheHomeAsItWas) {
  enum class How { Run, Interrupt };
  struct Row {
    const char* name;
    bool earlierInstall;
    std::function<std::vector<std::string>(const Home&)> args;
    std::function<SetupTest::BeforeExec(const Home&)> setUp;  // in the parent, once the home is made
    How how;
    int code;
    std::function<std::string(const Home&)> err;
  };
  const auto folderText = [](const std::string& folder) {
    return "Failed to create the folder \"" + folder +
           "\". Please make sure it is a valid path.\n" + kFailed;
  };
  const uintmax_t stubSize = fs::file_size(SetupTest::StubProgram());
  const uintmax_t uninstallerSize = fs::file_size(SetupTest::BuiltUninstaller());
  ASSERT_LT(stubSize + 20000, uninstallerSize);
  const rlim_t sizeLimit = static_cast<rlim_t>(stubSize + 10000);

  const Row rows[] = {
      {"a file in the folder's place", false,
       [](const Home& home) {
         TestEnv::WriteBytes(home.home + "/apps", "a file");
         return std::vector<std::string>{"--folder", home.home + "/apps"};
       },
       {}, How::Run, 1, [&](const Home& home) { return folderText(home.home + "/apps"); }},
      {"a read-only parent", false,
       [](const Home& home) {
         fs::create_directories(home.home + "/locked");
         return std::vector<std::string>{"--folder", home.home + "/locked/Tarlen"};
       },
       [](const Home& home) -> SetupTest::BeforeExec {
         const std::string locked = home.home + "/locked";
         if (geteuid() != 0) {
           chmod(locked.c_str(), 0555);
           return {};
         }
         return [locked] {
           return unshare(CLONE_NEWNS) == 0 &&
                  mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount(locked.c_str(), locked.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                  mount(nullptr, locked.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         };
       },
       How::Run, 1, [&](const Home& home) { return folderText(home.home + "/locked/Tarlen"); }},
      {"a payload write cut by a file size limit", true,
       [](const Home&) { return std::vector<std::string>{}; },
       [&](const Home&) -> SetupTest::BeforeExec {
         return [sizeLimit] {
           const struct rlimit limit = {sizeLimit, sizeLimit};
           return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         };
       },
       How::Run, 1,
       [](const Home&) { return std::string("Failed to write the uninstaller exe resource.\n") + kFailed; }},
      {"a file where the record's folder goes", false,
       [](const Home& home) {
         TestEnv::WriteBytes(home.config + "/Larkspinel", "a file");
         return std::vector<std::string>{};
       },
       {}, How::Run, 1,
       [](const Home& home) {
         return "Failed to write the install record \"" + home.RecordFile() + "\".\n" + kFailed;
       }},
      {"SIGINT during a payload write", true, {}, {}, How::Interrupt, 1,
       [](const Home&) { return std::string("The installation was cancelled; nothing was changed.\n"); }},
      {"the terms refused without a terminal", false,
       [](const Home&) { return std::vector<std::string>{}; }, {}, How::Run, 2,
       [](const Home&) {
         return std::string("The terms and conditions were not accepted; nothing was installed.\n");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Home home;
    if (row.earlierInstall) {
      ASSERT_EQ(home.Install({"--no-run"}).code, 0);
    }
    const std::vector<std::string> args = row.args ? row.args(home) : std::vector<std::string>{};
    const SetupTest::BeforeExec beforeExec = row.setUp ? row.setUp(home) : SetupTest::BeforeExec{};
    const auto before = home.Listing();
    Outcome outcome;
    if (row.how == How::Interrupt) {
      bool setUp = false;
      outcome = InterruptPayloadWrite(home, setUp);
      EXPECT_TRUE(setUp) << "the run never waited in the middle of the payload";
    } else {
      std::vector<std::string> argv{SetupTest::SetupWithStub(), "--no-run"};
      if (row.code != 2) argv.push_back("--accept-terms");
      argv.insert(argv.end(), args.begin(), args.end());
      outcome = home.Run(argv, {}, beforeExec);
      if (outcome.code == kNoSetup) {
        std::printf("%s: passed over, the child could not be set up here\n", row.name);
        continue;
      }
      EXPECT_EQ(outcome.out.rfind(kTitle, 0), 0u);
    }
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, row.code);
    EXPECT_EQ(outcome.err, row.err(home));
    EXPECT_EQ(home.Listing(), before);
    chmod((home.home + "/locked").c_str(), 0755);
  }
}

}  // namespace
