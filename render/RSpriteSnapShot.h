#pragma once
// A sprite that shows a captured picture of its own (pixels and a texture
// held in its capture record). Every live snapshot is registered so that
// closing the view can release all captures at once.
#include <cstdint>
#include <memory>

#include "render/RAnimation.h"
#include "render/RSprite.h"

class RSpriteSnapShot : public RSprite {
 public:
  RSpriteSnapShot();
  ~RSpriteSnapShot() override;
  RSpriteSnapShot(const RSpriteSnapShot&) = delete;
  RSpriteSnapShot& operator=(const RSpriteSnapShot&) = delete;

  bool IsSnapShot() const override { return true; }
  bool HasTexture() const override { return bHasCapture; }
  void Draw(const RRectF& origin, float scale) override;
  void ExportSvg(const RRectF&, float, RXMLTag*) override {}
  void ExportPdf(const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {}

  // Frees the pixels and the texture of the capture (main thread for the
  // texture; other threads queue its deletion).
  void ReleaseCapture();
  // ReleaseCapture of every live snapshot.
  static void ReleaseAllCaptures();
  static size_t LiveCount();

  bool bHasCapture = false;
  RAnimationSequence capture;  // texture id kNoTexture until captured
  uint32_t uPixelBytes = 0;
  std::unique_ptr<uint8_t[]> pPixels;
  uint32_t uCaptureWords[4] = {0, 0, 0, 0};

 protected:
  RSprite* CreateKindCopy() const override;
};
