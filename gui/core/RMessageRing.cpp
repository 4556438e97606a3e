#include "gui/core/RMessageRing.h"

#include <new>
#include <utility>

namespace {
constexpr size_t kFirstCapacity = 64;
// The largest array an empty ring keeps (a few hundred KiB of slots).
constexpr size_t kKeptCapacity = 1024;

RInputMessage* NewSlots(size_t capacity) {
  return static_cast<RInputMessage*>(::operator new(capacity * sizeof(RInputMessage)));
}
}  // namespace

RMessageRing::~RMessageRing() {
  while (!Empty()) TakeFront();
  ::operator delete(m_slots);
}

void RMessageRing::PushBack(RInputMessage&& message) {
  if (m_count == m_capacity) {
    const size_t capacity = m_capacity == 0 ? kFirstCapacity : m_capacity * 2;
    RInputMessage* slots = NewSlots(capacity);
    for (size_t i = 0; i < m_count; ++i) {
      RInputMessage& from = m_slots[(m_head + i) % m_capacity];
      new (&slots[i]) RInputMessage(std::move(from));
      from.~RInputMessage();
    }
    ::operator delete(m_slots);
    m_slots = slots;
    m_capacity = capacity;
    m_head = 0;
  }
  size_t tail = m_head + m_count;
  if (tail >= m_capacity) tail -= m_capacity;
  new (&m_slots[tail]) RInputMessage(std::move(message));
  ++m_count;
}

RInputMessage RMessageRing::TakeFront() {
  RInputMessage& slot = m_slots[m_head];
  RInputMessage message(std::move(slot));
  slot.~RInputMessage();
  if (++m_head == m_capacity) m_head = 0;
  if (--m_count == 0 && m_capacity > kKeptCapacity) {
    ::operator delete(m_slots);
    m_slots = nullptr;
    m_capacity = 0;
    m_head = 0;
  }
  return message;
}
