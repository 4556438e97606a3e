// The list view's layout pass (only the visible rows are placed) and its
// drawing, SVG and PDF output.
#include <algorithm>
#include <cmath>

#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"

// Control units are divided by scale to get output units: rect.left 10, iRelativeX 40, iWidth 100
// and scale 2 give left 30 and right 80.
RRectF RGUIListView::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

// Runs at the end of Update, which then sets the vertical total again because this one leaves out
// the room for the horizontal bar.
void RGUIListView::UpdateScrollRanges() {
  const float c = GetItemHeight();
  if (pVBar) {
    pVBar->SetLineStep(c);
    pVBar->SetTotal(GetChildCount() * c);
    pVBar->SetPageSize(iHeight - GetControlMargins().top - GetControlMargins().bottom);
  }
  if (pHBar) {
    pHBar->SetTotal(fWidestRow);
    const float page = iWidth - GetControlMargins().left - GetControlMargins().right;
    pHBar->SetPageSize(page);
    pHBar->SetLineStep(page / 10);
  }
}

void RGUIListView::Update() {
  // A hidden list keeps its layout flags, so the pending work is done by the first pass after it
  // is shown.
  if (!bVisible) return;
  const RRectF& m = GetControlMargins();
  const float w = iWidth;
  const float h = iHeight;
  float c = GetItemHeight();
  // Also a height read from a damaged file that is no number.
  if (!(c >= 1) || !std::isfinite(c)) c = bUseDPI ? DpiScaleY(30) : 30.0f;
  // A dirty pass redraws the divider and may animate rows; a full pass also scrolls to the top and
  // places the rows beyond the visible area. Both are read here because the flags and last sizes
  // are overwritten at the end.
  const bool dirty = bNeedsLayout || bNeedsRebuild || w != fLastWidth || h != fLastHeight;
  const bool full = bNeedsRebuild;

  // 1-2: divider, background and frame.
  pDivider->SetVisible(bShowDividers);
  if (dirty && bShowDividers) {
    const float inset = bUseDPI ? DpiScaleX(15) : 15.0f;
    pDivider->Clear(false);
    pDivider->SetLineWidth(1);
    pDivider->SetLineColor(cDividerColor);
    // The line is built once at y 0 and DrawRows shifts it under each row. At width 300 with an
    // inset of 15 it runs from 15 to 285.
    pDivider->AddLine({inset, 0}, {w - inset, 0});
  }
  if (bShowBackground) {
    pBackShape->SetVisible(bVisible);
    pBackShape->SetBounds(0, 0, w, h);
  } else {
    pBackShape->SetVisible(false);
  }
  // Cleared on every pass, so no old outline remains when the frame is off or the list has no
  // size.
  pFrame->Clear(false);
  if (bShowFrame && w > 0 && h > 0) {
    pFrame->SetLineWidth(1);
    pFrame->SetLineColor(cFrameColor);
    // One unit less than the size keeps the line inside the list's clip and bounds.
    pFrame->AddRectFromPoints({0, 0}, {w - 1, h - 1});
  }

  // 3-4: content size and which bars are needed.
  const int count = GetChildCount();
  float contentW = rcItemMargins.left + rcItemMargins.right + m.left + m.right + fWidestRow;
  float contentH = count * c;
  // No vertical bar while the height is still below a set target, even if the rows do not fit yet;
  // otherwise a bar would flash up while the list grows.
  bVBarNeeded = bAllowVerticalScroll && contentH > h &&
                !(IsTargetSet(RawTargetHeight()) && h < RawTargetHeight());
  if (bVBarNeeded && !bShowVScrollOnlyWhileScrolling) {
    // A permanently shown vertical bar takes width, which can make the horizontal bar necessary.
    // The reverse is not checked: bVBarNeeded is already fixed when the horizontal bar adds to
    // contentH.
    contentW += pVBar->GetThickness() + DpiScaleX(5);
  }
  bHBarNeeded = bAllowHorizontalScroll && contentW > w &&
                !(IsTargetSet(RawTargetWidth()) && RawTargetWidth() > w);
  if (bHBarNeeded && !bShowHScrollOnlyWhileScrolling) {
    contentH += pHBar->GetThickness() + DpiScaleY(5);
  }

  // 5-6: the bars.
  if (!bVBarNeeded) {
    pVBar->SetHidden(true);
  } else {
    if (!bShowVScrollOnlyWhileScrolling) pVBar->SetVisible(bVisible);
    pVBar->SetLineStep(GetTextHeight() + rcItemMargins.top + rcItemMargins.bottom);
    pVBar->SetTotal(contentH);
    const float page = h - m.bottom - m.top;
    pVBar->SetPageSize(page);
    const float pos = pVBar->GetPosition();
    // Pulls the position back after the content shrank: content 300 and page 200 allow at most
    // 100, so 150 becomes 100. The max covers content shorter than the page.
    if (pos > contentH - page) pVBar->SetPositionImmediate(std::max(0.0f, contentH - page));
    if (pVBar->GetPosition() < 0) pVBar->SetPositionImmediate(0);
    pVBar->SetSize(pVBar->GetThickness(), h);
    pVBar->SetPosition(w - pVBar->iWidth, 0.0f);
    pVBar->Update();
  }
  if (bHBarNeeded) {
    if (!bShowHScrollOnlyWhileScrolling) pHBar->SetVisible(bVisible);
    pHBar->SetLineStep(std::min(w / 10, DpiScaleX(50)));
    pHBar->SetTotal(contentW);
    pHBar->SetPageSize(w);
    const float pos = pHBar->GetPosition();
    if (pos > contentW - w) pHBar->SetPositionImmediate(std::max(0.0f, contentW - w));
    if (pHBar->GetPosition() < 0) pHBar->SetPositionImmediate(0);
    // In a list at least as wide as it is high the horizontal bar stops short of the vertical one,
    // so they do not overlap in the corner.
    const float barW = bVBarNeeded && w >= h ? w - pVBar->iWidth : w;
    pHBar->SetSize(barW, pHBar->GetThickness());
    pHBar->SetPosition(0.0f, h - pHBar->iHeight);
    pHBar->Update();
  } else {
    pHBar->SetHidden(true);
  }

  // 7-9: the visible rows.
  if (count > 0) {
    float p = pVBar->GetPosition();
    fAppliedOffset = p;
    // Starts one row above the first visible one. With rows of 30, no margins and position 95 it
    // is 95 / 30 - 1 = 2.17, so row 2 at y -35, and row 3 is the first to reach into view. The
    // clamp keeps the index inside the list.
    const float row = std::clamp((p - rcItemMargins.top) / c - 1, 0.0f, float(count - 1));
    int first = std::isfinite(row) ? static_cast<int>(row) : 0;
    float y = first * c + rcItemMargins.top - p;
    const float x =
        rcItemMargins.left + m.left - (bHBarNeeded ? pHBar->GetPosition() : 0.0f);
    // A rebuild starts from row 0 at position 0, and the offset must follow or DrawRows would
    // place the dividers by the old one.
    if (full) {
      first = 0;
      pVBar->SetPositionImmediate(0);
      y = rcItemMargins.top;
      fAppliedOffset = 0;
    }
    // A bar that is needed but currently hidden takes no width from the rows.
    const bool vShown = bVBarNeeded && pVBar->bVisible;
    const float rowW = GetPreferredWidth() - (m.right + m.left + (vShown ? pVBar->iWidth : 0) +
                                              rcItemMargins.left + rcItemMargins.right);
    const float rowH = c - (rcItemMargins.bottom + rcItemMargins.top);
    int last = first;
    for (int i = first; i < count; ++i) {
      // At least one row is placed, even in a list too low to show it, so the visible range is
      // never empty here.
      if (!full && y + m.top >= h - m.bottom && i > first) break;
      RGUIControl* row = GetChild(i);
      if (row == nullptr) break;
      // Compared before SetSize, which would make both widths equal.
      const bool widthChanged = row->iWidth != rowW;
      row->SetSize(rowW, rowH);
      if (dirty && bAnimateMoves && widthChanged) {
        row->SetRelativeX(x - rowW);
        row->AnimateX(x);
        RInput::MarkActivity();
      } else if (!IsTargetSet(row->RawTargetX())) {
        row->SetRelativeX(x);
      }
      row->SetRelativeY(y + m.top);
      row->UpdateRect();
      y += c;
      row->Update();
      last = i;
    }
    uFirstVisible = static_cast<uint32_t>(first);
    uLastVisible = static_cast<uint32_t>(last);
    // Drawing, export and GetItemTopAt work from this range, so rows outside it are not drawn even
    // if they exist.
    SetVisibleRange(first, last);
  } else {
    uFirstVisible = uLastVisible = 0;
    ResetVisibleRange();
  }

  // 10.
  UpdateScrollRanges();
  // Puts back the total that includes the horizontal bar's height, so the last row can be scrolled
  // clear of it.
  if (bVBarNeeded) pVBar->SetTotal(contentH);
  fLastWidth = w;
  fLastHeight = h;
  bNeedsLayout = false;
  bNeedsRebuild = false;
  UpdateAnimation();
}

// Rows draw from their own relative positions; y is tracked here for the dividers alone.
void RGUIListView::DrawRows(const RRectF& own, float scale) {
  const int count = GetChildCount();
  if (count == 0 || GetVisibleFirst() < 0) return;
  // Rows may have been removed since the last layout, so both ends are cut to the present count.
  const int first = std::min(GetVisibleFirst(), count - 1);
  const int last = std::min(GetVisibleLast(), count - 1);
  RGUIControl* row0 = GetChild(0);
  // Adds the item margins back to the row height, the reverse of the subtraction in Update, to get
  // the full row pitch.
  const float cell =
      (row0 ? row0->iHeight : iItemContentHeight) + rcItemMargins.top + rcItemMargins.bottom;
  float y = (first * cell - fAppliedOffset + GetControlMargins().top) / scale + own.top;
  for (int i = first; i <= last; ++i) {
    RGUIControl* row = GetChild(i);
    if (row == nullptr) break;
    RRectF r = own;
    row->Draw(r, scale);
    // Advanced before the divider is drawn, so the line lies on the row's lower edge; the last row
    // gets none.
    y += cell / scale;
    if (bShowDividers && i < count - 1) {
      RRectF at = own;
      at.top = y;
      at.bottom = y + 1;
      pDivider->Draw(at, scale);
    }
  }
}

void RGUIListView::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF own = OwnRect(rect, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(own, scale);
  if (bShowBackground) pBackShape->Draw(own, scale);
  const RRectF previous = GetCurrentClipRect();
  // Intersected with the clip already set, so a list inside another clipped control cannot draw
  // beyond that one.
  SetClipRect(IntersectRects(previous, own));
  DrawRows(own, scale);
  SetClipRect(previous);
  if (bVBarNeeded && pVBar->IsShown()) {
    RRectF r = own;
    pVBar->Draw(r, scale);
  }
  if (bShowFrame) pFrame->Draw(own, scale);
  SetClipRect(previous);
  if (pDragCopy) {
    // Drawn last, unclipped by the list and in screen coordinates, so the copy stays visible above
    // the rows and outside the list.
    RRectF screen = ::GetScreenRect();
    pDragCopy->Draw(screen, 1.0f);
  }
}

// Same order as Draw from shadow to frame, but without clipping, dividers, the horizontal bar or
// the dragged copy. Rows cut by the list's edge are therefore written whole.
void RGUIListView::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF own = OwnRect(rect, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportSvg(own, scale, tag);
  }
  if (bShowBackground) pBackShape->ExportSvg(own, scale, tag);
  const int count = GetChildCount();
  if (count > 0 && GetVisibleFirst() >= 0) {
    for (int i = GetVisibleFirst(); i <= std::min(GetVisibleLast(), count - 1); ++i) {
      RRectF r = own;
      if (RGUIControl* row = GetChild(i)) row->ExportSvg(r, scale, tag);
    }
  }
  if (bVBarNeeded && pVBar->IsShown()) {
    RRectF r = own;
    pVBar->ExportSvg(r, scale, tag);
  }
  if (bShowFrame) pFrame->ExportSvg(own, scale, tag);
}

// Follows ExportSvg step by step; a change to what is exported or in which order belongs in both.
void RGUIListView::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                             RPdfPage* page) {
  if (!bVisible) return;
  const RRectF own = OwnRect(rect, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportPdf(own, scale, pdfDocument, doc, page);
  }
  if (bShowBackground) pBackShape->ExportPdf(own, scale, pdfDocument, doc, page);
  const int count = GetChildCount();
  if (count > 0 && GetVisibleFirst() >= 0) {
    for (int i = GetVisibleFirst(); i <= std::min(GetVisibleLast(), count - 1); ++i) {
      RRectF r = own;
      if (RGUIControl* row = GetChild(i)) row->ExportPdf(r, scale, pdfDocument, doc, page);
    }
  }
  if (bVBarNeeded && pVBar->IsShown()) {
    RRectF r = own;
    pVBar->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  if (bShowFrame) pFrame->ExportPdf(own, scale, pdfDocument, doc, page);
}
