#pragma once
// RRenderCallback: lets an owner or a subclass draw around a panel's
// children without deriving a new drawing pass. A panel calls its
// before-children callback in content space just before the children and
// its after-children callback after them (on screen, in SVG and in PDF),
// each with the id it was registered with, so one object can serve several
// panels. Main thread only, like drawing; the panel does not own it.
#include "render/RSprite.h"

class RXMLTag;
struct RPdfImageCache;

class RRenderCallback {
 public:
  virtual ~RRenderCallback() = default;
  virtual void OnRender(int id, const RRectF& rect, float scale) = 0;
  virtual void OnRenderSvg(int id, const RRectF& rect, float scale, RXMLTag* tag) = 0;
  virtual void OnRenderPdf(int id, const RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                           RPdfDoc* doc, RPdfPage* page) = 0;
};
