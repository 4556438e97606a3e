#pragma once
// RGUIVevoMapWizard (control type 70): the new-map wizard as the home
// screen sees it. Kept tiny until the new-map screens arrive: hidden
// unless someone shows it, it draws nothing and takes every input event
// that reaches it while shown. Its
// owner may point its parent at itself without making it a child. Main
// thread only; nothing fails.
#include "gui/core/RGUIControl.h"

class RGUIVevoMapWizard : public RGUIControl {
 public:
  static constexpr int kType = 70;

  explicit RGUIVevoMapWizard(bool bUseDPI);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  bool Tick() override;

  int iInputEvents = 0;
  int iTicks = 0;
};
