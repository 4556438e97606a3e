#pragma once
// RPathOutlineCache: outlines that many paths draw alike (every node of one
// shape and size has the same fill, frame and glow outline) built once and
// shared. A path given an outline from here reads the cached points until
// it changes them (RPointList copies on write), and ends up exactly as if
// the builder had run on it: the same points, path flag and rebuild mark.
//
// An outline is keyed by the builder's kind, its points (a box's corners or
// a curve's control points, at most kMaxPoints, compared bit for bit) and
// the path's fill flag, which some builders read; the builder must depend
// on nothing else. Entries no path holds any longer are dropped
// as the cache grows. Any thread (one lock); nothing fails.
#include <cstddef>
#include <cstdint>

#include "render/RSprite.h"

class RSpritePath;

class RPathOutlineCache {
 public:
  RPathOutlineCache() = delete;

  static constexpr int kMaxPoints = 4;

  // Appends the outline `build(path, kind, points)` makes to `path`, from
  // `count` (1 to kMaxPoints) points. When the path already has points, or
  // the count is out of range, the builder simply runs on it. A builder
  // that never reads the fill flag (readsFill false) gives filled and open
  // paths one shared outline.
  using Builder = void (*)(RSpritePath& path, int32_t kind, const RPointF* points);
  static void AddOutline(RSpritePath& path, int32_t kind, const RPointF* points, int count,
                         Builder build, bool readsFill = true);

  // Entries kept now (held by paths or not yet dropped).
  static size_t GetEntryCount();
  // Drops every entry; paths keep the points they read.
  static void Clear();
};
