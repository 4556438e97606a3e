/*
 * Gives a test process a throwaway home folder, plus helpers for files, bounded waits and child
 * processes. The first call of Home() creates the folder and redirects the environment, so it must
 * come before any code that reads HOME or the XDG variables. MakeTempDir() goes through Home() as
 * well. WaitForChild() polls through WaitUntil(), and RunQuietly() relies on it to reap the
 * program it spawns.
 */
#include "support/TestEnv.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {
std::string g_home;

// Set up before main's first test: HOME and XDG_* into a fresh temporary folder.
struct HomeSetup {
  HomeSetup() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarlen-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    g_home = tmpl;
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_home + "/.run").c_str(), 1);
    std::filesystem::create_directories(g_home + "/.run");
    std::filesystem::permissions(g_home + "/.run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_MUSIC_DIR");
    unsetenv("XDG_VIDEOS_DIR");
    unsetenv("XDG_DESKTOP_DIR");
  }
  ~HomeSetup() {
    // With an error code remove_all reports failure without a filesystem exception, which must not
    // escape a destructor.
    std::error_code ec;
    if (!getenv("TARLEN_KEEP_TEST_HOME")) std::filesystem::remove_all(g_home, ec);
  }
};
HomeSetup& Setup() {
  static HomeSetup s;
  return s;
}
}  // namespace

namespace TestEnv {
const std::string& Home() {
  Setup();
  return g_home;
}

std::string MakeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  // The counter is shared by all hints: "a" then "b" give a-1 and b-2.
  std::string dir = Home() + "/tmp/" + hint + "-" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ArtifactDir() {
  std::string dir = TARLEN_ARTIFACT_DIR;
  std::filesystem::create_directories(dir);
  return dir;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WaitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool WaitForChild(pid_t child, int& status) {
  // With WNOHANG, waitpid returns 0 while the child still runs, so only its own PID counts as
  // ended.
  const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  return ended;
}

pid_t DeadPid() {
  const pid_t child = fork();
  // _exit skips static destructors; with exit, the child would run ~HomeSetup and delete the
  // parent's home.
  if (child == 0) _exit(0);
  int status = 0;
  // An ended child keeps its PID as a zombie until this reaps it.
  waitpid(child, &status, 0);
  return child;
}

bool RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order matters: after a failed spawn pid may still be 0, which kill and waitpid take as the
  // caller's whole process group.
  return rc == 0 && WaitForChild(pid, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ReadPipeToEnd(int fd, std::string& out) {
  // The deadline is fixed once, so a writer that trickles data cannot extend it: after 45 s of the
  // 60, poll gets at most 15000 ms.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}
}  // namespace TestEnv
