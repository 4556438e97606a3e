// Draws every embedded image with its name into one PNG for a person to look
// at (test-artifacts/assets-contact-sheet.png). No display is needed: images
// are decoded with stb_image and names drawn with stb_truetype from the
// embedded LiberationSans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include <zlib.h>

#include <cstdlib>

// zlib's deflate is much faster than stb's own, which matters for a sheet of
// several million pixels.
static unsigned char* DeflateWithZlib(unsigned char* data, int length, int* outLength, int) {
  // compressBound gives the worst-case size, so compress2 cannot run out of room. size goes in as
  // the capacity and comes back as the number of bytes written.
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (out && compress2(out, &size, data, static_cast<uLong>(length), 1) != Z_OK) {
    std::free(out);
    out = nullptr;
  }
  *outLength = static_cast<int>(size);
  // Ownership passes to stb, which releases the buffer with free, hence malloc above. A null
  // result makes stbi_write_png report failure.
  return out;
}
// Must be defined before the header below is included, as its implementation picks the compressor
// at that point.
#define STBIW_ZLIB_COMPRESS DeflateWithZlib
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Twelve cells of 112 and two margins of 8 make the sheet 1360 pixels wide.
constexpr int kColumns = 12;
constexpr int kCellWidth = 112;
constexpr int kThumbWidth = kCellWidth - 8;
constexpr int kThumb = 64;  // height of the thumbnail box
// The 36 pixels below the thumbnail box hold two lines of text, the name at offset 3 and the size
// at offset 18. Change those offsets in the test along with this.
constexpr int kCellHeight = kThumb + 36;
constexpr int kHeaderHeight = 24;
constexpr int kMargin = 8;

// Must stay four bytes in this order: Decode reads stb's output through this type, and the PNG
// writer gets the canvas as raw bytes with four per pixel.
struct Rgba {
  uint8_t r, g, b, a;
};

// Row-major pixel buffer. Fill overwrites and Blend mixes, and both clip at the edges, so callers
// may draw partly outside. Blend leaves the alpha alone, so the sheet stays as opaque as its
// fills.
class Canvas {
 public:
  Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(width * height) {
    Fill(0, 0, width, height, {30, 30, 30, 255});
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const Rgba* Data() const { return m_pixels.data(); }

  void Fill(int x, int y, int w, int h, Rgba c) {
    for (int j = std::max(0, y); j < std::min(m_height, y + h); ++j) {
      for (int i = std::max(0, x); i < std::min(m_width, x + w); ++i) m_pixels[j * m_width + i] = c;
    }
  }
  // Source-over blend of one colour with the given coverage.
  void Blend(int x, int y, Rgba c, int coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0) return;
    Rgba& d = m_pixels[y * m_width + x];
    // Opacity and coverage multiply: an opaque grey of 235 at coverage 128 over 30 gives (235 *
    // 128 + 30 * 127) / 255 = 132. The two weights add up to 255, so the result fits a byte.
    int a = c.a * coverage / 255;
    d.r = static_cast<uint8_t>((c.r * a + d.r * (255 - a)) / 255);
    d.g = static_cast<uint8_t>((c.g * a + d.g * (255 - a)) / 255);
    d.b = static_cast<uint8_t>((c.b * a + d.b * (255 - a)) / 255);
  }

 private:
  int m_width, m_height;
  std::vector<Rgba> m_pixels;
};

// Draws text with stb_truetype. m_font points into m_bytes, so the font data is kept as a member
// and must not change or move while the object is in use. Without a usable font Draw does nothing
// and the sheet simply has no text.
class Labeller {
 public:
  explicit Labeller(const std::string& fontBytes) : m_bytes(fontBytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    m_ok = !m_bytes.empty() && stbtt_InitFont(&m_font, data, stbtt_GetFontOffsetForIndex(data, 0));
  }
  // ASCII text with its top-left at (x, y), clipped at x + width.
  void Draw(Canvas& canvas, const std::string& text, int x, int y, int width, float pixels,
            Rgba colour) {
    if (!m_ok) return;
    float scale = stbtt_ScaleForPixelHeight(&m_font, pixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_font, &ascent, &descent, &gap);
    // Glyph offsets are relative to the baseline, so it is placed one scaled ascent below the
    // requested top.
    int baseline = y + static_cast<int>(ascent * scale);
    float pen = static_cast<float>(x);
    for (char ch : text) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&m_font, ch, &advance, &bearing);
      // Stops before the first character whose advance would pass the limit, so no letter is cut
      // in half.
      if (pen + advance * scale > x + width) break;
      DrawGlyph(canvas, ch, static_cast<int>(pen), baseline, scale, colour);
      // The pen keeps its fraction and only the drawing position is truncated, so rounding errors
      // do not add up along the line.
      pen += advance * scale;
    }
  }

 private:
  struct Glyph {
    int width = 0, height = 0, xoff = 0, yoff = 0;
    std::vector<unsigned char> coverage;
  };

  // Each character is rasterised once per scale and then reused. The returned reference stays
  // valid as the cache grows, since std::map does not move its elements.
  const Glyph& GetGlyph(char ch, float scale) {
    Glyph& glyph = m_glyphs[{ch, scale}];
    if (glyph.coverage.empty() && glyph.width == 0) {
      unsigned char* bitmap = stbtt_GetCodepointBitmap(&m_font, scale, scale, ch, &glyph.width,
                                                       &glyph.height, &glyph.xoff, &glyph.yoff);
      // A character without an outline, such as a space, yields no bitmap and a size of 0, so
      // DrawGlyph draws nothing for it.
      if (bitmap) glyph.coverage.assign(bitmap, bitmap + glyph.width * glyph.height);
      stbtt_FreeBitmap(bitmap, nullptr);
    }
    return glyph;
  }

  void DrawGlyph(Canvas& canvas, char ch, int x, int baseline, float scale, Rgba colour) {
    const Glyph& g = GetGlyph(ch, scale);
    for (int j = 0; j < g.height; ++j) {
      for (int i = 0; i < g.width; ++i) {
        canvas.Blend(x + g.xoff + i, baseline + g.yoff + j, colour, g.coverage[j * g.width + i]);
      }
    }
  }

  std::map<std::pair<char, float>, Glyph> m_glyphs;
  std::string m_bytes;
  stbtt_fontinfo m_font{};
  bool m_ok = false;
};

// Holds the decoded image at its full size; scaling happens only in DrawThumb.
struct Thumb {
  std::string folder, name;
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
};

bool Decode(const std::u16string& file, Thumb& thumb) {
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  if (!RFile::ReadAssetData(file, data, size)) return false;
  int channels = 0;
  // The final 4 asks for four channels whatever the file holds, which the cast to Rgba below
  // relies on. Images without transparency get an alpha of 255.
  unsigned char* pixels = stbi_load_from_memory(data.get(), static_cast<int>(size), &thumb.width,
                                                &thumb.height, &channels, 4);
  if (!pixels) return false;
  const auto* rgba = reinterpret_cast<const Rgba*>(pixels);
  thumb.pixels.assign(rgba, rgba + static_cast<size_t>(thumb.width) * thumb.height);
  stbi_image_free(pixels);
  std::string path = RStringUtils::ToUTF8(RFile::RemoveExtension(file));
  // "A/B/c" gives folder "A/B" and name "c". Without a slash, both become the whole path, because
  // npos + 1 wraps to 0.
  thumb.folder = path.substr(0, path.rfind('/'));
  thumb.name = path.substr(path.rfind('/') + 1);
  return true;
}

// The image fitted into the thumbnail box over a checkerboard, so white
// pictograms and transparent parts show.
void DrawThumb(Canvas& canvas, const Thumb& thumb, int x, int y) {
  for (int j = 0; j < kThumb; j += 8) {
    for (int i = 0; i < kThumbWidth; i += 8) {
      // Squares of 8 fit the 104 by 64 box exactly, 13 by 8 of them, so none spills into the text.
      uint8_t v = ((i / 8 + j / 8) % 2) ? 112 : 140;
      canvas.Fill(x + i, y + j, 8, 8, {v, v, v, 255});
    }
  }
  // The tighter side decides, with enlargement capped at 4. A 16x16 image becomes 64x64 and a
  // 208x64 one becomes 104x32, each centred in the box.
  float scale = std::min({4.0f, static_cast<float>(kThumbWidth) / thumb.width,
                          static_cast<float>(kThumb) / thumb.height});
  // At least one pixel is kept, since a very thin image would otherwise scale down to nothing.
  int w = std::max(1, static_cast<int>(thumb.width * scale));
  int h = std::max(1, static_cast<int>(thumb.height * scale));
  int ox = x + (kThumbWidth - w) / 2, oy = y + (kThumb - h) / 2;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // Takes the nearest source pixel without smoothing: at scale 4, target column 5 reads source
      // column 1.
      const Rgba& s = thumb.pixels[static_cast<int>(j / scale) * thumb.width + static_cast<int>(i / scale)];
      // The source alpha goes in as coverage and the colour as opaque, so transparency is applied
      // just once.
      canvas.Blend(ox + i, oy + j, {s.r, s.g, s.b, 255}, s.a);
    }
  }
}

std::vector<Thumb> DecodeAllImages() {
  std::vector<std::u16string> files;
  RFile::GetAssetFileList(files);
  std::vector<Thumb> thumbs;
  for (const std::u16string& file : files) {
    if (!RStringUtils::EndsWith(file, u".png") && !RStringUtils::EndsWith(file, u".jpg")) continue;
    Thumb thumb;
    // Files that cannot be read or decoded are left out of the sheet without failing the test.
    if (Decode(file, thumb)) thumbs.push_back(std::move(thumb));
  }
  return thumbs;
}

// Repeats the row breaks of the drawing loop in the test, so the two must change together, or
// cells may be clipped at the bottom. One folder with one image gives 8 + 100 + 24, then 100 + 8,
// in all 240.
int SheetHeight(const std::vector<Thumb>& thumbs) {
  int height = kMargin, column = kColumns;
  std::string folder;
  for (const Thumb& t : thumbs) {
    if (t.folder != folder) {
      height += (column ? kCellHeight : 0) + kHeaderHeight;
      folder = t.folder;
      column = 0;
    } else if (column == kColumns) {
      height += kCellHeight;
      column = 0;
    }
    ++column;
  }
  return height + kCellHeight + kMargin;
}

}  // namespace

// Places the images in list order, starting a row when the folder changes or twelve cells are
// full. A folder whose files are not adjacent in the list gets a heading for each run.
TEST(RAssetContactSheet, DrawsEveryEmbeddedImageWithItsName) {
  std::vector<Thumb> thumbs = DecodeAllImages();
  if (thumbs.empty()) GTEST_SKIP() << "no image is embedded yet";
  std::string fontBytes;
  RFile::ReadAssetString(u"Fonts/FNT/LiberationSansRegular.ttf", fontBytes);
  Labeller labels(fontBytes);

  Canvas canvas(2 * kMargin + kColumns * kCellWidth, SheetHeight(thumbs));
  // Starting one cell above the margin with a full row sends the first image through the new-row
  // branch, which moves y from -92 to 8.
  int x = kMargin, y = kMargin - kCellHeight, column = kColumns;
  std::string folder;
  for (const Thumb& t : thumbs) {
    if (t.folder != folder || column == kColumns) {
      y += (column ? kCellHeight : 0);
      if (t.folder != folder) {
        labels.Draw(canvas, t.folder, kMargin, y + 4, canvas.Width(), 15.0f, {240, 200, 90, 255});
        y += kHeaderHeight;
        folder = t.folder;
      }
      column = 0;
      x = kMargin;
    }
    DrawThumb(canvas, t, x + (kCellWidth - kThumbWidth) / 2, y);
    labels.Draw(canvas, t.name, x + 2, y + kThumb + 3, kCellWidth - 4, 12.0f, {235, 235, 235, 255});
    std::string size = std::to_string(t.width) + "x" + std::to_string(t.height);
    labels.Draw(canvas, size, x + 2, y + kThumb + 18, kCellWidth - 4, 11.0f, {150, 150, 150, 255});
    x += kCellWidth;
    ++column;
  }

  std::string path = TestEnv::ArtifactDir() + "/assets-contact-sheet.png";
  // A fixed row filter saves stb from trying every filter on each row, which is slow on a large
  // sheet.
  stbi_write_force_png_filter = 1;
  ASSERT_NE(stbi_write_png(path.c_str(), canvas.Width(), canvas.Height(), 4, canvas.Data(),
                           canvas.Width() * 4),
            0);
  int width = 0, height = 0, channels = 0;
  // Reads the size back from the written file's header, without decoding the pixels.
  ASSERT_NE(stbi_info(path.c_str(), &width, &height, &channels), 0);
  EXPECT_EQ(width, canvas.Width());
  EXPECT_EQ(height, canvas.Height());
}
