#pragma once
// RGUIProcessDialog (control type 35): the modal progress control of a
// background job. A panel centred on the screen over a dimmed backdrop,
// with the product name in a header strip, the job's title and message
// lines, a progress bar (or a busy indicator while the job cannot measure
// its progress) and, for a cancellable job, a Cancel button along its
// bottom edge. It embeds the job's state record (RProcessInterface), copies
// the job's texts and progress into its parts at every step, and once the
// job has written its end state posts the finished, failed or cancelled id
// to its command receiver, shows the job's result text in the alert and
// deletes itself one step later.
//
// Cancel only asks: the dialog shows "Canceling..." and waits for the job's
// own end state, so a job that finishes anyway reports finished.
//
// Main thread only; the job reaches it only through the record. Nothing
// fails: a receiver that is gone or an id of 0 gets no post.
#include <cstdint>

#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUIBusy;
class RGUISliderH;

class RGUIProcessDialog : public RGUIControl {
 public:
  // The Cancel button's command (0xFED11CCC); the dialog alone uses it.
  static constexpr int kCancelCommand = static_cast<int>(0xFED11CCCu);

  RGUIProcessDialog(bool cancellable, int32_t finishedId, int32_t failedId, int32_t cancelledId,
                    RInput* receiver, bool bUseDPI);
  // The factory's form: not cancellable, no ids, no receiver.
  explicit RGUIProcessDialog(bool bUseDPI);
  ~RGUIProcessDialog() override;

  // The control factory's routine for type 35.
  static RGUIControl* Create(bool bUseDPI);

  // The key of the embedded record, handed to the job.
  RProcessInterface::Key GetJobKey() const { return record.GetKey(); }
  // Closes at once without reporting (the job never started).
  void Dismiss();

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override { return false; }
  void SetFade(bool fade) override;
  void OnLanguageChanged() override;
  bool IsProcessDialog() const override { return true; }
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts and state ----
  RSprite sprBackdrop;
  RSpriteTextSingleline txtProduct;
  RGUIShape shpPanel;
  RGUIShape shpHeader;
  RSprite sprHeader;
  RSpriteTextSingleline txtTitle;
  RSpriteTextSingleline txtMessage;
  bool bCancellable = false;
  RProcessInterface record;
  int32_t iFinishedId = 0;
  int32_t iFailedId = 0;
  int32_t iCancelledId = 0;
  bool bFinished = false;
  // Cancel was pressed: the message line keeps "Canceling..." until the end.
  bool bCancelAsked = false;
  RRectF rLastScreen{0, 0, 0, 0};
  RGUISliderH* pBar = nullptr;     // child
  RGUIButton* pCancel = nullptr;   // child
  RGUIBusy* pBusy = nullptr;       // child

 protected:
  void BuildParts();
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  void Cancel();
};
