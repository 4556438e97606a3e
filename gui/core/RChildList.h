#pragma once
// RChildList: the ordered children of one control (index 0 is drawn first
// and offered input last). One block of pointers, and each child keeps its
// own index in `iIndexInParent`, so finding a child's index is one read and
// a check of the slot. The indexes are numbered lazily: they are trusted
// only below a watermark (the lowest place changed since the last
// numbering), an edit lowers it, and a lookup past it numbers from it up to
// the child sought (or the end) and raises it. A map edit among 100,000
// canvas children therefore costs a block move and the numbering its own
// lookups need, not a walk over every later child per call.
//
// The cached index is a hint owned by the control the child's `parent`
// names: the list writes it only for children whose `parent` is the owner
// and trusts it only when the slot it names holds the child (a control is
// listed once per list, so that slot is its place). A control added to a
// second parent without leaving the first stays listed there (the tree
// operations leave the old parent alone); such an entry is found by its
// address, searched only for a control that some list still holds
// (`iListCount`, kept by RGUIControl's tree operations). A pointer whose
// control no longer exists is found by address too and never read. Since a
// lazy numbering would read entries later than the edit that called for
// it, a list told that an entry is another parent's or about to be gone
// (`NumberEagerly`) numbers at every edit from then on, as the edit runs,
// until it is empty. Everything runs on the main thread; failures are -1 or
// null.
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
  // its cached index is read, the children past the watermark numbered up
  // to it when that index is stale, and the address searched only when it
  // names another parent while some list holds it.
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
  void Clear();
  // Numbers every child now and at each edit from now on, while the list
  // holds entries: called while an entry may still be read, before it
  // becomes another parent's or is destroyed.
  void NumberEagerly();

 private:
  void Renumber(int from, int to) const;
  // The places from `from` to `to` (exclusive) hold other children now.
  void Changed(int from, int to);

  const RGUIControl* m_owner;
  std::vector<RGUIControl*> m_items;
  // The children below it hold their index; a lookup raises it.
  mutable int m_numbered = 0;
  bool m_eager = false;
};
