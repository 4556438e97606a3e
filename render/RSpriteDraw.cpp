// The base sprite's drawing (main thread) and the kind-preserving copy.
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RGLHeaders.h"
#include "render/RSprite.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RVertexArena.h"
#include "foundation/RAppClock.h"

void RSprite::UpdateVertexBuffer() {
  // A range whose buffer went with an earlier context is replaced.
  const bool lost =
      uVertexRange != RVertexArena::kNoRange && RVertexArena::BufferOf(uVertexRange) == 0;
  if (!bDirty && !lost) return;
  // The quad's positions, then its own texture corners when it needs them
  // (otherwise the shared default corners serve), in one arena range of
  // exactly that size: the size tells the draw which it holds.
  float data[16];
  ComputeQuadPositions(data);
  const bool ownCoords = NeedsOwnTexCoords();
  if (ownCoords) ComputeTexCoords(data + 8);
  const uint32_t bytes = ownCoords ? 64 : 32;
  if (lost || RVertexArena::BytesOf(uVertexRange) != bytes) {
    RVertexArena::Free(uVertexRange);
    uVertexRange = RVertexArena::Grant(bytes);
  }
  if (!RVertexArena::Upload(uVertexRange, 0, data, bytes)) return;
  bDirty = false;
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
  const uint32_t buffer = RVertexArena::BufferOf(uVertexRange);
  if (buffer == 0) return;
  const uint32_t offset = RVertexArena::OffsetOf(uVertexRange);
  const bool ownCoords = RVertexArena::BytesOf(uVertexRange) >= 64;
  cDiffuse.a = AlphaInEffect();
  BeginTexturedQuadProgram(origin, scale, cDiffuse);
  const uint32_t texture = pAnimation ? RAnimation::TextureOf(pAnimation)
                           : pImage   ? pImage->GetTextureId()
                                      : kNoTexture;
  if (pAnimation || pImage) {
    DrawTexturedQuadAt(buffer, offset, ownCoords ? buffer : kNoBuffer, ownCoords ? offset + 32 : 0,
                       texture);
  }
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
