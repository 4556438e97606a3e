#include "platform/PlatformProcesses.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/TestEnv.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

pid_t StartProgram(const std::string& program) {
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("infinity"), nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// Processes are found by the file they run, also once that file has been
// replaced; asked to end, they are waited for by their end.
TEST(PlatformProcesses, FindsProcessesOfAProgramAndWaitsForTheirEnd) {
  const std::string folder = TestEnv::MakeTempDir("program");
  const std::string program = folder + "/sleeper";
  const std::string other = folder + "/other";
  fs::copy_file("/bin/sleep", program);
  fs::copy_file("/bin/sleep", other);
  const pid_t first = StartProgram(program);
  const pid_t second = StartProgram(other);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  // exec has happened once the process runs the file.
  ASSERT_TRUE(TestEnv::WaitUntil([&] {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(first) + "/exe", ec) == program;
  }));
  Platform::ProcessSet set = Platform::ProcessSet::RunningProgram(program);
  EXPECT_EQ(set.Pids(), std::vector<pid_t>{first});

  // The file replaced by rename: the process runs the old one, still found.
  fs::copy_file("/bin/sleep", program + ".new");
  fs::rename(program + ".new", program);
  EXPECT_EQ(Platform::ProcessSet::RunningProgram(program).Pids(), std::vector<pid_t>{first});

  // A process that has not ended stays in the set past a short bound.
  EXPECT_FALSE(set.WaitForAllToEnd(std::chrono::milliseconds(0)));
  EXPECT_EQ(set.SignalAll(SIGTERM), 1u);
  EXPECT_TRUE(set.WaitForAllToEnd(TestEnv::kWaitLimit));
  EXPECT_EQ(set.Count(), 0u);
  int status = 0;
  ASSERT_TRUE(TestEnv::WaitForChild(first, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

  // The other program was never touched.
  EXPECT_EQ(waitpid(second, &status, WNOHANG), 0);
  kill(second, SIGKILL);
  TestEnv::WaitForChild(second, status);
  EXPECT_EQ(Platform::ProcessSet::RunningProgram(program).Count(), 0u);
}

}  // namespace
