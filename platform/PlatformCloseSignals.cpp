#include "platform/PlatformCloseSignals.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

namespace Platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free flags");
std::atomic<int> g_requested{0};
// Made once and never closed: a handler running on another thread while the
// watcher stops must not write into a descriptor number reused meanwhile.
std::atomic<int> g_eventFd{-1};

struct State {
  std::thread watcher;
  std::atomic<bool> stopping{false};
  std::function<void()> wake;
  struct sigaction previous[kSignalCount] = {};
  bool caught[kSignalCount] = {};
  bool installed = false;
};

State& GetState() {
  static auto* state = new State();
  return *state;
}

void OnSignal(int) {
  const int saved = errno;
  g_requested.store(1);
  const int fd = g_eventFd.load();
  if (fd >= 0) {
    const uint64_t one = 1;
    if (write(fd, &one, sizeof(one)) < 0) {
      // A full counter already wakes the watcher.
    }
  }
  errno = saved;
}

void Watch(State* state, int fd) {
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    uint64_t count = 0;
    if (read(fd, &count, sizeof(count)) < 0 && errno != EAGAIN) return;
    if (state->stopping.load()) return;
    if (state->wake) state->wake();
  }
}

}  // namespace

bool CloseSignals::Install(std::function<void()> wake) {
  State& state = GetState();
  if (state.installed) return false;
  if (g_eventFd.load() < 0) {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return false;
    g_eventFd.store(fd);
  }
  state.wake = std::move(wake);
  state.stopping.store(false);
  g_requested.store(0);
  state.watcher = std::thread(&Watch, &state, g_eventFd.load());
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignalCount; ++i) {
    state.caught[i] = false;
    if (sigaction(kSignals[i], nullptr, &state.previous[i]) != 0) continue;
    // A signal ignored at start (SIGHUP under nohup, SIGINT for a job
    // started in the background) stays ignored: whoever started us chose so.
    if (state.previous[i].sa_handler == SIG_IGN) continue;
    state.caught[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
  state.installed = true;
  return true;
}

void CloseSignals::Uninstall() {
  State& state = GetState();
  if (!state.installed) return;
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (state.caught[i]) sigaction(kSignals[i], &state.previous[i], nullptr);
    state.caught[i] = false;
  }
  state.stopping.store(true);
  const uint64_t one = 1;
  if (write(g_eventFd.load(), &one, sizeof(one)) < 0) {
    // A full counter already wakes the watcher.
  }
  if (state.watcher.joinable()) state.watcher.join();
  state.wake = nullptr;
  state.installed = false;
}

bool CloseSignals::IsRequested() { return g_requested.load() != 0; }

bool CloseSignals::TakeRequest() { return g_requested.exchange(0) != 0; }

}  // namespace Platform
