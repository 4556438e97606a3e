#pragma once
// RMessageRing, the queue of posted messages: first in, first out, kept in
// blocks of slots of one size. A post fills the last block and starts a new
// one when it is full; a delivery moves the message out of its slot, and a
// block whose messages are all taken goes to a few kept spares or back to
// the heap. So no post moves the messages already waiting (an array that
// doubles moves them all and touches a fresh array twice their size), a
// pass over many messages frees no queue memory per message, as a deque
// does every few, and a burst's memory goes back while it drains instead
// of in one piece at its end. Not locked: the caller holds the app lock for
// every call.
#include <cstddef>
#include <vector>

#include "gui/core/RInput.h"

class RMessageRing {
 public:
  // Slots per block: some 56 KiB, which the heap serves from its own pages
  // and takes back for the next burst's blocks.
  static constexpr size_t kBlockSlots = 256;

  RMessageRing() = default;
  ~RMessageRing();
  RMessageRing(const RMessageRing&) = delete;
  RMessageRing& operator=(const RMessageRing&) = delete;
  bool Empty() const { return m_count == 0; }
  size_t Size() const { return m_count; }
  // How many slots the ring holds, spares included (0 before the first
  // post).
  size_t Capacity() const { return (m_blocks.size() - m_first + m_spares.size()) * kBlockSlots; }
  void PushBack(RInputMessage&& message);
  // The oldest message, moved out of its slot. The ring must not be empty.
  RInputMessage TakeFront();
  // The i-th waiting message, oldest first (i < Size()).
  const RInputMessage& At(size_t i) const {
    const size_t slot = m_head + i;
    return m_blocks[m_first + slot / kBlockSlots][slot % kBlockSlots];
  }

 private:
  // A block for the end of the queue: a spare, else a new one.
  RInputMessage* NewBlock();
  // The first block, emptied, leaves the queue.
  void DropFirstBlock();

  // Raw storage: only the waiting messages are constructed, so freeing a
  // block runs no destructor over its empty slots. The blocks in use are
  // m_blocks[m_first..]; the entries before m_first are gone and are
  // erased once they are as many as the rest.
  std::vector<RInputMessage*> m_blocks;
  size_t m_first = 0;
  std::vector<RInputMessage*> m_spares;
  // The oldest message's slot in the first block.
  size_t m_head = 0;
  size_t m_count = 0;
};
