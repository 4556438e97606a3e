/*
 * Finds this user's processes that run a given program, then signals them and waits for their end
 * through process descriptors. RunningProgram scans /proc and fills a ProcessSet, which owns each
 * descriptor until the process is seen to end, the set is destroyed or another set is moved into
 * it. Waits turn their bound into a fixed deadline on the steady clock, so interruptions and clock
 * changes do not stretch them.
 */
#include "platform/PlatformProcesses.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Platform {
namespace {
using Clock = std::chrono::steady_clock;

// Kept within 0 and INT_MAX because poll takes an int and reads a negative timeout as "wait for
// ever".
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

std::string ReadLink(const std::string& path) {
  char buffer[PATH_MAX + 32];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  // readlink neither adds a terminating zero nor reports truncation, so a completely filled buffer
  // is treated as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

// Whether the process's executable is `program` (see RunningProgram).
bool RunsProgram(const std::string& procEntry, const struct stat& programStat, bool programExists,
                 const std::string& program) {
  struct stat exe {};
  // stat follows the exe link to the running file itself, so a hard link or another spelling of
  // the path matches too.
  if (programExists && stat((procEntry + "/exe").c_str(), &exe) == 0 &&
      exe.st_dev == programStat.st_dev && exe.st_ino == programStat.st_ino) {
    return true;
  }
  const std::string target = ReadLink(procEntry + "/exe");
  // Linux appends " (deleted)" to the link's text once the executable has been unlinked, as
  // happens when an update replaces it.
  return target == program || target == program + " (deleted)";
}
}  // namespace

int OpenProcessDescriptor(pid_t pid) {
  // glibc's wrapper lacks C linkage in its header; the call itself is plain.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool WaitForProcessEnd(int pidfd, std::chrono::milliseconds bound, int wakeFd) {
  const Clock::time_point deadline = Clock::now() + bound;
  for (;;) {
    struct pollfd fds[2] = {{pidfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // Without a wakeFd only the first entry is polled. A bound of zero still polls once, so a
    // process that has already ended is reported as such.
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, RemainingMs(deadline));
    if (ready < 0 && errno != EINTR) return false;
    // Tested ahead of wakeFd, so an end that coincides with a wake-up counts as an end.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
    if (ready > 0 && wakeFd >= 0 && fds[1].revents) return false;
    // Remaining time is rounded down to whole milliseconds, so the deadline is checked again; an
    // interrupted poll also goes round with the time that is left.
    if (ready == 0 && RemainingMs(deadline) == 0) return false;
  }
}

ProcessSet::~ProcessSet() { Release(); }

ProcessSet::ProcessSet(ProcessSet&& other) noexcept : m_processes(std::move(other.m_processes)) {
  // The source must hold nothing afterwards, or its destructor would close descriptors that now
  // belong here.
  other.m_processes.clear();
}

ProcessSet& ProcessSet::operator=(ProcessSet&& other) noexcept {
  if (this != &other) {
    // The descriptors held so far are closed first; overwriting the list would leak them.
    Release();
    m_processes = std::move(other.m_processes);
    other.m_processes.clear();
  }
  return *this;
}

void ProcessSet::Release() {
  for (const Held& held : m_processes) close(held.pidfd);
  m_processes.clear();
}

ProcessSet ProcessSet::RunningProgram(const std::string& program) {
  ProcessSet set;
  struct stat programStat {};
  const bool programExists = stat(program.c_str(), &programStat) == 0;
  DIR* proc = opendir("/proc");
  if (!proc) return set;
  const uid_t uid = getuid();
  const pid_t self = getpid();
  while (struct dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not plain numbers, such as "self" or "meminfo", and this process
    // itself.
    if (number <= 0 || *end != '\0' || number == self) continue;
    const pid_t pid = static_cast<pid_t>(number);
    const std::string procEntry = std::string("/proc/") + entry->d_name;
    struct stat owner {};
    // A process can vanish during the scan; a failure here or in the steps below just leaves it
    // out.
    if (stat(procEntry.c_str(), &owner) != 0 || owner.st_uid != uid) continue;
    // Held first, checked after: the descriptor pins this very process.
    const int pidfd = OpenProcessDescriptor(pid);
    if (pidfd < 0) continue;
    if (RunsProgram(procEntry, programStat, programExists, program)) {
      set.m_processes.push_back({pid, pidfd});
    } else {
      close(pidfd);
    }
  }
  closedir(proc);
  return set;
}

std::vector<pid_t> ProcessSet::Pids() const {
  std::vector<pid_t> pids;
  for (const Held& held : m_processes) pids.push_back(held.pid);
  return pids;
}

size_t ProcessSet::SignalAll(int signal) {
  size_t reached = 0;
  for (const Held& held : m_processes) {
    // A failed send is not counted, and the loop goes on to the rest.
    if (syscall(SYS_pidfd_send_signal, held.pidfd, signal, nullptr, 0) == 0) ++reached;
  }
  return reached;
}

bool ProcessSet::WaitForAllToEnd(std::chrono::milliseconds bound, int wakeFd) {
  // One deadline serves the whole set: with a bound of 5000 ms, if the first wait takes 3000, 2000
  // remain for the others together.
  const Clock::time_point deadline = Clock::now() + bound;
  while (!m_processes.empty()) {
    if (!WaitForProcessEnd(m_processes.back().pidfd,
                           std::chrono::milliseconds(RemainingMs(deadline)), wakeFd)) {
      return false;
    }
    close(m_processes.back().pidfd);
    m_processes.pop_back();
  }
  return true;
}

}  // namespace Platform
