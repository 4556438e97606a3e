#pragma once
// RGUILoadingScreen (control type 45, element "LoadingScreen"): the screen
// shown while asset groups load. It dims the whole screen and swallows
// pointer input (key events still pass). Mode 1, the start-up look the
// application uses: a glowing application icon over a progress line. Mode
// 0, the panel look the control factory builds: a box with a banner, two
// text lines (an image stands in until their font is loaded), a progress
// slider with an optional moving knob, and the maker line.
//
// The application object makes it visible, sets title, subtitle and
// progress each loading frame, draws and ticks it in place of the views and
// hands it the input events. Main thread only; layout is CPU work in
// Update, only Draw needs a GL context. Nothing fails.
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUISliderH;

class RGUILoadingScreen : public RGUIControl {
 public:
  static constexpr int kStartUpMode = 1;
  static constexpr int kPanelMode = 0;

  RGUILoadingScreen(int mode, bool bUseDPI);
  ~RGUILoadingScreen() override;

  // The control factory's routine for type 45 (the panel look).
  static RGUIControl* Create(bool bUseDPI);

  // The slider, knob, icon and texts, then the skin.
  void BuildParts();
  // Every part and the state values, then the common control properties.
  void CopyProperties(const RGUILoadingScreen& other);

  // ---- New operations ----
  // The knob one step (3 units) along the slider's track, turning at its
  // ends (panel look, while animating).
  virtual void StepKnob();
  virtual void SetAnimating(bool on);
  // Percent; values above 100 draw past the track's end.
  virtual void SetProgress(float percent);
  virtual float GetProgress() const { return fProgress; }
  virtual void SetTitle(const std::u16string& text);
  virtual void SetSubtitle(const std::u16string& text);
  virtual std::u16string GetTitle() const;
  virtual std::u16string GetSubtitle() const;

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  // Shows and hides at once (no fading).
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool IsShown() const override;
  // The knob's step, then the control's and the children's ticks.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts and state ----
  int iMode = kPanelMode;
  RSprite sprBackdrop;
  RGUIShape shpBackground;
  RSprite sprLoadingImage;
  RSprite sprBanner;
  RSprite sprMakerLine;
  RSpriteTextSingleline txtTitle;
  RSpriteTextSingleline txtSubtitle;
  RGUISliderH* pSlider = nullptr;  // child
  RGUIButton* pKnob = nullptr;     // child
  RSprite sprGlowingIcon;
  RSpritePathAdvance pathTrack;
  RSpritePathAdvance pathProgress;
  float fProgress = 0;
  float fKnobX = 0;
  bool bKnobForward = true;
  bool bAnimating = false;

 protected:
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  // The start-up look's progress line for the current progress.
  void BuildProgressLine();
  // Whether the title's face is loaded (the text lines can be drawn).
  bool IsTitleFontLoaded() const;
  // The track's inset of the slider (its track start).
  float SliderTrackInset() const;
};
