#include "render/RKerning.h"

#include <cmath>

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t ReadU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Whether [offset, offset + length) lies inside the data.
bool Inside(const RKernSource& font, uint64_t offset, uint64_t length) {
  return offset <= font.size && length <= font.size - offset;
}

// The "kern" table's offset and length from the face's table directory;
// false when the face has none or the directory is damaged.
bool FindKernTable(const RKernSource& font, uint64_t& offset, uint64_t& length) {
  constexpr uint64_t kDirectoryHeader = 12;
  constexpr uint64_t kRecordSize = 16;
  if (!Inside(font, font.fontStart, kDirectoryHeader)) return false;
  const uint16_t tables = ReadU16(font.data + font.fontStart + 4);
  const uint64_t records = uint64_t{font.fontStart} + kDirectoryHeader;
  if (!Inside(font, records, tables * kRecordSize)) return false;
  for (uint16_t i = 0; i < tables; ++i) {
    const uint8_t* record = font.data + records + i * kRecordSize;
    if (record[0] == 'k' && record[1] == 'e' && record[2] == 'r' && record[3] == 'n') {
      offset = ReadU32(record + 8);
      length = ReadU32(record + 12);
      return offset != 0 && Inside(font, offset, length);
    }
  }
  return false;
}

}  // namespace

void ReadKerningTable(const RKernSource& font, std::map<uint32_t, float>& kerning, float scale) {
  constexpr uint64_t kPairsStart = 18;
  constexpr uint64_t kPairSize = 6;
  if (font.data == nullptr) return;
  uint64_t offset = 0;
  uint64_t length = 0;
  if (!FindKernTable(font, offset, length) || length < kPairsStart) return;
  const uint8_t* table = font.data + offset;
  if (ReadU16(table + 2) == 0) return;   // no subtables
  if (ReadU16(table + 8) != 1) return;   // first subtable not horizontal format 0
  const uint64_t pairs = ReadU16(table + 10);
  // A count that runs past the table is a damaged table: no kerning at all.
  if (pairs * kPairSize > length - kPairsStart) return;
  for (uint64_t i = 0; i < pairs; ++i) {
    const uint8_t* pair = table + kPairsStart + i * kPairSize;
    const auto value = static_cast<int16_t>(ReadU16(pair + 4));
    kerning[ReadU32(pair)] = std::round(static_cast<float>(value) * scale);
  }
}
