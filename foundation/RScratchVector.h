#pragma once
// RScratchVector: a std::vector lent for one scope from a spare kept per
// thread (and per element type and slot number), and given back empty with
// its capacity when the scope ends. Work done on every edit (ordering the
// canvas after a node is added, taking a branch out of a child list) then
// stops asking the heap for the same buffers each time: on a large map's
// fragmented heap each of those requests can cost more than the work.
//
// Re-entrant: a borrower inside another of the same slot finds the spare
// lent out and starts with a vector of its own. A spare grown past
// kMostKept elements is freed rather than kept. No failure beyond the
// vector's own.
#include <cstddef>
#include <vector>

template <typename T, int Slot = 0>
class RScratchVector {
 public:
  static constexpr size_t kMostKept = size_t{1} << 14;

  RScratchVector() { items.swap(Spare()); }
  ~RScratchVector() {
    items.clear();
    std::vector<T>& spare = Spare();
    if (items.capacity() <= kMostKept && items.capacity() > spare.capacity()) items.swap(spare);
  }
  RScratchVector(const RScratchVector&) = delete;
  RScratchVector& operator=(const RScratchVector&) = delete;

  std::vector<T>& operator*() { return items; }
  std::vector<T>* operator->() { return &items; }

 private:
  static std::vector<T>& Spare() {
    thread_local std::vector<T> spare;
    return spare;
  }
  std::vector<T> items;
};
