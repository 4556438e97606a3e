// Line breaking and line layout: lines are cut from the runs' glyph
// entries by measured width, their glyphs placed on a common baseline and
// the lines stacked and (multi-line kinds) aligned.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "render/RTextLayoutBase.h"

namespace {

// The record of a line-break placement: no size, no advance.
const RFontGlyph kEmptyGlyph{};

float Resolution(const RFont::RFontTTF* face) {
  return face != nullptr && face->GetResolution() > 0.0f ? face->GetResolution() : 1.0f;
}

// What a thread keeps of its arrays after a very long line.
constexpr size_t kKeptScratch = 1 << 16;
template <typename T>
void Release(std::vector<T>& v) {
  if (v.capacity() > kKeptScratch) std::vector<T>().swap(v);
}

// The line being built: placements in the order they are added (a
// right-to-left line turns them round when it is complete) and its faces.
struct LineScratch {
  std::vector<RTextGlyphPlacement> placements;
  // Each placement's cluster end, kept only once a cluster is too long for
  // its placement to say (anyLongCluster): the line's table is needed then.
  std::vector<int32_t> lasts;
  std::vector<float> heights;    // each placement's text height
  // Each placement's kerning against the one before, in pixels, as
  // breaking measured it (kNotMeasured: placing asks the face).
  std::vector<float> kerns;
  bool anyLongCluster = false;
  std::vector<RFont::RFontTTF*> faces;
  // The face the last placement named and its slot: placements mostly
  // follow one another in one face.
  RFont::RFontTTF* lastFace = nullptr;
  uint8_t lastSlot = 0;
  bool haveLast = false;

  void Clear() {
    placements.clear();
    lasts.clear();
    heights.clear();
    kerns.clear();
    anyLongCluster = false;
    faces.clear();
    haveLast = false;
  }
  // Gives back the room a very long line left.
  void ReleaseLarge() {
    Release(placements);
    Release(lasts);
    Release(heights);
    Release(kerns);
  }
  // The face's slot in the table, added when missing; a line draws with a
  // handful of faces, and the table can name 256 (the last slot stands in
  // for any beyond).
  uint8_t SlotOf(RFont::RFontTTF* face) {
    if (haveLast && face == lastFace) return lastSlot;
    auto slot = std::find(faces.begin(), faces.end(), face);
    if (slot == faces.end()) {
      if (faces.size() == 256) {
        slot = faces.begin() + 255;
      } else {
        faces.push_back(face);
        slot = faces.end() - 1;
      }
    }
    lastFace = face;
    lastSlot = static_cast<uint8_t>(slot - faces.begin());
    haveLast = true;
    return lastSlot;
  }
};
thread_local LineScratch t_line;
// The kerning breaking measured for the entries of the run it breaks, from
// the first it measured: placing takes it over instead of asking again.
thread_local std::vector<float> t_runKerns;
// Room for the kerning of entry `at` (from the first measured) and more,
// to at most `limit` entries: a line measures a few dozen of a run that
// may hold millions, so the array grows with what is measured.
inline float* KernRoom(std::vector<float>& kerns, size_t at, size_t limit) {
  if (at >= kerns.size()) kerns.resize(std::min(limit, std::max<size_t>(2 * at, 256)));
  return kerns.data();
}
const float kNotMeasured = std::numeric_limits<float>::quiet_NaN();
// False: breaking and placing take every run entry by entry (the plain
// passes are compared with that).
std::atomic<bool> g_plainBreaking{true};

}  // namespace

// ---- Line map ----

size_t RTextLineMap::LowerIndex(uint32_t key) const {
  auto it = std::lower_bound(m_lines.begin(), m_lines.end(), key,
                             [](const value_type& e, uint32_t k) { return e.first < k; });
  return static_cast<size_t>(it - m_lines.begin());
}

size_t RTextLineMap::UpperIndex(uint32_t key) const {
  auto it = std::upper_bound(m_lines.begin(), m_lines.end(), key,
                             [](uint32_t k, const value_type& e) { return k < e.first; });
  return static_cast<size_t>(it - m_lines.begin());
}

namespace {

// What the pen positions need to be kept as integers, gathered pen by pen:
// the fractional bits, the largest position, and whether a float must keep
// some position (negative, -0, not finite, or finer than 2^-15 at once).
struct PenNeeds {
  int32_t need = 0;
  uint32_t largest = 0;  // the bits of the largest: positive floats order as integers
  bool floats = false;

  void Add(float x) {
    const auto bits = std::bit_cast<uint32_t>(x);
    if (bits == 0) return;                                     // +0
    const auto exponent = static_cast<int32_t>(bits >> 23);    // sign clear: < 256
    if (exponent == 0 || exponent >= 255) {                    // -x, -0, tiny, inf, NaN
      floats = true;
      return;
    }
    // x = mantissa * 2^(exponent - 150), mantissa a 24-bit integer.
    const uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    need = std::max(need, 150 - exponent - std::countr_zero(mantissa));
    largest = std::max(largest, bits);
  }
  // The fractional bits and the integer's bytes (2 or 3); false when a
  // float must keep some position (or one is too wide).
  bool Fixed(uint32_t& fraction, size_t& width) const {
    if (floats || need > 15) return false;
    const double top =
        largest == 0 ? 0.0 : std::ldexp(static_cast<double>(std::bit_cast<float>(largest)), need);
    if (top >= 16777216.0) return false;
    fraction = static_cast<uint32_t>(need);
    width = top < 65536.0 ? 2 : 3;
    return true;
  }
};

// The fractional bits that make every pen position an integer, and that
// integer's bytes (2 or 3); false when a float must keep some position.
template <typename Pen>
bool FixedPens(const Pen& pen, size_t n, uint32_t& fraction, size_t& width) {
  PenNeeds needs;
  for (size_t k = 0; k < n && !needs.floats; ++k) needs.Add(pen(k));
  return needs.Fixed(fraction, width);
}

// Writes the pens in the form FixedPens chose (width 4: floats).
template <typename Pen>
void WritePens(uint8_t* out, const Pen& pen, size_t n, uint32_t fraction, size_t width) {
  if (width == sizeof(float)) {
    for (size_t k = 0; k < n; ++k, out += sizeof(float)) {
      const float x = pen(k);
      std::memcpy(out, &x, sizeof(float));
    }
    return;
  }
  const float scale = static_cast<float>(1u << fraction);  // exact
  if (width == 2) {
    for (size_t k = 0; k < n; ++k, out += 2) {
      const auto value = static_cast<uint32_t>(pen(k) * scale);
      out[0] = static_cast<uint8_t>(value);
      out[1] = static_cast<uint8_t>(value >> 8);
    }
    return;
  }
  for (size_t k = 0; k < n; ++k, out += 3) {
    const auto value = static_cast<uint32_t>(pen(k) * scale);
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
  }
}

}  // namespace

void RTextPlacements::Assign(const RTextGlyphPlacement* first, const RTextGlyphPlacement* last) {
  const size_t n = static_cast<size_t>(last - first);
  if (n == 0) {
    Free();
    return;
  }
  const int64_t start = first->first;
  bool ascending = true;
  bool descending = true;
  // Without branches: the line's placements are scanned once, whole; the
  // glyph indices and the face slots and bits that differ from the first
  // are gathered bit by bit.
  uint32_t glyphBits = 0;
  uint32_t otherBits = 0;
  const uint32_t slotAndBits0 = first->faceSlot | (uint32_t{first->bits} << 8);
  // The pens' needs in the same pass (used unless the line is kept whole).
  PenNeeds pens;
  for (size_t k = 0; k < n; ++k) {
    const RTextGlyphPlacement& p = first[k];
    const int64_t at = p.first;
    ascending &= at == start + static_cast<int64_t>(k);
    descending &= at == start - static_cast<int64_t>(k);
    glyphBits |= p.glyphIndex;
    otherBits |= (p.faceSlot | (uint32_t{p.bits} << 8)) ^ slotAndBits0;
    pens.Add(p.penX);
  }
  const bool narrow = glyphBits <= 0xff;
  const bool shared = otherBits == 0;
  int64_t lowest = start;
  int64_t highest = start;
  if (!ascending && !descending) {
    for (size_t k = 0; k < n; ++k) {
      lowest = std::min<int64_t>(lowest, first[k].first);
      highest = std::max<int64_t>(highest, first[k].first);
    }
  }
  const uint8_t mode = ascending    ? kAscending
                       : descending ? kDescending
                       : highest - lowest <= 0xffff ? kListed
                                                    : kWhole;
  const int64_t base = mode == kListed ? lowest : start;
  const auto pen = [first](size_t k) { return first[k].penX; };
  uint32_t fraction = 0;
  size_t penWidth = sizeof(float);
  if (mode != kWhole && !pens.Fixed(fraction, penWidth)) {
    fraction = 0;
    penWidth = sizeof(float);
  }
  const uint8_t shape =
      mode == kWhole ? 0
                     : static_cast<uint8_t>((narrow ? kNarrowGlyphs : 0) |
                                            (shared ? kSharedBits : 0) |
                                            ((penWidth - 1) << 2) | (fraction << 4));
  // Filled before the old block goes: [first, last) may lie in it.
  auto* block = static_cast<Header*>(RSmallBlockPool::Allocate(BytesFor(n, mode, shape)));
  block->size = static_cast<uint32_t>(n);
  block->base = static_cast<int32_t>(base);
  block->mode = mode;
  block->shape = shape;
  block->faceSlot = first->faceSlot;
  block->bits = first->bits;
  uint8_t* data = reinterpret_cast<uint8_t*>(block) + kOffset;
  if (mode == kWhole) {
    std::memcpy(data, first, n * sizeof(RTextGlyphPlacement));
  } else {
    WritePens(data, pen, n, fraction, penWidth);
    uint8_t* out = data + n * penWidth;
    for (size_t k = 0; k < n; ++k) {
      const uint16_t glyph = first[k].glyphIndex;
      *out++ = static_cast<uint8_t>(glyph);
      if (!narrow) *out++ = static_cast<uint8_t>(glyph >> 8);
    }
    if (!shared) {
      for (size_t k = 0; k < n; ++k) {
        *out++ = first[k].faceSlot;
        *out++ = first[k].bits;
      }
    }
    if (mode == kListed) {
      for (size_t k = 0; k < n; ++k) {
        const auto distance = static_cast<uint32_t>(first[k].first - base);
        *out++ = static_cast<uint8_t>(distance);
        *out++ = static_cast<uint8_t>(distance >> 8);
      }
    }
  }
  Free();
  m_block = block;
}

void RTextPlacements::SetPens(const float* pens) {
  if (m_block == nullptr) return;
  const size_t n = size();
  if (m_block->mode == kWhole) {
    RTextGlyphPlacement* whole = Whole();
    for (size_t k = 0; k < n; ++k) whole[k].penX = pens[k];
    return;
  }
  // Only the pens change: the glyph indices, faces and bits behind them are
  // moved as they are.
  const auto pen = [pens](size_t k) { return pens[k]; };
  uint32_t fraction = 0;
  size_t width = sizeof(float);
  if (!FixedPens(pen, n, fraction, width)) {
    fraction = 0;
    width = sizeof(float);
  }
  const auto shape = static_cast<uint8_t>((m_block->shape & (kNarrowGlyphs | kSharedBits)) |
                                          ((width - 1) << 2) | (fraction << 4));
  if (width == PenWidth()) {
    m_block->shape = shape;
    WritePens(Data(), pen, n, fraction, width);
    return;
  }
  const size_t rest = Bytes() - kOffset - n * PenWidth();
  auto* block =
      static_cast<Header*>(RSmallBlockPool::Allocate(BytesFor(n, m_block->mode, shape)));
  *block = *m_block;
  block->shape = shape;
  uint8_t* data = reinterpret_cast<uint8_t*>(block) + kOffset;
  WritePens(data, pen, n, fraction, width);
  std::memcpy(data + n * width, Data() + n * PenWidth(), rest);
  Free();
  m_block = block;
}

void RTextPlacements::CopyTo(std::vector<RTextGlyphPlacement>& out) const {
  const size_t n = size();
  out.resize(n);
  if (n == 0) return;
  if (m_block->mode == kWhole) {
    std::memcpy(out.data(), Whole(), n * sizeof(RTextGlyphPlacement));
    return;
  }
  const Header& h = *m_block;
  if (h.mode == kListed) {
    for (size_t k = 0; k < n; ++k) out[k].first = FirstAt(k);
  } else {
    const int64_t step = h.mode == kAscending ? 1 : -1;
    for (size_t k = 0; k < n; ++k) {
      out[k].first = static_cast<int32_t>(h.base + step * static_cast<int64_t>(k));
    }
  }
  const size_t penWidth = PenWidth();
  const uint8_t* pens = Data();
  const float scale = static_cast<float>(1u << (h.shape >> 4));
  if (penWidth == sizeof(float)) {
    for (size_t k = 0; k < n; ++k) {
      std::memcpy(&out[k].penX, pens + k * sizeof(float), sizeof(float));
    }
  } else if (penWidth == 2) {
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* q = pens + 2 * k;
      out[k].penX = static_cast<float>(q[0] | (static_cast<uint32_t>(q[1]) << 8)) / scale;
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* q = pens + 3 * k;
      const uint32_t value =
          q[0] | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16);
      out[k].penX = static_cast<float>(value) / scale;
    }
  }
  const uint8_t* glyphs = pens + penWidth * n;
  const bool narrow = (h.shape & kNarrowGlyphs) != 0;
  for (size_t k = 0; k < n; ++k) {
    out[k].glyphIndex = narrow ? glyphs[k]
                               : static_cast<uint16_t>(glyphs[2 * k] | (glyphs[2 * k + 1] << 8));
  }
  const uint8_t* own = glyphs + (narrow ? 1 : 2) * n;
  const bool shared = (h.shape & kSharedBits) != 0;
  for (size_t k = 0; k < n; ++k) {
    out[k].faceSlot = shared ? h.faceSlot : own[2 * k];
    out[k].bits = shared ? h.bits : own[2 * k + 1];
  }
}

void RTextPlacements::SetPenX(size_t k, float x) {
  if (m_block->mode == kWhole) {
    Whole()[k].penX = x;
    return;
  }
  std::vector<float> pens(size());
  for (size_t i = 0; i < pens.size(); ++i) pens[i] = PenAt(i);
  pens[k] = x;
  SetPens(pens.data());
}

void RTextPlacements::CopyFrom(const RTextPlacements& other) {
  if (other.m_block == nullptr) {
    Free();
    return;
  }
  const size_t bytes = other.Bytes();
  auto* block = static_cast<Header*>(RSmallBlockPool::Allocate(bytes));
  std::memcpy(block, other.m_block, bytes);
  Free();
  m_block = block;
}

void RTextPlacements::Shift(int32_t delta) {
  if (m_block == nullptr) return;
  if (m_block->mode != kWhole) {
    m_block->base += delta;
    return;
  }
  RTextGlyphPlacement* whole = Whole();
  for (size_t k = 0; k < size(); ++k) whole[k].first += delta;
}

void RTextLayoutLine::SetLasts(const int32_t* last) {
  bool anyLong = false;
  std::vector<RTextGlyphPlacement> all(placements.begin(), placements.end());
  for (size_t k = 0; k < all.size(); ++k) {
    if (!all[k].SetClusterEnd(last[k])) anyLong = true;
  }
  placements.Assign(all.data(), all.data() + all.size());
  Store(&RTextLineExtras::lasts, last, anyLong ? placements.size() : 0);
}

void RTextLayoutLine::SetColours(const RColorRGBA* colour0) {
  const size_t n = placements.size();
  if (n == 0) {
    Store(&RTextLineExtras::colours, colour0, 0);
    return;
  }
  colour = colour0[0];
  const bool uniform = std::all_of(colour0 + 1, colour0 + n,
                                   [this](const RColorRGBA& c) { return c == colour; });
  Store(&RTextLineExtras::colours, colour0, uniform ? 0 : n);
}

void RTextLayoutLine::ShiftCharacters(int64_t delta) {
  placements.Shift(static_cast<int32_t>(delta));
  if (m_extras) {
    for (int32_t& last : m_extras->lasts) last = static_cast<int32_t>(last + delta);
  }
}

RTextLayoutLine& RTextLayoutLine::operator=(const RTextLayoutLine& other) {
  if (this == &other) return *this;
  x = other.x;
  y = other.y;
  width = other.width;
  height = other.height;
  tallestFace = other.tallestFace;
  placements = other.placements;
  colour = other.colour;
  direction = other.direction;
  bStartsInRtlRun = other.bStartsInRtlRun;
  bEndsWithBreak = other.bEndsWithBreak;
  m_extras = other.m_extras ? std::make_unique<RTextLineExtras>(*other.m_extras) : nullptr;
  return *this;
}

RTextLayoutLine& RTextLineMap::at(uint32_t key) {
  auto it = find(key);
  if (it == end()) throw std::out_of_range("RTextLineMap::at");
  return it->second;
}

const RTextLayoutLine& RTextLineMap::at(uint32_t key) const {
  auto it = find(key);
  if (it == end()) throw std::out_of_range("RTextLineMap::at");
  return it->second;
}

RTextLayoutLine& RTextLineMap::operator[](uint32_t key) {
  m_tops.Invalidate();
  if (m_lines.empty() || m_lines.back().first < key) {
    return m_lines.emplace_back(key, RTextLayoutLine{}).second;
  }
  auto it = lower_bound(key);
  if (it != end() && it->first == key) return it->second;
  return m_lines.emplace(it, key, RTextLayoutLine{})->second;
}

bool RTextLayoutBase::IsBreakChar(char16_t c) {
  // Breaking asks once a cluster: the ASCII answers are bits (tab, space to
  // '/', ':' to '@', '[' to '`', '{' to '~').
  constexpr uint64_t kLow = (uint64_t{1} << 9) | (uint64_t{0xffff} << 0x20) |
                            (uint64_t{0x3f} << 0x3A);
  constexpr uint64_t kHigh = (uint64_t{1} << (0x40 - 0x40)) | (uint64_t{0x3f} << (0x5B - 0x40)) |
                             (uint64_t{0xf} << (0x7B - 0x40));
  if (c < 0x40) return ((kLow >> c) & 1) != 0;
  if (c < 0x80) return ((kHigh >> (c - 0x40)) & 1) != 0;
  return c == 0x3002 || c == 0x4E00 || c == 0xFF0C || c == 0xFF1F;
}

namespace {

bool IsWordChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c != 0x3000 && !RTextLayoutBase::IsBreakChar(c));
}

}  // namespace

bool RTextLayoutBase::IsBreakAfter(const char16_t* text, size_t i) {
  const char16_t c = text[i];
  if (!IsBreakChar(c)) return false;
  if (c != u'.' && c != u',' && c != u':' && c != u'@') return true;
  return i == 0 || !IsWordChar(text[i - 1]) || !IsWordChar(text[i + 1]);
}

namespace {

// The key of the entry in effect at pos (0 before the first) and of the
// next one (0xffffffff when none).
template <typename T>
void RunBounds(const RRunMap<T>& map, uint32_t pos, uint32_t& from, uint32_t& to) {
  auto next = map.upper_bound(pos);
  from = next == map.begin() ? 0 : std::prev(next)->first;
  to = next == map.end() ? 0xffffffffu : next->first;
}

// The face and text height of a run's characters, read again only where a
// position leaves the stretch over which bold, italic and the height stay
// as they were: breaking and placing ask for them glyph by glyph.
class RunFormat {
 public:
  RunFormat(const RSpriteTextFormat& format, const RFont* family)
      : m_format(format), m_family(family != nullptr ? family : RFont::GetDefaultFamily()) {}
  // Whether At answers the same for every position of [from, to] as for
  // `from`, the last position asked.
  bool Holds(uint32_t from, uint32_t to) const {
    return from >= m_sameFrom && to >= from && to < m_sameTo;
  }
  void At(uint32_t pos) {
    // Mostly inside both stretches: one test.
    if (pos >= m_sameFrom && pos < m_sameTo) return;
    bool changed = false;
    if (pos < m_faceFrom || pos >= m_faceTo) {
      ReadFace(pos);
      changed = true;
    }
    if (pos < m_heightFrom || pos >= m_heightTo) {
      ReadHeight(pos);
      changed = true;
    }
    if (changed) scale = height / Resolution(face);
    m_sameFrom = std::max(m_faceFrom, m_heightFrom);
    m_sameTo = std::min(m_faceTo, m_heightTo);
  }
  // The run's family's face for the bold and italic at the position (the
  // default family's for a run without one), loaded; null without a family.
  RFont::RFontTTF* face = nullptr;
  float height = 0.0f;
  // Pixels per font unit of the face at the height.
  float scale = 0.0f;

 private:
  void ReadFace(uint32_t pos) {
    if (m_family == nullptr) {
      face = nullptr;
      m_faceFrom = 0;
      m_faceTo = 0xffffffffu;
      return;
    }
    const bool bold = GetRunValueAt(m_format.mpBold, pos, false);
    const bool italic = GetRunValueAt(m_format.mpItalic, pos, false);
    face = m_family->GetFace(bold, italic);
    if (face != nullptr) face->_LoadInfo();
    uint32_t boldFrom = 0, boldTo = 0, italicFrom = 0, italicTo = 0;
    RunBounds(m_format.mpBold, pos, boldFrom, boldTo);
    RunBounds(m_format.mpItalic, pos, italicFrom, italicTo);
    m_faceFrom = std::max(boldFrom, italicFrom);
    m_faceTo = std::min(boldTo, italicTo);
  }
  void ReadHeight(uint32_t pos) {
    RunBounds(m_format.mpTextHeight, pos, m_heightFrom, m_heightTo);
    height = m_format.GetTextHeightAt(pos);
  }

  const RSpriteTextFormat& m_format;
  const RFont* m_family;
  uint32_t m_faceFrom = 1;
  uint32_t m_faceTo = 0;
  uint32_t m_heightFrom = 1;
  uint32_t m_heightTo = 0;
  // Where neither the face nor the height changes.
  uint32_t m_sameFrom = 1;
  uint32_t m_sameTo = 0;
};

// From the first placement whose cluster is too long for it to say: the
// placements so far say their ends themselves.
void KeepLasts(LineScratch& scratch) {
  scratch.anyLongCluster = true;
  for (const RTextGlyphPlacement& before : scratch.placements) {
    scratch.lasts.push_back(before.first + (before.bits & RTextGlyphPlacement::kLongCluster));
  }
}

// Adds the entry's placement, drawn with `face` at `height`, to the line
// being built. A right-to-left line takes each placement in front of the
// others: it is turned round once complete. Inlined: it runs once a glyph.
[[gnu::always_inline]] inline void AddPlacement(LineScratch& scratch, RTextLayoutLine& line,
                                                bool rightToLeft, const RTextRunGlyph& e,
                                                RFont::RFontTTF* face, float height) {
  RTextGlyphPlacement p;
  p.first = e.first;
  p.glyphIndex = static_cast<uint16_t>(e.glyph);
  p.SetRightToLeft(rightToLeft);
  if (!p.SetClusterEnd(e.last) && !scratch.anyLongCluster) KeepLasts(scratch);
  p.faceSlot = scratch.SlotOf(face);
  // The first placement sets both; on equal heights the earlier face stays.
  if (scratch.placements.empty() || height > line.height) {
    line.height = height;
    line.tallestFace = face;
  }
  scratch.placements.push_back(p);
  if (scratch.anyLongCluster) scratch.lasts.push_back(e.last);
  scratch.heights.push_back(height);
  scratch.kerns.push_back(kNotMeasured);
}

// Adds the placement of the run's entry k, in the face and height at its
// character.
inline void AddEntry(LineScratch& scratch, RTextLayoutLine& line, const RTextLayoutRun& run,
                     RunFormat& at, int64_t k) {
  const RTextRunGlyph e = run.glyphs[static_cast<size_t>(k)];
  at.At(static_cast<uint32_t>(e.first));
  AddPlacement(scratch, line, run.rightToLeft, e, at.face, at.height);
}

// Adds the placements of a left-to-right run's entries [from, to], in
// character order, when one face at one height draws them all (`at` was
// asked for the first and Holds the last): AddEntry for each, with the
// face's slot, the line's height and the room found once.
void AddEntriesOfOneFormat(LineScratch& scratch, RTextLayoutLine& line, const RTextLayoutRun& run,
                           const RunFormat& at, int64_t from, int64_t to, const float* kerns) {
  RFont::RFontTTF* face = at.face;
  const float height = at.height;
  const auto count = static_cast<size_t>(to - from + 1);
  if (scratch.placements.empty() || height > line.height) {
    line.height = height;
    line.tallestFace = face;
  }
  RTextGlyphPlacement p;
  p.faceSlot = scratch.SlotOf(face);
  scratch.placements.reserve(scratch.placements.size() + count);
  scratch.heights.insert(scratch.heights.end(), count, height);
  // The first entry's kerning was measured against no glyph of this line.
  scratch.kerns.push_back(kNotMeasured);
  scratch.kerns.insert(scratch.kerns.end(), kerns + 1, kerns + count);
  // Entries that are one glyph for each character (mostly): each cluster
  // is its character alone, so the placements follow from the indices.
  bool narrow = false;
  const void* indices = g_plainBreaking.load(std::memory_order_relaxed)
                            ? run.glyphs.AscendingIndices(narrow)
                            : nullptr;
  if (indices != nullptr) {
    const size_t start = scratch.placements.size();
    scratch.placements.resize(start + count);
    RTextGlyphPlacement* out = scratch.placements.data() + start;
    const int64_t base = run.glyphs.FirstAt(0);
    auto fill = [&](const auto* index) {
      for (size_t i = 0; i < count; ++i) {
        const int64_t k = from + static_cast<int64_t>(i);
        p.first = static_cast<int32_t>(base + k);
        p.glyphIndex = static_cast<uint16_t>(index[k]);
        out[i] = p;
      }
    };
    p.bits = 0;  // left to right, a cluster of one character
    if (narrow) {
      fill(static_cast<const uint8_t*>(indices));
    } else {
      fill(static_cast<const uint16_t*>(indices));
    }
    if (scratch.anyLongCluster) {
      for (size_t i = 0; i < count; ++i) scratch.lasts.push_back(out[i].first);
    }
    return;
  }
  for (int64_t k = from; k <= to; ++k) {
    const RTextRunGlyph e = run.glyphs[static_cast<size_t>(k)];
    p.first = e.first;
    p.glyphIndex = static_cast<uint16_t>(e.glyph);
    p.bits = 0;  // left to right
    if (!p.SetClusterEnd(e.last) && !scratch.anyLongCluster) KeepLasts(scratch);
    scratch.placements.push_back(p);
    if (scratch.anyLongCluster) scratch.lasts.push_back(e.last);
  }
}

}  // namespace

int64_t RTextLayoutBase::GlyphIndexOf(const RTextLayoutRun& run, uint32_t pos) {
  if (pos < run.first || pos > run.last || run.glyphs.empty()) return -1;
  const auto& g = run.glyphs;
  const int32_t p = static_cast<int32_t>(pos);
  if (!run.rightToLeft) {
    if (p < g.front().first) return 0;
    auto it = std::lower_bound(g.begin(), g.end(), p,
                               [](const RTextRunGlyph& e, int32_t v) { return e.first < v; });
    return it - g.begin();
  }
  if (p > g.front().first) return -1;
  // Entries descend by first character: count those starting at or above pos.
  auto it = std::partition_point(g.begin(), g.end(),
                                 [p](const RTextRunGlyph& e) { return e.first >= p; });
  return (it - g.begin()) - 1;
}

// ---- Building lines ----

void RTextLayoutBase::StoreEmptyLine(uint32_t key, uint32_t formatPos, float y) {
  RTextLayoutLine& line = mpLines[key];
  line = RTextLayoutLine{};
  line.height = format.GetTextHeightAt(formatPos);
  line.tallestFace = RFont::GetFontFace(GetFontNameAt(formatPos),
                                        GetRunValueAt(format.mpBold, formatPos, false),
                                        GetRunValueAt(format.mpItalic, formatPos, false));
  line.y = y;
}

uint32_t RTextLayoutBase::LayoutLinesFrom(uint32_t from, float lineSpacing) {
  RMutexLock lock(GetAppLock());
  if (mpRuns.empty()) {
    mpLines.clear();
    StoreEmptyLine(static_cast<uint32_t>(sText.size()), 0, 0.0f);
    return 0;
  }
  uint32_t start = 0;
  LineMap::iterator line = mpLines.begin();
  if (from >= 3 && mpLines.size() >= 3) {
    line = FindLineAt(from);
    if (line == mpLines.end()) line = mpLines.begin();
    if (line->first != 0 && line != mpLines.begin()) {
      const char16_t before = sText[line->first - 1];
      if (before != u'\n' && before != u'\r') --line;
    }
    start = line->first;
  }
  // A relayout after an edit keeps the old lines aside to take them back
  // where breaking meets them again.
  const bool planned = ActivePlan() != nullptr;
  if (planned) {
    SetAsideLines(line);
  } else {
    mpLines.erase(line, mpLines.end());
  }
  // A layout without room for its lines (a new one, mostly a title) builds
  // them in this thread's array, which has room from earlier layouts, and
  // then moves them into one of their exact number: no growing array per
  // layout. One with room reuses it.
  static thread_local LineMap::Storage building;
  const bool fresh = !planned && mpLines.empty() && std::as_const(mpLines).Entries().capacity() < 8;
  if (fresh) {
    building.clear();
    std::swap(mpLines.Entries(), building);
  }
  auto finishFresh = [&] {
    if (!fresh) return;
    LineMap::Storage& lines = mpLines.Entries();
    LineMap::Storage exact;
    exact.reserve(lines.size());
    std::move(lines.begin(), lines.end(), std::back_inserter(exact));
    lines.clear();
    std::swap(lines, building);
    lines = std::move(exact);
    // The thread keeps room for a title's lines, not for the longest text.
    if (building.capacity() > 64) LineMap::Storage().swap(building);
  };
  float y = 0.0f;
  if (!mpLines.empty()) {
    const RTextLayoutLine& prev = mpLines.rbegin()->second;
    y = prev.y + prev.height + lineSpacing;
  }
  mpLines[start];
  auto run = FindRunAt(start);
  if (run == mpRuns.end()) {
    StoreEmptyLine(start, start, y);
    finishFresh();
    return start;
  }
  int64_t glyph = std::max<int64_t>(GlyphIndexOf(run->second, start), 0);
  int32_t direction = 0;
  bool keepOld = false;
  for (bool firstLine = true; run != mpRuns.end(); firstLine = false) {
    if (planned && !firstLine && CanKeepOldLinesFrom(run, glyph, direction)) {
      keepOld = true;
      break;
    }
    BreakLine(run, glyph, direction);
  }
  for (auto it = mpLines.find(start); it != mpLines.end(); ++it) {
    RTextLayoutLine& built = it->second;
    built.x = 0.0f;
    built.y = y;
    y += built.height + lineSpacing;
  }
  if (keepOld) KeepOldLines(y, lineSpacing);
  finishFresh();
  mpLines.ShrinkToFit();
  return start;
}

void RTextLayoutBase::AdvanceRun(RunMap::iterator& run, int64_t& glyph) {
  ++run;
  glyph = 0;
  if (run != mpRuns.end() && run->second.rightToLeft) {
    glyph = static_cast<int64_t>(run->second.glyphs.size()) - 1;
  }
}

namespace {

// Sets the pen positions of the line's placements, in visual order: each
// glyph's advance, kerned against the glyph before it when both are of one
// left-to-right face at one height. The line widens by the last overhang
// (a glyph drawn past its advance).
void PlaceGlyphs(RTextLayoutLine& line, LineScratch& scratch) {
  float pen = 0.0f;
  float lastOverhang = 0.0f;
  uint16_t prevGlyph = 0;
  RFont::RFontTTF* prevFace = nullptr;
  float prevHeight = 0.0f;
  const size_t n = scratch.placements.size();
  RTextGlyphPlacement* const placements = scratch.placements.data();
  const float* const heights = scratch.heights.data();
  const float* const measuredKerns = scratch.kerns.data();
  // Stretch by stretch of one face at one height (to the bit), mostly the
  // whole line: the face's scale and what kerning needs are read once.
  for (size_t k = 0; k < n;) {
    const uint8_t slot = placements[k].faceSlot;
    // What the line's FaceOf answers for the placements.
    RFont::RFontTTF* face = scratch.faces[slot];
    const float height = heights[k];
    const auto heightBits = std::bit_cast<uint32_t>(height);
    size_t end = k + 1;
    while (end < n && placements[end].faceSlot == slot &&
           std::bit_cast<uint32_t>(heights[end]) == heightBits) {
      ++end;
    }
    const float scale = height / Resolution(face);
    const bool kerns = face != nullptr && !face->IsRightToLeft();
    // Within the stretch the glyph before has this face and height (a
    // height that is no number kerns nothing, as the difference says).
    const bool kernsWithin = kerns && std::fabs(height - height) < 1e-6f;
    for (size_t i = k; i < end; ++i) {
      RTextGlyphPlacement& p = placements[i];
      const bool kerned = i > k ? kernsWithin
                                : kerns && i > 0 && prevFace == face &&
                                      std::fabs(prevHeight - height) < 1e-6f;
      if (kerned) {
        // What breaking measured is the very product, for this face at
        // this height and the glyph placed before.
        pen += !std::isnan(measuredKerns[i])
                   ? measuredKerns[i]
                   : face->KerningHeld(int32_t(prevGlyph), int32_t(p.glyphIndex)) * scale;
      }
      p.penX = pen;
      // Also builds the glyph's page, as drawing will need it.
      const RFontGlyph* glyph =
          p.glyphIndex == 0 ? &kEmptyGlyph
                            : (face != nullptr ? face->GlyphByIndexHeld(p.glyphIndex) : nullptr);
      if (glyph != nullptr) {
        pen += glyph->advance * scale;
        if (glyph->width > glyph->advance) lastOverhang = (glyph->width - glyph->advance) * scale;
      }
      prevGlyph = p.glyphIndex;
    }
    prevFace = face;
    prevHeight = height;
    k = end;
  }
  if (lastOverhang > 0.0f) line.width += lastOverhang;
}

// Moves the placements and faces built so far into the line, placed.
void FinishLine(RTextLayoutLine& line) {
  LineScratch& scratch = t_line;
  if (line.direction == 2) {
    std::reverse(scratch.placements.begin(), scratch.placements.end());
    std::reverse(scratch.lasts.begin(), scratch.lasts.end());
    std::reverse(scratch.heights.begin(), scratch.heights.end());
    std::reverse(scratch.kerns.begin(), scratch.kerns.end());
  }
  PlaceGlyphs(line, scratch);
  line.placements.Assign(scratch.placements.data(),
                         scratch.placements.data() + scratch.placements.size());
  // The placements know their cluster ends but for very long clusters.
  line.SetLastsTable(scratch.lasts.data(), scratch.anyLongCluster ? scratch.lasts.size() : 0);
  // A line drawn with one face, its tallest, needs no table (FaceOf).
  const bool oneFace = scratch.faces.size() == 1 && scratch.faces[0] == line.tallestFace;
  line.SetFaces(scratch.faces.data(), oneFace ? 0 : scratch.faces.size());
  scratch.Clear();
  scratch.ReleaseLarge();
}

}  // namespace

void RTextLayoutBase::BreakNextLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction,
                                    float wrapWidth) {
  const RTextLayoutRun& startRun = run->second;
  uint32_t lineFirst = startRun.first;
  if (glyph >= 0 && static_cast<size_t>(glyph) < startRun.glyphs.size()) {
    lineFirst = static_cast<uint32_t>(startRun.glyphs[static_cast<size_t>(glyph)].first);
  }
  RTextLayoutLine& line = mpLines[lineFirst];
  line = RTextLayoutLine{};
  t_line.Clear();
  line.bStartsInRtlRun = startRun.rightToLeft;
  if (direction == 0) direction = startRun.rightToLeft ? 2 : 1;
  line.direction = static_cast<uint8_t>(direction);
  while (run != mpRuns.end()) {
    const RTextLayoutRun& current = run->second;
    if (current.IsLineBreak()) {
      const RTextRunGlyph e = current.glyphs[0];
      RunFormat at(format, current.family);
      at.At(static_cast<uint32_t>(e.first));
      AddPlacement(t_line, line, current.rightToLeft, e, at.face, at.height);
      AdvanceRun(run, glyph);
      direction = 0;
      line.bEndsWithBreak = true;
      FinishLine(line);
      // The line record may move once another is added.
      if (run == mpRuns.end()) {
        StoreEmptyLine(static_cast<uint32_t>(sText.size()), current.first, 0.0f);
      }
      return;
    }
    if (current.glyphs.empty()) {
      AdvanceRun(run, glyph);
      continue;
    }
    const bool complete = current.rightToLeft
                              ? BreakRtlRun(line, run, glyph, direction, wrapWidth)
                              : BreakLtrRun(line, run, glyph, direction, wrapWidth);
    if (complete) break;
  }
  FinishLine(line);
}

namespace {

// Per-cluster measuring state of one run's part of a line.
struct ClusterMeasure {
  float seg = 0.0f;
  int64_t breakAt = -1;
  float breakWidth = 0.0f;
  bool overflow = false;
  float overhang = 0.0f;

  // Adds a cluster `adv` wide whose last glyph in reading order is `end`;
  // `previousEnd` ends the cluster before it. True when the line then
  // overflows: the break goes after the cluster before, or after this one
  // when it is the first.
  bool AddCluster(float adv, float lineWidth, float wrapWidth, bool firstCluster, int64_t end,
                  int64_t previousEnd) {
    seg += adv;
    if (!(lineWidth + seg + overhang > wrapWidth)) return false;
    overflow = true;
    if (breakAt < 0) {
      breakAt = firstCluster ? end : previousEnd;
      breakWidth = firstCluster ? seg : seg - adv;
    }
    return true;
  }
  // The line may break after the cluster ending at `end`.
  void BreakAfter(int64_t end) {
    breakAt = end;
    breakWidth = seg;
  }
};

void AddAdvance(const RFontGlyph* g, float scale, float& adv, float& overhang) {
  if (g == nullptr) return;
  adv += g->advance * scale;
  if (g->advance < g->width) overhang = (g->width - g->advance) * scale;
}

// Placing holds glyph indices of 16 bits: a kerning measured for others is
// no answer for it.
float KeepKern(uint32_t a, uint32_t b, float kern) {
  return a <= 0xffffu && b <= 0xffffu ? kern : kNotMeasured;
}

// Measures the entries [glyph, n) of a left-to-right run whose entries are
// one glyph per character (entry i draws character base + i), all of one
// face at one height: what the cluster-by-cluster loop of BreakLtrRun does
// for such a run, with the entries' indices, face, scale and characters
// read once. The sums are taken in the same order, so the widths are the
// same to the bit.
template <typename Index>
void MeasurePlainRun(ClusterMeasure& m, const Index* indices, int64_t glyph, int64_t n,
                     int64_t base, RFont::RFontTTF* face, float height, float scale,
                     float lineWidth, float wrapWidth, const char16_t* text, bool breakAnywhere,
                     std::vector<float>& kernArray) {
  const auto limit = static_cast<size_t>(n - glyph);
  float* kerns = kernArray.data();
  size_t room = kernArray.size();
  // The glyph before has this face and height (a height that is no number
  // kerns nothing, as the difference says).
  const bool kernsWithin = std::fabs(height - height) < 1e-6f;
  uint32_t prev = 0;
  for (int64_t i = glyph; i < n; ++i) {
    const uint32_t cur = indices[i];
    float adv = 0.0f;
    float kernBefore = kNotMeasured;
    if (prev != 0 && kernsWithin) {
      const float kern = face->KerningHeld(int32_t(prev), int32_t(cur)) * scale;
      adv += kern;
      kernBefore = KeepKern(prev, cur, kern);
    }
    const auto at = static_cast<size_t>(i - glyph);
    if (at >= room) {
      kerns = KernRoom(kernArray, at, limit);
      room = kernArray.size();
    }
    kerns[at] = kernBefore;
    AddAdvance(face->GlyphByIndexHeld(int32_t(cur)), scale, adv, m.overhang);
    if (m.AddCluster(adv, lineWidth, wrapWidth, i == glyph, i, i - 1)) break;
    if (i + 1 == n) m.BreakAfter(i);
    // A letter or digit never breaks: most characters, without the call.
    const char16_t c = text[base + i];
    const auto lower = static_cast<char16_t>(c | 0x20);
    const bool alnum = (c >= u'0' && c <= u'9') || (lower >= u'a' && lower <= u'z');
    if (!breakAnywhere && !alnum && RTextLayoutBase::IsBreakAfter(text, size_t(base + i))) {
      m.BreakAfter(i);
    }
    prev = cur;
  }
}

}  // namespace

void RTextLayoutBase::SetPlainBreakingEnabled(bool enabled) { g_plainBreaking = enabled; }

bool RTextLayoutBase::BreakLtrRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                                  int32_t direction, float wrapWidth) {
  const RTextLayoutRun& r = run->second;
  const auto& g = r.glyphs;
  auto firstAt = [&g](int64_t i) { return g.FirstAt(static_cast<size_t>(i)); };
  auto glyphAt = [&g](int64_t i) { return g.GlyphAt(static_cast<size_t>(i)); };
  const int64_t n = static_cast<int64_t>(g.size());
  ClusterMeasure m;
  RunFormat at(format, r.family);
  uint32_t prevGlyph = 0;
  RFont::RFontTTF* prevFace = nullptr;
  float prevHeight = 0.0f;
  int32_t clusterFirst = glyph < n ? firstAt(glyph) : 0;
  // Entries lie in character order: when the first and the last are as
  // far apart as the entries, each entry is a cluster of its own (an
  // unshaped run, mostly), and the next one's character is known.
  const bool singleGlyphClusters =
      n > 0 && static_cast<int64_t>(firstAt(n - 1)) - firstAt(0) == n - 1;
  std::vector<float>& kerns = t_runKerns;
  const size_t kernLimit = glyph < n ? static_cast<size_t>(n - glyph) : 0;
  // Most runs are one face at one height, a glyph per character: the
  // plain pass measures them.
  bool narrow = false;
  const void* indices = glyph < n && glyph >= 0 && g_plainBreaking.load(std::memory_order_relaxed)
                            ? g.AscendingIndices(narrow)
                            : nullptr;
  if (indices != nullptr) {
    const auto firstChar = static_cast<uint32_t>(firstAt(glyph));
    at.At(firstChar);
    if (at.face == nullptr || !at.Holds(firstChar, static_cast<uint32_t>(firstAt(n - 1)))) {
      indices = nullptr;
    }
  }
  if (indices != nullptr) {
    const int64_t base = firstAt(0);
    if (narrow) {
      MeasurePlainRun(m, static_cast<const uint8_t*>(indices), glyph, n, base, at.face, at.height,
                      at.scale, line.width, wrapWidth, sText.data(), bBreakAnywhere, kerns);
    } else {
      MeasurePlainRun(m, static_cast<const uint16_t*>(indices), glyph, n, base, at.face,
                      at.height, at.scale, line.width, wrapWidth, sText.data(), bBreakAnywhere,
                      kerns);
    }
  }
  for (int64_t i = indices != nullptr ? n : glyph; i < n;) {
    int64_t j = i + 1;
    int32_t nextFirst = clusterFirst + 1;
    if (!singleGlyphClusters) {
      nextFirst = 0;
      while (j < n && (nextFirst = firstAt(j)) == clusterFirst) ++j;
    }
    const uint32_t first = static_cast<uint32_t>(clusterFirst);
    at.At(first);
    RFont::RFontTTF* face = at.face;
    const float height = at.height;
    const float scale = at.scale;
    float adv = 0.0f;
    // The cluster's glyphs in reading order; `last` ends up as its last.
    uint32_t last = glyphAt(i);
    auto keep = KeepKern;
    KernRoom(kerns, static_cast<size_t>(j - 1 - glyph), kernLimit);
    if (face != nullptr) {
      float firstKern = kNotMeasured;
      if (prevGlyph != 0 && prevFace == face && std::fabs(prevHeight - height) < 1e-6f) {
        const float kern = face->KerningHeld(int32_t(prevGlyph), int32_t(last)) * scale;
        adv += kern;
        firstKern = keep(prevGlyph, last, kern);
      }
      kerns[static_cast<size_t>(i - glyph)] = firstKern;
      AddAdvance(face->GlyphByIndexHeld(int32_t(last)), scale, adv, m.overhang);
      for (int64_t k = i + 1; k < j; ++k) {
        const uint32_t next = glyphAt(k);
        const float kern = face->KerningHeld(int32_t(last), int32_t(next)) * scale;
        adv += kern;
        kerns[static_cast<size_t>(k - glyph)] = keep(last, next, kern);
        AddAdvance(face->GlyphByIndexHeld(int32_t(next)), scale, adv, m.overhang);
        last = next;
      }
    } else {
      for (int64_t k = i; k < j; ++k) kerns[static_cast<size_t>(k - glyph)] = kNotMeasured;
      if (j - i > 1) last = glyphAt(j - 1);
    }
    if (m.AddCluster(adv, line.width, wrapWidth, i == glyph, j - 1, i - 1)) break;
    if (j == n) m.BreakAfter(j - 1);
    if (!bBreakAnywhere && IsBreakAfter(sText.c_str(), first)) m.BreakAfter(j - 1);
    prevHeight = height;
    prevFace = face;
    prevGlyph = last;
    i = j;
    clusterFirst = nextFirst;
  }
  LineScratch& scratch = t_line;
  if (direction == 2) {
    for (int64_t k = m.breakAt; k >= glyph; --k) AddEntry(scratch, line, r, at, k);
  } else {
    // Entries lie in character order: one stretch of face and height
    // holds them all when it holds the first's and the last's characters.
    if (m.breakAt >= glyph) at.At(static_cast<uint32_t>(firstAt(glyph)));
    if (m.breakAt >= glyph && at.Holds(static_cast<uint32_t>(firstAt(glyph)),
                                       static_cast<uint32_t>(firstAt(m.breakAt)))) {
      AddEntriesOfOneFormat(scratch, line, r, at, glyph, m.breakAt, kerns.data());
    } else {
      for (int64_t k = glyph; k <= m.breakAt; ++k) AddEntry(scratch, line, r, at, k);
    }
  }
  Release(kerns);
  line.width += m.breakWidth;
  if (m.overflow && m.breakAt != n - 1) {
    glyph = m.breakAt + 1;
  } else {
    AdvanceRun(run, glyph);
  }
  return m.overflow;
}

bool RTextLayoutBase::BreakRtlRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                                  int32_t direction, float wrapWidth) {
  const RTextLayoutRun& r = run->second;
  const auto& g = r.glyphs;
  auto firstAt = [&g](int64_t i) { return g.FirstAt(static_cast<size_t>(i)); };
  auto glyphAt = [&g](int64_t i) { return g.GlyphAt(static_cast<size_t>(i)); };
  ClusterMeasure m;
  RunFormat at(format, r.family);
  for (int64_t i = glyph; i >= 0;) {
    int64_t k = i - 1;
    const int32_t clusterFirst = firstAt(i);
    while (k >= 0 && firstAt(k) == clusterFirst) --k;
    const uint32_t first = static_cast<uint32_t>(clusterFirst);
    at.At(first);
    RFont::RFontTTF* face = at.face;
    const float scale = at.scale;
    float adv = 0.0f;
    if (face != nullptr) {
      for (int64_t e = k + 1; e <= i; ++e) {
        AddAdvance(face->GlyphByIndexHeld(int32_t(glyphAt(e))), scale, adv, m.overhang);
      }
    }
    if (m.AddCluster(adv, line.width, wrapWidth, i == glyph, k + 1, i + 1)) break;
    if (k + 1 == 0) m.BreakAfter(0);
    if (!bBreakAnywhere && IsBreakAfter(sText.c_str(), first)) m.BreakAfter(k + 1);
    i = k;
  }
  LineScratch& scratch = t_line;
  if (direction == 2) {
    for (int64_t e = glyph; e >= m.breakAt; --e) AddEntry(scratch, line, r, at, e);
  } else {
    for (int64_t e = m.breakAt; e <= glyph; ++e) AddEntry(scratch, line, r, at, e);
  }
  line.width += m.breakWidth;
  if (m.overflow && m.breakAt != 0) {
    glyph = m.breakAt - 1;
  } else {
    AdvanceRun(run, glyph);
  }
  return m.overflow;
}

// ---- Placing glyphs ----

namespace {

// What every glyph of a line needs for its quad: the descent that puts all
// baselines at the same height.
float LineDescent(const RTextLayoutLine& line) {
  const RFont::RFontTTF* tallest = line.tallestFace;
  const float tallestRes = Resolution(tallest);
  const float lineScale = line.height / tallestRes;
  const float tallestAscent = tallest != nullptr ? tallest->GetAscent() : tallestRes;
  return (tallestRes - tallestAscent) * lineScale;
}

}  // namespace

const RFontGlyph* RTextLayoutBase::GetPlacementGlyph(const RTextLayoutLine& line,
                                                     const RTextGlyphPlacement& p) {
  if (p.glyphIndex == 0) return &kEmptyGlyph;
  RFont::RFontTTF* face = line.FaceOf(p);
  return face != nullptr ? face->GetGlyphByIndex(static_cast<int32_t>(p.glyphIndex)) : nullptr;
}

RTextGlyphQuad RTextLayoutBase::GetGlyphQuad(const RTextLayoutLine& line,
                                             const RTextGlyphPlacement& p) const {
  RFont::RFontTTF* face = line.FaceOf(p);
  const float height = format.GetTextHeightAt(static_cast<uint32_t>(p.first));
  const float res = Resolution(face);
  const float scale = height / res;
  const float ascent = face != nullptr ? face->GetAscent() : res;
  RTextGlyphQuad quad;
  quad.x = p.penX;
  if (const RFontGlyph* glyph = GetPlacementGlyph(line, p)) {
    quad.x = p.penX + glyph->leftBearing * scale;
    quad.width = glyph->width * scale;
    quad.height = glyph->height * scale;
  }
  quad.y = line.height - quad.height + (res - ascent) * scale - LineDescent(line);
  return quad;
}

void RTextLayoutBase::AlignLines(uint32_t firstLine, float contentWidth) {
  const int32_t alignment = format.GetParagraphAt(0).alignment;
  for (auto it = mpLines.lower_bound(firstLine); it != mpLines.end(); ++it) {
    RTextLayoutLine& line = it->second;
    switch (alignment) {
      case 0:
      case 3:
        line.x = 0.0f;
        break;
      case 1:
        line.x = (contentWidth - line.width) * 0.5f;
        break;
      case 2:
        line.x = contentWidth - line.width;
        break;
      default:
        break;
    }
  }
}
