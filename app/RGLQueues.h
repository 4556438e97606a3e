#pragma once
// The GPU step of the frame tick: with the application lock held, at most
// one queued texture, framebuffer and renderbuffer deletion, then at most
// one queued texture upload. The tick calls it whenever its frame interval
// has passed; a burst of worker uploads is thus spread over as many frames.
class RGLQueues {
 public:
  RGLQueues() = delete;

  // Main thread only (the steps do nothing elsewhere). Returns whether an
  // upload was taken from the queue.
  static bool RunTickStep();
};
