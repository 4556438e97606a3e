// The rich-text editor's text on screen: the multi-line rendering layout's
// fade and its pass over the visible lines. The buffers and line sprites
// it draws are built in RTextGpuCache.cpp; only lines in view are visited,
// and a frame sets the program's uniforms once and then binds a texture
// and draws four vertices per glyph.
#include <algorithm>

#include "foundation/RAppClock.h"
#include "render/RFrameDamage.h"
#include "render/RGLHeaders.h"
#include "render/RGlyphPage.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RTextLayoutKinds.h"

namespace {

// Two floats per vertex, tightly packed, from an array buffer.
void BindPairs(GLuint attribute, uint32_t buffer) {
  glEnableVertexAttribArray(attribute);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glVertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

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
  RDrawHooks::NoteAnimationActivity();
  tLastFadeStep = now;
}

void RTextRenderMLineMFormat::Render(const RRectF& rect, float scale) {
  StepFade();
  RTextGpuCache& cache = gpuCache;
  if (cache.bRebuild) RTextRender1Line1Format::RebuildGpuBuffers(*this, cache);
  const uint8_t alpha = uAlpha;
  // Read through a const view: a non-const walk would drop the hit test's
  // index of line tops every frame.
  const LineMap& lines = mpLines;
  const auto first = cache.bHasVisibleLines ? lines.lower_bound(cache.uFirstVisibleLine)
                                            : lines.end();
  const auto last = cache.bHasVisibleLines ? lines.upper_bound(cache.uLastVisibleLine)
                                           : lines.end();
  const bool anyVisible = first < last;

  if (anyVisible) {
    for (auto it = first; it != last; ++it) {
      const uint32_t key = it->first;
      if (auto found = cache.mpSelectionSprites.find(key);
          found != cache.mpSelectionSprites.end()) {
        for (RSpritePath& box : found->second) {
          box.SetAlpha(alpha);
          box.Draw(rect, scale);
        }
      }
      for (auto* table : {&cache.mpUnderlineSprites, &cache.mpStrikeOutSprites}) {
        auto found = table->find(key);
        if (found == table->end()) continue;
        for (RSpritePathAdvance& decoration : found->second) {
          decoration.SetAlpha(alpha);
          decoration.Draw(rect, scale);
        }
      }
    }
  }
  if (!cache.mpExtraSpriteCounts.empty()) {
    for (const std::unique_ptr<RSprite>& sprite : cache.vExtraSprites) {
      if (!sprite) continue;
      sprite->SetAlpha(alpha);
      sprite->UpdateAlpha();
      sprite->Draw(rect, scale);
    }
  }

  if (cache.uPositionBuffer == kNoBuffer || lines.empty() || !anyVisible) return;

  GLint position = -1;
  GLint coords = -1;
  GLint colours = -1;
  if (cache.bUniformColor) {
    const RShaderProgram& program = RShaderPrograms::Get(RShaderPrograms::ShaderAlphaMask);
    if (program.program == 0 || program.v2Position < 0 || program.v2TexCoordIn0 < 0) return;
    glUseProgram(program.program);
    position = program.v2Position;
    coords = program.v2TexCoordIn0;
    glUniform1f(program.fZoomIn, scale);
    glUniform4f(program.v4OffsetIn, rect.left, rect.top, 0.0f, 0.0f);
    // The first glyph's colour, at the fade's alpha rather than its own.
    const RTextLayoutLine& firstLine = lines.begin()->second;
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

  // The quad counter advances for every placement, drawn or not, so the
  // glyphs after a skipped one keep their own quads.
  uint32_t q = cache.uFirstQuadIndex;
  uint32_t boundTexture = kNoTexture;
  for (auto it = first; it != last; ++it) {
    const RTextLayoutLine& line = it->second;
    const size_t count = line.placements.size();
    for (size_t k = 0; k < count; ++k, ++q) {
      if (q >= cache.uQuadCount || q >= cache.vDrawable.size() || !cache.vDrawable[q]) continue;
      const RTextGlyphPlacement p = line.placements[k];
      RFont::RFontTTF* face = line.FaceOf(p);
      if (!face) continue;
      const RFontGlyphPage* page = face->GetGlyphPage(GlyphPageOf(p.glyphIndex));
      // A page without its texture yet leaves its glyphs out this frame.
      if (!page || page->texture == kNoTexture) continue;
      if (page->texture != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, page->texture);
        boundTexture = page->texture;
      }
      glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(4 * q), 4);
    }
  }

  glDisableVertexAttribArray(static_cast<GLuint>(position));
  glDisableVertexAttribArray(static_cast<GLuint>(coords));
  if (colours >= 0) glDisableVertexAttribArray(static_cast<GLuint>(colours));
}
