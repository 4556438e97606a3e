#pragma once
// Every test executable runs with HOME and the XDG folders pointing into a
// private temporary folder, so no test ever touches the user's real files.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TestEnv {
// The temporary HOME of this test run (UTF-8, no trailing '/').
const std::string& Home();
// A new empty folder below the temporary HOME, unique for each call.
std::string MakeTempDir(const std::string& hint = "t");
// Where tests leave files for a person to look at (screenshots).
std::string ArtifactDir();
// Writes bytes to a file, creating nothing else; returns success.
bool WriteBytes(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// The bound of every wait for a child process, a socket or a thread: only a
// failure reaches it, however loaded the machine is.
constexpr int kWaitLimitMs = 60000;
constexpr std::chrono::milliseconds kWaitLimit{kWaitLimitMs};
// Asks done() every few milliseconds until it answers true (true, at once)
// or kWaitLimit has passed (false).
bool WaitUntil(const std::function<bool()>& done);
// Waits for the child to end (true, its status set) for at most
// kWaitLimit; a child still running then is killed and reaped (false).
bool WaitForChild(pid_t child, int& status);
// A PID that no process holds any more: a child's, once it has been reaped.
pid_t DeadPid();
// Runs a program (argv[0] a full path) with its output discarded; true when
// it ended with exit code 0.
bool RunQuietly(const std::vector<std::string>& argv);
// Appends what a pipe delivers until its writers closed it (true) or
// kWaitLimit has passed (false). The descriptor stays open.
bool ReadPipeToEnd(int fd, std::string& out);
}  // namespace TestEnv
