#pragma once
// RGUITabBar (control type 75, element "TabBar"): a tool bar whose items are
// tabs, radio-style buttons of one length that fill the bar, in a row when
// the bar is wider than high and in a column otherwise, with a thin
// selection indicator that glides to the selected tab (until the bar is first
// drawn it is placed there at once). Tabs are added and
// selected with the tool bar's operations; a tab's command selects it and
// goes on to the item's target.
//
// Main thread only. Nothing fails: with no tabs the indicator shrinks to
// nothing.
#include <memory>

#include "gui/widgets/RGUIToolBar.h"

class RGUIView;

class RGUITabBar : public RGUIToolBar {
 public:
  static constexpr int kType = 75;

  explicit RGUITabBar(bool bUseDPI);
  ~RGUITabBar() override;

  // The control factory's routine for type 75: DPI scaling is on whatever
  // it is asked.
  static RGUIControl* Create(bool bUseDPI);

  RGUIView* GetIndicator() const { return pIndicator; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  bool IsTabBar() const override { return true; }

 protected:
  void BuildTabParts();
  // The panel's content rectangle with the scroll offset.
  RRectF ContentFrame(const RRectF& rect, float scale) const;
  void PlaceIndicator(bool column, float minimum);
  // Whether the screen is a large one (its diagonal at least 1000 units at
  // the horizontal DPI).
  static bool OnLargeScreen();

  RGUIView* pIndicator = nullptr;  // owned, not a child
  float fLastWidth = 0;
  float fLastHeight = 0;
  int iLastSelection = -1;
  // The indicator has been on screen: from then on it glides.
  bool bIndicatorDrawn = false;
};
