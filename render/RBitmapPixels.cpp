// Pixel operations on bitmaps and the read-back of pixels from OpenGL.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RMutex.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"

namespace RImg {
namespace {

// Swaps rows pairwise from the outside in, holding one row in a temporary buffer. With 5 rows it
// exchanges 0 with 4 and 1 with 3, and the middle row stays where it is.
void ReverseRows(uint8_t* pixels, int32_t height, size_t rowBytes) {
  std::vector<uint8_t> row(rowBytes);
  for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = pixels + static_cast<size_t>(top) * rowBytes;
    uint8_t* b = pixels + static_cast<size_t>(bottom) * rowBytes;
    memcpy(row.data(), a, rowBytes);
    memcpy(a, b, rowBytes);
    memcpy(b, row.data(), rowBytes);
  }
}

// A copy of width x height pixels turned a quarter: the pixel at (x, y)
// goes to the (column, row) that `target` gives, in a picture height
// pixels wide. Null when memory runs out.
template <typename Target>
uint8_t* TurnedPixels(const uint8_t* pixels, int32_t width, int32_t height, size_t bpp,
                      Target target) {
  // The size_t cast comes first, so the whole product is computed in size_t and not in 32-bit int.
  auto* turned = static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * height * bpp));
  if (!turned) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const auto [column, row] = target(x, y);
      // The turned picture is `height` pixels wide, so that is its row stride, while the source is
      // still indexed by `width`.
      memcpy(turned + (static_cast<size_t>(row) * height + column) * bpp,
             pixels + (static_cast<size_t>(y) * width + x) * bpp, bpp);
    }
  }
  return turned;
}

}  // namespace

// The gate for every in-place pixel operation: the loops trust width, height and bytes per pixel,
// so the buffer must be exactly that large. A 10 x 4 bitmap at 3 bytes per pixel must hold 120
// bytes.
bool RBitmap::HasConsistentPixels() const {
  return m_pixels && m_width > 0 && m_height > 0 &&
         m_pixelSize == static_cast<int64_t>(m_width) * m_height * BytesPerPixel(m_pixelType);
}

// Takes ownership of `pixels`, which must come from malloc because it is later released with free.
// The old buffer goes first, so the new one must already be fully built from it. The pixel type
// stays, and the size is derived from it.
void RBitmap::ReplacePixels(uint8_t* pixels, int32_t width, int32_t height) {
  free(m_pixels);
  m_pixels = pixels;
  m_width = width;
  m_height = height;
  m_pixelSize = static_cast<int64_t>(width) * height * BytesPerPixel(m_pixelType);
}

// Works on a private copy in a fixed order: crop, turn, mirror, colour. The rectangle therefore
// refers to the unturned source, while the mirror directions refer to the picture after turning. A
// step whose buffer cannot be allocated leaves the copy as it was before that step.
RBitmap* RBitmap::CopyCropRotate(const float rect[4], float angle, bool mirrorTopBottom,
                                 bool mirrorLeftRight, RColorRGBA colour) const {
  auto* copy = new RBitmap();
  {
    // Loaded images are attached to bitmaps under this same lock, so holding it keeps the source
    // from changing while it is copied. The later steps touch only the copy and run without it.
    RMutexLock lock(GetAppLock());
    copy->Assign(*this);
  }
  const float top = rect ? rect[0] : 0, left = rect ? rect[1] : 0;
  const float bottom = rect ? rect[2] : 0, right = rect ? rect[3] : 0;
  if ((top != 0 || left != 0 || bottom != 0 || right != 0) && copy->HasConsistentPixels()) {
    // Callers give rectangles inside the image; others are clamped so that
    // no pixel outside the source is read.
    const int32_t x0 = std::min(std::max(0, static_cast<int32_t>(left)), copy->m_width);
    const int32_t y0 = std::min(std::max(0, static_cast<int32_t>(top)), copy->m_height);
    // The far edge is clamped before the subtraction, and the size is limited again below to what
    // lies beyond the start. In an image 100 wide, left 80 and right 120 give x0 = 80 and width =
    // 100 - 80 = 20.
    int32_t width = std::abs(std::min(static_cast<int32_t>(right), copy->m_width) - x0);
    int32_t height = std::abs(std::min(static_cast<int32_t>(bottom), copy->m_height) - y0);
    width = std::min(width, copy->m_width - x0);
    height = std::min(height, copy->m_height - y0);
    const size_t bpp = BytesPerPixel(copy->m_pixelType);
    auto* cropped = width > 0 && height > 0
                        ? static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * height * bpp))
                        : nullptr;
    if (cropped) {
      for (int32_t y = 0; y < height; ++y) {
        memcpy(cropped + static_cast<size_t>(y) * width * bpp,
               copy->m_pixels + (static_cast<size_t>(y0 + y) * copy->m_width + x0) * bpp,
               static_cast<size_t>(width) * bpp);
      }
      copy->ReplacePixels(cropped, width, height);
    }
  }
  // Exact comparison: an angle other than these three values leaves the picture unturned.
  if (angle == 90.0f) {
    copy->Rotate90();
  } else if (angle == 180.0f) {
    copy->Rotate90();
    copy->Rotate90();
  } else if (angle == 270.0f) {
    copy->Rotate270();
  }
  if (mirrorLeftRight) copy->MirrorLeftRight();
  if (mirrorTopBottom) copy->MirrorTopBottom();
  // White would multiply by 255 / 255 and change nothing, so the pass over the pixels is skipped.
  if (!(colour == RColorRGBA(255, 255, 255, 255))) copy->MultiplyColor(colour);
  return copy;
}

// The old bottom row becomes the left column. In a 3 x 2 picture, pixel (0, 0) goes to column 1,
// row 0, the top right corner of the 2 x 3 result.
void RBitmap::Rotate90() {
  if (!HasConsistentPixels()) return;
  const int32_t height = m_height;
  uint8_t* turned =
      TurnedPixels(m_pixels, m_width, m_height, BytesPerPixel(m_pixelType),
                   [height](int32_t x, int32_t y) { return std::pair{height - 1 - y, x}; });
  if (turned) ReplacePixels(turned, m_height, m_width);
}

// The counterpart of Rotate90, turning anticlockwise: in a 3 x 2 picture, pixel (0, 0) goes to
// column 0, row 2, the bottom left corner. One pass replaces three quarter turns.
void RBitmap::Rotate270() {
  if (!HasConsistentPixels()) return;
  const int32_t width = m_width;
  uint8_t* turned =
      TurnedPixels(m_pixels, m_width, m_height, BytesPerPixel(m_pixelType),
                   [width](int32_t x, int32_t y) { return std::pair{y, width - 1 - x}; });
  if (turned) ReplacePixels(turned, m_height, m_width);
}

void RBitmap::MirrorLeftRight() {
  if (!HasConsistentPixels()) return;
  const size_t bpp = BytesPerPixel(m_pixelType);
  // Holds one pixel during the swap, so bytes per pixel must not exceed 4.
  uint8_t pixel[4];
  for (int32_t y = 0; y < m_height; ++y) {
    uint8_t* row = m_pixels + static_cast<size_t>(y) * m_width * bpp;
    for (int32_t a = 0, b = m_width - 1; a < b; ++a, --b) {
      memcpy(pixel, row + a * bpp, bpp);
      memcpy(row + a * bpp, row + b * bpp, bpp);
      memcpy(row + b * bpp, pixel, bpp);
    }
  }
}

void RBitmap::MirrorTopBottom() {
  if (!HasConsistentPixels()) return;
  ReverseRows(m_pixels, m_height, static_cast<size_t>(m_width) * BytesPerPixel(m_pixelType));
}

void RBitmap::MultiplyColor(RColorRGBA colour) {
  if (!HasConsistentPixels()) return;
  const size_t bpp = BytesPerPixel(m_pixelType);
  // A fourth byte, the alpha, is left alone, and a one-byte pixel is scaled by the red factor
  // only.
  const size_t channels = std::min<size_t>(bpp, 3);
  const uint8_t factors[3] = {colour.r, colour.g, colour.b};
  const size_t count = static_cast<size_t>(m_width) * m_height;
  for (size_t i = 0; i < count; ++i) {
    uint8_t* pixel = m_pixels + i * bpp;
    for (size_t c = 0; c < channels; ++c) {
      // The product is formed in int, so it cannot overflow a byte before the division, which
      // rounds down: 200 * 128 / 255 gives 100.
      pixel[c] = static_cast<uint8_t>(pixel[c] * factors[c] / 255);
    }
  }
}

// OpenGL reads pixels from a framebuffer, so the texture is attached to a temporary one and read
// from there. Rows arrive in the texture's own order and are not reversed, unlike in
// ReadFramebufferPixels.
bool RBitmap::ReadPixelsFromTexture() {
  if (m_pixels) return true;
  if (!RDevice::IsMainThread() || m_textureId == kNoTexture) return false;
  if (!RGLCaps::HasModernMipmaps()) return false;
  GLint previous = 0;
  // The caller may be drawing into a framebuffer other than the default one, so the current
  // binding is remembered and restored after the read.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textureId, 0);
  glViewport(0, 0, m_width, m_height);
  m_pixelSize = static_cast<int64_t>(m_width) * m_height * 4;
  m_pixels = m_pixelSize > 0 ? static_cast<uint8_t*>(malloc(static_cast<size_t>(m_pixelSize)))
                             : nullptr;
  if (m_pixels) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels);
  } else {
    m_pixelSize = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  const RGLCaps::Rect screen = RGLCaps::GetScreenRect();
  glViewport(0, 0, static_cast<GLsizei>(screen.right - screen.left),
             static_cast<GLsizei>(screen.bottom - screen.top));
  glDeleteFramebuffers(1, &framebuffer);
  return true;
}

// OpenGL counts rows from the bottom, so y is converted before the read and the rows are reversed
// after it. `sizeOut` is written only on success.
uint8_t* ReadFramebufferPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                               uint64_t& sizeOut) {
  if (width < 1 || height < 1) return nullptr;
  const size_t size = static_cast<size_t>(width) * height * 4;
  // Zeroed memory, so that anything glReadPixels leaves unwritten reads as 0 and not as leftover
  // heap content.
  auto* pixels = static_cast<uint8_t*>(calloc(size, 1));
  if (!pixels) return nullptr;
  // An error left by earlier drawing must not pass for one of this read.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // With a view 600 high, y = 100 and height = 50 give 600 - 100 - 50 = 450, the block's lowest
  // row counted from the bottom.
  const GLint bottom = static_cast<GLint>(RGLCaps::GetViewHeight()) - y - height;
  // With an alignment of 8, rows of odd width would be padded and the read would run past the
  // tightly sized buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  if (glGetError() != GL_NO_ERROR) {
    free(pixels);
    return nullptr;
  }
  ReverseRows(pixels, height, static_cast<size_t>(width) * 4);
  sizeOut = size;
  return pixels;
}

}  // namespace RImg
