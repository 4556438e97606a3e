#pragma once
// Requests to end that come from outside the window: SIGTERM (log-out,
// `kill`), SIGINT (a terminal's Ctrl+C) and SIGHUP (the terminal went). The
// program treats each as a press of the window's close button, so it ends
// through its ordered shut-down and keeps its settings and documents.
//
// The handler does only what is safe inside a signal handler: it sets a
// flag and writes to an eventfd. A watcher thread reads the eventfd and
// calls the wake function, so a main loop that waits for window events can
// be woken to see the flag. Install and Uninstall belong to the main thread;
// the flag may be read from any thread. Failures are return values.
#include <functional>

namespace Platform {

class CloseSignals {
 public:
  CloseSignals() = delete;

  // Catches the three signals and starts the watcher, which calls `wake` on
  // its own thread after each signal. False (the signals keep their previous
  // action) when the watcher cannot start or it is already installed.
  static bool Install(std::function<void()> wake);
  // Stops the watcher (waiting for it, so `wake` is never called after this
  // returns) and gives the signals back their previous action. Harmless when
  // not installed.
  static void Uninstall();

  // Whether a signal asked to close since the last TakeRequest.
  static bool IsRequested();
  // Answers IsRequested and clears the request.
  static bool TakeRequest();
};

}  // namespace Platform
