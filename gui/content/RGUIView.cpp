/*
 * Paints a background shape and then the children over it, for the screen, SVG and PDF alike. The
 * three output routines swap the caller's rectangle for the one OwnRect computes and restore it
 * before returning, and input is tested against that same rectangle before the base class gets it.
 * Update hands the control's size on to the shape, but only while the view is visible.
 */
#include "gui/content/RGUIView.h"

#include <algorithm>

RGUIView::RGUIView(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {}

RGUIView::~RGUIView() = default;

RGUIControl* RGUIView::Create(bool bUseDPI) { return new RGUIView(bUseDPI); }

RRectF RGUIView::OwnRect(const RRectF& rect, float scale) const {
  // Offsets and sizes are divided by scale, the incoming rectangle is not: rect.left 100,
  // iRelativeX 30, iWidth 80 and scale 2 give left 115 and right 155.
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

void RGUIView::Update() {
  if (!bVisible) return;
  if (bNeedsRebuild || iWidth != fShapeWidth || iHeight != fShapeHeight) {
    fShapeWidth = iWidth;
    fShapeHeight = iHeight;
    backShape.SetBounds(0, 0, iWidth, iHeight);
  }
  RGUIControl::Update();
}

bool RGUIView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                           bool fromParent) {
  if (!bVisible || event == nullptr) return false;
  const RRectF own = OwnRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

void RGUIView::Draw(RRectF& rect, float scale) {
  // IsShown stays true on a hidden view while the shape's fill still reports itself drawn, so Draw
  // goes on then. The exports test bVisible and leave such a view out.
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  backShape.Draw(rect, scale);
  for (int i = 0; i < GetChildCount(); ++i) {
    // Draw takes its rectangle by reference, so each child gets a fresh copy and cannot shift its
    // siblings.
    RRectF r = rect;
    if (RGUIControl* child = GetChild(i)) child->Draw(r, scale);
  }
  rect = saved;
}

void RGUIView::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  backShape.ExportSvg(rect, scale, tag);
  for (int i = 0; i < GetChildCount(); ++i) {
    RRectF r = rect;
    if (RGUIControl* child = GetChild(i)) child->ExportSvg(r, scale, tag);
  }
  rect = saved;
}

void RGUIView::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                         RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  backShape.ExportPdf(rect, scale, pdfDocument, doc, page);
  for (int i = 0; i < GetChildCount(); ++i) {
    RRectF r = rect;
    if (RGUIControl* child = GetChild(i)) child->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  rect = saved;
}

void RGUIView::SetVisible(bool bShow) {
  backShape.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIView::IsShown() const { return bVisible || backShape.pathFill.IsDrawn(); }

void RGUIView::SetAlpha(int alpha) {
  // Clamped before the cast because 300 would otherwise wrap to 44; the base class gets the value
  // as passed.
  backShape.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
  RGUIControl::SetAlpha(alpha);
}

void RGUIView::SetColor(const RColorRGBA& colour) {
  backShape.SetBackColor(colour);
  RGUIControl::SetColor(colour);
}

void RGUIView::SetBackgroundColor(const RColorRGBA& colour) { backShape.SetBackColor(colour); }

RColorRGBA RGUIView::GetBackgroundColor() const { return backShape.cBackColor; }

void RGUIView::SetFade(bool fade) {
  backShape.pathFill.SetFade(fade);
  backShape.pathFrame.SetFade(fade);
  backShape.pathShadow.SetFade(fade);
  backShape.pathGlow.SetFade(fade);
  RGUIControl::SetFade(fade);
}
