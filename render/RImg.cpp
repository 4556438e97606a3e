#include "render/RImg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <stb/stb_image.h>

#include "foundation/RAssetRegistry.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "render/RImageResize.h"
#include "render/RImgExifStream.h"
#include "render/RTexture.h"
#include "foundation/RLang.h"

namespace RImg {
namespace {

// stb_image reads files through these, over a stream opened by RFile (so
// that paths are handled the same everywhere).
int StreamRead(void* user, char* data, int size) {
  auto* stream = static_cast<std::ifstream*>(user);
  stream->read(data, size);
  return static_cast<int>(stream->gcount());
}

void StreamSkip(void* user, int count) {
  auto* stream = static_cast<std::ifstream*>(user);
  stream->clear();
  stream->seekg(count, std::ios::cur);
}

int StreamEof(void* user) {
  auto* stream = static_cast<std::ifstream*>(user);
  return stream->peek() == std::char_traits<char>::eof() ? 1 : 0;
}

const stbi_io_callbacks kStreamCallbacks = {StreamRead, StreamSkip, StreamEof};

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// The pixel type a decoded image of that many channels becomes. Assets and
// memory images keep one-channel images as alpha masks (icons are drawn
// tinted); a user's grey photo is shown in grey, not as a silhouette.
int32_t PixelTypeOf(int channels, bool greyAsColour) {
  if (channels == 1) return greyAsColour ? kPixelTypeRGB : kPixelTypeAlpha;
  if (channels == 3) return kPixelTypeRGB;
  return kPixelTypeRGBA;
}

int ChannelsOf(int32_t pixelType) { return BytesPerPixel(pixelType); }

bool FileHeader(const std::u16string& path, int& width, int& height, int& channels) {
  std::ifstream stream;
  if (!RFile::OpenInputStream(stream, path)) return false;
  return stbi_info_from_callbacks(&kStreamCallbacks, &stream, &width, &height, &channels) != 0;
}

uint8_t* DecodeFile(const std::u16string& path, int wantedChannels, int& width, int& height) {
  std::ifstream stream;
  if (!RFile::OpenInputStream(stream, path)) return nullptr;
  int channelsInFile = 0;
  return stbi_load_from_callbacks(&kStreamCallbacks, &stream, &width, &height, &channelsInFile,
                                  wantedChannels);
}

// Turns the pixels by an EXIF orientation (3: 180 degrees, 6: clockwise,
// 8: counter-clockwise); other values leave them as they are. Returns the
// (possibly new) buffer; null only when memory runs out.
uint8_t* ApplyOrientation(uint8_t* pixels, int& width, int& height, int channels,
                          uint16_t orientation) {
  if (orientation != 3 && orientation != 6 && orientation != 8) return pixels;
  const size_t bytes = static_cast<size_t>(width) * height * channels;
  auto* turned = static_cast<uint8_t*>(malloc(bytes));
  if (!turned) {
    free(pixels);
    return nullptr;
  }
  const int newWidth = orientation == 3 ? width : height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int nx = 0, ny = 0;
      if (orientation == 3) {
        nx = width - 1 - x;
        ny = height - 1 - y;
      } else if (orientation == 6) {
        nx = height - 1 - y;
        ny = x;
      } else {
        nx = y;
        ny = width - 1 - x;
      }
      memcpy(turned + (static_cast<size_t>(ny) * newWidth + nx) * channels,
             pixels + (static_cast<size_t>(y) * width + x) * channels, channels);
    }
  }
  free(pixels);
  if (orientation != 3) std::swap(width, height);
  return turned;
}

// Reduces pixels whose longer side exceeds maxSide; the old buffer is
// released either way. Null when the resampler fails.
// `turned` says that the pixels will be turned by 90 degrees afterwards, so
// the size the user is shown is the other way round.
uint8_t* ReduceIfLarger(uint8_t* pixels, int& width, int& height, int channels,
                        uint32_t maxSide, RProcessInterface::Key job, bool& reduced,
                        bool turned = false) {
  reduced = false;
  const int longer = width > height ? width : height;
  if (static_cast<uint32_t>(longer) <= maxSide) return pixels;
  int newWidth = 0, newHeight = 0;
  ReducedSize(width, height, maxSide, newWidth, newHeight);
  if (job) {
    const int32_t shownWidth = turned ? newHeight : newWidth;
    const int32_t shownHeight = turned ? newWidth : newHeight;
    RProcessInterface::SetMessage(job, RLang::GetInstance().Translate(u"Resizing to ") +
                                           RStringUtils::Int64ToString(shownWidth) + u" x " +
                                           RStringUtils::Int64ToString(shownHeight));
  }
  uint8_t* resized = ResizeImagePixels(pixels, width, height, newWidth, newHeight, channels, job);
  free(pixels);
  if (!resized) return nullptr;
  width = newWidth;
  height = newHeight;
  reduced = true;
  return resized;
}

bool AssetBytes(const std::u16string& assetName, const uint8_t*& data, uint64_t& size) {
  std::u16string base = RFile::RemoveExtension(assetName);
  if (base.empty()) base = assetName;
  const int32_t id = RAssetRegistry::GetResourceId(base);
  if (id == 0 || !RAssetRegistry::FindResource(id, data, size)) return false;
  return data != nullptr && size != 0;
}

bool FitsStb(uint64_t size) { return size != 0 && size <= 0x7fffffffu; }

}  // namespace

void ReducedSize(int32_t width, int32_t height, uint32_t maxSide, int32_t& newWidth,
                 int32_t& newHeight) {
  const float longer = static_cast<float>(width > height ? width : height);
  const float scale = static_cast<float>(maxSide) / longer;
  // A very thin image keeps one pixel on its short side instead of none.
  newWidth = static_cast<int32_t>(std::lround(static_cast<float>(width) * scale));
  newHeight = static_cast<int32_t>(std::lround(static_cast<float>(height) * scale));
  if (newWidth < 1) newWidth = 1;
  if (newHeight < 1) newHeight = 1;
}

bool LoadImageFileInfo(const std::u16string& path, int32_t& width, int32_t& height,
                       int32_t& pixelType) {
  if (!RFile::FileExists(path)) {
    LogMessage("Img::LoadImageFileInfo File does not exist:%s", Utf8(path).c_str());
    return false;
  }
  LogMessage("RImg::LoadImageFileInfo sImgPath:%s", Utf8(path).c_str());
  int w = 0, h = 0, channels = 0;
  if (!FileHeader(path, w, h, channels)) return false;
  width = w;
  height = h;
  pixelType = PixelTypeOf(channels, true);
  return width > 0 && height > 0;
}

bool LoadImageInfoFromMemory(const uint8_t* buffer, uint64_t size, int32_t& width,
                             int32_t& height, int32_t& pixelType) {
  if (!buffer || !FitsStb(size)) return false;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(buffer, static_cast<int>(size), &w, &h, &channels)) return false;
  width = w;
  height = h;
  pixelType = PixelTypeOf(channels, false);
  return width > 0 && height > 0;
}

bool LoadImageFileInfoFromAsset(const std::u16string& assetName, int32_t& width,
                                int32_t& height, int32_t& pixelType) {
  LogMessage("RImg::LoadImageFileInfoFromAsset sAsset:%s", Utf8(assetName).c_str());
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!AssetBytes(assetName, data, size)) return false;
  return LoadImageInfoFromMemory(data, size, width, height, pixelType);
}

uint8_t* LoadImageFileInfoGraphicMemory(const std::u16string& path, int32_t& width,
                                        int32_t& height, int32_t& channels,
                                        int32_t& pixelType, RProcessInterface::Key job,
                                        bool& reduced, uint32_t maxSide) {
  if (!LoadImageFileInfo(path, width, height, pixelType)) {
    LogMessage("RImg::LoadImageFileInfoGraphicMemory RImg::LoadImageFileInfo failed for image %s",
               Utf8(path).c_str());
    return nullptr;
  }
  if (job) {
    RProcessInterface::SetMessage(job, RLang::GetInstance().Translate(u"Loading image..."));
  }
  channels = ChannelsOf(pixelType);
  int w = 0, h = 0;
  uint8_t* pixels = DecodeFile(path, channels, w, h);
  if (!pixels) {
    LogMessage("RImg::LoadImageFileInfoGraphicMemory stbi_load failed for image %s",
               Utf8(path).c_str());
    return nullptr;
  }
  // Photos are turned upright by their EXIF orientation and reduced. The
  // reduction runs first: both axes are resampled alike, so the pixels are
  // the same, and far fewer of them have to be turned.
  const uint16_t orientation = ReadExifOrientation(path);
  const bool quarterTurn = orientation == 6 || orientation == 8;
  pixels = ReduceIfLarger(pixels, w, h, channels, maxSide, job, reduced, quarterTurn);
  if (pixels) pixels = ApplyOrientation(pixels, w, h, channels, orientation);
  if (!pixels) {
    LogMessage("RImg::LoadImageFileInfoGraphicMemory ResizeImage failed for image %s",
               Utf8(path).c_str());
    return nullptr;
  }
  width = w;
  height = h;
  return pixels;
}

bool LoadImageMemoryIntoGraphicMemory(const uint8_t* buffer, uint64_t size, uint32_t* textureSlot,
                                      int32_t* width, int32_t* height, bool* hasTransparency,
                                      RProcessInterface::Key job, bool* reduced,
                                      uint8_t** pixelsOut, uint64_t* sizeOut) {
  // Off the main thread only a caller that keeps the pixels may decode:
  // the upload alone would then wait for a tick and give nothing back.
  const bool keepPixels = pixelsOut && sizeOut;
  if (!keepPixels && !RDevice::IsMainThread()) return false;
  int32_t w = 0, h = 0, pixelType = 0;
  if (!LoadImageInfoFromMemory(buffer, size, w, h, pixelType)) return false;
  const int channels = ChannelsOf(pixelType);
  int dw = 0, dh = 0, channelsInFile = 0;
  uint8_t* pixels = stbi_load_from_memory(buffer, static_cast<int>(size), &dw, &dh,
                                          &channelsInFile, channels);
  if (!pixels) return false;
  bool wasReduced = false;
  pixels = ReduceIfLarger(pixels, dw, dh, channels, kMaxTextureSide, nullptr, wasReduced);
  if (!pixels) return false;
  (void)job;
  if (reduced) *reduced = wasReduced;
  if (width) *width = dw;
  if (height) *height = dh;
  if (hasTransparency) *hasTransparency = ImageHasTransparency(pixels, dw, dh, channels);
  RTextureUploadRequest request;
  request.pixels = pixels;
  request.textureSlot = textureSlot;
  request.width = dw;
  request.height = dh;
  request.pixelType = pixelType;
  const bool uploaded = UploadTexture(request);
  if (keepPixels) {
    *pixelsOut = pixels;
    *sizeOut = static_cast<uint64_t>(dw) * dh * channels;
  } else {
    free(pixels);
  }
  return uploaded;
}

bool LoadImageAssetIntoGraphicMemory(const std::u16string& assetName, uint32_t* textureSlot,
                                     int32_t* width, int32_t* height, bool* hasTransparency,
                                     RProcessInterface::Key job, uint8_t** pixelsOut,
                                     uint64_t* sizeOut) {
  LogMessage("RImg::LoadImageAssetIntoGraphicMemory sAssetPath:%s", Utf8(assetName).c_str());
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!AssetBytes(assetName, data, size)) return false;
  return LoadImageMemoryIntoGraphicMemory(data, size, textureSlot, width, height,
                                          hasTransparency, job, nullptr, pixelsOut, sizeOut);
}

}  // namespace RImg

bool ImageHasTransparency(const uint8_t* pixels, int32_t width, int32_t height,
                          int32_t channels) {
  if (!pixels || channels != 4 || width < 1 || height < 1) return false;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i * 4 + 3] < 255) return true;
  }
  return false;
}
