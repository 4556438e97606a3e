#pragma once
// Opening addresses and folders with the desktop's handler (xdg-open). The
// program is started with an argument vector, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace Platform {
// Starts argv[0] (looked up on PATH) with the given arguments and does not
// wait for it; true when the program was started. The child is reaped in
// the background.
bool SpawnDetached(const std::vector<std::string>& argv);

// What starts a program; SpawnDetached unless replaced (tests record the
// vectors instead of starting anything).
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
// An empty launcher restores the real one.
void SetLauncher(Launcher launcher);

// Hands one address, "mailto:" link or folder to "xdg-open"; true when the
// launcher started it.
bool OpenWithDesktop(const std::string& target);
}  // namespace Platform
