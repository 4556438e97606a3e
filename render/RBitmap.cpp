#include "render/RBitmap.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "render/RImg.h"

namespace RImg {
namespace {

// The live bitmaps, each with the token it got at construction, so that a
// late worker never mistakes a new bitmap at a reused address for the one
// it loaded into. Guarded by the application lock; never destroyed, so a
// worker finishing during exit still finds it.
struct BitmapRegistry {
  std::map<const RBitmap*, uint64_t> live;
  uint64_t lastToken = 0;
};

BitmapRegistry& Registry() {
  static BitmapRegistry* registry = new BitmapRegistry();
  return *registry;
}

// A decoded result that no bitmap took: its pixels and texture go.
void Discard(uint8_t* pixels, uint32_t textureId) {
  if (pixels) {
    CancelTextureUploadByData(pixels);
    free(pixels);
  }
  DeleteTexture(textureId);
}

}  // namespace

RBitmap::RBitmap() {
  RMutexLock lock(GetAppLock());
  BitmapRegistry& registry = Registry();
  registry.live[this] = ++registry.lastToken;
}

RBitmap::~RBitmap() {
  Unload(false);
  RMutexLock lock(GetAppLock());
  Registry().live.erase(this);
}

bool RBitmap::IsRegistered(const RBitmap* bitmap) {
  RMutexLock lock(GetAppLock());
  return TokenOf(bitmap) != 0;
}

uint64_t RBitmap::TokenOf(const RBitmap* bitmap) {
  const auto& live = Registry().live;
  auto it = live.find(bitmap);
  return it == live.end() ? 0 : it->second;
}

uint64_t RBitmap::LockedToken() const {
  RMutexLock lock(GetAppLock());
  return TokenOf(this);
}

bool RBitmap::AdoptDecoded(uint64_t token, const Decoded& image, const std::u16string& name,
                           int64_t fileTime) {
  RMutexLock lock(GetAppLock());
  if (token == 0 || TokenOf(this) != token) {
    Discard(image.pixels, image.texture);
    return true;
  }
  Unload(false);
  m_reduced = image.reduced;
  m_name = name;
  m_fileTime = fileTime;
  m_textureId = image.texture;
  m_hasTransparency = image.transparent;
  m_pixels = image.pixels;
  m_pixelSize = image.pixelSize;
  m_width = image.width;
  m_height = image.height;
  m_pixelType = image.pixelType;
  m_loaded = true;
  m_hasInformation = true;
  return true;
}

void RBitmap::ReleasePixels() {
  if (!m_pixels) return;
  // The main thread must never upload memory that is freed here.
  CancelTextureUploadByData(m_pixels);
  CancelTextureUploadById(m_textureId);
  free(m_pixels);
  m_pixels = nullptr;
}

bool RBitmap::Unload(bool keepInfo) {
  ReleasePixels();
  if (!keepInfo) {
    m_pixelSize = 0;
    m_pixelType = kPixelTypeRGB;
    m_width = 0;
    m_height = 0;
    m_hasInformation = false;
    m_name.clear();
    m_fileTime = 0;
  }
  const bool deleted = DeleteTexture(m_textureId);
  m_textureId = kNoTexture;
  m_loaded = false;
  return deleted;
}

void RBitmap::FreePixels() { ReleasePixels(); }

void RBitmap::Assign(const RBitmap& other) {
  if (&other == this) return;
  Unload(false);
  if (other.m_pixels && other.m_pixelSize > 0) {
    m_pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(other.m_pixelSize)));
    if (m_pixels) {
      memcpy(m_pixels, other.m_pixels, static_cast<size_t>(other.m_pixelSize));
      m_pixelSize = other.m_pixelSize;
    }
  }
  m_width = other.m_width;
  m_height = other.m_height;
  m_pixelType = other.m_pixelType;
  m_loaded = other.m_loaded;
  m_hasInformation = other.m_hasInformation;
  m_name = other.m_name;
  m_fileTime = other.m_fileTime;
  m_hasTransparency = other.m_hasTransparency;
  m_reduced = other.m_reduced;
}

bool RBitmap::SetData(uint8_t* pixels, int32_t width, int32_t height, int32_t pixelType,
                      const char16_t* name, bool upload) {
  if (!pixels) return false;
  const uint64_t token = LockedToken();
  if (token == 0) {
    // The bitmap is gone; the buffer it was given goes with it.
    Discard(pixels, kNoTexture);
    return true;
  }
  // The texture is made before the lock is taken again: off the main thread
  // the upload waits for a frame tick, which needs the application lock.
  uint32_t texture = kNoTexture;
  bool uploaded = false;
  if (upload) {
    RTextureUploadRequest request;
    request.pixels = pixels;
    request.textureSlot = &texture;
    request.width = width;
    request.height = height;
    request.pixelType = pixelType;
    uploaded = UploadTexture(request);
    if (!uploaded) DeleteTexture(texture);
  }
  RMutexLock lock(GetAppLock());
  if (TokenOf(this) != token) {
    // Destroyed meanwhile: the buffer would have become its own.
    Discard(pixels, uploaded ? texture : kNoTexture);
    return true;
  }
  if (pixels != m_pixels) {
    Unload(false);
    m_reduced = false;
  }
  m_name = name ? name : u"";
  m_fileTime = RTime::Now();
  m_width = width;
  m_height = height;
  m_pixelType = pixelType;
  m_pixelSize = static_cast<int64_t>(width) * height * BytesPerPixel(pixelType);
  if (upload) {
    if (!uploaded) {
      // The buffer stays the caller's.
      if (m_pixels == pixels) m_pixels = nullptr;
      return false;
    }
    DeleteTexture(m_textureId);
    m_textureId = texture;
  }
  m_pixels = pixels;
  m_loaded = true;
  m_hasInformation = true;
  return true;
}

bool RBitmap::Load1(const std::u16string& path, RProcessInterface::Key job) {
  LogMessage("RBitmap::Load1 Image:%s",
             RStringUtils::ToUTF8(RFile::GetFileNameWithExtension(path)).c_str());
  // Nothing of this bitmap is touched until the result is attached under the
  // lock: the bitmap may be destroyed while a worker loads into it.
  const uint64_t token = LockedToken();
  Decoded image;
  if (!LoadImageFileInfo(path, image.width, image.height, image.pixelType)) return false;
  int32_t channels = 0;
  image.pixels = LoadImageFileInfoGraphicMemory(path, image.width, image.height, channels,
                                                image.pixelType, job, image.reduced,
                                                kMaxTextureSide);
  if (!image.pixels) return false;
  image.pixelSize = static_cast<int64_t>(image.width) * image.height * channels;
  image.transparent = ImageHasTransparency(image.pixels, image.width, image.height, channels);
  RTextureUploadRequest request;
  request.name = path;
  request.pixels = image.pixels;
  request.textureSlot = &image.texture;
  request.width = image.width;
  request.height = image.height;
  request.pixelType = image.pixelType;
  if (!UploadTexture(request)) {
    Discard(image.pixels, image.texture);
    return false;
  }
  return AdoptDecoded(token, image, path, RFile::GetModifiedTime(path));
}

bool RBitmap::LoadFromMemory(const uint8_t* buffer, uint64_t size, RProcessInterface::Key job,
                             const char16_t* name) {
  const uint64_t token = LockedToken();
  Decoded image;
  if (!LoadImageInfoFromMemory(buffer, size, image.width, image.height, image.pixelType)) {
    return false;
  }
  uint64_t pixelSize = 0;
  if (!LoadImageMemoryIntoGraphicMemory(buffer, size, &image.texture, &image.width,
                                        &image.height, &image.transparent, job, &image.reduced,
                                        &image.pixels, &pixelSize)) {
    Discard(image.pixels, image.texture);
    return false;
  }
  image.pixelSize = static_cast<int64_t>(pixelSize);
  return AdoptDecoded(token, image, name ? name : u"", RTime::Now());
}

bool RBitmap::LoadInfoFromAsset(const std::u16string& assetName) {
  LogMessage("RBitmap::LoadInfoFromAsset Image:%s",
             RStringUtils::ToUTF8(RFile::GetFileNameWithExtension(assetName)).c_str());
  int32_t width = 0, height = 0, pixelType = 0;
  if (!LoadImageFileInfoFromAsset(assetName, width, height, pixelType)) return false;
  RMutexLock lock(GetAppLock());
  if (TokenOf(this) == 0) return true;
  Unload(false);
  m_name = assetName;
  m_fileTime = RFile::GetModifiedTime(assetName);
  m_width = width;
  m_height = height;
  m_pixelType = pixelType;
  m_hasInformation = true;
  return true;
}

}  // namespace RImg
