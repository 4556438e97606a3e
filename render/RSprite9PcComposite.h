#pragma once
// A frame that stretches to any size, drawn from nine pictures of one
// animation group: the corners keep their size, the edges stretch along one
// axis and the centre both ways. The pieces of the name "Frame" are
// "FrameTopLeft", "FrameTopCenter", ... "FrameBottomRight".
#include <array>
#include <string>

#include "render/RSprite.h"

class RSprite9PcComposite : public RSprite {
 public:
  static constexpr int kPieceCount = 9;
  // Piece order, row by row.
  static const std::array<const char16_t*, kPieceCount>& PieceSuffixes();

  RSprite9PcComposite() = default;
  ~RSprite9PcComposite() override;

  bool Is9PcComposite() const override { return true; }
  bool HasTexture() const override { return bHasPieces; }
  // Clears the pieces and the corner size; the sprite fields stay.
  void Reset() override;
  // The TopLeft piece.
  RAnimationSequence* GetAnimation() const override { return pPieces[0]; }
  std::u16string GetAnimationName() const override { return sName; }
  // Attaches the pieces of the name (query keys DIFFUSE, ALPHA, WIDTH,
  // HEIGHT, X and Y apply); keepSize is not used.
  void SetAnimation(const std::u16string& name, bool keepSize = false) override;
  void Draw(const RRectF& origin, float scale) override;
  // Frames are decoration: nothing is written to SVG or PDF.
  void ExportSvg(const RRectF&, float, RXMLTag*) override {}
  void ExportPdf(const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {}
  void UpdateVertexBuffer() override;

  // Applies at the next rebuild (no dirty mark). 0 or less: taken from the
  // pieces.
  virtual void SetCornerSize(float size) { fCornerSize = size; }
  virtual float GetCornerSize() const { return fCornerSize; }
  // Nine flags in piece order; applies at the next draw.
  virtual void SetPiecesShown(const std::array<bool, kPieceCount>& shown) { bPieceShown = shown; }
  // The same two setters under the names the toolkit's frame code uses.
  void SetPieceSize(float size) { SetCornerSize(size); }
  void SetPieceFlags(const std::array<bool, kPieceCount>& flags) { SetPiecesShown(flags); }

  // The pieces' quads with the textured program (the second half of Draw):
  // each shown, attached piece with its own texture.
  void DrawPieces(const RRectF& offset, float zoom);

  // Copies pieces, corner size and shown flags (not the name), then the
  // sprite state.
  RSprite9PcComposite& Assign9Pc(const RSprite9PcComposite& other);

  // ---- CPU geometry (what UpdateVertexBuffer uploads) ----
  // The corner size in effect for the current size and pieces.
  float EffectiveCornerSize() const;
  // 36 vertices (x, y): for each piece in order its quad (left, top),
  // (left, bottom), (right, top), (right, bottom).
  void ComputePiecePositions(float out[kPieceCount * 8]) const;

  bool bHasPieces = false;
  std::u16string sName;  // emptied by Reset and SetAnimation; nothing sets it
  float fCornerSize = 0;
  std::array<RAnimationSequence*, kPieceCount> pPieces{};  // not owned
  RAnimationSequence* pFirstPiece = nullptr;                // not owned
  std::array<bool, kPieceCount> bPieceShown{true, true, true, true, true,
                                            true, true, true, true};

 protected:
  RSprite* CreateKindCopy() const override;
};
