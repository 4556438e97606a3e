/*
 * Makes 7z archives for tests in two ways. The two writers hand their entries to libarchive and
 * report trouble through gtest; an ASSERT returns only from the function it stands in, so the
 * calling test runs on after one fails. The other way needs no library: PutLe and Number encode
 * single fields, HandMadeArchive strings them into a header, and SignatureHeader adds the
 * checksums and joins all the parts into one string that the caller has to store.
 */
#include "support/ArchiveFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

namespace ArchiveFixtures {

namespace {
void WriteEntries(const std::string& path, const std::vector<RawEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_set_format_option(a, "7zip", "compression", "store");  // fast under sanitizers
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const RawEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    // EXPECT rather than ASSERT: the loop goes on, so the entry is still freed and the archive
    // still closed.
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
    if (!e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}
}  // namespace

void WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries) {
  // The header writes this value as a bare number and does not include archive_entry.h; the build
  // stops here if the two ever differ.
  static_assert(AE_IFREG == 0100000, "RawEntry's default type is a regular file");
  WriteEntries(path, entries);
}

void WriteCompressedArchive(const std::string& path, const std::vector<RunEntry>& entries) {
  // Upper bound of one write, unless a single copy is longer. A text of 3 bytes gives 349525
  // copies, 1048575 bytes; one of 2 MiB gives 0 copies, which max raises to 1.
  constexpr size_t kPiece = 1 << 20;
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  // The quickest compression of the format, for files of gigabytes.
  archive_write_set_format_option(a, "7zip", "compression", "deflate");
  archive_write_set_format_option(a, "7zip", "compression-level", "1");
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  std::string piece;
  for (const RunEntry& e : entries) {
    uint64_t size = 0;
    // The size goes into the entry before any data is written, so the runs are added up first.
    for (const Run& run : e.runs) size += run.text.size() * run.times;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
    archive_entry_free(entry);
    uint64_t written = 0;
    for (const Run& run : e.runs) {
      // An empty text adds no bytes, and its size would be a division by zero below.
      if (run.text.empty()) continue;
      // Whole copies of the text a piece, so that a piece ends where a copy
      // does; the piece is made once for the run.
      const uint64_t perPiece = std::max<uint64_t>(1, kPiece / run.text.size());
      piece.clear();
      // A run shorter than a piece builds only the copies it has.
      for (uint64_t i = 0; i < std::min(run.times, perPiece); ++i) piece += run.text;
      for (uint64_t left = run.times; left > 0;) {
        // With 10 copies and 4 a piece, the rounds write 4, 4 and 2; the last one writes just the
        // front of the piece.
        const uint64_t copies = std::min(left, perPiece);
        const size_t bytes = copies * run.text.size();
        ASSERT_EQ(archive_write_data(a, piece.data(), bytes), static_cast<la_ssize_t>(bytes));
        written += bytes;
        left -= copies;
      }
    }
    EXPECT_EQ(written, size) << e.name;
  }
  EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

std::string SevenZipProgram() {
  for (const char* candidate : {"/usr/bin/7z", "/usr/bin/7zz", "/usr/bin/7za"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // 0u - 1u is all ones and 0u - 0u is zero, so the polynomial is mixed in only when the bit
    // shifted out was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends the lowest `bytes` bytes, lowest first: 0x1234 in 2 bytes gives 34 12. Higher bytes are
// dropped, 0 bytes append nothing, and more than 8 would shift past the width of the value.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The leading one bits of the first byte count the bytes that follow, and its remaining bits hold
// the top of the value. 300 needs one extra byte: 0x80 | (300 >> 8) is 81, then the low byte 2C.
std::string Number(uint64_t value) {
  for (int extra = 0; extra < 8; ++extra) {
    if (value < (uint64_t{1} << (7 * (extra + 1)))) {
      std::string out(1,
                      static_cast<char>(((0xFF00u >> extra) & 0xFFu) | (value >> (8 * extra))));
      PutLe(out, value, extra);
      return out;
    }
  }
  // Values from 2^56 on: the first byte is all ones and the value takes eight full bytes.
  std::string out(1, '\xFF');
  PutLe(out, value, 8);
  return out;
}

std::string SignatureHeader(const std::string& data, const std::string& header) {
  std::string start;
  PutLe(start, data.size(), 8);
  PutLe(start, header.size(), 8);
  PutLe(start, Crc32(header), 4);
  // The explicit length keeps the zero byte inside the literal, where a plain C string would end.
  std::string out("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  PutLe(out, Crc32(start), 4);
  return out + start + data + header;
}

std::string HandMadeArchive(const std::string& name, const std::string& data, uint64_t declared) {
  std::string h = "\x01\x04\x06";
  h += Number(0) + Number(1) + "\x09" + Number(data.size()) + std::string(1, '\0');
  h += "\x07\x0B" + Number(1) + std::string(1, '\0') + Number(1) + std::string("\x01\x00", 2);
  // The one place where `declared` is used; the size written further up is the real one of `data`.
  h += "\x0C" + Number(declared) + std::string(1, '\0');
  h += "\x08" + std::string(1, '\0');  // sub-streams: one, no CRC (libarchive wants the block)
  h += std::string(1, '\0');            // end of the streams
  std::string names(1, '\0');
  // Each character becomes two bytes, low byte first, which is right for ASCII names only. The
  // braces make a string of two characters; "ab" gives 1 + 4 + 2 = 7 bytes in all.
  for (char c : name) names += std::string{c, '\0'};
  names += std::string(2, '\0');
  h += "\x05" + Number(1) + "\x11" + Number(names.size()) + names + std::string(2, '\0');
  // The checksums are taken over the finished header, so a false `declared` does not show up as a
  // checksum error.
  return SignatureHeader(data, h);
}

}  // namespace ArchiveFixtures
