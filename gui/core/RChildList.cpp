#include "gui/core/RChildList.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "foundation/RScratchVector.h"
#include "gui/core/RGUIControl.h"

namespace {

// Pieces a split leaves: half full, so both sides take edits before the
// next split or merge.
constexpr size_t kSplitPiece = RChildList::kMostPerBlock / 2;

}  // namespace

void RChildList::const_iterator::Enter(const Block* block) {
  m_block = block;
  if (block == m_blocksEnd) {
    m_at = m_blockEnd = nullptr;
    return;
  }
  m_at = block->items.data();
  m_blockEnd = m_at + block->items.size();
}

RChildList::const_iterator::const_iterator(const uintptr_t* single) {
  // Stands for the list's own entry as a block, so that the iterator steps
  // off it as off a last block.
  static const Block kOwnEntry;
  m_block = &kOwnEntry;
  m_blocksEnd = &kOwnEntry + 1;
  m_at = single;
  m_blockEnd = single + 1;
}

RChildList::~RChildList() = default;

// The control is not of standard layout, which offsetof only warns about:
// it has no virtual base, so the member's offset is fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const RGUIControl* RChildList::Owner() const {
  return reinterpret_cast<const RGUIControl*>(reinterpret_cast<const char*>(this) -
                                              offsetof(RGUIControl, childList));
}
#pragma GCC diagnostic pop

RChildList::const_iterator RChildList::begin() const {
  if (!m_blocks) return m_size > 0 ? const_iterator(&m_single) : end();
  return const_iterator(m_blocks->blocks.data(), m_blocks->blocks.data() + m_blocks->blocks.size());
}

RGUIControl* RChildList::AtElsewhere(int index) const {
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_size)) return nullptr;
  if (!m_blocks) return Pointer(m_single);
  const Block& block = m_blocks->blocks[static_cast<size_t>(BlockOf(index))];
  return Pointer(block.items[static_cast<size_t>(index - block.first)]);
}

RGUIControl* RChildList::Last() const {
  if (!m_blocks) return m_size > 0 ? Pointer(m_single) : nullptr;
  return m_blocks->blocks.empty() ? nullptr : Pointer(m_blocks->blocks.back().items.back());
}

std::vector<RGUIControl*> RChildList::Snapshot() const {
  std::vector<RGUIControl*> out;
  out.reserve(static_cast<size_t>(m_size));
  if (!m_blocks) {
    if (m_size > 0) out.push_back(Pointer(m_single));
    return out;
  }
  for (const Block& block : m_blocks->blocks) {
    for (uintptr_t entry : block.items) out.push_back(Pointer(entry));
  }
  return out;
}

RChildList::Blocks& RChildList::Spread() {
  if (m_blocks) return *m_blocks;
  m_blocks = std::make_unique<Blocks>();
  if (m_size > 0) {
    // Block id 0, offset 0: the place its child already holds.
    m_blocks->blocks.emplace_back();
    m_blocks->blocks.back().items.push_back(m_single);
  }
  m_single = 0;
  return *m_blocks;
}

void RChildList::Gather() {
  if (!m_blocks || m_size > 1) return;
  if (m_size == 1) {
    m_single = m_blocks->blocks.front().items.front();
    m_blocks.reset();
    // Its place becomes block 0, offset 0.
    if (!(m_single & kNotOwned)) {
      RGUIControl* child = Pointer(m_single);
      if (child->parent == Owner()) child->iIndexInParent = 0;
    }
    return;
  }
  m_blocks.reset();
  m_single = 0;
}

int RChildList::BlockOf(int index) const {
  const std::vector<Block>& blocks = m_blocks->blocks;
  const int count = static_cast<int>(blocks.size());
  int guess = std::min(m_blocks->lastBlock, count - 1);
  const Block* block = &blocks[static_cast<size_t>(guess)];
  // Walks over the children in order ask for this block or the next.
  if (index >= block->first && index - block->first >= static_cast<int>(block->items.size()) &&
      guess + 1 < count && index >= blocks[static_cast<size_t>(guess) + 1].first) {
    block = &blocks[static_cast<size_t>(++guess)];
  }
  if (index < block->first || index - block->first >= static_cast<int>(block->items.size())) {
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), index,
                                        [](int i, const Block& b) { return i < b.first; });
    guess = static_cast<int>(after - blocks.begin()) - 1;
  }
  m_blocks->lastBlock = guess;
  return guess;
}

int RChildList::PositionOf(int id) const {
  if (!m_blocks) return id == 0 && m_size > 0 ? 0 : -1;
  const std::vector<int32_t>& positions = m_blocks->positions;
  if (positions.empty()) return id == 0 && !m_blocks->blocks.empty() ? 0 : -1;
  return static_cast<unsigned>(id) < positions.size() ? positions[static_cast<size_t>(id)] : -1;
}

int RChildList::NewId() {
  std::vector<int32_t>& positions = m_blocks->positions;
  if (positions.empty()) positions.assign(1, m_blocks->blocks.empty() ? -1 : 0);
  const auto unused = std::find(positions.begin(), positions.end(), -1);
  if (unused != positions.end()) return static_cast<int>(unused - positions.begin());
  positions.push_back(-1);
  return static_cast<int>(positions.size()) - 1;
}

int RChildList::IndexOf(const RGUIControl* child) const {
  if (!child) return -1;
  if (child->parent == Owner()) {
    // Every child the list owns names its block; one that names none, or
    // a block without it, is not listed here.
    const int place = child->iIndexInParent;
    if (place < 0) return -1;
    const int position = PositionOf(place / kPlacesPerBlock);
    if (position < 0) return -1;
    if (!m_blocks) {
      return place % kPlacesPerBlock == 0 && Pointer(m_single) == child ? 0 : -1;
    }
    const Block& block = m_blocks->blocks[static_cast<size_t>(position)];
    const size_t size = block.items.size();
    if (size == 0) return -1;
    const size_t hint = std::min(static_cast<size_t>(place % kPlacesPerBlock), size - 1);
    if (Pointer(block.items[hint]) == child) return block.first + static_cast<int>(hint);
    // Edits in the block since the offset was written moved the entry by
    // about as many slots as they added or took: search outwards from it.
    // Only the owned entry counts: a marked one at the same address is a
    // control that is gone.
    const uintptr_t* items = block.items.data();
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(child);
    for (size_t d = 1; d <= hint || hint + d < size; ++d) {
      size_t found = SIZE_MAX;
      if (d <= hint && items[hint - d] == wanted)
        found = hint - d;
      else if (hint + d < size && items[hint + d] == wanted)
        found = hint + d;
      if (found == SIZE_MAX) continue;
      // The list's own hint, so the next lookup hits at once.
      const_cast<RGUIControl*>(child)->iIndexInParent =
          block.id * kPlacesPerBlock + static_cast<int>(found);
      return block.first + static_cast<int>(found);
    }
    return -1;
  }
  return child->iListCount > 0 ? FindAddress(child) : -1;
}

int RChildList::FindAddress(const RGUIControl* child) const {
  if (!child) return -1;
  if (!m_blocks) return m_size > 0 && Pointer(m_single) == child ? 0 : -1;
  for (const Block& block : m_blocks->blocks) {
    for (size_t i = 0; i < block.items.size(); ++i) {
      if (Pointer(block.items[i]) == child) return block.first + static_cast<int>(i);
    }
  }
  return -1;
}

uintptr_t RChildList::Entry(RGUIControl* child) const {
  // A child named by the list's tree operations is the owner's as it goes
  // in; any other is marked at once, as it exists now.
  const uintptr_t entry = reinterpret_cast<uintptr_t>(child);
  return child->parent == Owner() ? entry : entry | kNotOwned;
}

void RChildList::Place(int position, size_t offset, size_t end) {
  Block& block = m_blocks->blocks[static_cast<size_t>(position)];
  const int base = block.id * kPlacesPerBlock;
  end = std::min(end, block.items.size());
  for (size_t i = offset; i < end; ++i) {
    if (block.items[i] & kNotOwned) continue;
    RGUIControl* child = Pointer(block.items[i]);
    // Another parent's place is not ours to write.
    if (child->parent == Owner()) child->iIndexInParent = base + static_cast<int>(i);
  }
}

void RChildList::Forget(uintptr_t entry) const {
  if (entry & kNotOwned) return;
  RGUIControl* child = Pointer(entry);
  if (child->parent == Owner()) child->iIndexInParent = -1;
}

void RChildList::Settle(int position, int last) {
  std::vector<Block>& blocks = m_blocks->blocks;
  std::vector<int32_t>& positions = m_blocks->positions;
  size_t at = static_cast<size_t>(std::max(0, position - 1));
  const size_t from = at;
  // The changed blocks and their neighbours; the rest already keep the
  // sizes.
  size_t end = static_cast<size_t>(last) + 2;
  while (at < std::min(end, blocks.size())) {
    if (blocks[at].items.empty()) {
      if (!positions.empty()) positions[static_cast<size_t>(blocks[at].id)] = -1;
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at));
      --end;
      continue;
    }
    const size_t size = blocks[at].items.size();
    if (size > static_cast<size_t>(kMostPerBlock)) {
      // Into half-full pieces in one pass, the first staying in place.
      const size_t pieces = (size + kSplitPiece - 1) / kSplitPiece;
      std::vector<Block> added(pieces - 1);
      for (size_t p = 1; p < pieces; ++p) {
        Block& piece = added[p - 1];
        const auto& items = blocks[at].items;
        const size_t begin = p * kSplitPiece;
        piece.items.reserve(kMostPerBlock);
        const size_t stop = std::min(size, begin + kSplitPiece);
        piece.items.assign(items.begin() + static_cast<std::ptrdiff_t>(begin),
                           items.begin() + static_cast<std::ptrdiff_t>(stop));
      }
      blocks[at].items.resize(kSplitPiece);
      // A long range inserted at once leaves a block with room for all of it.
      if (blocks[at].items.capacity() > 2 * static_cast<size_t>(kMostPerBlock)) {
        blocks[at].items.shrink_to_fit();
      }
      for (Block& piece : added) {
        piece.id = NewId();
        // Marked used until the positions are renumbered below.
        positions[static_cast<size_t>(piece.id)] = 0;
      }
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                      std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
      for (size_t p = 1; p < pieces; ++p) Place(static_cast<int>(at + p), 0);
      at += pieces;
      end += pieces - 1;
      continue;
    }
    if (at + 1 < blocks.size()) {
      Block& next = blocks[at + 1];
      const size_t together = size + next.items.size();
      if ((size < static_cast<size_t>(kFewestPerBlock) ||
           next.items.size() < static_cast<size_t>(kFewestPerBlock)) &&
          together <= static_cast<size_t>(kMostPerBlock)) {
        Block& block = blocks[at];
        block.items.insert(block.items.end(), next.items.begin(), next.items.end());
        next.items.clear();
        Place(static_cast<int>(at), size);
        // This one may merge again on the next round.
        if (!positions.empty()) positions[static_cast<size_t>(next.id)] = -1;
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        --end;
        continue;
      }
    }
    ++at;
  }
  int first = 0;
  if (from > 0) {
    const Block& before = blocks[from - 1];
    first = before.first + static_cast<int>(before.items.size());
  }
  for (size_t i = from; i < blocks.size(); ++i) {
    Block& block = blocks[i];
    block.first = first;
    first += static_cast<int>(block.items.size());
    if (!positions.empty()) positions[static_cast<size_t>(block.id)] = static_cast<int>(i);
  }
  m_size = first;
  if (blocks.empty()) {
    positions.clear();
    m_size = 0;
  }
  Gather();
}

void RChildList::Locate(int index, int* position, size_t* offset) {
  std::vector<Block>& blocks = Spread().blocks;
  if (blocks.empty()) {
    m_blocks->positions.clear();
    blocks.emplace_back();
    blocks.back().id = 0;
  }
  if (index >= m_size) {
    *position = static_cast<int>(blocks.size()) - 1;
    *offset = blocks.back().items.size();
    return;
  }
  *position = BlockOf(index);
  *offset = static_cast<size_t>(index - blocks[static_cast<size_t>(*position)].first);
}

void RChildList::Clear() {
  m_blocks.reset();
  m_single = 0;
  m_size = 0;
}

void RChildList::Disown(const RGUIControl* child) {
  const int index = child && child->parent == Owner() ? IndexOf(child) : -1;
  if (index < 0) return;
  if (!m_blocks) {
    m_single |= kNotOwned;
    return;
  }
  Block& block = m_blocks->blocks[static_cast<size_t>(BlockOf(index))];
  block.items[static_cast<size_t>(index - block.first)] |= kNotOwned;
}

void RChildList::Insert(int index, RGUIControl* child) {
  const uintptr_t entry = Entry(child);
  InsertEntries(index, &entry, 1);
}

void RChildList::InsertRange(int index, const std::vector<RGUIControl*>& children) {
  RScratchVector<uintptr_t> entriesBuffer;
  std::vector<uintptr_t>& entries = *entriesBuffer;
  entries.reserve(children.size());
  for (RGUIControl* child : children) entries.push_back(Entry(child));
  InsertEntries(index, entries.data(), entries.size());
}

void RChildList::InsertEntries(int index, const uintptr_t* entries, size_t count) {
  if (count == 0) return;
  if (!m_blocks && m_size == 0 && count == 1) {
    // The first child stays in the list itself, at block 0, offset 0.
    m_single = entries[0];
    m_size = 1;
    if (!(m_single & kNotOwned)) {
      RGUIControl* child = Pointer(m_single);
      if (child->parent == Owner()) child->iIndexInParent = 0;
    }
    return;
  }
  int position = 0;
  size_t offset = 0;
  Locate(index, &position, &offset);
  auto& items = m_blocks->blocks[static_cast<size_t>(position)].items;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(offset), entries, entries + count);
  // Only the new entries are placed: those after them stay in their block
  // and are found near their old offsets. A block about to split keeps
  // only its first piece; the split places the rest.
  Place(position, offset,
        std::min(offset + count, items.size() > static_cast<size_t>(kMostPerBlock)
                                     ? kSplitPiece
                                     : items.size()));
  Settle(position, position);
}

void RChildList::RemoveAt(int index) {
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_size)) return;
  if (!m_blocks) {
    Forget(m_single);
    m_single = 0;
    m_size = 0;
    return;
  }
  const int position = BlockOf(index);
  Block& block = m_blocks->blocks[static_cast<size_t>(position)];
  const size_t offset = static_cast<size_t>(index - block.first);
  Forget(block.items[offset]);
  block.items.erase(block.items.begin() + static_cast<std::ptrdiff_t>(offset));
  Settle(position, position);
}

void RChildList::RemoveAtSorted(const std::vector<int>& indexes) {
  if (!m_blocks) {
    if (std::find(indexes.begin(), indexes.end(), 0) != indexes.end()) RemoveAt(0);
    return;
  }
  size_t next = 0;
  int firstTouched = -1;
  int lastTouched = -1;
  while (next < indexes.size()) {
    if (static_cast<unsigned>(indexes[next]) >= static_cast<unsigned>(m_size)) {
      ++next;
      continue;
    }
    const int position = BlockOf(indexes[next]);
    if (firstTouched < 0) firstTouched = position;
    lastTouched = position;
    Block& block = m_blocks->blocks[static_cast<size_t>(position)];
    const int end = block.first + static_cast<int>(block.items.size());
    // This block's share of the indexes, in one compaction.
    size_t kept = static_cast<size_t>(indexes[next] - block.first);
    for (size_t i = kept; i < block.items.size(); ++i) {
      if (next < indexes.size() && indexes[next] == block.first + static_cast<int>(i)) {
        Forget(block.items[i]);
        ++next;
        continue;
      }
      block.items[kept++] = block.items[i];
    }
    block.items.resize(kept);
    while (next < indexes.size() && indexes[next] < end) ++next;
  }
  if (firstTouched >= 0) Settle(firstTouched, lastTouched);
}

void RChildList::Move(int from, int to) {
  if (from == to || static_cast<unsigned>(from) >= static_cast<unsigned>(m_size)) return;
  uintptr_t entry = m_single;
  if (m_blocks) {
    const Block& block = m_blocks->blocks[static_cast<size_t>(BlockOf(from))];
    entry = block.items[static_cast<size_t>(from - block.first)];
  }
  RemoveAt(from);
  InsertEntries(to, &entry, 1);
}

void RChildList::Swap(int a, int b) {
  if (static_cast<unsigned>(a) >= static_cast<unsigned>(m_size) ||
      static_cast<unsigned>(b) >= static_cast<unsigned>(m_size)) {
    return;
  }
  // One entry kept in the list: a and b are both 0.
  if (!m_blocks) return;
  std::vector<Block>& blocks = m_blocks->blocks;
  const int positionA = BlockOf(a);
  const size_t offsetA = static_cast<size_t>(a - blocks[static_cast<size_t>(positionA)].first);
  const int positionB = BlockOf(b);
  const size_t offsetB = static_cast<size_t>(b - blocks[static_cast<size_t>(positionB)].first);
  std::swap(blocks[static_cast<size_t>(positionA)].items[offsetA],
            blocks[static_cast<size_t>(positionB)].items[offsetB]);
  Place(positionA, offsetA, offsetA + 1);
  Place(positionB, offsetB, offsetB + 1);
}
