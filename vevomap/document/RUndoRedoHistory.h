#pragma once
// RUndoRedoHistory: the bounded list of undoable steps of one map (at most
// `iLimit`, 100, the oldest dropped first). A step is an entry with the
// entries grouped after it; the limit counts steps and trimming drops whole
// steps, so one undo of a step bigger than the limit (a bulk delete of a
// thousand nodes) still brings all of it back. Entries below the current index
// are in effect and can be undone; those from it on can be redone. The
// history owns every record its entries hold and deletes each exactly once
// (a large one on the thread of RUndoRecordDisposer, so that dropping a
// branch's records does not hold up the edit that dropped them);
// it never owns an entry's object but tells it (OnHistoryRelease) when it
// drops the last entry that kept a detached object: an undone creation
// dropped from the redo tail, or a deletion trimmed from the front.
//
// The history knows nothing of maps: taking a step back or again is handed
// to RecreateObject, DeleteObject and ApplyChange, which the map editor
// implements. AddEntry, Undo and Redo hold the application lock
// "RInput::mtx" for their whole work, so what those three operations call
// runs under it; the rest takes no lock (main thread, or a job holding the
// lock). Recording is off on construction; records handed over while it is
// off are deleted at once.
#include <cstdint>
#include <cstddef>
#include <deque>

#include "vevomap/document/RUndoRedoEntry.h"

class RUndoRedoData;
class RUndoRedoObject;

class RUndoRedoHistory {
 public:
  static constexpr int32_t kDefaultLimit = 100;

  RUndoRedoHistory() = default;
  RUndoRedoHistory(const RUndoRedoHistory&) = delete;
  RUndoRedoHistory& operator=(const RUndoRedoHistory&) = delete;
  // Frees only the history's own storage: call Clear first to delete the
  // records and release detached objects.
  virtual ~RUndoRedoHistory() = default;

  virtual void Enable() { bEnabled = true; }
  virtual void Disable() { bEnabled = false; }
  virtual bool IsEnabled() const { return bEnabled; }

  // Puts a created-then-removed or deleted object back.
  virtual void RecreateObject(RUndoRedoObject* object, int code, int value,
                              RUndoRedoData* data) = 0;
  // Takes an object away again.
  virtual void DeleteObject(RUndoRedoObject* object, int code, RUndoRedoData* data) = 0;
  // Applies the undo record (isUndo) or the redo record of a changed step.
  virtual void ApplyChange(RUndoRedoObject* object, int code, bool isUndo,
                           RUndoRedoData* undoData, RUndoRedoData* redoData) = 0;

  // Note the orders: a creation takes the redo record first, a deletion the
  // undo record first.
  virtual void AddCreated(RUndoRedoObject* object, int value, int code, RUndoRedoData* redoData,
                          RUndoRedoData* undoData, bool grouped);
  virtual void AddChanged(RUndoRedoObject* object, int code, RUndoRedoData* undoData,
                          RUndoRedoData* redoData, bool grouped);
  virtual void AddDeleted(RUndoRedoObject* object, int value, int code, RUndoRedoData* undoData,
                          RUndoRedoData* redoData, bool grouped);

  // The code of the step just below the current index; -1 when there is
  // none.
  virtual int LastChangeCode() const;
  // True when a step (or a group) was taken.
  virtual bool Undo();
  virtual bool Redo();
  virtual bool CanUndo() const { return !entries.empty() && uCurrent > 0; }
  // A step remains to be redone.
  virtual bool CanRedoMore() const { return uCurrent < entries.size(); }
  // Drops every entry. Objects that are part of the map again (creations in
  // effect, undone deletions) are kept; the others are released.
  virtual void Clear();
  virtual int GetCount() const { return static_cast<int>(entries.size()); }
  virtual int GetCurrentIndex() const { return static_cast<int>(uCurrent); }
  // The entry at an index (0 the oldest); null outside the list. What a
  // step holds, for tests and benchmarks.
  const RUndoRedoEntry* GetEntry(int index) const {
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? &entries[index] : nullptr;
  }

  // Recording off for the life of the pause when it was on, and on again
  // after, however the scope is left: a step being taken records nothing.
  class RecordingPause {
   public:
    explicit RecordingPause(RUndoRedoHistory& history)
        : m_history(history), m_wasOn(history.IsEnabled()) {
      if (m_wasOn) m_history.Disable();
    }
    ~RecordingPause() {
      if (m_wasOn) m_history.Enable();
    }
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;

   private:
    RUndoRedoHistory& m_history;
    bool m_wasOn;
  };

  void AddEntry(const RUndoRedoEntry& entry);
  // Forgets the creation of the object when it is the last step and in
  // effect (nothing to redo above it): a creation taken back at once, whose
  // object the caller removes itself. Its records are deleted; the object
  // is not told. False, changing nothing, otherwise.
  bool DropLastCreation(RUndoRedoObject* object);
  // Takes the newest step of the object with the code (0: any code; and,
  // when given, holding the record on either side) out of the history, wherever it
  // stands, deleting its records; the current index keeps pointing at the
  // same later steps. The object itself is left alone. False when there is
  // no such step.
  bool DropEntry(const RUndoRedoObject* object, int code, const RUndoRedoData* record);
  // Removes the entries from the current index on.
  void DropRedoEntries(bool release);
  // Removes the oldest steps beyond the limit, each with its group.
  void TrimToLimit(bool release);

 protected:
  int32_t iLimit = kDefaultLimit;

 private:
  static void DeleteRecords(RUndoRedoEntry& entry);

  bool bEnabled = false;
  uint32_t uCurrent = 0;
  std::deque<RUndoRedoEntry> entries;
};
