#pragma once
// RVevoMapNodeGroupingInfo: an undo record of a node's group frame (the
// state before or after grouping or ungrouping): whether the node is
// grouped, the frame and fill colours, and whether those override the
// colours the node's own would give. Owned by the history entry that holds
// it.
#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"

class RVevoMapNodeGroupingInfo : public RUndoRedoData {
 public:
  bool bGrouped = false;
  RColorRGBA cGroupFrame;
  RColorRGBA cGroupFill;
  bool bOverrideGroupColor = false;
};
