#pragma once
// RGUIVolumeControl (control type 34, element "VolumeControl"): the slider
// bar that slides in at a screen edge while an audio player plays. Stand-in
// until the control arrives: the shared instance and its attach and detach.
#include "gui/core/RGUIControl.h"

class RGUIAudioPlayer;

class RGUIVolumeControl : public RGUIControl {
 public:
  static constexpr int kType = 34;

  explicit RGUIVolumeControl(bool bUseDPI);
  ~RGUIVolumeControl() override;

  static RGUIControl* Create(bool bUseDPI);
  void Draw(RRectF& rect, float scale) override;
  // The shared control, or null.
  static RGUIVolumeControl* GetShared();

  // Docking side: 0 top, 1 left, 2 bottom, 3 right.
  void Attach(RGUIAudioPlayer* player, int side);
  void Detach();
  RGUIAudioPlayer* GetAttachedPlayer() const { return pPlayer; }

 protected:
  RGUIAudioPlayer* pPlayer = nullptr;
  int iSide = 3;
};
