#include "gui/core/RChildList.h"

#include <algorithm>

#include "gui/core/RGUIControl.h"

int RChildList::IndexOf(const RGUIControl* child) const {
  if (!child) return -1;
  if (child->parent == m_owner) {
    const int index = child->iIndexInParent;
    if (At(index) == child) return index;
    // A child below the watermark would hold its index, so a listed one is
    // past it; a control no list holds is not looked for.
    if (child->iListCount <= 0) return -1;
    for (int i = m_numbered; i < Size(); ++i) {
      RGUIControl* item = m_items[static_cast<size_t>(i)];
      if (item->parent == m_owner) item->iIndexInParent = i;
      if (item == child) {
        m_numbered = i + 1;
        return i;
      }
    }
    m_numbered = Size();
    return -1;
  }
  return child->iListCount > 0 ? FindAddress(child) : -1;
}

int RChildList::FindAddress(const RGUIControl* child) const {
  if (!child) return -1;
  const auto found = std::find(m_items.begin(), m_items.end(), child);
  return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

void RChildList::Renumber(int from, int to) const {
  for (int i = from; i < to; ++i) {
    RGUIControl* child = m_items[static_cast<size_t>(i)];
    // Another parent's index is not ours to write.
    if (child->parent == m_owner) child->iIndexInParent = i;
  }
}

void RChildList::Changed(int from, int to) {
  if (m_items.empty()) m_eager = false;
  if (m_eager) {
    Renumber(from, to);
    m_numbered = Size();
  } else {
    m_numbered = std::min(m_numbered, from);
  }
}

void RChildList::Clear() {
  m_items.clear();
  m_numbered = 0;
  m_eager = false;
}

void RChildList::NumberEagerly() {
  Renumber(m_numbered, Size());
  m_numbered = Size();
  m_eager = true;
}

void RChildList::Insert(int index, RGUIControl* child) {
  m_items.insert(m_items.begin() + index, child);
  Changed(index, Size());
}

void RChildList::InsertRange(int index, const std::vector<RGUIControl*>& children) {
  m_items.insert(m_items.begin() + index, children.begin(), children.end());
  Changed(index, Size());
}

void RChildList::RemoveAt(int index) {
  m_items.erase(m_items.begin() + index);
  Changed(index, Size());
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
  Changed(indexes.front(), Size());
}

void RChildList::Move(int from, int to) {
  const auto at = m_items.begin();
  if (from < to) {
    std::rotate(at + from, at + from + 1, at + to + 1);
    Changed(from, to + 1);
  } else {
    std::rotate(at + to, at + from, at + from + 1);
    Changed(to, from + 1);
  }
}

void RChildList::Swap(int a, int b) {
  std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
  Renumber(a, a + 1);
  Renumber(b, b + 1);
}
