#pragma once
// RStartUpWork: start-up work that needs neither the window nor the
// graphics context, run on a thread of its own while the main thread
// starts the window library and opens the window (some 0.2 s under a
// software driver, most of it loading the driver): it fills the start-up
// heap (RFrameHeap::FillStartUp) and builds the catalogues of images and
// fonts (BuildCatalogues), some 12 to 16 ms of the main thread otherwise.
//
// Begin, Finish and TakeCatalogues belong to the main thread, which
// touches neither catalogue between Begin and Finish and holds no lock
// when it calls Finish (the catalogue reads its images' headers under the
// application lock). Finish waits for the thread without a bound: the work
// reads only the program's own assets. A start without Begin (tests, or a
// thread that would not start) builds the catalogues in RApp::StartUp.
//
// Work whose allocations the thread frees stays out of it: its allocator
// heap is not the main thread's, nothing trims that heap's top, and
// decoding a picture there left some 3 MiB resident at the home screen.
#include <string>

class RStartUpWork {
 public:
  RStartUpWork() = delete;

  // Starts the thread; false when it cannot start (the heap is then filled
  // here and start-up builds the catalogues itself).
  static bool Begin(const std::u16string& assetsFolder);
  // Waits for the thread; does nothing without Begin or when called again.
  static void Finish();
  // True once after a finished Begin: the catalogues are built, and
  // start-up takes them instead of building them again.
  static bool TakeCatalogues();

  // The catalogues start-up needs before its first frame: the images, the
  // fonts, the default family's faces and the fallback ranges. One thread
  // at a time, while no other reads them.
  static void BuildCatalogues(const std::u16string& assetsFolder);
};
