#pragma once
// RVevoMapNodeSizingInfo: an undo record of a node's size (the state
// before or after a resize): its rectangle in the canvas (top, left,
// bottom, right) and whether the size is the user's. Owned by the history
// entry that holds it.
#include <cstdint>

#include "foundation/RUndoRedoData.h"
#include "render/RSprite.h"

class RVevoMapNodeSizingInfo : public RUndoRedoData {
 public:
  RVevoMapNodeSizingInfo() = default;
  RVevoMapNodeSizingInfo(const RRectF& rect, bool userSized)
      : rRect(rect), bUserSized(userSized ? 1 : 0) {}

  RRectF rRect;
  uint8_t bUserSized = 0;
};
