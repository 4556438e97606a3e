#include "vevomap/document/RVevoMapWriteContext.h"

namespace {
thread_local RVevoMapWriteContext* tCurrent = nullptr;
}

// Fibonacci hashing: the high bits of the product spread addresses that
// differ only in a few low bits.
size_t RVevoMapWriteContext::Home(const RGUIVevoMapNode* node) const {
  const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
  return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> m_shift);
}

void RVevoMapWriteContext::Grow(size_t capacity) {
  std::vector<Slot> old;
  old.swap(m_slots);
  m_slots.assign(capacity, Slot{});
  m_shift = 64;
  for (size_t c = capacity; c > 1; c >>= 1) --m_shift;
  const size_t mask = capacity - 1;
  for (const Slot& slot : old) {
    if (!slot.node) continue;
    size_t i = Home(slot.node);
    while (m_slots[i].node) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

void RVevoMapWriteContext::Reserve(size_t count) {
  size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  if (capacity > m_slots.size()) Grow(capacity);
}

uint64_t RVevoMapWriteContext::IdOf(const RGUIVevoMapNode* node) {
  if (!node) return 0;
  // A node's element names it, its parent and the ends of its lines: the
  // node itself and its parent come again and again.
  for (const Slot& recent : m_recent) {
    if (recent.node == node) return recent.id;
  }
  const uint64_t id = Find(node);
  m_recent[m_nextRecent] = {node, id};
  m_nextRecent = (m_nextRecent + 1) % kRecent;
  return id;
}

uint64_t RVevoMapWriteContext::Find(const RGUIVevoMapNode* node) {
  // At most half full.
  if (2 * (m_count + 1) > m_slots.size()) Grow(m_slots.empty() ? 16 : 2 * m_slots.size());
  const size_t mask = m_slots.size() - 1;
  for (size_t i = Home(node);; i = (i + 1) & mask) {
    Slot& slot = m_slots[i];
    if (slot.node == node) return slot.id;
    if (!slot.node) {
      slot = {node, ++m_count};
      return slot.id;
    }
  }
}

RVevoMapWriteContext* RVevoMapWriteContext::Current() { return tCurrent; }

RVevoMapWriteContext::Scope::Scope(RVevoMapWriteContext* context) : m_previous(tCurrent) {
  tCurrent = context;
}

RVevoMapWriteContext::Scope::~Scope() { tCurrent = m_previous; }
