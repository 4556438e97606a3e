#pragma once
// RBitmap, the renderer's image: a size, a pixel type, optionally the pixels
// in memory and optionally an OpenGL texture made from them. Bitmaps may be
// filled by worker threads: every live bitmap is in a process-wide registry
// (guarded by the application lock), and a worker attaches its result only
// when the bitmap it loads into is still the one it started with.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/RColorRGBA.h"
#include "foundation/RProcessInterface.h"
#include "render/RTexture.h"

class RInput;

namespace RImg {

class RBitmap {
 public:
  RBitmap();
  ~RBitmap();
  // Copies are made with Assign only.
  RBitmap(const RBitmap&) = delete;
  RBitmap& operator=(const RBitmap&) = delete;

  // Whether the pointer is a live bitmap.
  static bool IsRegistered(const RBitmap* bitmap);

  // Releases pixels (cancelling queued uploads of them first) and texture;
  // keepInfo keeps name, size and type. Returns DeleteTexture's result.
  bool Unload(bool keepInfo);
  // Releases only the pixels, once the texture no longer needs them.
  void FreePixels();
  // A copy of the other bitmap's content and pixels, without its texture.
  void Assign(const RBitmap& other);

  // Takes ownership of pixels (allocated with malloc). With upload, also
  // makes the texture; when that fails the buffer stays the caller's.
  bool SetData(uint8_t* pixels, int32_t width, int32_t height, int32_t pixelType,
               const char16_t* name, bool upload);
  // Loads an image file: turned upright, reduced to 1024, uploaded.
  bool Load1(const std::u16string& path, RProcessInterface::Key job);
  // Decodes an image held in memory, reduced to 1024, uploaded.
  bool LoadFromMemory(const uint8_t* buffer, uint64_t size, RProcessInterface::Key job,
                      const char16_t* name);
  // Only size and pixel type of an embedded image.
  bool LoadInfoFromAsset(const std::u16string& assetName);

  // Pixel operations; each does nothing when the pixel size does not match
  // the dimensions.
  // A new registered bitmap (caller owns) cropped (rect top, left, bottom,
  // right; all 0 for none), turned by 90, 180 or 270 degrees, mirrored and
  // multiplied by a colour (opaque white for none).
  RBitmap* CopyCropRotate(const float rect[4], float angle, bool mirrorTopBottom,
                          bool mirrorLeftRight, RColorRGBA colour) const;
  // Turns the pixels 90 degrees clockwise; width and height swap.
  void Rotate90();
  // Each pixel's first min(bytes per pixel, 3) bytes times r, g, b / 255.
  void MultiplyColor(RColorRGBA colour);
  // Main thread: gives a texture-only bitmap its pixels back (RGBA).
  bool ReadPixelsFromTexture();

  // Saving (RImageSave.cpp). The format follows the path's extension:
  // jpg/jpeg/jfif/jpe, png, bmp/dib, tga, pdf. A file is replaced only
  // once the new one is complete.
  // With a live target: a background job on a copy of the pixels, reporting
  // finishedId or failedId to the target; true once started. Otherwise at
  // once.
  bool SaveImageFile(const std::u16string& path, int32_t quality, int32_t finishedId,
                     int32_t failedId, RInput* target, bool modal);
  bool SaveToFile(const std::u16string& path, int32_t quality, RProcessInterface::Key job);
  bool SaveJPG(const std::u16string& path, int32_t quality, int32_t finishedId,
               int32_t failedId, RInput* target);
  bool SavePNG(const std::u16string& path, int32_t finishedId, int32_t failedId,
               RInput* target);
  // Writes the bitmap to path, unloads it and returns the file's bytes as
  // base64 text / as a buffer (null when the file could not be read back).
  bool ToBase64(const std::u16string& path, RProcessInterface::Key job, std::u16string& text);
  bool ToImageFileBytes(const std::u16string& path, RProcessInterface::Key job,
                        std::unique_ptr<uint8_t[]>& bytes, uint64_t& size);

  const std::u16string& GetName() const { return m_name; }
  int64_t GetFileTime() const { return m_fileTime; }
  const uint8_t* GetPixels() const { return m_pixels; }
  uint8_t* GetPixels() { return m_pixels; }
  int64_t GetPixelSize() const { return m_pixelSize; }
  int32_t GetPixelType() const { return m_pixelType; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool IsLoaded() const { return m_loaded; }
  bool HasInformation() const { return m_hasInformation; }
  uint32_t GetTextureId() const { return m_textureId; }
  bool HasTransparency() const { return m_hasTransparency; }
  bool IsReduced() const { return m_reduced; }

 private:
  // The registration token of a live bitmap (0 when not registered).
  // Call with the application lock held.
  static uint64_t TokenOf(const RBitmap* bitmap);
  // TokenOf(this), taking the application lock for it.
  uint64_t LockedToken() const;

  // A decoded image with its texture, not yet attached to a bitmap.
  struct Decoded {
    uint8_t* pixels = nullptr;
    int64_t pixelSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelType = 0;
    uint32_t texture = kNoTexture;
    bool transparent = false;
    bool reduced = false;
  };
  // Attaches `image` as this bitmap's content under the application lock,
  // unless the bitmap was destroyed or loaded again since `token` was
  // taken: then the image is discarded. True either way, as a load into a
  // bitmap that has gone is no failure of the load.
  bool AdoptDecoded(uint64_t token, const Decoded& image, const std::u16string& name,
                    int64_t fileTime);
  bool HasConsistentPixels() const;
  void ReleasePixels();
  void ReplacePixels(uint8_t* pixels, int32_t width, int32_t height);
  void Rotate270();
  void MirrorLeftRight();
  void MirrorTopBottom();

  std::u16string m_name;
  int64_t m_fileTime = 0;
  uint8_t* m_pixels = nullptr;
  int64_t m_pixelSize = 0;  // width x height x bytes per pixel
  int32_t m_pixelType = kPixelTypeRGB;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_loaded = false;
  bool m_hasInformation = false;
  uint32_t m_textureId = kNoTexture;
  bool m_hasTransparency = false;
  bool m_reduced = true;
};

// Reads a block of the current framebuffer (main thread): width x height x
// 4 bytes RGBA, top row first, y counted from the top of the view; the
// buffer's size goes to sizeOut. Null on an OpenGL error. Free with free().
uint8_t* ReadFramebufferPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                               uint64_t& sizeOut);

}  // namespace RImg

using RImg::RBitmap;
