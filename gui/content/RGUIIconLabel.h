#pragma once
// RGUIIconLabel: the base of the node contents that show an icon beside
// one label (an RGUITextWithIcon child, the control's only child): the
// hyperlink and the alarm. It lays the two out, draws them, forwards the
// text operations to the label, and treats a release over the control as
// its own (OnReleaseOver), leaving the click to the owner. Main thread
// only; a null text is refused with false.
#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"

class RGUITextWithIcon;

class RGUIIconLabel : public RGUIControl {
 public:
  RGUIIconLabel(int type, bool bUseDPI);
  ~RGUIIconLabel() override;

  // The label control itself (the hyperlink's GetLabel answers its text).
  RGUITextWithIcon* GetLabelControl() const { return pLabel; }
  const RSprite& GetIconSprite() const { return sprIcon; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  bool IsShown() const override;
  // Content width by margins plus the label's text height.
  void FitToContent() override;
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  bool HasText() const override;
  float GetItemTopAt(float x, float y) override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetFont(const char16_t* name) override;
  const char16_t* GetFontName() const override;
  void SetBold(bool value) override;
  bool GetBold() const override;
  void SetItalic(bool value) override;
  bool GetItalic() const override;
  void SetUnderline(bool value) override;
  bool GetUnderline() const override;
  void SetStrikeOut(bool value) override;
  bool GetStrikeOut() const override;
  float GetContentWidth() const override;

 protected:
  // Whether input is taken at all.
  virtual bool TakesInput() const { return bVisible; }
  // A release over the control, after a press that was not outside it.
  virtual void OnReleaseOver() {}

  RSprite sprIcon;
  RGUITextWithIcon* pLabel = nullptr;  // the only child
};
