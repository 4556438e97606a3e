#pragma once
// RGUIPageFlipper (control type 89, element "PageFlipper"): shows one of
// several full-size pages (its children, in page order) and slides between
// them. The current page and every later page rest at the origin, every
// earlier page just off the left edge; making another page current slides
// the pages in between out or back in, one after another 200 ms apart (by
// the application clock). Input goes to the current page only; the owner
// may set a change id and a listener that hears of every change of the
// current page.
//
// Main thread only. Nothing fails: an index that is not a page is ignored,
// and a change id of 0 or a listener that is gone posts nothing.
#include <cstdint>

#include "gui/core/RGUIControl.h"

class RGUIPageFlipper : public RGUIControl {
 public:
  static constexpr int kType = 89;
  // The delay between the starts of two pages that slide in one change.
  static constexpr int64_t kSlideDelay = 200;

  explicit RGUIPageFlipper(bool bUseDPI);
  ~RGUIPageFlipper() override;

  static RGUIControl* Create(bool bUseDPI);

  void Init();
  void AddPage(RGUIControl* page);
  void SetCurrentPage(int index);
  int GetCurrentPageIndex() const { return iCurrentPage; }
  // Null when there is no current page.
  RGUIControl* GetCurrentPage() const;

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  bool IsPageFlipper() const override { return true; }

  // ---- What owners set ----
  int iChangeId = 0;
  RInput* pListener = nullptr;

 protected:
  // The current page's index, or the page count when there is none.
  int CurrentOrEnd() const;
  static bool IsAnimating(const RGUIControl* page);
  // Whether a page other than the current one takes part in ticks and
  // drawing this frame.
  bool PageTakesPart(int index) const;
  // Writes the move target only when it differs from the present target or
  // position.
  static bool SlideTo(RGUIControl* page, float x, float y);
  float ScaleX(float v) const;

  int iCurrentPage = -1;
  int iPreviousPage = -1;
  int iLastPageCount = 0;
  float fLastWidth = 0;
  float fLastHeight = 0;
};
