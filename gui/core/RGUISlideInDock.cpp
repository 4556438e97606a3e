// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

void RGUIControl::HideSlideIn() {}
void RGUIControl::ShowSlideInFromTop(float /*height*/, bool /*bOverlay*/, bool /*bUseCurrentScreenRect*/) {}
void RGUIControl::ShowSlideInFromBottom(float /*height*/, bool /*bOverlay*/, bool /*bUseCurrentScreenRect*/) {}
void RGUIControl::ShowSlideInFromRight(float /*width*/, bool /*bOverlay*/, bool /*bUseCurrentScreenRect*/) {}

#include "gui/core/RGUISlideInDock.h"
bool IsSlideIn(const RGUIControl*) { return false; }
int GetSlideInSide(const RGUIControl*) { return -1; }
int CountShownSlideIns(bool) { return 0; }
bool IsAnySlideInShown() { return false; }
bool HideSlideIns(bool, RGUIControl*) { return false; }
void LayoutSlideIns(bool, bool) {}
void UndockSlideIn(const RGUIControl*) {}
void UndockSlideInUnlocked(const RGUIControl*) {}
RRectF ComputeFreeScreenRect() { return {}; }
RRectF GetFreeScreenRect() { return {}; }
std::vector<RGUIControl*> GetDockedSlideIns() { return {}; }
void ClearSlideInDock() {}
