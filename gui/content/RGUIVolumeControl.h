#pragma once
// RGUIVolumeControl (control type 34, element "VolumeControl"): the slider
// bar that slides in at an edge of the screen while an audio player plays
// and sets that player's sound volume through the sound engine. At most one
// is shared: the constructor makes the new control the shared one, Detach
// and the destructor clear it. A player attaches the shared control when it
// starts playing and detaches it when it pauses; the control then slides
// out 10 units per tick, hides at 0 and queues its own deletion at the next
// draw. It lives in the top layer, above the application view.
//
// Sides 0 (top) and 2 (bottom) use the horizontal slider, 1 (left) and 3
// (right) the vertical one. The slider's end icon shows the volume's row
// (mute, 0 to 0.25, 0.25 to 0.75, from 0.75 up) and changes only when a move
// crosses a row. Every operation that reaches the player first checks that
// it is still a live audio player (type 32); otherwise nothing is done.
// Main thread only. Nothing fails.
#include "gui/core/RGUIControl.h"

class RGUIAudioPlayer;
class RGUISliderH;
class RGUISliderV;

class RGUIVolumeControl : public RGUIControl {
 public:
  static constexpr int kType = 34;
  static constexpr int kHorizontalMovedId = -100;
  static constexpr int kVerticalMovedId = -101;
  static constexpr int kStepId = 100;

  explicit RGUIVolumeControl(bool bUseDPI);
  ~RGUIVolumeControl() override;

  static RGUIControl* Create(bool bUseDPI);
  // The shared control, or null.
  static RGUIVolumeControl* GetShared();
  // The icon of the volume's row.
  static const char16_t* VolumeIcon(float volume);

  // Docking side: 0 top, 1 left, 2 bottom, 3 right. Nothing unless the
  // player is a live audio player.
  void Attach(RGUIAudioPlayer* player, int side);
  // Slides out and deletes itself; the shared pointer is cleared at once.
  void Detach();
  RGUIAudioPlayer* GetAttachedPlayer() const { return pPlayer; }

  // The volume up or down by 0.05 (the engine clamps it).
  virtual void StepVolume(bool up);

  RGUISliderV* GetVerticalSlider() const { return pSliderV; }
  RGUISliderH* GetHorizontalSlider() const { return pSliderH; }
  int GetSide() const { return iSide; }
  float GetSlideOffset() const { return fOffset; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  // -100 and -101 (a slider moved) and 100 (a step; data1 points to a bool,
  // true for up).
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  bool IsShown() const override;
  void SetVisible(bool bShow) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

 protected:
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  // The depth the control enters the screen: 60 along the side's axis.
  float Depth() const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  bool PlayerAlive() const;
  // The slider of the docking side.
  RGUISliderH* SideSlider() const;

  RSprite sprBackground;
  RGUISliderV* pSliderV = nullptr;  // child
  RGUISliderH* pSliderH = nullptr;  // child
  RGUIAudioPlayer* pPlayer = nullptr;
  int iSide = 3;
  bool bShown = false;
  float fOffset = 0;
};
