// The slabs of the small-block pool and the process's pool.
#include "render/RSmallBlockPool.h"

#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TARLEN_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARLEN_POOL_BYPASS 1
#endif
#endif

// A slab's header; its blocks follow, each a free-list link while free.
struct RSmallBlockPool::Pool::Slab {
  Slab* prev = nullptr;
  Slab* next = nullptr;
  void* free = nullptr;  // freed blocks
  uint32_t size = 0;     // of each block
  uint32_t live = 0;     // blocks handed out
  uint32_t used = 0;     // bytes after the header ever handed out
  bool listed = false;   // in its class's list of slabs with room
};

namespace {

// Room for a slab's header, keeping its blocks 8-byte aligned.
constexpr size_t kHeader = 48;

class SpinLock {
 public:
  explicit SpinLock(std::atomic_flag& flag) : m_flag(flag) {
    int spins = 0;
    while (m_flag.test_and_set(std::memory_order_acquire)) {
      if (++spins > 64) std::this_thread::yield();
    }
  }
  ~SpinLock() { m_flag.clear(std::memory_order_release); }
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

 private:
  std::atomic_flag& m_flag;
};

size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / 8; }

}  // namespace

RSmallBlockPool::Pool::~Pool() {
  for (SizeClass& c : m_classes) {
    // Only empty slabs are listed at the end of a pool's life; a slab still
    // holding blocks is left alone rather than pulled from under them.
    for (Slab* s = c.roomy; s != nullptr;) {
      Slab* next = s->next;
      if (s->live == 0) std::free(s);
      s = next;
    }
    c.roomy = nullptr;
  }
}

void* RSmallBlockPool::Pool::Allocate(size_t bytes) {
  if (bytes > kMaxBytes) return ::operator new(bytes);
  static_assert(sizeof(Slab) <= kHeader && kHeader % 8 == 0);
  SizeClass& c = m_classes[ClassOf(bytes)];
  const uint32_t size = static_cast<uint32_t>((ClassOf(bytes) + 1) * 8);
  SpinLock lock(c.busy);
  Slab* slab = c.roomy;
  if (slab == nullptr) {
    void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (memory == nullptr) throw std::bad_alloc();
    slab = ::new (memory) Slab;
    slab->size = size;
    slab->listed = true;
    c.roomy = slab;
    ++c.slabs;
  }
  void* block = slab->free;
  if (block != nullptr) {
    slab->free = *static_cast<void**>(block);
  } else {
    block = reinterpret_cast<char*>(slab) + kHeader + slab->used;
    slab->used += size;
  }
  ++slab->live;
  if (slab->free == nullptr && kHeader + slab->used + size > kSlabBytes) {
    // Full: out of the list until a block comes back.
    c.roomy = slab->next;
    if (slab->next != nullptr) slab->next->prev = nullptr;
    slab->next = slab->prev = nullptr;
    slab->listed = false;
  }
  return block;
}

void RSmallBlockPool::Pool::Free(void* block, size_t bytes) {
  if (block == nullptr) return;
  if (bytes > kMaxBytes) {
    ::operator delete(block);
    return;
  }
  auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) &
                                       ~static_cast<uintptr_t>(kSlabBytes - 1));
  // The slab's own size decides the class: it is what the block was cut as.
  SizeClass& c = m_classes[ClassOf(slab->size)];
  SpinLock lock(c.busy);
  *static_cast<void**>(block) = slab->free;
  slab->free = block;
  --slab->live;
  if (!slab->listed) {
    slab->next = c.roomy;
    slab->prev = nullptr;
    if (c.roomy != nullptr) c.roomy->prev = slab;
    c.roomy = slab;
    slab->listed = true;
  }
  if (slab->live == 0 && (slab->prev != nullptr || slab->next != nullptr)) {
    // Empty, and another slab has room: this one goes back.
    if (slab->prev != nullptr) slab->prev->next = slab->next;
    if (slab->next != nullptr) slab->next->prev = slab->prev;
    if (c.roomy == slab) c.roomy = slab->next;
    --c.slabs;
    slab->~Slab();
    std::free(slab);
  }
}

size_t RSmallBlockPool::Pool::SlabCount() const {
  size_t total = 0;
  for (const SizeClass& c : m_classes) total += c.slabs;
  return total;
}

#ifndef TARLEN_POOL_BYPASS
namespace {
// Never destroyed: blocks may be freed by static destructors that run after
// any pool's would.
RSmallBlockPool::Pool& ProcessPool() {
  static RSmallBlockPool::Pool* pool = new RSmallBlockPool::Pool;
  return *pool;
}
}  // namespace
#endif

void* RSmallBlockPool::Allocate(size_t bytes) {
#ifdef TARLEN_POOL_BYPASS
  return ::operator new(bytes);
#else
  return ProcessPool().Allocate(bytes);
#endif
}

void RSmallBlockPool::Free(void* block, size_t bytes) {
  if (block == nullptr) return;
#ifdef TARLEN_POOL_BYPASS
  ::operator delete(block, bytes);
#else
  ProcessPool().Free(block, bytes);
#endif
}
