#pragma once
// RCompanionSet: a set of controls that most holders leave empty (an
// editor's companions exist only while it is edited). Empty, it is one
// null pointer; the set is made at the first insert and given back when it
// empties. Reads like the std::set it holds. Not owning; main thread.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <set>

class RGUIControl;

class RCompanionSet {
 public:
  using Set = std::set<RGUIControl*>;
  using iterator = Set::const_iterator;
  using const_iterator = Set::const_iterator;
  using value_type = RGUIControl*;

  RCompanionSet() = default;
  RCompanionSet(const RCompanionSet& other) { *this = other.Get(); }
  RCompanionSet& operator=(const RCompanionSet& other) { return *this = other.Get(); }
  RCompanionSet& operator=(const Set& set) {
    if (set.empty()) {
      m_set.reset();
    } else if (m_set) {
      *m_set = set;
    } else {
      m_set = std::make_unique<Set>(set);
    }
    return *this;
  }
  RCompanionSet& operator=(std::initializer_list<RGUIControl*> controls) {
    return *this = Set(controls);
  }

  const Set& Get() const { return m_set ? *m_set : Empty(); }
  operator const Set&() const { return Get(); }  // NOLINT: reads as the set
  bool empty() const { return !m_set || m_set->empty(); }
  size_t size() const { return m_set ? m_set->size() : 0; }
  size_t count(RGUIControl* control) const { return m_set ? m_set->count(control) : 0; }
  const_iterator begin() const { return Get().begin(); }
  const_iterator end() const { return Get().end(); }
  void insert(RGUIControl* control) {
    if (!m_set) m_set = std::make_unique<Set>();
    m_set->insert(control);
  }
  size_t erase(RGUIControl* control) {
    if (!m_set) return 0;
    const size_t erased = m_set->erase(control);
    if (m_set->empty()) m_set.reset();
    return erased;
  }
  void clear() { m_set.reset(); }

  friend bool operator==(const RCompanionSet& a, const Set& b) { return a.Get() == b; }
  friend bool operator==(const Set& a, const RCompanionSet& b) { return a == b.Get(); }
  friend bool operator==(const RCompanionSet& a, const RCompanionSet& b) { return a.Get() == b.Get(); }

 private:
  static const Set& Empty() {
    static const Set empty;
    return empty;
  }

  std::unique_ptr<Set> m_set;
};
