#include "gui/core/RMessageRing.h"

#include <utility>

namespace {
constexpr size_t kFirstCapacity = 64;
}  // namespace

void RMessageRing::PushBack(RInputMessage&& message) {
  if (m_count == m_capacity) {
    const size_t capacity = m_capacity == 0 ? kFirstCapacity : m_capacity * 2;
    auto slots = std::make_unique<RInputMessage[]>(capacity);
    for (size_t i = 0; i < m_count; ++i) {
      slots[i] = std::move(m_slots[(m_head + i) % m_capacity]);
    }
    m_slots = std::move(slots);
    m_capacity = capacity;
    m_head = 0;
  }
  size_t tail = m_head + m_count;
  if (tail >= m_capacity) tail -= m_capacity;
  m_slots[tail] = std::move(message);
  ++m_count;
}

RInputMessage RMessageRing::TakeFront() {
  RInputMessage message(std::move(m_slots[m_head]));
  if (++m_head == m_capacity) m_head = 0;
  --m_count;
  return message;
}
