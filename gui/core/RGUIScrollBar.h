#pragma once
// RGUIScrollBarV (control type 10) and RGUIScrollBarH (type 9): a scroll
// range (minimum, total, page, line step) with a position, drawn as a
// skinned track with a three-piece thumb and optional arrows. The bar reacts
// to thumb drags, track and arrow presses and the wheel, animates toward a
// target position and carries the fling after a drag. Lengths are the
// owner's view units; the position is what the owner shows at its top (left)
// edge. The horizontal bar is the vertical one turned: it overrides input,
// update, skin, thickness and the two predicates only.
//
// Notifications (ids 0 are never sent) go to the listeners and the receiver
// with the bar as sender: position changes from SetPosition are posted
// (queued), those caused by input are sent at once. Main thread only.
// A bad range never fails: positions are clamped and the refused part of a
// move is the answer of SetPosition.
#include <cstdint>
#include <set>

#include "gui/core/RGUIControl.h"
#include "gui/core/RScrollPositionBar.h"
#include "render/RSprite.h"

class RGUIScrollBarV : public RGUIControl, public RScrollPositionBar {
 public:
  // No ids and no receiver (the control factory).
  explicit RGUIScrollBarV(bool bUseDPI);
  ~RGUIScrollBarV() override;

  // Only the position-changed id.
  static RGUIScrollBarV* ConstructWithReceiver(int32_t positionChangedId, RInput* receiver,
                                               bool bUseDPI);
  // All four ids (the panel's bars).
  static RGUIScrollBarV* ConstructWithCommands(int32_t dragStartId, int32_t positionChangedId,
                                               int32_t dragEndId, int32_t edgeId,
                                               RInput* receiver, bool bUseDPI);
  // The factory's create routine.
  static RGUIControl* Create(bool bUseDPI);
  // The factory's copy routine: range, position, ids, wheel and skin.
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // ---------------------------------------------------------------------
  // Operations of the bar.
  virtual void SetMinimum(float v);
  virtual void SetLineStep(float v);
  virtual void SetTotal(float v);
  // page = min(v, total).
  virtual void SetPageSize(float v);
  virtual void SetPositionAnimated(float v);
  // Clamps to the range; answers the part of the move the range refused.
  virtual float SetPosition(float v, bool stopFling, bool animate);
  // The control's placement keeps its name beside the scroll position.
  using RGUIControl::SetPosition;
  // No clamping and no notification.
  virtual void SetPositionImmediate(float v);
  virtual void ScrollToStart();
  virtual void ScrollToEnd();
  virtual void ScrollToMiddle();
  virtual float GetMinimum() const { return fMinimum; }
  virtual float GetLineStep() const { return fLineStep; }
  virtual float GetTotal() const { return fTotal; }
  virtual float GetPageSize() const { return fPage; }
  virtual float GetPosition() const { return fPosition; }
  // The animation target when one is set, else the position.
  virtual float GetTargetPosition() const;
  virtual float GetOffset() const { return fPosition - fMinimum; }
  virtual float GetRemaining() const;
  virtual bool IsAtStart() const;
  virtual bool IsAtEnd() const;
  virtual bool IsNearStart() const;
  virtual bool IsNearEnd() const;
  virtual bool CanScrollContent() const { return fTotal > fPage; }
  virtual float GetThickness() const;
  virtual bool IsDragging() const { return bThumbDragging; }
  virtual void LineUp();
  virtual void LineDown();
  virtual bool GetWheelEnabled() const { return bWheelEnabled; }
  virtual void SetWheelEnabled(bool enabled) { bWheelEnabled = enabled; }
  virtual void SetWheelRect(const RRectF& rect) { rWheel = rect; }
  virtual RRectF GetWheelRect() const { return rWheel; }

  // Velocity 0; with dropTarget the animation target goes too.
  void StopAnimation(bool dropTarget);
  // velocity = distance x 16 / ms, within -1000 .. 1000; nothing when either
  // is 0.
  void SetFlingVelocity(float distance, int64_t ms);
  float GetFlingVelocity() const { return fFlingVelocity; }
  // What the fling speed is multiplied by each frame (0.98 unless set): a
  // lower factor stops a fling sooner.
  void SetFlingDecay(float factor) { fFlingDecay = factor; }
  float GetFlingDecay() const { return fFlingDecay; }
  bool IsAnimating() const { return IsTargetSet(fAnimationTarget); }
  // The speed the last glide reached: the next one starts from it.
  float GetGlideSpeed() const { return fAnimationSpeed; }
  void SetGlideSpeed(float speed) { fAnimationSpeed = speed; }
  // The wheel event inside the wheel rectangle steps a line; false when it
  // lies outside. Without a wheel rectangle, ownerRect (the rectangle the
  // owner hands the bar's input) stands for it.
  bool HitWheel(const RInputEvent* event, const RRectF& ownerRect);
  // Input moved the position since the last SetPosition.
  bool WasChangedByUser() const { return bChangedByUser; }
  void AddListener(RGUIControl* listener) { listeners.insert(listener); }
  void RemoveListener(RGUIControl* listener) { listeners.erase(listener); }

  // ---------------------------------------------------------------------
  // RGUIControl overrides.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& path) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetAlpha(int alpha) override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  RScrollPositionBar* GetScrollPositionBar() override { return this; }

  // RScrollPositionBar.
  float GetScrollPosition() const override { return fPosition; }
  void SetScrollPosition(float position) override;

  // Ids sent to the receiver and the listeners (0: not sent).
  int32_t iDragStartId = 0;
  int32_t iPositionChangedId = 0;
  int32_t iDragEndId = 0;
  int32_t iEdgeId = 0;
  RInput* pReceiver = nullptr;

  // The sprites (tests and the skin read them).
  RSprite sprBackground;
  RSprite sprStartArrow;
  RSprite sprEndArrow;
  RSprite sprThumbStart;
  RSprite sprThumbBody;
  RSprite sprThumbEnd;
  RSprite sprCorner;

 protected:
  // Shared by the constructors and the horizontal bar's set-up.
  void InitBar();
  // The bar's own rectangle within the parent's.
  RRectF OwnRect(const RRectF& rect, float scale) const;
  // Posts (queued) or sends (at once) an id to the listeners, then the
  // receiver.
  void PostToReceivers(int32_t id);
  void SendToReceivers(int32_t id, bool receiverFirst);
  // The step of LineUp / LineDown.
  float LineStepAmount() const;
  // The six sprites other than the corner.
  RSprite* BarSprites(int index);
  // Input and layout along the bar's own axis (both bars).
  bool HandleBarInput(const RRectF& rect, float scale, const RInputEvent* event, bool fromParent);
  void LayoutSprites();
  // The lengths of the arrows along the axis (0 without an image).
  float StartArrowLength() const;
  float EndArrowLength() const;

  std::set<RGUIControl*> listeners;
  float fMinimum = 0;
  float fLineStep = 0;
  float fTotal = 0;
  float fPage = 0;
  float fPosition = 0;
  float fFlingDecay = 0.98f;
  float fAnimationTarget = kNoTarget;
  float fAnimationSpeed = 0;
  bool bThumbDragging = false;
  RPointF ptDragStart;
  float fPositionAtDragStart = 0;
  RRectF rWheel;
  bool bWheelEnabled = false;
  bool bStartArrowPressed = false;
  bool bEndArrowPressed = false;
  int64_t tArrowPress = 0;
  RInputEvent pressedEvent;
  float fFlingVelocity = 0;
  bool bChangedByUser = false;
  bool bHorizontal = false;
  // The last layout placed a thumb (and the track under it).
  bool bThumbLaidOut = false;
};

class RGUIScrollBarH : public RGUIScrollBarV {
 public:
  explicit RGUIScrollBarH(bool bUseDPI);
  static RGUIScrollBarH* ConstructWithReceiver(int32_t positionChangedId, RInput* receiver,
                                               bool bUseDPI);
  static RGUIScrollBarH* ConstructWithCommands(int32_t dragStartId, int32_t positionChangedId,
                                               int32_t dragEndId, int32_t edgeId,
                                               RInput* receiver, bool bUseDPI);
  static RGUIControl* Create(bool bUseDPI);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& path) override;
  float GetThickness() const override;
  bool IsScrollBarH() const override { return true; }
  bool IsScrollBarV() const override { return false; }
};
