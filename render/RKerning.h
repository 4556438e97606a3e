#pragma once
// The pair kerning of a TrueType face, read once from its "kern" table so
// that laying out text never touches the font file again.
#include <cstdint>
#include <map>

// Where the reader finds the font: the whole file in memory and the start
// of the face inside it (non-zero inside a font collection).
struct RKernSource {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint32_t fontStart = 0;
};

// Key of a glyph pair in a kerning map.
inline uint32_t KerningKey(uint32_t left, uint32_t right) {
  return (left << 16) | (right & 0xffff);
}

// Fills `kerning` (pair key -> pixels, already rounded) from the first
// subtable of the face's "kern" table when it is horizontal format 0
// (coverage exactly 1); a later pair with the same key replaces an earlier
// one. Downloaded fonts are untrusted: a table directory, table or pair
// list that does not lie wholly inside the data leaves the map untouched.
void ReadKerningTable(const RKernSource& font, std::map<uint32_t, float>& kerning, float scale);
