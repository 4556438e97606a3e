#pragma once
// RGUIView (control type 0, element "View"): the plain container, a
// rounded background shape behind its children. It stores nothing in XML
// beyond the common control keys. Main thread only; nothing fails.
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"

class RGUIView : public RGUIControl {
 public:
  static constexpr int kType = 0;
  explicit RGUIView(bool bUseDPI);
  ~RGUIView() override;

  static RGUIControl* Create(bool bUseDPI);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetAlpha(int alpha) override;
  void SetColor(const RColorRGBA& colour) override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void SetFade(bool fade) override;

  RGUIShape backShape;

 protected:
  RRectF OwnRect(const RRectF& rect, float scale) const;
  float fShapeWidth = 0;
  float fShapeHeight = 0;
};
