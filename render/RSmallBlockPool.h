#pragma once
// RSmallBlockPool: the blocks of the text layout's arrays (placements, run
// glyphs, run maps, line records and their extras) and the title box's
// two records without malloc's per-block header and 16-byte rounding. A map's
// worth of laid-out titles holds several small blocks each, and those two
// costs were about a tenth of a resting title's heap. Blocks of up to kMaxBytes come from 16 KiB
// slabs of one size class each (sizes in steps of 8 bytes, no header); a
// slab is given back to malloc when its last block goes, except the last
// one with room of its class. Larger blocks go to operator new.
//
// Any thread: each size class has its own lock, held only for one pop or
// push. Allocation fails as operator new does (std::bad_alloc). Free must
// be given the size that Allocate was given. Address-sanitised builds pass
// every block to operator new and a sized operator delete, so that the
// sanitizer checks each block and each size handed back; a Pool object
// (tests) always pools.
#include <atomic>
#include <cstddef>
#include <cstdint>

class RSmallBlockPool {
 public:
  static constexpr size_t kMaxBytes = 512;
  static constexpr size_t kSlabBytes = 16384;

  // The process's pool.
  static void* Allocate(size_t bytes);
  static void Free(void* block, size_t bytes);

  // One pool; the process's is one of these. Destroying it gives back its
  // slabs (its blocks must be freed by then).
  class Pool {
   public:
    Pool() = default;
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void* Allocate(size_t bytes);
    void Free(void* block, size_t bytes);
    // Slabs held, for tests.
    size_t SlabCount() const;

   private:
    struct Slab;
    struct SizeClass {
      std::atomic_flag busy;
      Slab* roomy = nullptr;  // slabs with a free block or untouched room
      size_t slabs = 0;
    };
    static constexpr size_t kClasses = kMaxBytes / 8;
    SizeClass m_classes[kClasses];
  };
};

// A standard allocator over the process's pool, for the small arrays of the
// text layout (a title's line records).
template <typename T>
struct RSmallBlockAllocator {
  using value_type = T;
  static_assert(alignof(T) <= 8);

  RSmallBlockAllocator() noexcept = default;
  template <typename U>
  RSmallBlockAllocator(const RSmallBlockAllocator<U>&) noexcept {}

  T* allocate(size_t n) { return static_cast<T*>(RSmallBlockPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { RSmallBlockPool::Free(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const RSmallBlockAllocator<U>&) const noexcept {
    return true;
  }
};
