#pragma once
// RGUIProcessSlideIn (control type 59): the thin progress strip of a
// background job, 4 units high, docked on the top (or bottom) edge of the
// window. It shows no texts, offers no Cancel and does not block the user:
// the job's progress fills its bar, and while the job cannot measure its
// progress a knob runs to and fro. It embeds the job's state record
// (RProcessInterface); once the job has written its end state it posts the
// finished, failed or cancelled id to its command receiver, shows the job's
// result text as an action-bar message, and queues its own deletion.
//
// Main thread only; the job reaches it only through the record. Nothing
// fails.
#include <cstdint>

#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUISliderH;

class RGUIProcessSlideIn : public RGUIControl {
 public:
  RGUIProcessSlideIn(int32_t side, bool animated, bool cancellable, int32_t finishedId,
                     int32_t failedId, int32_t cancelledId, RInput* receiver, bool bUseDPI);
  // The factory's form: top edge, not animated, no ids, no receiver.
  explicit RGUIProcessSlideIn(bool bUseDPI);
  ~RGUIProcessSlideIn() override;

  // The control factory's routine for type 59.
  static RGUIControl* Create(bool bUseDPI);

  RProcessInterface::Key GetJobKey() const { return record.GetKey(); }
  // Closes at once without reporting (the job never started).
  void Dismiss();

  // Steps every live strip that is not docked (another slide-in hid it):
  // its job still has to be watched and reported. The application's
  // update calls it after the docked slide-ins'.
  static void TickUndocked();

  // ---- New operations ----
  // One step of the knob's run while the job's progress is unknown.
  virtual void StepIndeterminate();
  // Docks and shows the strip: side 2 the bottom edge, else the top.
  virtual void Show(int32_t side, bool animated);
  virtual bool IsOpen() const { return bShown; }

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override { return false; }
  void SetFade(bool fade) override;
  void HideSlideIn() override;
  bool IsProcessSlideIn() const override { return true; }
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts and state ----
  int32_t iSide = 0;
  RSprite sprBackground;
  float fKnobX = 0;
  bool bKnobForward = true;
  RProcessInterface record;
  int32_t iFinishedId = 0;
  int32_t iFailedId = 0;
  int32_t iCancelledId = 0;
  bool bClosed = false;
  bool bShown = false;
  bool bAnimated = false;
  RGUISliderH* pBar = nullptr;   // child
  RGUIButton* pKnob = nullptr;   // child

 protected:
  void BuildParts();
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  float TrackInset() const;
  void Dock();
};
