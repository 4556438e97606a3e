#pragma once
// Finding the line under a point: the last line, in line order, whose top
// is not below the point (top <= y). Built from the line tops in line order:
// the minima of every tail of that sequence grow with the line index, so a
// binary search on them gives the answer of a walk from the last line
// upwards even when tops do not grow (negative line spacing or heights, a
// first line moved on its own). A NaN top never matches, as in the walk.
// A few lines are simply walked and need no index.
// A cache owned by its line container, used by one thread at a time; it
// cannot fail. The owner marks it stale (Invalidate) whenever lines or
// their tops may change; the next search rebuilds it. A copy starts stale.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class RLineTopIndex {
 public:
  RLineTopIndex() = default;
  RLineTopIndex(const RLineTopIndex&) {}
  RLineTopIndex& operator=(const RLineTopIndex&) {
    Invalidate();
    return *this;
  }
  RLineTopIndex(RLineTopIndex&& other) noexcept { *this = std::move(other); }
  RLineTopIndex& operator=(RLineTopIndex&& other) noexcept {
    m_tailMin = std::move(other.m_tailMin);
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    other.m_size = kStale;
    other.m_capacity = 0;
    return *this;
  }

  // Constant time, so that every change of the lines can call it.
  void Invalidate() { m_size = kStale; }

  // `lines` holds (key, line) pairs in line order with random access;
  // line.y is the top. The index, in line order, of the last line whose top
  // is at or above y; false when no line's is.
  template <typename Lines>
  bool FindLastAtOrAbove(const Lines& lines, float y, size_t& index) {
    const size_t count = lines.size();
    if (count <= kWalkedLines) {
      for (size_t i = count; i-- > 0;) {
        if (lines[i].second.y <= y) {
          index = i;
          return true;
        }
      }
      return false;
    }
    if (m_size != count) Build(lines);
    const float* tails = m_tailMin.get();
    const float* after =
        std::partition_point(tails, tails + count, [y](float top) { return top <= y; });
    if (after == tails) return false;
    index = static_cast<size_t>(after - tails) - 1;
    return true;
  }

 private:
  static constexpr size_t kWalkedLines = 16;
  static constexpr uint32_t kStale = 0xFFFFFFFFu;

  template <typename Lines>
  void Build(const Lines& lines) {
    const size_t count = lines.size();
    if (count > m_capacity) {
      m_tailMin = std::make_unique<float[]>(count);
      m_capacity = static_cast<uint32_t>(count);
    }
    float* tails = m_tailMin.get();
    for (size_t i = 0; i < count; ++i) tails[i] = lines[i].second.y;
    // fmin ignores a NaN, so a tail of NaN tops stays NaN and never matches.
    for (size_t i = count; i-- > 1;) tails[i - 1] = std::fmin(tails[i - 1], tails[i]);
    m_size = static_cast<uint32_t>(count);
  }

  std::unique_ptr<float[]> m_tailMin;
  uint32_t m_size = kStale;  // lines indexed; kStale until built
  uint32_t m_capacity = 0;
};
