#pragma once
// RFrameHeap: how the process heap serves the memory a frame borrows and
// gives back. The software GL driver fills fresh scratch blocks with every
// frame's triangles and frees them when the frame is rasterised; when those
// blocks sit at the top of the heap, the allocator hands the pages back to
// the system at once and the next frame faults every one of them in again
// (some 150 page faults and 5 ms more on the main thread for a full editor,
// in some runs and not others, depending on where the blocks landed). A pad
// kept at the top of the heap lets the next frame reuse those pages.
//
// Called once at start-up, before the window opens; safe to call again.
// False when the allocator does not take the setting (drawing still works,
// only without the pad).
class RFrameHeap {
 public:
  RFrameHeap() = delete;

  // Bytes of free memory the heap keeps at its top after it shrinks: about
  // twice the scratch of a full-screen frame of text.
  static constexpr int kTopPad = 4 << 20;

  static bool KeepPad();
};
