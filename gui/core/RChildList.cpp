#include "gui/core/RChildList.h"

#include <algorithm>

#include "gui/core/RGUIControl.h"

int RChildList::IndexOf(const RGUIControl* child) const {
  if (!child) return -1;
  if (child->parent == m_owner) {
    const int index = child->iIndexInParent;
    return At(index) == child ? index : -1;
  }
  return child->iListCount > 0 ? FindAddress(child) : -1;
}

int RChildList::FindAddress(const RGUIControl* child) const {
  if (!child) return -1;
  const auto found = std::find(m_items.begin(), m_items.end(), child);
  return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

void RChildList::Renumber(int from, int to) {
  for (int i = from; i < to; ++i) {
    RGUIControl* child = m_items[static_cast<size_t>(i)];
    // Another parent's index is not ours to write.
    if (child->parent == m_owner) child->iIndexInParent = i;
  }
}

void RChildList::Insert(int index, RGUIControl* child) {
  m_items.insert(m_items.begin() + index, child);
  Renumber(index, Size());
}

void RChildList::InsertRange(int index, const std::vector<RGUIControl*>& children) {
  m_items.insert(m_items.begin() + index, children.begin(), children.end());
  Renumber(index, Size());
}

void RChildList::RemoveAt(int index) {
  m_items.erase(m_items.begin() + index);
  Renumber(index, Size());
}

void RChildList::RemoveAtSorted(const std::vector<int>& indexes) {
  if (indexes.empty()) return;
  size_t next = 0;
  int kept = indexes.front();
  for (int i = kept; i < Size(); ++i) {
    if (next < indexes.size() && indexes[next] == i) {
      ++next;
      continue;
    }
    m_items[static_cast<size_t>(kept++)] = m_items[static_cast<size_t>(i)];
  }
  m_items.resize(static_cast<size_t>(kept));
  Renumber(indexes.front(), Size());
}

void RChildList::Move(int from, int to) {
  const auto at = m_items.begin();
  if (from < to) {
    std::rotate(at + from, at + from + 1, at + to + 1);
    Renumber(from, to + 1);
  } else {
    std::rotate(at + to, at + from, at + from + 1);
    Renumber(to, from + 1);
  }
}

void RChildList::Swap(int a, int b) {
  std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
  Renumber(a, a + 1);
  Renumber(b, b + 1);
}
