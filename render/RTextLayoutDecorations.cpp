// The passes the dirty bits trigger: underline, strike-out and selection
// segments and the glyph colours of the laid-out lines. Single-line
// layouts take the values at 0 for the whole line; multi-line layouts cut
// segments per run.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/RTextLayoutBase.h"

namespace {

constexpr float kUnderlineY = 0.95f;
constexpr float kStrikeOutY = 0.55f;

float UnderlineThickness(float lineHeight) { return std::max(1.0f, 0.06f * lineHeight); }
float StrikeOutThickness(float textHeight) { return std::max(1.0f, textHeight / 10.0f); }

// The key of the run-map entry in effect at pos, -1 before the first.
template <typename T>
int64_t RunKeyAt(const RRunMap<T>& map, uint32_t pos) {
  auto it = map.upper_bound(pos);
  return it == map.begin() ? -1 : static_cast<int64_t>(std::prev(it)->first);
}

// What decides whether two neighbouring placements share one segment.
struct StretchKey {
  int64_t run = -1;
  RColorRGBA colour{};
  float height = 0.0f;
  bool Same(const StretchKey& o, bool byColour, bool byHeight) const {
    if (run != o.run) return false;
    if (byColour && !(colour == o.colour)) return false;
    if (byHeight && std::fabs(height - o.height) >= 1e-6f) return false;
    return true;
  }
};

// Cuts a line's placements into stretches of one run whose value is set and
// calls emit(first, x1, key) for each.
template <typename T, typename IsSet, typename Emit>
void ForEachStretch(const RTextLayoutBase& layout, const RTextLayoutLine& line,
                    const RRunMap<T>& map, const T& def, IsSet isSet, bool byColour,
                    bool byHeight, Emit emit) {
  // Most texts set no underline, strike-out or selection anywhere: then
  // no placement starts a stretch.
  if (!isSet(def) && std::none_of(map.begin(), map.end(),
                                  [&](const auto& entry) { return isSet(entry.second); })) {
    return;
  }
  const auto& P = line.placements;
  const size_t n = P.size();
  size_t s = 0;
  while (s < n) {
    const uint32_t pos = static_cast<uint32_t>(P[s].first);
    if (!isSet(GetRunValueAt(map, pos, def))) {
      ++s;
      continue;
    }
    const RSpriteTextFormat& f = layout.format;
    auto keyOf = [&](size_t i) {
      const uint32_t at = static_cast<uint32_t>(P[i].first);
      return StretchKey{RunKeyAt(map, at), GetRunValueAt(f.mpTextColor, at, f.cDefaultTextColor),
                        f.GetTextHeightAt(at)};
    };
    const StretchKey key = keyOf(s);
    size_t e = s + 1;
    while (e < n && keyOf(e).Same(key, byColour, byHeight)) ++e;
    const float x1 = e < n ? P[e].penX : line.width;
    emit(P[s], x1, key);
    s = e;
  }
}

// The segments of one line while a pass builds them, emptied.
std::vector<RTextDecoration>& Segments() {
  static thread_local std::vector<RTextDecoration> segments;
  segments.clear();
  return segments;
}

// Where a pass stops: lines from passEnd on did not change since the last
// pass (a relayout after an edit took them over as they were). Whole-line
// segments take the values at 0, which reach every line.
RTextLineMap::iterator PassEnd(RTextLineMap& lines, bool wholeLine, uint32_t passEnd) {
  return wholeLine || passEnd == RTextChangeRecord::kNone ? lines.end()
                                                          : lines.lower_bound(passEnd);
}

}  // namespace

void RTextLayoutBase::RebuildUnderlinesPass(uint32_t firstLine, bool wholeLine) {
  const bool on = GetRunValueAt(format.mpUnderline, 0, false);
  const RColorRGBA colour = GetRunValueAt(format.mpTextColor, 0, format.cDefaultTextColor);
  const auto end = PassEnd(mpLines, wholeLine, ActivePassEnd());
  for (auto it = mpLines.lower_bound(firstLine); it < end; ++it) {
    RTextLayoutLine& line = it->second;
    std::vector<RTextDecoration>& segments = Segments();
    const float y = kUnderlineY * line.height;
    const float thickness = UnderlineThickness(line.height);
    if (wholeLine) {
      if (on) segments.push_back({0.0f, y, line.width, y, colour, thickness});
    } else {
      ForEachStretch(*this, line, format.mpUnderline, false, [](bool v) { return v; }, true,
                     false, [&](const RTextGlyphPlacement& p, float x1, const StretchKey& key) {
                       segments.push_back({p.penX, y, x1, y, key.colour, thickness});
                     });
    }
    line.SetUnderlines(segments.data(), segments.size());
  }
}

void RTextLayoutBase::RebuildStrikeOutsPass(uint32_t firstLine, bool wholeLine) {
  const bool on = GetRunValueAt(format.mpStrikeOut, 0, false);
  const RColorRGBA colour = GetRunValueAt(format.mpTextColor, 0, format.cDefaultTextColor);
  const float height0 = format.GetTextHeightAt(0);
  const auto end = PassEnd(mpLines, wholeLine, ActivePassEnd());
  for (auto it = mpLines.lower_bound(firstLine); it < end; ++it) {
    RTextLayoutLine& line = it->second;
    std::vector<RTextDecoration>& segments = Segments();
    const float y = kStrikeOutY * line.height;
    if (wholeLine) {
      if (on) segments.push_back({0.0f, y, line.width, y, colour, StrikeOutThickness(height0)});
    } else {
      ForEachStretch(*this, line, format.mpStrikeOut, false, [](bool v) { return v; }, true,
                     true, [&](const RTextGlyphPlacement& p, float x1, const StretchKey& key) {
                       segments.push_back(
                           {p.penX, y, x1, y, key.colour, StrikeOutThickness(key.height)});
                     });
    }
    line.SetStrikeOuts(segments.data(), segments.size());
  }
}

void RTextLayoutBase::RebuildSelectionPass(uint32_t firstLine, bool wholeLine) {
  const RColorRGBA none = RSpriteTextFormat::kNoColor;
  const RColorRGBA colour0 = GetRunValueAt(format.mpSelectionColor, 0, none);
  const auto end = PassEnd(mpLines, wholeLine, ActivePassEnd());
  for (auto it = mpLines.lower_bound(firstLine); it < end; ++it) {
    RTextLayoutLine& line = it->second;
    std::vector<RTextDecoration>& segments = Segments();
    if (wholeLine) {
      if (!format.mpSelectionColor.empty()) {
        segments.push_back({0.0f, 0.0f, line.width, 0.0f, colour0, 1.0f});
      }
    } else {
      ForEachStretch(*this, line, format.mpSelectionColor, none,
                     [&](const RColorRGBA& v) { return !(v == none); }, false, false,
                     [&](const RTextGlyphPlacement& p, float x1, const StretchKey&) {
                       const RColorRGBA c = GetRunValueAt(format.mpSelectionColor,
                                                          static_cast<uint32_t>(p.first), none);
                       segments.push_back({p.penX, 0.0f, x1, 0.0f, c, 1.0f});
                     });
    }
    line.SetSelections(segments.data(), segments.size());
  }
}

void RTextLayoutBase::RebuildTextColorsPass(uint32_t firstLine, bool wholeLine) {
  const RColorRGBA colour0 = GetRunValueAt(format.mpTextColor, 0, format.cDefaultTextColor);
  const auto end = PassEnd(mpLines, wholeLine, ActivePassEnd());
  // One colour for the whole text (none set, or one from its start): every
  // placement takes the colour at 0.
  const auto& map = format.mpTextColor;
  const bool oneColour = wholeLine || map.empty() || (map.size() == 1 && map.begin()->first == 0);
  static thread_local std::vector<RColorRGBA> colours;
  for (auto it = mpLines.lower_bound(firstLine); it < end; ++it) {
    RTextLayoutLine& line = it->second;
    if (oneColour) {
      line.SetOneColour(colour0);
      continue;
    }
    colours.clear();
    for (const RTextGlyphPlacement& p : line.placements) {
      colours.push_back(
          GetRunValueAt(map, static_cast<uint32_t>(p.first), format.cDefaultTextColor));
    }
    line.SetColours(colours.data());
  }
}
