#include "newmap/RGUIVevoMapWizard.h"

RGUIVevoMapWizard::RGUIVevoMapWizard(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  bVisible = false;
}

bool RGUIVevoMapWizard::HandleInput(const RRectF& /*rect*/, float /*scale*/,
                                    const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr || !IsShown()) return false;
  ++iInputEvents;
  return true;
}

void RGUIVevoMapWizard::Draw(RRectF& /*rect*/, float /*scale*/) {}

bool RGUIVevoMapWizard::Tick() {
  ++iTicks;
  return RGUIControl::Tick();
}
