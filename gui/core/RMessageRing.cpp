/*
 * Finds both ends of the queue by arithmetic over one run of slots, with m_head marking the oldest
 * message and m_count the length. Posting constructs a message in raw memory; taking moves it out
 * and destroys the slot. Emptied blocks leave through DropFirstBlock and may come back through
 * NewBlock.
 */
#include "gui/core/RMessageRing.h"

#include <new>
#include <utility>

namespace {
// The most slots an empty ring keeps (a few hundred KiB), in whole blocks.
constexpr size_t kKeptBlocks = 1024 / RMessageRing::kBlockSlots;

RInputMessage* AllocateBlock() {
  return static_cast<RInputMessage*>(
      ::operator new(RMessageRing::kBlockSlots * sizeof(RInputMessage)));
}
}  // namespace

RMessageRing::~RMessageRing() {
  while (!Empty()) TakeFront();
  for (size_t b = m_first; b < m_blocks.size(); ++b) ::operator delete(m_blocks[b]);
  for (RInputMessage* block : m_spares) ::operator delete(block);
}

RInputMessage* RMessageRing::NewBlock() {
  if (m_spares.empty()) return AllocateBlock();
  RInputMessage* block = m_spares.back();
  m_spares.pop_back();
  return block;
}

void RMessageRing::DropFirstBlock() {
  RInputMessage* block = m_blocks[m_first++];
  if (m_blocks.size() - m_first + m_spares.size() < kKeptBlocks) {
    m_spares.push_back(block);
  } else {
    ::operator delete(block);
  }
  // Waiting until the dead entries match the live ones keeps the erasing cheap: of five blocks,
  // the third drop erases three entries and moves two.
  if (m_first >= m_blocks.size() - m_first) {
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + static_cast<std::ptrdiff_t>(m_first));
    m_first = 0;
  }
}

void RMessageRing::PushBack(RInputMessage&& message) {
  // With m_head 250 and 10 waiting, slot 260 is slot 4 of the second block.
  const size_t slot = m_head + m_count;
  const size_t block = m_first + slot / kBlockSlots;
  if (block == m_blocks.size()) m_blocks.push_back(NewBlock());
  new (&m_blocks[block][slot % kBlockSlots]) RInputMessage(std::move(message));
  ++m_count;
}

RInputMessage RMessageRing::TakeFront() {
  RInputMessage& slot = m_blocks[m_first][m_head];
  RInputMessage message(std::move(slot));
  slot.~RInputMessage();
  --m_count;
  if (m_count == 0) {
    // Empty: the next post starts the first block again.
    m_head = 0;
  } else if (++m_head == kBlockSlots) {
    m_head = 0;
    DropFirstBlock();
  }
  return message;
}
