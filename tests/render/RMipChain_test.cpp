#include "render/RMipChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RMipChain, HalvesByRoundedBlockMeans) {
  // 4x2 grey: blocks (0,1,4,5) and (2,3,6,7) -> 3 (2.5 rounds up) and 5 (4.5).
  const std::vector<uint8_t> grey = {0, 1, 2, 3, 4, 5, 6, 7};
  int w = 0, h = 0;
  EXPECT_EQ(RMipChain::Halve(grey.data(), 4, 2, 1, &w, &h), (std::vector<uint8_t>{3, 5}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);

  // Channels stay apart: 2x2 RGBA of one opaque red and three clear pixels.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RMipChain::Halve(rgba.data(), 2, 2, 4, &w, &h), (std::vector<uint8_t>{64, 0, 0, 64}));
}

TEST(RMipChain, OddAndThinSides) {
  struct Case {
    int width, height, outWidth, outHeight;
  } cases[] = {{5, 3, 2, 1}, {1, 8, 1, 4}, {7, 1, 3, 1}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 3, 200);
    int w = 0, h = 0;
    const std::vector<uint8_t> out = RMipChain::Halve(pixels.data(), c.width, c.height, 3, &w, &h);
    EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height;
    // A flat picture stays flat, so no sample ever falls outside it.
    EXPECT_EQ(out, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, 200));
  }
}

TEST(RMipChain, RefusesBadInput) {
  const uint8_t pixel[4] = {};
  EXPECT_TRUE(RMipChain::Halve(nullptr, 2, 2, 4, nullptr, nullptr).empty());
  EXPECT_TRUE(RMipChain::Halve(pixel, 0, 2, 4, nullptr, nullptr).empty());
  EXPECT_TRUE(RMipChain::Halve(pixel, 1, 1, 5, nullptr, nullptr).empty());
}


TEST(RMipChain, PaddedSizeOnlyWhereASideIsNotAPowerOfTwoAndTheCostIsBounded) {
  struct Case {
    int width, height;
    bool padded;
    int outWidth, outHeight;
  } cases[] = {
      {4, 4, false, 0, 0},         {128, 64, false, 0, 0},  // already powers of two
      {512, 704, true, 512, 1024},                           // the loading picture
      {192, 256, true, 256, 256},  {64, 1, false, 0, 0},
      {200, 70, false, 0, 0},      // exact down to level 1 only
      {384, 48, false, 0, 0},      // exact down to level 4 only
      {192, 192, true, 256, 256},  // 1.8 times
      {320, 320, false, 0, 0},     // 2.6 times, and large
      {1, 1, false, 0, 0},         {0, 5, false, 0, 0},     {5, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    int w = 0, h = 0;
    EXPECT_EQ(RMipChain::PaddedSize(c.width, c.height, &w, &h), c.padded);
    EXPECT_EQ(w, c.outWidth);
    EXPECT_EQ(h, c.outHeight);
  }
  EXPECT_EQ(RMipChain::ExactPaddedLevels(200, 70), 1);
  EXPECT_EQ(RMipChain::ExactPaddedLevels(512, 704), 6);
  EXPECT_EQ(RMipChain::ExactPaddedLevels(24, 64), 3);
  EXPECT_EQ(RMipChain::ExactPaddedLevels(3, 64), 0);
  EXPECT_EQ(RMipChain::PowerOfTwoAtLeast(0), 1);
  EXPECT_EQ(RMipChain::PowerOfTwoAtLeast(1), 1);
  EXPECT_EQ(RMipChain::PowerOfTwoAtLeast(5), 8);
  EXPECT_EQ(RMipChain::PowerOfTwoAtLeast(1024), 1024);
}

TEST(RMipChain, PaddingRepeatsTheLastColumnAndRow) {
  // 3 x 2 grey, padded to 4 x 4.
  const std::vector<uint8_t> grey = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(RMipChain::PadToSize(grey.data(), 3, 2, 1, 4, 4),
            (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 4, 5, 6, 6}));
  // Two channels per pixel are copied together; the same size is a copy.
  const std::vector<uint8_t> pair = {10, 20};
  EXPECT_EQ(RMipChain::PadToSize(pair.data(), 1, 1, 2, 2, 1),
            (std::vector<uint8_t>{10, 20, 10, 20}));
  EXPECT_EQ(RMipChain::PadToSize(grey.data(), 3, 2, 1, 3, 2), grey);
  // Storage smaller than the picture, or bad input, gives nothing.
  EXPECT_TRUE(RMipChain::PadToSize(grey.data(), 3, 2, 1, 2, 4).empty());
  EXPECT_TRUE(RMipChain::PadToSize(grey.data(), 3, 2, 1, 4, 1).empty());
  EXPECT_TRUE(RMipChain::PadToSize(nullptr, 3, 2, 1, 4, 4).empty());
  EXPECT_TRUE(RMipChain::PadToSize(grey.data(), 3, 2, 5, 4, 4).empty());
}

}  // namespace
