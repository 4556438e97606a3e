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
#include <cstdint>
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

  // ---- What the image cropper needs of the full view (gesture commands,
  // mirroring, rotation and the crop rectangle), in one block ----
  // The four command ids (0 = none) go to the receiver with the view as
  // sender: the press id on a press inside the view, the click id (or the
  // fallback when it is 0) on a click, the drag id on each drag step.
  RGUIImageView(int32_t fallbackClickId, int32_t pressId, int32_t clickId, int32_t dragId,
                RInput* receiver, bool bUseDPI);
  // An embedded picture shown mirrored (before it is rotated) and rotated
  // by 0, 90, 180 or 270 degrees.
  void SetResourceImage(const std::u16string& assetName, bool flipH, bool flipV, float rotation);
  // The image sprite's rotation and mirror flags; 0 and false until the
  // picture is ready.
  float GetRotation() const;
  bool IsFlippedH() const;
  bool IsFlippedV() const;
  // (top, left, bottom, right): the fractions of the unrotated, unmirrored
  // picture cut away on each side; (0, 0, 0, 0) shows it whole.
  const RRectF& GetCropping() const { return rCropping; }
  void SetCropping(const RRectF& crop);
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnDrag(const RRectF& rect, float scale, float x, float y) override;
  // A view with a drag id takes drags itself.
  bool IsScrollable() const override { return iDragId != 0; }
  RRectF rCropping;
  int32_t iFallbackClickId = 0;
  int32_t iPressId = 0;
  int32_t iClickId = 0;
  int32_t iDragId = 0;
  // ---- end of the cropper's block ----

 protected:
  RRectF OwnRect(const RRectF& rect, float scale) const;

  std::u16string sImagePath;
  RSprite sprImage;
  bool bStretchImage = false;
};
