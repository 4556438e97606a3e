#pragma once
// RFlatBatch: many flat-coloured rectangles and one-pixel polylines
// gathered during a pass and drawn together at its end: the colour rides
// with each vertex, so there are a few GL calls per alpha, not several per
// shape. Made for what covers a few pixels on
// screen (a map zoomed far out), where a shape's own sprites would cost a
// draw call each and vertex data it never needs. Coordinates are screen
// units; rectangles are widened to at least one unit so that none vanishes
// between pixel centres. Gathering is plain CPU work; Flush runs on the main
// thread with a context current and the clip already set. Nothing fails:
// without a buffer from GL the batch is dropped.
#include <cstdint>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"

class RFlatBatch {
 public:
  static constexpr float kPolylineTolerance = 0.5f;

  RFlatBatch();
  ~RFlatBatch();
  RFlatBatch(const RFlatBatch&) = delete;
  RFlatBatch& operator=(const RFlatBatch&) = delete;

  // A filled rectangle (top, left, bottom, right); nothing when the colour
  // is fully transparent.
  void AddRect(const RRectF& rect, const RColorRGBA& colour);
  // The polyline through points[0 .. count - 1], each point at
  // (left + x / scale, top + y / scale) of `origin`; points that lie
  // within kPolylineTolerance of the segment drawn in their place are
  // passed over.
  void AddPolyline(const RPointF* points, size_t count, const RRectF& origin, float scale,
                   const RColorRGBA& colour);
  // The points of the polyline that AddPolyline's walk keeps at scale 1
  // with this tolerance (the first, the last and the turns), unchanged, in
  // order: a path thinned once for a range of far zooms.
  static void ThinPolyline(const RPointF* points, size_t count, float tolerance,
                           std::vector<RPointF>& out);
  bool IsEmpty() const { return buckets.empty(); }
  // Polylines first, then rectangles, in the order they came per alpha;
  // then empties the batch. Its storage is kept for the next pass while
  // passes keep gathering, and released at the first that gathers nothing;
  // the vertex buffer's store goes back to the driver after each draw.
  void Flush();
  // Empties the batch without drawing; with release, frees its storage.
  void Clear(bool release);
  // The vertices gathered so far, for tests.
  size_t GetVertexCount() const;

 private:
  // The shapes of one alpha, vertices as (x, y, packed r + 256 g + 65536 b);
  // each alpha is one draw call per kind.
  struct Bucket {
    uint8_t alpha = 255;
    std::vector<float> rects;     // two triangles per rectangle
    std::vector<float> strips;    // the polylines' vertices, one after another
    std::vector<int32_t> starts;  // each polyline's first vertex in strips
    std::vector<int32_t> counts;  // and its vertex count
  };
  Bucket& BucketFor(uint8_t alpha);

  std::vector<Bucket> buckets;
  // Bucket by alpha, -1 for none yet.
  int32_t bucketOf[256];
  size_t iUsedBuckets = 0;
  std::vector<int32_t> starts;
  uint32_t uBuffer = kNoBuffer;
  uint32_t uWhiteTexture = 0;
};
