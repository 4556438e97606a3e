#pragma once
// Opening addresses and folders with the desktop's handler (xdg-open). The
// program is started with an argument vector, never through a shell, with
// its standard input and output on /dev/null: the handler's complaints
// (no browser, no mail program) are no business of the program's terminal.
// Whether the handler succeeded is known only when it ends; a caller that
// wants to know passes an exit handler, which runs on a background thread.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Platform {
// Called once the started program has ended: true when it exited with
// status 0. Runs on the thread that reaped the child, never the caller's.
using ExitHandler = std::function<void(bool succeeded)>;

// Starts argv[0] (looked up on PATH) with the given arguments and does not
// wait for it; true when the program was started. The child is reaped in
// the background, which then calls `onExit` when one is given.
bool SpawnDetached(const std::vector<std::string>& argv, ExitHandler onExit = {});

// What starts a program; SpawnDetached unless replaced (tests record the
// vectors instead of starting anything; a replaced launcher reports only
// whether it started).
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
// An empty launcher restores the real one.
void SetLauncher(Launcher launcher);

// How a program run to its end went.
struct RunResult {
  enum class Outcome { Exited, NotStarted, Signalled, TimedOut };
  Outcome outcome = Outcome::NotStarted;
  int exitCode = -1;  // with Exited
  bool Succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
};
// Starts argv[0] (looked up on PATH) with the given arguments, its standard
// input and output on /dev/null and its standard error shared, and waits for
// it to end. A program still running after `bound` is killed and reaped
// (TimedOut): a desktop tool that hangs must not hang its caller. Blocks the
// calling thread; signals that arrive meanwhile do not end the wait.
RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds bound);

// Hands one address, "mailto:" link or folder to "xdg-open"; true when the
// launcher started it. `onExit` learns later whether xdg-open succeeded.
bool OpenWithDesktop(const std::string& target, ExitHandler onExit = {});
}  // namespace Platform
