#pragma once
// RGUISliderH: the horizontal slider (control type 11, element "SliderH"):
// a track of three skin pieces, a meter of three filler pieces from the
// track's start to the knob, optional icons at both ends and on the knob,
// and an optional value text on the knob. It holds a float value between
// fMin and fMax rounded to fStep; a press on the knob or the track and the
// drag that follows set the value from the pointer and report it at once
// (RInput::SendMessageInt) to the command receiver. RGUISliderV, the same
// control standing upright (type 12, element "SliderV"), derives from it.
//
// Layout is CPU work in Update, so sliders are built, measured and saved
// without a GL context; only Draw needs one. Main thread only. Nothing
// fails: a step of 0 or less rounds nothing, a track without length gives
// fMin, and the value message carries the value clamped to the int range.
#include <cstdint>
#include <functional>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSpriteTextSingleline.h"

class RXMLTag;

class RGUISliderH : public RGUIControl {
 public:
  // The defaults, the slider its own command receiver.
  explicit RGUISliderH(bool bUseDPI);
  RGUISliderH(int valueCommand, RInput* receiver, bool bUseDPI);
  RGUISliderH(int valueCommand, int pressCommand, int releaseCommand, RInput* receiver,
              bool bUseDPI);
  ~RGUISliderH() override;

  // The control factory's routine for type 11.
  static RGUIControl* Create(bool bUseDPI);

  // Range 0 to 100, value 50, step 1, the "GUI/Sliders/Default" skin,
  // 200 x 50, the slider its own receiver, then ApplySkin.
  void InitDefaults();

  // Command ids, colours, alpha, the ten part sprites, times, flags, the
  // range and value, direction and track start, then the common control
  // properties.
  void CopyProperties(const RGUISliderH& other);

  // The value rounded to the nearest multiple of the step counted from 0,
  // halves upward (negative values toward 0); nothing when the step is not
  // positive.
  static double RoundToStep(double value, double step);
  // The value truncated toward zero, clamped to the int range (NaN: 0).
  static int32_t ValueToInt(double value);

  // ---- New operations ----
  virtual void UpdateValueText();
  virtual void SetMeterColor(const RColorRGBA& colour);
  virtual void SetKnobColor(const RColorRGBA& colour);
  virtual void SetKnobPressedColor(const RColorRGBA& colour);
  virtual RColorRGBA GetMeterColor() const { return cMeterDiffuse; }
  virtual RColorRGBA GetKnobColor() const { return cKnobDiffuse; }
  // The value from a point of the screen (clip is the control's rectangle
  // in screen terms, as the input handling passes it).
  virtual void SetValueFromPoint(const RRectF& clip, float scale, float x, float y);
  // The knob's image and tint follow the pressed flag, then the layout.
  virtual void UpdateKnobImage();

  // "Group/Name" with an optional query; an empty path leaves the icon
  // without image.
  void SetStartIcon(const std::u16string& path, const RColorRGBA& colour);
  void SetEndIcon(const std::u16string& path, const RColorRGBA& colour);
  void SetKnobIcon(const std::u16string& path, const RColorRGBA& colour);
  // "Group/Name?Diffuse=0xRRGGBBAA", or empty without an icon.
  std::u16string GetStartIcon() const;
  std::u16string GetEndIcon() const;
  std::u16string GetKnobIcon() const;

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& name) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnDrag(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnActivated(bool bInvalidate) override;
  bool OnDeactivated(bool bInvalidate) override;
  void ApplySkin() override;
  bool IsScrollable() const override { return true; }
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool UsesShapedFont() const override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override { return uSliderAlpha; }
  void SetFade(bool fade) override;
  // The control's tick, then the disabled alpha and the knob image.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts ----
  RSprite sprTrackStart;
  RSprite sprTrackEnd;
  RSprite sprTrackMiddle;
  RSprite sprFillerStart;
  RSprite sprFillerEnd;
  RSprite sprFillerMiddle;
  RSprite sprKnob;
  RSpriteTextSingleline txtValue;
  RSprite sprStartIcon;
  RSprite sprEndIcon;
  RSprite sprKnobIcon;

  // ---- Fields (callers set these directly, then Invalidate) ----
  bool bShowKnob = true;
  bool bDirectionReversed = false;
  RColorRGBA cMeterDiffuse{0, 0, 0, 255};
  RColorRGBA cKnobDiffuse{0, 0, 0, 255};
  RColorRGBA cKnobDiffusePressed{0, 0, 0, 255};
  uint8_t uSliderAlpha = 255;
  float fMin = 0;
  float fMax = 100;
  float fVal = 50;
  float fStep = 1.0f;
  bool bShowValue = false;
  int32_t iValueCommand = 0;
  int32_t iPressCommand = 0;
  int32_t iReleaseCommand = 0;
  int64_t tPressTime = 0;
  int64_t tReleaseTime = 0;
  bool bKnobShownPressed = false;
  bool bLastEnabled = true;
  float fTrackStart = 0;
  // The filled part of the track in the control's frame.
  RRectF rMeter;

 protected:
  // Lengths in design units, scaled when the control was built with DPI.
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  // The ten part sprites: track, fillers, knob, three icons.
  template <typename F>
  void ForEachPart(F&& f) {
    for (RSprite* s : {&sprTrackStart, &sprTrackEnd, &sprTrackMiddle, &sprFillerStart,
                       &sprFillerEnd, &sprFillerMiddle, &sprKnob, &sprStartIcon, &sprEndIcon,
                       &sprKnobIcon}) {
      f(*s);
    }
  }
  // The value at point p of a track from s to e (screen terms): rounded
  // to the step, clamped, stored; a change is reported.
  void SetValueAlongTrack(float s, float e, float p);
  // Sends one of the three messages with the value (id 0: nothing).
  void SendValueMessage(int32_t id);
  // Each filler piece takes the size and place of its track piece.
  void CopyTrackToFillers();
  // The filler pieces cut to the meter, for SVG and PDF which have no clip.
  void ForEachClippedFiller(const std::function<void(RSprite&)>& f) const;

 private:
  void Construct(int valueCommand, int pressCommand, int releaseCommand, RInput* receiver);
};

// The vertical slider: the same control standing upright, the value
// growing from the bottom by default.
class RGUISliderV : public RGUISliderH {
 public:
  explicit RGUISliderV(bool bUseDPI);
  RGUISliderV(int valueCommand, RInput* receiver, bool bUseDPI);
  ~RGUISliderV() override;

  // The control factory's routine for type 12.
  static RGUIControl* Create(bool bUseDPI);

  void Update() override;
  void SetCurrentResource(const std::u16string& name) override;
  void SetValueFromPoint(const RRectF& clip, float scale, float x, float y) override;

 private:
  void MakeVertical();
};
