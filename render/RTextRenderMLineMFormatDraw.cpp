// The rich-text editor's text on screen: the multi-line rendering layout's
// fade and its pass over the visible lines. The buffers and line sprites
// it draws are built in RTextGpuCache.cpp, for the lines around the view
// only; only lines in view are visited, and a frame sets the program's
// uniforms once and then draws the glyph quads grouped by page texture.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "foundation/RAppClock.h"
#include "render/RFrameDamage.h"
#include "render/RGLHeaders.h"
#include "render/RGlyphBatchPlan.h"
#include "render/RGlyphPage.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RTextLayoutKinds.h"
#include "render/RTextViewCache.h"

namespace {

// Lines kept on the GPU beyond those in view, on either side: scrolling
// within them needs no rebuild, and a long text is not rebuilt whole for
// one typed character.
constexpr size_t kSpareLines = 24;

// Two floats per vertex, tightly packed, from an array buffer.
void BindPairs(GLuint attribute, uint32_t buffer) {
  glEnableVertexAttribArray(attribute);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glVertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Space characters. Their glyphs have no ink: the page gives each a cell
// only as wide as its advance, for the packing. A quad over that cell
// (about a tenth of a text's area) would shade transparent texels, or at
// small sizes a trace of the neighbouring cells' ink that its mip levels
// reach, which is no part of the space.
bool IsSpaceCharacter(char16_t c) {
  return c == 0x20 || c == 0xa0 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f ||
         c == 0x205f || c == 0x3000;
}

// Pixels beyond a line's quads and decorations that its drawing may still
// touch (edge rows, the smoothing of decoration lines).
constexpr float kLineMarginPixels = 2.0f;

// The index in the glyph buffers of the first quad of `line`, a line the
// buffers hold or the end of them: every placement has a quad, drawn or
// not, and the buffers start with their first line's.
template <typename Layout, typename Iterator>
uint32_t QuadIndexOf(const Layout& layout, Iterator line) {
  const RTextGpuCache& cache = layout.gpuCache;
  const auto& lines = layout.mpLines;
  uint32_t b = 0;
  for (auto it = lines.lower_bound(cache.uBufferFirstLine); it < line; ++it) {
    b += static_cast<uint32_t>(it->second.placements.size());
  }
  return b;
}

// How far a line's ink may reach past its box, in line heights: glyphs
// taller than their line (marks stacked above a letter, a face whose
// outlines pass its ascent) and decorations stay well within one.
constexpr float kInkReachLines = 1.0f;

bool LineReaches(const RTextLayoutLine& line, float top, float bottom) {
  const float reach = kInkReachLines * std::max(line.height, 0.0f);
  return line.y - reach <= bottom && line.y + line.height + reach >= top;
}

// Narrows [first, last) to the lines whose drawing may reach the target
// through the clip (the text's top-left at `rect`, at `scale`): a text
// far taller than its clip (a long title in its node, a note scrolled in
// its editor's panel) draws and keeps on the GPU only those. Lines are
// found by their tops, so a frame costs the lines it shows.
template <typename Map>
void NarrowToClip(const Map& lines, typename Map::const_iterator& first,
                  typename Map::const_iterator& last, const RRectF& rect, float scale) {
  RRectF reach;
  if (first >= last || !(scale > 0.0f) || !GetClipReach(reach)) return;
  const float top = (reach.top - rect.top) * scale;
  const float bottom = (reach.bottom - rect.top) * scale;
  if (!std::isfinite(top) || !std::isfinite(bottom)) return;
  auto from = lines.FindLastAtOrAbove(top);
  if (from == lines.end() || from < first) from = first;
  if (from >= last) {
    // Every line starts above the clip's top: only the last ones may reach.
    from = last - 1;
  }
  while (from > first && LineReaches((from - 1)->second, top, bottom)) --from;
  auto to = from;
  while (to < last && !(to->second.y - kInkReachLines * std::max(to->second.height, 0.0f) >
                        bottom)) {
    ++to;
  }
  // The ends that reach nothing go.
  while (from < to && !LineReaches(from->second, top, bottom)) ++from;
  while (to > from && !LineReaches((to - 1)->second, top, bottom)) --to;
  first = from;
  last = to;
}

// The clip's reach in the text's units, for leaving out whole glyph quads
// that cannot touch the target; `on` false: every quad may.
struct QuadWindow {
  bool on = false;
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  QuadWindow(const RRectF& rect, float scale) {
    RRectF reach;
    if (!(scale > 0.0f) || !GetClipReach(reach)) return;
    left = (reach.left - rect.left) * scale;
    right = (reach.right - rect.left) * scale;
    top = (reach.top - rect.top) * scale;
    bottom = (reach.bottom - rect.top) * scale;
    on = std::isfinite(left) && std::isfinite(right) && std::isfinite(top) &&
         std::isfinite(bottom);
  }
  // Box: left, top, right, bottom.
  bool Misses(const float* box) const {
    return on && (box[2] < left || box[0] > right || box[3] < top || box[1] > bottom);
  }
};

}  // namespace

void RTextRenderMLineMFormat::StepFade() {
  if (!bFadeOn) {
    uAlpha = 255;
    return;
  }
  if (uAlpha == uTargetAlpha) return;
  const int64_t now = RAppClock::GetFrameTime();
  if (now - tLastFadeStep < 30) {
    RFrameDamage::MarkAt(tLastFadeStep + 30);
    return;
  }
  const int distance = std::abs(int(uTargetAlpha) - int(uAlpha));
  if (distance < 25) {
    uAlpha = uTargetAlpha;
  } else {
    uAlpha = static_cast<uint8_t>(uAlpha < uTargetAlpha ? uAlpha + 25 : uAlpha - 25);
  }
  tLastFadeStep = now;
  // As a sprite's fade: the next step's frame, at the fade's own pace.
  if (uAlpha != uTargetAlpha) RFrameDamage::MarkAt(now + 30);
}

// The page texture a placement's quad samples, or kNoTexture when it is
// not drawn this frame; `b` is the quad's index in the buffers.
uint32_t RTextRenderMLineMFormat::QuadTexture(const RTextLayoutLine& line, size_t k,
                                              uint32_t b) const {
  const RTextGpuCache& cache = gpuCache;
  if (b >= cache.uQuadCount || b >= cache.vDrawable.size() || !cache.vDrawable[b]) {
    return kNoTexture;
  }
  const RTextGlyphPlacement p = line.placements[k];
  // A cluster of the space alone: a mark on a space is a glyph of the same
  // cluster, with ink.
  if ((p.bits & 0x7f) == 0 && p.first >= 0 && static_cast<size_t>(p.first) < sText.size() &&
      IsSpaceCharacter(sText[static_cast<size_t>(p.first)])) {
    return kNoTexture;
  }
  RFont::RFontTTF* face = line.FaceOf(p);
  if (!face) return kNoTexture;
  const RFontGlyphPage* page = face->GetGlyphPage(GlyphPageOf(p.glyphIndex));
  // A page without its texture yet leaves its glyphs out this frame.
  return page ? page->texture : kNoTexture;
}

void RTextRenderMLineMFormat::DrawGlyphsOneByOne(LineMap::const_iterator first,
                                                 LineMap::const_iterator last,
                                                 const RRectF& rect, float scale) {
  RTextGpuCache& cache = gpuCache;
  const QuadWindow window(rect, scale);
  cache.uDrawnQuads = 0;
  // The quad counter advances for every placement, drawn or not, so the
  // glyphs after a skipped one keep their own quads.
  uint32_t b = QuadIndexOf(*this, first);
  uint32_t boundTexture = kNoTexture;
  for (auto it = first; it != last; ++it) {
    const RTextLayoutLine& line = it->second;
    const size_t count = line.placements.size();
    for (size_t k = 0; k < count; ++k, ++b) {
      const uint32_t texture = QuadTexture(line, k, b);
      if (texture == kNoTexture) continue;
      if (4 * size_t(b) + 3 < cache.vQuadBoxes.size() &&
          window.Misses(&cache.vQuadBoxes[4 * size_t(b)])) {
        continue;
      }
      if (texture != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
      }
      glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(4 * b), 4);
      ++cache.uDrawnQuads;
    }
  }
}

void RTextRenderMLineMFormat::DrawGlyphBatches(LineMap::const_iterator first,
                                               LineMap::const_iterator last,
                                               const RRectF& rect, float scale) {
  RTextGpuCache& cache = gpuCache;
  const QuadWindow window(rect, scale);
  cache.uDrawnQuads = 0;
  // Drawing runs on the main thread only: one plan's storage serves all.
  thread_local RGlyphBatchPlan plan;
  plan.Clear();
  uint32_t b = QuadIndexOf(*this, first);
  for (auto it = first; it != last; ++it) {
    const RTextLayoutLine& line = it->second;
    const size_t count = line.placements.size();
    for (size_t k = 0; k < count; ++k, ++b) {
      const uint32_t texture = QuadTexture(line, k, b);
      if (texture == kNoTexture || 4 * size_t(b) + 3 >= cache.vQuadBoxes.size()) continue;
      const float* box = &cache.vQuadBoxes[4 * size_t(b)];
      // Wholly outside the clip's reach: no pixel of it would be drawn.
      if (window.Misses(box)) continue;
      plan.Add(b, texture, {box[0], box[1], box[2], box[3]});
    }
  }
  if (plan.QuadCount() == 0) return;
  plan.Finish();
  cache.uDrawnQuads = static_cast<uint32_t>(plan.QuadCount());
  if (cache.uElementBuffer == kNoBuffer) {
    const uint32_t name = GenerateBufferName();
    if (name == 0) {
      DrawGlyphsOneByOne(first, last, rect, scale);
      return;
    }
    cache.uElementBuffer = name;
  }
  const std::vector<uint32_t>& elements = plan.Elements();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.uElementBuffer);
  // New storage each time: the last frame's draws may still read the old.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(elements.size() * sizeof(uint32_t)), elements.data(),
               GL_STREAM_DRAW);
  for (const RGlyphBatchPlan::Batch& batch : plan.Batches()) {
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.elementCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstElement) *
                                                 sizeof(uint32_t)));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RTextRenderMLineMFormat::Render(const RRectF& rect, float scale) {
  StepFade();
  RTextGpuCache& cache = gpuCache;
  cache.uDrawnQuads = 0;
  // Read through a const view: a non-const walk would drop the hit test's
  // index of line tops every frame.
  const LineMap& lines = mpLines;
  auto first = cache.bHasVisibleLines ? lines.lower_bound(cache.uFirstVisibleLine) : lines.end();
  auto last = cache.bHasVisibleLines ? lines.upper_bound(cache.uLastVisibleLine) : lines.end();
  NarrowToClip(lines, first, last, rect, scale);
  if (first < last) {
    // The lines in view and some on either side, built again when the
    // text changed or the view left the built lines.
    const bool held = cache.uPositionBuffer != kNoBuffer &&
                      first->first >= cache.uBufferFirstLine &&
                      (last - 1)->first <= cache.uBufferLastLine;
    if (cache.bRebuild || !held) {
      const size_t begin = static_cast<size_t>(first - lines.begin());
      const size_t end = static_cast<size_t>(last - lines.begin());
      RTextRender1Line1Format::RebuildGpuBuffers(*this, cache, begin - std::min(begin, kSpareLines),
                                                 end + kSpareLines);
      // The rebuild reads the lines without changing them: the range holds.
      first = lines.begin() + static_cast<std::ptrdiff_t>(begin);
      last = lines.begin() + static_cast<std::ptrdiff_t>(end);
    }
  }
  const uint8_t alpha = uAlpha;
  const bool anyVisible = first < last;
  const bool drawsGlyphs = cache.uPositionBuffer != kNoBuffer && !lines.empty() && anyVisible &&
                           first->first >= cache.uBufferFirstLine &&
                           (last - 1)->first <= cache.uBufferLastLine;
  const RTextViewCache::Plan plan =
      PlanViewCache(first, last, rect, scale, drawsGlyphs && cache.mpExtraSpriteCounts.empty());
  if (cache.pViewCache) cache.pViewCache->DrawHandedBackdrop(plan);
  if (plan == RTextViewCache::Plan::Copy) {
    cache.pViewCache->RestoreAll();
    return;
  }

  if (anyVisible) {
    for (auto it = first; it != last; ++it) cache.DrawDecorations(it->first, rect, scale, alpha);
  }
  if (!cache.mpExtraSpriteCounts.empty()) {
    for (const std::unique_ptr<RSprite>& sprite : cache.vExtraSprites) {
      if (!sprite) continue;
      sprite->SetAlpha(alpha);
      sprite->UpdateAlpha();
      sprite->Draw(rect, scale);
    }
  }
  if (!drawsGlyphs) return;

  auto drawFirst = first, drawLast = last;
  if (plan == RTextViewCache::Plan::Band) {
    cache.pViewCache->RestoreOutsideBand();
    cache.pViewCache->BandScissor();
    // Only the lines that reach the band: the others' quads would all be
    // cut away by its scissor, after their vertices had been processed.
    size_t from = 0, to = 0;
    cache.pViewCache->BandLines(from, to);
    drawFirst = first + static_cast<std::ptrdiff_t>(std::min(from, size_t(last - first)));
    drawLast = first + static_cast<std::ptrdiff_t>(std::min(to, size_t(last - first)));
  }
  if (drawFirst < drawLast) DrawGlyphPass(drawFirst, drawLast, rect, scale, alpha);
  if (plan == RTextViewCache::Plan::Full) {
    cache.pViewCache->CaptureAll();
  } else if (plan == RTextViewCache::Plan::Band) {
    cache.pViewCache->CaptureBand();
    SetClipRect(GetCurrentClipRect());
  }
}

RTextViewPlan RTextRenderMLineMFormat::PlanViewCache(LineMap::const_iterator first,
                                                           LineMap::const_iterator last,
                                                           const RRectF& rect, float scale,
                                                           bool eligible) {
  RTextGpuCache& cache = gpuCache;
  if (!cache.pViewCache) return RTextViewCache::Plan::Direct;
  RTextViewCache::Scene scene;
  if (!cache.pViewCache->TakeDeclaration(scene)) {
    // The owner no longer vouches for what lies under the text.
    cache.pViewCache.reset();
    return RTextViewCache::Plan::Direct;
  }
  const LineMap& lines = mpLines;
  auto built = lines.lower_bound(cache.uBufferFirstLine);
  if (!eligible || built == lines.end() || first < built ||
      static_cast<size_t>(last - built) > cache.vLineDigests.size() || !(scale > 0.0f)) {
    cache.pViewCache->Drop();
    return RTextViewCache::Plan::Direct;
  }
  // The text is placed by the rectangle's top-left corner alone.
  scene.origin = RRectF{rect.top, rect.left, 0.0f, 0.0f};
  scene.scale = scale;
  scene.alpha = uAlpha;
  scene.clip = GetCurrentClipRect();
  scene.screen = RDrawHooks::GetScreenRects().current;
  if (!(RDrawHooks::GetScreenRects().saved == scene.screen)) {
    cache.pViewCache->Drop();
    return RTextViewCache::Plan::Direct;
  }
  // Drawing runs on the main thread only: one list serves all.
  thread_local std::vector<RTextViewCache::Line> inView;
  inView.clear();
  uint32_t b = QuadIndexOf(*this, first);
  for (auto it = first; it != last; ++it) {
    const RTextLayoutLine& line = it->second;
    float left = line.x, top = line.y;
    float right = line.x + line.width, bottom = line.y + line.height;
    float margin = 0.0f;
    for (const auto* segments : {&line.Selections(), &line.Underlines(), &line.StrikeOuts()}) {
      for (const RTextDecoration& segment : *segments) {
        left = std::min({left, line.x + segment.x0, line.x + segment.x1});
        right = std::max({right, line.x + segment.x0, line.x + segment.x1});
        top = std::min({top, line.y + segment.y0, line.y + segment.y1});
        bottom = std::max({bottom, line.y + segment.y0, line.y + segment.y1});
        margin = std::max(margin, segment.thickness);
      }
    }
    // The glyphs drawn this frame: a page that has its texture only now
    // changes the line's picture.
    uint64_t digest = cache.vLineDigests[static_cast<size_t>(it - built)];
    const size_t count = line.placements.size();
    for (size_t k = 0; k < count; ++k, ++b) {
      digest = (digest ^ QuadTexture(line, k, b)) * 0x100000001b3ull;
      if (4 * size_t(b) + 3 >= cache.vQuadBoxes.size()) continue;
      const float* box = &cache.vQuadBoxes[4 * size_t(b)];
      left = std::min(left, box[0]);
      top = std::min(top, box[1]);
      right = std::max(right, box[2]);
      bottom = std::max(bottom, box[3]);
    }
    const float pad = kLineMarginPixels + margin / scale;
    const float x0 = rect.left + left / scale - pad, x1 = rect.left + right / scale + pad;
    const float y0 = rect.top + top / scale - pad, y1 = rect.top + bottom / scale + pad;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1) ||
        std::fabs(x0) > 1e6f || std::fabs(x1) > 1e6f || std::fabs(y0) > 1e6f ||
        std::fabs(y1) > 1e6f) {
      cache.pViewCache->Drop();
      return RTextViewCache::Plan::Direct;
    }
    RTextViewCache::Line entry;
    entry.digest = digest;
    entry.left = static_cast<int32_t>(std::floor(x0));
    entry.right = static_cast<int32_t>(std::ceil(x1));
    entry.top = static_cast<int32_t>(std::floor(y0));
    entry.bottom = static_cast<int32_t>(std::ceil(y1));
    inView.push_back(entry);
  }
  return cache.pViewCache->Prepare(scene, inView);
}

void RTextRenderMLineMFormat::DrawGlyphPass(LineMap::const_iterator first,
                                            LineMap::const_iterator last, const RRectF& rect,
                                            float scale, uint8_t alpha) {
  RTextGpuCache& cache = gpuCache;
  const LineMap& lines = mpLines;
  GLint position = -1;
  GLint coords = -1;
  GLint colours = -1;
  if (cache.bUniformColor) {
    const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderAlphaMask);
    if (program.program == 0 || program.v4Position < 0 || program.v2TexCoordIn0 < 0) return;
    glUseProgram(program.program);
    position = program.v4Position;
    coords = program.v2TexCoordIn0;
    glUniform1f(program.fZoomIn, scale);
    glUniform4f(program.v4OffsetIn, rect.left, rect.top, 0.0f, 0.0f);
    // The colour every glyph in the buffers has (the first glyph's), at the
    // fade's alpha rather than its own.
    auto held = lines.lower_bound(cache.uBufferFirstLine);
    if (held == lines.end()) held = lines.begin();
    const RTextLayoutLine& firstLine = held->second;
    const RColorRGBA colour = firstLine.placements.empty() ? firstLine.colour
                                                           : firstLine.ColourAt(0);
    glUniform4f(program.v4DiffuseIn, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                alpha / 255.0f);
  } else {
    const RShaderProgram& program =
        RShaderPrograms::Get(RShaderPrograms::ShaderAlphaMaskPacked);
    if (program.program == 0 || program.v2Position < 0 || program.v2TexCoordIn0 < 0 ||
        program.v3TexColorRGBIn < 0 || cache.uColorBuffer == kNoBuffer) {
      return;
    }
    glUseProgram(program.program);
    position = program.v2Position;
    coords = program.v2TexCoordIn0;
    colours = program.v3TexColorRGBIn;
    glUniform1f(program.fZoomIn, scale);
    glUniform4f(program.v4OffsetIn, rect.left, rect.top, 0.0f, 0.0f);
    // 0-255, not a fraction: the program divides the packed colour and
    // this alpha alike.
    glUniform1f(program.fTexColorAlphaIn, static_cast<float>(alpha));
  }
  glActiveTexture(GL_TEXTURE0);
  BindPairs(static_cast<GLuint>(position), cache.uPositionBuffer);
  BindPairs(static_cast<GLuint>(coords), cache.uTexCoordBuffer);
  if (colours >= 0) {
    glEnableVertexAttribArray(static_cast<GLuint>(colours));
    glBindBuffer(GL_ARRAY_BUFFER, cache.uColorBuffer);
    glVertexAttribPointer(static_cast<GLuint>(colours), 1, GL_FLOAT, GL_FALSE, 0, nullptr);
  }

  if (cache.bBatchGlyphs) {
    DrawGlyphBatches(first, last, rect, scale);
  } else {
    DrawGlyphsOneByOne(first, last, rect, scale);
  }

  glDisableVertexAttribArray(static_cast<GLuint>(position));
  glDisableVertexAttribArray(static_cast<GLuint>(coords));
  if (colours >= 0) glDisableVertexAttribArray(static_cast<GLuint>(colours));
}
