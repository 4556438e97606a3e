#include "text/RSoftKeyboardHandler.h"

#include "foundation/RAppClock.h"

RSoftKeyboardHandler::RSoftKeyboardHandler() : mtxKeyboard("RSoftKeyboardHandler::mtxKeyboard") {}

bool RSoftKeyboardHandler::Poll() {
  RMutexLock lock(mtxKeyboard);
  const int64_t now = RAppClock::GetFrameTime();
  // Wrapping subtraction: a mark in the future (a negative difference) raises
  // the flag like a long pause does.
  const int64_t elapsed =
      static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(mark));
  if (elapsed >= 0 && elapsed < kRaiseIntervalMs) return false;
  raised = true;
  mark = now;
  return true;
}

bool RSoftKeyboardHandler::IsRaised() {
  RMutexLock lock(mtxKeyboard);
  return raised;
}

void RSoftKeyboardHandler::Clear() {
  RMutexLock lock(mtxKeyboard);
  raised = false;
}

RSoftKeyboardHandler& GetSoftKeyboardHandler() {
  static RSoftKeyboardHandler handler;
  return handler;
}
