/*
 * Keeps a sheet of page panels in order, flows them into rows and zooms out as they arrive.
 * AddPage appends a page and invalidates the sheet; the next Update gives each page its place, and
 * the next Tick asks for a zoom to fit. Scroll bars share the child list with the pages, so pages
 * are told apart by a parentRelationship of 0. The busy bar stands outside that list, so Update,
 * Tick, Draw and the destructor each look after it by hand.
 */
#include "export/RGUIPagePreview.h"

#include "foundation/RAppClock.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"

namespace {

constexpr float kGap = 40;
constexpr float kSheetMargin = 100;
constexpr float kPageMargin = 20;
constexpr float kBusyHeight = 7;
constexpr float kMostFitRatio = 20;

// Nine pages still make rows of 3, ten to nineteen rows of 4, and twenty or more rows of 5.
int ColumnsFor(int pages) { return pages < 10 ? 3 : pages < 20 ? 4 : 5; }

// Zoom and scrolling are off here, so that only the sheet itself zooms and scrolls.
RGUIPanel* MakePagePanel() {
  auto* panel = new RGUIPanel(true);
  panel->SetBackgroundColor(RColorRGBA{255, 255, 255, 255});
  panel->SetZoomEnabled(false);
  panel->SetAllowScroll(false);
  return panel;
}

}  // namespace

RGUIPagePreview::RGUIPagePreview(bool /*bUseDPI*/) : RGUIPanel(true) { BuildParts(); }

RGUIPagePreview::~RGUIPagePreview() { delete pBusy; }

RGUIControl* RGUIPagePreview::Create(bool bUseDPI) { return new RGUIPagePreview(bUseDPI); }

void RGUIPagePreview::BuildParts() {
  ctControlType = kType;
  SetZoomEnabled(true);
  CreateZoomButton();
  SetBackgroundColor(RColorRGBA{170, 170, 170, 255});
  SetContentMargins(DpiScaleX(kPageMargin), DpiScaleX(kPageMargin));
  EnsureScrollBars();
  if (GetVBar()) GetVBar()->SetCurrentResource(u"GUI/ScrollBars/Default");
  if (GetHBar()) GetHBar()->SetCurrentResource(u"GUI/ScrollBars/Default");
  pBusy = new RGUIBusy(true);
  pBusy->SetText(u"");
  ApplySkin();
}

// The content panel sits at the left and top margins and loses both margins of each axis: a page
// 600 wide with margins of 30 left and 20 right gets content at x 30, 550 wide.
RGUIPanel* RGUIPagePreview::AddPage(float width, float height, const RRectF& margins) {
  RGUIPanel* page = MakePagePanel();
  page->SetSize(width, height);
  AddChild(page, GetChildCount());
  RGUIPanel* content = MakePagePanel();
  content->SetPosition(margins.left, margins.top);
  content->SetSize(width - (margins.right + margins.left),
                   height - (margins.bottom + margins.top));
  page->AddChild(content, 0);
  Invalidate();
  tLastPageAdded = RAppClock::GetFrameTime();
  // 0 stands for "no new page", so a frame time of 0 is stored as 1 to keep the zoom request from
  // being lost.
  if (tLastPageAdded == 0) tLastPageAdded = 1;
  return content;
}

int RGUIPagePreview::GetPageCount() const {
  int pages = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    const RGUIControl* child = GetChild(i);
    if (child && child->parentRelationship == 0) ++pages;
  }
  return pages;
}

// The index is counted down only on pages, because the test before it stops at scroll bars; it
// reaches 0 at the page wanted.
RGUIControl* RGUIPagePreview::GetPage(int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && child->parentRelationship == 0 && index-- == 0) return child;
  }
  return nullptr;
}

RGUIPanel* RGUIPagePreview::GetPageContent(int index) const {
  RGUIControl* page = GetPage(index);
  RGUIControl* content = page ? page->GetChild(0) : nullptr;
  return content && content->IsScrollContainer() ? static_cast<RGUIPanel*>(content) : nullptr;
}

RGUIPanel* RGUIPagePreview::GetLastPageContent() const {
  const int pages = GetPageCount();
  return pages == 0 ? nullptr : GetPageContent(pages - 1);
}

// Runs from the last child down, so a child leaving the list does not shift those still to be
// visited.
void RGUIPagePreview::ClearPages() {
  // The pages only: the scroll bars are children too.
  for (int i = GetChildCount() - 1; i >= 0; --i) {
    RGUIControl* child = GetChild(i);
    if (child && child->parentRelationship == 0) DeleteChild(child);
  }
  Invalidate();
}

void RGUIPagePreview::SetProgress(int progress) {
  // The bar gets the address of the parameter, which is valid only during this call.
  if (pBusy) pBusy->OnCommand(1000, nullptr, &progress, nullptr);
}

void RGUIPagePreview::Update() {
  if (bNeedsLayout) {
    const int count = GetPageCount();
    const int columns = ColumnsFor(count);
    const float gap = DpiScaleX(kGap);
    float x = 0;
    float y = 0;
    for (int i = 0; i < count; ++i) {
      RGUIControl* page = GetPage(i);
      if (page == nullptr) continue;
      // A later page still at 0, 0 counts as new. The page before it already got its target in
      // this same pass, so several pages added at once start from the right places too.
      if (i > 0 && page->iRelativeX == 0 && page->iRelativeY == 0) {
        // A new page starts where the one before is headed.
        RGUIControl* previous = GetPage(i - 1);
        if (previous) {
          const float px =
              IsTargetSet(previous->RawTargetX()) ? previous->RawTargetX() : previous->iRelativeX;
          const float py =
              IsTargetSet(previous->RawTargetY()) ? previous->RawTargetY() : previous->iRelativeY;
          page->SetPosition(px, py);
        }
      }
      RInput::MarkActivity();
      // Compares where the page is heading, not where it is, so a glide under way to the right
      // place is not started again.
      const float tx = IsTargetSet(page->RawTargetX()) ? page->RawTargetX() : page->iRelativeX;
      const float ty = IsTargetSet(page->RawTargetY()) ? page->RawTargetY() : page->iRelativeY;
      if (tx != x || ty != y) {
        page->AnimateToPosition(x, y);
        page->InvalidateAll(false);
      }
      // With 3 columns, pages 0 and 1 step x on and page 2 starts the next row. The row step is
      // the height of the row's last page.
      if (i == 0 || (i + 1) % columns != 0) {
        x += page->iWidth + gap;
      } else {
        y += page->iHeight + gap;
        x = 0;
      }
    }
    SetContentMargins(DpiScaleX(kSheetMargin), DpiScaleX(kSheetMargin));
    if (pBusy) {
      pBusy->SetSize(iWidth, DpiScaleY(kBusyHeight));
      pBusy->SetPosition(0, 0);
      pBusy->Update();
    }
  }
  if (pBusy) {
    const bool busy = pBusy->iProgress >= 1 && pBusy->iProgress <= 99;
    if (pBusy->bVisible != busy) pBusy->SetVisible(busy);
  }
  RGUIPanel::Update();
}

bool RGUIPagePreview::Tick() {
  const bool ticked = RGUIPanel::Tick();
  // One request serves all pages added since the last tick. At a fit ratio of 20 or more the zoom
  // is left alone, but the mark is cleared all the same.
  if (tLastPageAdded != 0) {
    if (GetFitZoom() < kMostFitRatio) RequestZoomToFit(false);
    tLastPageAdded = 0;
  }
  if (pBusy) pBusy->Tick();
  return ticked;
}

void RGUIPagePreview::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIPanel::Draw(rect, scale);
  if (pBusy) {
    // The bar needs the sheet's own rectangle, with offsets and sizes divided by the scale: an
    // iRelativeX of 50 at scale 2 moves it by 25.
    RRectF own = rect;
    own.left += iRelativeX / scale;
    own.top += iRelativeY / scale;
    own.right = own.left + iWidth / scale;
    own.bottom = own.top + iHeight / scale;
    pBusy->Draw(own, scale);
  }
}

// These three name RGUIControl outright and so pass over any version in RGUIPanel.
void RGUIPagePreview::SetVisible(bool bShow) { RGUIControl::SetVisible(bShow); }
bool RGUIPagePreview::IsShown() const { return RGUIControl::IsShown(); }
void RGUIPagePreview::SetFade(bool fade) { RGUIControl::SetFade(fade); }
