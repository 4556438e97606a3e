#pragma once
// RGUIImageView (control type 15, element "ImageView"): one picture drawn
// into the control, scaled to fit and centred (or stretched). This is the
// part the bars use - an embedded asset picture with its colour, alpha,
// drawing and export, and the query whether a picture is shown; files
// loaded in the background, rotation, cropping and the node-content
// behaviour come with the map content.
//
// Main thread only. Layout is CPU work; drawing needs the GL context.
// Nothing fails: an unknown asset name leaves the view without a picture
// (ShowsImage answers false and nothing is drawn).
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/core/RImageShowQuery.h"

class RGUIImageView : public RGUIControl, public RImageShowQuery {
 public:
  static constexpr int kType = 15;

  explicit RGUIImageView(bool bUseDPI);
  ~RGUIImageView() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyImageView(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUIImageView& other);

  // "Group/Name" of an embedded picture; empty clears it.
  void SetResourceImage(const std::u16string& assetName);
  const std::u16string& GetImagePath() const { return sImagePath; }
  bool ShowsImage() const override;
  void SetStretchImage(bool stretch);

  // ---- Overrides ----
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void SetCurrentResource(const std::u16string& name) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetIconAlpha(int alpha) override;
  uint8_t GetIconAlpha() const override;
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override;

 protected:
  RRectF OwnRect(const RRectF& rect, float scale) const;

  std::u16string sImagePath;
  RSprite sprImage;
  bool bStretchImage = false;
};
