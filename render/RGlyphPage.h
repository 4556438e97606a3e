#pragma once
// Glyph pages: one alpha texture per block of 16 consecutive glyph indices
// of a face, rasterised once at the face's resolution. The records say
// where each glyph lies in its page and how far it advances. The face
// operations that build, upload and release pages are RFont::RFontTTF's
// (RGlyphPage.cpp); the packing and the synthetic styling are here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RFontGlyph {
  int32_t index = 0;
  float x = 0.0f;  // top-left corner of the glyph's cell in its page
  float y = 0.0f;
  float width = 0.0f;  // the cell
  float height = 0.0f;
  float leftBearing = 0.0f;  // pixels, not rounded
  float advance = 0.0f;      // pixels, rounded (+ the bold strength of a synthetic bold face)
  int32_t page = 0;          // block number
};

struct RFontGlyphPage {
  std::u16string name;         // always empty; the texture's name
  uint32_t texture = 0xffff;   // kNoTexture until uploaded
  int32_t width = 0;           // multiples of 16; 0 x 0 once released
  int32_t height = 0;
  // Alpha, width bytes per row: drawn for the upload (a page only measured
  // for layout has none), freed once uploaded.
  std::unique_ptr<uint8_t[]> pixels;
  // Non-zero while a worker's upload of these pixels waits for the frame
  // tick; the pixels are then in the worker's hands.
  uint64_t uploadTicket = 0;
};

// The glyphs of one block are 16 consecutive indices.
constexpr int32_t kGlyphsPerPage = 16;
inline int32_t GlyphPageOf(int32_t glyphIndex) { return glyphIndex >> 4; }

// One glyph cell to place in a page.
struct RGlyphSlot {
  int32_t glyph = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool placed = false;
};

// Places the slots with a width above 0 in rows no wider than four cells of
// the resolution, with a gap of 1/16 of the resolution around each cell.
// The page size comes out in multiples of 16; false when nothing was
// placed or the area is empty.
bool PackGlyphSlots(std::vector<RGlyphSlot>& slots, float resolution, int32_t& pageWidth,
                    int32_t& pageHeight);

// 40 -> 48, 48 -> 48.
int32_t RoundUpTo16(int32_t value);

// Synthetic bold: in every row of the area each pixel becomes the largest of
// itself and the min(strength, 7) - 1 pixels left of it (as they were).
void EmboldenGlyphArea(uint8_t* area, int32_t width, int32_t height, int32_t stride,
                       uint32_t strength);
// Synthetic italic: every row above the bottom one moves right by its
// distance from the bottom row / 5.671281 (tan 10 degrees per row), with
// linear interpolation.
void ShearGlyphArea(uint8_t* area, int32_t width, int32_t height, int32_t stride);
constexpr float kItalicShearFactor = 5.671281f;
