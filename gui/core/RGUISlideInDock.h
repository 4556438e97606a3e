#pragma once
// The slide-in dock: the process-wide list of controls that slide in from
// the top, bottom or right edge of the screen, with their side and asked
// size. It places them around the screen rectangle (one per side, earlier
// ones narrowing later ones) and computes the free screen rectangle that
// the non-overlaying ones leave. Guarded by "RInput::mtx"; the operations
// on a control (ShowSlideInFrom..., HideSlideIn) are RGUIControl members
// and run on the main thread. A control that is not docked answers -1 or
// false; the dock keeps no entry of a destroyed control (its destructor
// undocks it).
#include <vector>

#include "render/RSprite.h"

class RGUIControl;

// Sides of a dock entry.
constexpr int kSlideInTop = 0;
constexpr int kSlideInBottom = 2;
constexpr int kSlideInRight = 3;

// Main thread only: reads the dock without taking the lock.
bool IsSlideIn(const RGUIControl* control);
// -1 when not docked.
int GetSlideInSide(const RGUIControl* control);
int CountShownSlideIns(bool bSkipProcessSlideIns);
bool IsAnySlideInShown();
// HideSlideIn on every shown docked control except `except`; true when any.
bool HideSlideIns(bool bKeepProcessSlideIns, RGUIControl* except);
void LayoutSlideIns(bool bUseCurrentScreenRect, bool bForce);
void UndockSlideIn(const RGUIControl* control);
// For callers that hold "RInput::mtx" (the control's destructor).
void UndockSlideInUnlocked(const RGUIControl* control);
RRectF ComputeFreeScreenRect();
RRectF GetFreeScreenRect();
// The docked controls in docking order (the shell's update walks them).
std::vector<RGUIControl*> GetDockedSlideIns();
// Empties the dock (start-up and shut-down clears).
void ClearSlideInDock();
