/*
 * Works on tightly packed 8-bit rows owned by the caller and returns new buffers, with no state
 * kept between calls. PaddedSize decides from the two sides alone, and PadToSize can then build
 * storage of the size it gave. Halve makes one level from the level above, so a chain comes from
 * feeding its result and sizes back in. The size outputs are optional and are written only on
 * success.
 */
#include "render/RMipChain.h"

#include <algorithm>

namespace RMipChain {

std::vector<uint8_t> Halve(const uint8_t* pixels, int width, int height, int channels,
                           int* outWidth, int* outHeight) {
  if (!pixels || width < 1 || height < 1 || channels < 1 || channels > 4) return {};
  const int w = std::max(1, width / 2);
  const int h = std::max(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
  const size_t stride = static_cast<size_t>(width) * channels;
  for (int y = 0; y < h; ++y) {
    // The clamp matters only for a side of 1, where 2 * y + 1 would read past the single row. At
    // height 5, h is 2 and rows 0 to 3 are read.
    const uint8_t* row0 = pixels + static_cast<size_t>(std::min(2 * y, height - 1)) * stride;
    const uint8_t* row1 = pixels + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * stride;
    uint8_t* dst = out.data() + static_cast<size_t>(y) * w * channels;
    for (int x = 0; x < w; ++x) {
      const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * channels;
      const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * channels;
      for (int c = 0; c < channels; ++c) {
        const unsigned sum = row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
        // Adding 2 rounds halves up: 10, 10, 11, 11 sum to 42 and give 11. Four times 255 still
        // gives 255, so the cast loses nothing.
        dst[static_cast<size_t>(x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
  return out;
}

}  // namespace RMipChain

namespace RMipChain {

int PowerOfTwoAtLeast(int side) {
  // Growth stops at 1 << 30, since another doubling would overflow int. A larger side therefore
  // gets a result below itself, which PaddedSize refuses.
  int power = 1;
  while (power < side && power <= (1 << 29)) power <<= 1;
  return power;
}

int ExactPaddedLevels(int width, int height) {
  int levels = 31;
  for (int side : {width, height}) {
    if (side < 1 || PowerOfTwoAtLeast(side) == side) continue;
    int exact = 0;
    while (side % 2 == 0) {
      side /= 2;
      ++exact;
    }
    // The side with fewer factors of two decides: 192 x 100 gives 6 and 2, so 2.
    levels = std::min(levels, exact);
  }
  return levels;
}

bool PaddedSize(int width, int height, int* outWidth, int* outHeight) {
  if (width < 1 || height < 1) return false;
  if (ExactPaddedLevels(width, height) < kMinExactLevels) return false;
  const int w = PowerOfTwoAtLeast(width);
  const int h = PowerOfTwoAtLeast(height);
  if (w < width || h < height || (w == width && h == height)) return false;
  const int64_t texels = static_cast<int64_t>(width) * height;
  const int64_t padded = static_cast<int64_t>(w) * h;
  if (padded > kMaxCpuPixels) return false;
  // For example, 640 x 384 pads to 1024 x 512, which is 524288 texels against a doubled 491520, so
  // it is refused.
  if (padded > kMaxPaddingFactor * texels && padded > kSmallPaddedPixels) return false;
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
  return true;
}

std::vector<uint8_t> PadToSize(const uint8_t* pixels, int width, int height, int channels,
                               int outWidth, int outHeight) {
  if (!pixels || width < 1 || height < 1 || channels < 1 || channels > 4 || outWidth < width ||
      outHeight < height) {
    return {};
  }
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  const size_t outRowBytes = static_cast<size_t>(outWidth) * channels;
  std::vector<uint8_t> out(outRowBytes * outHeight);
  for (int y = 0; y < outHeight; ++y) {
    uint8_t* row = out.data() + static_cast<size_t>(y) * outRowBytes;
    if (y >= height) {
      // Row 0 never gets here because height is at least 1, and the row above is already complete,
      // padded columns included.
      std::copy(row - outRowBytes, row, row);
      continue;
    }
    std::copy(pixels + static_cast<size_t>(y) * rowBytes,
              pixels + static_cast<size_t>(y + 1) * rowBytes, row);
    const uint8_t* last = row + rowBytes - channels;
    for (uint8_t* at = row + rowBytes; at < row + outRowBytes; at += channels) {
      std::copy(last, last + channels, at);
    }
  }
  return out;
}

}  // namespace RMipChain
