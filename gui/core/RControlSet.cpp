/*
 * Probes a table whose size is a power of two, 16 at first and doubled by Grow, so that `& (size -
 * 1)` wraps an index round. Insertion and search start at Home and step on to the control or to an
 * empty slot. As insert keeps at least half of the slots empty, each walk ends, and erase must
 * leave no gap inside a run.
 */
#include "gui/core/RControlSet.h"

#include <algorithm>
#include <utility>

namespace {

constexpr size_t kFirstSlots = 16;

}  // namespace

size_t RControlSet::Home(const RGUIControl* control) const {
  // Controls are at least 16-byte aligned: the low bits carry nothing.
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(control)) >> 4;
  // Needs a table with slots: for an empty one `size() - 1` wraps, so callers check or grow first.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
}

std::ptrdiff_t RControlSet::Find(const RGUIControl* control) const {
  if (m_count == 0 || control == nullptr) return -1;
  const size_t mask = m_slots.size() - 1;
  for (size_t i = Home(control);; i = (i + 1) & mask) {
    if (m_slots[i] == control) return static_cast<std::ptrdiff_t>(i);
    if (m_slots[i] == nullptr) return -1;
  }
}

bool RControlSet::insert(RGUIControl* control) {
  if (control == nullptr) return false;
  // Nine entries in 16 slots give 18 > 16: the table doubles before the ninth goes in.
  if ((m_count + 1) * 2 > m_slots.size()) Grow();
  const size_t mask = m_slots.size() - 1;
  for (size_t i = Home(control);; i = (i + 1) & mask) {
    if (m_slots[i] == control) return false;
    if (m_slots[i] == nullptr) {
      m_slots[i] = control;
      ++m_count;
      return true;
    }
  }
}

size_t RControlSet::erase(const RGUIControl* control) {
  const std::ptrdiff_t found = Find(control);
  if (found < 0) return 0;
  const size_t mask = m_slots.size() - 1;
  size_t hole = static_cast<size_t>(found);
  // Each later entry of the run moves into the hole unless its home lies
  // cyclically after the hole (it would no longer be found from there).
  for (size_t i = (hole + 1) & mask; m_slots[i] != nullptr; i = (i + 1) & mask) {
    const size_t home = Home(m_slots[i]);
    // In 16 slots with the hole at 14 and i at 1, a home of 15 stays and a home of 14 moves.
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    m_slots[hole] = m_slots[i];
    hole = i;
  }
  m_slots[hole] = nullptr;
  --m_count;
  return 1;
}

void RControlSet::clear() {
  if (m_count == 0) return;
  std::fill(m_slots.begin(), m_slots.end(), nullptr);
  m_count = 0;
}

void RControlSet::swap(RControlSet& other) noexcept {
  m_slots.swap(other.m_slots);
  std::swap(m_count, other.m_count);
}

void RControlSet::Grow() {
  std::vector<RGUIControl*> old;
  old.swap(m_slots);
  m_slots.assign(old.empty() ? kFirstSlots : old.size() * 2, nullptr);
  m_count = 0;
  for (RGUIControl* control : old) {
    if (control) insert(control);
  }
}
