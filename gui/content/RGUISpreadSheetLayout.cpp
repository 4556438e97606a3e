// The spreadsheet's layout, fitting, drawing and SVG and PDF output.
#include <algorithm>
#include <vector>

#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUIButton.h"
#include "render/RTextLayoutMeasure.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

// Derives the table's geometry from its content: headers give column widths and row heights, body
// cells are stretched to that grid, and the panels are arranged around it. Update runs Layout,
// which may first let FitToContent resize the sheet, then repositions everything only when a
// layout is pending or the size differs from the last one. MeasureHeader serves both, measuring
// for the fit and also placing for the layout. Drawing and export go to the base panel after a
// visibility check.
constexpr int kNodeContentChildType = 29;
// Empty title and description boxes in edit mode stand out from the
// header by this much.
constexpr float kEmptyShade = 0.3f;

}  // namespace

bool RGUISpreadSheet::IsNodeContent() const {
  return parent && parent->ctControlType == kNodeContentChildType;
}

float RGUISpreadSheet::MeasureHeader(bool place) {
  const float g = GetLineWidth();
  const bool titleHas = pTitle->HasText();
  const bool descriptionHas = pDescription->HasText();
  if (place) {
    for (RGUIEditTextMultiline* head : {pTitle, pDescription}) {
      head->SetMinHeight(head->GetTextHeight());
      // The box takes its text's size now, so that it is placed by it.
      head->Update();
    }
  }
  float height = 0;
  const float t = pTitle->GetTextHeight();
  if (bEditMode || (titleHas && descriptionHas)) {
    const float descriptionTop = t / 2 + pTitle->iHeight + g;
    height = descriptionTop + pDescription->iHeight + t / 2;
    if (place) {
      pTitle->SetPosition(t / 2, t / 2);
      pDescription->SetPosition(t / 2, descriptionTop);
    }
  } else if (titleHas || descriptionHas) {
    RGUIEditTextMultiline* only = titleHas ? pTitle : pDescription;
    const float h = only->GetTextHeight();
    height = h / 2 + only->iHeight + h / 2;
    if (place) only->SetPosition(h / 2, h / 2);
  }
  if (place) {
    const RColorRGBA header = pHeaderPanel->GetBackgroundColor();
    // Grey 200, 200, 200 sums to 600, so an empty box is darkened; grey 60 sums to 180 and it is
    // lightened.
    const bool light = int(header.r) + header.g + header.b > 384;
    const RColorRGBA empty = light ? header.Darken(kEmptyShade) : header.Lighten(kEmptyShade);
    for (RGUIEditTextMultiline* head : {pTitle, pDescription}) {
      const bool has = head->HasText();
      head->SetVisible(bEditMode || has);
      head->SetBackgroundColor(bEditMode && !has ? empty : header);
    }
  }
  return height;
}

void RGUISpreadSheet::Update() { Layout(); }

void RGUISpreadSheet::Layout() {
  // A hidden sheet returns with bLayoutPending untouched, so the pending work is done by the first
  // Update after it is shown.
  if (!bVisible) return;
  bLayoutRunning = true;
  // Must precede the reading of iWidth and iHeight: a size changed by the fit then differs from
  // the last layout and triggers the placing below.
  if (bCellsGrowWithText) FitToContent();
  const float w = iWidth;
  const float h = iHeight;
  if (bLayoutPending || w != fLastLayoutW || h != fLastLayoutH) {
    // Cleared before the placing, so a request set during it survives to the next Update.
    bLayoutPending = false;
    const float g = GetLineWidth();
    const float headerHeight = MeasureHeader(true);
    fHeaderHeight = headerHeight;
    const float rowWidth = pRowPanel->iWidth;
    const float columnHeight = pColumnPanel->iHeight;
    pHeaderPanel->SetPosition(0, 0);
    pHeaderPanel->SetSize(w, headerHeight);
    // The same x offset as the cell panel's, so one list of column positions aligns both headers
    // and cells.
    pColumnPanel->SetPosition(rowWidth + 2 * g, headerHeight);
    pColumnPanel->SetSize(w - rowWidth, columnHeight);
    pRowPanel->SetPosition(g, headerHeight + columnHeight);
    pRowPanel->SetSize(rowWidth, h - (headerHeight + columnHeight));
    pSpacerPanel->SetPosition(g, headerHeight + g);
    pSpacerPanel->SetSize(rowWidth, columnHeight - g);
    pCellPanel->SetPosition(rowWidth + 2 * g, headerHeight + columnHeight);
    pCellPanel->SetSize(w - rowWidth, h - headerHeight - columnHeight);

    pAddColumnButton->SetPosition(w - pAddColumnButton->iWidth / 2,
                                  headerHeight + g +
                                      (columnHeight - pAddColumnButton->iHeight) / 2);
    pAddRowButton->SetPosition(g + (rowWidth - pAddRowButton->iWidth) / 2,
                               h - pAddRowButton->iHeight / 2);
    ShowAddButtons();

    const int columns = GetColumnCount();
    const int rows = GetRowCount();
    std::vector<float> xs(columns), widths(columns), ys(rows), heights(rows);
    float x = 0;
    for (int c = 0; c < columns; ++c) {
      RGUIControl* header = pColumnPanel->GetChild(c);
      header->SetSize(header->iWidth, columnHeight);
      header->SetPosition(x, g);
      xs[c] = x;
      widths[c] = header->iWidth;
      x += header->iWidth + g;
    }
    float y = g;
    for (int r = 0; r < rows; ++r) {
      RGUIControl* header = pRowPanel->GetChild(r);
      header->SetSize(rowWidth, header->iHeight);
      header->SetPosition(0, y);
      ys[r] = y;
      heights[r] = header->iHeight;
      y += header->iHeight + g;
    }
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        RGUIControl* cell = GetCell(r, c);
        if (!cell) continue;
        cell->SetSize(widths[c], heights[r]);
        cell->SetPosition(xs[c], ys[r]);
      }
    }
    if (IsNodeContent()) parent->FitToContent();
    // Stores the size this pass used, not the current one, so a resize caused by the parent's fit
    // leads to another layout.
    fLastLayoutW = w;
    fLastLayoutH = h;
    // The frame follows the cells it surrounds.
    bSelectionFrameChanged = true;
  }
  RGUIPanel::Update();
  bLayoutRunning = false;
}

void RGUISpreadSheet::FitToContent() {
  const float g = GetLineWidth();
  float width = 2 * g + pRowPanel->iWidth;
  for (int c = 0; c < GetColumnCount(); ++c) width += ColumnWidth(c) + g;
  const float t = pTitle->GetTextHeight();
  const float titleWidth =
      pTitle->HasText() ? MeasureTextWidth(pTitle->GetText(), pTitle->GetTextFormat()) : 0;
  width = std::max(width, titleWidth + 2 * t);
  float height = g + MeasureHeader(false) + pColumnPanel->iHeight;
  for (int r = 0; r < GetRowCount(); ++r) height += RowHeight(r) + g;
  if (width != iWidth || height != iHeight) {
    SetSize(width, height);
    Renew();
  }
  // Tested apart from the sheet's own change, so a parent of another size is matched even when the
  // sheet kept its size.
  if (IsNodeContent() && (parent->iWidth != iWidth || parent->iHeight != iHeight)) {
    parent->SetRawTargetX(kNoTarget);
    parent->SetRawTargetY(kNoTarget);
    parent->SetSize(iWidth, iHeight);
  }
}

void RGUISpreadSheet::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The add buttons are attached: the panel draws them over its content.
  RGUIPanel::Draw(rect, scale);
}

void RGUISpreadSheet::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  RGUIPanel::ExportSvg(rect, scale, tag);
}

void RGUISpreadSheet::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  RGUIPanel::ExportPdf(rect, scale, pdfDocument, doc, page);
}
