#pragma once
// RBool: an undo record holding one flag (the state before or after a
// step); owned by the history entry that holds it.
#include "foundation/RUndoRedoData.h"

class RBool : public RUndoRedoData {
 public:
  RBool() = default;
  explicit RBool(const bool& value) : bValue(value) {}

  bool bValue = false;
};
