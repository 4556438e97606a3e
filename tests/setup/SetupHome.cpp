/*
 * Gives each setup test a throwaway home and runs programs in it as child processes. The
 * constructor builds the folder tree; after that, Run and Install go through Start, which forks
 * and executes with the environment made by Environment. Run then waits, turns the wait status
 * into an Outcome and reads back what the child printed. Listing takes a text snapshot of the
 * tree, so that two snapshots can be compared with == around a run.
 */
#include "setup/SetupHome.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/PlatformProcesses.h"
#include "support/TestEnv.h"

extern char** environ;

namespace SetupTest {
namespace fs = std::filesystem;

std::string SetupWithStub() { return TARLEN_SETUP_WITH_STUB; }
std::string RealSetup() { return TARLEN_SETUP_REAL; }
std::string RealProgram() { return TARLEN_PROGRAM_REAL; }
std::string BuiltUninstaller() { return TARLEN_UNINSTALLER_BUILT; }
std::string StubProgram() { return TARLEN_STUB_PROGRAM; }
std::string ProgramIcon() { return TARLEN_PROGRAM_ICON; }
std::string DocumentIcon() { return TARLEN_DOCUMENT_ICON; }

namespace {
bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

Home::Home() {
  home = TestEnv::MakeTempDir("setup-home");
  data = home + "/.local/share";
  config = home + "/.config";
  desktop = home + "/Desktop";
  for (const std::string& folder : {data, config, desktop, home + "/.cache", home + "/.local/state",
                                    home + "/.system-data", home + "/.system-config"}) {
    fs::create_directories(folder);
  }
  // A runtime directory must be open to its owner alone, hence 0700 here and not the default mode
  // of the folders above.
  mkdir((home + "/.run").c_str(), 0700);
}

std::vector<std::string> Home::Environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> env;
  for (char** at = environ; *at; ++at) {
    // The bare "XDG_" prefix also drops variables that are not set again below, such as
    // XDG_CURRENT_DESKTOP. Stub switches can reach the child only through `extra`.
    if (StartsWith(*at, "HOME=") || StartsWith(*at, "XDG_") || StartsWith(*at, "DESKTOP_SESSION=") ||
        StartsWith(*at, "KDE_") || StartsWith(*at, "GNOME_") || StartsWith(*at, "TARLEN_STUB_")) {
      continue;
    }
    env.push_back(*at);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_DATA_HOME=" + data);
  env.push_back("XDG_CONFIG_HOME=" + config);
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  env.push_back("XDG_STATE_HOME=" + home + "/.local/state");
  env.push_back("XDG_RUNTIME_DIR=" + home + "/.run");
  env.push_back("XDG_DATA_DIRS=" + home + "/.system-data");
  env.push_back("XDG_CONFIG_DIRS=" + home + "/.system-config");
  // Appended, not merged: an extra "HOME=" would stand as a second entry after the one above.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

pid_t Home::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                  const BeforeExec& beforeExec, int stdoutFd, const std::string& errFile) const {
  const std::vector<std::string> env = Environment(extraEnv);
  // These arrays only borrow the text of `argv` and `env`, and are filled before the fork because
  // allocating memory in the child is not async-signal-safe.
  std::vector<char*> args, envs;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envs.push_back(const_cast<char*>(e.c_str()));
  envs.push_back(nullptr);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int err = errFile.empty() ? -1 : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = fork();
  if (pid == 0) {
    if (in >= 0) dup2(in, 0);
    if (stdoutFd >= 0) dup2(stdoutFd, 1);
    if (err >= 0) dup2(err, 2);
    // Runs after the redirections and before the new program, so limits or mounts set here apply
    // to the child alone.
    if (beforeExec && !beforeExec()) _exit(126);
    execve(args[0], args.data(), envs.data());
    // Reached only when execve fails. _exit leaves the stdio buffers copied from the test
    // unflushed, so its pending output is not printed twice.
    _exit(127);
  }
  if (in >= 0) close(in);
  if (err >= 0) close(err);
  return pid;
}

Outcome Home::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                  const BeforeExec& beforeExec, int stdoutFd) const {
  Outcome outcome;
  // Both files lie beside the home, not in it, so Listing never sees them: for /tmp/h the output
  // goes to /tmp/h/../h.out. Two runs at once in one home would share them.
  const std::string outFile = home + "/../" + fs::path(home).filename().string() + ".out";
  const std::string errFile = home + "/../" + fs::path(home).filename().string() + ".err";
  int out = stdoutFd;
  if (out < 0) out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = Start(argv, extraEnv, beforeExec, out, errFile);
  // A descriptor passed in by the caller stays open; closing it is the caller's task.
  if (stdoutFd < 0 && out >= 0) close(out);
  if (pid < 0) return outcome;
  int status = 0;
  if (TestEnv::WaitForChild(pid, status) && WIFEXITED(status)) {
    outcome.exited = true;
    outcome.code = WEXITSTATUS(status);
  }
  if (stdoutFd < 0) outcome.out = Read(outFile);
  outcome.err = Read(errFile);
  unlink(outFile.c_str());
  unlink(errFile.c_str());
  return outcome;
}

Outcome Home::Install(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{SetupWithStub(), "--accept-terms"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv);
}

std::map<std::string, std::string> Home::Listing() const {
  std::map<std::string, std::string> listing;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(home, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    // Skips the home and its slash: /tmp/h/Desktop under /tmp/h becomes "Desktop".
    const std::string name = path.substr(home.size() + 1);
    struct stat info {};
    // lstat describes a link itself, so one with a missing target is still listed.
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // No time for folders: creating and removing a temporary file changes a folder's
      // modification time even when its contents end up the same.
      listing[name] = "folder";
    } else if (S_ISLNK(info.st_mode)) {
      listing[name] = "link to " + fs::read_symlink(path, ec).string();
    } else {
      // The digits after the dot count nanoseconds without padding: 5 s and 7 ns gives "5.7".
      listing[name] = std::to_string(info.st_size) + " bytes, modified " +
                      std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
  }
  return listing;
}

std::string Read(const std::string& path) { return TestEnv::ReadBytes(path); }

bool IsExecutable(const std::string& path) {
  struct stat info {};
  // Follows links and looks at the owner's execute bit only.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

bool WaitForEnd(pid_t pid) {
  const int pidfd = Platform::OpenProcessDescriptor(pid);
  // Without a descriptor nothing is waited for: signal 0 merely probes the PID at this moment.
  if (pidfd < 0) return kill(pid, 0) != 0;
  const bool ended = Platform::WaitForProcessEnd(pidfd, TestEnv::kWaitLimit);
  close(pidfd);
  return ended;
}

}  // namespace SetupTest
