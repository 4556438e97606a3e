// Going between character indices and positions on the laid-out lines:
// caret slots, caret x, hit testing and cluster stepping.
#include <cmath>

#include "render/RTextLayoutBase.h"

namespace {

// Lines are keyed by their first character, so the next key is also where this line ends. The last
// line ends at the text size.
uint32_t NextStartOf(const RTextLayoutBase& layout, uint32_t lineFirst) {
  auto next = layout.mpLines.upper_bound(lineFirst);
  return next == layout.mpLines.end() ? static_cast<uint32_t>(layout.sText.size()) : next->first;
}

// Where the caret sits before a line's hard break.
uint32_t BreakPositionOf(const std::u16string& text, uint32_t nextStart) {
  if (nextStart <= 1) return 0;
  // A CR LF pair counts as one break: in "ab\r\ncd" the next line starts at 4 and the result is 2,
  // not 3, so the caret never lands between the two.
  if (nextStart >= 2 && nextStart <= text.size() && text[nextStart - 2] == u'\r' &&
      text[nextStart - 1] == u'\n') {
    return nextStart - 2;
  }
  return nextStart - 1;
}

}  // namespace

// Slots count visually from the left: k is the left edge of placement k, and n the right edge of
// the line. Left-to-right lines therefore start logically at slot 0, right-to-left ones at slot n.
uint32_t RTextLayoutBase::CharIndexAtSlot(const RTextLayoutLine& line, uint32_t lineFirst,
                                          uint32_t k, bool rtl) const {
  const auto& P = line.placements;
  const uint32_t n = static_cast<uint32_t>(P.size());
  const uint32_t nextStart = NextStartOf(*this, lineFirst);
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  if (!rtl) {
    if (k == 0) return lineFirst;
    if (k >= n) return nextStart;
    if (k == n - 1 && P[k - 1].IsLineBreak()) return BreakPositionOf(sText, nextStart);
    // Inside a right-to-left stretch the left neighbour's right edge is its logical start. With
    // one character per placement in the order 0 1 4 3 2, slot 2 gives 1 + 1 = 2, slot 3 gives 4
    // and slot 4 gives 3.
    if (P[k].IsRightToLeft()) {
      return P[k - 1].IsRightToLeft() ? u(P[k - 1].first) : u(line.LastOf(k - 1)) + 1;
    }
    return u(P[k].first);
  }
  if (k >= n) return lineFirst;
  if (k == 0) return nextStart;
  if (k == 1 && P[0].IsLineBreak()) return BreakPositionOf(sText, nextStart);
  // The left edge of a right-to-left placement is its logical end, hence one past its last
  // character.
  if (P[k].IsRightToLeft()) return u(line.LastOf(k)) + 1;
  if (P[k - 1].IsRightToLeft()) return u(P[k - 1].first);
  return u(P[k].first);
}

uint32_t RTextLayoutBase::GetCharIndexAt(const RTextCaretSlot& slot) const {
  auto it = mpLines.find(slot.line);
  if (it == mpLines.end()) return 0;
  if (it->second.placements.empty()) return it->first;
  return CharIndexAtSlot(it->second, it->first, slot.slot, IsRtlParagraphAt(it->first));
}

// Inverts CharIndexAtSlot by trying slots from the line's logical start. A position that no tried
// slot stands for gets the logical end: n left-to-right, 0 right-to-left.
RTextCaretSlot RTextLayoutBase::GetCaretSlot(uint32_t pos) const {
  auto it = FindLineAt(pos);
  if (it == mpLines.end()) return {};
  const uint32_t key = it->first;
  const RTextLayoutLine& line = it->second;
  const auto& P = line.placements;
  const uint32_t n = static_cast<uint32_t>(P.size());
  if (n == 0) return {key, 0};
  const bool rtl = IsRtlParagraphAt(key);
  if (!rtl) {
    if (pos == key) return {key, 0};
    for (uint32_t s = 0; s < n; ++s) {
      // Placements with the same first character form one cluster, and the caret may not stop
      // inside it.
      if (s > 0 && P[s].first == P[s - 1].first) continue;
      if (CharIndexAtSlot(line, key, s, false) == pos) return {key, s};
    }
    return {key, n};
  }
  // Slot n has to be answered here, since the walk below starts at n - 1.
  if (pos == key) return {key, n};
  uint32_t c = n - 1;
  while (c > 0) {
    if (CharIndexAtSlot(line, key, c, true) == pos) return {key, c};
    uint32_t d = c - 1;
    while (d > 0 && P[d].first == P[c].first) --d;
    if (P[d].first == P[c].first) break;
    c = d;
  }
  return {key, 0};
}

float RTextLayoutBase::GetCaretX(uint32_t lineFirst, uint32_t k, float width) const {
  auto it = mpLines.find(lineFirst);
  if (it == mpLines.end()) return 0.0f;
  const RTextLayoutLine& line = it->second;
  if (!line.placements.empty()) {
    if (k < line.placements.size()) return line.placements[k].penX + line.x;
    return line.width + line.x;
  }
  // With no placements there is no pen position to read, so the alignment picks the spot within
  // width.
  switch (format.GetParagraphAt(0).alignment) {
    case 1:
      return width * 0.5f;
    case 2:
      return width;
    default:
      return 0.0f;
  }
}

RTextCaretSlot RTextLayoutBase::HitTest(float x, float y) const {
  // The last line whose top is not below the point, by binary search; a
  // point above every line goes to the line keyed 0.
  auto it = mpLines.FindLastAtOrAbove(y);
  if (it == mpLines.end()) it = mpLines.find(0);
  if (it == mpLines.end()) return {};
  return {it->first, HitTestLine(x, it->second)};
}

// Walks cluster by cluster, s being the start of the current one and t of the next, so the result
// is never a slot inside a cluster.
uint32_t RTextLayoutBase::HitTestLine(float x, const RTextLayoutLine& line) const {
  const auto& P = line.placements;
  const uint32_t n = static_cast<uint32_t>(P.size());
  if (n == 0) return 0;
  const float dx = x - line.x;
  // Walked with iterators: indexing a deque costs a division per access.
  auto s = P.begin();
  uint32_t si = 0;
  while (true) {
    auto t = std::next(s);
    uint32_t ti = si + 1;
    while (t != P.end() && t->first == s->first) {
      ++t;
      ++ti;
    }
    if (t == P.end()) {
      if (!s->IsLineBreak()) {
        // The last cluster has no successor, so the line width is its right edge: with penX 30 and
        // width 40, dx 36 gives n and 35 still gives si.
        return dx > s->penX + std::fabs(line.width - s->penX) * 0.5f ? n : si;
      }
      // A click on a break stays logically before it, which is its right side in a right-to-left
      // paragraph.
      return IsRtlParagraphAt(static_cast<uint32_t>(s->first)) ? ti : si;
    }
    if (dx < t->penX) {
      if (si == 0 && s->IsLineBreak()) {
        return IsRtlParagraphAt(static_cast<uint32_t>(s->first)) ? 1 : 0;
      }
      // The nearer edge wins and a tie goes right: between 10 and 20, 14 gives si and 15 gives ti.
      return std::fabs(dx - s->penX) < std::fabs(t->penX - dx) ? si : ti;
    }
    s = t;
    si = ti;
  }
}

// A position already on a run's start comes back unchanged, so stepping forward from there needs
// pos + 1 passed in.
uint32_t RTextLayoutBase::NextClusterBoundary(uint32_t pos) const {
  if (pos == 0) return 0;
  if (pos >= sText.size()) return static_cast<uint32_t>(sText.size());
  auto run = FindRunAt(pos);
  if (run == mpRuns.end()) return 0;
  const RTextLayoutRun& r = run->second;
  if (pos == r.first) return pos;
  const int64_t g = GlyphIndexOf(r, pos);
  if (g >= 0 && static_cast<size_t>(g) < r.glyphs.size()) {
    return static_cast<uint32_t>(r.glyphs[static_cast<size_t>(g)].first);
  }
  // No glyph of this run starts further on, so the boundary is the run's end.
  return r.last + 1;
}

uint32_t RTextLayoutBase::PrevClusterBoundary(uint32_t pos) const {
  if (pos == 0) return 0;
  if (pos >= sText.size()) return static_cast<uint32_t>(sText.size());
  auto run = FindRunAt(pos);
  if (run == mpRuns.end()) return 0;
  const RTextLayoutRun& r = run->second;
  if (pos == r.first) return pos;
  const int64_t g = GlyphIndexOf(r, pos);
  const int64_t count = static_cast<int64_t>(r.glyphs.size());
  if (g >= 0 && g < count && r.glyphs[static_cast<size_t>(g)].first == int32_t(pos)) return pos;
  // The cluster holding pos is the logically earlier neighbour of g, which lies to the right in a
  // right-to-left run. With left-to-right glyphs starting at 0, 3 and 4, pos 1 has g = 1 and steps
  // back to 0. Here g may lie one outside the glyphs while holder is still valid, so only holder
  // is range-checked.
  const int64_t holder = r.rightToLeft ? g + 1 : g - 1;
  if (holder < 0 || holder >= count) return 0;
  return static_cast<uint32_t>(r.glyphs[static_cast<size_t>(holder)].first);
}
