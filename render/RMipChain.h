#pragma once
// RMipChain: the smaller levels of a texture's mipmap chain, made on the CPU
// from 8-bit pixels (1, 3 or 4 channels). A software GL driver compiles code
// for every pixel format it generates mipmaps for, which cost a tenth of a
// second per format at start-up; halving small pictures here costs
// microseconds on any driver. Pure functions, any thread; they fail only by
// returning an empty level for bad sizes.
#include <cstdint>
#include <vector>

namespace RMipChain {

// Pictures up to this many pixels get their levels from the CPU; larger
// ones are left to the driver, which does them faster on real hardware.
constexpr int64_t kMaxCpuPixels = 1024 * 1024;

// One level down: max(1, w / 2) x max(1, h / 2), each pixel the rounded mean
// of its 2x2 block (an odd last row or column is left out; a side of 1
// repeats its only row or column). Empty on a bad size or channel count.
std::vector<uint8_t> Halve(const uint8_t* pixels, int width, int height, int channels,
                           int* outWidth, int* outHeight);

}  // namespace RMipChain
