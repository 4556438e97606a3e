#pragma once
// RWString: an undo record holding one wide string (the state before or
// after a step); owned by the history entry that holds it.
#include <string>

#include "foundation/RUndoRedoData.h"

class RWString : public RUndoRedoData {
 public:
  RWString() = default;
  explicit RWString(const std::u16string& value) : sValue(value) {}

  std::u16string sValue;
};
