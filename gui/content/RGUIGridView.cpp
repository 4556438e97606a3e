/*
 * Builds a grid view with its two scroll bars and two sprites, and holds its options, colours and
 * visibility. The option setters store a value and invalidate; they place nothing themselves.
 * Background colour and alpha live in the background sprite, which the getters read back, so there
 * is no second copy to keep in step. As the bars are not among the children, they are created,
 * faded and deleted by hand here.
 */
#include "gui/content/RGUIGridView.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "gui/content/RGUIGridColumn.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"

// The scroll handler is given the addresses of the two bar pointers, not the bars, which do not
// exist yet when the base classes are built. The body fills the pointers in.
RGUIGridView::RGUIGridView(bool bUseDPI)
    : RGUIControl(kType, bUseDPI), RGUIScrollHandler(this, &pHBar, &pVBar) {
  pVBar = RGUIScrollBarV::ConstructWithReceiver(kVerticalBarId, this, bUseDPI);
  pVBar->SetVisible(false);
  // Only the parent is set. Added as a child, the bar would be taken for a column by the loops
  // over the children.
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
  // The scroll handler base still has the addresses of these pointers and is destroyed after this
  // body, so they must not keep pointing at deleted bars.
  pVBar = pHBar = nullptr;
}

RGUIControl* RGUIGridView::Create(bool bUseDPI) { return new RGUIGridView(bUseDPI); }

// The casts are unchecked: both controls must be grid views.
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
  bVBarOnlyWhileScrolling = other.bVBarOnlyWhileScrolling;
  bHBarOnlyWhileScrolling = other.bHBarOnlyWhileScrolling;
  RGUIControl::CopyFrom(&other);
}

// Tested by class, because a column carries the list view's type number and could not be told from
// a plain list view by it. Null in gives null out.
RGUIGridColumn* RGUIGridView::AsColumn(RGUIControl* child) {
  return dynamic_cast<RGUIGridColumn*>(child);
}

RGUIControl* RGUIGridView::GetColumnHeader(RGUIControl* column) const {
  const RGUIGridColumn* record = AsColumn(column);
  return record != nullptr ? record->GetHeader() : nullptr;
}

// Unlike GetColumnHeader, answers null while headers are switched off or when the header is no
// longer alive, so callers can use the result directly.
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

void RGUIGridView::SetAllowScroll(bool vertical, bool horizontal) {
  bAllowVertical = vertical;
  bAllowHorizontal = horizontal;
  Invalidate();
}

void RGUIGridView::SetScrollBarsOnlyWhileScrolling(bool vertical, bool horizontal) {
  bVBarOnlyWhileScrolling = vertical;
  bHBarOnlyWhileScrolling = horizontal;
  Invalidate();
}

// Replaces the picture with a white pixel, so the colour is not mixed with a panel image.
// StoreBackgroundColor alone keeps the current picture and changes only its colour and alpha.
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
  // The sprite's alpha counts, not the one stored in cDiffuse: after a colour with alpha 128 and
  // then SetBackgroundAlpha(64), the answer has alpha 64.
  c.a = sprBackground.GetAlpha();
  return c;
}

RColorRGBA RGUIGridView::GetStoredBackgroundColor() const { return GetBackgroundColor(); }

RColorRGBA RGUIGridView::GetColor() const { return GetBackgroundColor(); }

void RGUIGridView::SetBackgroundAlpha(int alpha) {
  // Clamped before the cast, which would otherwise wrap: 300 would become 44 instead of 255.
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
// Visibility and bars.

void RGUIGridView::SetVisible(bool bShow) {
  sprBackground.SetVisible(bShow);
  pathFrame.SetVisible(bShow);
  pathHeaderLine.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// A grid set invisible still counts as shown while its background is drawn.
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
  // Asks whether a bar is visible now, not whether the layout found one needed: a needed bar that
  // is not visible does not count.
  return (pVBar && pVBar->bVisible) || (pHBar && pHBar->bVisible);
}

RGUIControl* RGUIGridView::GetHorizontalScrollBar() const { return pHBar; }

RGUIControl* RGUIGridView::GetVerticalScrollBar() const { return pVBar; }

