#pragma once
// RMessageRing, the queue of posted messages: first in, first out, kept in
// one array of slots used round and round. A delivery moves the message out
// of its slot and leaves the slot for a later post, so a pass over many
// messages frees no queue memory per message, as a deque does every few.
// The array doubles when a post finds it full. A small array stays for the
// next posts; a large one, left by a burst, is freed when the ring empties,
// so the burst's memory goes back. Not locked: the caller holds the app lock
// for every call.
#include <cstddef>

#include "gui/core/RInput.h"

class RMessageRing {
 public:
  RMessageRing() = default;
  ~RMessageRing();
  RMessageRing(const RMessageRing&) = delete;
  RMessageRing& operator=(const RMessageRing&) = delete;
  bool Empty() const { return m_count == 0; }
  size_t Size() const { return m_count; }
  // How many slots the array holds (0 before the first post).
  size_t Capacity() const { return m_capacity; }
  void PushBack(RInputMessage&& message);
  // The oldest message, moved out of its slot. The ring must not be empty.
  RInputMessage TakeFront();
  // The i-th waiting message, oldest first (i < Size()).
  const RInputMessage& At(size_t i) const { return m_slots[(m_head + i) % m_capacity]; }

 private:
  // Raw storage: only the waiting messages are constructed, so freeing a
  // burst's array runs no destructor over its empty slots.
  RInputMessage* m_slots = nullptr;
  size_t m_capacity = 0;
  size_t m_head = 0;
  size_t m_count = 0;
};
