/*
 * Encodes generated images with WriteJpegFile and checks them by decoding them again or by
 * comparing bytes at fixed offsets. EncodeToMemory is the common path, and its output is also the
 * reference for the file and stream targets. QuantTable and kHeaderBytes rely on the fixed header
 * layout of three-component images. Further tests cover refused input, failing devices, progress
 * and cancelling.
 */
#include "render/RJpegWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/RStringUtils.h"
#include "render/ImageTestUtil.h"
#include "render/RImageOutput.h"
#include "support/TestEnv.h"

namespace {

// 607 bytes: start marker with APP0, quantisation tables, frame header, Huffman tables, scan
// header. A segment takes its length field plus two marker bytes, for example 0x0084 + 2 = 134.
// The sum holds for three components, as the frame and scan headers grow with their number.
constexpr size_t kHeaderBytes = 20 + 134 + 19 + 420 + 14;

// ASSERT macros cannot be used in a function that returns a value, so a failed write is recorded
// and the test goes on.
std::string EncodeToMemory(const std::vector<uint8_t>& pixels, int w, int h, int comps,
                           int quality) {
  RImageMemoryOutput out;
  EXPECT_TRUE(WriteJpegFile(out, pixels.data(), w, h, comps, quality));
  return ImageTest::AsString(out.Bytes());
}

// Signal-to-noise ratio in decibels, higher being closer. A mean squared error of 65 gives 10 *
// log10(65025 / 65), about 30, the limit used below. Identical input returns 99 to avoid dividing
// by zero. a must not be empty, and b must be at least as long.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double squared = 0;
  for (size_t i = 0; i < a.size(); ++i) squared += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  const double mse = squared / a.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The 64 stored entries of quantisation table `id` (0 luminance, 1 chrominance).
std::string QuantTable(const std::string& file, int id) {
  // Skips 20 bytes to the segment, then 5 for marker, length and the first id byte. A table with
  // its id takes 65 bytes, so table 1 starts at 90.
  return file.substr(20 + 5 + id * 65, 64);
}

}  // namespace

TEST(RJpegWriter, SmoothImageDecodesWithinPsnrForEveryComponentCount) {
  for (int comps : {1, 3, 4}) {
    SCOPED_TRACE(comps);
    const int w = 97, h = 61;  // not multiples of 8: edge blocks repeat the last row/column
    auto pixels = ImageTest::SmoothImage(w, h, comps);
    const std::string file = EncodeToMemory(pixels, w, h, comps, 90);
    auto decoded = ImageTest::Decode(file, comps == 1 ? 1 : 3);
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    std::vector<uint8_t> reference;
    // With four components the alpha is left out, since the decoded image has three.
    for (size_t i = 0; i < pixels.size(); i += comps)
      for (int c = 0; c < (comps == 1 ? 1 : 3); ++c) reference.push_back(pixels[i + c]);
    EXPECT_GE(Psnr(reference, decoded.pixels), 30.0);
  }
}

TEST(RJpegWriter, HeadersFollowTheBaselineLayout) {
  auto pixels = ImageTest::SmoothImage(10, 10, 3);
  const std::string file = EncodeToMemory(pixels, 10, 10, 3, 90);
  // The explicit length is needed because the literal holds zero bytes, where the plain
  // constructor would stop.
  const std::string app0("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  EXPECT_EQ(file.substr(0, 20), app0);
  EXPECT_EQ(file.substr(20, 4), std::string("\xFF\xDB\x00\x84", 4));
  // After the length come 8 bits per sample, height 10 and width 10. Offset 154 is 20 + 134; the
  // next two add 19 and 420.
  EXPECT_EQ(file.substr(154, 9), std::string("\xFF\xC0\x00\x11\x08\x00\x0A\x00\x0A", 9));
  EXPECT_EQ(file.substr(173, 4), std::string("\xFF\xC4\x01\xA2", 4));
  EXPECT_EQ(file.substr(593, 4), std::string("\xFF\xDA\x00\x0C", 4));
  EXPECT_EQ(file.substr(file.size() - 2), std::string("\xFF\xD9"));
  // Quality 90 is scale 20: luminance 16 -> 3, chrominance 99 -> 20.
  EXPECT_EQ(QuantTable(file, 0)[0], 3);
  EXPECT_EQ(QuantTable(file, 1)[63], 20);
}

TEST(RJpegWriter, QualityIsNormalised) {
  auto pixels = ImageTest::SmoothImage(16, 16, 3);
  // 0 selects the default of 90, while negative values become 1.
  EXPECT_EQ(EncodeToMemory(pixels, 16, 16, 3, 0), EncodeToMemory(pixels, 16, 16, 3, 90));
  EXPECT_EQ(EncodeToMemory(pixels, 16, 16, 3, 150), EncodeToMemory(pixels, 16, 16, 3, 100));
  const std::string best = EncodeToMemory(pixels, 16, 16, 3, 100);
  EXPECT_EQ(QuantTable(best, 0), std::string(64, '\x01'));
  // Below 1 is quality 1 (scale 5000): all but the smallest entries clamp at 255.
  const std::string worst = EncodeToMemory(pixels, 16, 16, 3, -5);
  EXPECT_EQ(worst, EncodeToMemory(pixels, 16, 16, 3, 1));
  // Where char is signed, the byte 0xFF would compare as -1 without the cast.
  EXPECT_EQ(static_cast<uint8_t>(QuantTable(worst, 0)[0]), 255);
  EXPECT_EQ(static_cast<uint8_t>(QuantTable(worst, 1)[63]), 255);
}

TEST(RJpegWriter, TinyImagesAndAlphaIgnored) {
  // 1 x 1 opaque-red RGBA pixel with alpha 0: alpha has no effect.
  const std::vector<uint8_t> red = {255, 0, 0, 0};
  auto decoded = ImageTest::Decode(EncodeToMemory(red, 1, 1, 4, 90), 3);
  ASSERT_EQ(decoded.width, 1);
  EXPECT_NEAR(decoded.pixels[0], 255, 6);
  EXPECT_NEAR(decoded.pixels[1], 0, 6);
  EXPECT_NEAR(decoded.pixels[2], 0, 6);
  EXPECT_EQ(EncodeToMemory(red, 1, 1, 4, 90),
            EncodeToMemory(std::vector<uint8_t>{255, 0, 0, 255}, 1, 1, 4, 90));
}

TEST(RJpegWriter, RefusesBadInput) {
  const std::string dir = TestEnv::MakeTempDir("jpeg");
  const std::u16string path = RStringUtils::ToUTF16(dir + "/x.jpg");
  const std::vector<uint8_t> pixels(64 * 4, 128);
  EXPECT_FALSE(WriteJpegFile(path, pixels.data(), 4, 4, 2, 90));  // two channels
  EXPECT_FALSE(WriteJpegFile(path, pixels.data(), 0, 4, 3, 90));
  EXPECT_FALSE(WriteJpegFile(path, pixels.data(), 4, -1, 3, 90));
  EXPECT_FALSE(WriteJpegFile(path, nullptr, 4, 4, 3, 90));
  EXPECT_FALSE(WriteJpegFile(u"", pixels.data(), 4, 4, 3, 90));
  // The buffer holds 256 bytes, so this must be refused before any pixel is read.
  EXPECT_FALSE(WriteJpegFile(path, pixels.data(), 70000, 1, 1, 90));  // frame header is 16-bit
  EXPECT_TRUE(TestEnv::ReadBytes(dir + "/x.jpg").empty());
}

TEST(RJpegWriter, WriteFailuresAreReported) {
  const std::vector<uint8_t> pixels = ImageTest::SmoothImage(64, 64, 3);
  // A missing folder cannot be opened; a full device fails on write or close.
  EXPECT_FALSE(WriteJpegFile(u"/nonexistent-folder/x.jpg", pixels.data(), 64, 64, 3, 90));
  EXPECT_FALSE(WriteJpegFile(u"/dev/full", pixels.data(), 64, 64, 3, 90));
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  RImageFileOutput borrowed(full);
  // The stream is still open when the call returns, so the writer has to meet the error itself and
  // cannot leave it to fclose.
  EXPECT_FALSE(WriteJpegFile(borrowed, pixels.data(), 64, 64, 3, 90));
  std::fclose(full);
}

TEST(RJpegWriter, FileAndStreamTargetsMatchMemory) {
  const std::vector<uint8_t> pixels = ImageTest::SmoothImage(30, 20, 3);
  const std::string dir = TestEnv::MakeTempDir("jpeg");
  const std::string expected = EncodeToMemory(pixels, 30, 20, 3, 75);
  ASSERT_TRUE(WriteJpegFile(RStringUtils::ToUTF16(dir + "/a.jpg"), pixels.data(), 30, 20, 3, 75));
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/a.jpg"), expected);
  FILE* file = std::fopen((dir + "/b.jpg").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  RImageFileOutput borrowed(file);
  EXPECT_TRUE(WriteJpegFile(borrowed, pixels.data(), 30, 20, 3, 75));
  // Closing also flushes, so it has to come before the file is read back.
  ASSERT_EQ(std::fclose(file), 0);  // the caller's stream stays open for the caller
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/b.jpg"), expected);
}

TEST(RJpegWriter, ReportsProgressAndStopsOnCancel) {
  const std::vector<uint8_t> pixels = ImageTest::SmoothImage(16, 24, 3);
  RImageMemoryOutput out;
  RProcessInterface job;
  // Set first, so that the check below shows that writing clears it.
  RProcessInterface::SetIndeterminate(job.GetKey(), true);
  ASSERT_TRUE(WriteJpegFile(out, pixels.data(), 16, 24, 3, 90, job.GetKey()));
  // 24 rows make three bands of 8. The last report counts the 16 rows before the third band, 66
  // percent, and not 100.
  EXPECT_EQ(RProcessInterface::GetProgress(job.GetKey()), 800 * 2 / 24);  // third band
  EXPECT_FALSE(RProcessInterface::IsIndeterminate(job.GetKey()));

  // Cancelled before the first band: the file keeps the headers only.
  const std::string dir = TestEnv::MakeTempDir("jpeg");
  RProcessInterface cancelled;
  RProcessInterface::RequestCancel(cancelled.GetKey());
  EXPECT_FALSE(WriteJpegFile(RStringUtils::ToUTF16(dir + "/c.jpg"), pixels.data(), 16, 24, 3,
                             90, cancelled.GetKey()));
  // The call returns false, but the partial file stays on disk.
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/c.jpg").size(), kHeaderBytes);
}
