#pragma once
// RMessageRing, the queue of posted messages: first in, first out, kept in
// one array of slots used round and round. A delivery moves the message out
// of its slot and leaves the slot for a later post, so a pass over many
// messages frees no queue memory per message, as a deque does every few.
// The array doubles when a post finds it full and is never shrunk: its size
// is the most messages ever waiting at once. Not locked: the caller holds
// the app lock for every call.
#include <cstddef>
#include <memory>

#include "gui/core/RInput.h"

class RMessageRing {
 public:
  bool Empty() const { return m_count == 0; }
  size_t Size() const { return m_count; }
  void PushBack(RInputMessage&& message);
  // The oldest message, moved out of its slot. The ring must not be empty.
  RInputMessage TakeFront();
  // The i-th waiting message, oldest first (i < Size()).
  const RInputMessage& At(size_t i) const { return m_slots[(m_head + i) % m_capacity]; }

 private:
  std::unique_ptr<RInputMessage[]> m_slots;
  size_t m_capacity = 0;
  size_t m_head = 0;
  size_t m_count = 0;
};
