#pragma once
// The "Screen DPI" popup: a context menu with a DPI slider and the items
// "Reset Defaults" (-11000) and "Apply Changes" (-11001), which go to the
// receiver given at opening; that receiver forwards them to
// HandleUiScaleCommand. Applying stores the value in the settings
// (Graphics / UI: bUseDefault, fUserDpiX, fUserDpiY), recomputes the DPI,
// lays out every control again at once and saves the settings; resetting
// goes back to the measured DPI at once and keeps the menu open (the
// settings reach the disk at shut-down).
//
// Main thread only. The menu and its slider are made anew at every
// opening; the popup keeps pointers to them and tests them with
// IsControlAlive before every use. Nothing fails: a command whose slider
// is gone does nothing.
#include <cstdint>

class RGUIControl;
class RGUIContextMenu;
class RGUISliderH;
class RInput;

inline constexpr int kUiScaleResetId = -11000;
inline constexpr int kUiScaleApplyId = -11001;

// The slider's range for a default DPI: max(10, def / 4) to
// min(2000, def x 1.75).
struct RUiScaleRange {
  float fMin = 0;
  float fMax = 0;
};
RUiScaleRange ComputeUiScaleRange(float defaultDpi);

void ShowUiScalePopup(RGUIControl* anchor, RInput* receiver);
// True for -11000 and -11001 (also when nothing was left to do), false for
// every other id.
bool HandleUiScaleCommand(int32_t id);

// The open popup's parts (null when gone), for callers and tests.
RGUIContextMenu* GetUiScaleMenu();
RGUISliderH* GetUiScaleSlider();

// How the popup refreshes the DPI before it reads the settings and after a
// change; null restores UpdateDpi. Tests stand in a display of their own.
using RUiScaleDpiRefresh = void (*)();
void SetUiScaleDpiRefresh(RUiScaleDpiRefresh refresh);
