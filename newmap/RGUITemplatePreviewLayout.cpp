// The template tile's layout, drawing, input and skin.
#include <algorithm>

#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUIBusy.h"
#include "newmap/RGUITemplatePreview.h"
#include "newmap/RNewMapLayout.h"

using namespace RNewMapLayout;

namespace {

// Places, draws and feeds input to one tile. OwnRect turns the parent's rectangle and the tile's
// relative position into the tile's own rectangle, dividing by scale: an offset of 100 at scale 2
// becomes 50. Draw and HandleInput both start from it. Update rebuilds the geometry only when the
// size or layout changes, but decides on each call what is visible. Draw may call Update itself
// when the picture has just appeared or gone.
RRectF OwnRect(const RGUIControl* control, const RRectF& rect, float scale) {
  RRectF own;
  own.left = rect.left + control->iRelativeX / scale;
  own.top = rect.top + control->iRelativeY / scale;
  own.right = own.left + control->iWidth / scale;
  own.bottom = own.top + control->iHeight / scale;
  return own;
}

}  // namespace

void RGUITemplatePreview::Update() {
  const float w = iWidth;
  const float h = iHeight;
  const bool large = LargeScreen();
  if (bNeedsLayout || w != fLastWidth || h != fLastHeight) {
    const float pad = bUseDPI ? DpiScaleX(10) : 10.0f;
    const float m3 = DpiScaleX(3);
    const float t = DpiScaleX(10);
    shape.SetBounds(0, 0, w, h);
    // Without a loaded header the colour the shape already has is used.
    const RColorRGBA c = header.IsLoaded()
                             ? header.GetRoot().GetAttributeColor(u"cBackgroundColor",
                                                                  {255, 255, 255, 255})
                             : shape.cBackColor;
    // The sum runs from 0 to 765 and 384 is about the middle: (200, 200, 200) gives 600 and the
    // darker outline, (50, 50, 50) gives 150 and the lighter one.
    const int b = c.r + c.g + c.b;
    const RColorRGBA outline = b > 384 ? RColorRGBA(140, 140, 140, 255)
                                       : RColorRGBA(220, 220, 220, 255);
    const RColorRGBA iconColour = !bCautionIcon && b <= 384 ? RColorRGBA(0, 0, 0, 255)
                                                            : RColorRGBA(255, 255, 255, 255);
    Place(pImage, 0, 0, w, h);
    const float bar = bUseDPI ? DpiScaleY(4) : 4.0f;
    // Without a picture the bar sits in the middle of the tile. With one it moves above the top
    // edge, to -15 for a pad of 10, and leaves the picture uncovered.
    if (!pImage->ShowsImage())
      Place(pBusy, pad, (h - bar) / 2, w - 2 * pad, bar);
    else
      Place(pBusy, pad, -1.5f * pad, w - 2 * pad, bar);
    const float button = bUseDPI ? DpiScaleY(40) : 40.0f;
    Place(pMenuButton, w - button * 5 / 6, 0, button, button);
    const float d = std::min(w, h) / (large ? 7.0f : 5.0f);
    Place(pIcon, w - d - m3, h - d - m3, d, d);
    pIcon->SetIconColor(iconColour);
    // Sets where the corner mark begins: 2 starts it halfway along the edges, 1.5 two thirds
    // along, which makes shorter arms on large screens.
    const float f = large ? 1.5f : 2.0f;
    cornerFlag.ClearPath(false);
    const RPointF start{w + m3, (h + m3) / f};
    cornerFlag.AddPoint(start);
    cornerFlag.AddPoint({w + m3, h - t});
    // The quadratic corner, in even steps.
    const RPointF p0{w + m3, h - t}, p1{w + m3, h + m3}, p2{w - t, h + m3};
    // Starts at 1 because p0 is already in the path; the last step, s = 1, lands exactly on p2.
    for (int i = 1; i <= 8; ++i) {
      const float s = i / 8.0f;
      const float u = 1 - s;
      cornerFlag.AddPoint({u * u * p0.x + 2 * u * s * p1.x + s * s * p2.x,
                           u * u * p0.y + 2 * u * s * p1.y + s * s * p2.y});
    }
    cornerFlag.AddPoint({(w + m3) / f, h + m3});
    cornerFlag.AddPoint(start);
    cornerFlag.bDrawLine = true;
    cornerFlag.bFill = false;
    RColorRGBA flag = outline;
    flag.a = 200;
    cornerFlag.SetLineColor(flag);
    cornerFlag.SetLineWidth(DpiScaleX(2));
    cornerFlag.RebuildGeometry();
    fLastWidth = w;
    fLastHeight = h;
  }
  // Asked outside the layout block, since a map can arrive or be removed without any change of
  // size.
  const bool valid = IsLocalMapValid();
  // During a map download the tile is disabled, so the mark goes while the bar shows the progress.
  const bool flagShown = !valid && bEnabled;
  cornerFlag.SetVisible(flagShown && bVisible);
  if (pIcon->bVisible != flagShown) pIcon->SetVisible(flagShown);
  // DownloadEnded sets the progress to 0, which hides the bar once there is a picture.
  const bool busyShown =
      !pImage->ShowsImage() || (pBusy->iProgress > 0 && pBusy->iProgress < 100);
  if (pBusy->bVisible != busyShown) pBusy->SetVisible(busyShown);
  RGUIControl::Update();
}

void RGUITemplatePreview::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // A picture arrives between layouts: it is fitted to the tile, and the
  // busy bar goes, before it is first drawn.
  if (pImage->ShowsImage() != bImageWasReady) {
    // Flipping the flag first limits this to one new layout for each change.
    bImageWasReady = !bImageWasReady;
    bNeedsLayout = true;
    pImage->OnLayoutInvalidated();
    Update();
  }
  const RRectF saved = rect;
  RRectF own = OwnRect(this, saved, scale);
  shape.bSelected = bHighlighted;
  shape.bDoShadow = !bHighlighted;
  // The children are drawn from `own` too, so the whole tile shifts by one unit while pressed.
  if (bPressed) {
    own.left += 1;
    own.top += 1;
    own.right += 1;
    own.bottom += 1;
  }
  shape.Draw(own, scale);
  // The children take their rectangle by reference, so each gets a fresh copy. The order matters:
  // the icon and the menu button must come after the picture to lie on top of it.
  RRectF r = own;
  pImage->Draw(r, scale);
  r = own;
  pBusy->Draw(r, scale);
  cornerFlag.Draw(own, scale);
  r = own;
  pIcon->Draw(r, scale);
  r = own;
  pMenuButton->Draw(r, scale);
  rect = saved;
}

bool RGUITemplatePreview::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                      bool fromParent) {
  (void)fromParent;
  if (!event || !bVisible || !bEnabled) return false;
  const RRectF own = OwnRect(this, rect, scale);
  // Asked before the tile's own hit test, because the button reaches a sixth of its width past the
  // right edge and a press on it must not pick the template.
  if (pMenuButton->HandleInput(own, scale, event, true)) return true;
  if (!InputHitsRect(own, event)) return false;
  // The picture, bar and icon only show: the tile's own gestures decide.
  return RGUIControl::HandleInput(own, scale, event, false);
}

bool RGUITemplatePreview::OnPress(const RRectF&, float, float, float) { return true; }

bool RGUITemplatePreview::OnClick(const RRectF&, float, float, float) {
  SelectOrDownload();
  return true;
}

bool RGUITemplatePreview::OnDoubleClick(const RRectF&, float, float, float) {
  OpenOrDownload();
  return true;
}

// Needs the children, so BuildParts calls it after creating them. The header's background colour
// returns to the shape only with the next ColoursFromHeader.
void RGUITemplatePreview::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  shape.SetBackColor(Skin(1));
  shape.SetFrameColor(Skin(1));
  shape.cShadowColor = Skin(10);
  shape.cSelectionColor = Skin(6);
  pMenuButton->SetIconColor(Skin(8));
  pBusy->sprProgressFill.cDiffuse = Skin(6);
  pBusy->sprGradientFirst.cDiffuse = Skin(6);
  pBusy->sprGradientSecond.cDiffuse = Skin(6);
  fLastWidth = 0;
}

void RGUITemplatePreview::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  // The corner mark is a member and not a child control, so it has to be switched here as well;
  // SetFade does the same.
  cornerFlag.SetVisible(bShow);
}

// A hidden tile still counts as shown while its picture does, so Draw goes on until both are gone.
bool RGUITemplatePreview::IsShown() const { return bVisible || pImage->IsShown(); }

void RGUITemplatePreview::SetFade(bool fade) {
  cornerFlag.SetFade(fade);
  RGUIControl::SetFade(fade);
}
