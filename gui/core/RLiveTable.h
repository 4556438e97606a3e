#pragma once
// RLiveTable: the one process-wide table of live objects behind the input
// receivers (RInput) and the live and pending controls (RGUIRegistry.h).
// An object is a single entry keyed by its address: what it is registered
// as (a receiver, a live control, a control pending deletion), kept in the
// address's low bits (the objects have a vtable, so their addresses are
// multiples of 8). An entry goes when nothing is left registered. The
// registration serial lives in the object (RInput::GetReceiverSerial):
// while the table holds an address, the object there is the one registered,
// so its serial may be read. The table is open-addressing with linear
// probing over 8-byte slots, so a map's hundreds of thousands of controls
// cost a few bytes each and a check touches about one cache line. A large table
// lies on huge pages where the system gives them: its look-ups land
// anywhere in megabytes, and on small pages nearly every one would also
// miss the address cache.
//
// Guarded by the application lock "RInput::mtx" (GetAppLock): every call
// holds it. Pointers are only compared, never read; an address that is not
// a multiple of 8 is never found and may not be inserted.
#include <cstddef>
#include <cstdint>
#include <vector>

class RLiveTable {
 public:
  // What an entry is registered as.
  static constexpr uintptr_t kReceiver = 1;
  static constexpr uintptr_t kControl = 2;
  static constexpr uintptr_t kPending = 4;
  static constexpr uintptr_t kFlagMask = 7;

  struct Slot {
    // The address with the flags in its low bits; 0 is an empty slot.
    uintptr_t word = 0;
    const void* Key() const { return reinterpret_cast<const void*>(word & ~kFlagMask); }
    uintptr_t Flags() const { return word & kFlagMask; }
    bool Has(uintptr_t flag) const { return (word & flag) != 0; }
    void Set(uintptr_t flag, bool on) { word = on ? (word | flag) : (word & ~flag); }
  };

  // The process-wide table (created on first use, never destroyed, so
  // objects destroyed during exit still find it).
  static RLiveTable& Get();

  RLiveTable() { Reset(); }

  // The entry of the key, or null.
  Slot* Find(const void* key);
  // The entry of the key (a multiple of 8), made with no flags when
  // missing. Other entries may move: no Slot pointer survives it.
  Slot& Insert(const void* key);
  // Clears the flags on the key's entry and drops it when none are left.
  void Clear(const void* key, uintptr_t flags);
  // Clears the flags on every entry and drops those left without any.
  void ClearEverywhere(uintptr_t flags);
  void Reset();
  // Entries (whatever their flags), and the slots they take up to half of.
  size_t Size() const { return size_; }
  size_t Capacity() const { return slots_.size(); }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Slot& slot : slots_) {
      if (slot.word != 0) visit(slot);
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

  size_t Home(uintptr_t key) const;
  void Rehash(size_t capacity);
  void EraseSlot(Slot* found);

  std::vector<Slot, SlotAllocator> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t size_ = 0;
};
