// The application that the setup tests install in place of the real one:
// it writes its PID into "$HOME/tarlen-stub.started" (complete or not at
// all) and runs until SIGTERM, which it answers by writing
// "$HOME/tarlen-stub.closed" and ending with 0, as the program closes on
// that signal. With TARLEN_STUB_IGNORE_TERM=1 it ignores SIGTERM and runs
// until it is killed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return false;
  const bool ok = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}
}  // namespace

int main() {
  const char* home = std::getenv("HOME");
  if (!home) return 3;
  const char* ignore = std::getenv("TARLEN_STUB_IGNORE_TERM");
  const bool ignoreTerm = ignore && std::string(ignore) == "1";
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  if (ignoreTerm) {
    signal(SIGTERM, SIG_IGN);
  } else {
    sigprocmask(SIG_BLOCK, &set, nullptr);
  }
  // Ready only once the signal is handled as it will be.
  if (!WriteFile(std::string(home) + "/tarlen-stub.started", std::to_string(getpid()) + "\n"))
    return 4;
  if (ignoreTerm) {
    for (;;) pause();
  }
  int received = 0;
  sigwait(&set, &received);
  WriteFile(std::string(home) + "/tarlen-stub.closed", "closed\n");
  return 0;
}
