// Signals to end become close requests; their watcher wakes whoever waits.
#include "platform/PlatformCloseSignals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Platform::CloseSignals;

// Counts the watcher's wake calls, from its thread.
class Wakes {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_count;
      m_cv.notify_all();
    };
  }
  // Waits for the count to reach n (a bound against hangs only).
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(60), [&] { return m_count >= n; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int m_count = 0;
};

// Gives a signal the disposition a test needs and the original one back
// afterwards (a test run from a background job starts with SIGINT ignored).
class ScopedDisposition {
 public:
  ScopedDisposition(int signal, void (*handler)(int)) : m_signal(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &m_original);
  }
  ~ScopedDisposition() { sigaction(m_signal, &m_original, nullptr); }

 private:
  int m_signal;
  struct sigaction m_original {};
};

void (*Disposition(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(CloseSignals, EachSignalToEndBecomesOneCloseRequestAndWakesTheLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScopedDisposition byDefault(signal, SIG_DFL);
    Wakes wakes;
    ASSERT_TRUE(CloseSignals::Install(wakes.Callback()));
    EXPECT_FALSE(CloseSignals::Install(wakes.Callback()));  // once at a time
    EXPECT_FALSE(CloseSignals::IsRequested());
    ASSERT_EQ(raise(signal), 0);  // without the handler this ends the test program
    EXPECT_TRUE(wakes.WaitFor(1));
    EXPECT_TRUE(CloseSignals::IsRequested());
    EXPECT_TRUE(CloseSignals::TakeRequest());
    EXPECT_FALSE(CloseSignals::IsRequested());
    EXPECT_FALSE(CloseSignals::TakeRequest());
    CloseSignals::Uninstall();
    EXPECT_EQ(Disposition(signal), SIG_DFL);
    CloseSignals::Uninstall();  // harmless
  }
}

TEST(CloseSignals, ASignalIgnoredAtStartStaysIgnored) {
  ScopedDisposition ignored(SIGHUP, SIG_IGN);
  Wakes wakes;
  ASSERT_TRUE(CloseSignals::Install(wakes.Callback()));
  ASSERT_EQ(raise(SIGHUP), 0);
  EXPECT_FALSE(CloseSignals::IsRequested());
  EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
  CloseSignals::Uninstall();
  EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
}

}  // namespace
