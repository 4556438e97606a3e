#pragma once
// The text layout engine's frame. A layout owns a UTF-16 text and its
// format, turns them into runs (one font family and one direction each,
// holding shaped glyph entries) and then into lines of placed glyphs with
// their decoration segments. Edits and format setters only record what
// changed as dirty bits; `Update` (through `ProcessDirty`) does the work.
//
// Positions and counts are UTF-16 code units. CR and LF are hard line
// breaks; CR LF counts as one break.
//
// After an edit the relayout rebuilds runs and lines only until they meet
// the old ones again and moves the rest; a layout records what changed
// since the last relayout for that (RTextChangeRecord).
//
// A layout is used by one thread at a time (any thread: nothing here needs
// OpenGL); font faces are read under "RInput::mtx". Nothing fails: edits
// clamp their positions, and a layout without fonts lays out empty glyphs.
//
// Where each part lives: the frame, edits and queries in
// RTextLayoutBase.cpp; the relayout after an edit in RTextLayoutRelayout.cpp;
// fallback, itemisation and shaping in RTextLayoutRuns.cpp; line breaking,
// glyph placement and the line map in RTextLayoutLines.cpp; caret and hit
// testing in RTextLayoutCaret.cpp; decoration passes in
// RTextLayoutDecorations.cpp; HTML in RTextLayoutHtml.cpp. The kinds
// (single-line and multi-line, each with a rendering variant) are in
// RTextLayoutKinds.h; the measuring helpers in RTextLayoutMeasure.h; the
// GPU record's drawing side in RTextGpuCache.cpp.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "render/RFont.h"
#include "render/RLineTopIndex.h"
#include "render/RPooledVector.h"
#include "render/RRunMap.h"
#include "render/RSmallBlockPool.h"
#include "render/RSpriteTextFormat.h"

// A contiguous array of plain values that costs one pointer while empty and
// holds exactly what it was given (its size and capacity live in front of
// the elements). Line records keep their decorations, faces and the like
// in these: a map's worth of laid-out titles holds many small ones.
template <typename T>
class RTextArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  RTextArray() = default;
  RTextArray(const RTextArray& other) { assign(other.begin(), other.end()); }
  RTextArray(RTextArray&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  RTextArray& operator=(const RTextArray& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  RTextArray& operator=(RTextArray&& other) noexcept {
    if (this != &other) {
      Free();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }
  ~RTextArray() { Free(); }

  size_t size() const { return m_block != nullptr ? m_block->size : 0; }
  bool empty() const { return size() == 0; }
  T* begin() { return m_block != nullptr ? Data() : nullptr; }
  T* end() { return begin() + size(); }
  const T* begin() const { return m_block != nullptr ? Data() : nullptr; }
  const T* end() const { return begin() + size(); }
  T& operator[](size_t i) { return Data()[i]; }
  const T& operator[](size_t i) const { return Data()[i]; }
  T& front() { return Data()[0]; }
  const T& front() const { return Data()[0]; }
  T& back() { return Data()[size() - 1]; }
  const T& back() const { return Data()[size() - 1]; }

  // Frees the elements.
  void clear() { Free(); }
  void push_back(const T& value) {
    const T copy = value;  // value may lie in the block that grows
    const size_t n = size();
    if (m_block == nullptr || n == m_block->capacity) Grow(n == 0 ? 1 : n * 2);
    Data()[n] = copy;
    m_block->size = static_cast<uint32_t>(n + 1);
  }
  // Exactly [first, last), no spare room.
  void assign(const T* first, const T* last) {
    const size_t n = static_cast<size_t>(last - first);
    if (n == 0) {
      Free();
      return;
    }
    if (m_block != nullptr && m_block->capacity == n) {
      std::memmove(Data(), first, n * sizeof(T));
    } else {
      // Copied before the old block goes: [first, last) may lie in it.
      Header* block = Allocate(n);
      std::memcpy(reinterpret_cast<char*>(block) + kOffset, first, n * sizeof(T));
      Free();
      m_block = block;
    }
    m_block->size = static_cast<uint32_t>(n);
  }

 private:
  struct Header {
    uint32_t size;
    uint32_t capacity;
  };
  static constexpr size_t kOffset = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);
  // The pool's blocks are 8-byte aligned.
  static_assert(alignof(T) <= 8);

  T* Data() const { return reinterpret_cast<T*>(reinterpret_cast<char*>(m_block) + kOffset); }
  static Header* Allocate(size_t capacity) {
    auto* block =
        static_cast<Header*>(RSmallBlockPool::Allocate(kOffset + capacity * sizeof(T)));
    block->size = 0;
    block->capacity = static_cast<uint32_t>(capacity);
    return block;
  }
  void Grow(size_t capacity) {
    Header* block = Allocate(capacity);
    const size_t n = size();
    if (n > 0) std::memcpy(reinterpret_cast<char*>(block) + kOffset, Data(), n * sizeof(T));
    block->size = static_cast<uint32_t>(n);
    Free();
    m_block = block;
  }
  void Free() {
    if (m_block != nullptr) {
      RSmallBlockPool::Free(m_block, kOffset + m_block->capacity * sizeof(T));
    }
    m_block = nullptr;
  }

  Header* m_block = nullptr;
};

// A random-access iterator over a container read by index and by value.
template <typename Container, typename Value>
class RTextIndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using reference = Value;
  using pointer = void;

  RTextIndexIterator() = default;
  RTextIndexIterator(const Container* owner, size_t index) : m_owner(owner), m_index(index) {}
  // Reads a member of the element through a copy that lives as long as
  // the expression.
  struct Arrow {
    Value value;
    const Value* operator->() const { return &value; }
  };
  Value operator*() const { return (*m_owner)[m_index]; }
  Arrow operator->() const { return Arrow{(*m_owner)[m_index]}; }
  Value operator[](difference_type n) const { return (*m_owner)[Index(n)]; }
  RTextIndexIterator& operator++() {
    ++m_index;
    return *this;
  }
  RTextIndexIterator operator++(int) {
    RTextIndexIterator before = *this;
    ++m_index;
    return before;
  }
  RTextIndexIterator& operator--() {
    --m_index;
    return *this;
  }
  RTextIndexIterator operator--(int) {
    RTextIndexIterator before = *this;
    --m_index;
    return before;
  }
  RTextIndexIterator& operator+=(difference_type n) {
    m_index = Index(n);
    return *this;
  }
  RTextIndexIterator& operator-=(difference_type n) { return *this += -n; }
  friend RTextIndexIterator operator+(RTextIndexIterator it, difference_type n) { return it += n; }
  friend RTextIndexIterator operator+(difference_type n, RTextIndexIterator it) { return it += n; }
  friend RTextIndexIterator operator-(RTextIndexIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const RTextIndexIterator& a, const RTextIndexIterator& b) {
    return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
  }
  friend bool operator==(const RTextIndexIterator& a, const RTextIndexIterator& b) {
    return a.m_index == b.m_index;
  }
  friend auto operator<=>(const RTextIndexIterator& a, const RTextIndexIterator& b) {
    return a.m_index <=> b.m_index;
  }

 private:
  size_t Index(difference_type n) const {
    return static_cast<size_t>(static_cast<difference_type>(m_index) + n);
  }
  const Container* m_owner = nullptr;
  size_t m_index = 0;
};

// A run's glyph entries in as little room as they allow. Entries of one
// glyph per character, in character order or in reverse (what every
// unshaped run holds), keep only their glyph indices, a byte each while
// they all fit, else 16 bits; any other sequence keeps the entries whole.
// Read by value; written whole (Assign) or moved (Shift). Empty, it costs
// one pointer.
class RTextRunGlyphs {
 public:
  using const_iterator = RTextIndexIterator<RTextRunGlyphs, RTextRunGlyph>;
  using iterator = const_iterator;
  using value_type = RTextRunGlyph;
  using size_type = size_t;

  RTextRunGlyphs() = default;
  RTextRunGlyphs(std::initializer_list<RTextRunGlyph> entries) {
    Assign(entries.begin(), entries.end());
  }
  RTextRunGlyphs(const RTextRunGlyphs& other) { CopyFrom(other); }
  RTextRunGlyphs(RTextRunGlyphs&& other) noexcept : m_block(other.m_block) {
    other.m_block = nullptr;
  }
  RTextRunGlyphs& operator=(const RTextRunGlyphs& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  RTextRunGlyphs& operator=(RTextRunGlyphs&& other) noexcept {
    if (this != &other) {
      Free();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }
  ~RTextRunGlyphs() { Free(); }

  size_t size() const { return m_block != nullptr ? m_block->size : 0; }
  bool empty() const { return size() == 0; }
  RTextRunGlyph operator[](size_t i) const {
    const Header& h = *m_block;
    if (h.mode == kWhole) return Whole()[i];
    const int32_t c = h.mode == kAscending ? static_cast<int32_t>(h.base + static_cast<int64_t>(i))
                                           : static_cast<int32_t>(h.base - static_cast<int64_t>(i));
    return RTextRunGlyph{IndexAt(i), c, c};
  }
  // The parts of entry i, without making the whole entry.
  int32_t FirstAt(size_t i) const {
    const Header& h = *m_block;
    if (h.mode == kWhole) return Whole()[i].first;
    return static_cast<int32_t>(h.mode == kAscending ? h.base + static_cast<int64_t>(i)
                                                     : h.base - static_cast<int64_t>(i));
  }
  uint32_t GlyphAt(size_t i) const {
    return m_block->mode == kWhole ? Whole()[i].glyph : IndexAt(i);
  }
  // The glyph indices when entry i is one glyph for character FirstAt(0) + i
  // (all that is kept of such entries): a byte each when narrow, else 16
  // bits. Null for entries kept whole or in reverse order.
  const void* AscendingIndices(bool& narrow) const {
    if (m_block == nullptr || m_block->mode != kAscending) return nullptr;
    narrow = m_block->narrow;
    return reinterpret_cast<const char*>(m_block) + kOffset;
  }
  RTextRunGlyph front() const { return (*this)[0]; }
  RTextRunGlyph back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  friend bool operator==(const RTextRunGlyphs& a, const RTextRunGlyphs& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

  void clear() { Free(); }
  // Exactly [first, last).
  void Assign(const RTextRunGlyph* first, const RTextRunGlyph* last);
  void Assign(const std::vector<RTextRunGlyph>& entries) {
    Assign(entries.data(), entries.data() + entries.size());
  }
  // The same as Assign with entry i {indices[i], c, c}, c = base + i, or
  // base - i when descending: one glyph per character.
  void AssignIndices(int32_t base, bool descending, const uint32_t* indices, size_t n);
  // The same with indices[i] = index(i), asked twice an entry (for the
  // widest, then to store it): a long run needs no array of 32-bit indices
  // beside the one it keeps.
  template <typename IndexOf>
  void AssignIndicesOf(int32_t base, bool descending, size_t n, const IndexOf& index);
  // Appends every entry to out.
  void AppendTo(std::vector<RTextRunGlyph>& out) const;
  // Adds delta to every entry's first and last character.
  void Shift(int32_t delta);

 private:
  static constexpr uint8_t kAscending = 0;   // entry i: glyph, base + i, base + i
  static constexpr uint8_t kDescending = 1;  // entry i: glyph, base - i, base - i
  static constexpr uint8_t kWhole = 2;
  struct Header {
    uint32_t size;
    int32_t base;
    uint8_t mode;
    bool narrow;  // glyph indices below 256, a byte each
  };
  static constexpr size_t kOffset = (sizeof(Header) + 3) / 4 * 4;

  uint32_t IndexAt(size_t i) const {
    const char* data = reinterpret_cast<const char*>(m_block) + kOffset;
    return m_block->narrow ? static_cast<uint8_t>(data[i])
                           : reinterpret_cast<const uint16_t*>(data)[i];
  }
  size_t Bytes() const {
    const size_t n = size();
    if (m_block->mode == kWhole) return kOffset + n * sizeof(RTextRunGlyph);
    return kOffset + n * (m_block->narrow ? 1 : sizeof(uint16_t));
  }
  const RTextRunGlyph* Whole() const {
    return reinterpret_cast<const RTextRunGlyph*>(reinterpret_cast<const char*>(m_block) +
                                                  kOffset);
  }
  void CopyFrom(const RTextRunGlyphs& other);
  // A block for n entries of one glyph per character (size, base, mode and
  // width set), its indices still to be written.
  static Header* MakeIndexBlock(int32_t base, bool descending, size_t n, bool narrow);
  void Free() {
    if (m_block != nullptr) RSmallBlockPool::Free(m_block, Bytes());
    m_block = nullptr;
  }

  Header* m_block = nullptr;
};

template <typename IndexOf>
void RTextRunGlyphs::AssignIndicesOf(int32_t base, bool descending, size_t n,
                                     const IndexOf& index) {
  uint32_t widest = 0;
  for (size_t i = 0; i < n; ++i) widest |= static_cast<uint32_t>(index(i));
  if (n == 0 || widest > 0xffffu) {
    // Kept whole: as Assign does it.
    std::vector<RTextRunGlyph> entries(n);
    for (size_t i = 0; i < n; ++i) {
      const auto c = static_cast<int32_t>(descending ? int64_t(base) - int64_t(i)
                                                     : int64_t(base) + int64_t(i));
      entries[i] = RTextRunGlyph{static_cast<uint32_t>(index(i)), c, c};
    }
    Assign(entries);
    return;
  }
  const bool narrow = widest <= 0xffu;
  Header* block = MakeIndexBlock(base, descending, n, narrow);
  char* data = reinterpret_cast<char*>(block) + kOffset;
  if (narrow) {
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(index(i));
  } else {
    auto* out = reinterpret_cast<uint16_t*>(data);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(index(i));
  }
  Free();
  m_block = block;
}

// One character run: [first, last] drawn with one family in one direction.
// Left-to-right runs hold their glyph entries in character order,
// right-to-left runs from the last character to the first (visual order).
struct RTextLayoutRun {
  uint32_t first = 0;
  uint32_t last = 0;
  RFont* family = nullptr;  // null: no available font has these characters
  bool rightToLeft = false;
  RTextRunGlyphs glyphs;

  // A CR, LF or CR LF run: exactly one entry with glyph index 0.
  bool IsLineBreak() const { return glyphs.size() == 1 && glyphs[0].glyph == 0; }
};

// The runs of a layout, keyed by their first and last character, in one
// sorted array (no tree node per run: a title holds one or two). Runs never
// overlap, so a key's first character alone orders them.
using RTextRunMap = RRunMap<RTextLayoutRun, std::pair<uint32_t, uint32_t>>;

// A glyph placed on a line: only what hit testing and drawing read, in 12
// bytes. The glyph's quad and record follow from the face, the glyph index,
// the text height and the line (RTextLayoutBase::GetGlyphQuad,
// GetPlacementGlyph); its cluster's last character and its colour are kept
// by the line (RTextLayoutLine::LastOf, ColourAt).
struct RTextGlyphPlacement {
  // Cluster lengths above this are kept in the line's table of last
  // characters.
  static constexpr uint8_t kLongCluster = 0x7f;

  int32_t first = 0;  // the glyph's cluster
  float penX = 0.0f;  // pen position before the glyph, relative to the line
  // Glyph indices of TrueType and OpenType faces are 16-bit. 0 marks a
  // line-break placement.
  uint16_t glyphIndex = 0;
  uint8_t faceSlot = 0;  // the face, in the line's face table
  // Bit 7: right to left. Bits 0-6: the cluster's last character minus its
  // first, or kLongCluster.
  uint8_t bits = 0;

  bool IsLineBreak() const { return glyphIndex == 0; }
  bool IsRightToLeft() const { return (bits & 0x80) != 0; }
  // Stores the cluster's length; false when the line's table must say it.
  bool SetClusterEnd(int32_t last) {
    const int64_t length = static_cast<int64_t>(last) - first;
    const bool fits = length >= 0 && length < kLongCluster;
    bits = static_cast<uint8_t>((bits & 0x80) | (fits ? length : kLongCluster));
    return fits;
  }
  void SetRightToLeft(bool value) {
    bits = static_cast<uint8_t>(value ? bits | 0x80 : bits & 0x7f);
  }
};
static_assert(sizeof(RTextGlyphPlacement) == 12);

// A line's placements in visual order, read by value. When each cluster
// starts one character after the one before it (or, all along the line,
// one character before: right to left), what lines of unshaped text hold,
// the first characters are not stored; else, while they lie within 65,536
// characters of each other, as 16-bit distances from the lowest. The rest
// is kept field by field:
// the pen positions as fixed-point integers of two or three bytes where
// that gives every one of them back exactly (glyph advances are fractions
// with few bits, so it mostly does), else as floats; the glyph indices in
// one byte each while they all fit; face slots and bits once for the line
// while they are all alike (3 to 10 bytes a placement). Any other line
// keeps whole placements (12 bytes). Written whole (Assign), then the pen
// positions (SetPens) and moves. Empty, it costs one pointer.
class RTextPlacements {
 public:
  using const_iterator = RTextIndexIterator<RTextPlacements, RTextGlyphPlacement>;
  using iterator = const_iterator;
  using value_type = RTextGlyphPlacement;
  using size_type = size_t;

  RTextPlacements() = default;
  RTextPlacements(const RTextPlacements& other) { CopyFrom(other); }
  RTextPlacements(RTextPlacements&& other) noexcept : m_block(other.m_block) {
    other.m_block = nullptr;
  }
  RTextPlacements& operator=(const RTextPlacements& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  RTextPlacements& operator=(RTextPlacements&& other) noexcept {
    if (this != &other) {
      Free();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }
  ~RTextPlacements() { Free(); }

  size_t size() const { return m_block != nullptr ? m_block->size : 0; }
  bool empty() const { return size() == 0; }
  RTextGlyphPlacement operator[](size_t k) const {
    const Header& h = *m_block;
    if (h.mode == kWhole) return Whole()[k];
    RTextGlyphPlacement p;
    p.first = FirstAt(k);
    p.penX = PenAt(k);
    const uint8_t* glyphs = Data() + PenWidth() * h.size;
    p.glyphIndex = (h.shape & kNarrowGlyphs) != 0
                       ? glyphs[k]
                       : static_cast<uint16_t>(glyphs[2 * k] | (glyphs[2 * k + 1] << 8));
    if ((h.shape & kSharedBits) != 0) {
      p.faceSlot = h.faceSlot;
      p.bits = h.bits;
    } else {
      const uint8_t* own = glyphs + GlyphWidth() * h.size;
      p.faceSlot = own[2 * k];
      p.bits = own[2 * k + 1];
    }
    return p;
  }
  RTextGlyphPlacement front() const { return (*this)[0]; }
  RTextGlyphPlacement back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void clear() { Free(); }
  // Exactly [first, last).
  void Assign(const RTextGlyphPlacement* first, const RTextGlyphPlacement* last);
  // Every placement's pen position, in order (size() of them).
  void SetPens(const float* pens);
  // One pen position; SetPens for many.
  void SetPenX(size_t k, float x);
  // Every placement, in order, into out (resized to size()).
  void CopyTo(std::vector<RTextGlyphPlacement>& out) const;
  // Adds delta to every placement's first character.
  void Shift(int32_t delta);

 private:
  static constexpr uint8_t kAscending = 0;   // placement k starts at base + k
  static constexpr uint8_t kDescending = 1;  // placement k starts at base - k
  static constexpr uint8_t kWhole = 2;
  static constexpr uint8_t kListed = 3;      // placement k starts at base + its distance
  // How the fields of placements that do not keep their first character
  // are stored: bits 0 and 1 below, bits 2-3 the bytes of a pen position
  // less one (3: a float), bits 4-7 its fractional bits.
  static constexpr uint8_t kNarrowGlyphs = 1;  // glyph indices below 256, a byte each
  static constexpr uint8_t kSharedBits = 2;    // one face slot and bits for all
  struct Header {
    uint32_t size;
    int32_t base;
    uint8_t mode;
    uint8_t shape;
    uint8_t faceSlot;  // with kSharedBits
    uint8_t bits;      // with kSharedBits
  };
  static constexpr size_t kOffset = (sizeof(Header) + 3) / 4 * 4;
  static_assert(kOffset % alignof(float) == 0);

  // The pen positions, then the glyph indices (little-endian), then
  // (without kSharedBits) each placement's face slot and bits, then
  // (kListed) each first character's distance from base (little-endian).
  uint8_t* Data() const { return reinterpret_cast<uint8_t*>(m_block) + kOffset; }
  size_t PenWidth() const { return static_cast<size_t>((m_block->shape >> 2) & 3) + 1; }
  size_t GlyphWidth() const { return (m_block->shape & kNarrowGlyphs) != 0 ? 1 : 2; }
  float PenAt(size_t k) const {
    const size_t width = PenWidth();
    if (width == sizeof(float)) return reinterpret_cast<const float*>(Data())[k];
    const uint8_t* q = Data() + width * k;
    uint32_t value = q[0] | (static_cast<uint32_t>(q[1]) << 8);
    if (width == 3) value |= static_cast<uint32_t>(q[2]) << 16;
    // value < 2^24 converts exactly, and scaling by a power of two is exact.
    return static_cast<float>(value) / static_cast<float>(1u << (m_block->shape >> 4));
  }
  int32_t FirstAt(size_t k) const {
    const Header& h = *m_block;
    if (h.mode == kListed) {
      const uint8_t* d = Data() + (BytesFor(h.size, h.mode, h.shape) - kOffset) - 2 * h.size;
      return static_cast<int32_t>(h.base + (d[2 * k] | (d[2 * k + 1] << 8)));
    }
    return static_cast<int32_t>(h.mode == kAscending ? h.base + static_cast<int64_t>(k)
                                                     : h.base - static_cast<int64_t>(k));
  }
  RTextGlyphPlacement* Whole() const {
    return reinterpret_cast<RTextGlyphPlacement*>(reinterpret_cast<char*>(m_block) + kOffset);
  }
  static size_t BytesFor(size_t n, uint8_t mode, uint8_t shape) {
    if (mode == kWhole) return kOffset + n * sizeof(RTextGlyphPlacement);
    return kOffset + n * ((static_cast<size_t>(shape >> 2) & 3) + 1 +
                          ((shape & kNarrowGlyphs) != 0 ? 1 : 2) +
                          ((shape & kSharedBits) != 0 ? 0 : 2) + (mode == kListed ? 2 : 0));
  }
  size_t Bytes() const { return BytesFor(size(), m_block->mode, m_block->shape); }
  void CopyFrom(const RTextPlacements& other);
  void Free() {
    if (m_block != nullptr) RSmallBlockPool::Free(m_block, Bytes());
    m_block = nullptr;
  }

  Header* m_block = nullptr;
};

// The quad of a placed glyph, relative to its line.
struct RTextGlyphQuad {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// An underline, strike-out or selection segment in line coordinates (x from
// the line's left edge before alignment, y from the line's top).
struct RTextDecoration {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  RColorRGBA colour{0, 0, 0, 0};
  float thickness = 0.0f;
};

// What few lines hold: decorations, several faces, long clusters, mixed
// colours. Kept apart from the line record, which costs one pointer for
// them while it has none.
struct RTextLineExtras {
  static void* operator new(size_t bytes) { return RSmallBlockPool::Allocate(bytes); }
  static void operator delete(void* block, size_t bytes) { RSmallBlockPool::Free(block, bytes); }

  RTextArray<RTextDecoration> underlines;
  RTextArray<RTextDecoration> strikeOuts;
  RTextArray<RTextDecoration> selections;
  RTextArray<RFont::RFontTTF*> faces;
  RTextArray<int32_t> lasts;
  RTextArray<RColorRGBA> colours;

  bool Empty() const {
    return underlines.empty() && strikeOuts.empty() && selections.empty() && faces.empty() &&
           lasts.empty() && colours.empty();
  }
};

struct RTextLayoutLine {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // The face whose descent fixes the line's baseline.
  RFont::RFontTTF* tallestFace = nullptr;
  RTextPlacements placements;  // visual order, left to right
  RColorRGBA colour{0, 0, 0, 255};
  // How the line was broken, so that a relayout can tell whether an old
  // line is what breaking would give again: its direction (1 left to right,
  // 2 right to left; 0 for a line made without breaking), whether the run
  // it starts in is right to left, and whether it ends with a hard break.
  uint8_t direction = 0;
  bool bStartsInRtlRun = false;
  bool bEndsWithBreak = false;

  RTextLayoutLine() = default;
  RTextLayoutLine(const RTextLayoutLine& other) { *this = other; }
  RTextLayoutLine(RTextLayoutLine&& other) noexcept = default;
  RTextLayoutLine& operator=(const RTextLayoutLine& other);
  RTextLayoutLine& operator=(RTextLayoutLine&& other) noexcept = default;
  ~RTextLayoutLine() = default;

  // Decoration segments in line coordinates.
  const RTextArray<RTextDecoration>& Underlines() const { return Extras().underlines; }
  const RTextArray<RTextDecoration>& StrikeOuts() const { return Extras().strikeOuts; }
  const RTextArray<RTextDecoration>& Selections() const { return Extras().selections; }
  void SetUnderlines(const RTextDecoration* first, size_t count) {
    Store(&RTextLineExtras::underlines, first, count);
  }
  void SetStrikeOuts(const RTextDecoration* first, size_t count) {
    Store(&RTextLineExtras::strikeOuts, first, count);
  }
  void SetSelections(const RTextDecoration* first, size_t count) {
    Store(&RTextLineExtras::selections, first, count);
  }
  // The faces the placements name by their slot; empty when the only one
  // is tallestFace.
  const RTextArray<RFont::RFontTTF*>& Faces() const { return Extras().faces; }
  void SetFaces(RFont::RFontTTF* const* first, size_t count) {
    Store(&RTextLineExtras::faces, first, count);
  }
  // Each placement's cluster end, only when a cluster of the line is longer
  // than a placement can say (empty otherwise).
  const RTextArray<int32_t>& Lasts() const { return Extras().lasts; }
  void SetLastsTable(const int32_t* first, size_t count) {
    Store(&RTextLineExtras::lasts, first, count);
  }
  // Each placement's colour, only when they are not all `colour`.
  const RTextArray<RColorRGBA>& Colours() const { return Extras().colours; }

  RFont::RFontTTF* FaceOf(const RTextGlyphPlacement& p) const {
    const auto& faces = Faces();
    if (faces.empty()) return p.faceSlot == 0 ? tallestFace : nullptr;
    return p.faceSlot < faces.size() ? faces[p.faceSlot] : nullptr;
  }
  // The last character of the cluster of placement k.
  int32_t LastOf(size_t k) const {
    const RTextGlyphPlacement p = placements[k];
    const uint8_t length = p.bits & RTextGlyphPlacement::kLongCluster;
    if (length != RTextGlyphPlacement::kLongCluster || Lasts().empty()) return p.first + length;
    return Lasts()[k];
  }
  RColorRGBA ColourAt(size_t k) const {
    return Colours().empty() ? colour : Colours()[k];
  }
  // Stores the clusters' last characters (one per placement, in order).
  void SetLasts(const int32_t* last);
  // Stores the placements' colours (one per placement, in order).
  void SetColours(const RColorRGBA* colour);
  // The same for placements that all take one colour.
  void SetOneColour(const RColorRGBA& value) {
    if (!placements.empty()) colour = value;
    Store(&RTextLineExtras::colours, &value, 0);
  }
  // Adds delta to every character position the line holds.
  void ShiftCharacters(int64_t delta);

 private:
  static const RTextLineExtras& NoExtras() {
    static const RTextLineExtras none;
    return none;
  }
  const RTextLineExtras& Extras() const { return m_extras ? *m_extras : NoExtras(); }
  // Exactly [first, first + count) into the member; the extras go when
  // they hold nothing any more.
  template <typename T>
  void Store(RTextArray<T> RTextLineExtras::*member, const T* first, size_t count) {
    if (count == 0 && !m_extras) return;
    if (!m_extras) m_extras = std::make_unique<RTextLineExtras>();
    ((*m_extras).*member).assign(first, first + count);
    if (count == 0 && m_extras->Empty()) m_extras.reset();
  }

  std::unique_ptr<RTextLineExtras> m_extras;
};

// The line records of a layout, keyed by each line's first character: an
// ordered map in its interface, kept as one sorted array so that lines can
// also be reached by index (searches by top) and cost no node each.
class RTextLineMap {
 public:
  using value_type = std::pair<uint32_t, RTextLayoutLine>;
  // Its block comes from the small-block pool (a title has a few lines),
  // and it costs two words in every layout.
  using Storage = RPooledVector<value_type>;
  using iterator = Storage::iterator;
  using const_iterator = Storage::const_iterator;
  using reverse_iterator = Storage::reverse_iterator;
  using const_reverse_iterator = Storage::const_reverse_iterator;

  // Every non-const access may change lines or their tops: it drops the
  // hit test's index of line tops (constant time).
  iterator begin() {
    m_tops.Invalidate();
    return m_lines.begin();
  }
  iterator end() {
    m_tops.Invalidate();
    return m_lines.end();
  }
  const_iterator begin() const { return m_lines.begin(); }
  const_iterator end() const { return m_lines.end(); }
  reverse_iterator rbegin() {
    m_tops.Invalidate();
    return m_lines.rbegin();
  }
  reverse_iterator rend() {
    m_tops.Invalidate();
    return m_lines.rend();
  }
  const_reverse_iterator rbegin() const { return m_lines.rbegin(); }
  const_reverse_iterator rend() const { return m_lines.rend(); }
  size_t size() const { return m_lines.size(); }
  bool empty() const { return m_lines.empty(); }
  void clear() {
    m_tops.Invalidate();
    m_lines.clear();
  }

  iterator lower_bound(uint32_t key) { return begin() + LowerIndex(key); }
  const_iterator lower_bound(uint32_t key) const { return begin() + LowerIndex(key); }
  iterator upper_bound(uint32_t key) { return begin() + UpperIndex(key); }
  const_iterator upper_bound(uint32_t key) const { return begin() + UpperIndex(key); }
  iterator find(uint32_t key) {
    auto it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
  }
  const_iterator find(uint32_t key) const {
    auto it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
  }
  // As std::map::at: throws std::out_of_range for a missing key.
  RTextLayoutLine& at(uint32_t key);
  const RTextLayoutLine& at(uint32_t key) const;
  // The line under key, inserted in order when there is none (at the end in
  // constant time, which is how lines are built).
  RTextLayoutLine& operator[](uint32_t key);
  iterator erase(const_iterator first, const_iterator last) {
    m_tops.Invalidate();
    return m_lines.erase(first, last);
  }
  iterator erase(const_iterator it) {
    m_tops.Invalidate();
    return m_lines.erase(it);
  }

  // Gives back the spare room of the array once it exceeds an eighth of
  // the lines (a map holds many layouts of a few lines each).
  void ShrinkToFit() {
    if (m_lines.capacity() - m_lines.size() > m_lines.size() / 8) m_lines.shrink_to_fit();
  }

  // The array itself, for moving whole stretches of lines.
  Storage& Entries() {
    m_tops.Invalidate();
    return m_lines;
  }
  const Storage& Entries() const { return m_lines; }

  // The last line, in key order, whose top is at or above y (top <= y);
  // end() when no line's is. Logarithmic once the index of line tops is
  // built (by the first search after a change; a few lines are walked).
  const_iterator FindLastAtOrAbove(float y) const {
    size_t index = 0;
    return m_tops.FindLastAtOrAbove(m_lines, y, index)
               ? begin() + static_cast<std::ptrdiff_t>(index)
               : end();
  }

 private:
  size_t LowerIndex(uint32_t key) const;
  size_t UpperIndex(uint32_t key) const;

  Storage m_lines;
  mutable RLineTopIndex m_tops;
};

// A caret position: the line (by its first character) and the gap before
// placement `slot` in visual order (slot == placement count: after the last).
struct RTextCaretSlot {
  uint32_t line = 0;
  uint32_t slot = 0;
  bool operator==(const RTextCaretSlot&) const = default;
};

// A stretch of text over which no run map changes, with the format in
// effect over it (values at its position 0).
struct RTextFormatSegment {
  uint32_t start = 0;
  uint32_t end = 0;
  RSpriteTextFormat format;
};

// What changed since the runs and lines were last built, so that a relayout
// can stop where its results meet the old ones again (RTextLayoutRelayout.cpp).
struct RTextChangeRecord {
  static constexpr uint32_t kNone = 0xffffffffu;
  uint32_t start = kNone;  // first position whose text or format changed
  uint32_t oldLength = 0;  // the text length when the runs were built
  uint32_t suffix = 0;     // characters at the end whose text and format did not change
  // Ranges [first, second), in the positions of the last build, whose run
  // directions may differ from those of an itemisation of the whole text:
  // neutral characters whose context was cut by an itemisation start or
  // changed after they were itemised. A relayout stops only after them.
  std::vector<std::pair<uint32_t, uint32_t>> hazards;
};

class RTextLayoutBase {
 public:
  using RunKey = RTextRunMap::key_type;
  using RunMap = RTextRunMap;
  using LineMap = RTextLineMap;

  // Dirty bits; kDirtyAll asks for a full relayout.
  static constexpr int32_t kDirtyUnderlines = 1;
  static constexpr int32_t kDirtyStrikeOuts = 2;
  static constexpr int32_t kDirtyTextColors = 4;
  static constexpr int32_t kDirtySelection = 8;
  static constexpr int32_t kDirtyAlignment = 0x10;
  static constexpr int32_t kDirtyAll = -1;
  static_assert(kDirtyAlignment <= 0x7f, "the dirty bits are kept in a byte");
  // A wrap width that never wraps.
  static constexpr float kNoWrap = 1e8f;

  std::u16string sText;
  RSpriteTextFormat format;
  LineMap mpLines;
  RunMap mpRuns;
  // The dirty bits (kDirty*) and the break flag are declared at the end,
  // beside the other small members: a map holds thousands of layouts.

  RTextLayoutBase() = default;
  RTextLayoutBase(const RTextLayoutBase& other);
  // Copies text, format, break flag, lines, runs and dirty bits.
  RTextLayoutBase& operator=(const RTextLayoutBase& other);
  virtual ~RTextLayoutBase();

  // ---- Virtual operations, in slot order ----
  virtual float GetWidth() const = 0;
  virtual float GetHeight() const = 0;
  virtual void SetBoldRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetBold(bool value);
  virtual void SetItalicRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetItalic(bool value);
  virtual void SetUnderlineRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetUnderline(bool value);
  virtual void SetStrikeOutRange(bool value, uint32_t start, uint32_t count);
  virtual bool SetStrikeOut(bool value);
  virtual void SetTextHeightRange(float height, uint32_t start, uint32_t count);
  virtual bool SetTextHeight(float height);
  virtual void SetTextColorRange(const RColorRGBA& colour, uint32_t start, uint32_t count);
  virtual bool SetTextColor(const RColorRGBA& colour);
  virtual void SetSelectionColorRange(const RColorRGBA& colour, uint32_t start, uint32_t count);
  virtual bool SetSelectionColor(const RColorRGBA& colour);
  virtual void SetFontRange(const std::u16string& name, uint32_t start, uint32_t count);
  virtual void SetFont(const std::u16string& name);
  virtual void SetAlignment(int32_t alignment);
  virtual void SetFormat(const RSpriteTextFormat& newFormat);
  virtual bool ApplyFormatRange(const RSpriteTextFormat& source, uint32_t start, uint32_t count);
  virtual void SetBreakAnywhere(bool value);
  // False (and nothing else) when the text is unchanged.
  virtual bool SetText(std::u16string_view text);
  virtual void AppendText(const std::u16string& text);
  virtual void InsertText(const std::u16string& text, uint32_t pos);
  virtual void TruncateText(uint32_t pos);
  virtual void DeleteText(uint32_t start, uint32_t count);
  virtual void SetTextAndFormat(const std::u16string& text, const RSpriteTextFormat& newFormat);
  virtual bool Update(bool force) = 0;
  // Keeping the format's runs in step with text edits.
  virtual void ResetRuns() = 0;
  virtual void TruncateRuns(uint32_t pos) = 0;
  virtual void DeleteRuns(uint32_t start, uint32_t count) = 0;
  virtual void InsertRuns(uint32_t pos, uint32_t count) = 0;  // also called ShiftRuns
  // Rebuilds the lines from the one holding `from`; answers the first
  // character of the first rebuilt line.
  virtual uint32_t LayoutLines(uint32_t from) = 0;
  // Builds the next line; advances the run position, the glyph entry and
  // the line direction (0 undecided, 1 left-to-right, 2 right-to-left).
  virtual void BreakLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction) = 0;
  // The decoration passes, from the line with the key `firstLine` on.
  virtual void RebuildUnderlines(uint32_t firstLine) = 0;
  virtual void RebuildStrikeOuts(uint32_t firstLine) = 0;
  virtual void RebuildSelection(uint32_t firstLine) = 0;
  virtual void RebuildTextColors(uint32_t firstLine) = 0;  // also called RebuildColors
  virtual void RealignLines(uint32_t firstLine) = 0;

  // Paragraph-wide; no dirty bit.
  void SetSignificance(int32_t significance);

  // ---- Relayout (RTextLayoutBase.cpp, RTextLayoutRelayout.cpp) ----
  // False when nothing is dirty; otherwise relayouts what the bits ask for,
  // clears them and answers true. After an edit it rebuilds runs and lines
  // only until they meet the old ones again and moves the rest.
  bool ProcessDirty(uint32_t fromChar);

  // Some character was given the missing-glyph mark by a relayout: no font
  // that could be loaded then drew it. Such a layout is listed in
  // RMissingGlyphTexts until a relayout of all its runs finds none.
  bool HasMissingGlyph() const { return m_missingGlyph; }
  // A font came into place: the fallback fonts are looked up again over
  // the whole text and everything is marked for relayout.
  void LookUpFontsAgain();

  // ---- Runs: fallback, itemisation, shaping (RTextLayoutRuns.cpp) ----
  // Writes font fallback for [first, last) into the format's font runs.
  void RebuildRuns(uint32_t first, uint32_t last);
  void ItemizeRuns(uint32_t start);
  // True when it gave some run the missing-glyph mark (no font drew it).
  bool ShapeRuns(uint32_t from);
  void MergeRunWithPrevious(uint32_t pos);
  // The neighbours' context rule for a neutral character; `start` itself is
  // never examined.
  bool IsRtlInContext(uint32_t p, uint32_t start, const RFont* family) const;
  static bool IsDigitChar(char16_t c);
  uint32_t FallbackRangeEnd(uint32_t p, uint32_t last, RFont* fallback, RFont* current) const;
  static const std::u16string& FindFallbackFontName(uint32_t c);

  // ---- Queries ----
  RunMap::iterator FindRunAt(uint32_t pos);
  RunMap::const_iterator FindRunAt(uint32_t pos) const;
  LineMap::iterator FindLineAt(uint32_t pos);
  LineMap::const_iterator FindLineAt(uint32_t pos) const;
  // "LiberationSans" when the font run is empty. Valid until the format
  // changes.
  const std::u16string& GetFontNameAt(uint32_t pos) const;
  int32_t Find(const std::u16string& what, uint32_t from, bool caseSensitive,
               bool forward) const;
  bool UsesCjkFont() const;
  bool UsesShapedFont() const;
  const RTextLayoutLine* GetFirstLine() const;
  // The distance from a line's top to its baseline.
  static float GetBaseline(const RTextLayoutLine& line);
  // The format segments of the whole text (none for an empty text).
  void GetFormatSegments(std::vector<RTextFormatSegment>& out) const;
  // The same segments handed to visit(const RTextFormatSegment&) one at a
  // time, so that a text of many runs never holds all their formats.
  template <typename Visit>
  void ForEachFormatSegment(Visit&& visit) const;
  bool IsRtlParagraphAt(uint32_t pos) const;

  // ---- Lines (RTextLayoutLines.cpp) ----
  uint32_t LayoutLinesFrom(uint32_t from, float lineSpacing);
  void BreakNextLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction,
                     float wrapWidth);
  void AlignLines(uint32_t firstLine, float contentWidth);
  static int64_t GlyphIndexOf(const RTextLayoutRun& run, uint32_t pos);
  static bool IsBreakChar(char16_t c);
  // Whether a line may end after text[i] (a null-terminated text): after a
  // break character, except a stop, comma, colon or at sign between two
  // word characters, which holds a number ("2.59"), a time or an address
  // ("name@example.com") together.
  static bool IsBreakAfter(const char16_t* text, size_t i);
  // The quad of a placement on its line, as the glyph is drawn.
  RTextGlyphQuad GetGlyphQuad(const RTextLayoutLine& line, const RTextGlyphPlacement& p) const;
  // The glyph record of a placement: the font module's record, the shared
  // empty record for a line break, null when the face has none.
  static const RFontGlyph* GetPlacementGlyph(const RTextLayoutLine& line,
                                             const RTextGlyphPlacement& p);

  // ---- Caret and hit testing (RTextLayoutCaret.cpp) ----
  RTextCaretSlot GetCaretSlot(uint32_t pos) const;
  uint32_t GetCharIndexAt(const RTextCaretSlot& slot) const;
  uint32_t CharIndexAtSlot(const RTextLayoutLine& line, uint32_t lineFirst, uint32_t slot,
                           bool rightToLeftParagraph) const;
  float GetCaretX(uint32_t lineFirst, uint32_t slot, float width) const;
  RTextCaretSlot HitTest(float x, float y) const;
  uint32_t HitTestLine(float x, const RTextLayoutLine& line) const;
  uint32_t NextClusterBoundary(uint32_t pos) const;
  uint32_t PrevClusterBoundary(uint32_t pos) const;

  // ---- Decoration passes (RTextLayoutDecorations.cpp) ----
  // wholeLine: the single-line form, one segment per line from the values
  // at 0; otherwise one segment per stretch of a run.
  void RebuildUnderlinesPass(uint32_t firstLine, bool wholeLine);
  void RebuildStrikeOutsPass(uint32_t firstLine, bool wholeLine);
  void RebuildSelectionPass(uint32_t firstLine, bool wholeLine);
  void RebuildTextColorsPass(uint32_t firstLine, bool wholeLine);

  // ---- HTML (RTextLayoutHtml.cpp) ----
  // Nested b, i, u, s elements per format segment, without CR or LF.
  std::u16string GetHtml() const;
  // The rich text's HTML into div, by markup runs (the format segments cut
  // before every line feed and after it): an empty "br" for a line feed,
  // else a styled "span" (RTextOutput::HtmlSpanStyle with the line height)
  // holding the b, i, u, s nesting and the text. Linear in the text.
  void AppendHtmlRuns(RXMLTag* div, bool useFonts, std::set<std::u16string>& fonts) const;
  // The b, i, u, s markup per markup run, line feeds as spaces (outlines).
  std::u16string GetInlineMarkupText() const;

  // ---- XML (RTextLayoutXml.cpp) ----
  // The text from the first "Text" child, else the "sText" attribute, else
  // the element's own text (when it has none the text stays); the format
  // from an "RSpriteTextFormat" child; then runs and paragraph directions
  // over the whole text and a full relayout. False only for null.
  bool LoadXml(const RXMLTag* tag);

  // False makes breaking measure every run cluster by cluster, as runs of
  // several faces, heights or shaped clusters need, and add each entry's
  // placement on its own (kept for comparison with the plain passes over
  // runs of one face and height, a glyph per character).
  static void SetPlainBreakingEnabled(bool enabled);
  // False makes itemising walk every character through the fallback and
  // direction rules, also for a text of one font run that its face draws
  // left to right whole (kept for comparison with the plain pass).
  static void SetPlainItemizingEnabled(bool enabled);

 protected:
  // The range rule over [start, start + count), or the from rule at start
  // when the range reaches the end; sets `bits` when the map changed.
  template <typename T>
  void SetRangeOrFrom(RRunMap<T>& map, const T& value, uint32_t start, uint32_t count,
                      const T& def, int32_t bits);
  template <typename T>
  bool SetWhole(RRunMap<T>& map, const T& value, int32_t bits);
  void MarkDirty(int32_t bits) { iDirty = static_cast<int8_t>(iDirty | bits); }

  // ---- What changed since the last build (RTextLayoutRelayout.cpp) ----
  // Text or format changes from `pos` on, the last `keptAtEnd` characters of
  // the current text staying as they are. Called before the change.
  void NoteChange(uint32_t pos, uint32_t keptAtEnd);
  // Everything may have changed.
  void NoteWholeChange() { NoteChange(0, 0); }

  // Line-breaking helpers (RTextLayoutLines.cpp).
  void AdvanceRun(RunMap::iterator& run, int64_t& glyph);
  bool BreakLtrRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                   int32_t direction, float wrapWidth);
  bool BreakRtlRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                   int32_t direction, float wrapWidth);
  void StoreEmptyLine(uint32_t key, uint32_t formatPos, float y);
  RFont* FamilyAt(uint32_t pos) const;
  RFont* FamilyForChar(uint32_t p, RFont* ownFamily) const;

  // m_stopEarly (declared at the end): false makes every relayout go from
  // the first dirty run to the end of the text, the straightforward way
  // (kept for comparison).
  // How many old runs and lines the last ProcessDirty on this thread took
  // over (both 0 when it laid nothing out again).
  static void GetLastRelayoutKept(uint32_t& runs, uint32_t& lines);

 private:
  // A deep-copying owner of the change record.
  class ChangeRecordPtr {
   public:
    ChangeRecordPtr() = default;
    ChangeRecordPtr(const ChangeRecordPtr& other)
        : m_record(other.m_record ? std::make_unique<RTextChangeRecord>(*other.m_record)
                                  : nullptr) {}
    ChangeRecordPtr& operator=(const ChangeRecordPtr& other) {
      if (this != &other) {
        m_record = other.m_record ? std::make_unique<RTextChangeRecord>(*other.m_record) : nullptr;
      }
      return *this;
    }
    RTextChangeRecord* get() const { return m_record.get(); }
    void reset(std::unique_ptr<RTextChangeRecord> record = nullptr) {
      m_record = std::move(record);
    }

   private:
    std::unique_ptr<RTextChangeRecord> m_record;
  };

  struct RelayoutPlan;
  // The full relayout (dirty == -1): runs from the run holding `fromChar`,
  // then lines. After a recorded edit it stops where the new runs and
  // lines meet the old ones and moves the rest; `passEnd` is then the key
  // of the first line taken over. Answers the first rebuilt line's key.
  uint32_t Relayout(uint32_t fromChar, uint32_t& passEnd);
  // The first line a format-only pass need not visit (kNone: none such).
  uint32_t FormatPassEnd(uint32_t fromChar);
  // Itemises from start until a new run meets an old one of the plan;
  // answers where it stopped (the text length when it did not).
  uint32_t ItemizeUntilMet(uint32_t start, RelayoutPlan& plan);
  // Whether itemising from s gives the character at s another direction,
  // or splits a break, where itemising the whole text does not.
  bool StartCutsNoFontRun(uint32_t s) const;
  bool StartSplitsBreak(uint32_t s) const;
  // Hooks of LayoutLinesFrom while a plan is active: the old lines from
  // `from` are kept aside; breaking may stop at the line that starts at the
  // run position when the old line there is what breaking would give; the
  // old lines are then taken back, stacked from y on.
  void SetAsideLines(LineMap::iterator from);
  bool CanKeepOldLinesFrom(const RunMap::iterator& run, int64_t glyph, int32_t direction);
  void KeepOldLines(float y, float lineSpacing);

  // With m_built (declared at the end): the runs and lines match the text
  // and format as of the last build except for what the change record
  // (none: nothing) says.
  ChangeRecordPtr m_change;
  // While ProcessDirty runs on this layout: the plan of a relayout that
  // stops early (null when none) and the first line the decoration passes
  // leave alone (kNone: none). Kept per thread, not per layout: a layout is
  // used by one thread at a time, and a map holds many layouts.
  RelayoutPlan* ActivePlan() const;
  uint32_t ActivePassEnd() const;
  void SetActive(RelayoutPlan* plan, uint32_t passEnd) const;
  // Keeps the layout's entry in RMissingGlyphTexts in step with the flag.
  void SetMissingGlyph(bool missing);
  // Sets them for its lifetime.
  class ActiveScope {
   public:
    ActiveScope(const RTextLayoutBase& layout, RelayoutPlan* plan, uint32_t passEnd)
        : m_layout(layout) {
      layout.SetActive(plan, passEnd);
    }
    ~ActiveScope() { m_layout.SetActive(nullptr, RTextChangeRecord::kNone); }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

   private:
    const RTextLayoutBase& m_layout;
  };

  // The one-byte members last, so that a derived layout's first fields
  // take the room after them (every title box holds a layout).
 public:
  // The dirty bits fit a byte; kDirtyAll sets every one.
  int8_t iDirty = 0;
  bool bBreakAnywhere = false;

 protected:
  bool m_stopEarly = true;

 private:
  bool m_built : 1 = false;
  bool m_missingGlyph : 1 = false;
};

template <typename Visit>
void RTextLayoutBase::ForEachFormatSegment(Visit&& visit) const {
  const uint32_t length = static_cast<uint32_t>(sText.size());
  if (length == 0) return;
  std::set<uint32_t> starts;
  format.CollectRunStarts(0, length, starts);
  RTextFormatSegment segment;
  for (auto it = starts.begin(); it != starts.end() && *it < length; ++it) {
    const auto next = std::next(it);
    segment.start = *it;
    segment.end = next == starts.end() ? length : std::min(*next, length);
    segment.format = format.ExtractRange(*it, 1);
    visit(static_cast<const RTextFormatSegment&>(segment));
  }
}
