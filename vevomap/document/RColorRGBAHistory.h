#pragma once
// RColorRGBAHistory: an undo record holding one colour (the state before
// or after a step); owned by the history entry that holds it.
#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"

class RColorRGBAHistory : public RUndoRedoData {
 public:
  RColorRGBAHistory() = default;
  explicit RColorRGBAHistory(const RColorRGBA& value) : cValue(value) {}

  RColorRGBA cValue;
};
