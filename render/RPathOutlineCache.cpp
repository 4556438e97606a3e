#include "render/RPathOutlineCache.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <unordered_map>

#include "render/RPointList.h"
#include "render/RSpritePath.h"

namespace {

struct Key {
  int32_t kind;
  uint32_t x0, y0, x1, y1;
  bool fill;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    for (const uint32_t v : {static_cast<uint32_t>(k.kind), k.x0, k.y0, k.x1, k.y1,
                             static_cast<uint32_t>(k.fill)}) {
      h = (h ^ v) * 1099511628211ull;
    }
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

void RPathOutlineCache::AddOutline(RSpritePath& path, int32_t kind, const RPointF& p0,
                                   const RPointF& p1, Builder build) {
  if (!build) return;
  if (!path.vecPoints.empty()) {
    build(path, kind, p0, p1);
    return;
  }
  const Key key{kind,
                std::bit_cast<uint32_t>(p0.x),
                std::bit_cast<uint32_t>(p0.y),
                std::bit_cast<uint32_t>(p1.x),
                std::bit_cast<uint32_t>(p1.y),
                path.bFill};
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
      build(scratch, kind, p0, p1);
      if (cache.outlines.size() >= cache.pruneAt) cache.Prune();
      it = cache.outlines
               .emplace(key, Outline{scratch.vecPoints, scratch.bPathFlag, scratch.NeedsRebuild()})
               .first;
    }
    outline = it->second;
  }
  path.vecPoints = outline.points;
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
