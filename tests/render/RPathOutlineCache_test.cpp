// Outlines built once and shared: a path given a cached outline is bit for
// bit the path the builder would have made, and paths that share one stay
// apart once either changes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "render/RPathOutlineCache.h"
#include "render/RSpritePathAdvance.h"

namespace {

// Kinds of the builder below: one builder each, the clouds and the callout
// read the fill flag; curves take all four points.
void Build(RSpritePath& path, int32_t kind, const RPointF* p) {
  switch (kind) {
    case 0: path.AddRoundRectRadius(p[0], p[1], 25); break;
    case 1: path.AddEllipseCalloutInRect(p[0], p[1]); break;
    case 2: path.AddCloudSevenArcs(p[0], p[1]); break;
    case 3: path.AddRectFromPoints(p[0], p[1]); break;
    case 4: path.AddCubicCurve(p[0], p[1], p[2], p[3]); break;
    case 5: path.AddRoundedCorner(p[0], p[1], p[2], 5); break;
    case 6: path.AddLine(p[0], p[1]); break;
    default: break;
  }
}

bool SameBits(const std::vector<RPointF>& a, const std::vector<RPointF>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<uint32_t>(a[i].x) != std::bit_cast<uint32_t>(b[i].x) ||
        std::bit_cast<uint32_t>(a[i].y) != std::bit_cast<uint32_t>(b[i].y))
      return false;
  }
  return true;
}

struct Case {
  int32_t kind;
  int count;
  std::vector<RPointF> points;
};

const Case kCases[] = {
    {0, 2, {{0, 0}, {140, 50}}},
    {0, 2, {{-0.0f, 0}, {140, 50}}},
    {1, 2, {{0, 0}, {200, 100}}},
    {2, 2, {{0, 0}, {200, 100}}},
    {3, 2, {{1.5f, 2.5f}, {10, 20}}},
    {4, 4, {{0, 0}, {80, 0}, {120, 300}, {200, 300}}},
    {5, 3, {{0, 0}, {100, 0}, {100, 80}}},
    {6, 2, {{3, 4}, {30, 40}}},
    // A builder that adds nothing.
    {99, 2, {{0, 0}, {1, 1}}},
};

TEST(RPathOutlineCache, ACachedOutlineIsWhatTheBuilderMakes) {
  RPathOutlineCache::Clear();
  for (const Case& c : kCases) {
    for (const bool fill : {false, true}) {
      for (const bool flagBefore : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " fill " << fill << " flag "
                                        << flagBefore);
        // Twice: the first builds the entry, the second reads it.
        for (int round = 0; round < 2; ++round) {
          RSpritePathAdvance direct, cached;
          for (RSpritePathAdvance* path : {&direct, &cached}) {
            path->bFill = fill;
            path->bPathFlag = flagBefore;
          }
          Build(direct, c.kind, c.points.data());
          RPathOutlineCache::AddOutline(cached, c.kind, c.points.data(), c.count, &Build);
          EXPECT_TRUE(SameBits(cached.GetPoints(), direct.GetPoints()));
          EXPECT_EQ(cached.bPathFlag, direct.bPathFlag);
          EXPECT_EQ(cached.NeedsRebuild(), direct.NeedsRebuild());
          EXPECT_EQ(cached.bFill, fill);
        }
      }
    }
  }
  // The fill-reading builders differ by the flag.
  RSpritePathAdvance open, filled;
  filled.bFill = true;
  const RPointF box[2] = {{0, 0}, {200, 100}};
  RPathOutlineCache::AddOutline(open, 1, box, 2, &Build);
  RPathOutlineCache::AddOutline(filled, 1, box, 2, &Build);
  EXPECT_NE(open.GetPoints().size(), filled.GetPoints().size());
}

TEST(RPathOutlineCache, EqualOutlinesShareAndSeparateWhenChanged) {
  RPathOutlineCache::Clear();
  const RPointF box[2] = {{0, 0}, {140, 50}};
  const RPointF other[2] = {{0, 0}, {140, 51}};
  RSpritePathAdvance a, b, c;
  RPathOutlineCache::AddOutline(a, 0, box, 2, &Build);
  RPathOutlineCache::AddOutline(b, 0, box, 2, &Build);
  RPathOutlineCache::AddOutline(c, 0, other, 2, &Build);
  EXPECT_TRUE(a.vecPoints.SharesWith(b.vecPoints));
  EXPECT_FALSE(a.vecPoints.SharesWith(c.vecPoints));
  EXPECT_EQ(RPathOutlineCache::GetEntryCount(), 2u);

  const std::vector<RPointF> original = a.GetPoints();
  a.MoveBy(10, 0);
  EXPECT_FALSE(a.vecPoints.SharesWith(b.vecPoints));
  EXPECT_EQ(b.GetPoints(), original);
  EXPECT_EQ(a.GetPoints().front().x, original.front().x + 10);
  // The cache still holds the outline as built.
  RSpritePathAdvance d;
  RPathOutlineCache::AddOutline(d, 0, box, 2, &Build);
  EXPECT_EQ(d.GetPoints(), original);

  // A builder said not to read the fill flag gives filled and open paths
  // one outline, the one it builds on either.
  RSpritePathAdvance filled, open, direct;
  filled.bFill = direct.bFill = true;
  RPathOutlineCache::AddOutline(filled, 0, box, 2, &Build, false);
  RPathOutlineCache::AddOutline(open, 0, box, 2, &Build, false);
  Build(direct, 0, box);
  EXPECT_TRUE(filled.vecPoints.SharesWith(open.vecPoints));
  EXPECT_TRUE(SameBits(filled.GetPoints(), direct.GetPoints()));
  EXPECT_TRUE(filled.bFill);
  EXPECT_EQ(filled.bPathFlag, direct.bPathFlag);

  // A path with points of its own gets the outline appended by the builder.
  RSpritePathAdvance e;
  e.AddPoint({-1, -1});
  RPathOutlineCache::AddOutline(e, 0, box, 2, &Build);
  ASSERT_EQ(e.GetPoints().size(), original.size() + 1);
  EXPECT_EQ(e.GetPoints().front(), (RPointF{-1, -1}));
  EXPECT_FALSE(e.vecPoints.SharesWith(d.vecPoints));
}

TEST(RPathOutlineCache, OutlinesNoPathHoldsAreDroppedAsTheCacheGrows) {
  RPathOutlineCache::Clear();
  RSpritePathAdvance kept;
  const RPointF keptBox[2] = {{0, 0}, {5, 5}};
  RPathOutlineCache::AddOutline(kept, 3, keptBox, 2, &Build);
  const std::vector<RPointF> keptPoints = kept.GetPoints();
  for (int i = 0; i < 2000; ++i) {
    RSpritePathAdvance passing;
    const RPointF box[2] = {{0, 0}, {10.0f + static_cast<float>(i), 10}};
    RPathOutlineCache::AddOutline(passing, 3, box, 2, &Build);
  }
  EXPECT_LT(RPathOutlineCache::GetEntryCount(), 600u);
  // The outline still held stays shared.
  RSpritePathAdvance again;
  RPathOutlineCache::AddOutline(again, 3, keptBox, 2, &Build);
  EXPECT_TRUE(again.vecPoints.SharesWith(kept.vecPoints));
  EXPECT_EQ(again.GetPoints(), keptPoints);
  RPathOutlineCache::Clear();
  EXPECT_EQ(RPathOutlineCache::GetEntryCount(), 0u);
  EXPECT_EQ(kept.GetPoints(), keptPoints);
}

}  // namespace
