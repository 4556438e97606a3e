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
    const uint8_t* row0 = pixels + static_cast<size_t>(std::min(2 * y, height - 1)) * stride;
    const uint8_t* row1 = pixels + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * stride;
    uint8_t* dst = out.data() + static_cast<size_t>(y) * w * channels;
    for (int x = 0; x < w; ++x) {
      const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * channels;
      const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * channels;
      for (int c = 0; c < channels; ++c) {
        const unsigned sum = row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
        dst[static_cast<size_t>(x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
  return out;
}

}  // namespace RMipChain
