// The panel's layout pass: content bounds, scroll ranges and bar placement.
#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPanelCullIndex.h"
#include "gui/core/RGUIPanelLayoutStore.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"

namespace {

constexpr float kFar = 500000;

bool AnyTargetSet(const RGUIControl& c) {
  return IsTargetSet(c.RawTargetX()) || IsTargetSet(c.RawTargetY()) ||
         IsTargetSet(c.RawTargetWidth()) || IsTargetSet(c.RawTargetHeight());
}

}  // namespace

void RGUIPanel::Update() {
  if (!bVisible || IsRenderJobRunning()) return;
  // The size this pass lays out for: a size animation's step below moves
  // the size on, and the next pass must see that as a change.
  const float width = iWidth;
  const float height = iHeight;
  const bool unchanged = !bNeedsRebuild && GetChildCount() == iChildListStamp &&
                         iWidth == fLastLayoutWidth &&
                         iHeight == fLastLayoutHeight;
  if (!unchanged) {
    tLastLayoutChange = RAppClock::GetFrameTime();
    if (bShowBackground) {
      if (pBackground) {
        pBackground->SetPosition(0, 0);
        pBackground->SetSize(iWidth, iHeight);
      } else if (restingBackground.width != iWidth || restingBackground.height != iHeight) {
        // RSprite::SetSize on the resting record (its place is 0, 0).
        restingBackground.width = iWidth;
        restingBackground.height = iHeight;
        RFrameDamage::MarkChange();
      }
      if (pBackShape) pBackShape->SetBounds(0, 0, iWidth, iHeight);
    }
    if (IsSnapshotShown()) {
      Snapshot()->sprSnapshot.SetPosition(0, 0);
      Snapshot()->sprSnapshot.SetSize(iWidth, iHeight);
    }
  }
  const bool boundsChanged = UpdateContentBounds(false);
  LayoutZoomButton();
  // A shown panel that ticks its children on request hears of every added
  // child (it asks for its tick and its layout), and a removed one leaves
  // the others as they were: a changed count alone relays out none of them,
  // so adding one node to a map of thousands does not update them all. One
  // without a size never measures its content and keeps the full pass.
  const bool onlyCountChanged = TicksOnRequest() && !bNeedsRebuild && iWidth > 0 && iHeight > 0 &&
                                iWidth == fLastLayoutWidth &&
                                iHeight == fLastLayoutHeight;
  if ((unchanged && !boundsChanged) || onlyCountChanged) {
    // Nothing moved: the children keep their layout.
    if (!bOwnLayoutOnly && (IsSlideIn(this) || IsInTopLayer(this) || AnyTargetSet(*this))) {
      RGUIControl::Update();
    } else {
      UpdateDecorations();
    }
  } else if (bOwnLayoutOnly || IsAppViewResizing()) {
    UpdateDecorations();
  } else {
    RGUIControl::Update();
  }
  fLastLayoutWidth = width;
  fLastLayoutHeight = height;
}

void RGUIPanel::UpdateOwnLayout() {
  bOwnLayoutOnly = true;
  Update();
  bOwnLayoutOnly = false;
  // The rebuild asked for is done: the next frame's pass, finding nothing
  // changed, leaves the children alone too.
  bNeedsRebuild = false;
}

void RGUIPanel::LayoutZoomButton() {
  if (!IsZoomButtonAlive()) return;
  // The zoom button is a button-slider combo, a button underneath.
  auto* button = static_cast<RGUIButton*>(GetZoomButton());
  if (bNeedsRebuild) {
    const float side = bUseDPI ? DpiScaleX(46) : 46.0f;
    button->SetSize(side, side);
    button->SetIconLimit(DpiScaleX(20), DpiScaleY(20));
  }
  const RColorRGBA back = GetBackgroundColor();
  const RColorRGBA skin = SkinAccentLight();
  const int brightness = back.r + back.g + back.b;
  if (brightness >= 385) {
    button->SetColor(back);
    button->SetIconColor(skin.Darken(0.1f));
  } else {
    button->SetColor(back.Lighten(0.1f));
    button->SetIconColor(skin.Lighten(0.3f));
  }
  EnsureScrollBars();
  button->SetPosition(iWidth - (pVerticalBar->GetThickness() + button->iWidth),
                      iHeight - (pHorizontalBar->GetThickness() + button->iHeight));
}

void RGUIPanel::ResetContentBounds() {
  if (!pVerticalBar) {
    // Resting bars stay at their minimum.
    fRestTotal[0] = 0;
    fRestTotal[1] = 0;
    bNeedsHBar = bNeedsVBar = false;
    StoreLayout(*this, &RGUIPanelLayoutState::ptContentOffset,
                RPointF{-fRestMinimum[0], -fRestMinimum[1]});
    return;
  }
  for (RGUIScrollBarV* bar : {pVerticalBar, pHorizontalBar}) {
    bar->SetTotal(0);
    bar->SetPosition(bar->GetMinimum(), true, false);
    if (bar->bVisible) bar->SetHidden(true);
  }
  bNeedsHBar = bNeedsVBar = false;
  StoreLayout(*this, &RGUIPanelLayoutState::ptContentOffset,
              RPointF{-pHorizontalBar->GetMinimum(), -pVerticalBar->GetMinimum()});
}

bool RGUIPanel::UpdateContentBounds(bool force) {
  const bool due = bBoundsDue;
  bBoundsDue = false;
  if (IsRenderJobRunning()) return false;
  const float w = ViewWidth();
  const float h = ViewHeight();
  const float z = fZoom;
  if (w <= 0 || h <= 0 || z <= 0) return false;

  const int count = GetChildCount();
  bool anyVisible = false;
  for (RGUIControl* child : childList) {
    if (child && child->bVisible) {
      anyVisible = true;
      break;
    }
  }
  if (!bVisible || count == 0 || !anyVisible) {
    ResetContentBounds();
    return false;
  }

  const bool changed = bNeedsRebuild || count != iChildListStamp || force;
  // A measure put off to this call is made as the forced one would have
  // been; what this call answers stays its own.
  const bool remeasure = changed || due;
  const bool sizeChanged =
      w != fLastLayoutWidth || h != fLastLayoutHeight;
  const float zoomAtLastLayout = PanelExtras().fZoomAtLastLayout;
  if (!remeasure && !sizeChanged && z == zoomAtLastLayout) {
    ClampScrollPositions();
    StoreLayout(*this, &RGUIPanelLayoutState::ptContentOffset,
                RPointF{-GetHorizontalScrollPosition(), -GetVerticalScrollPosition()});
    return changed;
  }

  RPointF mn;
  RPointF mx;
  if (GetCustomContentBounds(mn, mx)) {
    rContentBounds = RRectF{mn.y, mn.x, mx.y, mx.x};
  } else {
    const bool measure = IsDragTakenOver() ? remeasure : (z == zoomAtLastLayout || remeasure);
    if (measure) {
      // The index keeps the union of the children's rectangles as they
      // change, so a measure costs the children that changed since; a few
      // children are measured each time.
      RRectF measured;
      const bool any = RGUIPanelCullIndex::KeptFor(*this, pCullIndex)
                           ? pCullIndex->GetContentBounds(*this, bBoundsIncludeAttached, measured)
                           : RGUIPanelCullIndex::MeasureEveryChild(
                                 *this, bBoundsIncludeAttached, measured);
      // Only attached or dead controls: nothing to scroll, as with no
      // children (the untouched extremes would make a 1e6 wide content).
      if (!any) {
        ResetContentBounds();
        return false;
      }
      mn = {std::min(kFar, measured.left), std::min(kFar, measured.top)};
      mx = {std::max(-kFar, measured.right), std::max(-kFar, measured.bottom)};
      mn.x -= fContentMarginX;
      mn.y -= fContentMarginY;
      mx.x += fContentMarginX;
      mx.y += fContentMarginY;
      rContentBounds = RRectF{mn.y, mn.x, mx.y, mx.x};
    }
  }

  RRectF rect = rContentBounds;
  bool centredH = false;
  bool centredV = false;
  const bool centring = bZoomEnabled || bKeepContentCentered;
  if (centring) {
    const float cw = rect.right - rect.left;
    const float ch = rect.bottom - rect.top;
    if (w * z > cw) {
      const float grow = (w * z - cw) / 2;
      rect.left -= grow;
      rect.right += grow;
      centredH = true;
    }
    if (h * z > ch) {
      const float grow = (h * z - ch) / 2;
      rect.top -= grow;
      rect.bottom += grow;
      centredV = true;
    }
  } else {
    if (rect.left > 0) rect.left = 0;
    if (rect.top > 0) rect.top = 0;
  }
  // A rectangle that is the bounds with the top left taken to the origin
  // is recomputed when asked for; only a centring panel's is kept.
  bContentRectCentred = centring;
  if (centring) MutablePanelExtras().rContentRect = rect;

  RPointF contentSize;
  UpdateScrollRanges(rect, contentSize);
  // Only a panel that needs a bar reads the size again (when it clamps).
  if (bNeedsVBar || bNeedsHBar) {
    RGUIPanelExtras& extras = MutablePanelExtras();
    extras.fContentWidth = contentSize.x;
    extras.fContentHeight = contentSize.y;
  }
  if (bKeepZoomOutMaxOnSizeChange && sizeChanged && bZoomEnabled) bZoomToFitRequest = true;
  LayoutScrollBars(rect, contentSize, centredV, centredH);
  KeepZoomCentre();
  ClampScrollPositions();
  iChildListStamp = count;
  SetExtra(&RGUIPanelExtras::fZoomAtLastLayout, fZoom);
  StoreLayout(*this, &RGUIPanelLayoutState::ptContentOffset,
              RPointF{-GetHorizontalScrollPosition(), -GetVerticalScrollPosition()});
  return changed;
}

namespace {

bool ShownPermanently(bool onlyWhileScrolling, bool onlyIfActivated, bool activated) {
  return !onlyWhileScrolling && (!onlyIfActivated || activated);
}

}  // namespace

void RGUIPanel::UpdateScrollRanges(const RRectF& cr, RPointF& contentSize) {
  const float z = fZoom;
  const float w = ViewWidth();
  const float h = ViewHeight();
  float& contentWidth = contentSize.x;
  float& contentHeight = contentSize.y;
  contentWidth = std::fabs(cr.right - cr.left) / z;
  contentHeight = std::fabs(cr.bottom - cr.top) / z;
  const RGUIPanelExtras& extras = PanelExtras();
  const bool zoomIdle = fZoom == extras.fTargetZoom;
  bNeedsVBar = bAllowVerticalScroll && h < contentHeight;
  if (bNeedsVBar) EnsureScrollBars();
  if (bNeedsVBar && zoomIdle &&
      ShownPermanently(bShowVScrollOnlyWhileScrolling, bShowScrollBarsOnlyIfActivated,
                       bActivated)) {
    contentWidth += pVerticalBar->iWidth / z;
  }
  bNeedsHBar = bAllowHorizontalScroll && w < contentWidth;
  if (bNeedsHBar) EnsureScrollBars();
  if (bNeedsHBar && zoomIdle &&
      ShownPermanently(bShowHScrollOnlyWhileScrolling, bShowScrollBarsOnlyIfActivated,
                       bActivated)) {
    contentHeight += pHorizontalBar->iHeight / z;
  }
  if (w > 0 && h > 0) {
    const RRectF& b = rContentBounds;
    const float cw = b.right - b.left;
    const float ch = b.bottom - b.top;
    const float floor = extras.fZoomOutFloor;
    const float minimum = extras.fMinimumZoom;
    fZoomOutLimit =
        std::max((6 * fContentMarginX + cw) / w, (6 * fContentMarginY + ch) / h);
    fFitZoom = std::max(cw / w, ch / h);
    if (floor > 0 && floor > fZoomOutLimit)
      fZoomOutLimit = floor;
    if (fZoomOutLimit < minimum) fZoomOutLimit = minimum;
    if (fFitZoom < minimum) fFitZoom = minimum;
  }
}

void RGUIPanel::LayoutScrollBars(const RRectF& contentRect, const RPointF& contentSize,
                                 bool centredV, bool centredH) {
  const float contentWidth = contentSize.x;
  const float contentHeight = contentSize.y;
  const float z = fZoom;
  const float w = ViewWidth();
  const float h = ViewHeight();
  UpdateTargetScreenRect();
  const RRectF wheel = rTargetScreenRect;
  const float lineLimit = bUseDPI ? DpiScaleY(50) : 50.0f;
  if (!pVerticalBar && (!bNeedsVBar || centredV) && (!bNeedsHBar || centredH)) {
    // Bars that rest stay missing: laid out they would only take the new
    // range and minimum, and report a new minimum as a move, as done here.
    const float minV = contentRect.top / z;
    const float minH = contentRect.left / z;
    const bool movedV = minV != fRestMinimum[1];
    const bool movedH = minH != fRestMinimum[0];
    fRestTotal[1] = std::max(contentHeight, h);
    fRestPage[1] = std::max(contentHeight, h);
    fRestTotal[0] = std::max(contentWidth, w);
    fRestPage[0] = std::max(contentWidth, w);
    fRestMinimum[1] = minV;
    fRestMinimum[0] = minH;
    // As a bar's position: only a move is activity.
    if (movedV || movedH) RInput::MarkActivity();
    if (movedV) RInput::PostMessageFrom(this, kVBarPositionId, this);
    if (movedH) RInput::PostMessageFrom(this, kHBarPositionId, this);
    return;
  }
  EnsureScrollBars();
  RGUIScrollBarV& v = *pVerticalBar;
  RGUIScrollBarV& hb = *pHorizontalBar;

  if (!bNeedsVBar || centredV) {
    if (v.bVisible) v.SetHidden(true);
    const float length = std::max(contentHeight, h);
    v.SetTotal(length);
    v.SetPageSize(length);
    v.SetMinimum(contentRect.top / z);
    v.SetPosition(contentRect.top / z, true, false);
  } else {
    if (ShownPermanently(bShowVScrollOnlyWhileScrolling, bShowScrollBarsOnlyIfActivated,
                         bActivated)) {
      v.SetVisible(true);
    }
    v.SetLineStep(h / 10 < lineLimit ? h / 10 : lineLimit);
    v.SetMinimum(contentRect.top / z);
    v.SetTotal(contentHeight);
    v.SetPageSize(h);
    const float thickness = v.GetThickness();
    const float bw = thickness < iWidth / 5 ? thickness : iWidth / 5;
    const float bh = (bNeedsHBar && !centredH) ? h - bw : h;
    v.SetSize(bw, bh);
    v.RGUIControl::SetPosition(w - bw, 0);
    v.SetWheelRect(wheel);
  }
  v.Update();

  if (!bNeedsHBar || centredH) {
    if (hb.bVisible) hb.SetHidden(true);
    const float length = std::max(contentWidth, w);
    hb.SetTotal(length);
    hb.SetPageSize(length);
    hb.SetMinimum(contentRect.left / z);
    hb.SetPosition(contentRect.left / z, true, false);
  } else {
    if (ShownPermanently(bShowHScrollOnlyWhileScrolling, bShowScrollBarsOnlyIfActivated,
                         bActivated)) {
      hb.SetVisible(true);
    }
    hb.SetLineStep(w / 10 < lineLimit ? w / 10 : lineLimit);
    hb.SetMinimum(contentRect.left / z);
    hb.SetTotal(contentWidth);
    hb.SetPageSize(w);
    const float thickness = hb.GetThickness();
    const float bh = thickness < iHeight / 5 ? thickness : iHeight / 5;
    const float bw = (bNeedsVBar && !centredV) ? w - bh : w;
    hb.SetSize(bw, bh);
    hb.RGUIControl::SetPosition(0, h - bh);
    hb.SetWheelRect(wheel);
  }
  hb.Update();
}

bool RGUIPanel::ClampScrollPositions() {
  bool moved = false;
  if (!bNeedsVBar && !bNeedsHBar) return false;
  EnsureScrollBars();
  // Kept by the layout that set the needs.
  const float contentWidth = PanelExtras().fContentWidth;
  const float contentHeight = PanelExtras().fContentHeight;
  if (bNeedsVBar) {
    RGUIScrollBarV& v = *pVerticalBar;
    const float m = v.GetMinimum();
    const float p = v.GetPosition();
    if (p < m) {
      v.SetPosition(m, true, false);
      moved = true;
    } else if (p + v.GetPageSize() - m > contentHeight) {
      v.SetPosition(m + contentHeight - v.GetPageSize(), true, false);
      moved = true;
    }
  }
  if (bNeedsHBar) {
    RGUIScrollBarV& hb = *pHorizontalBar;
    const float m = hb.GetMinimum();
    const float p = hb.GetPosition();
    if (p < m) {
      hb.SetPosition(m, true, false);
      return true;
    }
    if (p + hb.GetPageSize() - m > contentWidth) {
      hb.SetPosition(m + contentWidth - hb.GetPageSize(), true, false);
      return true;
    }
  }
  return moved;
}

void RGUIPanel::CenterContent() {
  // Resting bars have nothing to centre.
  if (!pVerticalBar) return;
  for (RGUIScrollBarV* bar : {pVerticalBar, pHorizontalBar}) {
    const float total = bar->GetTotal();
    const float half = (total - bar->GetPageSize()) / 2;
    if (total > 0 && half > 0) bar->SetPosition(bar->GetMinimum() + half, true, false);
  }
}
