#include "render/RVertexArena.h"

#include <mutex>
#include <utility>
#include <vector>

#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"

namespace {

constexpr uint32_t kBlockBits = 11;
constexpr uint32_t kFirstBits = 11;
constexpr uint32_t kCountBits = 10;
constexpr uint32_t kMaxBlocks = (1u << kBlockBits) - 1;
// The largest range a shared block grants; larger ones get a block of
// their own.
constexpr uint32_t kMaxCount = (1u << kCountBits) - 1;
static_assert(RVertexArena::kBlockGranules <= (1u << kFirstBits));

struct FreeRun {
  uint32_t first;
  uint32_t count;
};

struct Block {
  uint32_t buffer = 0;  // 0: the slot is unused
  uint32_t granules = 0;
  bool own = false;
  // Made in a context that is gone: its ranges are only given back.
  bool orphan = false;
  uint32_t freeGranules = 0;
  // Free runs in granule order, never touching each other.
  std::vector<FreeRun> free;
};

struct Arena {
  std::mutex mutex;
  std::vector<Block> blocks;
  size_t granted = 0;
  size_t made = 0;
  RVertexArena::Staging staging;
};

Arena& TheArena() {
  static Arena* arena = new Arena();  // outlives every sprite
  return *arena;
}

struct Decoded {
  uint32_t block = 0;  // index into the table
  uint32_t first = 0;
  uint32_t count = 0;  // 0: the whole block
};

RVertexArena::Range Encode(uint32_t block, uint32_t first, uint32_t count) {
  return ((block + 1) << (kFirstBits + kCountBits)) | (first << kCountBits) | count;
}

Decoded Decode(RVertexArena::Range range) {
  Decoded d;
  d.block = (range >> (kFirstBits + kCountBits)) - 1;
  d.first = (range >> kCountBits) & ((1u << kFirstBits) - 1);
  d.count = range & ((1u << kCountBits) - 1);
  return d;
}

// The block the range names, or null for kNoRange or a slot not in use.
Block* Find(Arena& arena, RVertexArena::Range range, Decoded& d) {
  if (range == RVertexArena::kNoRange) return nullptr;
  d = Decode(range);
  if (d.block >= arena.blocks.size() || arena.blocks[d.block].buffer == 0) return nullptr;
  return &arena.blocks[d.block];
}

uint32_t CountOf(const Block& block, const Decoded& d) {
  return d.count == 0 ? block.granules : d.count;
}

// A new GL buffer of `granules` granules in a free slot; the slot's index,
// or -1 when GL yields none or every slot is taken.
int MakeBlock(Arena& arena, uint32_t granules, bool own) {
  size_t slot = 0;
  while (slot < arena.blocks.size() && arena.blocks[slot].buffer != 0) ++slot;
  if (slot >= kMaxBlocks) return -1;
  const uint32_t name = GenerateBufferName();
  if (name == 0) return -1;
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(granules) * RVertexArena::kGranuleBytes,
               nullptr, GL_DYNAMIC_DRAW);
  if (slot == arena.blocks.size()) arena.blocks.emplace_back();
  Block& block = arena.blocks[slot];
  block.buffer = name;
  block.granules = granules;
  block.own = own;
  block.freeGranules = own ? 0 : granules;
  block.free.clear();
  if (!own) block.free.push_back({0, granules});
  ++arena.made;
  return static_cast<int>(slot);
}

// First fit in the block; false when no run is long enough.
bool TakeFrom(Block& block, uint32_t count, uint32_t& first) {
  if (block.own || block.orphan || block.freeGranules < count) return false;
  for (size_t i = 0; i < block.free.size(); ++i) {
    FreeRun& run = block.free[i];
    if (run.count < count) continue;
    first = run.first;
    run.first += count;
    run.count -= count;
    if (run.count == 0) block.free.erase(block.free.begin() + static_cast<std::ptrdiff_t>(i));
    block.freeGranules -= count;
    return true;
  }
  return false;
}

void GiveBack(Block& block, uint32_t first, uint32_t count) {
  auto& runs = block.free;
  size_t i = 0;
  while (i < runs.size() && runs[i].first < first) ++i;
  const bool joinsBefore = i > 0 && runs[i - 1].first + runs[i - 1].count == first;
  const bool joinsAfter = i < runs.size() && first + count == runs[i].first;
  if (joinsBefore && joinsAfter) {
    runs[i - 1].count += count + runs[i].count;
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
  } else if (joinsBefore) {
    runs[i - 1].count += count;
  } else if (joinsAfter) {
    runs[i].first = first;
    runs[i].count += count;
  } else {
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i), FreeRun{first, count});
  }
  block.freeGranules += count;
}

}  // namespace

RVertexArena::Range RVertexArena::Grant(uint32_t bytes) {
  if (bytes == 0) return kNoRange;
  const uint32_t count = (bytes + kGranuleBytes - 1) / kGranuleBytes;
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  if (count > kMaxCount) {
    const int slot = MakeBlock(arena, count, true);
    if (slot < 0) return kNoRange;
    arena.granted += count;
    return Encode(static_cast<uint32_t>(slot), 0, 0);
  }
  uint32_t first = 0;
  for (size_t i = 0; i < arena.blocks.size(); ++i) {
    Block& block = arena.blocks[i];
    if (block.buffer != 0 && TakeFrom(block, count, first)) {
      arena.granted += count;
      return Encode(static_cast<uint32_t>(i), first, count);
    }
  }
  const int slot = MakeBlock(arena, kBlockGranules, false);
  if (slot < 0 || !TakeFrom(arena.blocks[static_cast<size_t>(slot)], count, first)) {
    return kNoRange;
  }
  arena.granted += count;
  return Encode(static_cast<uint32_t>(slot), first, count);
}

void RVertexArena::Free(Range range) {
  // Most sprites die undrawn: they take no lock.
  if (range == kNoRange) return;
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  Decoded d;
  Block* block = Find(arena, range, d);
  if (!block) return;
  arena.granted -= CountOf(*block, d);
  if (block->orphan) {
    // Its buffer went with its context: the slot is free once all is back.
    block->freeGranules += CountOf(*block, d);
    if (block->own || block->freeGranules >= block->granules) *block = Block();
    return;
  }
  if (block->own) {
    // Deleted with the frame's other released buffers, on the main thread.
    QueueVertexBufferForDeletion(block->buffer);
    *block = Block();
    --arena.made;
    return;
  }
  GiveBack(*block, d.first, d.count);
}

bool RVertexArena::Upload(Range range, uint32_t offset, const void* data, uint32_t bytes) {
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  Decoded d;
  const Block* block = Find(arena, range, d);
  if (!block || block->orphan || !data) return false;
  const uint64_t room = uint64_t(CountOf(*block, d)) * kGranuleBytes;
  if (uint64_t(offset) + bytes > room) return false;
  glBindBuffer(GL_ARRAY_BUFFER, block->buffer);
  glBufferSubData(GL_ARRAY_BUFFER,
                  static_cast<GLintptr>(d.first) * kGranuleBytes + static_cast<GLintptr>(offset),
                  static_cast<GLsizeiptr>(bytes), data);
  return true;
}

bool RVertexArena::CopyFrom(Range range, uint32_t source, uint32_t bytes) {
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  Decoded d;
  const Block* block = Find(arena, range, d);
  if (!block || block->orphan || source == kNoBuffer || source == 0) return false;
  if (uint64_t(bytes) > uint64_t(CountOf(*block, d)) * kGranuleBytes) return false;
  glBindBuffer(GL_COPY_READ_BUFFER, source);
  glBindBuffer(GL_COPY_WRITE_BUFFER, block->buffer);
  glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0,
                      static_cast<GLintptr>(d.first) * kGranuleBytes,
                      static_cast<GLsizeiptr>(bytes));
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  return true;
}

uint32_t RVertexArena::BufferOf(Range range) {
  if (range == kNoRange) return 0;
  // Asked by every draw, so without the lock: on the main thread the table
  // grows only in Grant (this thread), and the block of a range still held
  // keeps its buffer; other threads' frees write other fields only.
  Arena& arena = TheArena();
  Decoded d;
  const Block* block = Find(arena, range, d);
  return block && !block->orphan ? block->buffer : 0;
}

uint32_t RVertexArena::OffsetOf(Range range) {
  return range == kNoRange ? 0 : Decode(range).first * kGranuleBytes;
}

uint32_t RVertexArena::BytesOf(Range range) {
  if (range == kNoRange) return 0;
  // A shared block's range carries its size: no lock for the common case.
  if (const uint32_t count = Decode(range).count; count != 0) return count * kGranuleBytes;
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  Decoded d;
  const Block* block = Find(arena, range, d);
  return block ? CountOf(*block, d) * kGranuleBytes : 0;
}

RVertexArena::Staging& RVertexArena::StagingBuffer() { return TheArena().staging; }

void RVertexArena::ForgetContextObjects() {
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  for (Block& block : arena.blocks) {
    if (block.buffer == 0 || block.orphan) continue;
    block.orphan = true;
    block.free.clear();
    --arena.made;
    if (!block.own && block.freeGranules >= block.granules) block = Block();
  }
  arena.staging = Staging();
}

RVertexArena::Usage RVertexArena::GetUsage() {
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  return {arena.made, arena.granted};
}
