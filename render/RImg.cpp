#include "render/RImg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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

// An image file: a regular file opened without blocking (a pipe would hang
// the open, a device never ends; both are refused before any read), read by
// stb_image through a buffer.
class ImageFile {
 public:
  explicit ImageFile(const std::u16string& path) {
    std::string system = RStringUtils::ToUTF8(path);
    std::replace(system.begin(), system.end(), '\\', '/');  // as RFile reads stored paths
    m_fd = open(system.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (m_fd >= 0 && (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~ImageFile() {
    if (m_fd >= 0) close(m_fd);
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // The next byte, -1 at the end.
  int Next() {
    if (m_at == m_length && !Refill()) return -1;
    return static_cast<unsigned char>(m_buffer[m_at++]);
  }
  // Reads through the next 0xFF byte: 0xFF, or -1 at the end.
  int NextFF() {
    int b = Next();
    while (b >= 0 && b != 0xFF) b = Next();
    return b;
  }
  // False when the end comes first.
  bool Skip(uint64_t count) {
    const uint64_t buffered = m_length - m_at;
    if (count <= buffered) {
      m_at += static_cast<size_t>(count);
      return true;
    }
    return Seek(Position() + count) && !AtEnd();
  }
  int Read(char* data, int size) {
    int done = 0;
    while (done < size) {
      if (m_at == m_length && !Refill()) break;
      const size_t chunk = std::min(m_length - m_at, static_cast<size_t>(size - done));
      std::memcpy(data + done, m_buffer + m_at, chunk);
      m_at += chunk;
      done += static_cast<int>(chunk);
    }
    return done;
  }
  // stb_image also steps back over bytes it read ahead.
  bool Seek(uint64_t position) {
    if (position >= m_start && position <= m_start + m_length) {
      m_at = static_cast<size_t>(position - m_start);
      return true;
    }
    m_start = position;
    m_at = m_length = 0;
    return position <= static_cast<uint64_t>(INT64_MAX);
  }
  uint64_t Position() const { return m_start + m_at; }
  bool AtEnd() { return m_at == m_length && !Refill(); }

 private:
  bool Refill() {
    m_start += m_length;
    m_at = m_length = 0;
    for (;;) {
      const ssize_t got = pread(m_fd, m_buffer, sizeof(m_buffer), static_cast<off_t>(m_start));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      m_length = static_cast<size_t>(got);
      return true;
    }
  }

  int m_fd = -1;
  char m_buffer[64 * 1024];
  uint64_t m_start = 0;  // file offset of m_buffer[0]
  size_t m_at = 0;
  size_t m_length = 0;
};

int FileRead(void* user, char* data, int size) {
  return static_cast<ImageFile*>(user)->Read(data, size);
}

void FileSkip(void* user, int count) {
  auto* file = static_cast<ImageFile*>(user);
  const uint64_t at = file->Position();
  if (count < 0 && static_cast<uint64_t>(-static_cast<int64_t>(count)) > at) return;
  file->Seek(at + static_cast<uint64_t>(static_cast<int64_t>(count)));
}

int FileEof(void* user) { return static_cast<ImageFile*>(user)->AtEnd() ? 1 : 0; }

const stbi_io_callbacks kFileCallbacks = {FileRead, FileSkip, FileEof};

// Bytes of an image in memory, read like an ImageFile.
class MemoryBytes {
 public:
  MemoryBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int Next() { return m_at < m_size ? m_data[m_at++] : -1; }
  int NextFF() {
    const void* found = std::memchr(m_data + m_at, 0xFF, m_size - m_at);
    if (!found) {
      m_at = m_size;
      return -1;
    }
    m_at = static_cast<size_t>(static_cast<const uint8_t*>(found) - m_data) + 1;
    return 0xFF;
  }
  bool Skip(uint64_t count) {
    if (count >= m_size - m_at) {
      m_at = m_size;
      return false;
    }
    m_at += static_cast<size_t>(count);
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// stb_image 2.27 fills a Huffman table with as many symbols as the JPEG
// declares, past the 256 it has room for. This walks the markers exactly
// as stb_image does (up to the frame header for a header query, through
// every scan for a decode) and answers false when a table it would read
// declares more than 256 symbols. Anything stb_image refuses on its own
// ends the walk with true; it will refuse the image itself.
template <typename Bytes>
bool JpegTablesFit(Bytes& in, bool wholeImage) {
  // A marker byte; -2 when no 0xFF comes first, -1 at the end.
  auto marker = [&in]() {
    int b = in.Next();
    if (b != 0xFF) return b < 0 ? -1 : -2;
    while (b == 0xFF) b = in.Next();
    return b;
  };
  auto length = [&in]() {
    const int high = in.Next();
    const int low = in.Next();
    return high < 0 || low < 0 ? -1 : (high << 8) | low;
  };
  // Reads one segment: 1 when stb_image takes it, 0 for a table that does
  // not fit, -1 when stb_image would stop here.
  auto segment = [&](int m) {
    if (m == 0xC4) {  // Huffman tables, several to a segment
      int left = length();
      if (left < 0) return -1;
      left -= 2;
      while (left > 0) {
        const int kind = in.Next();
        if (kind < 0 || (kind >> 4) > 1 || (kind & 15) > 3) return -1;
        int symbols = 0;
        for (int i = 0; i < 16; ++i) {
          const int count = in.Next();
          if (count > 0) symbols += count;  // past the end stb_image reads zeros
        }
        if (symbols > 256) return 0;
        if (!in.Skip(static_cast<uint64_t>(symbols))) return -1;
        left -= 17 + symbols;
      }
      return left == 0 ? 1 : -1;
    }
    if (m == 0xDD) return length() == 4 && in.Skip(2) ? 1 : -1;  // restart interval
    if (m == 0xDB || (m >= 0xE0 && m <= 0xEF) || m == 0xFE) {    // tables, APPn, comment
      const int size = length();
      return size >= 2 && in.Skip(static_cast<uint64_t>(size - 2)) ? 1 : -1;
    }
    return -1;
  };
  if (marker() != 0xD8) return true;  // no JPEG
  int m = marker();
  while (m != 0xC0 && m != 0xC1 && m != 0xC2) {
    const int taken = segment(m);
    if (taken <= 0) return taken < 0;
    do {
      m = marker();  // padding between segments is skipped
    } while (m == -2);
    if (m < 0) return true;
  }
  if (!wholeImage) return true;
  int size = length();
  if (size < 2 || !in.Skip(static_cast<uint64_t>(size - 2))) return true;
  m = marker();
  for (;;) {
    if (m < 0 || m == 0xD9) return true;
    if (m == 0xDA) {
      size = length();
      if (size < 2 || !in.Skip(static_cast<uint64_t>(size - 2))) return true;
      // The coded data runs to the first marker that is not a restart.
      int b = 0;
      for (;;) {
        b = in.NextFF();
        if (b < 0) return true;
        while (b == 0xFF) b = in.Next();
        if (b < 0) return true;
        if (b != 0 && (b < 0xD0 || b > 0xD7)) break;
      }
      m = b;
      continue;
    }
    if (m == 0xDC) {  // number of lines
      if (!in.Skip(4)) return true;
    } else {
      const int taken = segment(m);
      if (taken <= 0) return taken < 0;
    }
    m = marker();
  }
}

// Sizes no picture of a map needs; decoding them would only cost seconds
// and gigabytes.
bool SizeAllowed(int width, int height, bool gif) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<int64_t>(width) * height <= (gif ? kMaxGifPixels : kMaxImagePixels);
}

// Whether the bytes start as a GIF does; reads the first four.
template <typename Bytes>
bool StartsAsGif(Bytes& in) {
  return in.Next() == 'G' && in.Next() == 'I' && in.Next() == 'F' && in.Next() == '8';
}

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

// The header of an image file that may be decoded: sizes within bounds, no
// JPEG table stb_image cannot hold.
bool FileHeader(const std::u16string& path, int& width, int& height, int& channels) {
  ImageFile file(path);
  if (!file.IsOpen() || !JpegTablesFit(file, false) || !file.Seek(0)) return false;
  const bool gif = StartsAsGif(file);
  if (!file.Seek(0)) return false;
  if (!stbi_info_from_callbacks(&kFileCallbacks, &file, &width, &height, &channels)) return false;
  if (!SizeAllowed(width, height, gif)) {
    LogMessage("RImg::LoadImageFileInfo refused image of %d x %d pixels %s", width, height,
               Utf8(path).c_str());
    return false;
  }
  return true;
}

bool FitsStb(uint64_t size) { return size != 0 && size <= 0x7fffffffu; }

// Checks an image in memory as FileHeader does a file; wholeImage walks
// every JPEG scan as a decode will.
bool MemoryHeader(const uint8_t* buffer, uint64_t size, bool wholeImage, int& width, int& height,
                  int& channels) {
  if (!buffer || !FitsStb(size)) return false;
  MemoryBytes bytes(buffer, static_cast<size_t>(size));
  if (!JpegTablesFit(bytes, wholeImage)) return false;
  MemoryBytes start(buffer, static_cast<size_t>(size));
  const bool gif = StartsAsGif(start);
  if (!stbi_info_from_memory(buffer, static_cast<int>(size), &width, &height, &channels)) {
    return false;
  }
  return SizeAllowed(width, height, gif);
}

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// What a PNG needs before stb_image 2.27 decodes it.
enum class PngCheck { kAsIs, kCleaned, kRefused };

// Two things stb_image mishandles: an image-data chunk of no bytes before
// any image data is copied to a null pointer (undefined behaviour), and a
// chunk length past the end of the file is allocated before the read fails
// (a few bytes asking for 2 GB). Empty chunks carry nothing: `cleaned`
// receives the PNG without them, which decodes the same. A chunk that runs
// past the end cannot decode at all and is refused. Not a PNG: kAsIs.
PngCheck CheckPng(const uint8_t* data, size_t size, std::vector<uint8_t>& cleaned) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < sizeof(kSignature) || std::memcmp(data, kSignature, sizeof(kSignature)) != 0) {
    return PngCheck::kAsIs;
  }
  std::vector<size_t> dropped;  // starts of empty chunks, 12 bytes each
  bool sawData = false;
  size_t at = sizeof(kSignature);
  for (;;) {
    if (size - at < 12) return PngCheck::kRefused;  // ends before its end chunk
    const uint32_t length = Be32(data + at);
    if (length > size - at - 12) return PngCheck::kRefused;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
    if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
      if (length == 0 && !sawData) dropped.push_back(at);
      if (length > 0) sawData = true;
    }
    at += 12 + static_cast<size_t>(length);
  }
  if (dropped.empty()) return PngCheck::kAsIs;
  cleaned.assign(data, data + size);
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    cleaned.erase(cleaned.begin() + static_cast<std::ptrdiff_t>(*it),
                  cleaned.begin() + static_cast<std::ptrdiff_t>(*it + 12));
  }
  return PngCheck::kCleaned;
}

// Decodes checked bytes (MemoryHeader with wholeImage) into wantedChannels.
uint8_t* DecodeMemory(const uint8_t* buffer, uint64_t size, int wantedChannels, int& width,
                      int& height) {
  std::vector<uint8_t> cleaned;
  switch (CheckPng(buffer, static_cast<size_t>(size), cleaned)) {
    case PngCheck::kRefused:
      return nullptr;
    case PngCheck::kCleaned:
      buffer = cleaned.data();
      size = cleaned.size();
      break;
    case PngCheck::kAsIs:
      break;
  }
  int channelsInFile = 0;
  return stbi_load_from_memory(buffer, static_cast<int>(size), &width, &height, &channelsInFile,
                               wantedChannels);
}

// The file is read whole and decoded from memory: one read, and the bytes
// checked are the bytes decoded, whatever happens to the file meanwhile.
uint8_t* DecodeFile(const std::u16string& path, int wantedChannels, int& width, int& height) {
  uint64_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = RFile::ReadFileData(path, size);
  int w = 0, h = 0, channelsInFile = 0;
  if (!bytes || !MemoryHeader(bytes.get(), size, true, w, h, channelsInFile)) return nullptr;
  return DecodeMemory(bytes.get(), size, wantedChannels, width, height);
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
  // The table's names carry no extension while callers name files with
  // one: a name without an extension names no asset, as AssetExists says.
  const std::u16string base = RFile::RemoveExtension(assetName);
  if (base.empty()) return false;
  const int32_t id = RAssetRegistry::GetResourceId(base);
  if (id == 0 || !RAssetRegistry::FindResource(id, data, size)) return false;
  return data != nullptr && size != 0;
}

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
  int w = 0, h = 0, channels = 0;
  if (!MemoryHeader(buffer, size, false, w, h, channels)) return false;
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

namespace {

// The pixels an image in memory uploads as: decoded without EXIF
// orientation, reduced to at most kMaxTextureSide. Null on failure.
uint8_t* DecodeForTexture(const uint8_t* buffer, uint64_t size, int32_t& width, int32_t& height,
                          int32_t& pixelType, bool& reduced) {
  int headerWidth = 0, headerHeight = 0, channelsInHeader = 0;
  if (!MemoryHeader(buffer, size, true, headerWidth, headerHeight, channelsInHeader)) {
    return nullptr;
  }
  pixelType = PixelTypeOf(channelsInHeader, false);
  const int channels = ChannelsOf(pixelType);
  int dw = 0, dh = 0;
  uint8_t* pixels = DecodeMemory(buffer, size, channels, dw, dh);
  if (!pixels) return nullptr;
  pixels = ReduceIfLarger(pixels, dw, dh, channels, kMaxTextureSide, nullptr, reduced);
  width = dw;
  height = dh;
  return pixels;
}

}  // namespace

uint8_t* DecodeAssetForTexture(const std::u16string& assetName, int32_t& width, int32_t& height,
                               int32_t& pixelType) {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!AssetBytes(assetName, data, size)) return nullptr;
  bool reduced = false;
  return DecodeForTexture(data, size, width, height, pixelType, reduced);
}

bool LoadImageMemoryIntoGraphicMemory(const uint8_t* buffer, uint64_t size, uint32_t* textureSlot,
                                      int32_t* width, int32_t* height, bool* hasTransparency,
                                      RProcessInterface::Key job, bool* reduced,
                                      uint8_t** pixelsOut, uint64_t* sizeOut) {
  // Off the main thread only a caller that keeps the pixels may decode:
  // the upload alone would then wait for a tick and give nothing back.
  const bool keepPixels = pixelsOut && sizeOut;
  if (!keepPixels && !RDevice::IsMainThread()) return false;
  int32_t dw = 0, dh = 0, pixelType = 0;
  bool wasReduced = false;
  uint8_t* pixels = DecodeForTexture(buffer, size, dw, dh, pixelType, wasReduced);
  if (!pixels) return false;
  const int channels = ChannelsOf(pixelType);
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
