#pragma once
// RGUIResizer (control type 30, element "Resizer"): eight drag knobs and a
// dashed frame around another control (its target), with a plate that
// shows the target's width and height. Dragging a knob resizes the target
// within its minimum and maximum sizes, optionally keeping the aspect ratio
// or the centre; the start, each step and the end of a drag are sent at
// once to the command receiver. The owner keeps one resizer as a child and
// attaches it to each target in turn; the target is not owned.
//
// Main thread only. Nothing fails: a target that is no longer alive
// detaches the resizer at its next layout or input.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

class RGUIResizer : public RGUIControl {
 public:
  // Knob indices: the corners are 0, 2, 5 and 7.
  enum : int {
    kTopLeft = 0,
    kTop = 1,
    kTopRight = 2,
    kLeft = 3,
    kRight = 4,
    kBottomLeft = 5,
    kBottom = 6,
    kBottomRight = 7,
  };

  RGUIResizer(int moveCommand, int startCommand, int endCommand, RInput* receiver, bool bUseDPI);
  // The factory's form: no commands, no receiver.
  explicit RGUIResizer(bool bUseDPI);
  ~RGUIResizer() override;

  // The control factory's routine for type 30.
  static RGUIControl* Create(bool bUseDPI);
  // Options, limits, gap, commands, target, frame and knobs, then the
  // common control properties.
  void CopyProperties(const RGUIResizer& other);

  // Deactivates every activated control, stores the target and its
  // options, shows the resizer.
  void Attach(RGUIControl* target, bool resizeAboutCentre, bool cornersOnly,
              bool keepRatioAtCorners, float minWidth, float maxWidth, float minHeight,
              float maxHeight);
  // Forgets the target and its limits; hides.
  void Detach();

  // ---- New operations ----
  virtual void SetFrameColor(const RColorRGBA& colour);
  virtual RColorRGBA GetFrameColor() const;
  virtual void SetFrameAlpha(uint8_t alpha);
  virtual uint8_t GetFrameAlpha() const;
  virtual void SetFrameWidth(float width);
  virtual float GetFrameWidth() const;
  virtual void SetGap(float gap);
  virtual float GetGap() const { return fGap; }

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Update() override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void SetCurrentResource(const std::u16string& name) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override { return uKnobAlpha; }
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override { return cKnobColor; }
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool IsScrollable() const override { return true; }
  bool IsResizer() const override { return true; }

  // ---- Fields (owners read `bAttached` directly) ----
  bool bAttached = false;
  RGUIControl* pTarget = nullptr;
  float fDragScale = 1;
  bool bResizeAboutCentre = true;
  bool bCornersOnly = true;
  bool bKeepRatioAtCorners = true;
  float fMinWidth = 0;
  float fMaxWidth = 0;
  float fMinHeight = 0;
  float fMaxHeight = 0;
  float fGap = 0;
  RColorRGBA cKnobColor{150, 255, 255, 255};
  uint8_t uKnobAlpha = 255;
  RSpritePathAdvance pathFrame;
  RSprite sprKnobs[8];
  int iGrabbedKnob = -1;
  RSpriteTextSingleline txtSize;
  RSprite sprPlate;
  bool bDragging = false;
  int iStartCommand = 0;
  int iMoveCommand = 0;
  int iEndCommand = 0;
  RPointF ptPress{0, 0};
  RPointF ptStartPosition{0, 0};
  RPointF ptStartSize{0, 0};
  std::u16string sKnobResource;

 protected:
  void Init();
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  bool IsTargetAlive() const;
  void SetKnobImages(const char16_t* image);
  void Drag(float x, float y);
  // The snapshot of a node content's editor: dropped while it is dragged.
  void DropEditorSnapshot();
  void RequestEditorSnapshot();
};
