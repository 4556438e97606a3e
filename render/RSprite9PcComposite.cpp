/*
 * Draws a stretchable frame from up to nine animation sequences, with one texture and one quad for
 * each. SetAnimation looks the sequences up in the sprite's group by name suffix,
 * EffectiveCornerSize settles how thick the border is, ComputePiecePositions lays out a three by
 * three grid from that, and UpdateVertexBuffer uploads it while bDirty is set. DrawPieces pairs
 * piece i with quad i, so the suffix table, pointers, flags and quads must keep one row-by-row
 * order. The pointers lead into the animation group, whose entries have to outlive their use here.
 */
#include "render/RSprite9PcComposite.h"

#include <algorithm>

#include "render/RAnimation.h"
#include "render/RAssetQuery.h"
#include "render/RDpiHooks.h"
#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"

namespace {

// The toolkit hands the renderer one DPI hook; the screen's DPI is the same
// along both axes here, so the vertical scale serves widths too.
float DpiScaleX(float value) { return RDpiHooks::ScaleX(value); }
float DpiScaleY(float value) { return RDpiHooks::ScaleY(value); }

}  // namespace

const std::array<const char16_t*, RSprite9PcComposite::kPieceCount>&
RSprite9PcComposite::PieceSuffixes() {
  // The index is row * 3 + column, so MiddleRight is 1 * 3 + 2 = 5. EffectiveCornerSize names
  // pieces by these literal numbers and depends on this order.
  static const std::array<const char16_t*, kPieceCount> kSuffixes = {
      u"TopLeft",    u"TopCenter",    u"TopRight",    u"MiddleLeft", u"MiddleCenter",
      u"MiddleRight", u"BottomLeft", u"BottomCenter", u"BottomRight"};
  return kSuffixes;
}

RSprite9PcComposite::~RSprite9PcComposite() { sName.clear(); }

void RSprite9PcComposite::Reset() {
  bHasPieces = false;
  sName.clear();
  fCornerSize = 0;
  pPieces.fill(nullptr);
  pFirstPiece = nullptr;
  bPieceShown.fill(true);
}

void RSprite9PcComposite::SetAnimation(const std::u16string& name, bool /*keepSize*/) {
  // Old pieces go before the group is tested, so without a group the sprite ends up empty and Draw
  // shows nothing.
  bHasPieces = false;
  sName.clear();
  pPieces.fill(nullptr);
  pFirstPiece = nullptr;
  bPieceShown.fill(true);
  if (!pAnimationGroup) return;

  const RAssetQuery query = RAssetQuery::Parse(name);
  if (query.hasQuery) query.ApplyTo(*this, true);
  for (int i = 0; i < kPieceCount; ++i) {
    auto found = pAnimationGroup->sequences.find(query.name + PieceSuffixes()[i]);
    if (found == pAnimationGroup->sequences.end()) continue;
    pPieces[i] = &found->second;
    if (!pFirstPiece) pFirstPiece = &found->second;
    bHasPieces = true;
  }
  // A corner size that is already set survives a change of pieces; only 0 is derived. At a DPI
  // scale of 1, a first piece of 12 by 16 gives 16.
  if (fCornerSize == 0 && pFirstPiece) {
    fCornerSize = std::max(DpiScaleX(pFirstPiece->frameWidth), DpiScaleY(pFirstPiece->frameHeight));
  }
}

float RSprite9PcComposite::EffectiveCornerSize() const {
  float c = fCornerSize;
  if (c <= 0) {
    auto firstOf = [this](std::initializer_list<int> pieces) -> RAnimationSequence* {
      for (int i : pieces) {
        if (pPieces[i]) return pPieces[i];
      }
      return nullptr;
    };
    // Top and bottom pieces give the border's thickness by their height, side pieces by their
    // width. The centre, piece 4, is left out; when it is the only one, c ends at 0 and the centre
    // covers the whole sprite.
    if (RAnimationSequence* top = firstOf({0, 1, 2})) {
      c = DpiScaleY(top->frameHeight);
    } else if (RAnimationSequence* side = firstOf({3, 5})) {
      c = DpiScaleX(side->frameWidth);
    } else if (RAnimationSequence* bottom = firstOf({6, 7, 8})) {
      c = DpiScaleY(bottom->frameHeight);
    }
  }
  // Opposite corners may meet but not overlap: a size of 20 in a frame 100 wide and 30 high
  // becomes 15.
  c = std::min({c, fHeight / 2, fWidth / 2});
  return std::max(c, 0.0f);
}

void RSprite9PcComposite::ComputePiecePositions(float out[kPieceCount * 8]) const {
  const float c = EffectiveCornerSize();
  const float middleWidth = std::max(0.0f, fWidth - 2 * c);
  const float middleHeight = std::max(0.0f, fHeight - 2 * c);
  // With fX = 0, fWidth = 100 and c = 20 the column edges fall at 0, 20, 80 and 100.
  const float columns[4] = {fX, fX + c, fX + c + middleWidth, fX + 2 * c + middleWidth};
  const float rows[4] = {fY, fY + c, fY + c + middleHeight, fY + 2 * c + middleHeight};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      float* quad = out + (row * 3 + column) * 8;
      const float left = columns[column], right = columns[column + 1];
      const float top = rows[row], bottom = rows[row + 1];
      const float corners[8] = {left, top, left, bottom, right, top, right, bottom};
      std::copy(corners, corners + 8, quad);
    }
  }
}

void RSprite9PcComposite::UpdateVertexBuffer() {
  if (!bDirty) return;
  // On failure bDirty stays set, so the next draw tries again.
  if (!EnsureVertexBuffer(uPositionBuffer)) return;
  constexpr int kBytes = kPieceCount * 8 * sizeof(float);
  float positions[kPieceCount * 8];
  ComputePiecePositions(positions);
  glBindBuffer(GL_ARRAY_BUFFER, uPositionBuffer);
  glBufferData(GL_ARRAY_BUFFER, kBytes, positions, GL_DYNAMIC_DRAW);
  iPositionBufferSize = kBytes;
  iTexCoordBufferSize = kBytes;
  // Every piece shows its whole texture.
  if (EnsureVertexBuffer(uTexCoordBuffer)) {
    float coords[kPieceCount * 8];
    // Same corner order as the quads of ComputePiecePositions; changing one alone would turn or
    // mirror the pictures.
    const float whole[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < kPieceCount; ++i) std::copy(whole, whole + 8, coords + i * 8);
    glBindBuffer(GL_ARRAY_BUFFER, uTexCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, kBytes, coords, GL_DYNAMIC_DRAW);
  }
  bDirty = false;
}

void RSprite9PcComposite::Draw(const RRectF& origin, float scale) {
  UpdateAlpha();
  if (!HasTexture() || !IsDrawn() || !bHasPieces) return;
  DrawPieces(origin, scale);
}

void RSprite9PcComposite::DrawPieces(const RRectF& offset, float zoom) {
  UpdateVertexBuffer();
  // The shared default coordinates cannot stand in here, since piece 8 reads vertices 32 to 35.
  if (uPositionBuffer == kNoBuffer || uTexCoordBuffer == kNoBuffer) return;
  cDiffuse.a = AlphaInEffect();
  BeginTexturedQuadProgram(offset, zoom, cDiffuse);
  for (int i = 0; i < kPieceCount; ++i) {
    // A piece whose group is not loaded has no texture yet: skip it rather
    // than bind a name that was never made.
    if (!bPieceShown[i] || !pPieces[i]) continue;
    const uint32_t texture = RAnimation::TextureOf(pPieces[i]);
    if (texture == kNoTexture) continue;
    DrawTexturedQuad(uPositionBuffer, uTexCoordBuffer, i, texture);
  }
  EndTexturedQuadProgram();
}

RSprite9PcComposite& RSprite9PcComposite::Assign9Pc(const RSprite9PcComposite& other) {
  if (&other == this) return *this;
  bHasPieces = other.bHasPieces;
  fCornerSize = other.fCornerSize;
  // Only the pointers are copied, so both frames refer to the same sequences.
  pPieces = other.pPieces;
  pFirstPiece = other.pFirstPiece;
  bPieceShown = other.bPieceShown;
  Assign(other);
  return *this;
}

RSprite* RSprite9PcComposite::CreateKindCopy() const {
  auto* copy = new RSprite9PcComposite();
  copy->Assign9Pc(*this);
  return copy;
}
