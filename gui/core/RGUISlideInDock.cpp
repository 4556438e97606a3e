// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

void RGUIControl::HideSlideIn() {}
void RGUIControl::ShowSlideInFromTop(float /*height*/, bool /*bOverlay*/, bool /*bUseCurrentScreenRect*/) {}
void RGUIControl::ShowSlideInFromBottom(float /*height*/, bool /*bOverlay*/, bool /*bUseCurrentScreenRect*/) {}
void RGUIControl::ShowSlideInFromRight(float /*width*/, bool /*bOverlay*/, bool /*bUseCurrentScreenRect*/) {}
