// The panel with fading edges.
#include "gui/core/RGUIPanelWithFadeMargins.h"

#include <cmath>

#include "gui/core/RGUIScrollBar.h"

namespace {

void SetGradient(RSprite& sprite, const char16_t* name, const RColorRGBA& colour) {
  sprite.SetAnimationGroup(u"GUI/Misc");
  sprite.SetAnimation(name);
  sprite.cDiffuse = colour;
}

}  // namespace

// Both tests are negated comparisons, so a NaN part or range ends as 0 as well. The bounds are
// checked before the cast because converting an out-of-range float to uint8_t is undefined. An
// offset of 50 in a range of 200 gives 63.75, cut to 63.
uint8_t RGUIPanelWithFadeMargins::FadeAlpha(float part, float range) {
  if (!(range > 0)) return 0;
  const float value = std::trunc(part / range * 255);
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(value);
}

void RGUIPanelWithFadeMargins::SetFadeMargins(float left, float top, float right, float bottom,
                                              const RColorRGBA& colour) {
  SetGradient(sprFadeTop, u"GradientFromTop", colour);
  // Only the thickness is set here; the length along the edge and the position come from Update.
  sprFadeTop.SetHeight(top);
  SetGradient(sprFadeBottom, u"GradientFromBottom", colour);
  sprFadeBottom.SetHeight(bottom);
  SetGradient(sprFadeLeft, u"GradientFromLeft", colour);
  sprFadeLeft.SetWidth(left);
  SetGradient(sprFadeRight, u"GradientFromRight", colour);
  sprFadeRight.SetWidth(right);
}

void RGUIPanelWithFadeMargins::Update() {
  // Each fade reaches one pixel beyond its edge.
  sprFadeTop.SetPosition(0, -1);
  sprFadeTop.SetWidth(iWidth);
  // The fade's own height places it: a height of 20 in a panel of 300 starts at 281 and ends at
  // 301.
  sprFadeBottom.SetPosition(0, iHeight - sprFadeBottom.GetHeight() + 1);
  sprFadeBottom.SetWidth(iWidth);
  sprFadeLeft.SetPosition(-1, 0);
  sprFadeLeft.SetHeight(iHeight);
  sprFadeRight.SetPosition(iWidth - sprFadeRight.GetWidth() + 1, 0);
  sprFadeRight.SetHeight(iHeight);
  RGUIPanel::Update();
}

void RGUIPanelWithFadeMargins::Draw(RRectF& rect, float scale) {
  // Content and overlays go first so that the gradients lie on top of them.
  DrawContent(rect, scale);
  DrawOverlays(rect, scale);
  if (!IsShown()) return;
  const RRectF own = OwnRect(rect, scale);
  const RGUIScrollBarV& v = *pVerticalBar;
  const RGUIScrollBarV& h = *pHorizontalBar;
  // The range is what a full scroll covers. Content that fits its page gives 0 or less, for which
  // FadeAlpha returns 0 at both ends.
  const float rangeV = v.GetTotal() - v.GetPageSize();
  const float rangeH = h.GetTotal() - h.GetPageSize();
  const uint8_t top = FadeAlpha(v.GetOffset(), rangeV);
  const uint8_t bottom = FadeAlpha(v.GetRemaining(), rangeV);
  const uint8_t left = FadeAlpha(h.GetOffset(), rangeH);
  const uint8_t right = FadeAlpha(h.GetRemaining(), rangeH);
  RSprite* sprites[4] = {&sprFadeTop, &sprFadeBottom, &sprFadeLeft, &sprFadeRight};
  const uint8_t alphas[4] = {top, bottom, left, right};
  for (int i = 0; i < 4; ++i) {
    sprites[i]->SetAlphaNow(alphas[i], alphas[i]);
    // Twice in a row: one gradient alone is too faint.
    sprites[i]->Draw(own, scale);
    sprites[i]->Draw(own, scale);
  }
}
