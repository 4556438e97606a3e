#pragma once
// RGUIDetailBlockPanel: the scrolling panel that holds a detail list's
// tiles. A library holds thousands of them and nearly all are idle in any
// frame, so the panel ticks its children on request (RGUIControl::
// RequestTick) and its own layout pass updates only the tiles that asked
// for a layout (a changed size, place or content); the others keep theirs.
// Children that are no tiles (bars, zoom button) are updated as a plain
// panel would.
//
// Main thread only; nothing here fails.
#include "gui/core/RGUIPanel.h"

class RGUIDetailBlockPanel : public RGUIPanel {
 public:
  explicit RGUIDetailBlockPanel(bool bUseDPI);

  void Update() override;
};
