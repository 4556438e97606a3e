// The payloads inside the built setup programs, read from their files: the
// section that tools/setuppack fills holds the build's program, uninstaller
// and icons, byte for byte.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/PlatformFiles.h"
#include "setup/SetupHome.h"
#include "setup/installer/SetupPayloadTable.h"

namespace {

// The named section of an ELF file: its offset and size, false when absent.
bool FindSection(const uint8_t* file, uint64_t size, const char* name, uint64_t& offset,
                 uint64_t& length) {
  if (size < sizeof(Elf64_Ehdr) || std::memcmp(file, ELFMAG, SELFMAG) != 0) return false;
  Elf64_Ehdr header;
  // The headers are copied out rather than cast in place, so an offset that is not aligned for the
  // struct does no harm.
  std::memcpy(&header, file, sizeof header);
  // section() below checks nothing itself and relies on this test. A file with no sections also
  // ends here, as any e_shstrndx is then at least e_shnum.
  if (header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > size ||
      header.e_shstrndx >= header.e_shnum) {
    return false;
  }
  const auto section = [&](unsigned index) {
    Elf64_Shdr s;
    std::memcpy(&s, file + header.e_shoff + index * sizeof(Elf64_Shdr), sizeof s);
    return s;
  };
  // This section holds the names as zero-ended strings, and sh_name is an offset into it, not into
  // the file.
  const Elf64_Shdr names = section(header.e_shstrndx);
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr s = section(i);
    if (names.sh_offset + s.sh_name >= size) continue;
    if (std::strcmp(reinterpret_cast<const char*>(file + names.sh_offset + s.sh_name), name) == 0 &&
        s.sh_offset + s.sh_size <= size) {
      offset = s.sh_offset;
      length = s.sh_size;
      return true;
    }
  }
  return false;
}

// A PNG's width and height from its header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  // The signature takes 8 bytes and the first chunk's length 4, so its type is at 12, the width at
  // 16 and the height at 20. {0, 0} fails the size comparison below.
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  // The numbers are big-endian: 00 00 01 00 gives 256. Without the uint8_t cast a byte above 0x7F
  // could widen with its sign and spoil the upper bits.
  const auto word = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST(SetupPacking, TheSetupProgramsCarryTheBuildsFilesByteForByte) {
  const struct {
    std::string setup, program;
  } programs[] = {
      {SetupTest::RealSetup(), SetupTest::RealProgram()},
      {SetupTest::SetupWithStub(), SetupTest::StubProgram()},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.setup);
    uint64_t size = 0;
    // The payloads point into this buffer, so it must outlive the table.
    const std::unique_ptr<uint8_t[]> file = Platform::ReadFileBuffer(program.setup, size);
    ASSERT_TRUE(file);
    uint64_t offset = 0, length = 0;
    ASSERT_TRUE(FindSection(file.get(), size, "tarlen_payloads", offset, length));
    const SetupPayloadTable table = SetupPayloadTable::Read(file.get() + offset, length);

    const struct {
      uint64_t id;
      const char* name;
      std::string source;
    } expected[] = {
        {SetupPayloadTable::kProgram, "tarlen", program.program},
        {SetupPayloadTable::kUninstaller, "uninstall", SetupTest::BuiltUninstaller()},
        {SetupPayloadTable::kProgramIcon, "tarlen.png", SetupTest::ProgramIcon()},
        {SetupPayloadTable::kDocumentIcon, "nodl.png", SetupTest::DocumentIcon()},
    };
    // This must stop the test on a mismatch, since the loop indexes both lists together. It also
    // fixes the order of the payloads.
    ASSERT_EQ(table.Payloads().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      const SetupPayloadTable::Payload& payload = table.Payloads()[i];
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(payload.id, expected[i].id);
      EXPECT_EQ(payload.name, expected[i].name);
      std::string source;
      ASSERT_TRUE(Platform::ReadWholeFile(expected[i].source, source));
      // The sizes must agree first, as memcmp reads source.size() bytes from the payload.
      ASSERT_EQ(payload.size, source.size());
      EXPECT_EQ(std::memcmp(payload.bytes, source.data(), source.size()), 0);
    }
  }
  for (const std::string& icon : {SetupTest::ProgramIcon(), SetupTest::DocumentIcon()}) {
    EXPECT_EQ(PngSize(SetupTest::Read(icon)), (std::pair<uint32_t, uint32_t>{256, 256})) << icon;
  }
}

// A block without its mark, or with entries past its end, gives nothing
// that points outside it.
TEST(SetupPacking, ADamagedBlockGivesNoPayloadOutsideIt) {
  // A head of 32 bytes, one entry of 64 and 16 bytes of data, 112 in all, so the data starts at
  // 96.
  std::vector<uint8_t> block(32 + 64 + 16, 0);
  std::memcpy(block.data(), "TarlenPayloads01", 16);
  block[16] = 2;  // two entries announced, one present
  // The entry's id is at 32, its offset at 40, its size at 48 and its name at 56. Each number fits
  // its lowest byte.
  block[32] = 100;
  block[40] = 96;  // offset
  block[48] = 16;  // size
  std::memcpy(block.data() + 56, "tarlen", 6);
  const SetupPayloadTable whole = SetupPayloadTable::Read(block.data(), block.size());
  // The second entry would run from 96 to 160, past the 112 bytes, so only the first is listed.
  ASSERT_EQ(whole.Payloads().size(), 1u);
  EXPECT_EQ(whole.Find(100)->bytes, block.data() + 96);
  EXPECT_EQ(whole.Find(200), nullptr);
  // With 111 bytes the payload's end, 96 + 16 = 112, lies outside, so the entry is dropped.
  EXPECT_TRUE(SetupPayloadTable::Read(block.data(), block.size() - 1).Payloads().empty());
  block[0] = 'X';
  EXPECT_TRUE(SetupPayloadTable::Read(block.data(), block.size()).Payloads().empty());
}

}  // namespace
