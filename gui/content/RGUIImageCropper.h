#pragma once
// RGUIImageCropper (control type 69, element "ImageCropper"): the image
// viewer made a crop tool. It borrows an image view, shows its whole,
// uncropped picture and over it a crop frame that the user moves (by
// dragging it) and resizes (by the resizer's knobs), never smaller than
// 25 x 25 and never beyond the picture; everything outside the frame is
// darkened by four shades. The apply button sends the receiver the crop
// id with four floats (top, left, bottom, right), the fractions cut away
// in the picture's own unrotated, unmirrored frame, and the frame's
// rectangle in content units; the receiver sets them as the picture's crop
// and size. Closing otherwise (the close button, Escape) puts the picture
// back as it was opened, so that the map changes only on an apply.
//
// A crop read from elsewhere may be out of range: the cropper opens with
// each side within 0..0.99 and each pair of opposite sides summing below
// 0.99, so that the uncropped size stays finite.
//
// Main thread only. Nothing fails: gestures and commands whose picture,
// frame or resizer is no longer a live control do nothing (false).
#include <cstdint>

#include "gui/content/RGUIImageViewer.h"
#include "gui/core/RRenderCallback.h"

class RGUIImageView;
class RGUIResizer;

class RGUIImageCropper : public RGUIImageViewer, public RRenderCallback {
 public:
  static constexpr int kType = 69;
  static constexpr int32_t kApplyId = -901;
  static constexpr int32_t kResizeId = -902;
  static constexpr int32_t kResizeStartId = -903;
  static constexpr int32_t kResizeEndId = -904;
  static constexpr int32_t kZoomChangedId = -905;
  static constexpr int32_t kScrollChangedId = -906;
  static constexpr int32_t kFramePressId = -907;
  static constexpr int32_t kFrameClickId = -908;
  static constexpr int32_t kFrameDragId = -909;
  static constexpr int32_t kShadesCallbackId = 100;
  static constexpr float kMinimumFrame = 25;

  explicit RGUIImageCropper(bool bUseDPI);
  ~RGUIImageCropper() override;

  static RGUIControl* Create(bool bUseDPI);

  // After the viewer's parts: type 69, the shades, the apply button, the
  // resizer, the crop frame; queued for the top layer.
  void BuildParts();
  // Borrows the picture, shows it whole with the frame over its crop.
  void OpenForImage(RGUIImageView* source, int32_t cropId, int32_t cancelId, RInput* receiver);
  // The range the cropper opens with (see above).
  static RRectF ClampCrop(const RRectF& crop);

  RGUIImageView* GetFrame() const { return pFrame; }
  RGUIResizer* GetResizer() const { return pResizer; }
  RGUIButton* GetApplyButton() const { return pApplyButton; }
  RGUIImageView* GetSource() const { return pSource; }
  const RSprite& GetShade(int index) const { return sprShades[index]; }

  // ---- Overrides ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void ApplySkin() override;
  void OnRender(int id, const RRectF& rect, float scale) override;
  void OnRenderSvg(int, const RRectF&, float, RXMLTag*) override {}
  void OnRenderPdf(int, const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {}

 protected:
  void OnCancel() override;
  // The shades around the frame, in screen units.
  void LayoutShades();
  bool PartsAlive() const;
  void Apply();
  void MoveFrame();
  void KeepResizedFrameInside();
  // Puts the picture back as it was opened; nothing once it was applied.
  void RestoreSource();
  void EndCropping();

  RGUIButton* pApplyButton = nullptr;  // child, attached
  RGUIResizer* pResizer = nullptr;     // child, attached
  RGUIImageView* pFrame = nullptr;     // child
  RGUIImageView* pSource = nullptr;    // borrowed: the content
  int32_t iCropId = 0;
  RRectF rOpeningCrop;
  float fOpeningWidth = 0;
  float fOpeningHeight = 0;
  RPointF ptPress;
  RPointF ptFrameStart;
  // Above, below, left and right of the frame.
  RSprite sprShades[4];
};
