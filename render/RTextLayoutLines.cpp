// Line breaking and line layout: lines are cut from the runs' glyph
// entries by measured width, their glyphs placed on a common baseline and
// the lines stacked and (multi-line kinds) aligned.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/RAppLock.h"
#include "render/RTextLayoutBase.h"

namespace {

// The record of a line-break placement: no size, no advance.
const RFontGlyph kEmptyGlyph{};

float Resolution(const RFont::RFontTTF* face) {
  return face != nullptr && face->GetResolution() > 0.0f ? face->GetResolution() : 1.0f;
}

}  // namespace

bool RTextLayoutBase::IsBreakChar(char16_t c) {
  return c == 9 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) || c == 0x3002 || c == 0x4E00 ||
         c == 0xFF0C || c == 0xFF1F;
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

}  // namespace

RFont::RFontTTF* RTextLayoutBase::FaceAt(const RFont* family, uint32_t pos) const {
  if (family == nullptr) family = RFont::GetDefaultFamily();
  if (family == nullptr) return nullptr;
  FaceMemo& memo = m_faceMemo;
  if (family == memo.family && pos >= memo.from && pos < memo.to) return memo.face;
  const bool bold = GetRunValueAt(format.mpBold, pos, false);
  const bool italic = GetRunValueAt(format.mpItalic, pos, false);
  RFont::RFontTTF* face = family->GetFace(bold, italic);
  if (face != nullptr) face->_LoadInfo();
  uint32_t boldFrom = 0, boldTo = 0, italicFrom = 0, italicTo = 0;
  RunBounds(format.mpBold, pos, boldFrom, boldTo);
  RunBounds(format.mpItalic, pos, italicFrom, italicTo);
  memo = FaceMemo{family, std::max(boldFrom, italicFrom), std::min(boldTo, italicTo), face};
  return face;
}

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
  m_faceMemo = FaceMemo{};  // the format may have changed since
  if (mpRuns.empty()) {
    mpLines.clear();
    StoreEmptyLine(static_cast<uint32_t>(sText.size()), 0, 0.0f);
    return 0;
  }
  uint32_t start = 0;
  if (from < 3 || mpLines.size() < 3) {
    mpLines.clear();
  } else {
    auto line = FindLineAt(from);
    if (line == mpLines.end()) line = mpLines.begin();
    if (line->first != 0 && line != mpLines.begin()) {
      const char16_t before = sText[line->first - 1];
      if (before != u'\n' && before != u'\r') --line;
    }
    start = line->first;
    mpLines.erase(line, mpLines.end());
  }
  float y = 0.0f;
  if (!mpLines.empty()) {
    const RTextLayoutLine& prev = mpLines.rbegin()->second;
    y = prev.y + prev.height + lineSpacing;
  }
  mpLines[start];
  auto run = FindRunAt(start);
  if (run == mpRuns.end()) {
    StoreEmptyLine(start, start, y);
    return start;
  }
  int64_t glyph = std::max<int64_t>(GlyphIndexOf(run->second, start), 0);
  int32_t direction = 0;
  while (run != mpRuns.end()) BreakLine(run, glyph, direction);
  for (auto it = mpLines.find(start); it != mpLines.end(); ++it) {
    RTextLayoutLine& line = it->second;
    line.x = 0.0f;
    line.y = y;
    PositionLineGlyphs(line);
    y += line.height + lineSpacing;
  }
  return start;
}

void RTextLayoutBase::AddPlacement(RTextLayoutLine& line, const RTextLayoutRun& run,
                                   const RTextRunGlyph& e, int32_t direction) const {
  RTextGlyphPlacement p;
  p.first = e.first;
  p.last = e.last;
  p.glyphIndex = e.glyph;
  p.face = FaceAt(run.family, static_cast<uint32_t>(e.first));
  if (e.glyph == 0) {
    p.glyph = &kEmptyGlyph;
  } else if (p.face != nullptr) {
    p.glyph = p.face->GetGlyphByIndex(static_cast<int32_t>(e.glyph));
  }
  p.rightToLeft = run.rightToLeft;
  const float height = format.GetTextHeightAt(static_cast<uint32_t>(e.first));
  // The first placement sets both; on equal heights the earlier face stays.
  if (line.placements.empty() || height > line.height) {
    line.height = height;
    line.tallestFace = p.face;
  }
  if (direction == 2) {
    line.placements.push_front(p);
  } else {
    line.placements.push_back(p);
  }
}

void RTextLayoutBase::AdvanceRun(RunMap::iterator& run, int64_t& glyph) {
  ++run;
  glyph = 0;
  if (run != mpRuns.end() && run->second.rightToLeft) {
    glyph = static_cast<int64_t>(run->second.glyphs.size()) - 1;
  }
}

void RTextLayoutBase::BreakNextLine(RunMap::iterator& run, int64_t& glyph, int32_t& direction,
                                    float wrapWidth) {
  const RTextLayoutRun& startRun = run->second;
  uint32_t lineFirst = startRun.first;
  if (glyph >= 0 && static_cast<size_t>(glyph) < startRun.glyphs.size()) {
    lineFirst = static_cast<uint32_t>(startRun.glyphs[static_cast<size_t>(glyph)].first);
  }
  // Built in place: line records are large and costly to move.
  RTextLayoutLine& line = mpLines[lineFirst];
  line.x = line.y = line.width = line.height = 0.0f;
  line.tallestFace = nullptr;
  line.placements.clear();
  line.underlines.clear();
  line.strikeOuts.clear();
  line.selections.clear();
  if (direction == 0) direction = startRun.rightToLeft ? 2 : 1;
  while (run != mpRuns.end()) {
    const RTextLayoutRun& current = run->second;
    if (current.IsLineBreak()) {
      AddPlacement(line, current, current.glyphs[0], direction);
      AdvanceRun(run, glyph);
      direction = 0;
      const uint32_t breakFirst = current.first;
      if (run == mpRuns.end()) {
        StoreEmptyLine(static_cast<uint32_t>(sText.size()), breakFirst, 0.0f);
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

}  // namespace

bool RTextLayoutBase::BreakLtrRun(RTextLayoutLine& line, RunMap::iterator& run, int64_t& glyph,
                                  int32_t direction, float wrapWidth) {
  const RTextLayoutRun& r = run->second;
  const auto& g = r.glyphs;
  const int64_t n = static_cast<int64_t>(g.size());
  ClusterMeasure m;
  uint32_t prevGlyph = 0;
  RFont::RFontTTF* prevFace = nullptr;
  float prevHeight = 0.0f;
  for (int64_t i = glyph; i < n;) {
    int64_t j = i + 1;
    while (j < n && g[j].first == g[i].first) ++j;
    const uint32_t first = static_cast<uint32_t>(g[i].first);
    RFont::RFontTTF* face = FaceAt(r.family, first);
    const float height = format.GetTextHeightAt(first);
    const float scale = height / Resolution(face);
    float adv = 0.0f;
    if (face != nullptr) {
      if (prevGlyph != 0 && prevFace == face && std::fabs(prevHeight - height) < 1e-6f) {
        adv += face->GetKerning(int32_t(prevGlyph), int32_t(g[i].glyph)) * scale;
      }
      AddAdvance(face->GetGlyphByIndex(int32_t(g[i].glyph)), scale, adv, m.overhang);
      for (int64_t k = i + 1; k < j; ++k) {
        adv += face->GetKerning(int32_t(g[k - 1].glyph), int32_t(g[k].glyph)) * scale;
        AddAdvance(face->GetGlyphByIndex(int32_t(g[k].glyph)), scale, adv, m.overhang);
      }
    }
    if (m.AddCluster(adv, line.width, wrapWidth, i == glyph, j - 1, i - 1)) break;
    if (j == n) m.BreakAfter(j - 1);
    if (!bBreakAnywhere && IsBreakChar(sText[first])) m.BreakAfter(j - 1);
    prevHeight = height;
    prevFace = face;
    prevGlyph = g[j - 1].glyph;
    i = j;
  }
  if (direction == 2) {
    for (int64_t k = m.breakAt; k >= glyph; --k) {
      AddPlacement(line, r, g[k], direction);
    }
  } else {
    for (int64_t k = glyph; k <= m.breakAt; ++k) {
      AddPlacement(line, r, g[k], direction);
    }
  }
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
  ClusterMeasure m;
  for (int64_t i = glyph; i >= 0;) {
    int64_t k = i - 1;
    while (k >= 0 && g[k].first == g[i].first) --k;
    const uint32_t first = static_cast<uint32_t>(g[i].first);
    RFont::RFontTTF* face = FaceAt(r.family, first);
    const float height = format.GetTextHeightAt(first);
    const float scale = height / Resolution(face);
    float adv = 0.0f;
    if (face != nullptr) {
      for (int64_t e = k + 1; e <= i; ++e) {
        AddAdvance(face->GetGlyphByIndex(int32_t(g[e].glyph)), scale, adv, m.overhang);
      }
    }
    if (m.AddCluster(adv, line.width, wrapWidth, i == glyph, k + 1, i + 1)) break;
    if (k + 1 == 0) m.BreakAfter(0);
    if (!bBreakAnywhere && IsBreakChar(sText[first])) m.BreakAfter(k + 1);
    i = k;
  }
  if (direction == 2) {
    for (int64_t e = glyph; e >= m.breakAt; --e) {
      AddPlacement(line, r, g[e], direction);
    }
  } else {
    for (int64_t e = m.breakAt; e <= glyph; ++e) {
      AddPlacement(line, r, g[e], direction);
    }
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

void RTextLayoutBase::PositionLineGlyphs(RTextLayoutLine& line) const {
  if (line.placements.empty()) return;
  const RFont::RFontTTF* tallest = line.tallestFace;
  const float tallestRes = Resolution(tallest);
  const float lineScale = line.height / tallestRes;
  const float tallestAscent = tallest != nullptr ? tallest->GetAscent() : tallestRes;
  const float lineDescent = (tallestRes - tallestAscent) * lineScale;

  float pen = 0.0f;
  float lastOverhang = 0.0f;
  const RTextGlyphPlacement* prev = nullptr;
  float prevHeight = 0.0f;
  RFont::RFontTTF* ascentFace = nullptr;
  float ascent = 0.0f;
  for (RTextGlyphPlacement& p : line.placements) {
    const float height = format.GetTextHeightAt(static_cast<uint32_t>(p.first));
    const float res = Resolution(p.face);
    const float scale = height / res;
    if (p.face != ascentFace) {
      ascentFace = p.face;
      ascent = p.face != nullptr ? p.face->GetAscent() : res;
    }
    if (p.face != nullptr && !p.face->IsRightToLeft() && prev != nullptr &&
        prev->face == p.face && std::fabs(prevHeight - height) < 1e-6f) {
      pen += p.face->GetKerning(int32_t(prev->glyphIndex), int32_t(p.glyphIndex)) * scale;
    }
    p.penX = pen;
    p.quadX = pen;
    p.quadWidth = 0.0f;
    p.quadHeight = 0.0f;
    if (p.glyph != nullptr) {
      p.quadX = pen + p.glyph->leftBearing * scale;
      p.quadWidth = p.glyph->width * scale;
      p.quadHeight = p.glyph->height * scale;
    }
    p.quadY = line.height - p.quadHeight + (res - ascent) * scale - lineDescent;
    if (p.glyph != nullptr) {
      pen += p.glyph->advance * scale;
      if (p.glyph->width > p.glyph->advance) {
        lastOverhang = (p.glyph->width - p.glyph->advance) * scale;
      }
    }
    prev = &p;
    prevHeight = height;
  }
  if (lastOverhang > 0.0f) line.width += lastOverhang;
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
