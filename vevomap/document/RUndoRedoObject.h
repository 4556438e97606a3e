#pragma once
// RUndoRedoObject: the base of everything the undo history may keep alive
// after it left the map (nodes, content wrappers, lines, the editor). When
// the history drops the last step that kept a detached object it calls
// OnHistoryRelease, and the object then disposes of itself. Main thread.
class RUndoRedoObject {
 public:
  RUndoRedoObject() = default;
  RUndoRedoObject(const RUndoRedoObject&) = default;
  RUndoRedoObject& operator=(const RUndoRedoObject&) = default;
  virtual ~RUndoRedoObject() = default;

  virtual void OnHistoryRelease() = 0;
};
