#pragma once
// RGUISwitch: a sliding on/off switch (control type 80, element "Switch"):
// a pill-shaped track filled with the state colour and a round knob that
// glides to the other end when clicked, a twenty-fifth of the width per
// tick. The free part of the track shows "ON" / "OFF" (label mode) or a
// check / cross icon (icon mode). A click sends the toggle command, or the
// on or off command by the new state, to the receiver at once; arrival of
// the knob posts the finished command. Layout is computed on the CPU in
// Update; GL is only touched by Draw. Main thread only; nothing fails.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

class RXMLTag;

class RGUISwitch : public RGUIControl {
 public:
  explicit RGUISwitch(bool bUseDPI);
  ~RGUISwitch() override;

  // The control factory's routine for type 80.
  static RGUIControl* Create(bool bUseDPI);

  // State, colours, commands and sprites, then the common control
  // properties; the glide starts over (knob position 0, not moving).
  RGUISwitch& CopyProperties(const RGUISwitch& other);

  // Flags, commands and layout cleared, texts and icons, sprite colours.
  void Init();

  // Stores the state and recolours track and knob; with animate the knob
  // glides there, otherwise the next layout puts it at its end.
  void SetOn(bool on, bool animate);
  bool IsOn() const { return bON; }
  // Asset paths ("Group/Name") of the icons shown when on and when off.
  void SetStateIcons(const std::u16string& checkPath, const std::u16string& crossPath);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnActivated(bool bInvalidate) override;
  bool OnDeactivated(bool bInvalidate) override;
  // The icon that rides on the knob.
  void SetIcon(std::u16string path) override;
  void SetIconColor(const RColorRGBA& colour) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool UsesShapedFont() const override;
  void SetFade(bool fade) override;
  void ApplySkin() override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  // Glides the knob while it moves, then the control part's tick.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;

  // ---- Fields (callers set the flags, colours, commands and receiver) ----
  bool bON = false;
  bool bLabelMode = false;        // "ON" / "OFF" texts instead of the icons
  bool bClickWhileMoving = false;  // clicks are taken while the knob glides
  bool bMoving = false;
  bool bDisableOnClick = false;
  RColorRGBA cOffBackColor{0, 0, 0, 255};
  RColorRGBA cOnBackColor{0, 0, 0, 255};
  // The no-colour value: the outline takes the state colour.
  RColorRGBA cBorderColor{0, 0, 0, 255};
  int32_t iToggleCommand = 0;
  int32_t iOnCommand = 0;
  int32_t iOffCommand = 0;
  int32_t iFinishedCommand = 0;
  RInput* pCommandReceiver = nullptr;  // not owned

  RSpritePathAdvance track;
  RSpritePathAdvance knob;
  RSpriteTextSingleline labelOn;
  RSpriteTextSingleline labelOff;
  RSprite iconCheck;
  RSprite iconCross;
  RSprite iconKnob;

  float fLastWidth = 0;
  float fLastHeight = 0;
  float fKnobXOff = 0;
  float fKnobXOn = 0;
  float fKnobX = 0;

 protected:
  RRectF ComputeControlRect(const RRectF& rect, float scale) const;
  // Track fill and outline and the knob's outline by the current state.
  void ApplyStateColours();
  // The knob's fill, the labels' text and the icons' tint.
  void ApplyButtonColour(const RColorRGBA& colour);

  // The knob's fill colour (cButtonColor), kept apart from the sprite whose
  // colour alpha follows its fading.
  RColorRGBA cKnobColour{255, 255, 255, 255};
};
