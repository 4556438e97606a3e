#pragma once
// RGUIPaletteButton (control type 51, "PaletteButton"): a button that shows
// a palette as a row of colour swatches, one per colour, side by side over
// its width. With a margin above 0 the button's backdrop (a white pixel
// tinted with the button's colour) shows around and between the swatches.
// The palette selection dialog shows one per palette; the colour picker's
// palette editor uses two as its fill and frame strips.
//
// A swatch's fill is on unless its colour is the no-colour value
// (0, 0, 0, 0); its alpha is the colour's. The XML form adds one
// "ColorPalette" element holding a "Color" element (attribute "Color",
// r,g,b,a) per swatch; reading keeps only children named exactly "Color".
// A clone copies the button part only, never the swatches.
//
// Layout is CPU work in Update; drawing needs the GL context of the main
// thread, like every control. Nothing fails: an index out of range removes
// or swaps nothing.
#include <memory>
#include <vector>

#include "gui/core/RGUIButton.h"

class RSpritePath;

class RGUIPaletteButton : public RGUIButton {
 public:
  static constexpr int32_t kType = 51;

  explicit RGUIPaletteButton(bool bUseDPI);
  ~RGUIPaletteButton() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyPaletteButton(RGUIControl& target, const RGUIControl& source);
  // Registers type 51 with the control factory.
  static void Install();

  // The button part only; the type stays 51.
  void CopyProperties(const RGUIPaletteButton& other);

  void AddColor(const RColorRGBA& colour);
  void ClearColors();
  void RemoveColor(int index);
  void SwapColors(int a, int b);
  int GetColorCount() const { return static_cast<int>(vSwatches.size()); }
  // The swatch's colour; the no-colour value out of range.
  RColorRGBA GetColorAt(int index) const;
  const RSpritePath* GetSwatch(int index) const;

  // The inset of the swatches; the backdrop shows when it is above 0.
  void SetMargin(float margin);
  float GetMargin() const { return fMargin; }

  // ---- Overrides ----
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;

 private:
  template <typename Out>
  void Output(RRectF& rect, const Out& out);

  std::vector<std::unique_ptr<RSpritePath>> vSwatches;
  float fMargin = 0;
  float fLaidOutW = 0;
  float fLaidOutH = 0;
};
