// The GPU side of the rendering text layouts: the glyph buffers and
// decoration sprites that the single-line text sprite and the rich-text
// editor draw from. (The record itself, RTextGpuCache, is declared with the
// layout kinds.)
#include <algorithm>
#include <vector>

#include "render/RGLHeaders.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutKinds.h"

// ---- Decoration sprites ----

namespace {

void AddDecorationLine(const RTextDecoration& segment, float x, float y,
                       std::vector<RSpritePathAdvance>& out) {
  RSpritePathAdvance& line = out.emplace_back();
  line.AddLine({x + segment.x0, y + segment.y0}, {x + segment.x1, y + segment.y1});
  line.SetLineWidth(segment.thickness);
  // Also decides whether the line is drawn and takes the colour's alpha.
  line.SetLineColor(segment.colour);
  line.SetFade(false);
}

}  // namespace

void BuildTextDecorationSprites(const RTextLayoutLine& line, std::vector<RSpritePath>& selections,
                                std::vector<RSpritePathAdvance>& underlines,
                                std::vector<RSpritePathAdvance>& strikeOuts) {
  selections.clear();
  underlines.clear();
  strikeOuts.clear();
  // Reserved so that no sprite is copied while the lists grow.
  underlines.reserve(line.underlines.size());
  strikeOuts.reserve(line.strikeOuts.size());
  selections.reserve(line.selections.size());
  for (const RTextDecoration& segment : line.underlines) {
    AddDecorationLine(segment, line.x, line.y, underlines);
  }
  for (const RTextDecoration& segment : line.strikeOuts) {
    AddDecorationLine(segment, line.x, line.y, strikeOuts);
  }
  for (const RTextDecoration& segment : line.selections) {
    RSpritePath& box = selections.emplace_back();
    box.AddRectFromPoints({line.x + segment.x0, line.y},
                          {line.x + segment.x1, line.y + line.height});
    box.cFillColor = segment.colour;
    box.bFill = !(segment.colour == RColorRGBA(0, 0, 0, 0));
    box.SetAlpha(segment.colour.a);
    box.SetFade(false);
  }
}

// ---- Buffer rebuild ----

namespace {

void UploadArray(uint32_t& buffer, const std::vector<float>& data) {
  if (buffer == kNoBuffer) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    buffer = name;
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_DYNAMIC_DRAW);
}

// The four texture corners of a placement's glyph in its page, in the
// vertex order of the quad; zeros when the glyph cannot be drawn.
void AppendTexCoords(const RTextGlyphPlacement& placement, const RFontGlyph* record,
                     RFont::RFontTTF* face, std::vector<float>& out) {
  float corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (placement.glyphIndex != 0 && record && face) {
    const RFontGlyph& glyph = *record;
    const RFontGlyphPage* page = face->GetGlyphPage(glyph.page);
    if (!page || page->texture == kNoTexture) {
      face->EnsureGlyphPageTexture(static_cast<int32_t>(placement.glyphIndex));
      page = face->GetGlyphPage(glyph.page);
    }
    if (page && page->texture != kNoTexture && page->width > 0 && page->height > 0) {
      const float pw = static_cast<float>(page->width);
      const float ph = static_cast<float>(page->height);
      const float a = glyph.x / pw;
      const float c = (glyph.x + glyph.width) / pw;
      const float b = glyph.y / ph;
      const float d = (glyph.y + glyph.height) / ph;
      const float filled[8] = {a, b, a, d, c, b, c, d};
      std::copy(filled, filled + 8, corners);
    }
  }
  out.insert(out.end(), corners, corners + 8);
}

}  // namespace

void RTextRender1Line1Format::RebuildGpuBuffers(const RTextLayoutBase& layout,
                                                RTextGpuCache& cache) {
  size_t total = 0;
  for (const auto& entry : layout.mpLines) total += entry.second.placements.size();
  if (total == 0) {
    // An emptied text gives its buffers back.
    cache.Reset();
    return;
  }

  cache.mpSelectionSprites.clear();
  cache.mpUnderlineSprites.clear();
  cache.mpStrikeOutSprites.clear();
  for (const auto& [key, line] : layout.mpLines) {
    BuildTextDecorationSprites(line, cache.mpSelectionSprites[key], cache.mpUnderlineSprites[key],
                               cache.mpStrikeOutSprites[key]);
  }

  std::vector<float> positions;
  std::vector<float> coords;
  std::vector<float> colours;
  cache.vDrawable.clear();
  cache.vDrawable.reserve(total);
  // The first visible line's quad, counted in the lines built now.
  uint32_t firstQuad = 0;
  positions.reserve(total * 8);
  coords.reserve(total * 8);
  colours.reserve(total * 4);
  // Uniform while every placement has the first placement's colour.
  bool uniform = true;
  bool haveFirst = false;
  RColorRGBA reference;
  for (const auto& [key, line] : layout.mpLines) {
    if (cache.bHasVisibleLines && key < cache.uFirstVisibleLine) {
      firstQuad += static_cast<uint32_t>(line.placements.size());
    }
    for (size_t k = 0; k < line.placements.size(); ++k) {
      const RTextGlyphPlacement& p = line.placements[k];
      const RColorRGBA colour = line.ColourAt(k);
      if (!haveFirst) {
        reference = colour;
        haveFirst = true;
      }
      const RTextGlyphQuad quad = layout.GetGlyphQuad(line, p);
      const float qx = line.x + quad.x;
      const float qy = line.y + quad.y;
      const float corners[8] = {qx, qy, qx, qy + quad.height, qx + quad.width, qy,
                                qx + quad.width, qy + quad.height};
      positions.insert(positions.end(), corners, corners + 8);
      if (!(colour == reference)) uniform = false;
      const RFontGlyph* record = RTextLayoutBase::GetPlacementGlyph(line, p);
      RFont::RFontTTF* face = line.FaceOf(p);
      cache.vDrawable.push_back(p.glyphIndex != 0 && record != nullptr && face != nullptr);
      AppendTexCoords(p, record, face, coords);
      // The packed-colour shader reads r + 256 g + 65536 b.
      const float packed = static_cast<float>(colour.r) + 256.0f * colour.g +
                           65536.0f * colour.b;
      colours.insert(colours.end(), {packed, packed, packed, packed});
    }
  }
  cache.bUniformColor = uniform;
  cache.uQuadCount = static_cast<uint32_t>(total);
  cache.uFirstQuadIndex = firstQuad;
  UploadArray(cache.uPositionBuffer, positions);
  UploadArray(cache.uTexCoordBuffer, coords);
  if (!uniform) {
    UploadArray(cache.uColorBuffer, colours);
  } else if (cache.uColorBuffer != kNoBuffer) {
    QueueVertexBufferForDeletion(cache.uColorBuffer);
    cache.uColorBuffer = kNoBuffer;
  }
  cache.bRebuild = false;
}
