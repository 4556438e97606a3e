#pragma once
// Rewrites an OpenType font with PostScript (CFF) outlines as a TrueType font
// with quadratic "glyf" outlines. Glyph ids, metrics, character maps and the
// layout tables are kept as they are, so shaping and kerning are unchanged;
// the PDF library of the program embeds only TrueType outlines.
#include <cstdint>
#include <string>
#include <vector>

namespace CffToTrueType {
// True when the font has CFF outlines (and so needs converting).
bool HasCffOutlines(const std::vector<uint8_t>& font);
bool Convert(const std::vector<uint8_t>& otf, std::vector<uint8_t>& ttf, std::string& error);
}  // namespace CffToTrueType
