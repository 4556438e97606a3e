#pragma once
// The application's frame time. The application shell stores it at the start
// of every update; lower layers (the soft-keyboard throttle, and anything that
// must pace itself by frames) read it. It lives here, below the shell, because
// those readers may not include the shell, and so tests can set it directly.
#include <cstdint>

class RAppClock {
 public:
  // Milliseconds of a monotonic clock that counts from system start (not
  // from program start), read and written atomically from any thread.
  static int64_t GetFrameTime();
  static void SetFrameTime(int64_t milliseconds);
};
