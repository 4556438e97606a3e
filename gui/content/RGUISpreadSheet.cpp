// The spreadsheet: construction, rows and columns, queries, setters, edit
// mode, selection, commands, the frame tick, skin and the selection frame.
#include "gui/content/RGUISpreadSheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

// The grid has no lines of its own: this colour fills the panels behind the cells and shows
// through the gaps.
constexpr RColorRGBA kGridColour{53, 69, 91, 255};
constexpr RColorRGBA kSpacerColour{68, 88, 116, 255};
constexpr RColorRGBA kColumnHeaderColour{68, 88, 116, 255};
constexpr RColorRGBA kRowHeaderColour{101, 132, 177, 255};
constexpr RColorRGBA kBodyColour{240, 240, 240, 255};
constexpr RColorRGBA kHeaderText{255, 255, 255, 255};
constexpr RColorRGBA kBodyText{0, 0, 0, 255};
constexpr RColorRGBA kFrameColour{150, 255, 255, 255};
constexpr uint8_t kFrameFillAlpha = 100;
constexpr int kTextBoxType = 42;

// Sizes before DPI scaling; they go through ScaledX or ScaledY where a control is sized.
constexpr float kCellWidth = 70;
constexpr float kCellHeight = 40;
constexpr float kRowHeaderWidth = 90;
constexpr float kColumnPanelHeight = 40;
constexpr float kButtonSize = 35;
constexpr float kLimit = 10000;
constexpr float kFrameWidth = 4;
constexpr float kTitleTextHeight = 30;
constexpr float kDescriptionTextHeight = 18;

// The type number is checked before the cast, so a text control with another type number also
// gives null. Callers use null to skip cells that are not text.
RGUIEditTextMultiline* AsText(RGUIControl* control) {
  if (!control || control->ctControlType != RGUISpreadSheet::kTextCellType) return nullptr;
  return dynamic_cast<RGUIEditTextMultiline*>(control);
}

// Cells and parts are flat colour: the grid shows between them.
constexpr char16_t kFlatResource[] = u"GUI/Misc/WhitePixel";

// A first id of 0 makes a panel without a receiver. Otherwise the panel gets eight ids in a row,
// so 101 stands for 101 to 108, and OnCommand must know these ranges to leave them alone.
RGUIPanelSS* NewPart(RGUISpreadSheet* sheet, int firstId, bool bUseDPI) {
  RGUIPanelSS* panel =
      firstId ? new RGUIPanelSS(firstId, firstId + 1, firstId + 2, firstId + 3, firstId + 4,
                                firstId + 5, firstId + 6, firstId + 7, sheet, bUseDPI)
              : new RGUIPanelSS(bUseDPI);
  panel->SetCurrentResource(kFlatResource);
  panel->SetAllowScroll(false);
  return panel;
}

// A text box's content minimum follows a wanted box size; the box grows
// at once so that a layout reading it next sees the new size.
void RaiseMinWidth(RGUIEditTextMultiline* edit, float width) {
  // The minimum applies to the content, so both margins come off: a box of 100 with margins of 5
  // gets a minimum of 90. The box is widened if needed but not narrowed here.
  edit->SetMinWidth(std::max(0.0f, width - 2.0f * edit->fContentMarginX));
  if (edit->iWidth < width) edit->SetWidth(width);
  edit->Invalidate();
}

void RaiseMinHeight(RGUIEditTextMultiline* edit, float height) {
  // The vertical counterpart of RaiseMinWidth, with the same rule that the box only grows.
  edit->SetMinHeight(std::max(0.0f, height - 2.0f * edit->fContentMarginY));
  if (edit->iHeight < height) edit->SetHeight(height);
  edit->Invalidate();
}

}  // namespace

// ---- Construction ----

RGUISpreadSheet::RGUISpreadSheet(bool bUseDPIValue) : RGUIPanel(bUseDPIValue) {
  BuildParts(bUseDPIValue);
}

RGUISpreadSheet::~RGUISpreadSheet() = default;

RGUIControl* RGUISpreadSheet::Create(bool bUseDPI) { return new RGUISpreadSheet(bUseDPI); }

// Does nothing unless both controls are spreadsheets.
void RGUISpreadSheet::CopySpreadSheet(RGUIControl& target, const RGUIControl& source) {
  auto* to = dynamic_cast<RGUISpreadSheet*>(&target);
  const auto* from = dynamic_cast<const RGUISpreadSheet*>(&source);
  if (to && from) to->CopyProperties(*from);
}

float RGUISpreadSheet::ScaledX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUISpreadSheet::ScaledY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }
float RGUISpreadSheet::GetLineWidth() const { return ScaledX(2); }

// Builds the fixed tree of panels, title, description and add buttons. The panels' child lists are
// the table's only row and column counts, so most other methods rely on these pointers being set.
void RGUISpreadSheet::BuildParts(bool useDpi) {
  ctControlType = kType;
  // Set before the first ScaledX call, which reads it.
  bUseDPI = useDpi;
  bCellsGrowWithText = true;
  bEditMode = false;
  bLayoutRunning = false;
  SelectionType = kSelectNone;
  iSelectedColumn = iSelectedRow = -1;
  bSelectionFrameChanged = false;
  selectionFrame.SetTypeAndRadius(RGUIShape::kRect, 0);
  selectionFrame.SetBackColor(
      RColorRGBA{kFrameColour.r, kFrameColour.g, kFrameColour.b, kFrameFillAlpha});
  selectionFrame.SetFrameColor(kFrameColour);
  selectionFrame.fFrameThickness = ScaledX(kFrameWidth);
  selectionFrame.bDoShadow = false;
  // Hidden until UpdateSelectionFrame finds a valid selection to surround.
  selectionFrame.SetVisible(false);

  pHeaderPanel = NewPart(this, 101, useDpi);
  pTitle = new RGUIEditTextMultiline(useDpi);
  pTitle->SetText(u"Header Title");
  pTitle->SetBold(true);
  pTitle->SetTextHeight(kTitleTextHeight);
  pDescription = new RGUIEditTextMultiline(useDpi);
  pDescription->SetText(u"Description");
  pDescription->SetTextHeight(kDescriptionTextHeight);
  const struct {
    RGUIEditTextMultiline* edit;
    int32_t sizeId;
  } heads[] = {{pTitle, kTitleSizeId}, {pDescription, kDescriptionSizeId}};
  for (const auto& head : heads) {
    // Title and description report size changes to the sheet under their own ids, and OnCommand
    // answers with a new layout.
    head.edit->pReceiver = this;
    head.edit->SetCurrentResource(kFlatResource);
    head.edit->SetUseSnapshot(false);
    head.edit->SetSizeLimits(true, head.sizeId, ScaledX(kCellWidth), kLimit,
                             head.edit->GetTextHeight(), kLimit, kLimit, false);
    head.edit->SetTextColor(kHeaderText);
    head.edit->SetBackgroundColor(kGridColour);
    // Read-only matches the initial bEditMode of false; ApplyReadOnly changes both together later.
    head.edit->SetReadOnly(true);
    pHeaderPanel->AddChild(head.edit);
  }
  AddChild(pHeaderPanel);

  pSpacerPanel = NewPart(this, 0, useDpi);
  AddChild(pSpacerPanel);
  pColumnPanel = NewPart(this, 201, useDpi);
  pColumnPanel->SetHeight(ScaledY(kColumnPanelHeight));
  AddChild(pColumnPanel);
  pRowPanel = NewPart(this, 301, useDpi);
  pRowPanel->SetWidth(ScaledX(kRowHeaderWidth));
  AddChild(pRowPanel);
  pCellPanel = NewPart(this, 301, useDpi);
  // Has the cell panel call OnRender, which draws the selection frame over the cells.
  pCellPanel->SetRenderCallbacks(nullptr, 0, this, kFrameCallbackId);
  AddChild(pCellPanel);

  pAddRowButton = new RGUIButton(kAddRowId, this, nullptr, useDpi);
  pAddColumnButton = new RGUIButton(kAddColumnId, this, nullptr, useDpi);
  for (RGUIButton* button : {pAddRowButton, pAddColumnButton}) {
    const float size = ScaledX(kButtonSize);
    button->SetSize(size, size);
    button->SetCurrentResource(u"GUI/Buttons/Round");
    button->SetIcon(u"Icons/Simple/64x64/ThinPlus");
    // The buttons belong to edit mode, and ShowAddButtons is what brings them up.
    button->SetVisible(false);
    AddChild(button);
    button->ApplyParentRelationship(1);
  }

  SetCurrentResource(kFlatResource);
  SetBackgroundColor(kGridColour);
  pHeaderPanel->SetBackgroundColor(kGridColour);
  pSpacerPanel->SetBackgroundColor(kSpacerColour);
  pColumnPanel->SetBackgroundColor(kGridColour);
  pRowPanel->SetBackgroundColor(kGridColour);
  pCellPanel->SetBackgroundColor(kGridColour);
  // Names this class's version, which hands the setting to the cell panel, so that panel has to
  // exist by now.
  RGUISpreadSheet::SetAllowScroll(false);
  ApplySkin();
  InvalidateAll(false);
}

// ---- Text cells ----

RGUIEditTextMultiline* RGUISpreadSheet::NewTextCell(int base, const std::u16string& text) {
  auto* cell = new RGUIEditTextMultiline(bUseDPI);
  cell->SetCurrentResource(kFlatResource);
  cell->SetText(text.c_str());
  cell->SetAlignment(1);
  cell->SetUseSnapshot(false);
  // Comes before SetSize because the size limits set in here reset the size.
  AdoptCell(cell, base);
  const float w = ScaledX(base == kRowHeaderBase ? kRowHeaderWidth : kCellWidth);
  cell->SetSize(w, ScaledY(kCellHeight));
  cell->SetReadOnly(!bEditMode);
  return cell;
}

// The text type skips the factory, so text cells are wired to the sheet through AdoptCell. Cells
// from the factory get a height but no sheet ids here.
RGUIControl* RGUISpreadSheet::NewBodyCell(int cellType) {
  if (cellType != kTextCellType) {
    if (RGUIControl* cell = CreateControlByType(cellType, bUseDPI)) {
      cell->SetHeight(ScaledY(kCellHeight));
      return cell;
    }
  }
  // A type the factory does not make still gives the row its cell: the
  // table stays rows x columns.
  RGUIEditTextMultiline* text = NewTextCell(kBodyCellBase, u"");
  text->SetBackgroundColor(kBodyColour);
  text->SetTextColor(kBodyText);
  return text;
}

// Wires a text cell to the sheet: each event gets base plus a fixed offset, and OnCommand switches
// on the same sums. Other controls are left untouched.
void RGUISpreadSheet::AdoptCell(RGUIControl* control, int base) {
  RGUIEditTextMultiline* cell = AsText(control);
  if (!cell) return;
  cell->iPressedId = base + kPressOffset;
  cell->iClickedId = base + kClickOffset;
  cell->iActivatedId = base + kActivatedOffset;
  cell->iDeactivatedId = base + kDeactivatedOffset;
  cell->iTextChangedId = base + kTextOffset;
  cell->iSelectionChangedId = base + kSelectionOffset;
  cell->pReceiver = this;
  // With growing switched off the cell gets its ids but no size limits and no size command.
  if (!bCellsGrowWithText) return;
  // The limits reset the size: a cell made elsewhere keeps its own.
  const float w = cell->iWidth;
  const float h = cell->iHeight;
  const float minW = ScaledX(base == kRowHeaderBase ? kRowHeaderWidth : kCellWidth);
  cell->SetSizeLimits(true, base + kSizeOffset, minW, kLimit, ScaledY(kCellHeight), kLimit,
                      kLimit, false);
  // Restores the earlier size, raised to the minimum: a width of 50 against a minimum of 70
  // becomes 70. A cell without a size keeps what the limits gave it.
  if (w > 0 && h > 0) cell->SetSize(std::max(w, minW), std::max(h, ScaledY(kCellHeight)));
}

// ---- Rows and columns ----

void RGUISpreadSheet::SetTitleText(const std::u16string& text) {
  // The title is checked for being alive first, so a call after its removal does nothing.
  if (!IsControlAlive(pTitle, kTextBoxType)) return;
  pTitle->SetText(text.c_str());
  Invalidate();
}

void RGUISpreadSheet::AddColumn(const std::u16string& title) {
  InsertColumn(title, kTextCellType);
}

void RGUISpreadSheet::AddRow(const std::u16string& title) { InsertRow(title, kTextCellType); }

void RGUISpreadSheet::InsertColumn(const std::u16string& title, int cellType) {
  // Both counts are read before the header is added, because GetColumnCount counts the headers and
  // the index below needs the old value.
  const int columns = GetColumnCount();
  const int rows = GetRowCount();
  RGUIEditTextMultiline* header = NewTextCell(kColumnHeaderBase, title);
  // The last header is fetched before the new one is added, so the new one takes over its colours;
  // the first header gets the defaults.
  RGUIControl* last = pColumnPanel->GetLastChild();
  header->SetBackgroundColor(last ? last->GetBackgroundColor() : kColumnHeaderColour);
  header->SetTextColor(last ? last->GetTextColor() : kHeaderText);
  pColumnPanel->AddChild(header);
  // Goes upward because each insertion shifts the cells behind it. With 2 columns and 3 rows the
  // new cells land at 2, 5 and 8, the ends of the rows in the new three-column grid.
  for (int r = 0; r < rows; ++r) {
    RGUIControl* cell = NewBodyCell(cellType);
    // Row-major order: the new column's cell ends row r.
    pCellPanel->AddChild(cell, columns + r * (columns + 1));
  }
  InvalidateAll(false);
  Renew();
}

// A new row lies at the end of the row-major order, so its cells are appended and no existing
// index moves.
void RGUISpreadSheet::InsertRow(const std::u16string& title, int cellType) {
  const int columns = GetColumnCount();
  RGUIEditTextMultiline* header = NewTextCell(kRowHeaderBase, title);
  RGUIControl* last = pRowPanel->GetLastChild();
  header->SetBackgroundColor(last ? last->GetBackgroundColor() : kRowHeaderColour);
  header->SetTextColor(last ? last->GetTextColor() : kHeaderText);
  // Takes the panel's present width, which SetRowHeaderWidth may have changed from the default.
  header->SetWidth(pRowPanel->iWidth);
  pRowPanel->AddChild(header);
  for (int c = 0; c < columns; ++c) {
    RGUIControl* cell = NewBodyCell(cellType);
    pCellPanel->AddChild(cell);
  }
  InvalidateAll(false);
  Renew();
}

// Makes the number of body cells equal rows times columns, which GetCell and GetCellPosition take
// for granted when they compute indexes.
void RGUISpreadSheet::NormaliseCells() {
  // A file names its rows apart from its cells: a few thousand header
  // elements without cells would be padded into millions of cells. The
  // padding is bounded; rows past the bound, whose cells the file does not
  // hold, are dropped.
  const int64_t columns = GetColumnCount();
  // 64-bit values, because the product of rows and columns from a file could overflow an int.
  const int64_t stored = pCellPanel->GetChildCount();
  if (columns > 0 && GetRowCount() * columns - stored > kMaxPaddedCells) {
    // Rounds down, so the padding stays within the bound. With 10 columns, 50 stored cells and a
    // bound of 100, (50 + 100) / 10 keeps 15 rows, which need exactly 100 new cells.
    const int64_t keep = (stored + kMaxPaddedCells) / columns;
    // The rows are gathered first and removed together, since removing them one at a time would
    // shift the indexes still to be read.
    std::vector<RGUIControl*> rows;
    for (int64_t i = keep; i < GetRowCount(); ++i) {
      rows.push_back(pRowPanel->GetChild(static_cast<int>(i)));
    }
    pRowPanel->RemoveChildren(rows);
    for (RGUIControl* row : rows) row->DeleteLater();
  }
  // Counted again because rows may just have been dropped. Without columns the target is 0 and the
  // stored cells are all surplus.
  const int64_t want = GetRowCount() * columns;
  std::vector<RGUIControl*> extra;
  for (int64_t i = want; i < pCellPanel->GetChildCount(); ++i) {
    extra.push_back(pCellPanel->GetChild(static_cast<int>(i)));
  }
  pCellPanel->RemoveChildren(extra);
  // Deleted after they have left the panel, so it holds no pointer to a cell waiting for deletion.
  for (RGUIControl* cell : extra) cell->DeleteLater();
  while (pCellPanel->GetChildCount() < want) pCellPanel->AddChild(NewBodyCell(kTextCellType));
}

// ---- Queries ----

int RGUISpreadSheet::GetRowCount() const { return pRowPanel ? pRowPanel->GetChildCount() : 0; }

// The column headers are the count; there is no separate number to keep in step.
int RGUISpreadSheet::GetColumnCount() const {
  return pColumnPanel ? pColumnPanel->GetChildCount() : 0;
}

RGUIControl* RGUISpreadSheet::GetCell(int row, int column) const {
  const int columns = GetColumnCount();
  // The column must be checked on its own: with 3 columns, row 0 and column 3 would otherwise
  // return the first cell of row 1.
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= columns) return nullptr;
  return pCellPanel->GetChild(column + row * columns);
}

// Only negative rows are stopped here; an index past the end goes on to GetChild, and callers test
// the result for null.
RGUIControl* RGUISpreadSheet::GetRowHeaderCell(int row) const {
  return row < 0 ? nullptr : pRowPanel->GetChild(row);
}

RGUIControl* RGUISpreadSheet::GetColumnHeaderCell(int column) const {
  return column < 0 ? nullptr : pColumnPanel->GetChild(column);
}

// The reverse of GetCell. A header sets only its own coordinate and leaves the other at -1, which
// is how callers tell headers from body cells. Just direct children of the three panels are found;
// a control nested inside a cell gives false.
bool RGUISpreadSheet::GetCellPosition(const RGUIControl* control, int& column, int& row) const {
  column = row = -1;
  if (!control) return false;
  const RGUIControl* owner = control->GetParent();
  if (owner == pColumnPanel) {
    column = pColumnPanel->GetChildIndex(control);
    return column >= 0;
  }
  if (owner == pRowPanel) {
    row = pRowPanel->GetChildIndex(control);
    return row >= 0;
  }
  if (owner != pCellPanel) return false;
  const int columns = GetColumnCount();
  const int index = pCellPanel->GetChildIndex(control);
  // Also keeps the division below from running with no columns, and refuses cells beyond the grid.
  if (columns <= 0 || index < 0 || index >= columns * GetRowCount()) return false;
  // With 3 columns, index 7 is column 1 of row 2.
  column = index % columns;
  row = index / columns;
  return true;
}

float RGUISpreadSheet::GetTextHeight() const {
  if (RGUIControl* first = GetRowHeaderCell(0)) return first->GetTextHeight();
  // Without rows a temporary text box supplies the default height.
  RGUIEditTextMultiline probe(bUseDPI);
  return probe.GetTextHeight();
}

// The header stands for its column's width; a column that does not exist has width 0.
float RGUISpreadSheet::ColumnWidth(int column) const {
  RGUIControl* header = GetColumnHeaderCell(column);
  return header ? header->iWidth : 0;
}

float RGUISpreadSheet::RowHeight(int row) const {
  RGUIControl* header = GetRowHeaderCell(row);
  return header ? header->iHeight : 0;
}

// ---- Setters ----

void RGUISpreadSheet::SetBodyTextHeight(float h) {
  for (int i = 0; i < pCellPanel->GetChildCount(); ++i) pCellPanel->GetChild(i)->SetTextHeight(h);
  InvalidateAll(false);
}

void RGUISpreadSheet::SetRowHeaderTextHeight(float h) {
  for (int i = 0; i < pRowPanel->GetChildCount(); ++i) pRowPanel->GetChild(i)->SetTextHeight(h);
  InvalidateAll(false);
}

void RGUISpreadSheet::SetRowHeaderWidth(float w) {
  // The width is used as given, without DPI scaling, unlike the defaults in BuildParts.
  pRowPanel->SetWidth(w);
  for (int i = 0; i < pRowPanel->GetChildCount(); ++i) {
    RGUIControl* cell = pRowPanel->GetChild(i);
    // A cell that grows with its text would shrink back to its text at its
    // next layout, leaving the grid showing between it and the first column.
    if (RGUIEditTextMultiline* text = AsText(cell)) {
      text->SetMinWidth(std::max(0.0f, w - 2.0f * text->fContentMarginX));
    }
    cell->SetWidth(w);
  }
  InvalidateAll(false);
}

// Raises header and text cells of one column to a common minimum width, so they line up. The cell
// in except is skipped: while it is being edited it must stay free to shrink with its text.
void RGUISpreadSheet::SetColumnMinWidth(int column, float width, RGUIControl* except) {
  if (column < 0 || column >= GetColumnCount()) return;
  if (RGUIEditTextMultiline* header = AsText(GetColumnHeaderCell(column))) {
    RaiseMinWidth(header, width);
  }
  for (int r = 0; r < GetRowCount(); ++r) {
    RGUIControl* cell = GetCell(r, column);
    if (cell == except) continue;
    if (RGUIEditTextMultiline* text = AsText(cell)) RaiseMinWidth(text, width);
  }
}

// Does for a row what SetColumnMinWidth does for a column, including the exception for the edited
// cell.
void RGUISpreadSheet::SetRowMinHeight(int row, float height, RGUIControl* except) {
  if (row < 0 || row >= GetRowCount()) return;
  if (RGUIEditTextMultiline* header = AsText(GetRowHeaderCell(row))) {
    RaiseMinHeight(header, height);
  }
  for (int c = 0; c < GetColumnCount(); ++c) {
    RGUIControl* cell = GetCell(row, c);
    if (cell == except) continue;
    if (RGUIEditTextMultiline* text = AsText(cell)) RaiseMinHeight(text, height);
  }
}

// Switching off reaches the existing cells; switching on merely sets the flag, which AdoptCell
// reads for cells adopted afterwards.
void RGUISpreadSheet::SetCellsGrowWithText(bool grow) {
  bCellsGrowWithText = grow;
  if (grow) return;
  for (RGUIPanelSS* panel : {pColumnPanel, pRowPanel, pCellPanel}) {
    for (int i = 0; i < panel->GetChildCount(); ++i) {
      if (RGUIEditTextMultiline* text = AsText(panel->GetChild(i))) {
        text->SetGrowWithText(false, 0);
      }
    }
  }
  InvalidateAll(false);
}

// ---- Edit mode and selection ----

void RGUISpreadSheet::ApplyReadOnly() {
  pTitle->SetReadOnly(!bEditMode);
  pDescription->SetReadOnly(!bEditMode);
  for (RGUIPanelSS* panel : {pColumnPanel, pRowPanel, pCellPanel}) {
    for (int i = 0; i < panel->GetChildCount(); ++i) panel->GetChild(i)->SetReadOnly(!bEditMode);
  }
}

void RGUISpreadSheet::ShowAddButtons() {
  const bool show = bVisible && bEditMode;
  pAddRowButton->SetVisible(show);
  pAddColumnButton->SetVisible(show);
}

// Replaces the sheet's snapshot after a change, as the picture would otherwise show the old state.
// Without a snapshot on display nothing happens, so callers need not check.
void RGUISpreadSheet::Renew() {
  if (!IsSnapshotShown()) return;
  DropSnapshot();
  RequestSnapshot(2.0f, 0);
}

void RGUISpreadSheet::SetEditMode(bool on) {
  if (on == bEditMode) return;
  if (on) {
    // The live controls have to be on screen for editing, not a picture of them.
    DropSnapshot();
  } else {
    // Ends running text input while the sheet still counts as being in edit mode; the flag changes
    // below.
    DeactivateOtherControls(nullptr, true, true);
    QueueRemoveFromTopLayer(true);
    Renew();
  }
  // Set before the next two calls, which both read it.
  bEditMode = on;
  ShowAddButtons();
  ApplyReadOnly();
  InvalidateAll(false);
}

// Changes the kind of selection but keeps the stored row and column. The frame follows at the next
// Tick.
void RGUISpreadSheet::SetSelectionType(int type) {
  SelectionType = type;
  bSelectionFrameChanged = true;
}

// Clears the row, so a later change of type cannot combine it with this column. The index is not
// checked here; UpdateSelectionFrame hides the frame if it is out of range. No message is sent,
// that is left to OnCommand.
void RGUISpreadSheet::SelectColumn(int column) {
  SelectionType = kSelectColumn;
  iSelectedRow = -1;
  iSelectedColumn = column;
  bSelectionFrameChanged = true;
  Renew();
}

void RGUISpreadSheet::SelectRow(int row) {
  SelectionType = kSelectRow;
  iSelectedColumn = -1;
  iSelectedRow = row;
  bSelectionFrameChanged = true;
  Renew();
}

// The selection type stays, so the next click selects in the same way as before.
void RGUISpreadSheet::ClearSelection() {
  iSelectedColumn = iSelectedRow = -1;
  bSelectionFrameChanged = true;
  Renew();
}

// Computes the frame from the laid out cells, in the cell panel's coordinates, so it must run
// after the layout. Whatever is missing, be it a row, a column or a cell, leaves first or last
// null and hides the frame.
void RGUISpreadSheet::UpdateSelectionFrame() {
  const int rows = GetRowCount();
  const int columns = GetColumnCount();
  const bool rowOk = iSelectedRow >= 0 && iSelectedRow < rows;
  const bool columnOk = iSelectedColumn >= 0 && iSelectedColumn < columns;
  RGUIControl* first = nullptr;
  RGUIControl* last = nullptr;
  float top = 0, left = 0, bottom = 0, right = 0;
  if (bVisible && SelectionType == kSelectCell && rowOk && columnOk) {
    first = last = GetCell(iSelectedRow, iSelectedColumn);
    if (first) {
      left = first->iRelativeX;
      top = first->iRelativeY;
      right = left + first->iWidth;
      bottom = top + first->iHeight;
    }
  } else if (bVisible && SelectionType == kSelectColumn && columnOk && rows > 0) {
    first = GetCell(0, iSelectedColumn);
    last = GetCell(rows - 1, iSelectedColumn);
    if (first && last) {
      left = first->iRelativeX;
      right = left + first->iWidth;
      // Reaches up over the column header: with the first cell at y 0 and a header panel 40 high,
      // the frame starts at -40.
      top = first->iRelativeY - pColumnPanel->iHeight;
      bottom = last->iRelativeY + last->iHeight;
    }
  } else if (bVisible && SelectionType == kSelectRow && rowOk && columns > 0) {
    first = GetCell(iSelectedRow, 0);
    last = GetCell(iSelectedRow, columns - 1);
    if (first && last) {
      // Reaches left over the row header in the same way; OnRender widens the clip so that this
      // part shows.
      left = first->iRelativeX - pRowPanel->iWidth;
      right = last->iRelativeX + last->iWidth;
      top = first->iRelativeY;
      bottom = top + first->iHeight;
    }
  }
  if (!first || !last) {
    selectionFrame.SetVisible(false);
    return;
  }
  selectionFrame.fFrameThickness = ScaledX(kFrameWidth);
  selectionFrame.SetBounds(left, top, right - left, bottom - top);
  selectionFrame.SetVisible(true);
}

// ---- Commands ----

bool RGUISpreadSheet::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // Size messages that arise while loading or while a layout runs stop here, so they cannot start
  // another resize from inside it.
  if (bLoading || bLayoutRunning) return false;
  int column = -1;
  int row = -1;
  switch (id) {
    case kColumnHeaderBase + kClickOffset:
      // Header clicks select only outside edit mode and only if the selection type matches. The
      // click counts as handled either way.
      if (!bEditMode && SelectionType == kSelectColumn && GetCellPosition(sender, column, row)) {
        SelectColumn(column);
        if (pSelectionReceiver && iColumnSelectedId) {
          RInput::PostMessageFromInt(pSelectionReceiver, iColumnSelectedId, this, column);
        }
      }
      return true;
    case kRowHeaderBase + kClickOffset:
      if (!bEditMode && SelectionType == kSelectRow && GetCellPosition(sender, column, row)) {
        SelectRow(row);
        if (pSelectionReceiver && iRowSelectedId) {
          RInput::PostMessageFromInt(pSelectionReceiver, iRowSelectedId, this, row);
        }
      }
      return true;
    // A body click selects the cell, its column or its row, depending on the type. The message
    // carries both row and column in each case, and an id of 0 means that none is wanted.
    case kBodyCellBase + kClickOffset: {
      if (bEditMode || !GetCellPosition(sender, column, row) || row < 0 || column < 0) return true;
      int32_t postId = 0;
      if (SelectionType == kSelectCell) {
        Renew();
        iSelectedColumn = column;
        iSelectedRow = row;
        bSelectionFrameChanged = true;
        Renew();
        postId = iCellSelectedId;
      } else if (SelectionType == kSelectColumn) {
        SelectColumn(column);
        postId = iColumnSelectedId;
      } else if (SelectionType == kSelectRow) {
        SelectRow(row);
        postId = iRowSelectedId;
      }
      if (pSelectionReceiver && postId) {
        RInput::PostMessageFromIntInt(pSelectionReceiver, postId, this, row, column);
      }
      return true;
    }
    case kBodyCellBase + kActivatedOffset: {
      if (!GetCellPosition(sender, column, row) || row < 0 || column < 0) return true;
      // Remembers the width the rest of the column needs, without the edited cell: a header of 70
      // and other cells of 90 and 80 give 90. The column can then follow the edited cell down to
      // that width but not below it.
      fEditColumnWidth = ColumnWidth(column);
      for (int r = 0; r < GetRowCount(); ++r) {
        RGUIControl* other = GetCell(r, column);
        if (other && other != sender) fEditColumnWidth = std::max(fEditColumnWidth, other->iWidth);
      }
      // The same for the row's height.
      fEditRowHeight = RowHeight(row);
      for (int c = 0; c < GetColumnCount(); ++c) {
        RGUIControl* other = GetCell(row, c);
        if (other && other != sender) fEditRowHeight = std::max(fEditRowHeight, other->iHeight);
      }
      // While edited the cell may shrink to its text.
      if (RGUIEditTextMultiline* text = AsText(sender)) {
        text->SetMinWidth(std::max(0.0f, ScaledX(kCellWidth) - 2.0f * text->fContentMarginX));
        text->SetMinHeight(std::max(0.0f, ScaledY(kCellHeight) - 2.0f * text->fContentMarginY));
      }
      return true;
    }
    case kBodyCellBase + kDeactivatedOffset:
      if (GetCellPosition(sender, column, row) && row >= 0 && column >= 0) {
        // Editing is over, so no cell is excepted: the whole column takes the edited cell's width
        // or the remembered one, whichever is larger.
        SetColumnMinWidth(column, std::max(sender->iWidth, fEditColumnWidth), nullptr);
        Renew();
        SetRowMinHeight(row, std::max(sender->iHeight, fEditRowHeight), nullptr);
        Renew();
        InvalidateAll(false);
      }
      return true;
    case kBodyCellBase + kSizeOffset:
      // Only the active cell's size matters, since the remembered width and height belong to that
      // cell. It is excepted below so that its own minimum does not rise as it grows.
      if (sender && sender->bActivated && GetCellPosition(sender, column, row) && row >= 0 &&
          column >= 0) {
        SetColumnMinWidth(column, std::max(sender->iWidth, fEditColumnWidth), sender);
        Renew();
        SetRowMinHeight(row, std::max(sender->iHeight, fEditRowHeight), sender);
        Renew();
        InvalidateAll(false);
      }
      return true;
    // A taller title or description moves the panels below it, so the sheet is laid out again.
    case kTitleSizeId:
    case kDescriptionSizeId:
      InvalidateAll(false);
      return true;
    case kAddRowId:
      // Numbered by the count plus one, so the fifth row is called "Row 5" whatever the others are
      // named.
      InsertRow(u"Row " + RStringUtils::Int64ToString(GetRowCount() + 1), kTextCellType);
      return true;
    case kAddColumnId:
      InsertColumn(u"Column " + RStringUtils::Int64ToString(GetColumnCount() + 1), kTextCellType);
      return true;
    default:
      break;
  }
  // The parts' other ids end here instead of going to RGUIPanel: the eight of the header panel,
  // and offsets 1 to 12 of the columns, rows and cells that the switch did not take.
  const bool ignored = (id >= 101 && id <= 108) ||
                       (id >= kColumnHeaderBase + 1 && id <= kColumnHeaderBase + 12) ||
                       (id >= kRowHeaderBase + 1 && id <= kRowHeaderBase + 12) ||
                       (id >= kBodyCellBase + 1 && id <= kBodyCellBase + 12);
  if (ignored) return false;
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}

// ---- Input, tick, skin, visibility ----

bool RGUISpreadSheet::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  if (bLoading) return false;
  // 514 is the left button release, which may have changed something the snapshot shows.
  if (event && event->uMessage == 514) Renew();
  return RGUIPanel::HandleInput(rect, scale, event, fromParent);
}

void RGUISpreadSheet::OnLayoutInvalidated() {
  // Records the request before the base class handles it.
  bLayoutPending = true;
  RGUIPanel::OnLayoutInvalidated();
}

bool RGUISpreadSheet::Tick() {
  // As every control does at its tick: a sheet changed since its parent
  // last laid it out lays itself out.
  if (bNeedsLayout && bVisible) {
    // Cleared before Update, so a change made during the layout can ask for another one at the
    // next tick.
    bNeedsLayout = false;
    Update();
  }
  // Follows the layout because the frame is taken from the cells' new positions. Several selection
  // changes between two ticks cost one calculation.
  if (bSelectionFrameChanged) {
    bSelectionFrameChanged = false;
    UpdateSelectionFrame();
  }
  return RGUIPanel::Tick();
}

void RGUISpreadSheet::ApplySkin() {
  ApplySkinToChildren();
  for (RGUIButton* button : {pAddRowButton, pAddColumnButton}) {
    // Tolerates buttons that are not built yet.
    if (!button) continue;
    button->SetColor(SkinAccentLight());
    button->SetIconColor(SkinText());
  }
}

void RGUISpreadSheet::SetVisible(bool bShow) {
  RGUIPanel::SetVisible(bShow);
  // Runs after the base class and settles the parts with their own rule: add buttons need edit
  // mode, and an empty title or description shows only there, where it can be filled in.
  ShowAddButtons();
  pTitle->SetVisible(bEditMode || pTitle->HasText());
  pDescription->SetVisible(bEditMode || pDescription->HasText());
  Renew();
}

void RGUISpreadSheet::SetFade(bool fade) {
  RGUIPanel::SetFade(fade);
  // The frame is a member and not a child control, so its four paths have to be told separately.
  selectionFrame.pathFill.SetFade(fade);
  selectionFrame.pathShadow.SetFade(fade);
  selectionFrame.pathFrame.SetFade(fade);
  selectionFrame.pathGlow.SetFade(fade);
}

// Scrolling is passed to the cell panel alone; the sheet itself stays fixed, whatever the
// argument.
void RGUISpreadSheet::SetAllowScroll(bool allow) {
  if (pCellPanel) pCellPanel->SetAllowScroll(allow);
  SetAllowVerticalScroll(false);
  SetAllowHorizontalScroll(false);
}

// ---- The selection frame, drawn after the cells ----

void RGUISpreadSheet::OnRender(int id, const RRectF& rect, float scale) {
  if (id != kFrameCallbackId) return;
  // A row's frame reaches over the row headers, left of the cell panel.
  const RRectF saved = GetCurrentClipRect();
  RRectF clip = saved;
  // Widened to the left by the row headers' width, divided by scale to match the clip: 90 at scale
  // 1.5 gives 60.
  clip.left -= pRowPanel->iWidth / scale;
  SetClipRect(clip);
  selectionFrame.Draw(rect, scale);
  // Put back so that whatever is drawn next is not affected by the wider clip.
  SetClipRect(saved);
}

// The selection is a state of the screen and is left out of SVG output.
void RGUISpreadSheet::OnRenderSvg(int, const RRectF&, float, RXMLTag*) {}

// PDF output leaves out the selection frame as well.
void RGUISpreadSheet::OnRenderPdf(int, const RRectF&, float, RPdfImageCache*, RPdfDoc*,
                                  RPdfPage*) {}
