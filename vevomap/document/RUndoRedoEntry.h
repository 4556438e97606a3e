#pragma once
// RUndoRedoEntry: one undoable step of a map's history: the object it
// concerns, what happened to it (created, changed, deleted), the change
// code and the records that take the step back and do it again. The
// history that keeps an entry owns both records; it never owns the object.
#include <cstdint>

class RUndoRedoData;
class RUndoRedoObject;

struct RUndoRedoEntry {
  static constexpr int32_t kCreated = 1;
  static constexpr int32_t kChanged = 2;
  static constexpr int32_t kDeleted = 3;

  RUndoRedoObject* object = nullptr;
  int32_t kind = kChanged;
  int32_t changeCode = 0;
  RUndoRedoData* undoData = nullptr;
  RUndoRedoData* redoData = nullptr;
  // The object's place among its siblings for created and deleted steps.
  int32_t value = 0;
  // Taken together with the step recorded before it.
  bool grouped = false;
};
