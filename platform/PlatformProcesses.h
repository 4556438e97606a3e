#pragma once
// Other processes of this user, found by the program they run, asked to end
// and waited for. Each process is held by a process descriptor (pidfd) from
// the moment it is found, so a signal or a wait can never reach another
// process that later got the same number. Waits are on the processes' end,
// with a deadline, never by sleeping. Any thread; failures are results.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace Platform {

// Waits until the process behind `pidfd` has ended (true), `bound` has
// passed or `wakeFd` (when not -1) became readable (false).
bool WaitForProcessEnd(int pidfd, std::chrono::milliseconds bound, int wakeFd = -1);
// A close-on-exec process descriptor for `pid`; -1 when it cannot be had.
int OpenProcessDescriptor(pid_t pid);

class ProcessSet {
 public:
  ProcessSet() = default;
  ~ProcessSet();
  ProcessSet(ProcessSet&& other) noexcept;
  ProcessSet& operator=(ProcessSet&& other) noexcept;
  ProcessSet(const ProcessSet&) = delete;
  ProcessSet& operator=(const ProcessSet&) = delete;

  // The processes of this user, this one excepted, whose executable is the
  // file at `program`: the same file (device and inode), or, for a program
  // whose file was replaced or removed since it started, the same path.
  static ProcessSet RunningProgram(const std::string& program);

  size_t Count() const { return m_processes.size(); }
  std::vector<pid_t> Pids() const;
  // Sends the signal to every process still held; the number it reached.
  size_t SignalAll(int signal);
  // Waits until every process has ended (true), or `bound` has passed or
  // `wakeFd` became readable (false: some still run). Ended processes are
  // let go, so Count() then tells how many still run.
  bool WaitForAllToEnd(std::chrono::milliseconds bound, int wakeFd = -1);

 private:
  struct Held {
    pid_t pid;
    int pidfd;
  };
  void Release();
  std::vector<Held> m_processes;
};

}  // namespace Platform
