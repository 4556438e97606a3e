#pragma once
// RVevoMapNodeChildSizingInfo: the rectangle of a node's content child
// (top, left, bottom, right in the node's frame) as an undo record of a
// resize, with the child's parentRelationship and the node's content
// rectangle when recorded (a free child is placed at the same offset from
// it). Owned by the history entry that holds it.
#include <cstdint>

#include "foundation/RUndoRedoData.h"
#include "render/RSprite.h"

class RVevoMapNodeChildSizingInfo : public RUndoRedoData {
 public:
  RRectF rRect;
  int32_t parentRelationship = 1;
  RRectF rContentRect;
};
