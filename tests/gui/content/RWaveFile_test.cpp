// The WAV reader over generated files: chunk layouts it must read, and
// headers from hostile maps it must refuse or clip (the suite runs under
// AddressSanitizer, so an overrun or a walk off the file shows there).
#include "gui/content/RWaveFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"
#include "tests/gui/content/WaveFixtures.h"

namespace {

using namespace WaveFixtures;

// Fills the 22 bytes that the extensible row announces with U16(22), so that row expects a record
// of 18 + 22 = 40 bytes.
std::string Extra22() { return Samples(22, 7); }

// Declares 0xFFFFFFF0 sample bytes in a file of 100 bytes.
std::string HugeDataIn100Bytes() {
  // The header, form type and fmt chunk take 4 + 4 + 4 + 8 + 16 = 36 bytes. The data header takes
  // 8 more, which leaves 100 - 36 - 8 = 56 sample bytes starting at offset 44, where the table
  // cuts the expected samples.
  std::string file = Riff({PcmFmt()}, "WAVE", 0xFFFFFFFFu);
  file += "data" + U32(0xFFFFFFF0u) + Samples(100 - file.size() - 8, 3);
  return file;
}

// "LIST" of size 0xFFFFFFFF: in 32 bits, size plus pad is 0, which would
// land the walk inside the chunk's own body, on a "data" header put there.
std::string WrappingChunkSize() {
  // The inner "data" chunk is complete, with 4 bytes declared and present. A walk that wrapped
  // would therefore open the file, and the expected kFail tells the two apart.
  return Riff({PcmFmt(),
               {"LIST", "data" + U32(4) + Samples(4, 1), 0xFFFFFFFFu}});
}

// One row of the table. The defaults describe plain PCM: tag 1 and an 18-byte record without extra
// bytes, even though the fmt chunk in the file has only 16.
struct Case {
  const char* name;
  std::optional<std::string> file;  // none: no file at all
  int32_t open;
  std::string samples;  // when it opens
  uint16_t tag = 1;
  size_t recordSize = 18;
  std::string extra = {};
};

const std::vector<Case>& Cases() {
  // Each zero row clears a single field of an otherwise valid header, so a refusal points at that
  // field. The row with 60 extra bytes has an 18-byte fmt body but 8 + 64 = 72 bytes after it, so
  // the refusal has to come from the chunk's bound and not from the end of the file.
  static const std::vector<Case> cases = {
      {"pcm, LIST (odd, padded) and fact before data",
       Riff({PcmFmt(), {"LIST", "INFOx"}, {"fact", U32(3)}, {"data", Samples(12, 1)}}),
       RWaveFile::kOk, Samples(12, 1)},
      {"data before fmt", Riff({{"data", Samples(9, 2)}, PcmFmt()}), RWaveFile::kOk,
       Samples(9, 2)},
      {"extensible, extra size 22",
       Riff({{"fmt ", FmtBody({.tag = 0xFFFE}) + U16(22) + Extra22()},
             {"data", Samples(8, 4)}}),
       RWaveFile::kOk, Samples(8, 4), 0xFFFE, 40, Extra22()},
      {"declared 0xFFFFFFF0 data in 100 bytes", HugeDataIn100Bytes(), RWaveFile::kOk,
       HugeDataIn100Bytes().substr(44)},
      {"fmt of 14 bytes", Riff({{"fmt ", FmtBody({}).substr(0, 14)}, {"data", Samples(4, 0)}}),
       RWaveFile::kFail, ""},
      {"form type not WAVE", Riff({PcmFmt(), {"data", Samples(4, 0)}}, "AVI "),
       RWaveFile::kFail, ""},
      {"no data chunk", Riff({PcmFmt(), {"LIST", "INFO"}}), RWaveFile::kFail, ""},
      {"zero channels", Riff({PcmFmt({.channels = 0}), {"data", Samples(4, 0)}}),
       RWaveFile::kFail, ""},
      {"zero sample rate", Riff({PcmFmt({.rate = 0}), {"data", Samples(4, 0)}}),
       RWaveFile::kFail, ""},
      {"zero byte rate", Riff({PcmFmt({.byteRate = 0}), {"data", Samples(4, 0)}}),
       RWaveFile::kFail, ""},
      {"zero block align", Riff({PcmFmt({.blockAlign = 0}), {"data", Samples(4, 0)}}),
       RWaveFile::kFail, ""},
      {"chunk size that wraps", WrappingChunkSize(), RWaveFile::kFail, ""},
      {"extra bytes beyond fmt",
       Riff({{"fmt ", FmtBody({.tag = 3}) + U16(60)}, {"data", Samples(64, 5)}}),
       RWaveFile::kFail, ""},
      {"non-PCM fmt of 16 bytes", Riff({{"fmt ", FmtBody({.tag = 3})}, {"data", Samples(4, 0)}}),
       RWaveFile::kFail, ""},
      {"missing file", std::nullopt, RWaveFile::kFail, ""},
  };
  return cases;
}

std::u16string Wide(const std::string& s) { return RStringUtils::ToUTF16(s); }

TEST(RWaveFile, OpensReadsOrRefusesEachFixture) {
  const std::string folder = TestEnv::MakeTempDir("wave");
  int index = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A separate name per row keeps the missing-file row from finding a file that an earlier row
    // wrote.
    const std::string path = folder + "/case" + std::to_string(index++) + ".wav";
    if (c.file) {
      ASSERT_TRUE(TestEnv::WriteBytes(path, *c.file));
    }
    RWaveFile wave;
    ASSERT_EQ(wave.Open(Wide(path)), c.open);
    // The 100 spare bytes make the request larger than the sound and keep buffer[read] a valid
    // index. The 0xAA fill makes a write past the samples visible.
    std::vector<uint8_t> buffer(c.samples.size() + 100, 0xAA);
    // No row has 99 samples, so a Read that leaves the count unset fails the comparison below.
    uint32_t read = 99;
    if (c.open != RWaveFile::kOk) {
      // This holds even when the fmt chunk was good, as in the row without a data chunk: a failed
      // open exposes no partial result.
      EXPECT_EQ(wave.GetFormat(), nullptr);
      EXPECT_EQ(wave.GetSize(), 0u);
      EXPECT_EQ(wave.Read(buffer.data(), 16, &read), RWaveFile::kNotInitialized);
      continue;
    }
    const RWaveFile::Format* format = wave.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, c.tag);
    EXPECT_EQ(format->RecordSize(), c.recordSize);
    EXPECT_EQ(std::string(format->extra.begin(), format->extra.end()), c.extra);
    // For the oversized declaration this is the clipped 56, not 0xFFFFFFF0.
    EXPECT_EQ(wave.GetSize(), c.samples.size());
    // More than the rest gives the rest; then the end: 0 bytes, success.
    ASSERT_EQ(wave.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &read),
              RWaveFile::kOk);
    // Has to stop the test on a mismatch, because read is used as an offset into the buffer next.
    ASSERT_EQ(read, c.samples.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + read), c.samples);
    // In the row with 9 sample bytes, the pad byte follows them in the file and must not be copied
    // here.
    EXPECT_EQ(buffer[read], 0xAA);
    EXPECT_EQ(wave.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &read),
              RWaveFile::kOk);
    EXPECT_EQ(read, 0u);
  }
}

TEST(RWaveFile, ReadsInPiecesRewindsAndClosesOnAFailedOpen) {
  const std::string folder = TestEnv::MakeTempDir("wave");
  const std::string samples = Samples(1000, 9);
  const std::string path = folder + "/long.wav";
  ASSERT_TRUE(TestEnv::WriteBytes(path, Riff({PcmFmt(), {"data", samples}})));
  RWaveFile wave;
  ASSERT_EQ(wave.Open(Wide(path)), RWaveFile::kOk);
  // 333 does not divide 1000, so the full pass below returns 333, 333, 333, 1 and then 0 bytes.
  uint8_t piece[333];
  uint32_t read = 0;
  // Both refused calls come before the first real read, and the pieces compared below must still
  // begin at sample 0.
  EXPECT_EQ(wave.Read(nullptr, 4, &read), RWaveFile::kInvalidArg);
  EXPECT_EQ(wave.Read(piece, 4, nullptr), RWaveFile::kInvalidArg);
  std::string got;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(wave.Read(piece, sizeof piece, &read), RWaveFile::kOk);
    got.append(piece, piece + read);
  }
  EXPECT_EQ(got, samples.substr(0, 666));
  // Rewinds from offset 666, in the middle of the data, so the next pass must deliver all 1000
  // bytes again.
  ASSERT_EQ(wave.ResetFile(), RWaveFile::kOk);
  got.clear();
  // The end is reported as kOk with a count of 0, so the loop tests the count after the read.
  do {
    ASSERT_EQ(wave.Read(piece, sizeof piece, &read), RWaveFile::kOk);
    got.append(piece, piece + read);
  } while (read > 0);
  EXPECT_EQ(got, samples);

  // A failed open of another name leaves nothing of the first.
  EXPECT_EQ(wave.Open(Wide(folder + "/absent.wav")), RWaveFile::kFail);
  EXPECT_EQ(wave.GetFormat(), nullptr);
  EXPECT_EQ(wave.GetSize(), 0u);
  EXPECT_EQ(wave.ResetFile(), RWaveFile::kNotInitialized);
}

// Puts test entries in the embedded asset table while it lives.
class ScopedAssets {
 public:
  // Copies the current table first, then installs the saved and the added entries together. The
  // added names and data are passed on as pointers, so the caller keeps them alive.
  explicit ScopedAssets(const std::vector<RAssetRegistry::Entry>& added) {
    for (const auto& [name, fileName] : RAssetRegistry::GetFileNames()) {
      Saved saved{name, fileName, RAssetRegistry::GetResourceId(name), nullptr, 0};
      RAssetRegistry::FindResource(saved.id, saved.data, saved.size);
      m_saved.push_back(saved);
    }
    std::vector<RAssetRegistry::Entry> entries = Entries();
    entries.insert(entries.end(), added.begin(), added.end());
    RAssetRegistry::Install(entries.data(), entries.size());
  }
  // Installs the saved entries alone, which leaves the added ones out.
  ~ScopedAssets() {
    const std::vector<RAssetRegistry::Entry> entries = Entries();
    RAssetRegistry::Install(entries.data(), entries.size());
  }

 private:
  // Owns copies of the strings, while data still points at the bytes the registry gave out.
  struct Saved {
    std::u16string name, fileName;
    int32_t id;
    const uint8_t* data;
    uint64_t size;
  };
  std::vector<RAssetRegistry::Entry> Entries() const {
    std::vector<RAssetRegistry::Entry> entries;
    for (const Saved& s : m_saved) {
      // The entries borrow string pointers from m_saved, so they hold only while it does not
      // change. The constructor calls this after its loop has filled it.
      entries.push_back({s.id, s.name.c_str(), s.fileName.c_str(), s.data, s.size});
    }
    return entries;
  }
  std::vector<Saved> m_saved;
};

TEST(RWaveFile, NameThatIsNoFileOpensFromTheEmbeddedSound) {
  const std::string wave = Riff({PcmFmt(), {"data", Samples(20, 6)}});
  // Only the channel count changes; block align stays 4 and byte rate 176400, and the open is
  // still expected to succeed.
  const std::string wav = Riff({PcmFmt({.channels = 1}), {"data", Samples(10, 8)}});
  const auto* waveBytes = reinterpret_cast<const uint8_t*>(wave.data());
  const auto* wavBytes = reinterpret_cast<const uint8_t*>(wav.data());
  // Declared after both byte strings, so it is destroyed before them and the table never outlives
  // the data it points to. One entry sits under WAVE/ and one under WAV/, while the rows ask for
  // bare file names.
  ScopedAssets assets({{990001, u"WAVE/TestChimeA", u"WAVE/TestChimeA.wav", waveBytes, wave.size()},
                       {990002, u"WAV/TestChimeB", u"WAV/TestChimeB.wav", wavBytes, wav.size()}});
  struct Row {
    const char16_t* name;
    int32_t open;
    std::string samples;
  };
  const Row rows[] = {{u"TestChimeA.wav", RWaveFile::kOk, Samples(20, 6)},
                      {u"TestChimeB.wav", RWaveFile::kOk, Samples(10, 8)},
                      {u"TestChimeC.wav", RWaveFile::kFail, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(RStringUtils::ToUTF8(row.name));
    RWaveFile reader;
    ASSERT_EQ(reader.Open(row.name), row.open);
    EXPECT_EQ(reader.GetSize(), row.samples.size());
    std::vector<uint8_t> buffer(64);
    uint32_t read = 0;
    // Placed after the size check, so the refused name is also held to a size of 0.
    if (row.open != RWaveFile::kOk) continue;
    ASSERT_EQ(reader.Read(buffer.data(), 64, &read), RWaveFile::kOk);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + read), row.samples);
  }
}

}  // namespace
