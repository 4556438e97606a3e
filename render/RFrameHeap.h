#pragma once
// RFrameHeap: how the process heap serves the memory a frame borrows and
// gives back, and the large blocks workers leave behind. The software GL
// driver fills fresh scratch blocks with every frame's triangles and frees
// them when the frame is rasterised; when those blocks sit at the top of
// the heap, the allocator hands the pages back to the system at once and
// the next frame faults every one of them in again (some 150 page faults
// and 5 ms more on the main thread for a full editor, in some runs and not
// others, depending on where the blocks landed). A pad kept at the top of
// the heap lets the next frame reuse those pages.
//
// Called once at start-up, before any thread starts; safe to call again.
// False when the allocator does not take the setting (drawing still works,
// only without the pad or with the allocator's own bound).
class RFrameHeap {
 public:
  RFrameHeap() = delete;

  // Bytes of free memory the heap keeps at its top after it shrinks: about
  // twice the scratch of a full-screen frame of text.
  static constexpr int kTopPad = 4 << 20;

  static bool KeepPad();

  // Blocks of this size and more come straight from the system and go back
  // to it when freed. Left to itself the allocator raises that bound to the
  // size of the largest such block freed so far, and from then on the
  // images that start-up's decoding threads free stay behind in those
  // threads' heaps, where nothing else reuses them (some 9 MiB at the home
  // screen).
  static constexpr int kLargeBlock = 128 << 10;

  static bool ReturnLargeBlocks();

  // Hands the free pages inside the heap back to the system (start-up frees
  // more than the frames that follow reuse); the pad regrows with the next
  // frames. Any thread; false when the allocator has no such call or gave
  // nothing back.
  static bool ReturnFreePages();
  // Threads keep the allocator's heap per thread: with one heap shared by
  // all, the frame's thread waited on the heap's lock while the details
  // workers allocated (frames of 50-70 ms instead of 20-30 while a folder's
  // details arrive), for some 8 MiB less at the home screen.
};
