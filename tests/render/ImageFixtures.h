#pragma once
// Image files that the loading and saving tests make for themselves: JPEG
// (with an optional EXIF orientation) and PNG, written with the program's
// own writers, plus pixel probes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/RImageOutput.h"
#include "render/RJpegWriter.h"
#include "render/RPngWriter.h"
#include "support/TestEnv.h"

namespace ImageFixtures {

struct Rgb {
  uint8_t r, g, b;
};

// A grey image with a coloured block in each corner (a quarter of each
// side): red top-left, green top-right, blue bottom-left, yellow
// bottom-right. Where a corner ends up shows how an image was turned.
inline std::vector<uint8_t> Corners(int width, int height, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels, 128);
  const Rgb colours[4] = {{230, 20, 20}, {20, 200, 20}, {20, 20, 230}, {230, 230, 20}};
  const int bw = width / 4 > 0 ? width / 4 : 1, bh = height / 4 > 0 ? height / 4 : 1;
  for (int corner = 0; corner < 4; ++corner) {
    const int x0 = corner % 2 == 0 ? 0 : width - bw;
    const int y0 = corner < 2 ? 0 : height - bh;
    for (int y = y0; y < y0 + bh; ++y) {
      for (int x = x0; x < x0 + bw; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
        p[0] = colours[corner].r;
        if (channels >= 3) {
          p[1] = colours[corner].g;
          p[2] = colours[corner].b;
        }
        if (channels == 4) p[3] = 255;
      }
    }
  }
  return pixels;
}

// RGB pixels with soft gradients and a few hard edges (resampling filters
// differ most at edges).
inline std::vector<uint8_t> SmoothImageWithEdges(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(((x / 7 + y / 5) % 2) ? 230 : 20);
      p[2] = static_cast<uint8_t>(y * 255 / height);
    }
  }
  return pixels;
}

// The APP1 segment of an EXIF block holding only an orientation.
inline std::string ExifApp1(uint16_t orientation) {
  const uint8_t body[] = {
      'E', 'x', 'i', 'f', 0, 0,                                  // identifier
      'I', 'I', 42, 0, 8, 0, 0, 0,                               // TIFF header, IFD0 at 8
      1, 0,                                                      // one entry
      0x12, 0x01, 3, 0, 1, 0, 0, 0,                              // Orientation, SHORT, 1
      static_cast<uint8_t>(orientation), static_cast<uint8_t>(orientation >> 8), 0, 0,
      0, 0, 0, 0,                                                // no next IFD
      0, 0, 0, 0, 0, 0, 0, 0};                                   // slack
  std::string segment = "\xFF\xE1";
  const size_t length = sizeof(body) + 2;
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  segment.append(reinterpret_cast<const char*>(body), sizeof(body));
  return segment;
}

// JPEG bytes of RGB pixels; with an orientation, an EXIF segment follows
// the start-of-image marker.
inline std::string Jpeg(const std::vector<uint8_t>& rgb, int width, int height,
                        uint16_t orientation = 0, int quality = 90) {
  RImageMemoryOutput out;
  if (!WriteJpegFile(out, rgb.data(), width, height, 3, quality)) return std::string();
  std::string bytes(out.Bytes().begin(), out.Bytes().end());
  if (orientation != 0) bytes.insert(2, ExifApp1(orientation));
  return bytes;
}

// A baseline JPEG made only of flat 8 x 8 blocks, written directly (DC
// coefficients and end-of-block codes), so that even a 4000 x 3000 photo is
// made in a moment. `colourOf(blockX, blockY)` gives each block's colour;
// with an orientation, an EXIF segment follows the start-of-image marker.
template <typename ColourOf>
std::string FlatBlockJpeg(int width, int height, ColourOf colourOf, uint16_t orientation = 0) {
  std::string out = "\xFF\xD8";
  if (orientation != 0) out += ExifApp1(orientation);
  auto u16 = [&out](int v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  };
  // One quantisation table, every entry 16.
  out += "\xFF\xDB";
  u16(67);
  out += '\0';
  out.append(64, static_cast<char>(16));
  // Frame: 3 components, no subsampling, all on table 0.
  out += "\xFF\xC0";
  u16(17);
  out += static_cast<char>(8);
  u16(height);
  u16(width);
  out += static_cast<char>(3);
  for (int c = 1; c <= 3; ++c) out += std::string{static_cast<char>(c), 0x11, 0};
  // The standard luminance DC table and an AC table holding only EOB ("0").
  const uint8_t dcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  out += "\xFF\xC4";
  u16(2 + 17 + 12 + 17 + 1);
  out += '\0';
  out.append(reinterpret_cast<const char*>(dcCounts), 16);
  for (int v = 0; v < 12; ++v) out += static_cast<char>(v);
  out += static_cast<char>(0x10);
  out += static_cast<char>(1);
  out.append(15, '\0');
  out += '\0';
  // Scan header.
  out += "\xFF\xDA";
  u16(12);
  out += static_cast<char>(3);
  for (int c = 1; c <= 3; ++c) out += std::string{static_cast<char>(c), 0};
  out += std::string{0, 63, 0};
  // Canonical codes of the DC table.
  uint16_t dcCode[12];
  int dcLength[12];
  for (int length = 1, code = 0, symbol = 0; length <= 16; ++length, code <<= 1) {
    for (int i = 0; i < dcCounts[length - 1]; ++i, ++symbol, ++code) {
      dcCode[symbol] = static_cast<uint16_t>(code);
      dcLength[symbol] = length;
    }
  }
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      bits = (bits << 1) | ((code >> i) & 1);
      if (++count == 8) {
        out += static_cast<char>(bits);
        if ((bits & 0xFF) == 0xFF) out += '\0';
        bits = 0;
        count = 0;
      }
    }
  };
  int previous[3] = {0, 0, 0};
  for (int by = 0; by < (height + 7) / 8; ++by) {
    for (int bx = 0; bx < (width + 7) / 8; ++bx) {
      const Rgb rgb = colourOf(bx, by);
      const double ycc[3] = {0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b,
                             -0.1687 * rgb.r - 0.3313 * rgb.g + 0.5 * rgb.b + 128,
                             0.5 * rgb.r - 0.4187 * rgb.g - 0.0813 * rgb.b + 128};
      for (int c = 0; c < 3; ++c) {
        // DC = 8 x (value - 128), quantised by 16.
        const int dc = static_cast<int>(std::lround((ycc[c] - 128) / 2));
        const int diff = dc - previous[c];
        previous[c] = dc;
        int magnitude = diff < 0 ? -diff : diff, category = 0;
        while (magnitude) {
          ++category;
          magnitude >>= 1;
        }
        put(dcCode[category], dcLength[category]);
        if (category) put(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), category);
        put(0, 1);  // end of block
      }
    }
  }
  if (count) put(0x7F, 8 - count);
  out += "\xFF\xD9";
  return out;
}

inline std::string Png(const std::vector<uint8_t>& pixels, int width, int height,
                       int channels) {
  std::vector<uint8_t> png;
  if (!EncodePngToMemory(pixels.data(), 0, width, height, channels, png)) return std::string();
  return std::string(png.begin(), png.end());
}

inline std::string WriteFile(const std::string& folder, const std::string& name,
                             const std::string& bytes) {
  const std::string path = folder + "/" + name;
  return TestEnv::WriteBytes(path, bytes) ? path : std::string();
}

// Pixel (x, y) of tightly packed rows.
inline const uint8_t* At(const uint8_t* pixels, int width, int channels, int x, int y) {
  return pixels + (static_cast<size_t>(y) * width + x) * channels;
}

// Whether an RGB(A) pixel is near a colour (JPEG and resampling blur).
inline bool Near(const uint8_t* pixel, Rgb colour, int tolerance = 40) {
  return std::abs(pixel[0] - colour.r) <= tolerance && std::abs(pixel[1] - colour.g) <= tolerance &&
         std::abs(pixel[2] - colour.b) <= tolerance;
}

constexpr Rgb kRed{230, 20, 20};
constexpr Rgb kGreen{20, 200, 20};
constexpr Rgb kBlue{20, 20, 230};
constexpr Rgb kYellow{230, 230, 20};
constexpr Rgb kGrey{128, 128, 128};

}  // namespace ImageFixtures
