#pragma once
// RChildList: the ordered children of one control (index 0 is drawn first
// and offered input last). The pointers lie in blocks of at most
// kMostPerBlock, each block knowing the index of its first entry, and each
// child the list owns keeps its place in `iIndexInParent` as a block id and
// an offset in that block. The block id is always right; the offset is
// written when the entry goes in or changes block and is a hint after
// that: an edit moves the entries of one block without touching their
// controls (at 100,000 canvas children each would be a cache miss), then
// shifts the later blocks' first indexes. A child's index is found in the
// block its place names, at the offset or searched outwards from it (the
// edits since moved it by about as many slots as they added or took), and
// the hint is written again when found elsewhere. The entry at an index is
// found among the blocks by their first indexes. Blocks split when they
// grow past kMostPerBlock and merge with a neighbour when either falls
// below kFewestPerBlock, so the block count stays in proportion to the
// size and no block is empty.
//
// The place is a hint owned by the control the child's `parent` names: the
// list writes it only for children whose `parent` is the owner (a removed
// one's becomes -1) and trusts it only when the block it names holds the
// child (a control is listed once per list; a child the list owns is in
// the block its place names). A control added to a second parent without
// leaving the first stays listed there (the tree operations leave the old
// parent alone); such an entry is found by its address, searched only for
// a control that some list still holds (`iListCount`, kept by
// RGUIControl's tree operations). A pointer whose control no longer exists
// is found by address too and never read: the list is told (`Disown`),
// while the entry may still be read, before it becomes another parent's or
// is destroyed, and from then on the entry is marked and never read or
// written again. Everything runs on the main thread; failures are -1 or
// null.
//
// Every control has a list and most hold no child or one (a map's titles,
// texts and lines): such a list keeps its one entry in itself, as block id
// 0 at offset 0, and makes its blocks only for a second child.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class RGUIControl;

class RChildList {
  struct Block;

 public:
  static constexpr int kMostPerBlock = 512;
  static constexpr int kFewestPerBlock = 64;

  // Walks the children in index order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RGUIControl*;
    using difference_type = std::ptrdiff_t;
    using pointer = RGUIControl* const*;
    using reference = RGUIControl*;

    const_iterator() = default;
    RGUIControl* operator*() const { return Pointer(*m_at); }
    const_iterator& operator++() {
      if (++m_at == m_blockEnd) Enter(m_block + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
    // False for an entry the list no longer owns (its control may be gone).
    bool Owned() const { return (*m_at & kNotOwned) == 0; }

   private:
    friend class RChildList;
    const_iterator(const Block* block, const Block* blocksEnd) : m_blocksEnd(blocksEnd) {
      Enter(block);
    }
    // The one entry a list keeps in itself, as a block of its own.
    explicit const_iterator(const uintptr_t* single);
    void Enter(const Block* block);

    const Block* m_block = nullptr;
    const Block* m_blocksEnd = nullptr;
    const uintptr_t* m_at = nullptr;
    const uintptr_t* m_blockEnd = nullptr;
  };

  // Lives only as RGUIControl::childList: its owner is the control around
  // it, found from the list's own address instead of being stored.
  RChildList() = default;
  RChildList(const RChildList&) = delete;
  RChildList& operator=(const RChildList&) = delete;
  ~RChildList();

  const_iterator begin() const;
  const_iterator end() const { return const_iterator(); }
  int Size() const { return m_size; }
  bool Empty() const { return m_size == 0; }
  // Null when the index is out of range. Inline for the common case, an
  // index in the block of the last lookup: a walk over many children asks
  // for each in turn.
  RGUIControl* At(int index) const {
    if (m_blocks) {
      const std::vector<Block>& blocks = m_blocks->blocks;
      const auto last = static_cast<size_t>(m_blocks->lastBlock);
      if (last < blocks.size()) {
        const Block& block = blocks[last];
        // Unsigned: an index before the block wraps to a large offset.
        const auto offset = static_cast<size_t>(static_cast<unsigned>(index) -
                                                static_cast<unsigned>(block.first));
        if (offset < block.items.size()) return Pointer(block.items[offset]);
      }
    }
    return AtElsewhere(index);
  }
  RGUIControl* Last() const;
  // A copy of the order, for walks whose visits may change the list.
  std::vector<RGUIControl*> Snapshot() const;

  // The child's index, -1 when it is not listed. The control must exist:
  // its place is read, and the address searched only when it names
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
  // Takes out the entries at the given indexes (ascending, distinct), each
  // block in one compaction pass.
  void RemoveAtSorted(const std::vector<int>& indexes);
  // The entry at from goes to to; those between shift by one.
  void Move(int from, int to);
  void Swap(int a, int b);
  // Forgets every entry without reading any of them (they may be gone).
  void Clear();
  // The child, still listed here as the owner's and still existing, is
  // about to become another parent's or to be destroyed: its entry is
  // never read again. Nothing happens when the list does not own it.
  void Disown(const RGUIControl* child);

 private:
  struct Block {
    // Pointers, the low bit set on an entry the list no longer owns.
    std::vector<uintptr_t> items;
    int first = 0;
    int id = 0;
  };
  static constexpr uintptr_t kNotOwned = 1;
  // Offsets per block id in a place; above kMostPerBlock.
  static constexpr int kPlacesPerBlock = 1024;

  // At outside the last lookup's block.
  RGUIControl* AtElsewhere(int index) const;
  static RGUIControl* Pointer(uintptr_t entry) {
    return reinterpret_cast<RGUIControl*>(entry & ~kNotOwned);
  }
  uintptr_t Entry(RGUIControl* child) const;
  // The block holding index (0 to Size() - 1).
  int BlockOf(int index) const;
  // The block the id names, -1 when none does.
  int PositionOf(int id) const;
  int NewId();
  // Writes the places of the owned entries of a block from offset up to
  // end (or its size).
  void Place(int position, size_t offset, size_t end = SIZE_MAX);
  // An owned entry leaving the list: its place names nothing.
  void Forget(uintptr_t entry) const;
  void InsertEntries(int index, const uintptr_t* entries, size_t count);
  // After entries of the blocks from position to last changed: splits the
  // big ones and merges the small with a neighbour, drops the empty, and
  // renumbers the blocks' first indexes and positions from there.
  void Settle(int position, int last);
  // The index's block and offset, a new block for an empty list; index may
  // be Size() (the end of the last block).
  void Locate(int index, int* position, size_t* offset);

  // The blocks of a list of two children or more.
  struct Blocks {
    std::vector<Block> blocks;
    // Block id to position, -1 for an unused id; empty while only id 0 is
    // used (most lists are one block).
    std::vector<int32_t> positions;
    // The block of the last lookup by index, where the next one most often
    // is.
    int lastBlock = 0;
  };
  // Makes the blocks from the entry kept in the list itself.
  Blocks& Spread();
  // Back to the entry in the list itself when one child or none is left.
  void Gather();

  const RGUIControl* Owner() const;
  // Null while the list holds one child or none (then in m_single).
  std::unique_ptr<Blocks> m_blocks;
  uintptr_t m_single = 0;
  int m_size = 0;
};
