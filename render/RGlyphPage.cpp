// Glyph pages: packing, rasterising with synthetic styling, uploading.
#include "render/RGlyphPage.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <new>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFramePhases.h"
#include "render/RFont.h"
#include "render/RTexture.h"

namespace {

// Answered for CR and LF when the font has no glyph for them.
const RFontGlyph kEmptyGlyph{};

// The application lock, which guards every face; asked for once.
RMutex& FaceLock() {
  static RMutex& lock = GetAppLock();
  return lock;
}

}  // namespace

int32_t RoundUpTo16(int32_t value) { return (value + 15) & ~15; }

namespace {

// A page side for `extent` pixels: rounded up to 16, then past any power of
// two (16 -> 48, 512 -> 528). A software GL driver compiles the alpha-mask
// program again for each power-of-two class of the pages it samples (both
// sides, one side, neither); most pages have neither, so with no side a
// power of two every page shares one compile. Texels keep their places:
// the glyphs' texture coordinates follow the page's size.
int32_t GlyphPageSide(int32_t extent) {
  int32_t side = RoundUpTo16(extent);
  while (side > 0 && (side & (side - 1)) == 0) side += 16;
  return side;
}

}  // namespace

bool PackGlyphSlots(std::vector<RGlyphSlot>& slots, float resolution, int32_t& pageWidth,
                    int32_t& pageHeight) {
  const auto pad = static_cast<int32_t>(std::round(resolution * 0.0625f));
  const auto rowLimit = static_cast<int32_t>(4.0f * resolution + 0.5f);
  int32_t x = pad;
  int32_t rowTop = pad;
  int32_t rowBottom = 0;
  int32_t width = 0;
  bool any = false;
  for (RGlyphSlot& slot : slots) {
    if (slot.width <= 0) continue;
    if (x + slot.width + pad <= rowLimit) {
      slot.x = x;
    } else {
      rowTop = rowBottom;
      slot.x = pad;
    }
    slot.y = rowTop;
    slot.placed = true;
    any = true;
    x = slot.x + slot.width + pad;
    // The cell's width counts twice here, so pages run wider than the row
    // limit; the texture coordinates of every glyph rely on this size.
    width = std::max(width, x + slot.width + pad);
    rowBottom = std::max(rowBottom, rowTop + slot.height + pad);
  }
  if (!any || width <= 0 || rowBottom <= 0) return false;
  pageWidth = GlyphPageSide(width);
  pageHeight = GlyphPageSide(rowBottom);
  return true;
}

void EmboldenGlyphArea(uint8_t* area, int32_t width, int32_t height, int32_t stride,
                       uint32_t strength) {
  const auto window = static_cast<int32_t>(std::min<uint32_t>(strength, 7));
  if (width < window || window < 2) return;
  for (int32_t row = 0; row < height; ++row) {
    uint8_t* line = area + static_cast<int64_t>(row) * stride;
    uint8_t ring[8] = {};  // the row's last pixels as they were before this step
    for (int32_t j = 0; j < width; ++j) {
      ring[j & 7] = line[j];
      uint8_t strongest = 0;
      for (int32_t k = std::max(0, j - window + 1); k <= j; ++k) {
        strongest = std::max(strongest, ring[k & 7]);
      }
      line[j] = strongest;
    }
  }
}

void ShearGlyphArea(uint8_t* area, int32_t width, int32_t height, int32_t stride) {
  std::vector<uint8_t> source(static_cast<size_t>(std::max(width, 0)));
  for (int32_t row = 0; row + 1 < height; ++row) {
    uint8_t* line = area + static_cast<int64_t>(row) * stride;
    std::copy(line, line + width, source.begin());
    const float shift = static_cast<float>(height - 1 - row) / kItalicShearFactor;
    const float whole = std::floor(shift);
    const float fraction = shift - whole;
    for (int32_t i = 0; i < width; ++i) {
      const auto o = static_cast<int32_t>(std::floor(static_cast<float>(i) - shift));
      const float left = o >= 0 ? source[o] : 0.0f;
      const float right = o + 1 >= 0 ? source[o + 1] : 0.0f;
      line[i] = static_cast<uint8_t>(std::lround(left * fraction + right * (1.0f - fraction)));
    }
  }
}

const RFontGlyph* RFont::RFontTTF::GetGlyphForChar(uint32_t code) {
  RMutexLock lock(FaceLock());
  if (!m_loaded) return nullptr;
  const int32_t index = GlyphIndexLocked(code);
  if (index == 0) return (code == 13 || code == 10) ? &kEmptyGlyph : nullptr;
  if (const RFontGlyph* glyph = FindGlyphLocked(index)) return glyph;
  return GetGlyphByIndex(index);
}

const RFontGlyph* RFont::RFontTTF::GetGlyphByIndex(int32_t index) {
  RMutexLock lock(FaceLock());
  if (index == 0 || !m_loaded) return nullptr;
  if (const RFontGlyph* glyph = FindGlyphLocked(index)) return glyph;
  if (!BuildGlyphPage(GlyphPageOf(index))) return nullptr;
  return FindGlyphLocked(index);
}

const RFontGlyph* RFont::RFontTTF::FindGlyphLocked(int32_t index) const {
  if (index >= 0 && static_cast<size_t>(index) < m_glyphLookup.size()) {
    return m_glyphLookup[static_cast<size_t>(index)];
  }
  auto it = m_glyphs.find(index);
  return it == m_glyphs.end() ? nullptr : &it->second;
}

// A record, once stored, stays as it is while the face lives.
void RFont::RFontTTF::StoreGlyph(const RFontGlyph& glyph) {
  auto [it, inserted] = m_glyphs.emplace(glyph.index, glyph);
  if (inserted && glyph.index >= 0 && static_cast<size_t>(glyph.index) < m_glyphLookup.size()) {
    m_glyphLookup[static_cast<size_t>(glyph.index)] = &it->second;
  }
}

const RFontGlyphPage* RFont::RFontTTF::GetGlyphPage(int32_t block) {
  RMutexLock lock(FaceLock());
  auto it = m_pages.find(block);
  return it == m_pages.end() ? nullptr : &it->second;
}

bool RFont::RFontTTF::BuildGlyphPage(int32_t block) {
  RMutexLock lock(FaceLock());
  if (m_pages.count(block) != 0) return true;
  return BuildPage(block, false);
}

void RFont::RFontTTF::MeasureSlots(int32_t block, std::vector<RGlyphSlot>& slots) {
  const int32_t first = block * kGlyphsPerPage;
  for (int32_t glyph = first; glyph < first + kGlyphsPerPage; ++glyph) {
    // Indices past the font's last glyph have no metrics to read.
    if (glyph >= m_info->numGlyphs) break;
    int advance = 0;
    const bool blank = stbtt_IsGlyphEmpty(m_info.get(), glyph) != 0;
    if (blank) {
      stbtt_GetGlyphHMetrics(m_info.get(), glyph, &advance, nullptr);
      if (advance == 0) continue;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(m_info.get(), glyph, m_scale, m_scale, &x0, &y0, &x1, &y1);
    RGlyphSlot slot;
    slot.glyph = glyph;
    slot.width = std::abs(x1 - x0);
    if (m_synthetic && slot.width > 0) {
      slot.width += static_cast<int32_t>(m_italicShear) + static_cast<int32_t>(m_boldStrength);
    }
    slot.height = static_cast<int32_t>(m_resolution);
    if (blank) {
      const auto advancePixels =
          static_cast<int32_t>(std::round(static_cast<float>(advance) * m_scale));
      slot.width = std::max(slot.width, advancePixels);
    }
    slots.push_back(slot);
  }
}

void RFont::RFontTTF::DrawSlot(const RGlyphSlot& slot, RFontGlyphPage& page, bool embolden,
                               bool shear) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(m_info.get(), slot.glyph, m_scale, m_scale, &x0, &y0, &x1, &y1);
  const int32_t bitmapWidth = std::abs(x1 - x0);
  const int32_t bitmapHeight = std::min(std::abs(y1 - y0), slot.height);
  int32_t yOffset = std::max(0, static_cast<int32_t>(m_ascent) + y0);
  while (bitmapHeight + yOffset > slot.height && yOffset > 0) --yOffset;
  if (bitmapWidth > 1 && bitmapHeight > 1) {
    uint8_t* area =
        page.pixels.get() + static_cast<int64_t>(slot.y + yOffset) * page.width + slot.x;
    stbtt_MakeGlyphBitmap(m_info.get(), area, bitmapWidth, bitmapHeight, page.width, m_scale,
                          m_scale, slot.glyph);
    if (embolden) {
      EmboldenGlyphArea(area, slot.width, bitmapHeight, page.width,
                        static_cast<uint32_t>(m_boldStrength));
    }
    if (shear) ShearGlyphArea(area, slot.width, bitmapHeight, page.width);
  }
}

void RFont::RFontTTF::StoreSlotRecord(const RGlyphSlot& slot, int32_t block, bool embolden) {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(m_info.get(), slot.glyph, &advance, &bearing);
  RFontGlyph record;
  record.index = slot.glyph;
  record.x = static_cast<float>(slot.x);
  record.y = static_cast<float>(slot.y);
  record.width = static_cast<float>(slot.width);
  record.height = static_cast<float>(slot.height);
  record.leftBearing = static_cast<float>(bearing) * m_scale;
  record.advance = std::round(static_cast<float>(advance) * m_scale) +
                   (embolden ? m_boldStrength : 0.0f);
  record.page = block;
  StoreGlyph(record);
}

// Also draws a measured or released page again in place; its glyph
// records stay as they are, since the packing comes out the same.
bool RFont::RFontTTF::BuildPage(int32_t block, bool draw) {
  if (!m_loaded || block < 0) return false;
  const bool embolden = m_synthetic && std::fabs(m_boldStrength) >= 0.000001f;
  const bool shear = m_synthetic && std::fabs(m_italicShear) >= 0.000001f;
  std::vector<RGlyphSlot> slots;
  MeasureSlots(block, slots);
  int32_t width = 0, height = 0;
  if (slots.empty() || !PackGlyphSlots(slots, m_resolution, width, height)) return false;
  RFramePhases::Count(RFramePhases::kGlyphPage);
  std::unique_ptr<uint8_t[]> pixels;
  if (draw) {
    pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height]());
    if (!pixels) return false;
  }
  RFontGlyphPage& page = m_pages[block];
  page.name.clear();
  page.texture = kNoTexture;
  page.width = width;
  page.height = height;
  page.pixels = std::move(pixels);
  page.uploadTicket = 0;
  for (const RGlyphSlot& slot : slots) {
    if (slot.placed) {
      if (draw) DrawSlot(slot, page, embolden, shear);
      StoreSlotRecord(slot, block, embolden);
    } else {
      StoreGlyph(RFontGlyph{slot.glyph, 0, 0, 0, 0, 0, 0, 0});
    }
  }
  return true;
}

bool RFont::RFontTTF::DrawGlyphPage(int32_t block) {
  RMutexLock lock(FaceLock());
  auto it = m_pages.find(block);
  if (it == m_pages.end()) return BuildPage(block, true);
  const RFontGlyphPage& page = it->second;
  if (page.pixels) return true;
  if (page.texture != kNoTexture || page.uploadTicket != 0) return false;
  return BuildPage(block, true);
}

bool RFont::RFontTTF::UploadGlyphPage(int32_t block) {
  if (!RDevice::IsMainThread()) return UploadFromWorker(block);
  RMutexLock lock(FaceLock());
  auto it = m_pages.find(block);
  if (it == m_pages.end()) return false;
  RFontGlyphPage& page = it->second;
  if (!page.pixels || page.width < 1 || page.height < 1) return false;
  RTextureUploadRequest request;
  request.name = page.name;
  request.pixels = page.pixels.get();
  request.width = page.width;
  request.height = page.height;
  request.pixelType = kPixelTypeAlpha;
  request.textureSlot = &page.texture;
  const bool made = UploadTexture(request);
  if (made) {
    page.pixels.reset();
  } else if (page.texture != kNoTexture) {
    // A refused upload leaves a generated name behind; the pixels stay for
    // a later try.
    DeleteTexture(page.texture);
    page.texture = kNoTexture;
  }
  return made;
}

// A worker hands the pixels to the frame tick and waits with no lock held:
// the tick that serves the queue needs the application lock.
bool RFont::RFontTTF::UploadFromWorker(int32_t block) {
  RTextureUploadRequest request;
  std::unique_ptr<uint8_t[]> pixels;
  uint32_t texture = kNoTexture;
  uint64_t ticket = 0;
  {
    RMutexLock lock(FaceLock());
    auto it = m_pages.find(block);
    if (it == m_pages.end()) return false;
    RFontGlyphPage& page = it->second;
    if (!page.pixels || page.width < 1 || page.height < 1 || page.uploadTicket != 0) return false;
    pixels = std::move(page.pixels);
    ticket = page.uploadTicket = ++m_lastUploadTicket;
    request.name = page.name;
    request.width = page.width;
    request.height = page.height;
  }
  request.pixels = pixels.get();
  request.pixelType = kPixelTypeAlpha;
  request.textureSlot = &texture;
  UploadTexture(request);
  RMutexLock lock(FaceLock());
  auto it = m_pages.find(block);
  if (it == m_pages.end() || it->second.uploadTicket != ticket) {
    // Released meanwhile: the new texture belongs to nobody.
    if (texture != kNoTexture) DeleteTexture(texture);
    return false;
  }
  RFontGlyphPage& page = it->second;
  page.uploadTicket = 0;
  if (texture == kNoTexture) {
    page.pixels = std::move(pixels);  // cancelled or quitting: try again later
    return false;
  }
  page.texture = texture;
  return true;
}

bool RFont::RFontTTF::EnsureGlyphPageTexture(int32_t index) {
  const int32_t block = GlyphPageOf(index);
  {
    RMutexLock lock(FaceLock());
    if (index == 0 || !m_loaded) return false;
    auto page = m_pages.find(block);
    if (page != m_pages.end() && FindGlyphLocked(index) != nullptr &&
        page->second.texture != kNoTexture) {
      return true;
    }
    // A page measured for layout (or released) is drawn now; one whose
    // pixels a worker's upload holds is not.
    if (!DrawGlyphPage(block)) return false;
  }
  return UploadGlyphPage(block);
}

void RFont::RFontTTF::ReleaseTextures() {
  RMutexLock lock(FaceLock());
  for (auto& [block, page] : m_pages) {
    if (page.texture != kNoTexture) DeleteTexture(page.texture);
    page.texture = kNoTexture;
    page.width = 0;
    page.height = 0;
    page.pixels.reset();
    page.uploadTicket = 0;
  }
}
