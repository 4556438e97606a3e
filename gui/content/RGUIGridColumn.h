#pragma once
// RGUIGridColumn: one column of a grid view, a list view (its rows are its
// children) that also carries the column record the grid reads: a kind, a
// width, the header control shown in the grid's header bar and an optional
// extra control (ticked by the grid for the kind kExtraKind while it is
// taller than 0).
//
// The column owns its header and its extra control; neither is a row. The
// grid lays the header out in its own frame, so the header's parent is the
// grid the column lies in; the extra control's parent is the column. A
// replaced header or extra control, and both at the column's end, are
// queued for deletion. The column keeps the list view's type (16): a
// factory copy is a plain list view. Main thread only; nothing fails.
#include "gui/content/RGUIListView.h"

class RGUIGridColumn : public RGUIListView {
 public:
  // The kind whose extra control the grid ticks.
  static constexpr int kExtraKind = 7;

  explicit RGUIGridColumn(bool bUseDPI);
  ~RGUIGridColumn() override;

  void SetColumnKind(int kind) { iColumnKind = kind; }
  int GetColumnKind() const { return iColumnKind; }
  // The grid lays the column out at this width (it asks for a new layout).
  void SetColumnWidth(float width);
  float GetColumnWidth() const { return fColumnWidth; }
  // Null takes the header away.
  void SetHeader(RGUIControl* header);
  RGUIControl* GetHeader() const { return pHeader; }
  void SetExtraControl(RGUIControl* control);
  RGUIControl* GetExtraControl() const { return pExtra; }

  // The alpha last set, kept across layouts. The list view answers its
  // first row's alpha (text rows keep none) and its layout rebuilds its
  // paths at their colours' alpha: a column dragged at 200 would show
  // opaque, and then never come back from 200.
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override { return uAlpha; }
  void Update() override;

 private:
  uint8_t uAlpha = 255;
  int iColumnKind = 0;
  float fColumnWidth = 100;
  RGUIControl* pHeader = nullptr;
  RGUIControl* pExtra = nullptr;
};
