#pragma once
// The soft-keyboard request flag. Text editing raises it on input (at most
// once per 250 ms of frame time); the application view and the URL
// downloader read and lower it. This program shows no on-screen keyboard.
#include <cstdint>

#include "foundation/RMutex.h"

class RGUIControl;

class RSoftKeyboardHandler {
 public:
  static constexpr int64_t kRaiseIntervalMs = 250;

  RSoftKeyboardHandler();
  RSoftKeyboardHandler(const RSoftKeyboardHandler&) = delete;
  RSoftKeyboardHandler& operator=(const RSoftKeyboardHandler&) = delete;

  // Raises the flag and renews the mark unless the last raise lies less than
  // 250 ms of frame time back; true when it raised.
  bool Poll();
  // The same as Poll; the control and the further arguments are not used.
  template <typename... Args>
  bool PollFor(const RGUIControl* /*control*/, const Args&... /*unused*/) {
    return Poll();
  }
  bool IsRaised();
  void Clear();

  // Callers take the lock around Poll, IsRaised and Clear; the operations
  // take it too (it is re-entrant), so a lone call is safe as well.
  RMutex mtxKeyboard;
  // Set by dialogs while the focus moves between their fields.
  bool bKeepRaised = false;

 private:
  bool raised = false;
  int64_t mark = 0;  // frame time of the last raise, ms
};

// The process-wide handler, created on first use.
RSoftKeyboardHandler& GetSoftKeyboardHandler();
