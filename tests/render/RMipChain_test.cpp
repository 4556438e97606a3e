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

}  // namespace
