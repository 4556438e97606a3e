#pragma once
// RControlSet: a set of control pointers in one open-addressed table
// (linear probing, at most half full, removal by shifting the entries that
// follow back), so that adding or removing one costs no allocation and
// about one cache line, where a tree set allocates a node per entry and
// walks a dozen scattered ones among tens of thousands. Pointers are only
// compared and hashed, never read, so one of a destroyed control may stay
// in it. Iteration follows the table, not the pointer values; changing the
// set invalidates its iterators. Clearing keeps the table for the next use.
// One thread at a time; failures cannot occur (allocation failure aside).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

class RGUIControl;

class RControlSet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RGUIControl*;
    using difference_type = std::ptrdiff_t;
    using pointer = RGUIControl* const*;
    using reference = RGUIControl*;

    const_iterator() = default;
    const_iterator(RGUIControl* const* at, RGUIControl* const* end) : m_at(at), m_end(end) {
      Skip();
    }
    RGUIControl* operator*() const { return *m_at; }
    const_iterator& operator++() {
      ++m_at;
      Skip();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
    bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

   private:
    void Skip() {
      while (m_at != m_end && *m_at == nullptr) ++m_at;
    }
    RGUIControl* const* m_at = nullptr;
    RGUIControl* const* m_end = nullptr;
  };

  // False when it was there already (null is never held).
  bool insert(RGUIControl* control);
  // How many were removed (0 or 1).
  size_t erase(const RGUIControl* control);
  size_t count(const RGUIControl* control) const { return Find(control) < 0 ? 0 : 1; }
  bool contains(const RGUIControl* control) const { return Find(control) >= 0; }
  size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  // The slots of the table (it grows when half of them are taken).
  size_t capacity() const { return m_slots.size(); }
  void clear();
  void swap(RControlSet& other) noexcept;

  const_iterator begin() const {
    return {m_slots.data(), m_slots.data() + m_slots.size()};
  }
  const_iterator end() const {
    return {m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()};
  }

 private:
  size_t Home(const RGUIControl* control) const;
  // The slot holding the control, or -1.
  std::ptrdiff_t Find(const RGUIControl* control) const;
  void Grow();

  std::vector<RGUIControl*> m_slots;
  size_t m_count = 0;
};
