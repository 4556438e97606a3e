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
#include <new>
#include <utility>

class RLineTopIndex {
 public:
  RLineTopIndex() = default;
  RLineTopIndex(const RLineTopIndex&) {}
  RLineTopIndex& operator=(const RLineTopIndex&) {
    Invalidate();
    return *this;
  }
  RLineTopIndex(RLineTopIndex&& other) noexcept : m_block(other.m_block) {
    other.m_block = nullptr;
  }
  RLineTopIndex& operator=(RLineTopIndex&& other) noexcept {
    if (this != &other) {
      Free();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }
  ~RLineTopIndex() { Free(); }

  // Constant time, so that every change of the lines can call it.
  void Invalidate() {
    if (m_block != nullptr) m_block->size = kStale;
  }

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
    if (m_block == nullptr || m_block->size != count) Build(lines);
    const float* tails = Tails();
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
    if (m_block == nullptr || count > m_block->capacity) {
      Free();
      m_block = static_cast<Header*>(::operator new(sizeof(Header) + count * sizeof(float)));
      m_block->capacity = static_cast<uint32_t>(count);
    }
    float* tails = Tails();
    for (size_t i = 0; i < count; ++i) tails[i] = lines[i].second.y;
    // fmin ignores a NaN, so a tail of NaN tops stays NaN and never matches.
    for (size_t i = count; i-- > 1;) tails[i - 1] = std::fmin(tails[i - 1], tails[i]);
    m_block->size = static_cast<uint32_t>(count);
  }

  // The minima follow the header; a layout holds one index, mostly unbuilt.
  struct Header {
    uint32_t size;  // lines indexed; kStale until built
    uint32_t capacity;
  };
  float* Tails() const {
    return reinterpret_cast<float*>(reinterpret_cast<char*>(m_block) + sizeof(Header));
  }
  void Free() {
    ::operator delete(m_block);
    m_block = nullptr;
  }

  Header* m_block = nullptr;
};
