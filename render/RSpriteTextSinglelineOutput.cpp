// The text sprite on screen, in SVG and in PDF.
#include <hpdf.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RBitmap.h"
#include "render/RFontDownloadManager.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "render/RTextLayoutMeasure.h"
#include "render/RTextOutput.h"
#include "render/RTexture.h"
#include "render/RVertexArena.h"

namespace {

using SegmentStyle = RTextOutput::SvgRunStyle;
using RTextOutput::IsBlankText;

SegmentStyle StyleOf(const RTextLayoutBase& layout, const RTextFormatSegment& segment) {
  const RSpriteTextFormat& f = segment.format;
  SegmentStyle style;
  style.font = layout.GetFontNameAt(segment.start);
  style.bold = GetRunValueAt(f.mpBold, 0u, false);
  style.italic = GetRunValueAt(f.mpItalic, 0u, false);
  style.height = f.GetTextHeightAt(0);
  style.colour = GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor);
  return style;
}

// Where a stretch of the first line starts, in layout coordinates: the caret
// x of its first character; right-to-left paragraphs end there instead. SVG
// text is anchored at its left end like PDF text, so both outputs take the
// same rule (otherwise right-to-left text would run past its line's end).
float StretchX(const RTextLayoutBase& layout, uint32_t lineKey, uint32_t start, float width) {
  const RTextCaretSlot slot = layout.GetCaretSlot(start);
  float x = layout.GetCaretX(lineKey, slot.slot, layout.GetWidth());
  if (layout.IsRtlParagraphAt(start)) x -= width;
  return x;
}

// One stretch of PDF text: a format segment's characters that one font
// family draws.
struct PdfPiece {
  uint32_t start = 0;
  std::u16string text;
  std::string bytes;  // in the font's encoding
  SegmentStyle style;
  RPdfTextFont font;
  float width = 0;
};

// The font name for a stretch drawn by `family`: the format's own name when
// it stands for that family, else the family's (a fallback font).
std::u16string PdfFontName(const RFont* family, const std::u16string& formatName) {
  const RFont* named = RFont::Find(formatName);
  if (!named) named = RFont::GetDefaultFamily();
  return family == named ? formatName : family->GetName();
}

// The segment's stretches with one family each, in character order.
void SplitByFamily(const RTextLayoutBase& layout, const RTextFormatSegment& segment,
                   std::vector<std::pair<uint32_t, uint32_t>>& stretches,
                   std::vector<const RFont*>& families) {
  uint32_t pos = segment.start;
  while (pos < segment.end) {
    auto run = layout.FindRunAt(pos);
    const RFont* family = run == layout.mpRuns.end() ? nullptr : run->second.family;
    uint32_t end = run == layout.mpRuns.end() ? pos + 1 : run->second.last + 1;
    while (end < segment.end) {
      auto next = layout.FindRunAt(end);
      if (next == layout.mpRuns.end() || next->second.family != family) break;
      end = next->second.last + 1;
    }
    end = std::min(end, segment.end);
    stretches.emplace_back(pos, end);
    families.push_back(family);
    pos = end;
  }
}

// Chooses every piece's font and encodes its text. False when a piece
// cannot be written as PDF text (the whole line then goes as an image).
bool PreparePdfPieces(const RTextLayoutBase& layout, RPdfImageCache* cache, HPDF_Doc doc,
                      std::vector<PdfPiece>& pieces) {
  std::vector<RTextFormatSegment> segments;
  layout.GetFormatSegments(segments);
  for (const RTextFormatSegment& segment : segments) {
    std::vector<std::pair<uint32_t, uint32_t>> stretches;
    std::vector<const RFont*> families;
    SplitByFamily(layout, segment, stretches, families);
    for (size_t i = 0; i < stretches.size(); ++i) {
      PdfPiece piece;
      piece.start = stretches[i].first;
      piece.text = layout.sText.substr(piece.start, stretches[i].second - piece.start);
      // No font has these characters: nothing is drawn on screen either.
      if (IsBlankText(piece.text) || !families[i]) continue;
      piece.style = StyleOf(layout, segment);
      const std::u16string name = PdfFontName(families[i], piece.style.font);
      const RTextOutput::PdfFontResult chosen =
          RTextOutput::ChoosePdfFont(cache, doc, name, piece.style.bold, piece.style.italic,
                                     piece.text, piece.font, piece.bytes);
      if (chosen == RTextOutput::kPdfNoFont) continue;
      if (chosen == RTextOutput::kPdfUnencodable) return false;
      piece.width = MeasureTextWidth(piece.text, segment.format);
      pieces.push_back(std::move(piece));
    }
  }
  return true;
}

}  // namespace

// ---- Screen ----

namespace {

// What the rebuild marks drawable: a glyph other than a line break, with a
// face and a glyph record, whose quad has an area.
bool IsDrawableGlyph(const RTextLayoutLine& line, const RTextGlyphPlacement& p,
                     const RFont::RFontTTF* face) {
  if (p.glyphIndex == 0 || face == nullptr) return false;
  const RFontGlyph* record = RTextLayoutBase::GetPlacementGlyph(line, p);
  return record && record->width > 0 && record->height > 0;
}

}  // namespace

void RSpriteTextSingleline::Draw(const RRectF& origin, float scale) {
  if (layout.iDirty != 0) {
    LayOut();
    layout.gpuCache.MarkRebuild();
  }
  UpdateAlpha();
  const RTextLayoutLine* line = FirstLine();
  const bool hasGlyphs = line && !line->placements.empty();
  if (IsDrawn() && hasGlyphs) {
    DrawText(origin, scale, uCurrentAlpha);
    return;
  }
  if (RTextGpuCache* cache = layout.gpuCache.Find(); !hasGlyphs && cache && cache->bRebuild) {
    // An emptied text gives its buffers back now rather than at its next
    // drawn glyph.
    RTextRender1Line1Format::RebuildGpuBuffers(layout, *cache);
  }
  if (!hasGlyphs) {
    RVertexArena::Free(uVertexRange);
    uVertexRange = RVertexArena::kNoRange;
    uQuadPrint = 0;
  }
}

void RSpriteTextSingleline::RebuildQuads(RTextGpuCache& cache) {
  // The layout's rebuild writes the quads into the arena's staging buffer,
  // lent to the record, and they are copied from there into this sprite's
  // range, so that a drawn line holds no buffer object of its own. Buffers
  // of the record's own (a record from before, a copy's) go.
  RVertexArena::Staging& scratch = RVertexArena::StagingBuffer();
  QueueVertexBufferForDeletion(cache.uPositionBuffer);
  cache.uPositionBuffer = scratch.buffer;
  cache.uPositionCapacity = scratch.buffer == kNoBuffer ? 0 : scratch.capacity;
  RTextRender1Line1Format::RebuildGpuBuffers(layout, cache);
  scratch.buffer = cache.uPositionBuffer;
  scratch.capacity = cache.uPositionCapacity;
  cache.uPositionBuffer = kNoBuffer;
  cache.uPositionCapacity = 0;
  // Mixed colours go into a buffer this sprite's draw never reads (it draws
  // the line in its first colour).
  QueueVertexBufferForDeletion(cache.uColorBuffer);
  cache.uColorBuffer = kNoBuffer;
  cache.uColorCapacity = 0;

  // Four vertices of x, y, s, t per quad.
  const uint32_t bytes = cache.uQuadCount * 16 * sizeof(float);
  const uint32_t held = RVertexArena::BytesOf(uVertexRange);
  // A range whose buffer went with an earlier context is replaced too.
  if (held < bytes || held > 2 * bytes || RVertexArena::BufferOf(uVertexRange) == 0) {
    RVertexArena::Free(uVertexRange);
    uVertexRange = bytes == 0 ? RVertexArena::kNoRange : RVertexArena::Grant(bytes);
  }
  if (bytes > 0 && !RVertexArena::CopyFrom(uVertexRange, scratch.buffer, bytes)) {
    RVertexArena::Free(uVertexRange);
    uVertexRange = RVertexArena::kNoRange;
  }
}

namespace {

void Mix(uint64_t& hash, uint64_t value) {
  hash ^= value;
  hash *= 0x100000001b3ull;
}

uint64_t BitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Everything a line's quads are computed from: its place and height, and
// per placement its glyph, face, pen, text height and glyph page (a page
// that gets its texture later gives the glyph its texture corners then).
// Never 0, the mark of quads not built this way.
uint64_t QuadPrint(const RTextLayoutBase& layout, const RTextLayoutLine& line) {
  uint64_t hash = 0xcbf29ce484222325ull;
  Mix(hash, BitsOf(line.x));
  Mix(hash, BitsOf(line.y));
  Mix(hash, BitsOf(line.height));
  Mix(hash, reinterpret_cast<uintptr_t>(line.tallestFace));
  Mix(hash, line.placements.size());
  for (size_t i = 0; i < line.placements.size(); ++i) {
    const RTextGlyphPlacement p = line.placements[i];
    RFont::RFontTTF* face = line.FaceOf(p);
    Mix(hash, (uint64_t(p.glyphIndex) << 32) | uint32_t(p.first));
    Mix(hash, BitsOf(p.penX));
    Mix(hash, reinterpret_cast<uintptr_t>(face));
    Mix(hash, reinterpret_cast<uintptr_t>(RTextLayoutBase::GetPlacementGlyph(line, p)));
    Mix(hash, BitsOf(layout.format.GetTextHeightAt(static_cast<uint32_t>(p.first))));
    const RFontGlyphPage* page = face ? face->GetGlyphPage(GlyphPageOf(p.glyphIndex)) : nullptr;
    Mix(hash, page ? page->texture : kNoTexture);
  }
  return hash == 0 ? 1 : hash;
}

// The record a line without decorations is built through and given back
// from (main thread only): such a line keeps no record between frames.
RTextGpuCache& BuildRecord() {
  static RTextGpuCache* record = new RTextGpuCache();  // lives as the process does
  return *record;
}

}  // namespace

bool RSpriteTextSingleline::DrawLeanText(const RTextLayoutLine& line) {
  if (!line.Underlines().empty() || !line.StrikeOuts().empty() || !line.Selections().empty()) {
    return false;
  }
  // The layout's record would be read no more: it goes with its buffers.
  if (layout.gpuCache.Find() && !layout.gpuCache.Release()) return false;
  const uint64_t print = QuadPrint(layout, line);
  if (print != uQuadPrint || RVertexArena::BufferOf(uVertexRange) == 0) {
    RTextGpuCache& record = BuildRecord();
    RebuildQuads(record);
    // Decorations of the lines after the first are not drawn by this
    // sprite; nothing of the build stays in the shared record.
    record.Reset();
    uQuadPrint = uVertexRange == RVertexArena::kNoRange ? 0 : print;
  }
  return true;
}

void RSpriteTextSingleline::DrawText(const RRectF& origin, float scale, uint8_t alpha) {
  if (layout.mpLines.empty()) return;
  const uint32_t key = layout.mpLines.begin()->first;
  const RTextLayoutLine& line = layout.mpLines.begin()->second;
  // A line with decorations keeps the layout's record (its decoration
  // sprites and rebuild flag); any other keeps only its quads.
  RTextGpuCache* cache = nullptr;
  if (!DrawLeanText(line)) {
    cache = &layout.gpuCache.Get();
    if (cache->bRebuild || RVertexArena::BufferOf(uVertexRange) == 0) {
      RebuildQuads(*cache);
      uQuadPrint = 0;
    }
  }
  const uint32_t buffer = RVertexArena::BufferOf(uVertexRange);
  if (buffer == 0) return;
  const size_t count = std::min<size_t>(line.placements.size(),
                                        RVertexArena::BytesOf(uVertexRange) / (16 * sizeof(float)));
  if (count > 0) {
    RColorRGBA colour = line.ColourAt(0);
    colour.a = alpha;
    if (cache) cache->DrawDecorations(key, origin, scale, alpha);

    const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderAlphaMask);
    if (program.program != 0 && program.v4Position >= 0 && program.v2TexCoordIn0 >= 0) {
      glUseProgram(program.program);
      glUniform1f(program.fZoomIn, scale);
      glUniform4f(program.v4OffsetIn, origin.left, origin.top, 0.0f, 0.0f);
      glUniform4f(program.v4DiffuseIn, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                  colour.a / 255.0f);
      glActiveTexture(GL_TEXTURE0);
      const auto position = static_cast<GLuint>(program.v4Position);
      const auto coords = static_cast<GLuint>(program.v2TexCoordIn0);
      // Each vertex's position, then its texture corner, from the range's
      // start in the arena's buffer.
      constexpr GLsizei kStride = 4 * sizeof(float);
      const uintptr_t start = RVertexArena::OffsetOf(uVertexRange);
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      glEnableVertexAttribArray(position);
      glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<const void*>(start));
      glEnableVertexAttribArray(coords);
      glVertexAttribPointer(coords, 2, GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<const void*>(start + 2 * sizeof(float)));
      for (size_t i = 0; i < count; ++i) {
        // Line breaks, glyphs without a record and glyphs without area
        // (spaces) have nothing to draw; a record's page is its glyph
        // index's block.
        const RTextGlyphPlacement& p = line.placements[i];
        RFont::RFontTTF* face = line.FaceOf(p);
        if (!IsDrawableGlyph(line, p, face)) continue;
        const RFontGlyphPage* page = face->GetGlyphPage(GlyphPageOf(p.glyphIndex));
        // A page that never got its texture leaves its glyphs out.
        if (!page || page->texture == kNoTexture) continue;
        glBindTexture(GL_TEXTURE_2D, page->texture);
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(4 * i), 4);
      }
      glDisableVertexAttribArray(position);
      glDisableVertexAttribArray(coords);
    }
  }
  if (!layout.mpHighlightRanges.empty()) {
    for (RSpritePath& highlight : layout.lstHighlightSprites) {
      highlight.UpdateAlpha();
      highlight.Draw(origin, scale);
    }
  }
}

// ---- SVG ----

void RSpriteTextSingleline::ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) {
  if (!parent) return;
  LayOut();
  const RTextLayoutLine* line = FirstLine();
  if (line && !line->placements.empty()) ExportSvgText(origin, scale, uCurrentAlpha, parent);
}

void RSpriteTextSingleline::ExportDecorationsSvg(const RRectF& origin, float scale, uint8_t alpha,
                                                 RXMLTag* parent) {
  std::vector<RSpritePath> selections;
  std::vector<RSpritePathAdvance> underlines, strikeOuts;
  BuildTextDecorationSprites(*FirstLine(), selections, underlines, strikeOuts);
  for (RSpritePath& box : selections) {
    box.SetAlpha(alpha);
    box.ExportSvg(origin, scale, parent);
  }
  for (auto* lines : {&underlines, &strikeOuts}) {
    for (RSpritePathAdvance& decoration : *lines) {
      decoration.SetAlpha(alpha);
      decoration.ExportSvg(origin, scale, parent);
    }
  }
}

void RSpriteTextSingleline::ExportSvgText(const RRectF& origin, float scale, uint8_t alpha,
                                          RXMLTag* parent) {
  const std::u16string& text = layout.sText;
  if (text.empty() || text.back() == u'\n' || text.back() == u'\r') return;
  ExportDecorationsSvg(origin, scale, alpha, parent);

  const uint32_t key = layout.mpLines.begin()->first;
  const RTextLayoutLine& line = layout.mpLines.begin()->second;
  const float baseline = RTextLayoutBase::GetBaseline(line);
  std::vector<RTextFormatSegment> segments;
  layout.GetFormatSegments(segments);
  for (const RTextFormatSegment& segment : segments) {
    std::u16string part = text.substr(segment.start, segment.end - segment.start);
    if (IsBlankText(part)) continue;
    const SegmentStyle style = StyleOf(layout, segment);
    const float width = MeasureTextWidth(part, segment.format);
    const float x = StretchX(layout, key, segment.start, width);

    RTextOutput::AppendSvgText(parent, part, x, line.y + baseline, width, style, origin, scale);
  }
}

// ---- PDF ----

void RSpriteTextSingleline::ExportPdf(const RRectF& origin, float scale, RPdfImageCache* cache,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (!doc || !*doc || !page || !*page) return;
  LayOut();
  const RTextLayoutLine* line = FirstLine();
  if (!line || line->placements.empty()) return;
  if (RTextOutput::NeedsPdfImage(layout)) {
    ExportPdfImage(origin, scale, doc, page);
    return;
  }
  ExportPdfText(origin, scale, uCurrentAlpha, cache, doc, page);
}

bool RSpriteTextSingleline::ExportPdfImage(const RRectF& origin, float scale, RPdfDoc* doc,
                                           RPdfPage* page) {
  RImg::RBitmap* bitmap = RenderToBitmap(4.0f, RColorRGBA(0, 0, 0, 0));
  // Placed where the sprite is, as its text would be: the drawing
  // rectangle is only the output's offset.
  return RTextOutput::DrawBitmapIntoPdf(bitmap, this, doc, page, SvgX(fX, origin, scale),
                                        SvgY(fY + GetHeight(), origin, scale), GetWidth() / scale,
                                        GetHeight() / scale);
}

void RSpriteTextSingleline::ExportDecorationsPdf(const RRectF& origin, float scale, uint8_t alpha,
                                                 RPdfImageCache* cache, RPdfDoc* doc,
                                                 RPdfPage* page) {
  std::vector<RSpritePath> selections;
  std::vector<RSpritePathAdvance> underlines, strikeOuts;
  BuildTextDecorationSprites(*FirstLine(), selections, underlines, strikeOuts);
  for (RSpritePath& box : selections) {
    box.SetAlpha(alpha);
    box.ExportPdf(origin, scale, cache, doc, page);
  }
  for (auto* lines : {&underlines, &strikeOuts}) {
    for (RSpritePathAdvance& decoration : *lines) {
      decoration.SetAlpha(alpha);
      decoration.ExportPdf(origin, scale, cache, doc, page);
    }
  }
}

void RSpriteTextSingleline::ExportPdfText(const RRectF& origin, float scale, uint8_t alpha,
                                          RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) {
  std::vector<PdfPiece> pieces;
  if (!PreparePdfPieces(layout, cache, *doc, pieces)) {
    // Characters the PDF font cannot encode would come out as wrong glyphs.
    ExportPdfImage(origin, scale, doc, page);
    return;
  }
  ExportDecorationsPdf(origin, scale, alpha, cache, doc, page);

  const uint32_t key = layout.mpLines.begin()->first;
  const RTextLayoutLine& line = layout.mpLines.begin()->second;
  const float baseline = RTextLayoutBase::GetBaseline(line);
  HPDF_Page target = *page;
  const float pageHeight = HPDF_Page_GetHeight(target);
  const float y = pageHeight - ((line.y + baseline) / scale + origin.top);
  for (const PdfPiece& piece : pieces) {
    const float x = StretchX(layout, key, piece.start, piece.width);
    HPDF_Page_SetFontAndSize(target, piece.font.font,
                             piece.font.sizeFactor * piece.style.height / scale);
    HPDF_Page_SetRGBFill(target, piece.style.colour.r / 255.0f, piece.style.colour.g / 255.0f,
                         piece.style.colour.b / 255.0f);
    HPDF_Page_BeginText(target);
    HPDF_Page_TextOut(target, x / scale + origin.left, y, piece.bytes.c_str());
    HPDF_Page_EndText(target);
  }
}
