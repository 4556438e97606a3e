#pragma once
// RChildList: the ordered children of one control (index 0 is drawn first
// and offered input last). One block of pointers, and each child keeps its
// own index in `iIndexInParent`, so finding a child's index is one read and
// a check of the slot; inserting or removing at a place moves the later
// pointers and renumbers only those children. A map edit among 100,000
// canvas children therefore costs a block move, not a rebuild of two trees.
//
// The cached index is a hint owned by the control the child's `parent`
// names: the list writes it only for children whose `parent` is the owner
// and trusts it only when the slot it names holds the child. A control
// added to a second parent without leaving the first stays listed there
// (the tree operations leave the old parent alone); such an entry is found
// by its address, searched only for a control that some list still holds
// (`iListCount`, kept by RGUIControl's tree operations). A pointer whose
// control no longer exists is found by address too and never read.
// Everything runs on the main thread; failures are -1 or null.
#include <vector>

class RGUIControl;

class RChildList {
 public:
  using const_iterator = std::vector<RGUIControl*>::const_iterator;

  explicit RChildList(const RGUIControl* owner) : m_owner(owner) {}
  RChildList(const RChildList&) = delete;
  RChildList& operator=(const RChildList&) = delete;

  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }
  int Size() const { return static_cast<int>(m_items.size()); }
  bool Empty() const { return m_items.empty(); }
  // Null when the index is out of range.
  RGUIControl* At(int index) const {
    return static_cast<unsigned>(index) < m_items.size() ? m_items[static_cast<unsigned>(index)]
                                                         : nullptr;
  }
  RGUIControl* Last() const { return m_items.empty() ? nullptr : m_items.back(); }
  // A copy of the order, for walks whose visits may change the list.
  std::vector<RGUIControl*> Snapshot() const { return m_items; }

  // The child's index, -1 when it is not listed. The control must exist:
  // its cached index is read, and the address searched only when it names
  // another parent while some list holds it.
  int IndexOf(const RGUIControl* child) const;
  // The same for any pointer, without reading it: a search by address.
  int FindAddress(const RGUIControl* child) const;

  // Places the child at index (0 to Size()); the later ones move up.
  void Insert(int index, RGUIControl* child);
  // Places the children at index in their order, in one pass.
  void InsertRange(int index, const std::vector<RGUIControl*>& children);
  // Takes out the entry at index; the later ones move down.
  void RemoveAt(int index);
  // Takes out the entries at the given indexes (ascending, distinct) in one
  // compaction pass.
  void RemoveAtSorted(const std::vector<int>& indexes);
  // The entry at from goes to to; those between shift by one.
  void Move(int from, int to);
  void Swap(int a, int b);
  // Forgets every entry without reading any of them (they may be gone).
  void Clear() { m_items.clear(); }

 private:
  void Renumber(int from, int to);

  const RGUIControl* m_owner;
  std::vector<RGUIControl*> m_items;
};
