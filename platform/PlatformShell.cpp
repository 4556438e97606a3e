#include "platform/PlatformShell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/PlatformProcesses.h"

extern char** environ;

namespace Platform {
namespace {
std::mutex g_launcherMutex;
Launcher g_launcher;

void ReapInBackground(pid_t pid, ExitHandler onExit) {
  try {
    std::thread([pid, onExit = std::move(onExit)] {
      int status = 0;
      pid_t reaped = 0;
      while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
      }
      if (onExit) onExit(reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the child stays a zombie until the program ends, and its
    // outcome goes unheard; harmless.
  }
}

// The child's standard input and output, and unless `keepErrors` its
// standard error, on /dev/null.
class SilentStreams {
 public:
  explicit SilentStreams(bool keepErrors = false) {
    m_ready = posix_spawn_file_actions_init(&m_actions) == 0;
    for (int fd = 0; m_ready && fd <= (keepErrors ? 1 : 2); ++fd) {
      m_ready = posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null",
                                                 fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
    }
  }
  ~SilentStreams() { posix_spawn_file_actions_destroy(&m_actions); }
  SilentStreams(const SilentStreams&) = delete;
  SilentStreams& operator=(const SilentStreams&) = delete;
  const posix_spawn_file_actions_t* Get() const { return m_ready ? &m_actions : nullptr; }

 private:
  posix_spawn_file_actions_t m_actions;
  bool m_ready = false;
};

// Starts argv with the streams given; the child's PID, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const SilentStreams& streams) {
  if (argv.empty() || argv[0].empty() || !streams.Get()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // glibc reports a failed exec (missing program) as the spawn's result.
  if (posix_spawnp(&pid, args[0], streams.Get(), nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

int ReapNow(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}
}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv, ExitHandler onExit) {
  const pid_t pid = Spawn(argv, SilentStreams());
  if (pid < 0) return false;
  ReapInBackground(pid, std::move(onExit));
  return true;
}

RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds bound) {
  RunResult result;
  const pid_t pid = Spawn(argv, SilentStreams(true));
  if (pid < 0) return result;
  const int pidfd = OpenProcessDescriptor(pid);
  if (pidfd >= 0 && !WaitForProcessEnd(pidfd, bound)) {
    kill(pid, SIGKILL);
    ReapNow(pid);
    close(pidfd);
    result.outcome = RunResult::Outcome::TimedOut;
    return result;
  }
  if (pidfd >= 0) close(pidfd);
  // Without a process descriptor the wait has no bound: the child is ours
  // and ends or is killed with us.
  const int status = ReapNow(pid);
  if (WIFEXITED(status)) {
    result.outcome = RunResult::Outcome::Exited;
    result.exitCode = WEXITSTATUS(status);
  } else {
    result.outcome = RunResult::Outcome::Signalled;
  }
  return result;
}

void SetLauncher(Launcher launcher) {
  std::lock_guard<std::mutex> lock(g_launcherMutex);
  g_launcher = std::move(launcher);
}

bool OpenWithDesktop(const std::string& target, ExitHandler onExit) {
  Launcher launcher;
  {
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    launcher = g_launcher;
  }
  const std::vector<std::string> argv{"xdg-open", target};
  return launcher ? launcher(argv) : SpawnDetached(argv, std::move(onExit));
}
}  // namespace Platform
