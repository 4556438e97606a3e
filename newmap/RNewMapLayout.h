#pragma once
// The few steps the new-map controls' layouts share (the wizard, the
// template gallery and its tiles): the skin's n-th colour counted from 1,
// as the gallery's and the wizard's colour tables number them; a control
// placed and sized at once (never below zero); shown or hidden only when
// that changes; whether the screen counts as large. Main thread, as every
// layout; nothing here fails.
#include <algorithm>

#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"

namespace RNewMapLayout {

inline RColorRGBA Skin(int n) { return RGUIColorManager::GetInstance().GetColor(n - 1); }

inline void Place(RGUIControl* control, float x, float y, float w, float h) {
  control->SetPosition(x, y);
  control->SetSize(std::max(0.0f, w), std::max(0.0f, h));
}

inline void ShowIf(RGUIControl* control, bool shown) {
  if (control->bVisible != shown) control->SetVisible(shown);
}

inline bool LargeScreen() {
  const RRectF screen = ::GetScreenRect();
  return IsLargeScreen(screen.right - screen.left, screen.bottom - screen.top);
}

}  // namespace RNewMapLayout
