#pragma once
// RGUINavigationToolBar (control type 23, element "NavigationToolBar"): a
// title and three tool bars over a background sprite, with a drop shadow
// when its owner gives it one. It keeps six colour settings of its own;
// applying the skin only stores the skin's colours, and (unlike the title
// bar) leaves the title and the tool bars as they were. Wider than high,
// the bars stand in a row (leading at the left margin, centre in the
// middle, trailing at the right) and the title takes the centre while the
// centre bar is empty; otherwise they stack in a column. Each part gets at
// most an equal share of the room.
//
// Main thread only. Nothing fails.
#include "gui/core/RGUIControl.h"
#include "gui/widgets/RBarColorSettings.h"

class RGUIStaticText;
class RGUIToolBar;

class RGUINavigationToolBar : public RGUIControl {
 public:
  static constexpr int kType = 23;

  explicit RGUINavigationToolBar(bool bUseDPI);
  ~RGUINavigationToolBar() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyNavigationToolBar(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUINavigationToolBar& other);

  // The title, the three tool bars without background and with the
  // buttons' own skin, the white background and margins of 8.
  void Init();

  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIToolBar* GetToolBar(int index) const;
  const RSprite& GetBackgroundSprite() const { return sprBackground; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  bool IsShown() const override;
  void Update() override;
  // The background sprite, then the parts.
  void SetFade(bool fade) override;
  void ApplySkin() override;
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
  void SetContentAlignH(int align) override;
  void SetContentAlignV(int align) override;

 protected:
  static void SetBarOrientation(RGUIToolBar* bar, int orientation);
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  RSprite sprBackground;
  RGUIToolBar* pToolBars[3] = {nullptr, nullptr, nullptr};  // children
  RGUIStaticText* pTitle = nullptr;
  RBarColorSettings colors;
};
