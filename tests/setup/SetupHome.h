#pragma once
// A user's home for the setup tests: a new temporary folder with the XDG
// folders and a desktop below it, and the real setup programs of the build
// run in it as child processes, with HOME and every XDG variable pointing
// inside (never at the user's own) and the desktop's tools on PATH.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace SetupTest {

// The programs and payload files of the build.
std::string SetupWithStub();   // tarlen-setup carrying the stub application
std::string RealSetup();       // the build's tarlen-setup
std::string RealProgram();     // the build's tarlen
std::string BuiltUninstaller();
std::string StubProgram();
std::string ProgramIcon();
std::string DocumentIcon();

struct Outcome {
  bool exited = false;  // false: killed by a signal, or still running at the bound
  int code = -1;
  std::string out, err;
};

// What a child does between fork and exec (only async-signal-safe calls);
// it returns false to give up (the child then ends with 126).
using BeforeExec = std::function<bool()>;

class Home {
 public:
  Home();
  std::string home, data, config, desktop;

  // The child's environment: the test's own with HOME and the XDG
  // variables replaced, the desktop session's variables removed, plus
  // `extra` ("NAME=value").
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;

  // Runs argv (argv[0] a path) to its end, at most the wait bound; standard
  // input /dev/null, output and error collected. With `stdoutFd` the
  // child's standard output goes there instead (and `out` stays empty).
  Outcome Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
              const BeforeExec& beforeExec = {}, int stdoutFd = -1) const;
  // Starts argv and does not wait; the child's PID (or -1).
  pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
              const BeforeExec& beforeExec = {}, int stdoutFd = -1,
              const std::string& errFile = "") const;
  // tarlen-setup with the stub, terms accepted, plus `args`.
  Outcome Install(const std::vector<std::string>& args = {}) const;

  std::string DefaultFolder() const { return home + "/.local/lib/Larkspinel/Tarlen"; }
  std::string RecordFile() const { return config + "/Larkspinel/Tarlen/install.xml"; }

  // Every entry below the home: folders by name, files with size and
  // modification time (nanoseconds), links with their target.
  std::map<std::string, std::string> Listing() const;
};

// The whole file; empty when it cannot be read.
std::string Read(const std::string& path);
bool IsExecutable(const std::string& path);
// Waits (at most the bound) until the process, not necessarily a child of
// ours, has ended.
bool WaitForEnd(pid_t pid);

}  // namespace SetupTest
