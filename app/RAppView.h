#pragma once
// RAppView (control type 153): the reusable root view on which a screen of
// the application hangs. It covers the screen (less the docked slide-ins,
// or all of it while an input dialog or the file browser is open), serves
// the top layer, the docked slide-ins and the press holders before its own
// children, and ticks the top layer after itself. Every app view is in the
// toolkit's app-view set from construction on. Main thread only; nothing
// fails except Attach without an application (false).
#include "gui/core/RGUIControl.h"

class RApp;

class RAppView : public RGUIControl {
 public:
  explicit RAppView(bool bUseDPI);
  ~RAppView() override;

  // ---- New operations ----
  // False without an application; otherwise binds the three and covers the
  // screen from (0, 0).
  virtual bool Attach(void* value, RApp* application, bool suspended);
  // FitToScreen, the control tick, the top-layer ticks, the control tick.
  virtual void TickFrame();
  // A suspended view gets no input and is not drawn by the application.
  virtual void SetSuspended(bool suspend) { suspended = suspend; }
  virtual bool IsSuspended() const { return suspended; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // Places the view on its target rectangle (see the file's head).
  void FitToScreen();
  // The tick of every visible top-layer control.
  void TickTopLayer();
  // An empty hook the application passes resizes to.
  virtual void OnScreenResized(const std::u16string& /*text*/) {}

  RApp* GetOwner() const { return owner; }
  const RRectF& GetLastScreenRect() const { return lastScreenRect; }

 protected:
  // The view's own rectangle inside the clip.
  RRectF OwnRect(const RRectF& clip, float scale) const;
  // Sets or animates the view to the rectangle; true when anything moved.
  bool MoveTo(const RRectF& target);

  RApp* owner = nullptr;
  bool suspended = false;
  void* attachValue = nullptr;
  RRectF lastScreenRect;
};
