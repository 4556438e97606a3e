#pragma once
// RGUICornerToolBar (control type 24, element "CornerToolBar"): a
// horizontal and an upright tool bar meeting in a corner of the screen.
// It takes input only while expanded ("fit", its shown state: the bars
// sized to their items and the whole to the bars); it keeps six colour
// settings of its own and passes them to both bars. Its owner fills the
// arms with items (each arm keeps the order they were added in), opens it
// (the arms grow from nothing to their items) and empties it again. Its owner sets the corner (0 top-left, 1
// top-right, 2 bottom-left, 3 bottom-right), the fit flag and the corner
// size c, the thickness of both bars; the layout places the bars so that
// the one with the longer items covers the corner square, and draws it on
// top.
//
// Main thread only. Nothing fails.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/widgets/RBarColorSettings.h"

class RGUIButton;
class RGUIToolBar;

class RGUICornerToolBar : public RGUIControl {
 public:
  static constexpr int kType = 24;

  explicit RGUICornerToolBar(bool bUseDPI);
  ~RGUICornerToolBar() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyCornerToolBar(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUICornerToolBar& other);

  RGUIToolBar* GetHorizontalBar() const { return pBarH; }
  RGUIToolBar* GetVerticalBar() const { return pBarV; }
  void SetExpanded(bool expanded) { bExpanded = expanded; }
  bool IsExpanded() const { return bExpanded; }
  // With it set the upright bar is drawn first.
  void SetVerticalFirst(bool first) { bVerticalFirst = first; }
  float GetCornerSize() const { return fCornerSize; }
  void SetCornerSize(float size);
  void SetCorner(int corner);
  // The text of the horizontal bar's item; an index past its items or the
  // text it has already changes nothing.
  void SetItemText(int index, const std::u16string& text);
  // Appends an item to the horizontal or the vertical arm; the new button.
  RGUIButton* AddHorizontalItem(const std::u16string& icon, const std::u16string& label,
                                int command, RInput* receiver, bool enabled, bool visible);
  RGUIButton* AddVerticalItem(const std::u16string& icon, const std::u16string& label,
                              int command, RInput* receiver, bool enabled, bool visible);
  // Shown and newly opened: the horizontal arm's width and the vertical
  // arm's height start at 0, from where the next layout opens them.
  void Open();
  // Both arms lose every item (their buttons are queued for deletion).
  void ClearItems();
  // RGUIToolBar::SetItemEnabled on the horizontal arm.
  void SetHorizontalItemEnabled(int index, bool enabled);
  int GetCorner() const { return iCorner; }
  // Whether the horizontal bar's items were the longer ones at the last
  // fitting layout.
  bool HorizontalWins() const { return bVerticalFirst; }

  // The bars' measured item lengths (width, height), c added to the
  // smaller one (to the width when equal), or subtracted from the larger
  // one (from the height when equal).
  RPointF GetExtentWithCorner();
  RPointF GetExtentWithoutCorner();

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  bool IsShown() const override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  bool IsCornerToolBar() const override { return true; }
  void ApplySkin() override;
  void SetTextColor(const RColorRGBA& colour) override;
  void SetTextHeight(float height) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override { return colors.alpha; }
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override { return colors.colour; }
  void SetBackgroundAlpha(int alpha) override;
  uint8_t GetBackgroundAlpha() const override { return colors.backgroundAlpha; }
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override { return colors.backgroundColour; }
  void StoreBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetStoredBackgroundColor() const override { return colors.backgroundColour; }
  void SetIconAlpha(int alpha) override;
  uint8_t GetIconAlpha() const override { return colors.iconAlpha; }
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override { return colors.iconColour; }

 protected:
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  RGUIToolBar* pBarH = nullptr;  // children
  RGUIToolBar* pBarV = nullptr;
  int32_t iLayoutValue = 0;
  bool bExpanded = false;
  bool bLastExpanded = false;
  bool bVerticalFirst = false;
  RBarColorSettings colors;
  float fCornerSize = 0;
  int iCorner = 0;
};
