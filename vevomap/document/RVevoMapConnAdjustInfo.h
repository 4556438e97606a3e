#pragma once
// RVevoMapConnAdjustInfo: an undo record of a line's user-adjusted path
// (the state before or after the user moved its ends or middle points):
// the adjusted origin and target points and the middle points, in canvas
// pixels. Owned by the history entry that holds it.
#include <vector>

#include "foundation/RUndoRedoData.h"
#include "render/RSprite.h"

class RVevoMapConnAdjustInfo : public RUndoRedoData {
 public:
  RPointF ptOrigin;
  RPointF ptTarget;
  std::vector<RPointF> midPoints;
};
