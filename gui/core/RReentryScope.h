#pragma once
// Holds a control's re-entry flag for a scope: the operations that guard
// themselves against being re-entered for the same control (ScrollIntoView,
// the slide-in operations) run only when the flag was clear, and clear it
// again when they leave. Main thread.
#include <atomic>

class RReentryScope {
 public:
  explicit RReentryScope(std::atomic<bool>& flag) : m_flag(flag), m_entered(!flag.exchange(true)) {}
  ~RReentryScope() {
    if (m_entered) m_flag.store(false);
  }
  RReentryScope(const RReentryScope&) = delete;
  RReentryScope& operator=(const RReentryScope&) = delete;
  // False when the flag was already set: the caller returns at once.
  bool Entered() const { return m_entered; }

 private:
  std::atomic<bool>& m_flag;
  bool m_entered;
};
