// The built program, started under the display with a home of its own, told
// to end by a signal as a log-out or `kill` does: it ends through its ordered
// shut-down, which stores the settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestEnv.h"

extern char** environ;

namespace {

// The program with HOME and the XDG folders in `home`; 0 when it cannot start.
pid_t StartProgram(const std::string& home) {
  const std::vector<std::pair<std::string, std::string>> own = {
      {"HOME", home},
      {"XDG_DATA_HOME", home + "/.local/share"},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_CACHE_HOME", home + "/.cache"},
      {"XDG_RUNTIME_DIR", home + "/.run"},
  };
  std::filesystem::create_directories(home + "/.run");
  std::filesystem::permissions(home + "/.run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : own) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
  }
  for (const auto& [name, value] : own) env.push_back(name + "=" + value);
  // The window library unloads the GL driver at its end; what the driver
  // keeps is then reported from a module without a name, which no
  // suppression can match, and would change the exit code this test reads.
  // (The in-process program test keeps the driver loaded instead.)
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = TARLEN_PROGRAM_PATH;
  std::vector<char*> argv = {program.data(), nullptr};
  // As a desktop starts it: a test run from a background job would pass on
  // its ignored SIGINT, which the program then leaves ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? child : 0;
}

// Waits (a bound only a failure reaches) for the child to end; its wait
// status, or -1 when it had to be killed.
int WaitForEnd(pid_t child) {
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

TEST(RMainSignals, ASignalToEndRunsTheOrderedEndWhichStoresTheSettings) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string home = TestEnv::MakeTempDir("home");
    const std::string settings = home + "/.local/share/Larkspinel/Tarlen/AppSettings/App.xml";
    const pid_t child = StartProgram(home);
    ASSERT_GT(child, 0);
    // The start-up stores the settings once (it counts the runs); then the
    // program runs its loop.
    bool started = false;
    for (int i = 0; i < 6000 && !started; ++i) {
      started = TestEnv::ReadBytes(settings).find("RunsSinceLastSoftwareUpdateRequest") !=
                std::string::npos;
      int status = 0;
      if (!started && waitpid(child, &status, WNOHANG) == child) break;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!started) WaitForEnd(child);
    ASSERT_TRUE(started);
    // Removed behind the program's back: only the ordered end writes the
    // settings it holds again.
    ASSERT_TRUE(std::filesystem::remove(settings));
    ASSERT_EQ(kill(child, signal), 0);
    const int status = WaitForEnd(child);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_NE(TestEnv::ReadBytes(settings).find("RunsSinceLastSoftwareUpdateRequest"),
              std::string::npos);
  }
}

}  // namespace
