#include "render/RPathOutlineCache.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <unordered_map>

#include "render/RPointList.h"
#include "render/RSpritePath.h"

namespace {

struct Key {
  int32_t kind = 0;
  int32_t count = 0;
  bool fill = false;
  // The points' bits, unused ones 0.
  uint32_t coords[2 * RPathOutlineCache::kMaxPoints] = {};
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint32_t>(k.kind));
    mix(static_cast<uint32_t>(k.count) | (k.fill ? 0x100u : 0u));
    for (const uint32_t v : k.coords) mix(v);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

struct Outline {
  RPointList points;
  bool pathFlag = false;
  bool rebuild = false;
};

// Below this many entries nothing is dropped.
constexpr size_t kFirstPrune = 256;

struct Cache {
  std::mutex mutex;
  std::unordered_map<Key, Outline, KeyHash> outlines;
  size_t pruneAt = kFirstPrune;

  // Drops the outlines only the cache still holds; the next prune waits
  // until the cache has doubled again, so pruning costs O(1) a build.
  void Prune() {
    for (auto it = outlines.begin(); it != outlines.end();) {
      if (it->second.points.GetShareCount() <= 1) {
        it = outlines.erase(it);
      } else {
        ++it;
      }
    }
    pruneAt = std::max(kFirstPrune, 2 * outlines.size());
  }
};

Cache& TheCache() {
  static Cache* cache = new Cache();
  return *cache;
}

}  // namespace

void RPathOutlineCache::AddOutline(RSpritePath& path, int32_t kind, const RPointF* points,
                                   int count, Builder build, bool readsFill) {
  if (!build) return;
  if (!path.vecPoints.empty() || !points || count < 1 || count > kMaxPoints) {
    build(path, kind, points);
    return;
  }
  Key key;
  key.kind = kind;
  key.count = count;
  key.fill = readsFill && path.bFill;
  for (int i = 0; i < count; ++i) {
    key.coords[2 * i] = std::bit_cast<uint32_t>(points[i].x);
    key.coords[2 * i + 1] = std::bit_cast<uint32_t>(points[i].y);
  }
  Outline outline;
  {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.outlines.find(key);
    if (it == cache.outlines.end()) {
      // Built on a fresh path with only the fill flag set: what the builder
      // adds and marks there it adds and marks on any path without points.
      RSpritePath scratch;
      scratch.bFill = key.fill;
      build(scratch, kind, points);
      if (cache.outlines.size() >= cache.pruneAt) cache.Prune();
      it = cache.outlines
               .emplace(key, Outline{scratch.vecPoints, scratch.bPathFlag, scratch.NeedsRebuild()})
               .first;
    }
    outline = it->second;
  }
  path.vecPoints = outline.points;
  path.NotePointsChanged();
  if (outline.pathFlag) path.bPathFlag = true;
  if (outline.rebuild) path.MarkRebuild();
}

size_t RPathOutlineCache::GetEntryCount() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.outlines.size();
}

void RPathOutlineCache::Clear() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.outlines.clear();
  cache.pruneAt = kFirstPrune;
}
