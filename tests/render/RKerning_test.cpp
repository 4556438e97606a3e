// The "kern" table reader, over hand-made font files: what it reads, and
// that damaged files (downloaded fonts are untrusted) give no kerning and
// are never read past their end.
#include "render/RKerning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Pair {
  uint16_t left;
  uint16_t right;
  int16_t value;
};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xffff);
}

// One format-0 subtable with the given coverage.
void PutSubtable(std::vector<uint8_t>& out, uint16_t coverage, const std::vector<Pair>& pairs,
                 uint16_t claimedPairs) {
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(14 + 6 * pairs.size()));
  Put16(out, coverage);
  Put16(out, claimedPairs);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  for (const Pair& pair : pairs) {
    Put16(out, pair.left);
    Put16(out, pair.right);
    Put16(out, static_cast<uint16_t>(pair.value));
  }
}

struct KernTable {
  uint16_t coverage = 1;
  std::vector<Pair> pairs;
  int claimedPairs = -1;        // -1: the real count
  uint16_t subtables = 1;
  bool secondUsableSubtable = false;
  int64_t tableLengthDelta = 0;  // added to the directory's table length
};

// A font file: a table directory with a "glyf" placeholder and a "kern"
// table built from the description.
std::vector<uint8_t> MakeFont(const KernTable& table) {
  std::vector<uint8_t> kern;
  Put16(kern, 0);
  Put16(kern, table.subtables);
  if (table.subtables > 0) {
    const auto claimed = static_cast<uint16_t>(table.claimedPairs < 0 ? table.pairs.size()
                                                                     : table.claimedPairs);
    PutSubtable(kern, table.coverage, table.pairs, claimed);
    if (table.secondUsableSubtable) PutSubtable(kern, 1, {{1, 2, 100}}, 1);
  }
  std::vector<uint8_t> font;
  Put32(font, 0x00010000);
  Put16(font, 2);
  Put16(font, 0);
  Put16(font, 0);
  Put16(font, 0);
  const uint32_t kernOffset = 12 + 2 * 16 + 4;
  for (const char* tag : {"glyf", "kern"}) {
    font.insert(font.end(), tag, tag + 4);
    Put32(font, 0);
    const bool isKern = tag[0] == 'k';
    Put32(font, isKern ? kernOffset : 44);
    Put32(font, isKern ? static_cast<uint32_t>(kern.size() + table.tableLengthDelta) : 4);
  }
  Put32(font, 0);  // the "glyf" placeholder
  font.insert(font.end(), kern.begin(), kern.end());
  return font;
}

// Reads from an exactly sized heap copy, so that AddressSanitizer sees any
// read past the end.
std::map<uint32_t, float> Read(const std::vector<uint8_t>& font, float scale = 0.05f,
                               uint32_t fontStart = 0) {
  auto bytes = std::make_unique<uint8_t[]>(font.size());
  std::copy(font.begin(), font.end(), bytes.get());
  std::map<uint32_t, float> kerning;
  ReadKerningTable({bytes.get(), font.size(), fontStart}, kerning, scale);
  return kerning;
}

TEST(RKerning, ReadsThePairsOfAHorizontalFormat0Subtable) {
  KernTable table;
  table.pairs = {{36, 57, -80}, {36, 58, -50}, {40, 41, 30}};
  auto kerning = Read(MakeFont(table));
  ASSERT_EQ(kerning.size(), 3u);
  EXPECT_EQ(KerningKey(36, 57), (36u << 16) | 57u);
  EXPECT_EQ(kerning[KerningKey(36, 57)], -4.0f);
  EXPECT_EQ(kerning[KerningKey(36, 58)], -3.0f);  // -2.5 rounds away from zero
  EXPECT_EQ(kerning[KerningKey(40, 41)], 2.0f);   // 1.5
}

TEST(RKerning, ALaterPairWithTheSameKeyWins) {
  KernTable table;
  table.pairs = {{1, 2, 20}, {1, 2, 40}};
  EXPECT_EQ(Read(MakeFont(table), 1.0f)[KerningKey(1, 2)], 40.0f);
}

TEST(RKerning, OnlyTheFirstSubtableCountsAndOnlyWithCoverage1) {
  KernTable crossStream;
  crossStream.coverage = 3;
  crossStream.pairs = {{36, 57, -80}};
  crossStream.secondUsableSubtable = true;
  EXPECT_TRUE(Read(MakeFont(crossStream)).empty());

  KernTable none;
  none.subtables = 0;
  EXPECT_TRUE(Read(MakeFont(none)).empty());
}

TEST(RKerning, AFontWithoutKernTableOrDataGivesNothing) {
  KernTable table;
  table.pairs = {{36, 57, -80}};
  std::vector<uint8_t> font = MakeFont(table);
  font[12 + 16] = 'x';  // the directory no longer lists a "kern" table
  EXPECT_TRUE(Read(font).empty());

  std::map<uint32_t, float> kerning;
  ReadKerningTable({nullptr, 100, 0}, kerning, 1.0f);
  EXPECT_TRUE(kerning.empty());
}

TEST(RKerning, ShortOrDamagedTablesGiveNoKerning) {
  KernTable base;
  base.pairs = {{36, 57, -80}, {36, 58, -50}};

  KernTable countTooLarge = base;
  countTooLarge.claimedPairs = 5000;
  EXPECT_TRUE(Read(MakeFont(countTooLarge)).empty());

  KernTable lengthPastEnd = base;
  lengthPastEnd.tableLengthDelta = 1000;
  EXPECT_TRUE(Read(MakeFont(lengthPastEnd)).empty());

  KernTable lengthTooShortForPairs = base;
  lengthTooShortForPairs.tableLengthDelta = -7;
  EXPECT_TRUE(Read(MakeFont(lengthTooShortForPairs)).empty());

  // The file cut inside the pair list, the table directory, the header.
  const std::vector<uint8_t> whole = MakeFont(base);
  for (size_t size : {whole.size() - 1, size_t{40}, size_t{13}, size_t{3}, size_t{0}}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(Read({whole.begin(), whole.begin() + static_cast<int64_t>(size)}).empty());
  }

  std::vector<uint8_t> manyTables = whole;
  manyTables[4] = 0xff;  // 65280 directory records that the file does not hold
  EXPECT_TRUE(Read(manyTables).empty());

  EXPECT_TRUE(Read(whole, 0.05f, static_cast<uint32_t>(whole.size() - 4)).empty());
}

TEST(RKerning, AFaceInsideACollectionIsFoundFromItsStart) {
  KernTable table;
  table.pairs = {{3, 4, 10}};
  std::vector<uint8_t> face = MakeFont(table);
  // Shift the face by 16 bytes and move its table offsets along.
  std::vector<uint8_t> font(16, 0);
  font.insert(font.end(), face.begin(), face.end());
  for (int record = 0; record < 2; ++record) {
    uint8_t* offset = font.data() + 16 + 12 + 16 * record + 8;
    offset[3] = static_cast<uint8_t>(offset[3] + 16);
  }
  EXPECT_EQ(Read(font, 1.0f, 16)[KerningKey(3, 4)], 10.0f);
}

}  // namespace
