#pragma once
// RGUITitleToolBar (control type 22, element "TitleToolBar"): a bar with a
// picture, a title and a tool bar, over a background sprite. It keeps six
// colour settings of its own (RBarColorSettings) and hands them to its
// parts; applying the skin only stores the skin's colours, so the sprite
// keeps its tint until a colour is set. The picture is an image view made
// through the control factory (this folder does not see its class). The
// layout keeps a margin d of a tenth of the shorter side: in a row the
// picture, the title and the tool bar's items from the left, the items
// flush right; in a column the picture above the tool bar, no title.
//
// Main thread only. Nothing fails: without a registered image view the bar
// has no picture and draws the rest.
#include "gui/core/RGUIControl.h"
#include "gui/widgets/RBarColorSettings.h"

class RGUIStaticText;
class RGUIToolBar;

class RGUITitleToolBar : public RGUIControl {
 public:
  static constexpr int kType = 22;

  explicit RGUITitleToolBar(bool bUseDPI);
  ~RGUITitleToolBar() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyTitleToolBar(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUITitleToolBar& other);

  RGUIControl* GetImage() const { return pImage; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIToolBar* GetToolBar() const { return pToolBar; }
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
  bool HasText() const override;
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

 protected:
  bool ImageShown() const;
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  RSprite sprBackground;
  RGUIControl* pImage = nullptr;  // children
  RGUIStaticText* pTitle = nullptr;
  RGUIToolBar* pToolBar = nullptr;
  RBarColorSettings colors;
};
