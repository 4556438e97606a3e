#pragma once
// The three outputs of a control's parts - the screen, SVG and PDF - as
// one set of calls, so that a composite writes the order of its parts
// once (a template over these) for Draw, ExportSvg and ExportPdf. Only the
// screen clips; the documents have no clip. Main thread, like drawing.
#include "gui/core/RGUIControl.h"

struct RScreenOutput {
  float scale;
  static constexpr bool clips = true;
  void Sprite(RSprite& sprite, const RRectF& rect) const { sprite.Draw(rect, scale); }
  void Control(RGUIControl& control, RRectF& rect) const { control.Draw(rect, scale); }
};

struct RSvgOutput {
  float scale;
  RXMLTag* tag;
  static constexpr bool clips = false;
  void Sprite(RSprite& sprite, const RRectF& rect) const { sprite.ExportSvg(rect, scale, tag); }
  void Control(RGUIControl& control, RRectF& rect) const { control.ExportSvg(rect, scale, tag); }
};

struct RPdfOutput {
  float scale;
  RPdfImageCache* cache;
  RPdfDoc* doc;
  RPdfPage* page;
  static constexpr bool clips = false;
  void Sprite(RSprite& sprite, const RRectF& rect) const {
    sprite.ExportPdf(rect, scale, cache, doc, page);
  }
  void Control(RGUIControl& control, RRectF& rect) const {
    control.ExportPdf(rect, scale, cache, doc, page);
  }
};

// The rectangle of a control at (iRelativeX, iRelativeY) of size
// (iWidth, iHeight) inside its parent's rectangle at the scale divisor.
inline RRectF ControlRectIn(const RGUIControl& control, const RRectF& parentRect, float scale) {
  RRectF r;
  r.top = parentRect.top + control.iRelativeY / scale;
  r.left = parentRect.left + control.iRelativeX / scale;
  r.bottom = r.top + control.iHeight / scale;
  r.right = r.left + control.iWidth / scale;
  return r;
}
