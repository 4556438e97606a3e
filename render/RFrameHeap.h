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
#include <cstddef>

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

  // Start-up touches some 20 MiB of heap it has never used before (the
  // driver's set-up, glyph pages, the catalogue), and every fresh page
  // costs a fault of its own: some 30 us each in a virtual machine here,
  // against under 2 us a page when the system fills a whole range in one
  // call. So the heap starts with kStartUpHeap bytes filled at once, and
  // until EndStartUp() memory freed at its top stays there for the next
  // allocations. The filled bytes start-up never takes are resident until
  // the home screen has drawn, on top of everything start-up holds then:
  // the fill is the heap's reach at that moment (some 20 MiB), no more.
  // Main thread, at the start, after KeepPad() and ReturnLargeBlocks()
  // (whose bound it leaves as it was); false when the allocator or the
  // system does not take it.
  static constexpr size_t kStartUpHeap = 20 << 20;
  static bool PrepareStartUp();
  // PrepareStartUp() in two steps, so that the filling (some 6 to 9 ms)
  // runs on another thread while the main thread goes on: ReserveStartUp()
  // on the main thread as above, then FillStartUp() on any thread, once.
  static bool ReserveStartUp();
  static bool FillStartUp();
  // Puts back the allocator's bound for giving the top of the heap back;
  // the next ReturnFreePages() gives back what start-up left free.
  static bool EndStartUp();
  // Threads keep the allocator's heap per thread: with one heap shared by
  // all, the frame's thread waited on the heap's lock while the details
  // workers allocated (frames of 50-70 ms instead of 20-30 while a folder's
  // details arrive), for some 8 MiB less at the home screen.
};
