#pragma once
// RVevoMapNodeMovementInfo: an undo record of a node's user position (the
// state before or after a drag): the position in the canvas and whether the
// user set it. Owned by the history entry that holds it.
#include <cstdint>

#include "foundation/RUndoRedoData.h"

class RVevoMapNodeMovementInfo : public RUndoRedoData {
 public:
  RVevoMapNodeMovementInfo() = default;
  RVevoMapNodeMovementInfo(float x, float y, bool userSet)
      : fX(x), fY(y), bUserSet(userSet ? 1 : 0) {}

  float fX = 0;
  float fY = 0;
  uint8_t bUserSet = 0;
};
