// The single-instance hand-over with this test as the first instance and the
// built program started as the second.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/RMain.h"
#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformSingleInstance.h"
#include "support/TestEnv.h"

// Takes the first-instance role in the test process, starts the built program as a child and
// checks which document paths reach the fixture's application object. RunSecondInstance waits for
// the child and turns its end into a number; OpenedAfterSentinel then sends a path of its own
// through the same channel and returns what came before it. A case must therefore run its children
// first and ask for the opened files last.
extern char** environ;

namespace {

// Runs the program with `argument` (none when empty) in `folder`, without a
// display, so a window could not open even if it tried. The exit code, or
// -1 when it had not ended within TestEnv::kWaitLimit (then it is killed).
// Its stderr goes to `errors` when given.
int RunSecondInstance(const std::string& folder, const std::string& argument,
                      const std::string& errors = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) {
      env.push_back(entry);
    }
  }
  // These pointers lead into the strings of `env`, which must not grow or change from here until
  // the spawn.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = TARLEN_PROGRAM_PATH;
  std::string arg = argument;
  std::vector<char*> argv = {program.data()};
  if (!arg.empty()) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const std::filesystem::path before = std::filesystem::current_path();
  // The child inherits the working directory, so a relative argument such as map.nodl is looked up
  // in `folder`. The setting is process-wide and is put back right after the spawn.
  std::filesystem::current_path(folder);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::current_path(before);
  // Negative results cannot be mistaken for an exit code (0 to 255): -2 means the child never
  // started, -3 that a signal ended it.
  if (spawned != 0) return -2;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child runs, so this polls; the successful call also
  // reaps it.
  if (TestEnv::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

class RMainHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    RAppInterface::Register(&app);
    ASSERT_EQ(Main_AcquireSingleInstance(), MainInstanceRole::First);
  }
  void TearDown() override {
    Main_ReleaseSingleInstance();
    // Drains what is still queued while `app` is registered, before the pointer is cleared.
    RInput::DispatchPending(&app);
    RAppInterface::Register(nullptr);
  }

  // Sends a path of our own after the cases and waits for it: anything a
  // case handed over has been received by then.
  std::vector<std::u16string> OpenedAfterSentinel() {
    // The counter keeps sentinels distinct within a case: /sentinel/1.nodl, then /sentinel/2.nodl.
    const std::string sentinel = "/sentinel/" + std::to_string(++m_sentinels) + ".nodl";
    EXPECT_TRUE(Platform::SingleInstance::SendPath(Platform::RuntimeFolder(), "tarlen", sentinel));
    const std::u16string wide = RStringUtils::ToUTF16(sentinel);
    const bool arrived = TestEnv::WaitUntil([&] {
      RInput::DispatchPending(&app);
      return !app.openedFiles.empty() && app.openedFiles.back() == wide;
    });
    if (!arrived) {
      ADD_FAILURE() << "the sentinel never arrived";
      return app.openedFiles;
    }
    app.openedFiles.pop_back();
    return app.openedFiles;
  }

  FakeApp app;
  int m_sentinels = 0;
};

TEST_F(RMainHandOver, ASecondInstanceHandsItsDocumentOverAndEnds) {
  // A working directory reads back with its symlinks resolved, so the expected path needs the
  // canonical form too.
  const std::string docs = std::filesystem::canonical(TestEnv::MakeTempDir("docs")).string();
  ASSERT_TRUE(TestEnv::WriteBytes(docs + "/map.nodl", "7z"));
  EXPECT_EQ(RunSecondInstance(docs, "map.nodl"), 0);
  EXPECT_EQ(OpenedAfterSentinel(),
            (std::vector<std::u16string>{RStringUtils::ToUTF16(docs + "/map.nodl")}));
}

TEST_F(RMainHandOver, WithoutADocumentItEndsAndSendsNothing) {
  const std::string docs = TestEnv::MakeTempDir("docs");
  EXPECT_EQ(RunSecondInstance(docs, ""), 0);
  EXPECT_EQ(RunSecondInstance(docs, "missing.nodl"), 0);
  EXPECT_TRUE(OpenedAfterSentinel().empty());
}

TEST_F(RMainHandOver, AFirstInstanceWithoutADisplaySaysWhyAndEndsWithOne) {
  // With the role given up, the child becomes the first instance and goes on to need a display.
  Main_ReleaseSingleInstance();
  const std::string folder = TestEnv::MakeTempDir("docs");
  EXPECT_EQ(RunSecondInstance(folder, "", folder + "/stderr.txt"), 1);
  EXPECT_NE(
      TestEnv::ReadBytes(folder + "/stderr.txt").find("tarlen: the window system cannot start"),
      std::string::npos);
  // Taken back because TearDown releases it; this also shows that the ended child no longer holds
  // the role.
  ASSERT_EQ(Main_AcquireSingleInstance(), MainInstanceRole::First);
}

TEST_F(RMainHandOver, ADecomposedNameArrivesUnchangedAndAFifoIsRefused) {
  const std::string docs = std::filesystem::canonical(TestEnv::MakeTempDir("docs")).string();
  ASSERT_TRUE(TestEnv::WriteBytes(docs + "/Cafe\xCC\x81.nodl", "7z"));  // e + U+0301
  // Opening a FIFO for reading blocks while it has no writer; a child stuck there would give -1
  // instead of 0.
  ASSERT_EQ(mkfifo((docs + "/pipe.nodl").c_str(), 0600), 0);
  EXPECT_EQ(RunSecondInstance(docs, "Cafe\xCC\x81.nodl"), 0);
  EXPECT_EQ(RunSecondInstance(docs, "pipe.nodl"), 0);
  // A name composed to U+00E9 would fail here, and the single element shows that the FIFO's path
  // was not sent.
  EXPECT_EQ(OpenedAfterSentinel(),
            std::vector<std::u16string>{RStringUtils::ToUTF16(docs) + u"/Cafe\u0301.nodl"});
}

}  // namespace
