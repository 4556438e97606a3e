#pragma once
// The image module: headers and pixels of image files, embedded assets and
// memory buffers, decoded with stb_image. Files are turned upright by their
// EXIF orientation; images whose longer side exceeds the limit are reduced.
// Pixel buffers handed out are allocated with the C allocator (release them
// with free()); rows run top to bottom without gaps. Any thread.
// Hostile input fails like damaged input (false or null): only JPEG, PNG,
// BMP, TGA and GIF are decoded, only from regular files, and a header that
// declares more than kMaxImageSide or kMaxImagePixels is refused before
// anything is decoded.
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"

namespace RImg {

// The longer side of images that become textures.
constexpr uint32_t kMaxTextureSide = 1024;
// The largest images decoded at all: a side, and the pixels in all.
constexpr int32_t kMaxImageSide = 32768;
constexpr int64_t kMaxImagePixels = 150000000;
// A GIF's decoder holds its whole canvas three times over (nine bytes a
// pixel) however little data the file has; no GIF in a map is this large.
constexpr int64_t kMaxGifPixels = 4096 * 4096;

// Header of an image file: size and pixel type. A grey file reports the
// type it is loaded as (RGB, or RGBA with alpha) so it does not show as a
// mask. True when both sizes are above 0.
bool LoadImageFileInfo(const std::u16string& path, int32_t& width, int32_t& height,
                       int32_t& pixelType);
// Header of an embedded image (a mask for a one-channel asset).
bool LoadImageFileInfoFromAsset(const std::u16string& assetName, int32_t& width,
                                int32_t& height, int32_t& pixelType);
// Header of an image in memory; false for no buffer or size 0.
bool LoadImageInfoFromMemory(const uint8_t* buffer, uint64_t size, int32_t& width,
                             int32_t& height, int32_t& pixelType);

// Decodes a file, turns it upright and reduces it so that its longer side
// is at most maxSide (each side stays at least 1 pixel). Returns the pixels
// (caller frees) or null; width, height, channels and pixelType receive the
// final values, reduced whether it was made smaller.
uint8_t* LoadImageFileInfoGraphicMemory(const std::u16string& path, int32_t& width,
                                        int32_t& height, int32_t& channels,
                                        int32_t& pixelType, RProcessInterface::Key job,
                                        bool& reduced, uint32_t maxSide);

// Decodes an image in memory (no EXIF orientation), reduces it to at most
// kMaxTextureSide and uploads it into textureSlot. The pixels are kept for
// the caller only when both pixelsOut and sizeOut are given; off the main
// thread without them the call returns false at once. Optional outputs may
// be null. Returns the upload's result.
bool LoadImageMemoryIntoGraphicMemory(const uint8_t* buffer, uint64_t size, uint32_t* textureSlot,
                                      int32_t* width, int32_t* height, bool* hasTransparency,
                                      RProcessInterface::Key job, bool* reduced,
                                      uint8_t** pixelsOut, uint64_t* sizeOut);
// The same for an embedded image.
bool LoadImageAssetIntoGraphicMemory(const std::u16string& assetName, uint32_t* textureSlot,
                                     int32_t* width, int32_t* height, bool* hasTransparency,
                                     RProcessInterface::Key job, uint8_t** pixelsOut,
                                     uint64_t* sizeOut);

// The pixels an embedded image uploads as, the decoding steps of
// LoadImageAssetIntoGraphicMemory without the upload: any thread. The
// pixels (the caller frees them) or null.
uint8_t* DecodeAssetForTexture(const std::u16string& assetName, int32_t& width, int32_t& height,
                               int32_t& pixelType);

// The new size of an image whose longer side is cut to maxSide: each side
// scaled in single precision, rounded half away from zero, at least 1.
void ReducedSize(int32_t width, int32_t height, uint32_t maxSide, int32_t& newWidth,
                 int32_t& newHeight);

}  // namespace RImg

// True only for 4 channels when some pixel's alpha is below 255.
bool ImageHasTransparency(const uint8_t* pixels, int32_t width, int32_t height,
                          int32_t channels);
