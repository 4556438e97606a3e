// The GPU side of the rendering text layouts: the glyph buffers and
// decoration sprites that the single-line text sprite and the rich-text
// editor draw from. (The record itself, RTextGpuCache, is declared with the
// layout kinds.)
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "render/RSpriteDrawing.h"
#include "render/RGLHeaders.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutKinds.h"
#include "render/RTextViewCache.h"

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
  underlines.reserve(line.Underlines().size());
  strikeOuts.reserve(line.StrikeOuts().size());
  selections.reserve(line.Selections().size());
  for (const RTextDecoration& segment : line.Underlines()) {
    AddDecorationLine(segment, line.x, line.y, underlines);
  }
  for (const RTextDecoration& segment : line.StrikeOuts()) {
    AddDecorationLine(segment, line.x, line.y, strikeOuts);
  }
  for (const RTextDecoration& segment : line.Selections()) {
    RSpritePath& box = selections.emplace_back();
    box.AddRectFromPoints({line.x + segment.x0, line.y},
                          {line.x + segment.x1, line.y + line.height});
    box.cFillColor = segment.colour;
    box.bFill = !(segment.colour == RColorRGBA(0, 0, 0, 0));
    box.SetAlpha(segment.colour.a);
    box.SetFade(false);
  }
}

void RTextGpuCache::DrawDecorations(uint32_t key, const RRectF& origin, float scale,
                                    uint8_t alpha) {
  if (auto found = mpSelectionSprites.find(key); found != mpSelectionSprites.end()) {
    for (RSpritePath& box : found->second) {
      box.SetAlpha(alpha);
      box.Draw(origin, scale);
    }
  }
  for (auto* table : {&mpUnderlineSprites, &mpStrikeOutSprites}) {
    auto found = table->find(key);
    if (found == table->end()) continue;
    for (RSpritePathAdvance& decoration : found->second) {
      decoration.SetAlpha(alpha);
      decoration.Draw(origin, scale);
    }
  }
}

void RTextGpuCache::DeclarePlainBackdrop(const RRectF& screenRect, const RColorRGBA& colour,
                                         uint32_t texture, const RTextHandedBackdrop* handed) {
  if (!pViewCache) pViewCache = std::make_unique<RTextViewCache>();
  pViewCache->DeclareBackdrop(screenRect, colour, texture, handed);
}

bool RTextGpuCache::TakeUndrawnBackdrop(RTextHandedBackdrop& handed) {
  return pViewCache && pViewCache->TakeUndrawnBackdrop(handed);
}

void RTextGpuCache::WithdrawPlainBackdrop() {
  if (pViewCache) pViewCache->WithdrawDeclaration();
}

// ---- Buffer rebuild ----

namespace {

// Writes `count` floats into the buffer. Its storage is reused while it
// holds enough (`capacity`, in floats); a new one gets an eighth more room,
// so that typing into a long text does not reallocate it every frame.
void UploadArray(uint32_t& buffer, uint32_t& capacity, const float* data, size_t count) {
  if (buffer == kNoBuffer) {
    buffer = GenerateBufferName();
    capacity = 0;
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (count > capacity) {
    capacity = static_cast<uint32_t>(count + count / 8);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(float)), data);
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

// A digest of the values a line draws with (FNV-1a over 32-bit words).
class Digest {
 public:
  void Add(uint32_t word) {
    m_value = (m_value ^ word) * 0x100000001b3ull;
  }
  void Add(float value) {
    uint32_t word = 0;
    static_assert(sizeof(word) == sizeof(value));
    std::memcpy(&word, &value, sizeof(word));
    Add(word);
  }
  void Add(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) Add(values[i]);
  }
  void Add(const RColorRGBA& colour) {
    Add(static_cast<uint32_t>(colour.r | colour.g << 8 | colour.b << 16 |
                              static_cast<uint32_t>(colour.a) << 24));
  }
  void Add(const RTextDecoration& segment) {
    const float values[5] = {segment.x0, segment.y0, segment.x1, segment.y1, segment.thickness};
    Add(values, 5);
    Add(segment.colour);
  }
  uint64_t Value() const { return m_value; }

 private:
  uint64_t m_value = 0xcbf29ce484222325ull;
};

// The quads measured on one line, by face, glyph and height: a small
// open-addressed table emptied per line by a new stamp.
struct QuadSlot {
  uint32_t stamp = 0;
  const RFont::RFontTTF* face = nullptr;
  uint16_t glyph = 0;
  float height = 0.0f;
  RTextGlyphQuad quad;
};

class LineQuads {
 public:
  void Clear() { ++m_stamp; m_count = 0; }
  QuadSlot* Find(const RFont::RFontTTF* face, uint16_t glyph, float height) {
    for (size_t i = Hash(face, glyph), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
      QuadSlot& slot = m_slots[i];
      if (slot.stamp != m_stamp) return nullptr;
      if (slot.face == face && slot.glyph == glyph && slot.height == height) return &slot;
    }
    return nullptr;
  }
  // Nothing once the table is half full (the quad is then measured anew).
  void Add(const RFont::RFontTTF* face, uint16_t glyph, float height,
           const RTextGlyphQuad& quad) {
    if (m_count >= kSlots / 2) return;
    size_t i = Hash(face, glyph);
    while (m_slots[i].stamp == m_stamp) i = (i + 1) & (kSlots - 1);
    m_slots[i] = {m_stamp, face, glyph, height, quad};
    ++m_count;
  }

 private:
  static constexpr size_t kSlots = 128;
  static size_t Hash(const RFont::RFontTTF* face, uint16_t glyph) {
    return (glyph * 31u + (reinterpret_cast<uintptr_t>(face) >> 4)) & (kSlots - 1);
  }
  QuadSlot m_slots[kSlots];
  uint32_t m_stamp = 0;
  size_t m_count = 0;
};

}  // namespace

void RTextRender1Line1Format::RebuildGpuBuffers(const RTextLayoutBase& layout,
                                                RTextGpuCache& cache) {
  Rebuild(layout, cache, 0, layout.mpLines.size(), false, true);
}

void RTextRender1Line1Format::RebuildGpuBuffers(const RTextLayoutBase& layout,
                                                RTextGpuCache& cache, size_t firstLine,
                                                size_t endLine) {
  Rebuild(layout, cache, firstLine, endLine, true, false);
}

void RTextRender1Line1Format::Rebuild(const RTextLayoutBase& layout, RTextGpuCache& cache,
                                      size_t firstLine, size_t endLine, bool boxes,
                                      bool interleaved) {
  const auto& all = layout.mpLines.Entries();
  endLine = std::min(endLine, all.size());
  firstLine = std::min(firstLine, endLine);
  size_t total = 0;
  size_t whole = 0;
  // Quads of the whole text before the built lines and before the first
  // visible line.
  uint32_t before = 0;
  uint32_t firstQuad = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const size_t count = all[i].second.placements.size();
    whole += count;
    if (i < firstLine) {
      before += static_cast<uint32_t>(count);
    } else if (i < endLine) {
      total += count;
    }
    if (cache.bHasVisibleLines && all[i].first < cache.uFirstVisibleLine) {
      firstQuad += static_cast<uint32_t>(count);
    }
  }
  if (whole == 0) {
    // An emptied text gives its buffers back.
    cache.Reset();
    return;
  }
  // The faces are read under the application lock: taken once here, every
  // read below only re-enters it.
  RMutexLock lock(GetAppLock());

  cache.mpSelectionSprites.clear();
  cache.mpUnderlineSprites.clear();
  cache.mpStrikeOutSprites.clear();
  for (size_t i = firstLine; i < endLine; ++i) {
    const auto& [key, line] = all[i];
    // Lines without decorations get no entries (drawing finds none).
    if (line.Selections().empty() && line.Underlines().empty() && line.StrikeOuts().empty()) {
      continue;
    }
    BuildTextDecorationSprites(line, cache.mpSelectionSprites[key], cache.mpUnderlineSprites[key],
                               cache.mpStrikeOutSprites[key]);
  }

  // Staging arrays kept between rebuilds (drawing runs on the main thread
  // only): a long text is not given fresh pages every time.
  thread_local std::vector<float> positions;
  thread_local std::vector<float> coords;
  thread_local std::vector<float> colours;
  cache.vDrawable.clear();
  cache.vDrawable.reserve(total);
  positions.resize(total * 8);
  coords.resize(total * 8);
  colours.resize(total * 4);
  if (boxes) {
    cache.vQuadBoxes.resize(total * 4);
    cache.vLineDigests.resize(endLine - firstLine);
  } else {
    std::vector<float>().swap(cache.vQuadBoxes);
    std::vector<uint64_t>().swap(cache.vLineDigests);
  }
  // A text uses few distinct glyphs: each one's record and texture corners
  // are looked up once per rebuild.
  struct GlyphEntry {
    bool hasRecord = false;
    float corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  };
  std::unordered_map<uint64_t, GlyphEntry> glyphs;
  glyphs.reserve(256);
  // Uniform while every placement has the first placement's colour.
  bool uniform = true;
  bool haveFirst = false;
  RColorRGBA reference;
  size_t q = 0;
  LineQuads quads;
  for (size_t i = firstLine; i < endLine; ++i) {
    const RTextLayoutLine& line = all[i].second;
    quads.Clear();
    const size_t lineFirstQuad = q;
    for (size_t k = 0; k < line.placements.size(); ++k, ++q) {
      const RTextGlyphPlacement& p = line.placements[k];
      const RColorRGBA colour = line.ColourAt(k);
      if (!haveFirst) {
        reference = colour;
        haveFirst = true;
      }
      RFont::RFontTTF* face = line.FaceOf(p);
      // Within a line a quad follows from its face, glyph and height: each
      // is measured once there, and moved to the placement's pen.
      const float height = layout.format.GetTextHeightAt(static_cast<uint32_t>(p.first));
      RTextGlyphQuad quad;
      if (QuadSlot* slot = quads.Find(face, p.glyphIndex, height)) {
        quad = slot->quad;
      } else {
        quad = layout.GetGlyphQuad(line, p);
        quad.x -= p.penX;
        quads.Add(face, p.glyphIndex, height, quad);
      }
      quad.x += p.penX;
      const float qx = line.x + quad.x;
      const float qy = line.y + quad.y;
      const float corners[8] = {qx, qy, qx, qy + quad.height, qx + quad.width, qy,
                                qx + quad.width, qy + quad.height};
      std::copy(corners, corners + 8, positions.begin() + static_cast<std::ptrdiff_t>(q * 8));
      if (boxes) {
        const float box[4] = {qx, qy, qx + quad.width, qy + quad.height};
        std::copy(box, box + 4, cache.vQuadBoxes.begin() + static_cast<std::ptrdiff_t>(q * 4));
      }
      if (!(colour == reference)) uniform = false;
      const uint64_t id = (reinterpret_cast<uintptr_t>(face) << 16) ^ p.glyphIndex;
      auto [entry, added] = glyphs.try_emplace(id);
      GlyphEntry& glyph = entry->second;
      if (added) {
        const RFontGlyph* record = RTextLayoutBase::GetPlacementGlyph(line, p);
        glyph.hasRecord = record != nullptr;
        std::vector<float> filled;
        AppendTexCoords(p, record, face, filled);
        std::copy(filled.begin(), filled.end(), glyph.corners);
      }
      // A glyph without area (a space) has no quad to draw.
      cache.vDrawable.push_back(p.glyphIndex != 0 && glyph.hasRecord && face != nullptr &&
                                quad.width > 0.0f && quad.height > 0.0f);
      std::copy(glyph.corners, glyph.corners + 8,
                coords.begin() + static_cast<std::ptrdiff_t>(q * 8));
      // The packed-colour shader reads r + 256 g + 65536 b.
      const float packed = static_cast<float>(colour.r) + 256.0f * colour.g +
                           65536.0f * colour.b;
      std::fill_n(colours.begin() + static_cast<std::ptrdiff_t>(q * 4), 4, packed);
    }
    if (boxes) {
      // What the line's pixels follow from: its box, its decorations and,
      // per quad, the corners, texture corners, colour and whether drawn.
      Digest digest;
      const float frame[4] = {line.x, line.y, line.width, line.height};
      digest.Add(frame, 4);
      for (const auto* segments : {&line.Selections(), &line.Underlines(), &line.StrikeOuts()}) {
        digest.Add(static_cast<uint32_t>(segments->size()));
        for (const RTextDecoration& segment : *segments) digest.Add(segment);
      }
      for (size_t n = lineFirstQuad; n < q; ++n) {
        digest.Add(&positions[n * 8], 8);
        digest.Add(&coords[n * 8], 8);
        digest.Add(colours[n * 4]);
        digest.Add(static_cast<uint32_t>(cache.vDrawable[n]));
      }
      cache.vLineDigests[i - firstLine] = digest.Value();
    }
  }
  cache.uBufferFirstQuad = before;
  cache.uBufferFirstLine = firstLine < endLine ? all[firstLine].first : 0;
  cache.uBufferLastLine = firstLine < endLine ? all[endLine - 1].first : 0;
  cache.bUniformColor = uniform;
  cache.uQuadCount = static_cast<uint32_t>(total);
  cache.uFirstQuadIndex = firstQuad;
  if (interleaved) {
    // x, y, s, t per vertex: the same values as the two arrays hold.
    thread_local std::vector<float> vertices;
    vertices.resize(total * 16);
    for (size_t v = 0; v < total * 4; ++v) {
      vertices[4 * v] = positions[2 * v];
      vertices[4 * v + 1] = positions[2 * v + 1];
      vertices[4 * v + 2] = coords[2 * v];
      vertices[4 * v + 3] = coords[2 * v + 1];
    }
    UploadArray(cache.uPositionBuffer, cache.uPositionCapacity, vertices.data(), total * 16);
    if (cache.uTexCoordBuffer != kNoBuffer) {
      QueueVertexBufferForDeletion(cache.uTexCoordBuffer);
      cache.uTexCoordBuffer = kNoBuffer;
      cache.uTexCoordCapacity = 0;
    }
  } else {
    UploadArray(cache.uPositionBuffer, cache.uPositionCapacity, positions.data(), total * 8);
    UploadArray(cache.uTexCoordBuffer, cache.uTexCoordCapacity, coords.data(), total * 8);
  }
  if (!uniform) {
    UploadArray(cache.uColorBuffer, cache.uColorCapacity, colours.data(), total * 4);
  } else if (cache.uColorBuffer != kNoBuffer) {
    QueueVertexBufferForDeletion(cache.uColorBuffer);
    cache.uColorBuffer = kNoBuffer;
    cache.uColorCapacity = 0;
  }
  cache.bRebuild = false;
}
