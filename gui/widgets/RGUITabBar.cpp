/*
 * Arranges a tool bar's items as equally long tabs and keeps a thin view at the selected one.
 * Update chooses row or column from the bar's size, hands margins and a minimum item length to the
 * tool bar, lets it lay out the items, and then PlaceIndicator reads the selected tab's targets.
 * Size and selection are remembered so that an unchanged bar skips this work. The indicator is not
 * a child, so ticks, updates and output are passed on to it by hand.
 */
#include "gui/widgets/RGUITabBar.h"

#include <algorithm>
#include <cmath>

#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"


RGUITabBar::RGUITabBar(bool bUseDPIValue) : RGUIToolBar(0, bUseDPIValue) { BuildTabParts(); }

RGUITabBar::~RGUITabBar() { delete pIndicator; }

RGUIControl* RGUITabBar::Create(bool /*bUseDPI*/) { return new RGUITabBar(true); }

// The indicator is made before the closing ApplySkin, which colours it. A base constructor could
// not reach this class's ApplySkin, so it is called from here.
void RGUITabBar::BuildTabParts() {
  ctControlType = kType;
  if (pIndicator == nullptr) {
    pIndicator = new RGUIView(bUseDPI);
    pIndicator->backShape.SetType(RGUIShape::kRect);
  }
  SetButtonsResource(u"");
  SetButtonIconPosition(0);
  SetToggleStyle(2);
  fLastWidth = fLastHeight = 0;
  iLastSelection = -1;
  for (RGUIScrollBarV* bar : {GetVBar(), GetHBar()}) {
    if (bar) bar->SetCurrentResource(u"");
  }
  ApplySkin();
}

// The limit follows the DPI: 1000 units at 150 DPI, 2000 at 300. A 1920 x 1080 screen, with a
// diagonal of about 2203, is large at both.
bool RGUITabBar::OnLargeScreen() {
  const float w = GetScreenWidth();
  const float h = GetScreenHeight();
  return std::sqrt(w * w + h * h) >= 1000.0f * GetDpiX() / 150.0f;
}

void RGUITabBar::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUIToolBar::ApplySkin();
  if (pIndicator != nullptr) {
    const RColorRGBA colour = RGUIColorManager::GetInstance().GetColor(RSkinColors::kOnAccent);
    pIndicator->backShape.SetBackColor(colour);
    pIndicator->backShape.SetFrameColor(colour);
  }
}

bool RGUITabBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                             bool fromParent) {
  const bool handled = RGUIToolBar::HandleInput(rect, scale, event, fromParent);
  if (handled && event != nullptr && event->uMessage == 513) Invalidate();
  return handled;
}

bool RGUITabBar::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  return RGUIToolBar::OnCommand(id, sender, data1, data2);
}

bool RGUITabBar::Tick() {
  const bool result = RGUIToolBar::Tick();
  if (pIndicator != nullptr) pIndicator->Tick();
  return result;
}

RRectF RGUITabBar::ContentFrame(const RRectF& rect, float scale) const {
  RRectF r = OwnRect(rect, scale);
  // The scroll offset is divided by the scale, so an offset of 30 at scale 2 shifts the indicator
  // by 15.
  const float dx = LayoutState().ptContentOffset.x / scale;
  const float dy = LayoutState().ptContentOffset.y / scale;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

void RGUITabBar::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIToolBar::Draw(rect, scale);
  if (pIndicator == nullptr) return;
  const RRectF own = OwnRect(rect, scale);
  const RRectF savedClip = GetCurrentClipRect();
  // A scrolled indicator could reach past the bar, so it is cut to the bar and to the clip already
  // in force, which is put back afterwards.
  SetClipRect(IntersectRects(own, savedClip));
  RRectF frame = ContentFrame(rect, scale);
  pIndicator->Draw(frame, scale);
  bIndicatorDrawn = true;
  SetClipRect(savedClip);
}

void RGUITabBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  RGUIToolBar::ExportSvg(rect, scale, tag);
  if (pIndicator == nullptr) return;
  RRectF frame = ContentFrame(rect, scale);
  pIndicator->ExportSvg(frame, scale, tag);
}

void RGUITabBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                           RPdfPage* page) {
  if (!bVisible) return;
  RGUIToolBar::ExportPdf(rect, scale, pdfDocument, doc, page);
  if (pIndicator == nullptr) return;
  RRectF frame = ContentFrame(rect, scale);
  pIndicator->ExportPdf(frame, scale, pdfDocument, doc, page);
}

void RGUITabBar::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  // With the same size and selection and no rebuild pending, the margins and item length still
  // hold, so the ordinary updates are enough.
  if (!bNeedsRebuild && W == fLastWidth && H == fLastHeight &&
      GetSelectedIndex() == iLastSelection) {
    RGUIToolBar::Update();
    if (pIndicator != nullptr) pIndicator->Update();
    return;
  }
  fLastWidth = W;
  fLastHeight = H;
  // At least 1, so an empty bar does not divide by zero below.
  const int n = std::max(1, GetItemCount());
  const bool column = H > W;
  float minimum;
  if (column) {
    contentAlignV = 1;
    SetButtonsTextLimitHeight(ScaleY(15));
    if (orientation != 1) {
      orientation = 1;
      SetAllowHorizontalScroll(false);
      SetAllowVerticalScroll(true);
      InvalidateAll(false);
    }
    minimum = ScaleX(OnLargeScreen() ? 90 : 60);
    // An equal share of the height, raised to the minimum, then capped. At scale 1, H 600 and 4
    // tabs give 150, cut to 100, and a margin of (600 - 400) / 2 = 100 centres the column.
    const float l = std::min(std::max(H / n, minimum), ScaleX(100));
    fContentMarginX = 0;
    fContentMarginY = (H - std::min(l * n, H)) / 2;
    if (fMinItemHeight != l) {
      fMinItemHeight = l;
      InvalidateAll(false);
    }
  } else {
    contentAlignH = 1;
    if (orientation != 0) {
      orientation = 0;
      SetAllowHorizontalScroll(true);
      SetAllowVerticalScroll(false);
      InvalidateAll(false);
    }
    minimum = ScaleX(OnLargeScreen() ? 120 : 60);
    // At scale 1 on a small screen, W 400 and 10 tabs give 40, raised to 60. Their 600 exceed the
    // bar, so the inner min makes the margin 0 instead of negative and the row has to scroll.
    const float l = std::min(std::max(W / n, minimum), ScaleX(150));
    fContentMarginY = 0;
    fContentMarginX = (W - std::min(l * n, W)) / 2;
    if (fMinItemWidth != l) {
      fMinItemWidth = l;
      InvalidateAll(false);
    }
    SetButtonsTextLimitHeight(0.25f * H);
  }
  // PlaceIndicator takes the tab from this field and reads the targets the base update lays out,
  // so both steps come before it.
  iLastSelection = GetSelectedIndex();
  RGUIToolBar::Update();
  PlaceIndicator(column, minimum);
  if (pIndicator != nullptr) pIndicator->Update();
}

void RGUITabBar::PlaceIndicator(bool column, float minimum) {
  if (pIndicator == nullptr) return;
  const float W = iWidth;
  const float H = iHeight;
  const float t = ScaleY(3);
  const int reference = iLastSelection >= 0 ? iLastSelection : 0;
  RGUIControl* tab = reference < GetChildCount() ? GetChild(reference) : nullptr;
  const bool parentAlive = parent != nullptr && IsControlAlive(parent);
  if (tab != nullptr && column) {
    // The indicator goes on the edge facing the larger gap to the parent's sides. In a parent 800
    // wide, a bar 80 wide at x 0 has 720 free on its right, so an indicator 3 wide sits at 77;
    // with the bar at x 720 it sits at 0. Without a living parent it takes the right edge.
    const bool nearLeft =
        !parentAlive || std::fabs(parent->iWidth - (iRelativeX + W)) > std::fabs(iRelativeX);
    pIndicator->SetRawTargetX(kNoTarget);
    pIndicator->SetRelativeX(nearLeft ? W - t : 0);
    pIndicator->AnimateY(tab->GetTargetY());
    pIndicator->AnimateHeight(tab->GetPreferredHeight());
    pIndicator->SetWidth(t);
  } else if (tab != nullptr) {
    const bool nearTop =
        !parentAlive || std::fabs(parent->iHeight - (iRelativeY + H)) > std::fabs(iRelativeY);
    pIndicator->SetRawTargetY(kNoTarget);
    pIndicator->SetRelativeY(nearTop ? H - t : 0);
    pIndicator->AnimateX(tab->GetTargetX());
    pIndicator->AnimateWidth(tab->GetPreferredWidth());
    pIndicator->SetHeight(t);
  } else {
    const int n = std::max(1, GetItemCount());
    pIndicator->SetSize(0, 0);
    if (column) {
      pIndicator->AnimateY(pIndicator->GetTargetY() + std::max(H / n, minimum) / 2);
    } else {
      pIndicator->AnimateX(pIndicator->GetTargetX() + std::max(W / n, minimum) / 2);
    }
  }
  // A glide shows the way from the tab selected before; until the bar has
  // been drawn there was none on screen, and gliding in from the corner
  // would only keep the first screens changing for most of a second.
  if (tab != nullptr && !bIndicatorDrawn) {
    // The targets are taken over as place and size before ClearTargets drops them.
    pIndicator->SetPosition(pIndicator->GetTargetX(), pIndicator->GetTargetY());
    pIndicator->SetSize(pIndicator->GetPreferredWidth(), pIndicator->GetPreferredHeight());
    pIndicator->ClearTargets();
  }
}
