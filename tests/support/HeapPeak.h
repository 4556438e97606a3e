#pragma once
// HeapPeak: the most memory the process took, above what it held when the
// watch began, for as long as one watch is alive. Under AddressSanitizer
// every allocation and free of any thread is counted through the
// sanitizer's hooks, so the figure is the heap's exact high point. Without
// it the process's peak resident size stands in (reset when the watch
// begins); a large block that is written, as a reader's buffer is, shows
// there as well. One watch at a time; the figure may be read on any thread.
#include <cstddef>

class HeapPeak {
 public:
  HeapPeak();
  ~HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  // Bytes above the start at the highest point so far.
  size_t Growth() const;

 private:
  size_t m_startResident = 0;
};
