#include "gui/core/RLiveTable.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

bool OnHugePages(size_t count) { return count * sizeof(RLiveTable::Slot) >= kHugePage; }

}  // namespace

RLiveTable::Slot* RLiveTable::SlotAllocator::allocate(size_t count) {
  if (!OnHugePages(count)) return static_cast<Slot*>(::operator new(count * sizeof(Slot)));
  // A power of two slots of 16 bytes: whole huge pages.
  const size_t bytes = count * sizeof(Slot);
  void* block = ::operator new(bytes, std::align_val_t{kHugePage});
  // Only advice: without it the table works the same, on small pages.
  madvise(block, bytes, MADV_HUGEPAGE);
  return static_cast<Slot*>(block);
}

void RLiveTable::SlotAllocator::deallocate(Slot* slots, size_t count) noexcept {
  if (!OnHugePages(count)) {
    ::operator delete(slots);
    return;
  }
  ::operator delete(slots, std::align_val_t{kHugePage});
}

RLiveTable& RLiveTable::Get() {
  static RLiveTable* table = new RLiveTable();
  return *table;
}

// Fibonacci hashing: the high bits of the product spread addresses that
// differ only in a few low bits.
size_t RLiveTable::Home(uintptr_t key) const {
  return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
}

RLiveTable::Slot* RLiveTable::Find(const void* key) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(key);
  // Null and addresses no object could have are never entries.
  if (address == 0 || (address & kFlagMask) != 0) return nullptr;
  for (size_t i = Home(address);; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if ((slot.word & ~kFlagMask) == address) return &slot;
    if (slot.word == 0) return nullptr;
  }
}

RLiveTable::Slot& RLiveTable::Insert(const void* key) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(key);
  if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
  for (size_t i = Home(address);; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if ((slot.word & ~kFlagMask) == address) return slot;
    if (slot.word == 0) {
      slot.word = address;
      ++size_;
      return slot;
    }
  }
}

void RLiveTable::Clear(const void* key, uintptr_t flags) {
  Slot* found = Find(key);
  if (!found) return;
  found->word &= ~flags;
  if ((found->word & kFlagMask) == 0) EraseSlot(found);
}

void RLiveTable::EraseSlot(Slot* found) {
  // Backward shift: later entries of the probe run move into the hole, so
  // lookups never need markers of erased entries.
  size_t hole = static_cast<size_t>(found - slots_.data());
  for (size_t j = (hole + 1) & mask_; slots_[j].word != 0; j = (j + 1) & mask_) {
    const size_t home = Home(slots_[j].word & ~kFlagMask);
    const bool staysAfterHole =
        hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!staysAfterHole) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot{};
  --size_;
}

void RLiveTable::ClearEverywhere(uintptr_t flags) {
  std::vector<Slot> kept;
  kept.reserve(size_);
  for (const Slot& slot : slots_) {
    if (slot.word != 0 && (slot.word & kFlagMask & ~flags) != 0) kept.push_back(slot);
  }
  Reset();
  for (Slot slot : kept) {
    slot.word &= ~flags;
    Insert(slot.Key()) = slot;
  }
}

void RLiveTable::Reset() {
  slots_.assign(kInitialCapacity, Slot{});
  slots_.shrink_to_fit();
  mask_ = kInitialCapacity - 1;
  shift_ = 64 - kInitialBits;
  size_ = 0;
}

void RLiveTable::Rehash(size_t capacity) {
  auto old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  shift_ = 64;
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
  size_ = 0;
  for (const Slot& slot : old) {
    if (slot.word != 0) Insert(slot.Key()) = slot;
  }
}
