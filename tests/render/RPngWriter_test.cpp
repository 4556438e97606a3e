/*
 * Checks the PNG encoder and its deflate stage from the outside: encoded bytes are handed to zlib
 * or to an image decoder, and what comes back must equal the input. Helpers above the tests take
 * the result apart, inflating the stream, reading the type of each deflate block and picking the
 * filter byte from each row. They rely on fixed offsets: the IHDR chunk ends at byte 33 and one
 * IDAT chunk follows directly. Inputs come from seeded generators, so a failing case repeats. The
 * later tests cover files, memory output, job progress and cancelling.
 */
#include "render/RPngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>

#include "foundation/RStringUtils.h"
#include "render/ImageTestUtil.h"
#include "render/RImageOutput.h"
#include "support/TestEnv.h"

namespace {

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  // PNG stores its lengths with the high byte first. The casts come before the shifts so that a
  // byte of 128 or more moved up by 24 bits does not land in the sign bit of an int.
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
         b[at + 3];
}

// Inflates a zlib stream with the reference library; false when it is invalid.
bool Inflate(const std::vector<uint8_t>& zlib, size_t expectedSize, std::vector<uint8_t>& out) {
  // The spare byte reveals a stream that is longer than expected: it yields a bigger size or an
  // error instead of a cut-off match. It also keeps the buffer non-empty when the expected size is
  // 0.
  out.assign(expectedSize + 1, 0);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, zlib.data(), zlib.size()) != Z_OK) return false;
  out.resize(size);
  return true;
}

// Inflates with the reference library and notes the type of every deflate
// block on the way (0 stored, 1 fixed codes, 2 dynamic codes); false when the
// stream is invalid.
bool InflateBlocks(const std::vector<uint8_t>& zlib, size_t expectedSize,
                   std::vector<uint8_t>& out, std::vector<int>& types) {
  out.assign(expectedSize + 1, 0);
  types.clear();
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return false;
  s.next_in = const_cast<Bytef*>(zlib.data());
  s.avail_in = static_cast<uInt>(zlib.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  int result;
  // Z_BLOCK makes inflate return at block boundaries, first right after the zlib header. Damaged
  // or truncated input ends the loop with another code than Z_STREAM_END, so the function still
  // frees the state and then reports false.
  while ((result = inflate(&s, Z_BLOCK)) == Z_OK) {
    // Stopped before a block header (128; 64 once the last block has begun),
    // which starts data_type & 7 bits before the next unread byte.
    if ((s.data_type & 192) != 128) continue;
    // Worked through for empty input: after the 2-byte zlib header total_in is 2 with no bits left
    // over, so bit is 16 and at is 2.
    const uint64_t bit = 8 * s.total_in - (s.data_type & 7);
    const size_t at = bit / 8;
    // The header has 3 bits and may straddle two bytes, hence the second byte when there is one.
    // The extra shift by one drops the last-block flag. The byte 0x03 of an empty fixed block is
    // binary 011: flag 1, then type 01.
    const uint32_t word = zlib[at] | (at + 1 < zlib.size() ? zlib[at + 1] << 8 : 0);
    types.push_back(static_cast<int>((word >> (bit % 8)) >> 1) & 3);
  }
  out.resize(s.total_out);
  inflateEnd(&s);
  return result == Z_STREAM_END;
}

// Random bytes drawn from a narrow, peaked distribution around 0 (wrapping
// to 248-255), like filtered photo rows.
std::vector<uint8_t> Residuals(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(n);
  // Counting the ones in 16 random bits gives 0 to 16, mostly near 8, so the values run from -8 to
  // 8 and small ones dominate. Few matches but uneven counts are what dynamic codes gain from.
  for (auto& b : bytes) b = static_cast<uint8_t>(__builtin_popcount(rng() & 0xFFFF) - 8);
  return bytes;
}

// Words from a small vocabulary: text whose letters and repeats dominate.
std::vector<uint8_t> TextLike(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the ", "map ", "of ", "branch ", "node, ", "colour ",
                                       "and ", "link. ", "Tarlen ", "idea ", "to ", "a "};
  std::mt19937 rng(seed);
  std::vector<uint8_t> text;
  while (text.size() < n) {
    const char* word = kWords[rng() % std::size(kWords)];
    text.insert(text.end(), word, word + std::strlen(word));
  }
  // The last word may run past n, so it is cut to give exactly n bytes.
  text.resize(n);
  return text;
}

// The filter-type bytes of an encoded PNG's rows.
std::vector<uint8_t> FilterTypes(const std::vector<uint8_t>& png, size_t rowBytes, int height) {
  // The signature takes 8 bytes and IHDR 25, so the IDAT length is at 33, its type at 37 and its
  // data at 41.
  const uint32_t idatLength = BigEndian32(png, 33);
  std::vector<uint8_t> zlib(png.begin() + 41, png.begin() + 41 + idatLength);
  std::vector<uint8_t> raw, types;
  if (!Inflate(zlib, (rowBytes + 1) * height, raw)) return types;
  // Each row is stored as one filter byte and then rowBytes of data. For rows of 8 bytes the
  // filter bytes are at 0, 9, 18 and so on. A stream that does not inflate gives an empty list,
  // which fails the callers' comparisons.
  for (int j = 0; j < height; ++j) types.push_back(raw[j * (rowBytes + 1)]);
  return types;
}

}  // namespace

TEST(RPngWriter, DeflateRoundTripsThroughZlib) {
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {7}, {7, 7}, {1, 2, 3}, {1, 1, 1, 1}, std::vector<uint8_t>(1000, 0xAA),
      ImageTest::NoiseBytes(5000, 3)};
  // Repeats at the edge of the window: distances 32767 and 32768 bytes.
  auto far = ImageTest::NoiseBytes(70000, 9);
  // 32768 is the longest distance deflate can express, so a match finder that is off by one at the
  // window's edge would produce a wrong or invalid stream here. The two copied ranges do not
  // overlap.
  std::copy(far.begin(), far.begin() + 300, far.begin() + 32767);
  std::copy(far.begin() + 1000, far.begin() + 1300, far.begin() + 1000 + 32768);
  inputs.push_back(far);
  std::vector<uint8_t> text;
  // A pattern of period 5 whose letters all move up by one every 300 bytes, so long overlapping
  // matches keep ending and starting anew.
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<uint8_t>("abcab"[i % 5] + i / 300));
  inputs.push_back(text);
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    std::vector<uint8_t> zlib, back;
    ASSERT_TRUE(DeflateCompress(input.data(), input.size(), zlib, 8));
    // Two header bytes and the four of the Adler-32 checksum are there even for empty input.
    ASSERT_GE(zlib.size(), 6u);
    // 0x78 names deflate with a 32 KiB window. The second byte makes the pair, read as one number,
    // a multiple of 31: 0x785E is 30814, or 31 times 994.
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ(zlib[1], 0x5E);
    std::vector<int> types;
    ASSERT_TRUE(InflateBlocks(zlib, input.size(), back, types));
    EXPECT_EQ(back, input);
    EXPECT_FALSE(types.empty());
  }
}

TEST(RPngWriter, DeflateChoosesTheSmallestBlockType) {
  // Byte runs of random lengths, and bytes whose counts follow the Fibonacci
  // numbers: their best code would need 16 bits, more than deflate allows.
  std::mt19937 rng(11);
  std::vector<uint8_t> runs;
  while (runs.size() < 300000) {
    const size_t length = 100 + rng() % 5000;
    runs.insert(runs.end(), length, static_cast<uint8_t>(rng() % 4 * 60));
  }
  std::vector<uint8_t> fibonacci;
  // The step turns (a, b) into (b, a + b): a runs 1, 1, 2, 3, 5 up to 196418 for the last of 27
  // values. The values 3 to 237 are all different.
  for (uint32_t k = 0, a = 1, b = 1; k < 27; ++k, b += a, a = b - a)
    fibonacci.insert(fibonacci.end(), a, static_cast<uint8_t>(9 * k + 3));
  // Shuffling breaks up the runs, so that the byte counts decide the coding and not long matches.
  std::shuffle(fibonacci.begin(), fibonacci.end(), std::mt19937(2));
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    std::vector<int> types;  // expected block types; empty: any
    size_t minBlocks;
  };
  // One byte costs 18 bits with fixed codes (3 for the header, 8 for the literal, 7 for the end
  // mark), far less than the 4 length bytes a stored block needs. A stored block holds at most
  // 65535 bytes, so 200000 bytes of noise need at least 4.
  const std::vector<Case> cases = {
      {"empty", {}, {1}, 1},
      {"1 byte", {7}, {1}, 1},
      {"2 bytes", {7, 7}, {1}, 1},
      {"3 bytes", {1, 2, 3}, {1}, 1},
      {"4 bytes", {1, 1, 1, 1}, {1}, 1},
      {"noise", ImageTest::NoiseBytes(5000, 3), {0}, 1},
      {"long noise", ImageTest::NoiseBytes(200000, 5), {0}, 4},
      {"text", TextLike(20000, 1), {2}, 1},
      {"residuals", Residuals(300000, 2), {2}, 2},  // over 64 Ki symbols
      {"runs", runs, {}, 1},
      {"fibonacci", fibonacci, {2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> zlib, back;
    std::vector<int> types;
    ASSERT_TRUE(DeflateCompress(c.input.data(), c.input.size(), zlib, 8));
    ASSERT_TRUE(InflateBlocks(zlib, c.input.size(), back, types));
    EXPECT_EQ(back, c.input);
    EXPECT_GE(types.size(), c.minBlocks);
    if (!c.types.empty()) {
      // All blocks must have the one expected type, however many there are.
      EXPECT_EQ(types, std::vector<int>(types.size(), c.types[0]));
    }
  }
}

TEST(RPngWriter, DynamicCodesBeatFixedCodesOnSkewedData) {
  // The reference library limited to fixed codes is the yardstick.
  const auto input = Residuals(100000, 4);
  std::vector<uint8_t> zlib;
  ASSERT_TRUE(DeflateCompress(input.data(), input.size(), zlib, 8));
  z_stream s{};
  ASSERT_EQ(deflateInit2(&s, 6, Z_DEFLATED, 15, 8, Z_FIXED), Z_OK);
  // With deflateBound bytes of room, the single Z_FINISH call below can complete the stream.
  std::vector<uint8_t> fixed(deflateBound(&s, input.size()));
  s.next_in = const_cast<Bytef*>(input.data());
  s.avail_in = static_cast<uInt>(input.size());
  s.next_out = fixed.data();
  s.avail_out = static_cast<uInt>(fixed.size());
  ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  const size_t fixedSize = s.total_out;
  deflateEnd(&s);
  // In whole numbers, this asks for less than four fifths of the fixed size: against 100000 bytes,
  // under 80000.
  EXPECT_LT(zlib.size() * 5, fixedSize * 4) << zlib.size() << " vs " << fixedSize;
}

TEST(RPngWriter, ImagesDecodeExactly) {
  for (int comps = 1; comps <= 4; ++comps) {
    SCOPED_TRACE(comps);
    const int w = 37, h = 23;
    auto pixels = ImageTest::SmoothImage(w, h, comps);
    auto noise = ImageTest::NoiseBytes(pixels.size() / 3, comps);
    // With one component 283 bytes are replaced: 7 whole rows of 37 and 24 bytes of the eighth, so
    // one row mixes noise and smooth data.
    std::copy(noise.begin(), noise.end(), pixels.begin());  // some rows of noise
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePngToMemory(pixels.data(), 0, w, h, comps, png));
    auto decoded = ImageTest::Decode(ImageTest::AsString(png), comps);
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    EXPECT_EQ(decoded.pixels, pixels);
    // 57 is the signature (8), IHDR (25), the frame of IDAT (12) and IEND (12). The sum only fits
    // when there is a single IDAT and no other chunk.
    EXPECT_EQ(png.size(), BigEndian32(png, 33) + 57);
  }
}

TEST(RPngWriter, StrideSkipsRowPadding) {
  const int w = 5, h = 4, stride = 5 * 3 + 7;
  // The picture's own values reach at most 162, so a padding byte of 0xEE that slipped into a row
  // would show.
  std::vector<uint8_t> padded(stride * h, 0xEE), packed;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w * 3; ++i) {
      padded[j * stride + i] = static_cast<uint8_t>(j * 40 + i * 3);
      packed.push_back(static_cast<uint8_t>(j * 40 + i * 3));
    }
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePngToMemory(padded.data(), stride, w, h, 3, png));
  EXPECT_EQ(ImageTest::Decode(ImageTest::AsString(png), 3).pixels, packed);
  EXPECT_FALSE(EncodePngToMemory(padded.data(), 5, w, h, 3, png));  // shorter than a row
}

TEST(RPngWriter, OnePixelRgbaHasColourType6) {
  const std::vector<uint8_t> pixel = {10, 20, 30, 40};
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePngToMemory(pixel.data(), 0, 1, 1, 4, png));
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  // The IHDR data starts at 16 with width and height, 4 bytes each, then the bit depth at 24 and
  // the colour type at 25.
  EXPECT_EQ(png[25], 6);
  EXPECT_EQ(ImageTest::Decode(ImageTest::AsString(png), 4).pixels, pixel);
}

TEST(RPngWriter, FilterChoice) {
  // A first row of equal bytes favours Sub; zeros tie everywhere and keep None.
  // Second rows equal to the first favour Up.
  std::vector<uint8_t> png;
  const std::vector<uint8_t> grey(8 * 2, 100);
  ASSERT_TRUE(EncodePngToMemory(grey.data(), 0, 8, 2, 1, png));
  // In the first row Sub leaves 100 and seven zeros, while None and Up leave eight times 100, as
  // the row above counts as zeros. In the second row Up leaves only zeros. Paeth gives the same
  // bytes as the winner both times, so the lower filter number must win a tie.
  EXPECT_EQ(FilterTypes(png, 8, 2), (std::vector<uint8_t>{1, 2}));
  const std::vector<uint8_t> zeros(8 * 2, 0);
  ASSERT_TRUE(EncodePngToMemory(zeros.data(), 0, 8, 2, 1, png));
  EXPECT_EQ(FilterTypes(png, 8, 2), (std::vector<uint8_t>{0, 0}));
}

// The quick encoding: every row filtered up, the pixels exact, for every
// component count and with padded rows; bad input refused alike.
TEST(RPngWriter, QuickEncodingFiltersEveryRowUpAndDecodesExactly) {
  for (int comps = 1; comps <= 4; ++comps) {
    SCOPED_TRACE(comps);
    const int w = 37, h = 23, stride = w * comps + 5;
    auto pixels = ImageTest::SmoothImage(w, h, comps);
    auto noise = ImageTest::NoiseBytes(pixels.size() / 3, comps);
    std::copy(noise.begin(), noise.end(), pixels.begin());
    std::vector<uint8_t> padded(size_t(stride) * h, 0xEE);
    for (int j = 0; j < h; ++j)
      std::copy_n(pixels.begin() + j * w * comps, w * comps, padded.begin() + j * stride);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePngQuicklyToMemory(padded.data(), stride, w, h, comps, png));
    auto decoded = ImageTest::Decode(ImageTest::AsString(png), comps);
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    EXPECT_EQ(decoded.pixels, pixels);
    // The first row is marked Up as well; with zeros above it, its bytes are stored unchanged.
    EXPECT_EQ(FilterTypes(png, size_t(w) * comps, h), std::vector<uint8_t>(h, 2));
  }
  const std::vector<uint8_t> bytes(64, 1);
  std::vector<uint8_t> png;
  EXPECT_FALSE(EncodePngQuicklyToMemory(nullptr, 0, 2, 2, 3, png));
  EXPECT_FALSE(EncodePngQuicklyToMemory(bytes.data(), 0, 0, 2, 3, png));
  // A stride of 5 is shorter than the 6 bytes of a row of two RGB pixels.
  EXPECT_FALSE(EncodePngQuicklyToMemory(bytes.data(), 5, 2, 2, 3, png));
  EXPECT_FALSE(EncodePngQuicklyToMemory(bytes.data(), 0, 2, 2, 5, png));
  EXPECT_TRUE(png.empty());
  const std::string dir = TestEnv::MakeTempDir("png");
  ASSERT_EQ(WritePngFileQuickly(RStringUtils::ToUTF16(dir + "/q.png"), 8, 8, 1, bytes.data(), 0), 1);
  EXPECT_EQ(ImageTest::Decode(TestEnv::ReadBytes(dir + "/q.png"), 1).pixels, bytes);
  EXPECT_EQ(WritePngFileQuickly(u"/nonexistent-folder/q.png", 8, 8, 1, bytes.data(), 0), 0);
}

TEST(RPngWriter, RefusesBadInput) {
  const std::vector<uint8_t> pixels(64, 1);
  std::vector<uint8_t> png;
  EXPECT_FALSE(EncodePngToMemory(nullptr, 0, 2, 2, 3, png));
  EXPECT_FALSE(EncodePngToMemory(pixels.data(), 0, 0, 2, 3, png));
  EXPECT_FALSE(EncodePngToMemory(pixels.data(), 0, 2, -2, 3, png));
  EXPECT_FALSE(EncodePngToMemory(pixels.data(), 0, 2, 2, 5, png));
  EXPECT_TRUE(png.empty());
}

TEST(RPngWriter, WritesFilesAndReportsFailures) {
  const std::string dir = TestEnv::MakeTempDir("png");
  auto pixels = ImageTest::SmoothImage(20, 10, 3);
  ASSERT_EQ(WritePngFile(RStringUtils::ToUTF16(dir + "/a.png"), 20, 10, 3, pixels.data(), 0), 1);
  EXPECT_EQ(ImageTest::Decode(TestEnv::ReadBytes(dir + "/a.png"), 3).pixels, pixels);
  EXPECT_EQ(WritePngFile(u"/nonexistent-folder/a.png", 20, 10, 3, pixels.data(), 0), 0);
  // On Linux /dev/full opens normally but refuses writes for lack of space, so this failure comes
  // after the opening, unlike the one above.
  EXPECT_EQ(WritePngFile(u"/dev/full", 20, 10, 3, pixels.data(), 0), 0);
  RImageMemoryOutput memory;
  EXPECT_EQ(WritePngFile(memory, 20, 10, 3, pixels.data(), 0), 1);
  // The same pixels must give the same bytes whether they go to a file or to memory.
  EXPECT_EQ(ImageTest::AsString(memory.Bytes()), TestEnv::ReadBytes(dir + "/a.png"));
}

TEST(RPngWriter, JobProgressMessagesAndCancel) {
  const std::string dir = TestEnv::MakeTempDir("png");
  auto pixels = ImageTest::SmoothImage(20, 10, 3);
  RProcessInterface job;
  ASSERT_EQ(WritePngFile(RStringUtils::ToUTF16(dir + "/a.png"), 20, 10, 3, pixels.data(), 0,
                         job.GetKey()), 1);
  EXPECT_EQ(RProcessInterface::GetMessage(job.GetKey()), u"Writing image...");
  EXPECT_GE(RProcessInterface::GetProgress(job.GetKey()), 90);
  EXPECT_FALSE(RProcessInterface::IsIndeterminate(job.GetKey()));  // restored

  // A cancelled save writes no file at all.
  RProcessInterface cancelled;
  // The request is made before the save starts, so the outcome does not depend on timing.
  RProcessInterface::RequestCancel(cancelled.GetKey());
  EXPECT_EQ(WritePngFile(RStringUtils::ToUTF16(dir + "/b.png"), 20, 10, 3, pixels.data(), 0,
                         cancelled.GetKey()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/b.png"));
  std::vector<uint8_t> zlib;
  // The compressor itself also has to stop for a cancelled job and report it as failure.
  EXPECT_FALSE(DeflateCompress(pixels.data(), pixels.size(), zlib, 8, cancelled.GetKey()));
}
