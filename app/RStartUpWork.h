#pragma once
// RStartUpWork: start-up work that needs neither the window nor the
// graphics context, run on a thread of its own while the main thread
// starts the window library and opens the window (some 0.17 s under a
// software driver, most of it loading the driver): it fills the start-up
// heap (RFrameHeap::FillStartUp) and builds the catalogue of images
// (RAnimation::EnumerateAnimations: every picture's header), some 12 to 15
// ms of the main thread otherwise. The fonts wait for the settings (a
// face's glyph resolution is one), which load with the first resize.
//
// Begin, Finish and TakeImageCatalogue belong to the main thread, which
// touches no image catalogue between Begin and Finish and holds no lock
// when it calls Finish (the catalogue reads its pictures' headers under the
// application lock). Finish waits for the thread without a bound: the work
// reads only the program's own assets. A start without Begin (tests, or a
// thread that would not start) builds the catalogue in RApp::StartUp.
//
// Work whose allocations the thread frees stays out of it: its allocator
// heap is not the main thread's, nothing trims that heap's top, and
// decoding a picture there left some 3 MiB resident at the home screen.
#include <string>

class RStartUpWork {
 public:
  RStartUpWork() = delete;

  // Starts the thread; false when it cannot start (the heap is then filled
  // here and start-up builds the catalogue itself).
  static bool Begin(const std::u16string& assetsFolder);
  // Waits for the thread; does nothing without Begin or when called again.
  static void Finish();
  // True once after a finished Begin: the image catalogue is built, and
  // start-up takes it instead of building it again.
  static bool TakeImageCatalogue();
};
