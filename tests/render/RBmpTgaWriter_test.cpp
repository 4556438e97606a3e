#include "render/RBmpTgaWriter.h"

#include <gtest/gtest.h>

#include "foundation/RStringUtils.h"
#include "render/ImageTestUtil.h"
#include "render/RImageOutput.h"
#include "support/TestEnv.h"

namespace {

std::string Bmp(const std::vector<uint8_t>& pixels, int w, int h, int comps, int expected = 1) {
  RImageMemoryOutput out;
  EXPECT_EQ(WriteBmpFile(out, w, h, comps, pixels.data()), expected);
  return ImageTest::AsString(out.Bytes());
}

std::string Tga(const std::vector<uint8_t>& pixels, int w, int h, int comps) {
  RImageMemoryOutput out;
  EXPECT_EQ(WriteTgaFile(out, w, h, comps, pixels.data()), 1);
  return ImageTest::AsString(out.Bytes());
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string Le32(uint32_t v) { return Bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)}); }

}  // namespace

TEST(RBmpWriter, HeaderRowsBottomUpAndPadding) {
  // 3 x 2 RGB: each row is 9 bytes plus 3 padding bytes.
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9,  // top row
                                       10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::string file = Bmp(pixels, 3, 2, 3);
  std::string expected = "BM" + Le32(54 + 2 * 12) + Le32(0) + Le32(54) + Le32(40) + Le32(3) +
                         Le32(2) + Bytes({1, 0, 24, 0}) + std::string(24, '\0');
  expected += Bytes({12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0});
  expected += Bytes({3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0});
  EXPECT_EQ(file, expected);
  // 4 pixels wide: 12 bytes a row, no padding.
  EXPECT_EQ(Bmp(std::vector<uint8_t>(12, 9), 4, 1, 3).size(), 54u + 12);
  // 1 and 2 pixels wide: 3 + 1 and 6 + 2.
  EXPECT_EQ(Bmp(std::vector<uint8_t>(3, 9), 1, 1, 3).size(), 54u + 4);
  EXPECT_EQ(Bmp(std::vector<uint8_t>(6, 9), 2, 1, 3).size(), 54u + 8);
}

TEST(RBmpWriter, GreyAlphaAndTransparency) {
  EXPECT_EQ(Bmp({77}, 1, 1, 1).substr(54), Bytes({77, 77, 77, 0}));
  EXPECT_EQ(Bmp({77, 5}, 1, 1, 2).substr(54), Bytes({77, 77, 77, 0}));  // alpha dropped
  // RGBA is composited over magenta: transparent becomes magenta, half red
  // over magenta keeps red at 255 and halves blue.
  EXPECT_EQ(Bmp({10, 20, 30, 0}, 1, 1, 4).substr(54), Bytes({255, 0, 255, 0}));
  EXPECT_EQ(Bmp({255, 0, 0, 128}, 1, 1, 4).substr(54), Bytes({255 - 255 * 128 / 255, 0, 255, 0}));
  EXPECT_EQ(Bmp({1, 2, 3, 255}, 1, 1, 4).substr(54), Bytes({3, 2, 1, 0}));
}

TEST(RBmpWriter, EdgeSizes) {
  // Height 0: the header is written, the call fails.
  EXPECT_EQ(Bmp({1, 2, 3}, 1, 0, 3, 0).size(), 54u);
  RImageMemoryOutput out;
  const std::vector<uint8_t> pixels(16, 1);
  EXPECT_EQ(WriteBmpFile(out, -1, 1, 3, pixels.data()), 0);
  EXPECT_EQ(WriteBmpFile(out, 1, 1, 5, pixels.data()), 0);
  // A size whose file would pass 4 GiB cannot be described by the header.
  EXPECT_EQ(WriteBmpFile(out, 40000, 40000, 3, pixels.data()), 0);
  EXPECT_TRUE(out.Bytes().empty());
}

TEST(RTgaWriter, RunLengthPackets) {
  // 300 equal pixels: runs of 128, 128 and 44.
  const std::vector<uint8_t> same(300 * 3, 42);
  const std::string header = Bytes({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300 & 255, 300 >> 8,
                                    1, 0, 24, 0});
  EXPECT_EQ(Tga(same, 300, 1, 3),
            header + Bytes({255, 42, 42, 42, 255, 42, 42, 42, 127 + 44, 42, 42, 42}));
  // A B C C D (grey): raw A B, run C C, raw D (the last pixel alone).
  const std::string grey = Tga({1, 2, 3, 3, 4}, 5, 1, 1);
  EXPECT_EQ(grey.substr(0, 18), Bytes({0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0, 8, 0}));
  EXPECT_EQ(grey.substr(18), Bytes({1, 1, 2, 129, 3, 0, 4}));
  // A raw stretch longer than 128 pixels is split.
  std::vector<uint8_t> ramp(130);
  for (int i = 0; i < 130; ++i) ramp[i] = static_cast<uint8_t>(i);
  const std::string split = Tga(ramp, 130, 1, 1).substr(18);
  ASSERT_EQ(split.size(), 1u + 128 + 1 + 2);
  EXPECT_EQ(static_cast<uint8_t>(split[0]), 127);
  EXPECT_EQ(static_cast<uint8_t>(split[129]), 1);
}

TEST(RTgaWriter, RowsBottomUpWithAlpha) {
  // 1 x 2 RGBA: the bottom row first, transparent pixels keep their colour.
  const std::string file = Tga({10, 20, 30, 0, 1, 2, 3, 255}, 1, 2, 4);
  EXPECT_EQ(file.substr(16, 2), Bytes({32, 8}));
  EXPECT_EQ(file.substr(18), Bytes({0, 3, 2, 1, 255, 0, 30, 20, 10, 0}));
  const std::string greyAlpha = Tga({9, 200}, 1, 1, 2);
  EXPECT_EQ(greyAlpha.substr(2, 1), Bytes({11}));
  EXPECT_EQ(greyAlpha.substr(16), Bytes({16, 8, 0, 9, 200}));
}

TEST(RBmpTgaWriter, FilesDecodeAgain) {
  const std::string dir = TestEnv::MakeTempDir("bmptga");
  const int w = 13, h = 7;
  auto pixels = ImageTest::SmoothImage(w, h, 3);
  for (int i = 0; i < 20; ++i) pixels[3 * 40 + i] = 200;  // a run for the TGA packets
  ASSERT_EQ(WriteBmpFile(RStringUtils::ToUTF16(dir + "/a.bmp"), w, h, 3, pixels.data()), 1);
  ASSERT_EQ(WriteTgaFile(RStringUtils::ToUTF16(dir + "/a.tga"), w, h, 3, pixels.data()), 1);
  for (const char* name : {"/a.bmp", "/a.tga"}) {
    SCOPED_TRACE(name);
    auto decoded = ImageTest::Decode(TestEnv::ReadBytes(dir + name), 3);
    ASSERT_EQ(decoded.width, w);
    EXPECT_EQ(decoded.pixels, pixels);
  }
}

TEST(RBmpTgaWriter, FailuresAndCancel) {
  const std::vector<uint8_t> pixels(64 * 64 * 3, 5);
  EXPECT_EQ(WriteBmpFile(u"/nonexistent-folder/a.bmp", 64, 64, 3, pixels.data()), 0);
  EXPECT_EQ(WriteTgaFile(u"/nonexistent-folder/a.tga", 64, 64, 3, pixels.data()), 0);
  EXPECT_EQ(WriteBmpFile(u"/dev/full", 64, 64, 3, pixels.data()), 0);
  EXPECT_EQ(WriteTgaFile(u"/dev/full", 64, 64, 3, pixels.data()), 0);
  EXPECT_EQ(WriteTgaFile(u"/dev/full", 70000, 1, 3, pixels.data()), 0);  // 16-bit header

  // Cancelled: the part written so far stays (here the header).
  const std::string dir = TestEnv::MakeTempDir("bmptga");
  RProcessInterface job;
  RProcessInterface::RequestCancel(job.GetKey());
  EXPECT_EQ(WriteBmpFile(RStringUtils::ToUTF16(dir + "/c.bmp"), 4, 4, 3, pixels.data(),
                         job.GetKey()), 0);
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/c.bmp").size(), 54u);
  EXPECT_EQ(WriteTgaFile(RStringUtils::ToUTF16(dir + "/c.tga"), 4, 4, 3, pixels.data(),
                         job.GetKey()), 0);
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/c.tga").size(), 18u);

  RProcessInterface running;
  EXPECT_EQ(WriteTgaFile(RStringUtils::ToUTF16(dir + "/d.tga"), 4, 4, 3, pixels.data(),
                         running.GetKey()), 1);
  EXPECT_EQ(RProcessInterface::GetProgress(running.GetKey()), 100);
}
