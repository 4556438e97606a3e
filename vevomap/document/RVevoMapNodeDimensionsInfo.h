#pragma once
// RVevoMapNodeDimensionsInfo: the size limits of a node's multi-line text
// box (maximum width and height) as an undo record. Owned by the history
// entry that holds it.
#include "foundation/RUndoRedoData.h"

class RVevoMapNodeDimensionsInfo : public RUndoRedoData {
 public:
  float fMaxWidth = 0;
  float fMaxHeight = 0;
};
