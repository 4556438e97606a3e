#pragma once
// RGUISpreadSheet (control type 92, element "SpreadSheet"): a table of
// editable text cells under a title and a description, with column headers
// along the top and row headers down the left. It is the table content of
// map nodes and the read-only row list of the page-size dialog.
//
// The sheet is a panel of five RGUIPanelSS parts, in child order: the
// header (title and description), the spacer (the corner above the row
// headers), the column headers, the row headers and the body cells, then
// the two round add buttons, attached so that they never scroll. The body
// cell of row r and column c is child c + r x (columns) of the cell panel;
// loading and copying keep exactly rows x columns cells there (missing
// cells are made empty, extra ones dropped), so the layout never reads
// past the end. Every header, cell, title and description is an
// RGUIEditTextMultiline that reports to the sheet with the ids of its kind
// (column headers 205-213, row headers 305-313, body cells 405-413).
//
// Outside edit mode everything is read-only and clicks select a cell, a
// row or a column (selection type 1, 2 or 3) and post the owner's id to
// its receiver; in edit mode cells are edited and rows and columns added.
// No operation removes a row or a column. Index arguments outside the
// table do nothing; commands that arrive while the sheet loads or lays
// itself out answer false. Main thread only.
//
// Sources by concern:
//   RGUISpreadSheet.cpp        construction, rows and columns, queries,
//                              setters, edit mode, selection, commands,
//                              tick, skin, the selection frame's drawing
//   RGUISpreadSheetLayout.cpp  Update (layout), FitToContent, drawing,
//                              SVG and PDF
//   RGUISpreadSheetXml.cpp     SaveXml, LoadXml, CopyProperties
#include <cstdint>
#include <string>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RRenderCallback.h"

class RGUIButton;
class RGUIEditTextMultiline;

class RGUISpreadSheet : public RGUIPanel, public RRenderCallback {
 public:
  static constexpr int kType = 92;
  // The control type of new cells (RGUIEditTextMultiline).
  static constexpr int kTextCellType = 42;
  // The cell panel's render callback id: the selection frame.
  static constexpr int kFrameCallbackId = 1000;
  static constexpr int kAddRowId = 501;
  static constexpr int kAddColumnId = 601;
  static constexpr int kTitleSizeId = 109;
  static constexpr int kDescriptionSizeId = 110;
  // Offsets of a cell kind's ids from its base (200 column headers, 300
  // row headers, 400 body cells).
  static constexpr int kPressOffset = 5;
  static constexpr int kClickOffset = 6;
  static constexpr int kActivatedOffset = 9;
  static constexpr int kDeactivatedOffset = 10;
  static constexpr int kTextOffset = 11;
  static constexpr int kSelectionOffset = 12;
  static constexpr int kSizeOffset = 13;
  static constexpr int kColumnHeaderBase = 200;
  static constexpr int kRowHeaderBase = 300;
  static constexpr int kBodyCellBase = 400;

  // Selection types.
  static constexpr int kSelectNone = 0;
  static constexpr int kSelectCell = 1;
  static constexpr int kSelectRow = 2;
  static constexpr int kSelectColumn = 3;

  explicit RGUISpreadSheet(bool bUseDPI);
  ~RGUISpreadSheet() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopySpreadSheet(RGUIControl& target, const RGUIControl& source);

  // Builds the parts; the sheet starts without rows and columns.
  void BuildParts(bool bUseDPI);

  // ---- Rows and columns ----
  // The title box's text; the table is laid out again.
  void SetTitleText(const std::u16string& text);
  void AddColumn(const std::u16string& title);
  void AddRow(const std::u16string& title);
  // Appends a column: its header, then one new cell of cellType per row,
  // each put where row-major order wants it.
  void InsertColumn(const std::u16string& title, int cellType);
  // Appends a row: its header and one new cell of cellType per column.
  void InsertRow(const std::u16string& title, int cellType);

  // ---- Queries ----
  int GetRowCount() const;
  int GetColumnCount() const;
  // Null outside the table.
  RGUIControl* GetCell(int row, int column) const;
  RGUIControl* GetRowHeaderCell(int row) const;
  RGUIControl* GetColumnHeaderCell(int column) const;
  // The column and row of a header or body cell (-1 on a header's other
  // axis); false when the control is none of the sheet's cells.
  bool GetCellPosition(const RGUIControl* control, int& column, int& row) const;
  // The first row header's text height, or a new text box's.
  float GetTextHeight() const override;
  float GetLineWidth() const;

  // ---- Setters for owners ----
  void SetBodyTextHeight(float h);
  void SetRowHeaderTextHeight(float h);
  void SetRowHeaderWidth(float w);
  // The header's minimum and that of every text cell of the column (row)
  // except the given one; nothing outside the table.
  void SetColumnMinWidth(int column, float width, RGUIControl* except);
  void SetRowMinHeight(int row, float height, RGUIControl* except);
  void SetCellsGrowWithText(bool grow);
  bool GetCellsGrowWithText() const { return bCellsGrowWithText; }

  // ---- Edit mode and selection ----
  void SetEditMode(bool on);
  bool GetEditMode() const { return bEditMode; }
  // Live editing (true) or passive display, as a map's content item asks:
  // the sheet's edit mode.
  void SetInteractive(bool on) { SetEditMode(on); }
  void SetSelectionType(int type);
  int GetSelectionType() const { return SelectionType; }
  void SelectColumn(int column);
  void SelectRow(int row);
  void ClearSelection();
  int GetSelectedColumn() const { return iSelectedColumn; }
  int GetSelectedRow() const { return iSelectedRow; }
  // Places the frame around the selection, or hides it.
  void UpdateSelectionFrame();
  const RGUIShape& GetSelectionFrame() const { return selectionFrame; }

  // ---- Parts ----
  RGUIPanelSS* GetHeaderPanel() const { return pHeaderPanel; }
  RGUIPanelSS* GetSpacerPanel() const { return pSpacerPanel; }
  RGUIPanelSS* GetColumnPanel() const { return pColumnPanel; }
  RGUIPanelSS* GetRowPanel() const { return pRowPanel; }
  RGUIPanelSS* GetCellPanel() const { return pCellPanel; }
  RGUIEditTextMultiline* GetTitle() const { return pTitle; }
  RGUIEditTextMultiline* GetDescription() const { return pDescription; }
  RGUIButton* GetAddRowButton() const { return pAddRowButton; }
  RGUIButton* GetAddColumnButton() const { return pAddColumnButton; }
  // The header's height as the last layout placed it.
  float GetHeaderHeight() const { return fHeaderHeight; }

  // ---- Copies and XML (RGUISpreadSheetXml.cpp) ----
  void CopyProperties(const RGUISpreadSheet& other);
  void CopyFrom(const RGUIControl* other) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;

  // ---- Layout and output (RGUISpreadSheetLayout.cpp) ----
  void Update() override;
  void Layout();
  void FitToContent() override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;

  // ---- Other overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void OnLayoutInvalidated() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  void SetAllowScroll(bool allow) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void OnRender(int id, const RRectF& rect, float scale) override;
  void OnRenderSvg(int id, const RRectF& rect, float scale, RXMLTag* tag) override;
  void OnRenderPdf(int id, const RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                   RPdfDoc* doc, RPdfPage* page) override;

  // ---- Fields ----
  bool bCellsGrowWithText = true;
  bool bEditMode = false;
  bool bLayoutRunning = false;
  int32_t SelectionType = kSelectNone;
  int32_t iSelectedColumn = -1;
  int32_t iSelectedRow = -1;
  RGUIShape selectionFrame;
  bool bSelectionFrameChanged = false;
  RGUIPanelSS* pHeaderPanel = nullptr;
  RGUIEditTextMultiline* pTitle = nullptr;
  RGUIEditTextMultiline* pDescription = nullptr;
  RGUIPanelSS* pSpacerPanel = nullptr;
  RGUIPanelSS* pColumnPanel = nullptr;
  RGUIPanelSS* pRowPanel = nullptr;
  RGUIPanelSS* pCellPanel = nullptr;
  RGUIButton* pAddRowButton = nullptr;
  RGUIButton* pAddColumnButton = nullptr;
  bool bLoading = false;
  float fLastLayoutW = -1;
  float fLastLayoutH = -1;
  // Who hears of selections, with which ids (0: not posted).
  int32_t iRowSelectedId = 0;
  int32_t iColumnSelectedId = 0;
  int32_t iCellSelectedId = 0;
  RInput* pSelectionReceiver = nullptr;
  // The widest other cell of the edited cell's column and the tallest of
  // its row, kept while it is edited.
  float fEditColumnWidth = 0;
  float fEditRowHeight = 0;

 protected:
  // Design lengths, DPI-scaled when the sheet uses DPI.
  float ScaledX(float v) const;
  float ScaledY(float v) const;
  // A new text box of a kind (one of the id bases) set up as the table
  // wants it: colours, ids, limits, alignment, read-only outside edit mode.
  RGUIEditTextMultiline* NewTextCell(int base, const std::u16string& text);
  // A body cell of a control type: a text box set up as NewTextCell makes
  // it for type 42 or a type the factory does not make.
  RGUIControl* NewBodyCell(int cellType);
  // The ids of a kind and, when cells grow, the size limits, on a text
  // box made elsewhere (loaded or cloned); other controls are left alone.
  void AdoptCell(RGUIControl* control, int base);
  // The cell panel holds exactly rows x columns cells: empty body cells
  // are appended or extra ones dropped.
  void NormaliseCells();
  // The most empty body cells a loaded or copied sheet is given.
  static constexpr int64_t kMaxPaddedCells = 10000;
  // Read-only for every text part unless in edit mode.
  void ApplyReadOnly();
  // Shows the add buttons only while visible and in edit mode.
  void ShowAddButtons();
  // A shown snapshot is dropped and asked for again.
  void Renew();
  // The header's height; with place, the title and description are placed
  // and shown as the layout wants them.
  float MeasureHeader(bool place);
  // Width and height of columns and rows as their headers give them.
  float ColumnWidth(int column) const;
  float RowHeight(int row) const;
  bool IsNodeContent() const;

  bool bLayoutPending = true;
  float fHeaderHeight = 0;
};
