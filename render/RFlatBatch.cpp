// The flat batch: shapes grouped by alpha with the colour in each vertex,
// one upload and one draw call per alpha and kind at the flush. It borrows
// the packed-colour glyph program with a one-texel opaque mask.
#include "render/RFlatBatch.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"

namespace {

constexpr int kFloatsPerVertex = 3;

// r + 256 g + 65536 b, exact in a float (below 2^24).
float Packed(const RColorRGBA& c) {
  return static_cast<float>(uint32_t{c.r} + 256u * c.g + 65536u * c.b);
}

// Grows [low, high] about its middle to at least one unit.
void Widen(float& low, float& high) {
  if (high - low >= 1) return;
  const float middle = (low + high) / 2;
  low = middle - 0.5f;
  high = middle + 0.5f;
}

// Where a point lies on screen: (left + x / scale, top + y / scale).
struct ScreenMap {
  float left;
  float top;
  float scale;
  RPointF At(const RPointF& p) const { return {left + p.x / scale, top + p.y / scale}; }
};

// How far the sleeve from `kept` along (ux, uy) reaches: from points[j],
// the points after it are taken while each lies further along than the one
// before and within the tolerance of the sleeve's axis. Returns the last
// point taken; along is updated to its distance along the axis.
size_t WalkSleeve(const RPointF* points, size_t count, size_t j, const ScreenMap& map,
                  RPointF kept, float ux, float uy, float tolerance, float& along) {
#if defined(__SSE2__)
  // Four points at a time, each lane the same IEEE steps in the same order
  // as the loop below, so the points taken are exactly the same.
  const __m128 left = _mm_set1_ps(map.left), top = _mm_set1_ps(map.top);
  const __m128 scale = _mm_set1_ps(map.scale);
  const __m128 keptX = _mm_set1_ps(kept.x), keptY = _mm_set1_ps(kept.y);
  const __m128 axisX = _mm_set1_ps(ux), axisY = _mm_set1_ps(uy);
  const __m128 limit = _mm_set1_ps(tolerance), sign = _mm_set1_ps(-0.0f);
  while (j + 4 < count) {
    const __m128 a = _mm_loadu_ps(&points[j + 1].x);  // x1 y1 x2 y2
    const __m128 b = _mm_loadu_ps(&points[j + 3].x);  // x3 y3 x4 y4
    const __m128 px = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 py = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 qx = _mm_sub_ps(_mm_add_ps(left, _mm_div_ps(px, scale)), keptX);
    const __m128 qy = _mm_sub_ps(_mm_add_ps(top, _mm_div_ps(py, scale)), keptY);
    const __m128 t = _mm_add_ps(_mm_mul_ps(qx, axisX), _mm_mul_ps(qy, axisY));
    const __m128 cross = _mm_sub_ps(_mm_mul_ps(qx, axisY), _mm_mul_ps(qy, axisX));
    const __m128 off = _mm_andnot_ps(sign, cross);
    // Each lane's predecessor along the axis: along, t0, t1, t2.
    const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(t), 4));
    const __m128 before = _mm_move_ss(shifted, _mm_set_ss(along));
    const __m128 outside = _mm_or_ps(_mm_cmplt_ps(t, before), _mm_cmpge_ps(off, limit));
    const int stop = _mm_movemask_ps(outside);
    alignas(16) float ts[4];
    _mm_store_ps(ts, t);
    if (stop == 0) {
      along = ts[3];
      j += 4;
      continue;
    }
    const int taken = __builtin_ctz(static_cast<unsigned>(stop));
    if (taken > 0) {
      along = ts[taken - 1];
      j += static_cast<size_t>(taken);
    }
    return j;
  }
#endif
  while (j + 1 < count) {
    const RPointF q = map.At(points[j + 1]);
    const float qx = q.x - kept.x, qy = q.y - kept.y;
    const float t = qx * ux + qy * uy;
    if (t < along || std::fabs(qx * uy - qy * ux) >= tolerance) break;
    along = t;
    ++j;
  }
  return j;
}

}  // namespace

RFlatBatch::RFlatBatch() { std::fill(std::begin(bucketOf), std::end(bucketOf), -1); }

RFlatBatch::~RFlatBatch() { QueueVertexBufferForDeletion(uBuffer); }

RFlatBatch::Bucket& RFlatBatch::BucketFor(uint8_t alpha) {
  int32_t& slot = bucketOf[alpha];
  if (slot < 0) {
    // A bucket left from the last pass keeps its storage.
    if (iUsedBuckets == buckets.size()) buckets.emplace_back();
    buckets[iUsedBuckets].alpha = alpha;
    slot = static_cast<int32_t>(iUsedBuckets++);
  }
  return buckets[static_cast<size_t>(slot)];
}

void RFlatBatch::AddRect(const RRectF& rect, const RColorRGBA& colour) {
  if (colour.a == 0) return;
  float left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  Widen(left, right);
  Widen(top, bottom);
  const float c = Packed(colour);
  std::vector<float>& v = BucketFor(colour.a).rects;
  v.insert(v.end(), {left, top, c, right, top, c, left, bottom, c,  //
                     right, top, c, right, bottom, c, left, bottom, c});
}

namespace {

// The sleeve walk of AddPolyline over points mapped by `map`: emit(index,
// where) for the first point and each point kept, in order.
template <typename Emit>
void Thin(const RPointF* points, size_t count, const ScreenMap& map, float tolerance, Emit emit) {
  auto at = [&](size_t i) { return map.At(points[i]); };
  // A sleeve along the direction from the last point kept: the points that
  // stay inside it, moving forward, are passed over. A gentle curve of
  // hundreds of points becomes a few segments that no pixel tells apart.
  RPointF kept = at(0);
  emit(size_t{0}, kept);
  size_t i = 1;
  while (i < count) {
    // The direction: the first point at least the tolerance away.
    size_t j = i;
    RPointF d = at(j);
    while (j + 1 < count && std::fabs(d.x - kept.x) < tolerance &&
           std::fabs(d.y - kept.y) < tolerance) {
      d = at(++j);
    }
    const float dx = d.x - kept.x, dy = d.y - kept.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
      float along = length;
      const size_t last = WalkSleeve(points, count, j, map, kept, dx / length, dy / length,
                                     tolerance, along);
      if (last != j) d = at(last);
      j = last;
    }
    emit(j, d);
    kept = d;
    i = j + 1;
  }
}

}  // namespace

void RFlatBatch::AddPolyline(const RPointF* points, size_t count, const RRectF& origin,
                             float scale, const RColorRGBA& colour) {
  if (colour.a == 0 || count < 2 || scale <= 0) return;
  Bucket& bucket = BucketFor(colour.a);
  std::vector<float>& v = bucket.strips;
  const size_t first = v.size();
  const float c = Packed(colour);
  Thin(points, count, ScreenMap{origin.left, origin.top, scale}, kPolylineTolerance,
       [&](size_t, const RPointF& p) { v.insert(v.end(), {p.x, p.y, c}); });
  bucket.starts.push_back(static_cast<int32_t>(first / kFloatsPerVertex));
  bucket.counts.push_back(static_cast<int32_t>((v.size() - first) / kFloatsPerVertex));
}

void RFlatBatch::ThinPolyline(const RPointF* points, size_t count, float tolerance,
                              std::vector<RPointF>& out) {
  out.clear();
  if (count < 2 || !(tolerance > 0)) {
    out.assign(points, points + count);
    return;
  }
  // The identity map: the points kept are the points given, exactly.
  Thin(points, count, ScreenMap{0, 0, 1}, tolerance,
       [&](size_t index, const RPointF&) { out.push_back(points[index]); });
}

size_t RFlatBatch::GetVertexCount() const {
  size_t floats = 0;
  for (size_t i = 0; i < iUsedBuckets; ++i)
    floats += buckets[i].rects.size() + buckets[i].strips.size();
  return floats / kFloatsPerVertex;
}

void RFlatBatch::Clear(bool release) {
  for (size_t i = 0; i < iUsedBuckets; ++i) bucketOf[buckets[i].alpha] = -1;
  iUsedBuckets = 0;
  if (release) {
    // A far pass is rare and its arrays big: nothing stays once it ends.
    buckets = {};
    starts = {};
    return;
  }
  for (Bucket& b : buckets) {
    b.rects.clear();
    b.strips.clear();
    b.starts.clear();
    b.counts.clear();
  }
}

void RFlatBatch::Flush() {
  if (iUsedBuckets == 0) {
    if (!buckets.empty()) Clear(true);
    return;
  }
  const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderAlphaMaskPacked);
  const bool usable = program.program != 0 && program.v2Position >= 0 &&
                      program.v2TexCoordIn0 >= 0 && program.v3TexColorRGBIn >= 0;
  const size_t vertices = GetVertexCount();
  if (usable && vertices > 0 && EnsureVertexBuffer(uBuffer)) {
    glActiveTexture(GL_TEXTURE0);
    if (uWhiteTexture == 0) {
      // The program multiplies by a mask's alpha: one opaque texel.
      GLuint name = 0;
      glGenTextures(1, &name);
      uWhiteTexture = name;
      glBindTexture(GL_TEXTURE_2D, name);
      const uint8_t opaque = 255;
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &opaque);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, uWhiteTexture);
    glBindBuffer(GL_ARRAY_BUFFER, uBuffer);
    // The buckets go straight into the buffer, strips first, then
    // rectangles: a far pass's arrays are big, and a gathered copy of them
    // would double what the frame holds.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(vertices * kFloatsPerVertex * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    GLintptr offset = 0;
    auto put = [&offset](const std::vector<float>& v) {
      if (v.empty()) return;
      const auto bytes = static_cast<GLsizeiptr>(v.size() * sizeof(float));
      glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, v.data());
      offset += bytes;
    };
    for (size_t i = 0; i < iUsedBuckets; ++i) put(buckets[i].strips);
    for (size_t i = 0; i < iUsedBuckets; ++i) put(buckets[i].rects);
    glUseProgram(program.program);
    glUniform1f(program.fZoomIn, 1.0f);
    glUniform4f(program.v4OffsetIn, 0.0f, 0.0f, 0.0f, 0.0f);
    const auto position = static_cast<GLuint>(program.v2Position);
    const auto colours = static_cast<GLuint>(program.v3TexColorRGBIn);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(colours);
    glVertexAttribPointer(colours, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    // Every vertex samples the one texel.
    glDisableVertexAttribArray(static_cast<GLuint>(program.v2TexCoordIn0));
    glVertexAttrib2f(static_cast<GLuint>(program.v2TexCoordIn0), 0.5f, 0.5f);
    glLineWidth(1.0f);
    GLint base = 0;
    for (size_t i = 0; i < iUsedBuckets; ++i) {
      const Bucket& b = buckets[i];
      if (b.counts.empty()) continue;
      starts.assign(b.starts.begin(), b.starts.end());
      for (int32_t& s : starts) s += base;
      // 0-255, as the program divides the packed colour alike.
      glUniform1f(program.fTexColorAlphaIn, static_cast<float>(b.alpha));
      glMultiDrawArrays(GL_LINE_STRIP, starts.data(), b.counts.data(),
                        static_cast<GLsizei>(b.counts.size()));
      base += static_cast<GLint>(b.strips.size() / kFloatsPerVertex);
    }
    for (size_t i = 0; i < iUsedBuckets; ++i) {
      const Bucket& b = buckets[i];
      const auto count = static_cast<GLsizei>(b.rects.size() / kFloatsPerVertex);
      if (count == 0) continue;
      glUniform1f(program.fTexColorAlphaIn, static_cast<float>(b.alpha));
      glDrawArrays(GL_TRIANGLES, base, count);
      base += count;
    }
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(colours);
    // Every flush fills the buffer anew: between frames the driver need not
    // keep a far pass's vertices (some MiB on a large map at rest).
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
  }
  Clear(false);
}
