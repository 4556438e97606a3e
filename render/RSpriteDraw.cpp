// The base sprite's drawing (main thread) and the kind-preserving copy.
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RGLHeaders.h"
#include "render/RSprite.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "foundation/RAppClock.h"

void RSprite::UpdateVertexBuffer() {
  if (!bDirty) return;
  if (!EnsureVertexBuffer(uPositionBuffer)) return;
  float positions[8];
  ComputeQuadPositions(positions);
  glBindBuffer(GL_ARRAY_BUFFER, uPositionBuffer);
  iPositionBufferSize = 32;
  glBufferData(GL_ARRAY_BUFFER, 32, positions, GL_DYNAMIC_DRAW);
  bDirty = false;

  if (!NeedsOwnTexCoords()) {
    ReleaseTexCoordBuffer();
    return;
  }
  if (!EnsureVertexBuffer(uTexCoordBuffer)) return;
  float coords[8];
  ComputeTexCoords(coords);
  glBindBuffer(GL_ARRAY_BUFFER, uTexCoordBuffer);
  iTexCoordBufferSize = 32;
  glBufferData(GL_ARRAY_BUFFER, 32, coords, GL_DYNAMIC_DRAW);
}

void RSprite::Draw(const RRectF& origin, float scale) {
  UpdateAlpha();
  if (!HasTexture() || !IsDrawn()) return;

  if (pAnimation && pAnimation->columns * pAnimation->rows > 1) {
    const int64_t clock = RAppClock::GetFrameTime();
    if (clock > tNextFrameTime) {
      if (++iFrame >= pAnimation->columns * pAnimation->rows) iFrame = 0;
      tNextFrameTime = clock + pAnimation->frameDuration;
      bDirty = true;
    }
    // A running sprite sheet asks for the frame that shows its next picture.
    RFrameDamage::MarkAt(tNextFrameTime + 1);
  } else if (pImage) {
    iFrame = 0;
  }

  UpdateVertexBuffer();
  if (uPositionBuffer == kNoBuffer) return;
  cDiffuse.a = AlphaInEffect();
  BeginTexturedQuadProgram(origin, scale, cDiffuse);
  const uint32_t texture = pAnimation ? RAnimation::TextureOf(pAnimation)
                           : pImage   ? pImage->GetTextureId()
                                      : kNoTexture;
  if (pAnimation || pImage) DrawTexturedQuad(uPositionBuffer, uTexCoordBuffer, 0, texture);
  EndTexturedQuadProgram();
}

RSprite* RSprite::CreateCopy() const {
  if (Is9PcComposite() || IsScatterPlot() || IsGrid()) return CreateKindCopy();
  if (IsPathAdvance()) {
    auto* copy = new RSpritePathAdvance();
    copy->Assign(static_cast<const RSpritePathAdvance&>(*this));
    copy->MarkRebuild();
    return copy;
  }
  if (IsPath()) {
    auto* copy = new RSpritePath();
    copy->Assign(static_cast<const RSpritePath&>(*this));
    return copy;
  }
  if (IsSnapShot() || IsTextSingleline()) return CreateKindCopy();
  auto* copy = new RSprite();
  copy->Assign(*this);
  return copy;
}
