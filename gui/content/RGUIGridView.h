#pragma once
// RGUIGridView (control type 17, element "GridView"): columns side by
// side over a background, with a header bar in which each column shows its
// own header control, a line under the header bar, a frame around the grid
// and two scroll bars of its own (held by pointer, not children). Columns
// are the grid's children in index order; the grid reads the column record
// of RGUIGridColumn (width, header, kind, extra control). Another control
// among the children is placed at its own width, with no header.
//
// The grid scrolls horizontally over its columns and shows a vertical bar
// over the rows of column 0; one column shows no bars. A press on a column
// holds it; held longer than 149 ms of frame clock, a move drags it (alpha
// 200, drawn last, over the others) and moving past a neighbour's middle
// puts it at that neighbour's place. The release, or the next frame once
// the left button is no longer down (a release elsewhere), ends the drag.
// Bars shown only while scrolling hide 2000 ms after the last scroll.
//
// Sources by concern:
//   RGUIGridView.cpp        construction, options, colours, visibility
//   RGUIGridViewLayout.cpp  Update, the width queries, drawing
//   RGUIGridViewInput.cpp   input, column dragging, tick, bar commands
//
// Main thread only; construction and destruction join and leave the scroll
// handlers' set under its lock. Nothing fails.
#include <cstdint>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIScrollHandler.h"
#include "render/RSpritePath.h"

class RGUIGridColumn;
class RGUIScrollBarV;

class RGUIGridView : public RGUIControl, public RGUIScrollHandler {
 public:
  static constexpr int kType = 17;
  static constexpr int kVerticalBarId = -19850022;
  static constexpr int kHorizontalBarId = -19850023;

  explicit RGUIGridView(bool bUseDPI);
  ~RGUIGridView() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyGridView(RGUIControl& target, const RGUIControl& source);
  // The background sprite, the options and values, then the common control
  // properties; bars and header sprite are not copied.
  void CopyProperties(const RGUIGridView& other);

  // The column record of a child: null for a child of another class.
  static RGUIGridColumn* AsColumn(RGUIControl* child);
  // The column's header control (null for other children).
  RGUIControl* GetColumnHeader(RGUIControl* column) const;
  // The column held by the pointer (drawn last of the columns); null: none.
  RGUIControl* GetDraggedColumn() const { return pHeld; }

  // ---- Column dragging (a move event; the release) ----
  // Moves the held column with the pointer and reorders; false when no
  // column is held or the press is 149 ms old or less.
  bool DragColumn(const RInputEvent* event);
  // Back to alpha 255, not held; false when no column was held.
  bool EndColumnDrag();

  // ---- Queries ----
  bool IsVerticalScrollNeeded();
  bool IsHorizontalScrollNeeded();
  float GetTotalColumnWidth();
  float GetMinColumnWidth();
  float GetMaxColumnWidth();
  // Results of the last layout.
  bool GetVerticalBarNeeded() const { return bVBarNeeded; }
  bool GetHorizontalBarNeeded() const { return bHBarNeeded; }

  virtual void SetBackgroundImage(const std::u16string& group);
  virtual void SetShowBackground(bool show);
  virtual void SetShowFrame(bool show);
  void SetShowHeaders(bool show);
  void SetAllowScroll(bool vertical, bool horizontal);
  // Bars shown only while scrolling (hidden 2000 ms after the last scroll).
  void SetScrollBarsOnlyWhileScrolling(bool vertical, bool horizontal);
  bool GetShowHeaders() const { return bShowHeaders; }
  float GetHeaderHeight() const { return fHeaderHeight; }

  const RSprite& GetBackgroundSprite() const { return sprBackground; }
  const RSprite& GetHeaderSprite() const { return sprHeader; }
  const RSpritePath& GetFramePath() const { return pathFrame; }
  const RSpritePath& GetHeaderLine() const { return pathHeaderLine; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  bool OnPress(const RRectF&, float, float, float) override { return true; }
  bool OnClick(const RRectF&, float, float, float) override { return true; }
  bool OnRightPress(const RRectF&, float, float, float) override { return true; }
  bool OnRightClick(const RRectF&, float, float, float) override { return true; }
  bool OnDrag(const RRectF&, float, float, float) override { return true; }
  bool OnLongPress(const RRectF&, float, float, float) override { return true; }
  void BeginScrollDrag(float x, float y) override { BeginDrag(x, y); }
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& name) override;
  bool OnActivated(bool /*bInvalidate*/) override { return true; }
  bool OnDeactivated(bool /*bInvalidate*/) override { return true; }
  bool IsScrollable() const override;
  RGUIControl* GetHorizontalScrollBar() const override;
  RGUIControl* GetVerticalScrollBar() const override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundAlpha(int alpha) override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void StoreBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetStoredBackgroundColor() const override;

 protected:
  // The column's header, when headers are shown and it is alive.
  RGUIControl* ShownHeaderOf(RGUIControl* column) const;
  // The record's width, or the width of a child of another class.
  static float ColumnWidth(RGUIControl* child);
  // Shows the only-while-scrolling bars that are needed after a scroll.
  void NoteScroll();

  RGUIScrollBarV* pVBar = nullptr;  // not children; their parent is the grid
  RGUIScrollBarV* pHBar = nullptr;
  RSprite sprBackground;
  RSprite sprHeader;
  RSpritePath pathFrame;
  RSpritePath pathHeaderLine;
  bool bShowBackground = true;
  bool bShowFrame = true;
  bool bShowHeaders = true;
  float fHeaderHeight = 30;
  bool bAllowVertical = true;
  bool bAllowHorizontal = true;
  bool bVBarOnlyWhileScrolling = false;
  bool bHBarOnlyWhileScrolling = false;
  int64_t tLastScroll = 0;
  bool bVBarNeeded = false;
  bool bHBarNeeded = false;
  // Drag state: the held column, made translucent once it moved.
  bool bColumnTranslucent = false;
  int64_t tPress = 0;
  RPointF ptPress;
  RPointF ptDragStart;
  RGUIControl* pHeld = nullptr;
};
