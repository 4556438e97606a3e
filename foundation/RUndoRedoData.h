#pragma once
// Base of every record that an undo history can own or that is passed
// around as a value: owners delete such records through this base.
class RUndoRedoData {
 public:
  RUndoRedoData() = default;
  RUndoRedoData(const RUndoRedoData&) = default;
  RUndoRedoData& operator=(const RUndoRedoData&) = default;
  virtual ~RUndoRedoData() = default;
};
