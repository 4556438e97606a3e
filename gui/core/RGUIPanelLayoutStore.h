#pragma once
// Stores into a panel's layout record (RGUIPanelLayoutState) the way its
// layout and scroll steps write it: a value equal to what the panel
// answers without the record makes no record, so a box laid out by its
// class, at rest at its origin, never holds one. Main thread, like the
// panel; nothing fails.
#include "gui/core/RGUIPanel.h"

template <typename T>
void StoreLayout(RGUIPanel& panel, T RGUIPanelLayoutState::*field, const T& value) {
  if (!panel.HasLayoutState() && kPanelLayoutDefaults.*field == value) return;
  panel.MutableLayoutState().*field = value;
}
