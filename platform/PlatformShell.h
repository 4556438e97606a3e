#pragma once
// Opening addresses and folders with the desktop's handler (xdg-open). The
// program is started with an argument vector, never through a shell, with
// its standard input and output on /dev/null: the handler's complaints
// (no browser, no mail program) are no business of the program's terminal.
// Whether the handler succeeded is known only when it ends; a caller that
// wants to know passes an exit handler, which runs on a background thread.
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

// Hands one address, "mailto:" link or folder to "xdg-open"; true when the
// launcher started it. `onExit` learns later whether xdg-open succeeded.
bool OpenWithDesktop(const std::string& target, ExitHandler onExit = {});
}  // namespace Platform
