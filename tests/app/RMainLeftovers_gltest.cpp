// The built program, started under the display with a private HOME, killed
// in the middle of its settings save and started again: what the killed
// writer left beside the settings is gone after the new start, and a live
// writer's file stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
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

namespace fs = std::filesystem;

namespace {

constexpr auto kBound = std::chrono::seconds(60);  // reached only by a failure

class Program {
 public:
  // Starts the program with HOME and the XDG folders inside `home`.
  explicit Program(const std::string& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0) env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    fs::create_directories(home + "/run");
    chmod((home + "/run").c_str(), 0700);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = TARLEN_PROGRAM_PATH;
    char* argv[] = {program.data(), nullptr};
    const std::string log = home + "/program.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() { Kill(); }
  pid_t Pid() const { return m_pid; }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
};

// The files of `folder` (not below it) whose names begin with `prefix`.
std::vector<std::string> Named(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(RMainLeftovers, AStartRemovesWhatAKilledSaveLeft) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string home = TestEnv::MakeTempDir("killed-home");
  const std::string data = home + "/.local/share/Larkspinel/Tarlen";
  const std::string settings = data + "/AppSettings";
  fs::create_directories(settings);

  // The first run is killed as soon as its settings save has made its
  // temporary file (whether the rename was still to come is up to the
  // scheduler; the files planted below stand for a kill that came first).
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, settings.c_str(), IN_CREATE), 0);
  Program first(home);
  const pid_t killed = first.Pid();
  ASSERT_GT(killed, 0);
  const std::string prefix = ".tarlen-" + std::to_string(killed) + "-";
  bool saving = false;
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!saving && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) continue;
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = read(watch, buffer, sizeof(buffer));
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) saving = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (saving) first.Kill();
  }
  close(watch);
  ASSERT_TRUE(saving) << "the program saved no settings within 60 s";
  first.Kill();
  const size_t leftByKill = Named(settings, prefix).size();
  for (const std::string& folder : {settings, data, data + "/Maps/Work"}) {
    fs::create_directories(folder);
    ASSERT_TRUE(TestEnv::WriteBytes(folder + "/" + prefix + "900.tmp", "partial"));
  }
  // A file of a writer that still runs (this test) must stay.
  const std::string live = settings + "/.tarlen-" + std::to_string(getpid()) + "-1.tmp";
  ASSERT_TRUE(TestEnv::WriteBytes(live, "being written"));

  Program second(home);
  ASSERT_GT(second.Pid(), 0);
  const auto left = [&] {
    return Named(settings, prefix).size() + Named(data, prefix).size() +
           Named(data + "/Maps/Work", prefix).size();
  };
  const auto until = std::chrono::steady_clock::now() + kBound;
  while (left() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(left(), 0u) << "left by the killed run " << killed << " (" << leftByKill
                        << " from the kill itself)";
  second.Kill();
  EXPECT_TRUE(fs::exists(live));
}

// An older program killed in a save hid a map's previous file beside its
// path; the map lies outside the data folder, named by its backup there.
// The next start puts the file back in its place.
TEST(RMainLeftovers, AStartPutsBackAMapThatAKilledSaveHid) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string home = TestEnv::MakeTempDir("hidden-map-home");
  const std::string data = home + "/.local/share/Larkspinel/Tarlen";
  const std::string maps = home + "/Documents/Plans";
  const std::string map = maps + "/Garden.nodl";
  const std::string aside = maps + "/.tarlen-replaced-" + std::to_string(TestEnv::DeadPid()) + "-1";
  const std::string partial = maps + "/.tarlen-" + std::to_string(TestEnv::DeadPid()) + "-2.tmp";
  fs::create_directories(maps);
  fs::create_directories(data + "/.Archive/0123_nodl");
  ASSERT_TRUE(TestEnv::WriteBytes(data + "/.Archive/0123_nodl/path.txt", map));
  ASSERT_TRUE(TestEnv::WriteBytes(aside, "the previous map"));
  ASSERT_TRUE(TestEnv::WriteBytes(partial, "part of the new map"));

  Program program(home);
  ASSERT_GT(program.Pid(), 0);
  EXPECT_TRUE(TestEnv::WaitUntil([&] { return fs::exists(map) && !fs::exists(partial); }));
  program.Kill();
  EXPECT_EQ(TestEnv::ReadBytes(map), "the previous map");
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_FALSE(fs::exists(partial));
}

}  // namespace
