#include "gui/content/RGUIGridView.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"

namespace {

void FreeControl(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, kAnyControlType)) return;
  control->parent = nullptr;
  control->DeleteLater();
}

}  // namespace

RGUIGridView::RGUIGridView(bool bUseDPI)
    : RGUIControl(kType, bUseDPI), RGUIScrollHandler(this, &pHBar, &pVBar) {
  pVBar = RGUIScrollBarV::ConstructWithReceiver(kVerticalBarId, this, bUseDPI);
  pVBar->SetVisible(false);
  pVBar->parent = this;
  pHBar = RGUIScrollBarH::ConstructWithReceiver(kHorizontalBarId, this, bUseDPI);
  pHBar->SetWidth(100);
  pHBar->SetVisible(false);
  pHBar->parent = this;
  sprHeader.SetAnimationGroup(u"GUI/GridView/Light/HeaderButton");
  sprHeader.SetAnimation(u"Up");
  sprBackground.SetAnimationGroup(u"GUI/Panels/Default");
  sprBackground.SetAnimation(u"Panel1");
  SetHeight(100);
  SetWidth(200);
  SetCommandReceiver(this, false);
  pathFrame.SetLineColor({0, 0, 0, 255});
}

RGUIGridView::~RGUIGridView() {
  // The bars are not children: they go now, with the grid.
  delete pVBar;
  delete pHBar;
  pVBar = pHBar = nullptr;
  for (const auto& [column, header] : mpHeaders) FreeControl(header);
  mpHeaders.clear();
}

RGUIControl* RGUIGridView::Create(bool bUseDPI) { return new RGUIGridView(bUseDPI); }

void RGUIGridView::CopyGridView(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIGridView&>(target).CopyProperties(static_cast<const RGUIGridView&>(source));
}

void RGUIGridView::CopyProperties(const RGUIGridView& other) {
  if (&other == this) return;
  sprBackground.Assign(other.sprBackground);
  bShowBackground = other.bShowBackground;
  bShowFrame = other.bShowFrame;
  bShowHeaders = other.bShowHeaders;
  fHeaderHeight = other.fHeaderHeight;
  bAllowVertical = other.bAllowVertical;
  bAllowHorizontal = other.bAllowHorizontal;
  RGUIControl::CopyFrom(&other);
}

void RGUIGridView::SetColumnHeader(RGUIControl* column, RGUIControl* header) {
  if (column == nullptr) return;
  RGUIControl*& slot = mpHeaders[column];
  if (slot == header) return;
  FreeControl(slot);
  slot = header;
  if (header != nullptr) header->parent = this;
  Invalidate();
}

RGUIControl* RGUIGridView::GetColumnHeader(RGUIControl* column) const {
  const auto it = mpHeaders.find(column);
  return it == mpHeaders.end() ? nullptr : it->second;
}

RGUIControl* RGUIGridView::ShownHeaderOf(RGUIControl* column) const {
  if (!bShowHeaders) return nullptr;
  RGUIControl* header = GetColumnHeader(column);
  return header != nullptr && IsControlAlive(header, kAnyControlType) ? header : nullptr;
}

// ---------------------------------------------------------------------------
// Options and colours.

void RGUIGridView::SetBackgroundImage(const std::u16string& group) {
  sprBackground.SetAnimationGroup(group);
  sprBackground.SetAnimation(u"Panel1");
}

void RGUIGridView::SetCurrentResource(const std::u16string& name) {
  // The path names the picture only; it is not kept.
  sprBackground.SetAnimationGroup(RFile::GetFolderPath(name));
  sprBackground.SetAnimation(RFile::GetFileName(name));
}

void RGUIGridView::SetShowBackground(bool show) {
  bShowBackground = show;
  Invalidate();
}

void RGUIGridView::SetShowFrame(bool show) {
  bShowFrame = show;
  Invalidate();
}

void RGUIGridView::SetShowHeaders(bool show) {
  bShowHeaders = show;
  Invalidate();
}

void RGUIGridView::SetBackgroundColor(const RColorRGBA& colour) {
  sprBackground.SetAnimationGroup(u"GUI/Misc", true);
  sprBackground.SetAnimation(u"WhitePixel", true);
  StoreBackgroundColor(colour);
}

void RGUIGridView::StoreBackgroundColor(const RColorRGBA& colour) {
  sprBackground.cDiffuse = colour;
  sprBackground.SetAlpha(colour.a);
}

RColorRGBA RGUIGridView::GetBackgroundColor() const {
  RColorRGBA c = sprBackground.cDiffuse;
  c.a = sprBackground.GetAlpha();
  return c;
}

RColorRGBA RGUIGridView::GetStoredBackgroundColor() const { return GetBackgroundColor(); }

RColorRGBA RGUIGridView::GetColor() const { return GetBackgroundColor(); }

void RGUIGridView::SetBackgroundAlpha(int alpha) {
  sprBackground.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

void RGUIGridView::SetColor(const RColorRGBA& colour) {
  StoreBackgroundColor(colour);
  pathFrame.SetLineColor(colour);
  pathFrame.SetAlpha(colour.a);
  RGUIControl::SetColor(colour);
}

uint8_t RGUIGridView::GetAlpha() const { return sprBackground.GetAlpha(); }

void RGUIGridView::SetAlpha(int alpha) {
  if (GetAlpha() == alpha) return;
  const uint8_t a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  sprBackground.SetAlpha(a);
  pathFrame.SetAlpha(a);
  RGUIControl::SetAlpha(alpha);
}

// ---------------------------------------------------------------------------
// Visibility, bars and commands.

void RGUIGridView::SetVisible(bool bShow) {
  sprBackground.SetVisible(bShow);
  pathFrame.SetVisible(bShow);
  pathHeaderLine.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIGridView::IsShown() const { return bVisible || sprBackground.IsDrawn(); }

void RGUIGridView::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  pathFrame.SetFade(fade);
  pathHeaderLine.SetFade(fade);
  if (pVBar) pVBar->SetFade(fade);
  if (pHBar) pHBar->SetFade(fade);
  RGUIControl::SetFade(fade);
}

bool RGUIGridView::IsScrollable() const {
  return (pVBar && pVBar->bVisible) || (pHBar && pHBar->bVisible);
}

RGUIControl* RGUIGridView::GetHorizontalScrollBar() const { return pHBar; }

RGUIControl* RGUIGridView::GetVerticalScrollBar() const { return pVBar; }

bool RGUIGridView::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) {
  if (id != kVerticalBarId && id != kHorizontalBarId) return false;
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Layout and drawing.

void RGUIGridView::Update() {
  if (!bVisible) return;
  const float w = iWidth;
  const float h = iHeight;
  if (bShowBackground && w > 0 && h > 0) {
    sprBackground.SetPosition(0, 0);
    sprBackground.SetSize(w, h);
  }
  pathFrame.Clear(false);
  if (bShowFrame && w > 0 && h > 0) pathFrame.AddRect({0, 0, h - 1, w - 1});
  if (bShowHeaders) {
    pathHeaderLine.Clear(false);
    pathHeaderLine.AddLine({0, fHeaderHeight}, {w, fHeaderHeight});
    sprHeader.SetPosition(0, 0);
    sprHeader.SetSize(w, fHeaderHeight);
  }
  // Headers of columns that left the grid go with them.
  for (auto it = mpHeaders.begin(); it != mpHeaders.end();) {
    if (HasChild(it->first)) {
      if (it->second != nullptr && IsControlAlive(it->second, kAnyControlType)) {
        it->second->Update();
      }
      ++it;
    } else {
      FreeControl(it->second);
      it = mpHeaders.erase(it);
    }
  }
  RGUIControl::Update();
}

void RGUIGridView::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  if (bShowBackground) sprBackground.Draw(rect, scale);
  if (bShowHeaders) sprHeader.Draw(rect, scale);
  RGUIControl* raised = nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* column = GetChild(i);
    if (column == nullptr) continue;
    if (column == pRaised) {
      raised = column;
      continue;
    }
    column->Draw(rect, scale);
    if (RGUIControl* header = ShownHeaderOf(column)) header->Draw(rect, scale);
  }
  if (raised != nullptr) {
    raised->Draw(rect, scale);
    if (RGUIControl* header = ShownHeaderOf(raised)) header->Draw(rect, scale);
  }
  if (bShowHeaders) pathHeaderLine.Draw(rect, scale);
  if (pVBar && pVBar->IsShown()) pVBar->Draw(rect, scale);
  if (pHBar && pHBar->IsShown()) pHBar->Draw(rect, scale);
  if (bShowFrame) pathFrame.Draw(rect, scale);
  rect = incoming;
}
