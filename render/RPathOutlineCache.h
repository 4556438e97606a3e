#pragma once
// RPathOutlineCache: outlines that many paths draw alike (every node of one
// shape and size has the same fill, frame and glow outline) built once and
// shared. A path given an outline from here reads the cached points until
// it changes them (RPointList copies on write), and ends up exactly as if
// the builder had run on it: the same points, path flag and rebuild mark.
//
// An outline is keyed by the builder's kind, its box (p0, p1, compared bit
// for bit) and the path's fill flag, which some builders read; the builder
// must depend on nothing else. Entries no path holds any longer are dropped
// as the cache grows. Any thread (one lock); nothing fails.
#include <cstddef>
#include <cstdint>

#include "render/RSprite.h"

class RSpritePath;

class RPathOutlineCache {
 public:
  RPathOutlineCache() = delete;

  // Appends the outline `build(path, kind, p0, p1)` makes to `path`.
  // When the path already has points the builder simply runs on it.
  using Builder = void (*)(RSpritePath& path, int32_t kind, const RPointF& p0,
                           const RPointF& p1);
  static void AddOutline(RSpritePath& path, int32_t kind, const RPointF& p0, const RPointF& p1,
                         Builder build);

  // Entries kept now (held by paths or not yet dropped).
  static size_t GetEntryCount();
  // Drops every entry; paths keep the points they read.
  static void Clear();
};
