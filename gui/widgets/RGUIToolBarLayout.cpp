// The tool bar's layout pass, its measuring and its drawing and export.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextFormat.h"
#include "render/RTextLayoutMeasure.h"

namespace {

bool HasIconPath(const RGUIButton& button) { return !button.GetIconName().empty(); }

// The end points are in the bar's own coordinates; the bar's rectangle is supplied only when the
// line is drawn or exported. The caller owns the result.
std::unique_ptr<RSpritePathAdvance> MakeLine(const RPointF& a, const RPointF& b, float width,
                                             const RColorRGBA& colour) {
  auto line = std::make_unique<RSpritePathAdvance>();
  line->SetFade(false);
  line->SetLineColor(colour);
  line->SetLineWidth(width);
  line->AddLine(a, b);
  return line;
}

// Places a child, cancelling a move animation; invalidates it when moved.
void Place(RGUIControl* child, float x, float y) {
  // The comparison has to come before SetPosition, because afterwards the old coordinates are gone
  // and a move could no longer be told from a repeat.
  if (child->iRelativeX != x || child->iRelativeY != y) child->Invalidate();
  child->SetPosition(x, y);
}

}  // namespace

RRectF RGUIToolBar::BarRect(const RRectF& rect, float scale) const { return OwnRect(rect, scale); }

// Lays the items out again only when the rebuild flag is set, the size differs from the last pass,
// or the child count differs from iChildListStamp; the panel's own update runs either way. A
// hidden bar does nothing here, which is why MeasureItemsWidth switches bVisible on around its
// calls.
void RGUIToolBar::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  if (bNeedsRebuild || W != fLaidOutWidth || H != fLaidOutHeight ||
      GetChildCount() != iChildListStamp) {
    const int n = GetChildCount();
    const float gap = ScaleX(10);
    // Each pass makes its separator lines anew, so the old ones must go first or they would pile
    // up at outdated places.
    separatorLines.clear();
    if (orientation == 0) {
      LayoutRow(n, gap);
    } else if (orientation == 1) {
      LayoutColumn(n, gap);
    }
    // The size from the start of the pass is what gets stored. If the pass itself changes the
    // bar's size, the next Update sees the difference and lays out again.
    fLaidOutWidth = W;
    fLaidOutHeight = H;
  }
  RGUIPanel::Update();
}

// Walks the children from left to right with x as the running edge, then hands the total to
// AlignItems. The child index is also the key into mpItems, so the two must stay in step; the
// first index without a child or a record ends the walk, and what was placed so far is still
// aligned.
void RGUIToolBar::LayoutRow(int n, float gap) {
  const float H = iHeight;
  // Margins set anew to what they are would invalidate the bar from inside
  // its own layout, which would then ask for another one at every frame.
  if (fContentMarginY != 0) SetContentMargins(fContentMarginX, 0);
  float x = 0;
  for (int i = 0; i < n; ++i) {
    // Updating a button inside the loop can run code that alters the child list, and the indices
    // would then no longer match. Leaving here skips the alignment too.
    if (GetChildCount() != n) return;
    RGUIControl* child = GetChild(i);
    const auto record = mpItems.find(i);
    if (child == nullptr || record == mpItems.end()) break;
    RGUIButton* button = LiveButton(i);
    if (button == nullptr) continue;
    const auto shown = mpVisible.find(child);
    // A child with no entry in mpVisible counts as shown. A hidden one shrinks to nothing at the
    // origin and adds nothing to x, so the next item closes the gap.
    if (shown != mpVisible.end() && !shown->second) {
      button->SetHidden(true);
      button->SetSize(0, 0);
      Place(button, 0, 0);
      continue;
    }
    button->SetVisible(true);
    float w = 0;
    // If ScaleY(50) gives 50, this holds for bars taller than 125. It is tested before the
    // separator type, so in a tall bar a separator is sized like the other items and gets no line.
    if (H > 2.5f * ScaleY(50)) {
      // Tall bars size each item to its content.
      bShowHScrollOnlyWhileScrolling = false;
      button->iMargins = DpiScaleX(20);
      if (!button->bNeedsRebuild) button->Update();
      w = std::max(fMinItemWidth, button->GetContentWidth());
      button->SetSize(w, H);
      Place(button, x, 0);
    } else if (record->second.type == RGUIMenuItem::kSeparatorType) {
      // With H = 60 and gap = 9 the separator is 79.8 wide, and its line stands 39.9 from its left
      // edge, running from 3 to 57.
      w = 1.33f * H;
      button->SetSize(w, H);
      Place(button, x, 0);
      separatorLines.push_back(MakeLine({x + w / 2, gap / 3}, {x + w / 2, H - gap / 3},
                                        ScaleX(2), cTextColor));
    } else {
      bShowHScrollOnlyWhileScrolling = true;
      button->iMargins = -1;
      const bool hasIcon = HasIconPath(*button);
      const bool hasText = button->HasText();
      const int pos = button->iconPosition;
      float t;
      // Icon positions 0 and 2 leave the text a third of the height, capped by fTextHeight: H = 60
      // gives 20, or 16 if fTextHeight is 16. Otherwise fTextHeight is taken as it is, or half of
      // H when it is not set.
      if (hasIcon && (pos == 0 || pos == 2)) {
        t = H / 3;
        if (fTextHeight > 0) t = std::min(t, fTextHeight);
      } else {
        t = fTextHeight > 0 ? fTextHeight : H - 0.5f * H;
      }
      button->iTextLimitH = t;
      button->SetTextHeight(t);
      // The width is measured on a local copy of the format set to height t, so the button's own
      // format stays as it is.
      RSpriteTextFormat format = button->GetTextFormat();
      format.SetTextHeightFrom(t, 0);
      const char16_t* text = button->GetText();
      const float tw = text ? MeasureTextWidth(text, format) : 0.0f;
      // Icon positions 1 and 3 widen the item by two text heights. With fTextHeight 16, a text 40
      // wide and a gap of 10, the item needs 32 + 40 + 10 = 82, unless one of the minimums is
      // larger.
      const float extra = hasIcon && (pos == 1 || pos == 3) ? 2 * fTextHeight : 0.0f;
      const float minimum = hasIcon ? ScaleX(35) + gap : ScaleX(20);
      w = std::max(fMinItemWidth, std::max(minimum, extra + tw + gap));
      // An item with neither icon nor text gets this width whatever the minimums say.
      if (!hasIcon && !hasText) w = 0.66f * H;
      button->SetSize(w, H);
      Place(button, x, 0);
      // When the button did not keep the height t through the resize, it is set again and the
      // button updated; the width it then has decides where the next item starts.
      if (button->GetTextHeight() != t) {
        button->SetTextHeight(t);
        if (button->iTextLimitH == 0) button->iTextLimitH = t;
        button->iTextMinH = DpiScaleY(10);
        button->Update();
        w = button->iWidth;
      }
    }
    x += w;
  }
  AlignItems(x, true);
}

// The same walk as LayoutRow, turned downwards: items take the full width and y is the running
// edge. There is no branch for large bars, and a separator is only as tall as the gap.
void RGUIToolBar::LayoutColumn(int n, float gap) {
  const float W = iWidth;
  if (fContentMarginX != 0) SetContentMargins(0, fContentMarginY);
  float y = 0;
  for (int i = 0; i < n; ++i) {
    if (GetChildCount() != n) return;
    RGUIControl* child = GetChild(i);
    const auto record = mpItems.find(i);
    if (child == nullptr || record == mpItems.end()) break;
    RGUIButton* button = LiveButton(i);
    if (button == nullptr) continue;
    const auto shown = mpVisible.find(child);
    if (shown != mpVisible.end() && !shown->second) {
      button->SetHidden(true);
      button->SetSize(0, 0);
      Place(button, 0, 0);
      continue;
    }
    button->SetVisible(true);
    const bool hasIcon = HasIconPath(*button);
    const float m = fTextHeight != 0 ? fTextHeight
                    : bUseDPI        ? DpiScaleY(30)
                    : hasIcon        ? 15.0f
                                     : 30.0f;
    const bool hasText = button->HasText();
    const int pos = button->iconPosition;
    // Unlike in a row, fTextHeight only caps the text here and never raises it: W = 60 without an
    // icon gives 30, and an fTextHeight of 40 leaves it at 30.
    float t = hasIcon && (pos == 0 || pos == 2) ? W / 3 : W - 0.5f * W;
    if (fTextHeight > 0) t = std::min(t, fTextHeight);
    float h;
    if (record->second.type == RGUIMenuItem::kSeparatorType) {
      button->SetSize(W, gap);
      Place(button, 0, y);
      separatorLines.push_back(
          MakeLine({gap, y + gap / 2}, {W - gap, y + gap / 2}, ScaleX(1), cTextColor));
      h = gap;
    } else {
      // Taking W as a lower bound makes an item at least square at this point: W = 60 with smaller
      // minimums gives 60, and an item without icon and text 39.6.
      h = std::max({fMinItemHeight, W, m});
      if (!hasIcon && !hasText) h = 0.66f * W;
      button->SetSize(W, h);
      Place(button, 0, y);
      if (button->GetTextHeight() != t) {
        button->SetTextHeight(t);
        if (button->iTextLimitH == 0) button->iTextLimitH = t;
        button->iTextMinH = DpiScaleY(10);
        button->Update();
        h = std::max(fMinItemHeight, button->iHeight);
      }
    }
    y += h;
  }
  AlignItems(y, false);
}

// Shifts the children by the room left over: with a width of 400 and an extent of 300, alignment 1
// moves them by 50 and alignment 2 by 100. Items that fill or exceed the bar stay at its start.
// The shift is added to the current positions, so this may run only once after each placing pass.
void RGUIToolBar::AlignItems(float extent, bool row) {
  const float room = row ? iWidth : iHeight;
  const int align = row ? contentAlignH : contentAlignV;
  if (extent >= room || (align != 1 && align != 2)) return;
  const float shift = align == 1 ? (room - extent) / 2 : room - extent;
  const int n = GetChildCount();
  for (int i = 0; i < n; ++i) {
    if (GetChildCount() != n) return;
    RGUIControl* child = GetChild(i);
    if (child == nullptr) continue;
    if (row) {
      Place(child, child->iRelativeX + shift, child->iRelativeY);
    } else {
      Place(child, child->iRelativeX, child->iRelativeY + shift);
    }
  }
}

// Lays the bar out at the trial size, takes the span from the leftmost to the rightmost edge of
// the shown children, then restores size, targets and visibility.
float RGUIToolBar::MeasureItemsWidth(float trialWidth, float trialHeight) {
  const float width = iWidth;
  const float height = iHeight;
  const float targetWidth = RawTargetWidth();
  const float targetHeight = RawTargetHeight();
  const bool visible = bVisible;
  const bool differs = std::abs(trialWidth - iWidth) >= 1e-6f ||
                       std::abs(trialHeight - iHeight) >= 1e-6f;
  // At its own size with no layout pending the items lie where the last
  // layout put them: measured as they are, the bar changes nothing (its
  // owners measure it at every frame).
  if (differs || bNeedsLayout) {
    Invalidate();
    bVisible = true;
    SetSize(trialWidth, trialHeight);
    Update();
    bVisible = visible;
  }
  float smallest = 0;
  float largest = 0;
  bool any = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child == nullptr) continue;
    const auto record = mpItems.find(i);
    // A child is left out if either its record or its mpVisible entry says hidden; a missing entry
    // hides nothing.
    if (record != mpItems.end() && !record->second.visible) continue;
    const auto shown = mpVisible.find(child);
    if (shown != mpVisible.end() && !shown->second) continue;
    // Since this is a span and not a right edge, an alignment shift cancels out: items from 50 to
    // 350 measure 300.
    const float left = child->iRelativeX;
    const float right = left + child->iWidth;
    if (!any) {
      smallest = left;
      largest = right;
      any = true;
    } else {
      smallest = std::min(smallest, left);
      largest = std::max(largest, right);
    }
  }
  // The second layout brings the items back to their places for the real size; without it they
  // would stay where the trial put them.
  if (differs) {
    bVisible = true;
    SetSize(width, height);
    SetRawTargetWidth(targetWidth);
    SetRawTargetHeight(targetHeight);
    Update();
    bVisible = visible;
  }
  bNeedsLayout = false;
  return any ? largest - smallest : 0.0f;
}

void RGUIToolBar::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The rectangle is taken before the panel gets rect by non-const reference and could alter it.
  // The lines come after the panel so that its background does not cover them.
  const RRectF own = BarRect(rect, scale);
  // The panel draws the drop shadow under its background.
  RGUIPanel::Draw(rect, scale);
  for (const auto& line : separatorLines) line->Draw(own, scale);
}

void RGUIToolBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF own = BarRect(rect, scale);
  RGUIPanel::ExportSvg(rect, scale, tag);
  for (const auto& line : separatorLines) line->ExportSvg(own, scale, tag);
}

void RGUIToolBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                            RPdfPage* page) {
  if (!bVisible) return;
  const RRectF own = BarRect(rect, scale);
  RGUIPanel::ExportPdf(rect, scale, pdfDocument, doc, page);
  for (const auto& line : separatorLines) line->ExportPdf(own, scale, pdfDocument, doc, page);
}
