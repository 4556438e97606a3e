#pragma once
// RLiveTable: the one process-wide table of live objects behind the input
// receivers (RInput) and the live and pending controls (RGUIRegistry.h).
// An object is a single entry keyed by its address: its registration
// serial (never reused) and what it is registered as (a receiver, a live
// control, a control pending deletion). An entry goes when nothing is left
// registered. The table is open-addressing with linear probing over
// 16-byte slots, so a map's hundreds of thousands of controls cost a few
// bytes each and a check touches about one cache line. A large table
// lies on huge pages where the system gives them: its look-ups land
// anywhere in megabytes, and on small pages nearly every one would also
// miss the address cache.
//
// Guarded by the application lock "RInput::mtx" (GetAppLock): every call
// holds it. Pointers are only compared, never read.
#include <cstddef>
#include <cstdint>
#include <vector>

class RLiveTable {
 public:
  // What an entry is registered as.
  static constexpr uint64_t kReceiver = 1;
  static constexpr uint64_t kControl = 2;
  static constexpr uint64_t kPending = 4;
  static constexpr uint64_t kFlagMask = 7;
  static constexpr int kFlagBits = 3;

  struct Slot {
    const void* key = nullptr;
    // The serial above kFlagBits, the flags below.
    uint64_t word = 0;
    uint64_t Serial() const { return word >> kFlagBits; }
    bool Has(uint64_t flag) const { return (word & flag) != 0; }
    void SetSerial(uint64_t serial) { word = (serial << kFlagBits) | (word & kFlagMask); }
    void Set(uint64_t flag, bool on) { word = on ? (word | flag) : (word & ~flag); }
  };

  // The process-wide table (created on first use, never destroyed, so
  // objects destroyed during exit still find it).
  static RLiveTable& Get();

  RLiveTable() { Reset(); }

  // The entry of the key, or null.
  Slot* Find(const void* key);
  // The entry of the key, made with no flags and serial 0 when missing.
  // Other entries may move: no Slot pointer survives it.
  Slot& Insert(const void* key);
  // Clears the flags on the key's entry and drops it when none are left.
  void Clear(const void* key, uint64_t flags);
  // Clears the flags on every entry and drops those left without any.
  void ClearEverywhere(uint64_t flags);
  void Reset();
  // Entries (whatever their flags).
  size_t Size() const { return size_; }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Slot& slot : slots_) {
      if (slot.key) visit(slot);
    }
  }

 private:
  static constexpr int kInitialBits = 10;
  static constexpr size_t kInitialCapacity = size_t{1} << kInitialBits;

  // The slots' storage: huge-page aligned from a huge page's size up.
  struct SlotAllocator {
    using value_type = Slot;
    // Only ever asked for slots.
    template <typename Other>
    struct rebind {
      using other = SlotAllocator;
    };
    SlotAllocator() = default;
    Slot* allocate(size_t count);
    void deallocate(Slot* slots, size_t count) noexcept;
    bool operator==(const SlotAllocator&) const { return true; }
  };

  size_t Home(const void* key) const;
  void Rehash(size_t capacity);
  void EraseSlot(Slot* found);

  std::vector<Slot, SlotAllocator> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t size_ = 0;
};
