/*
 * Keeps the lock in a function-local static, constructed by the first call.
 */
#include "foundation/RAppLock.h"

RMutex& GetAppLock() {
  static RMutex lock("RInput::mtx");
  return lock;
}
