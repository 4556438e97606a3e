#pragma once
// RGUIPanelWithFadeMargins: a panel whose content fades out at each edge
// while there is more to scroll beyond it. Four gradient sprites lie over
// the content edges; each one's alpha follows how much of the range lies
// past its edge (none at the start of the range, full once a whole range
// is left), so the fades appear and vanish as the user scrolls. Main
// thread only, like the panel. Alphas are clamped to 0..255, so an
// over-scrolled bar never wraps a fade round to transparent.
#include <cstdint>

#include "gui/core/RGUIPanel.h"

class RGUIPanelWithFadeMargins : public RGUIPanel {
 public:
  using RGUIPanel::RGUIPanel;

  // Widths of the left and right fades, heights of the top and bottom
  // fades, and their colour (diffuse and alpha byte).
  void SetFadeMargins(float left, float top, float right, float bottom, const RColorRGBA& colour);

  void Draw(RRectF& rect, float scale) override;
  void Update() override;

  // The alpha of a fade whose part of a scroll range lies beyond its edge:
  // part / range x 255, cut to an integer and kept within 0..255; a range
  // of 0 or less gives 0.
  static uint8_t FadeAlpha(float part, float range);

  RSprite sprFadeLeft;
  RSprite sprFadeRight;
  RSprite sprFadeTop;
  RSprite sprFadeBottom;
};
