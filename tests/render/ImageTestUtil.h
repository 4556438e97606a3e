#pragma once
// Helpers of the image writer tests: decoding with stb_image (a private,
// static copy per test file, so it cannot clash with the library's own) and
// a few synthetic images.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace ImageTest {

struct Decoded {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> pixels;
};

// Decodes file bytes into `components` channels per pixel; empty on failure.
inline Decoded Decode(const std::string& bytes, int components) {
  Decoded d;
  int fileComponents = 0;
  stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                     static_cast<int>(bytes.size()), &d.width, &d.height,
                                     &fileComponents, components);
  if (!p) return Decoded();
  d.components = components;
  d.pixels.assign(p, p + static_cast<size_t>(d.width) * d.height * components);
  stbi_image_free(p);
  return d;
}

inline std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A smooth, photo-like test image: gradients and slow waves.
inline std::vector<uint8_t> SmoothImage(int width, int height, int components) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * components];
      const double wave = 40 * std::sin(x * 0.11) * std::cos(y * 0.07);
      for (int c = 0; c < components; ++c) {
        const double v = 60 + 120.0 * x / width + 50.0 * y / height * (c + 1) / 3 + wave;
        p[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  }
  return pixels;
}

// Deterministic pseudo-random bytes (xorshift).
inline std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  uint32_t s = seed ? seed : 1;
  for (auto& b : bytes) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    b = static_cast<uint8_t>(s >> 24);
  }
  return bytes;
}

}  // namespace ImageTest
