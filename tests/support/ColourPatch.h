#pragma once
// For GL tests that need a panel with known pixels: a control filled with
// one colour, drawn by the toolkit's own sprite. Main thread only.
#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"

class ColourPatch : public RGUIControl {
 public:
  ColourPatch(float x, float y, float w, float h, const RColorRGBA& colour)
      : RGUIControl(0, false) {
    SetPosition(x, y);
    SetSize(w, h);
    fill.SetAnimationGroup(u"GUI/Misc");
    fill.SetAnimation(u"WhitePixel");
    fill.SetAlphaNow(255, 255);
    fill.cDiffuse = colour;
  }
  void Draw(RRectF& rect, float scale) override {
    RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
    own.bottom = own.top + iHeight / scale;
    own.right = own.left + iWidth / scale;
    fill.SetPosition(0, 0);
    fill.SetSize(float(iWidth), float(iHeight));
    fill.Draw(own, scale);
  }

 private:
  RSprite fill;
};
