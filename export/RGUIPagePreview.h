#pragma once
// RGUIPagePreview (control type 94, "PagePreview"): a zoomable grey sheet
// of page panels, always DPI-scaled. Each page is a white panel whose one
// child is its content panel, inset by the page margins; the PDF outline
// pagination fills the content panels. Pages are laid out 3, 4 or 5 to a
// row by their count and glide to their places; the sheet zooms out to
// show them while pages are added. A thin busy bar (not a child) runs
// along the top while its progress lies between 1 and 99. Main thread
// only; nothing fails.
#include <cstdint>

#include "gui/core/RGUIPanel.h"

class RGUIBusy;

class RGUIPagePreview : public RGUIPanel {
 public:
  static constexpr int kType = 94;

  explicit RGUIPagePreview(bool bUseDPI);
  ~RGUIPagePreview() override;
  static RGUIControl* Create(bool bUseDPI);

  void BuildParts();
  // A new page of width x height with margins (top, left, bottom, right);
  // its content panel.
  RGUIPanel* AddPage(float width, float height, const RRectF& margins);
  // The content panel of page index, or null.
  RGUIPanel* GetPageContent(int index) const;
  RGUIPanel* GetLastPageContent() const;
  // Every page queued for deletion.
  void ClearPages();
  // The pages (the scroll bars, also children, left out).
  int GetPageCount() const;
  RGUIControl* GetPage(int index) const;
  // The busy bar's progress (-1 at start).
  void SetProgress(int progress);
  RGUIBusy* GetBusyBar() const { return pBusy; }

  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  // Its busy bar and the zoom to fit need the tick.
  bool IsTickIdle() const override { return false; }
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;

 private:
  RGUIBusy* pBusy = nullptr;
  // Application clock of the last added page; 0 once a tick saw it.
  int64_t tLastPageAdded = 0;
};
