#pragma once
// RGUIEditTextCursor: the caret of the rich-text editor (control type 43,
// element "EditTextCursor"). One instance lives in the shared editing state
// and is attached to whichever editor is active: a 2-unit wide vertical line
// as high as the caret's line, coloured by the text at the caret and kept
// visible against the editor's background, blinking with a 300 ms half
// period (or pulsing its alpha in the other blink mode). Main thread only;
// nothing fails.
#include <cstdint>

#include "foundation/RColorRGBA.h"
#include "gui/core/RGUIControl.h"
#include "render/RSpritePathAdvance.h"

class RGUIEditTextCursor : public RGUIControl {
 public:
  RGUIEditTextCursor();
  ~RGUIEditTextCursor() override;

  // The control factory's routine for type 43 (always DPI-scaled).
  static RGUIControl* Create(bool bUseDPI);
  // Cloning: caret colour, caret path, blink phase and mode, then the
  // common control properties.
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // The colour Update would give the caret for a text colour over a
  // background: the text colour, unless the background is opaque enough
  // (alpha 11 or more) and both are dark (sums below 128) or both light
  // (sums above 640); then (150, 150, 50) for a light caret, else
  // (255, 255, 150).
  static RColorRGBA ContrastingCaretColor(const RColorRGBA& text, const RColorRGBA& background);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool IsShown() const override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Fields ----
  RSpritePathAdvance caretPath;
  RColorRGBA cCaretColor{0, 0, 0, 255};
  bool bFadingIn = true;
  // 0: the path is shown and hidden every 300 ms; otherwise the alpha pulses.
  int32_t iBlinkMode = 0;
  int64_t tLastBlink = 0;

 protected:
  // One blink step of Draw: mode 0 toggles the path every 300 ms of
  // application time, the other mode moves its alpha 5 toward the phase.
  void StepBlink();
};
