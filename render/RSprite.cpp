/*
 * Holds a drawable's state on the CPU: its picture, place, size, tint and alpha. The geometry
 * setters write the new values, set the dirty flag so that the vertex data is rebuilt, and mark
 * the frame as changed. From that state ComputeQuadPositions and ComputeTexCoords work out the
 * four corners and the part of the picture each one shows. Visibility and target alpha only set a
 * goal while fading is on; StepFade walks the current alpha there on the frame clock and books the
 * frames it needs.
 */
#include "render/RSprite.h"

#include <time.h>

#include <cmath>
#include <cstdlib>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RSpriteDrawing.h"
#include "render/RVertexArena.h"

namespace {

const RColorRGBA kOpaqueBlack{0, 0, 0, 255};
const RColorRGBA kNoColour{0, 0, 0, 0};
// This gives slack around 0 only. Neighbouring floats near 90 and above lie farther apart than
// this, so a rotation must be exactly 90, 180 or 270 to match.
constexpr float kAngleEpsilon = 0.000001f;

bool NearAngle(float rotation, float angle) { return std::fabs(rotation - angle) < kAngleEpsilon; }

}  // namespace

int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast comes first so that the product is computed in 64 bits. Nanoseconds are cut off, not
  // rounded: 2 s and 999999999 ns give 2999.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The current alpha starts at 0 with fading on, so a new sprite fades in, its first step at least
// 30 ms after this frame time.
RSprite::RSprite() : tFadeTime(RAppClock::GetFrameTime()) {}

RSprite::RSprite(const RSprite& other) : tFadeTime(RAppClock::GetFrameTime()) {
  Assign(other);
}

RSprite& RSprite::operator=(const RSprite& other) { return Assign(other); }

RSprite::~RSprite() {
  RVertexArena::Free(uVertexRange);
  uVertexRange = RVertexArena::kNoRange;
  QueueVertexBufferForDeletion(uPositionBuffer);
  QueueVertexBufferForDeletion(uTexCoordBuffer);
  uPositionBuffer = kNoBuffer;
  uTexCoordBuffer = kNoBuffer;
  iPositionBufferSize = 0;
  iTexCoordBufferSize = 0;
}

// A kind counts as special only through its own predicate. A new kind needs a predicate listed
// here, or an override, or it is taken for a plain sprite.
bool RSprite::IsPlainSprite() const {
  return !Is9PcComposite() && !IsScatterPlot() && !IsGrid() && !IsPath() && !IsPathAdvance() &&
         !IsSnapShot() && !IsTextSingleline();
}

bool RSprite::HasTexture() const {
  if (pAnimationGroup && pAnimation && pAnimation->textureId == kNoTexture) {
    // Loading comes before the check below, so that a group loaded here can count in the same
    // call. While the texture id stays kNoTexture, each call asks again.
    RAnimation::LoadForDraw(pAnimationGroup);
  }
  if (pAnimationGroup && RAnimation::HasTextureForDraw(pAnimation)) return true;
  return pImage && pImage->GetTextureId() != kNoTexture;
}

void RSprite::Reset() {
  pAnimationGroup = nullptr;
  pAnimation = nullptr;
  pImage = nullptr;
  iFrame = 0;
  fX = fY = 0;
  fWidth = fHeight = 0;
  tNextFrameTime = 0;
  uTargetAlpha = 255;
  cDiffuse = RColorRGBA(255, 255, 255, 255);
  // With fading on, a visible sprite comes back from nothing rather than at full alpha.
  uCurrentAlpha = 0;
  bFade = true;
  tFadeTime = RAppClock::GetFrameTime();
}

std::u16string RSprite::GetAnimationGroupName() const {
  return pAnimationGroup ? pAnimationGroup->name : u"";
}

std::u16string RSprite::GetAnimationName() const { return pAnimation ? pAnimation->name : u""; }

std::u16string RSprite::GetAnimationPath() const {
  // With neither a group nor an animation this gives "/", not an empty string.
  return GetAnimationGroupName() + u"/" + GetAnimationName();
}

void RSprite::SetAnimationGroup(const std::u16string& name, bool keepSize) {
  pAnimationGroup = nullptr;
  if (!keepSize) fWidth = fHeight = 0;
  pAnimationGroup = RAnimation::FindAnimation(name);
}

// The group must be set first, as SetAnimation looks the name up in it. Passing false for keepSize
// drops the old size.
void RSprite::SetAnimationPath(const std::u16string& path) {
  const std::u16string group = RFile::GetFolderPath(path);
  const std::u16string name = RFile::GetFileNameWithExtension(path, false);
  SetAnimationGroup(group, false);
  SetAnimation(name, false);
}

// The size follows the picture unless keepSize is set; a null image leaves the size alone. The
// bitmap is not owned, so it must outlive its use here.
void RSprite::SetImage(RImg::RBitmap* image, bool keepSize) {
  pImage = image;
  if (image && !keepSize) {
    fWidth = static_cast<float>(image->GetWidth());
    fHeight = static_cast<float>(image->GetHeight());
  }
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::SetPositionPoint(const RPointF& point) { SetPosition(point.x, point.y); }

void RSprite::SetPosition(float x, float y) {
  // Leaving early on equal values lets a caller set the same position every frame without a vertex
  // rebuild or a frame mark.
  if (x == fX && y == fY) return;
  fX = x;
  fY = y;
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::MoveBy(float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  fX += dx;
  fY += dy;
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::SetWidth(float width) {
  if (width == fWidth) return;
  fWidth = width;
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::SetHeight(float height) {
  if (height == fHeight) return;
  fHeight = height;
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::SetSize(float width, float height) {
  if (width == fWidth && height == fHeight) return;
  fWidth = width;
  fHeight = height;
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::FitSize(float length) {
  const float imageWidth = GetImageWidth();
  const float imageHeight = GetImageHeight();
  // Without a picture there is no aspect to keep (and nothing to divide by).
  if (imageWidth <= 0 || imageHeight <= 0) return;
  // The longer side gets the full length: with length 50, a 200 x 100 picture becomes 50 x 25 and
  // a 100 x 200 one 25 x 50. A square takes the else branch and gets 50 both ways.
  if (imageWidth > imageHeight) {
    fWidth = length;
    fHeight = length * imageHeight / imageWidth;
  } else {
    fHeight = length;
    fWidth = length * imageWidth / imageHeight;
  }
  bDirty = true;
  RFrameDamage::MarkChange();
}

void RSprite::SetRect(const RRectF& rect) {
  const float width = std::fabs(rect.right - rect.left);
  const float height = std::fabs(rect.bottom - rect.top);
  if (fX == rect.left && fY == rect.top && fWidth == width && fHeight == height) return;
  fX = rect.left;
  fY = rect.top;
  fWidth = width;
  fHeight = height;
  bDirty = true;
  RFrameDamage::MarkChange();
}

// Only the sprite's own offset is divided by the scale; the origin is already in screen units.
// With fX 30, scale 2 and origin.left 100, x is 115. The scale must not be 0.
RPointF RSprite::GetScreenPosition(const RRectF& origin, float scale) const {
  return {fX / scale + origin.left, fY / scale + origin.top};
}

RRectF RSprite::GetRect() const {
  return {fY, fX, fY + GetHeight(), fX + GetWidth()};
}

RRectF RSprite::GetScreenRect(const RRectF& origin, float scale) const {
  RRectF rect;
  rect.top = fY / scale + origin.top;
  rect.left = fX / scale + origin.left;
  rect.bottom = rect.top + GetHeight() / scale;
  rect.right = rect.left + GetWidth() / scale;
  return rect;
}

float RSprite::GetImageWidthScaled(float scale) const {
  if (!pAnimation && !pImage) return 0;
  return GetImageWidth() / scale;
}

float RSprite::GetImageWidth() const {
  // The animation wins over the image, and the size is that of one frame, not of the whole sheet.
  if (pAnimation) return pAnimation->frameWidth;
  if (pImage) return static_cast<float>(pImage->GetWidth());
  return 0;
}

float RSprite::GetImageHeightScaled(float scale) const {
  if (!pAnimation && !pImage) return 0;
  return GetImageHeight() / scale;
}

float RSprite::GetImageHeight() const {
  if (pAnimation) return pAnimation->frameHeight;
  if (pImage) return static_cast<float>(pImage->GetHeight());
  return 0;
}

void RSprite::SetVisible(bool visible) {
  if (bVisible != visible) RFrameDamage::MarkChange();
  bVisible = visible;
  // While fading, the alpha is left for StepFade to move, so a hidden sprite stays drawn until it
  // reaches 0.
  if (!bFade) uCurrentAlpha = visible ? uTargetAlpha : 0;
}

bool RSprite::IsDrawn() const { return bFade ? uCurrentAlpha > 0 : bVisible; }

void RSprite::UpdateAlpha() {
  if (bFade) {
    StepFade();
  } else {
    uCurrentAlpha = bVisible ? uTargetAlpha : 0;
  }
}

void RSprite::SetFade(bool fade) {
  bFade = fade;
  if (!fade) uCurrentAlpha = bVisible ? uTargetAlpha : 0;
}

void RSprite::SetAlphaNow(uint8_t current, uint8_t target) {
  if (current != uCurrentAlpha || target != uTargetAlpha) RFrameDamage::MarkChange();
  uCurrentAlpha = current;
  uTargetAlpha = target;
  cDiffuse.a = current;
}

// While fading, this moves only the goal and the drawn alpha follows in steps; otherwise
// AlphaInEffect returns the new target at once.
void RSprite::SetAlpha(uint8_t alpha) {
  if (alpha != uTargetAlpha) RFrameDamage::MarkChange();
  uTargetAlpha = alpha;
  cDiffuse.a = alpha;
}

// Returned by reference, so an override must also return a colour that outlives the call.
const RColorRGBA& RSprite::GetTextColor() const { return kOpaqueBlack; }

const RColorRGBA& RSprite::GetCellColor(int32_t, int32_t) const { return kNoColour; }

void RSprite::StepFade() {
  const uint8_t goal = bVisible ? uTargetAlpha : 0;
  if (uCurrentAlpha == goal) return;
  const int64_t now = RAppClock::GetFrameTime();
  // Too early for a step: ask for a frame at the moment it falls due, or the fade could stall with
  // nothing else drawing.
  if (now - tFadeTime < 30) {
    RFrameDamage::MarkAt(tFadeTime + 30);
    return;
  }
  // The last step lands on the goal, which also keeps the byte from wrapping below 0 or above 255.
  // From 0 to 255, ten steps reach 250 and the eleventh covers the last 5.
  if (uCurrentAlpha > goal) {
    uCurrentAlpha = (uCurrentAlpha - goal < 25) ? goal : static_cast<uint8_t>(uCurrentAlpha - 25);
  } else {
    uCurrentAlpha = (goal - uCurrentAlpha < 25) ? goal : static_cast<uint8_t>(uCurrentAlpha + 25);
  }
  // Counting from now, not from the due time, means a long pause is followed by one step, not a
  // jump.
  tFadeTime = now;
  // The fade goes on only while frames draw: it asks for the next step's
  // frame, at its own pace (no activity mark: that would draw every 16 ms).
  if (uCurrentAlpha != goal) RFrameDamage::MarkAt(now + 30);
}

// The vertex range and buffers are left out because each sprite's destructor gives back its own;
// sharing them would release them twice. The fade time is copied, so a running fade goes on in
// step with the source.
RSprite& RSprite::Assign(const RSprite& other) {
  if (&other == this) return *this;
  pAnimationGroup = other.pAnimationGroup;
  pAnimation = other.pAnimation;
  pImage = other.pImage;
  iFrame = other.iFrame;
  fX = other.fX;
  fY = other.fY;
  fWidth = other.fWidth;
  fHeight = other.fHeight;
  tNextFrameTime = other.tNextFrameTime;
  uTargetAlpha = other.uTargetAlpha;
  uCurrentAlpha = other.uCurrentAlpha;
  cDiffuse = other.cDiffuse;
  bVisible = other.bVisible;
  bFade = other.bFade;
  tFadeTime = other.tFadeTime;
  bPathFlag = other.bPathFlag;
  bFlipH = other.bFlipH;
  bFlipV = other.bFlipV;
  fRotation = other.fRotation;
  rCrop = other.rCrop;
  bDirty = true;
  return *this;
}

// The result is always a base RSprite, so a kind with state of its own must override this or lose
// it.
RSprite* RSprite::CreateKindCopy() const {
  RSprite* copy = new RSprite();
  copy->Assign(*this);
  return copy;
}

// Rotation is not applied here: the rectangle stays put and the texture corners turn instead, so a
// quarter turn stretches the picture into the same width and height.
void RSprite::ComputeQuadPositions(float out[8]) const {
  const float corners[8] = {fX, fY, fX, fY + fHeight, fX + fWidth, fY, fX + fWidth, fY + fHeight};
  for (int i = 0; i < 8; ++i) out[i] = corners[i];
}

bool RSprite::HasMultiFrameAnimation() const {
  return pAnimation && pAnimation->columns * pAnimation->rows > 1;
}

// This must cover every input that ComputeTexCoords reacts to, the crop included; one left out
// would have no effect while the default corners serve.
bool RSprite::NeedsOwnTexCoords() const {
  return HasMultiFrameAnimation() || bFlipH || bFlipV || std::fabs(fRotation) >= kAngleEpsilon ||
         !(rCrop == RRectF());
}

void RSprite::ComputeTexCoords(float out[8]) const {
  float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
  if (HasMultiFrameAnimation() && pAnimation->columns > 0 && pAnimation->textureWidth > 0 &&
      pAnimation->textureHeight > 0) {
    const RAnimationSequence& a = *pAnimation;
    // For example, frame 5 of a sheet with 4 columns is column 1, row 1. With 32 x 32 frames, no
    // origin offset and a 128 x 64 texture, s runs from 0.25 to 0.5 and t from 0.5 to 1.
    const int32_t column = iFrame % a.columns;
    const int32_t row = iFrame / a.columns;
    const float left = column * a.frameWidth + a.frameOriginX;
    const float top = row * a.frameHeight + a.frameOriginY;
    s0 = left / a.textureWidth;
    s1 = (left + a.frameWidth) / a.textureWidth;
    t0 = top / a.textureHeight;
    t1 = (top + a.frameHeight) / a.textureHeight;
  }
  if (!(rCrop == RRectF())) {
    // Both spans are taken before an edge moves, so that each crop is a fraction of the whole
    // frame. With s from 0.25 to 0.5, a left crop of 0.5 moves s0 to 0.375.
    const float ds = s1 - s0;
    const float dt = t1 - t0;
    s0 += rCrop.left * ds;
    s1 -= rCrop.right * ds;
    t0 += rCrop.top * dt;
    t1 -= rCrop.bottom * dt;
  }
  // Quad corners (cx, cy) in strip order; 90 turns the picture clockwise.
  static const int kCorners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int v = 0; v < 4; ++v) {
    const float cx = static_cast<float>(kCorners[v][0]);
    const float cy = static_cast<float>(kCorners[v][1]);
    float px = cx, py = cy;
    // At 90 the quad's top-left corner (0, 0) reads the picture's (0, 1), its bottom-left. Other
    // angles match no branch and leave the picture unturned.
    if (NearAngle(fRotation, 90)) {
      px = cy;
      py = 1 - cx;
    } else if (NearAngle(fRotation, 180)) {
      px = 1 - cx;
      py = 1 - cy;
    } else if (NearAngle(fRotation, 270)) {
      px = 1 - cy;
      py = cx;
    }
    // Mirroring acts on picture coordinates after the turn, so at 90 or 270 bFlipH swaps top and
    // bottom on screen.
    if (bFlipH) px = 1 - px;
    if (bFlipV) py = 1 - py;
    out[2 * v] = s0 + px * (s1 - s0);
    out[2 * v + 1] = t0 + py * (t1 - t0);
  }
}

void RSprite::ReleaseTexCoordBuffer() {
  QueueVertexBufferForDeletion(uTexCoordBuffer);
  // Clearing the handle keeps the destructor from queueing the same buffer again.
  uTexCoordBuffer = kNoBuffer;
  iTexCoordBufferSize = 0;
}
