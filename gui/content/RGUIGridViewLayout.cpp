// The grid view's layout pass (bars, columns side by side, headers), its
// width queries and its drawing.
#include <algorithm>

#include "gui/content/RGUIGridColumn.h"
#include "gui/content/RGUIGridView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"

namespace {

// A position past total - page is pulled back; a negative one goes to 0.
void ClampBarPosition(RGUIScrollBarV& bar, float total, float page) {
  // Both tests run in this order because total - page can be negative. With total 100 and page 300
  // the first line sets -200 and the second brings it back to 0.
  if (bar.GetPosition() > total - page) bar.SetPositionImmediate(total - page);
  if (bar.GetPosition() < 0) bar.SetPositionImmediate(0);
}

// Moved by animation only when the target differs, so a column already on
// its way keeps its pace.
void AnimateToIfNew(RGUIControl& control, float x, float y) {
  if (control.GetTargetX() != x || control.GetTargetY() != y) control.AnimateToPosition(x, y);
}

}  // namespace

float RGUIGridView::ColumnWidth(RGUIControl* child) {
  // A child that is not a grid column still takes part in the layout, with its preferred width; a
  // null child counts as 0.
  if (const RGUIGridColumn* column = AsColumn(child)) return column->GetColumnWidth();
  return child != nullptr ? child->GetPreferredWidth() : 0.0f;
}

// Hidden children count too, just as Update moves on by the width of each child it places, so the
// sum matches the right end of the last column.
float RGUIGridView::GetTotalColumnWidth() {
  float total = 0;
  for (int i = 0; i < GetChildCount(); ++i) total += ColumnWidth(GetChild(i));
  return total;
}

float RGUIGridView::GetMinColumnWidth() {
  float least = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* column = GetChild(i);
    // The first child is counted even when hidden, since it starts the comparison; later ones only
    // when visible. Widths 80, 50 (hidden) and 120 give 80 here and 120 in GetMaxColumnWidth.
    if (column == nullptr || (i > 0 && !column->bVisible)) continue;
    least = i == 0 ? ColumnWidth(column) : std::min(least, ColumnWidth(column));
  }
  return least;
}

float RGUIGridView::GetMaxColumnWidth() {
  float most = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* column = GetChild(i);
    if (column == nullptr || (i > 0 && !column->bVisible)) continue;
    most = i == 0 ? ColumnWidth(column) : std::max(most, ColumnWidth(column));
  }
  return most;
}

// The first column speaks for all rows. With 100 items of 20 it needs 2000; at a height of 400
// with margins of 5 and 5 it has 390, so the answer is true. Update asks before it resizes that
// column, so the height tested is the one the column had when the pass began.
bool RGUIGridView::IsVerticalScrollNeeded() {
  if (GetChildCount() < 2) return false;
  const RGUIGridColumn* first = AsColumn(GetChild(0));
  if (first == nullptr || !(first->iHeight > 0)) return false;
  const RRectF& m = first->GetControlMargins();
  return first->GetItemCount() * first->GetItemHeight() > first->iHeight - m.top - m.bottom;
}

// A query apart from Update, which makes its own choice in bHBarNeeded and also heeds the allow
// flags and the bars shown only while scrolling.
bool RGUIGridView::IsHorizontalScrollNeeded() {
  const float bar = IsVerticalScrollNeeded() ? pVBar->iWidth : 0.0f;
  return GetTotalColumnWidth() > iWidth - bar;
}

void RGUIGridView::Update() {
  if (!bVisible) return;
  UpdateAnimation();
  const float w = iWidth;
  const float h = iHeight;
  const float H = bShowHeaders ? fHeaderHeight : 0.0f;

  if (bShowBackground && w > 0 && h > 0) {
    sprBackground.SetPosition(0, 0);
    sprBackground.SetSize(w, h);
  }
  // Cleared even when the frame is off, so that no outline of an earlier size stays in the path.
  pathFrame.Clear(false);
  if (bShowFrame && w > 0 && h > 0) {
    // The path outlines point pairs: each edge is its own segment.
    const RPointF corners[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    for (int i = 0; i < 4; ++i) pathFrame.AddLine(corners[i], corners[(i + 1) % 4]);
  }

  // Which bars the columns need. A bar shown only while scrolling lies over
  // the columns and takes no room from them.
  const int count = GetChildCount();
  const float T = GetTotalColumnWidth();
  bVBarNeeded = count >= 2 && bAllowVertical && IsVerticalScrollNeeded();
  // A is the width left for the columns: 500 with a bar of 16 leaves 484, or 500 when the bar lies
  // over them. The vertical bar must be decided first, because its width can be what makes the
  // horizontal one necessary.
  const float A = w - (bVBarNeeded && !bVBarOnlyWhileScrolling ? pVBar->iWidth : 0.0f);
  bHBarNeeded = count >= 2 && bAllowHorizontal && T > A;
  const float hBarRoom = bHBarNeeded && !bHBarOnlyWhileScrolling ? pHBar->iHeight : 0.0f;

  if (count >= 2) {
    RGUIControl* first = GetChild(0);
    // Full height below the headers for now; the loop further down takes off the horizontal bar's
    // room, unless this column is held.
    first->SetSize(ColumnWidth(first), h - H);
  }
  if (bVBarNeeded) {
    const RGUIGridColumn* first = AsColumn(GetChild(0));
    if (!bVBarOnlyWhileScrolling) pVBar->SetVisible(true);
    const RRectF& items = first->GetItemMargins();
    pVBar->SetLineStep(first->GetTextHeight() + items.top + items.bottom);
    const float total = first->GetItemCount() * first->GetItemHeight();
    // The visible part of the rows. With h 400, margins 4 and 4, a bar of 16 and headers of 30 the
    // page is 346, so a total of 2000 lets the position reach 1654.
    const float page =
        h - (first->GetControlMargins().top + first->GetControlMargins().bottom + hBarRoom + H);
    pVBar->SetTotal(total);
    pVBar->SetPageSize(page);
    ClampBarPosition(*pVBar, total, page);
    pVBar->SetSize(pVBar->GetThickness(), h - (bHBarNeeded && h > w ? pHBar->iHeight : 0.0f));
    pVBar->SetPosition(w - pVBar->iWidth, 0.0f);
    pVBar->GetScreenRect(true, false);
    pVBar->Update();
  } else {
    pVBar->SetHidden(true);
  }
  if (bHBarNeeded) {
    // A bar shown only while scrolling is not made visible here; its state is left as it is.
    if (!bHBarOnlyWhileScrolling) pHBar->SetVisible(true);
    // Stepping by the narrowest column keeps one step from jumping over a whole visible column.
    pHBar->SetLineStep(GetMinColumnWidth());
    pHBar->SetTotal(T);
    pHBar->SetPageSize(A);
    ClampBarPosition(*pHBar, T, A);
    pHBar->SetSize(A, pHBar->GetThickness());
    pHBar->SetPosition(0.0f, h - pHBar->iHeight);
    pHBar->GetScreenRect(true, false);
    pHBar->Update();
  } else {
    pHBar->SetHidden(true);
  }

  // Columns side by side; the held one follows the pointer instead, but
  // keeps its room.
  const float scrolled = bHBarNeeded ? pHBar->GetPosition() : 0.0f;
  // x runs in unscrolled coordinates and the scroll offset comes off only when placing. Widths
  // 100, 150 and 200 scrolled by 120 put the columns at -120, -20 and 130.
  float x = 0;
  for (int i = 0; i < count; ++i) {
    RGUIControl* column = GetChild(i);
    if (column == nullptr) break;
    const float width = ColumnWidth(column);
    // The held column is neither moved, sized nor updated here, and the same goes for its header.
    if (column != pHeld) {
      AnimateToIfNew(*column, x - scrolled, H);
      column->SetSize(width, h - H - hBarRoom);
      column->Update();
      if (RGUIControl* header = GetColumnHeader(column)) {
        header->parent = this;
        if (!bShowHeaders) {
          header->SetHidden(true);
        } else {
          header->SetVisible(true);
          AnimateToIfNew(*header, x - scrolled, 0);
          header->SetSize(width, H);
          header->Update();
        }
      }
    }
    x += width;
  }

  if (bShowHeaders) {
    pathHeaderLine.Clear(false);
    pathHeaderLine.AddLine({0, H}, {w, H});
    sprHeader.SetPosition(0, 0);
    sprHeader.SetSize(w, H);
  }
}

// The parts are drawn back to front, so the order of the calls decides what covers what. rect is
// narrowed to the view's own area for the parts and must be put back at the end, because the
// caller goes on using it.
void RGUIGridView::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  if (bShowBackground) sprBackground.Draw(rect, scale);
  if (bShowHeaders) sprHeader.Draw(rect, scale);
  RGUIControl* held = nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* column = GetChild(i);
    if (column == nullptr) continue;
    if (column == pHeld) {
      held = column;
      continue;
    }
    column->Draw(rect, scale);
    if (RGUIControl* header = ShownHeaderOf(column)) header->Draw(rect, scale);
  }
  // Over the others.
  if (held != nullptr) {
    held->Draw(rect, scale);
    if (RGUIControl* header = ShownHeaderOf(held)) header->Draw(rect, scale);
  }
  if (bShowHeaders) pathHeaderLine.Draw(rect, scale);
  if (pVBar && pVBar->IsShown()) pVBar->Draw(rect, scale);
  if (pHBar && pHBar->IsShown()) pHBar->Draw(rect, scale);
  if (bShowFrame) pathFrame.Draw(rect, scale);
  rect = incoming;
}
