#include "render/RSpriteSnapShot.h"

#include <mutex>
#include <set>

#include "render/RTexture.h"

namespace {

// Snapshots may be made and destroyed on any thread that owns them.
std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<RSpriteSnapShot*>& LiveSnapshots() {
  static std::set<RSpriteSnapShot*> live;
  return live;
}

}  // namespace

RSpriteSnapShot::RSpriteSnapShot() {
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveSnapshots().insert(this);
}

RSpriteSnapShot::~RSpriteSnapShot() {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveSnapshots().erase(this);
  }
  ReleaseCapture();
}

void RSpriteSnapShot::ReleaseCapture() {
  if (!bHasCapture) return;
  pPixels.reset();
  uPixelBytes = 0;
  if (capture.textureId != kNoTexture) DeleteTexture(capture.textureId);
  capture.textureId = kNoTexture;
  bHasCapture = false;
}

void RSpriteSnapShot::ReleaseAllCaptures() {
  std::lock_guard<std::mutex> lock(LiveMutex());
  for (RSpriteSnapShot* snapshot : LiveSnapshots()) snapshot->ReleaseCapture();
}

size_t RSpriteSnapShot::LiveCount() {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return LiveSnapshots().size();
}

void RSpriteSnapShot::Draw(const RRectF& origin, float scale) {
  if (!bHasCapture) return;
  UpdateAlpha();
  if (!IsDrawn()) return;
  // The base draw updates the alpha once more, checks the texture and draws
  // the animation's or image's texture.
  RSprite::Draw(origin, scale);
}

RSprite* RSpriteSnapShot::CreateKindCopy() const {
  auto* copy = new RSpriteSnapShot();
  copy->Assign(*this);
  // The capture is not copied; a copy must not point into this one's.
  if (pAnimation == &capture) copy->pAnimation = &copy->capture;
  return copy;
}
