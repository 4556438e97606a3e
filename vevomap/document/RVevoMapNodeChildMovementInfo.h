#pragma once
// RVevoMapNodeChildMovementInfo: where a node's content child stood, as an
// undo record (a child created, deleted or dragged): its position in the
// node's frame, its parentRelationship (1 laid out inside the node, 0
// placed freely), the node's content rectangle when recorded (a free child
// goes back at the same offset from it, wherever the node is now) and the
// node that held it. The node is not owned and is checked for life before
// use; owned by the history entry that holds the record.
#include <cstdint>

#include "foundation/RUndoRedoData.h"
#include "render/RSprite.h"

class RGUIVevoMapNode;

class RVevoMapNodeChildMovementInfo : public RUndoRedoData {
 public:
  float x = 0;
  float y = 0;
  int32_t parentRelationship = 1;
  RRectF rContentRect;
  RGUIVevoMapNode* pNode = nullptr;
};
