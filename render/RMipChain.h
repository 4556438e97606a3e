#pragma once
// RMipChain: the smaller levels of a texture's mipmap chain, made on the CPU
// from 8-bit pixels (1, 3 or 4 channels), and the padded storage that puts a
// picture whose sides are not powers of two into a texture whose sides are.
// A software GL driver compiles code for every pixel format it generates
// mipmaps for, which cost a tenth of a second per format at start-up;
// halving small pictures here costs microseconds on any driver. The same
// driver compiles a textured program again for each power-of-two class of
// the pictures it samples (both sides, one, neither), so pictures padded
// into one class share one compile. Pure functions, any thread; they fail
// only by returning an empty level for bad sizes.
#include <cstdint>
#include <vector>

namespace RMipChain {

// Pictures up to this many pixels get their levels from the CPU; larger
// ones are left to the driver, which does them faster on real hardware.
constexpr int64_t kMaxCpuPixels = 1024 * 1024;
// A padded picture may take at most this many times its own texels, unless
// the padded storage is at most kSmallPaddedPixels in all.
constexpr int64_t kMaxPaddingFactor = 2;
constexpr int64_t kSmallPaddedPixels = 256 * 256;
// Level k of a padded picture holds exactly the unpadded level while the
// picture's sides that are not powers of two divide by 2^k; below that the
// unpadded level is a row or column short of the padded one's share, and a
// picture drawn that small reads slightly different texels (up to a few
// levels of 255 on controls drawn at a quarter of their pictures). A
// picture is padded only when it stays exact down to this level: drawn at
// more than 1/64 of its size, which any picture drawn at all is.
constexpr int kMinExactLevels = 6;

// One level down: max(1, w / 2) x max(1, h / 2), each pixel the rounded mean
// of its 2x2 block (an odd last row or column is left out; a side of 1
// repeats its only row or column). Empty on a bad size or channel count.
std::vector<uint8_t> Halve(const uint8_t* pixels, int width, int height, int channels,
                           int* outWidth, int* outHeight);

// The smallest power of two at least `side` (1 for sides below 1).
int PowerOfTwoAtLeast(int side);

// How many levels below level 0 a padded picture stays exact: the powers
// of two dividing its sides that are not powers of two (large for none).
int ExactPaddedLevels(int width, int height);

// Whether a picture of this size is stored padded, and the storage size:
// true when a side is not a power of two, the picture stays exact down to
// kMinExactLevels, and the padded storage stays within kMaxCpuPixels and
// within kMaxPaddingFactor times the picture (or within
// kSmallPaddedPixels). False leaves the size as it is.
bool PaddedSize(int width, int height, int* outWidth, int* outHeight);

// The picture in the top-left corner of outWidth x outHeight pixels, its
// last column repeated to the right and its last row below: a sampler
// clamped at the storage's edge then reads at the picture's edge what one
// clamped at the picture's own edge reads. Empty on bad sizes (the storage
// smaller than the picture) or a bad channel count.
std::vector<uint8_t> PadToSize(const uint8_t* pixels, int width, int height, int channels,
                               int outWidth, int outHeight);

}  // namespace RMipChain
