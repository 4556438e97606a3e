#pragma once
// The GPU step of the frame tick: with the application lock held, at most
// one queued texture, framebuffer and renderbuffer deletion, then queued
// texture uploads while the step's time budget lasts (at least one). A
// burst of worker uploads (a list's pictures coming into view) thus lands
// in a few frames without making any one frame long.
#include <cstdint>

class RGLQueues {
 public:
  RGLQueues() = delete;

  // The time one step may spend on uploads once the first is done.
  static constexpr int64_t kUploadBudgetMicroseconds = 6000;

  // Main thread only (the steps do nothing elsewhere). Returns whether an
  // upload was taken from the queue.
  static bool RunTickStep();
};
