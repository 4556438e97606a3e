#pragma once
// RVertexArena: the vertex data of many small sprites kept in a few large
// GL buffers instead of one buffer object each (a driver keeps close to a
// kilobyte of its own per buffer object, far more than a quad's 32 bytes).
// A range is granted in 32-byte granules out of 64 KiB blocks, first fit;
// a freed range merges with its free neighbours and is granted again. A
// request larger than a block's largest range gets a block of its own,
// deleted when that range is freed. Upload writes only the bytes given
// (glBufferSubData); drawing binds BufferOf(range) and reads from
// OffsetOf(range).
//
// Threads: Grant, Upload and the GL work run on the main thread with a
// context current; Free may come from any thread (sprites are destroyed
// anywhere) and only does bookkeeping under the arena's mutex, so a freed
// range is granted again only on the main thread, after the draws that used
// it were queued. The blocks live as long as their context: ForgetContextObjects
// lets them go when it ends.
// Failure: Grant answers kNoRange when GL yields no buffer or the arena is
// full; the sprite then draws nothing, as with a failed buffer.
#include <cstddef>
#include <cstdint>

#include "render/RTexture.h"

class RVertexArena {
 public:
  RVertexArena() = delete;

  // Block number (1-based), first granule, granule count (0: the block's
  // whole extent, for a block of its own), packed into one word so that a
  // sprite's record holds 4 bytes for it.
  using Range = uint32_t;
  static constexpr Range kNoRange = 0;
  static constexpr uint32_t kGranuleBytes = 32;
  static constexpr uint32_t kBlockGranules = 2048;

  // A range of at least `bytes` (more than 0). Main thread, context current.
  static Range Grant(uint32_t bytes);
  // Gives the range back; kNoRange is ignored. Any thread.
  static void Free(Range range);
  // Writes `bytes` bytes at `offset` within the range (main thread); false
  // when they do not fit or the range is none.
  static bool Upload(Range range, uint32_t offset, const void* data, uint32_t bytes);

  // Copies `bytes` bytes from the start of the GL buffer `source` into the
  // range's start, on the GPU (main thread); false when they do not fit.
  static bool CopyFrom(Range range, uint32_t source, uint32_t bytes);

  // The GL buffer (main thread; 0 for none) and the byte offset in it
  // where the range starts, and the bytes it holds.
  static uint32_t BufferOf(Range range);
  static uint32_t OffsetOf(Range range);
  static uint32_t BytesOf(Range range);

  // A buffer that data is written into before CopyFrom moves it into
  // ranges, kept for reuse by its one user at a time (main thread).
  struct Staging {
    uint32_t buffer = kNoBuffer;  // until made
    uint32_t capacity = 0;        // floats
  };
  static Staging& StagingBuffer();

  // The context the blocks were made in is gone (main thread, before the
  // next one is used): its blocks are granted from no more, and ranges in
  // them answer no buffer (their holders ask for new ones) and are only
  // given back. No GL call.
  static void ForgetContextObjects();

  // What the arena holds: GL buffers made and granules granted (tests and
  // benchmarks).
  struct Usage {
    size_t blocks = 0;
    size_t grantedGranules = 0;
  };
  static Usage GetUsage();
};
