#pragma once
// RUndoRecordDisposer: deletes the records an undo history drops (a redo
// tail replaced by a new step, steps trimmed from the front, a cleared
// history). A branch's style record holds tens of thousands of tags, and
// freeing them one by one took as long as recording them, inside the edit
// that dropped them; so a record that is a tag tree, or a theme record,
// goes to one worker thread of the disposer's own and is freed there while
// the edit goes on. Any other record is deleted at once on the calling
// thread: its destructor may touch what only that thread may touch.
//
// A record handed over must own nothing but memory, and nothing else may
// point into it; the history, which owns each record alone, guarantees
// that. Any thread may hand records over. When no worker thread can be
// made, or once the process is ending, records are deleted at once; every
// record handed over is deleted before the process exits.
class RUndoRedoData;

class RUndoRecordDisposer {
 public:
  RUndoRecordDisposer() = delete;

  // Takes ownership of the record (null is ignored) and deletes it, here
  // or on the worker thread.
  static void Dispose(RUndoRedoData* record);
  // Returns once every record handed over so far has been deleted.
  static void Flush();
};
