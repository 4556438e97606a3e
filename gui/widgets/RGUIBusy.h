#pragma once
// RGUIBusy: the indicator of work in progress (control type 73, element
// "Busy"): a rectangle in which a soft gradient sweeps to and fro, or, with
// a known percentage, sweeps one way over a filled progress bar, with a
// centred label and a thin frame. Progress arrives as command 1000 (an int)
// and text as command 1001 (a zero-terminated wide text), posted from any
// thread; everything else runs on the main thread. It never takes input.
//
// RGUIBusyScreen: a full-screen overlay around one indicator with a Close
// button (control type 82, element "BusyScreen"). Nothing sets its shown
// flag, so one made by the factory stays invisible and inert on the top
// layer.
//
// Layout is CPU work in Update; only Draw needs a GL context. Nothing
// fails: a label that cannot fit the indicator is not shown.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;

class RGUIBusy : public RGUIControl {
 public:
  static constexpr int kProgressCommand = 1000;
  static constexpr int kTextCommand = 1001;

  explicit RGUIBusy(bool bUseDPI);
  ~RGUIBusy() override;

  // The control factory's routine for type 73.
  static RGUIControl* Create(bool bUseDPI);

  // Laid-out state cleared, progress -1, horizontal, the label's first
  // text and the skin colours.
  void Init();
  // 1 upright, any other value horizontal; the sweep starts over.
  void SetOrientation(int orientation);
  // "Please wait..." until the next full layout; the parts' colours.
  void ApplyTextAndSkin();
  // The drawables, the state values, then the common control properties.
  void CopyProperties(const RGUIBusy& other);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool IsShown() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;

  // ---- Parts and state ----
  RSprite sprBackdrop;
  RSprite sprProgressFill;
  RSprite sprGradientFirst;
  RSprite sprGradientSecond;
  RSpritePathAdvance pathFrame;
  RSpriteTextSingleline txtLabel;
  std::u16string sText;
  int32_t iOrientation = 0;
  int32_t iLaidOutOrientation = 0;
  float fLaidOutWidth = 0;
  float fLaidOutHeight = 0;
  bool bSweepForward = true;
  int32_t iProgress = -1;
  // The label fits the indicator (a text height above 0).
  bool bLabelFits = false;

 protected:
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  // After the gradients were drawn: one step (3 units) of the sweep, none
  // at progress 0.
  void AdvanceSweep();
  void StepSweep();
};

class RGUIBusyScreen : public RGUIControl {
 public:
  static constexpr int kCloseCommand = 100;

  explicit RGUIBusyScreen(bool bUseDPI);
  ~RGUIBusyScreen() override;

  // The control factory's routine for type 82.
  static RGUIControl* Create(bool bUseDPI);

  // State cleared; the indicator and the Close button as children; queued
  // for the top layer; skin.
  void BuildParts();
  // The backdrop, the indicator's parts and state, the button, the state
  // values, then the common control properties.
  void CopyProperties(const RGUIBusyScreen& other);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool IsShown() const override;
  // The Close delay, then the control's and the children's ticks.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts and state ----
  bool bShown = false;
  bool bClosedByUser = false;
  uint64_t tStart = 0;
  uint64_t tCloseDelay = 0;
  RSprite sprBackdrop;
  RGUIBusy* pBusy = nullptr;     // child
  RGUIButton* pClose = nullptr;  // child
  float fLaidOutWidth = 0;
  float fLaidOutHeight = 0;

 protected:
  RRectF ControlRect(const RRectF& rect, float scale) const;
};
