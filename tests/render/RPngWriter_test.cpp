#include "render/RPngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "foundation/RStringUtils.h"
#include "render/ImageTestUtil.h"
#include "render/RImageOutput.h"
#include "support/TestEnv.h"

namespace {

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
         b[at + 3];
}

// Inflates a zlib stream with the reference library; false when it is invalid.
bool Inflate(const std::vector<uint8_t>& zlib, size_t expectedSize, std::vector<uint8_t>& out) {
  out.assign(expectedSize + 1, 0);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, zlib.data(), zlib.size()) != Z_OK) return false;
  out.resize(size);
  return true;
}

// The filter-type bytes of an encoded PNG's rows.
std::vector<uint8_t> FilterTypes(const std::vector<uint8_t>& png, size_t rowBytes, int height) {
  const uint32_t idatLength = BigEndian32(png, 33);
  std::vector<uint8_t> zlib(png.begin() + 41, png.begin() + 41 + idatLength);
  std::vector<uint8_t> raw, types;
  if (!Inflate(zlib, (rowBytes + 1) * height, raw)) return types;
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
  std::copy(far.begin(), far.begin() + 300, far.begin() + 32767);
  std::copy(far.begin() + 1000, far.begin() + 1300, far.begin() + 1000 + 32768);
  inputs.push_back(far);
  std::vector<uint8_t> text;
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<uint8_t>("abcab"[i % 5] + i / 300));
  inputs.push_back(text);
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    std::vector<uint8_t> zlib, back;
    ASSERT_TRUE(DeflateCompress(input.data(), input.size(), zlib, 8));
    ASSERT_GE(zlib.size(), 6u);
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ(zlib[1], 0x5E);
    EXPECT_EQ(zlib[2] & 7, 3);  // final block, fixed codes
    ASSERT_TRUE(Inflate(zlib, input.size(), back));
    EXPECT_EQ(back, input);
  }
}

TEST(RPngWriter, ImagesDecodeExactly) {
  for (int comps = 1; comps <= 4; ++comps) {
    SCOPED_TRACE(comps);
    const int w = 37, h = 23;
    auto pixels = ImageTest::SmoothImage(w, h, comps);
    auto noise = ImageTest::NoiseBytes(pixels.size() / 3, comps);
    std::copy(noise.begin(), noise.end(), pixels.begin());  // some rows of noise
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePngToMemory(pixels.data(), 0, w, h, comps, png));
    auto decoded = ImageTest::Decode(ImageTest::AsString(png), comps);
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    EXPECT_EQ(decoded.pixels, pixels);
    EXPECT_EQ(png.size(), BigEndian32(png, 33) + 57);
  }
}

TEST(RPngWriter, StrideSkipsRowPadding) {
  const int w = 5, h = 4, stride = 5 * 3 + 7;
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
  EXPECT_EQ(png[25], 6);
  EXPECT_EQ(ImageTest::Decode(ImageTest::AsString(png), 4).pixels, pixel);
}

TEST(RPngWriter, FilterChoice) {
  // A first row of equal bytes favours Sub; zeros tie everywhere and keep None.
  // Second rows equal to the first favour Up.
  std::vector<uint8_t> png;
  const std::vector<uint8_t> grey(8 * 2, 100);
  ASSERT_TRUE(EncodePngToMemory(grey.data(), 0, 8, 2, 1, png));
  EXPECT_EQ(FilterTypes(png, 8, 2), (std::vector<uint8_t>{1, 2}));
  const std::vector<uint8_t> zeros(8 * 2, 0);
  ASSERT_TRUE(EncodePngToMemory(zeros.data(), 0, 8, 2, 1, png));
  EXPECT_EQ(FilterTypes(png, 8, 2), (std::vector<uint8_t>{0, 0}));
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
  EXPECT_EQ(WritePngFile(u"/dev/full", 20, 10, 3, pixels.data(), 0), 0);
  RImageMemoryOutput memory;
  EXPECT_EQ(WritePngFile(memory, 20, 10, 3, pixels.data(), 0), 1);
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
  RProcessInterface::RequestCancel(cancelled.GetKey());
  EXPECT_EQ(WritePngFile(RStringUtils::ToUTF16(dir + "/b.png"), 20, 10, 3, pixels.data(), 0,
                         cancelled.GetKey()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/b.png"));
  std::vector<uint8_t> zlib;
  EXPECT_FALSE(DeflateCompress(pixels.data(), pixels.size(), zlib, 8, cancelled.GetKey()));
}
