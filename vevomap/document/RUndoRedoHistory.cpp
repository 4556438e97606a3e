/*
 * Keeps a map's undo steps in one ordered list split by uCurrent: entries below it are applied,
 * entries from it on are undone and wait for a redo. Adding an entry discards the undone tail,
 * appends and then trims the oldest steps. Undo and Redo move uCurrent across a whole group and
 * hand each entry's records to the object operations. Removed entries give up their records, and
 * an object is told of its release when the entry that goes was the last to need it.
 */
#include "vevomap/document/RUndoRedoHistory.h"

#include <cstddef>

#include "foundation/RAppLock.h"
#include "foundation/RUndoRedoData.h"
#include "vevomap/document/RUndoRecordDisposer.h"
#include "vevomap/document/RUndoRedoObject.h"

// Nulls both pointers of the entry it is given, so a repeated call does nothing. Given a copy, it
// leaves the original's pointers dangling, which is why callers remove the original entry as well.
void RUndoRedoHistory::DeleteRecords(RUndoRedoEntry& entry) {
  // One record may serve as both sides of a step; delete it once.
  if (entry.redoData == entry.undoData) entry.redoData = nullptr;
  RUndoRecordDisposer::Dispose(entry.undoData);
  RUndoRecordDisposer::Dispose(entry.redoData);
  entry.undoData = nullptr;
  entry.redoData = nullptr;
}

// The redo record comes before the undo record here, the reverse of AddChanged and AddDeleted.
void RUndoRedoHistory::AddCreated(RUndoRedoObject* object, int value, int code,
                                  RUndoRedoData* redoData, RUndoRedoData* undoData,
                                  bool grouped) {
  AddEntry({object, RUndoRedoEntry::kCreated, code, undoData, redoData, value, grouped});
}

void RUndoRedoHistory::AddChanged(RUndoRedoObject* object, int code, RUndoRedoData* undoData,
                                  RUndoRedoData* redoData, bool grouped) {
  AddEntry({object, RUndoRedoEntry::kChanged, code, undoData, redoData, 0, grouped});
}

void RUndoRedoHistory::AddDeleted(RUndoRedoObject* object, int value, int code,
                                  RUndoRedoData* undoData, RUndoRedoData* redoData,
                                  bool grouped) {
  AddEntry({object, RUndoRedoEntry::kDeleted, code, undoData, redoData, value, grouped});
}

// Takes over both records in every case: while the history is disabled they are deleted at once
// and the kept entries stay as they are.
void RUndoRedoHistory::AddEntry(const RUndoRedoEntry& entry) {
  if (!bEnabled) {
    RUndoRedoEntry dropped = entry;
    DeleteRecords(dropped);
    return;
  }
  RMutexLock lock(GetAppLock());
  DropRedoEntries(true);
  entries.push_back(entry);
  TrimToLimit(true);
  // Set only after trimming, which may have removed entries from the front, even the new one when
  // the limit is 0.
  uCurrent = static_cast<uint32_t>(entries.size());
}

// Succeeds only when the creation is the newest entry and nothing is undone. The object gets no
// release call, as its creation is still applied.
bool RUndoRedoHistory::DropLastCreation(RUndoRedoObject* object) {
  RMutexLock lock(GetAppLock());
  if (!object || entries.empty() || uCurrent != entries.size()) return false;
  RUndoRedoEntry& last = entries.back();
  if (last.kind != RUndoRedoEntry::kCreated || last.object != object) return false;
  DeleteRecords(last);
  entries.pop_back();
  --uCurrent;
  return true;
}

void RUndoRedoHistory::DropRedoEntries(bool release) {
  while (entries.size() > uCurrent) {
    RUndoRedoEntry entry = entries.back();
    entries.pop_back();
    if (!release) continue;
    DeleteRecords(entry);
    // An undone creation: the object is detached and only this entry kept it.
    if (entry.kind == RUndoRedoEntry::kCreated && entry.object) entry.object->OnHistoryRelease();
  }
}

// Counts steps, not entries: a step is an ungrouped entry plus the grouped ones after it. With a
// limit of 2 and entries A, B (grouped), C, D there are 3 steps, so A and B go and C and D stay. A
// negative limit counts as 0.
void RUndoRedoHistory::TrimToLimit(bool release) {
  const size_t limit = static_cast<size_t>(iLimit < 0 ? 0 : iLimit);
  // Fewer entries than the limit cannot be more steps.
  if (entries.size() <= limit) return;
  size_t steps = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (i == 0 || !entries[i].grouped) ++steps;
  while (steps > limit && !entries.empty()) {
    // The oldest step goes whole: tearing a group would let one undo bring
    // back only part of it, and release what the rest still needs.
    do {
      RUndoRedoEntry entry = entries.front();
      entries.pop_front();
      if (uCurrent > 0) --uCurrent;
      // In a do loop, continue still tests the condition, so the rest of the group is removed too.
      if (!release) continue;
      DeleteRecords(entry);
      // A deletion that can no longer be undone.
      if (entry.kind == RUndoRedoEntry::kDeleted && entry.object)
        entry.object->OnHistoryRelease();
    } while (!entries.empty() && entries.front().grouped);
    --steps;
  }
}

// Removes the newest matching entry, applied or undone. A code of 0 or a null record matches
// anything. After true, the caller must not use the entry's records again.
bool RUndoRedoHistory::DropEntry(const RUndoRedoObject* object, int code,
                                 const RUndoRedoData* record) {
  RMutexLock lock(GetAppLock());
  for (size_t i = entries.size(); i-- > 0;) {
    RUndoRedoEntry& entry = entries[i];
    if (entry.object != object || (code != 0 && entry.changeCode != code)) continue;
    if (record && entry.undoData != record && entry.redoData != record) continue;
    // Copied because erase ends the reference. When the first entry of a group goes, the next one
    // loses its grouped mark and starts the step itself.
    RUndoRedoEntry dropped = entry;
    // A step grouped with this one now goes with the one before it.
    if (i + 1 < entries.size() && !dropped.grouped) entries[i + 1].grouped = false;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    // Only removing an applied entry shifts the boundary; an undone one lies at or above it.
    if (i < uCurrent) --uCurrent;
    DeleteRecords(dropped);
    return true;
  }
  return false;
}

int RUndoRedoHistory::LastChangeCode() const {
  if (entries.empty() || uCurrent == 0 || uCurrent > entries.size()) return -1;
  return entries[uCurrent - 1].changeCode;
}

// Walks back until it has undone an ungrouped entry. With A, B, C (grouped) all applied, it undoes
// C, then B, and leaves uCurrent at 1. False means nothing was applied.
bool RUndoRedoHistory::Undo() {
  RMutexLock lock(GetAppLock());
  bool taken = false;
  while (uCurrent > 0) {
    --uCurrent;
    // A copy: the step may record nothing, but the entries must not move
    // under a reference either way.
    const RUndoRedoEntry entry = entries[uCurrent];
    taken = true;
    switch (entry.kind) {
      case RUndoRedoEntry::kCreated:
        DeleteObject(entry.object, entry.changeCode, entry.undoData);
        break;
      case RUndoRedoEntry::kChanged:
        ApplyChange(entry.object, entry.changeCode, true, entry.undoData, entry.redoData);
        break;
      case RUndoRedoEntry::kDeleted:
        RecreateObject(entry.object, entry.changeCode, entry.value, entry.undoData);
        break;
      default:
        break;
    }
    if (!entry.grouped) return true;
  }
  return taken;
}

// Mirrors Undo in forward order with the redo records. The group mark is read on the following
// entry, so the first entry is redone whatever its own mark says.
bool RUndoRedoHistory::Redo() {
  RMutexLock lock(GetAppLock());
  bool taken = false;
  while (uCurrent < entries.size()) {
    const RUndoRedoEntry entry = entries[uCurrent];
    taken = true;
    switch (entry.kind) {
      case RUndoRedoEntry::kCreated:
        RecreateObject(entry.object, entry.changeCode, entry.value, entry.redoData);
        break;
      case RUndoRedoEntry::kChanged:
        ApplyChange(entry.object, entry.changeCode, false, entry.undoData, entry.redoData);
        break;
      case RUndoRedoEntry::kDeleted:
        DeleteObject(entry.object, entry.changeCode, entry.redoData);
        break;
      default:
        break;
    }
    ++uCurrent;
    if (uCurrent >= entries.size() || !entries[uCurrent].grouped) return true;
  }
  return taken;
}

void RUndoRedoHistory::Clear() {
  // Must run while uCurrent still marks the boundary: with it already at 0, applied creations
  // would count as undone and their live objects would be released.
  DropRedoEntries(true);
  const int32_t limit = iLimit;
  // A limit of 0 makes the trim remove every remaining step and release the objects of applied
  // deletions; the real limit is put back afterwards.
  iLimit = 0;
  uCurrent = 0;
  TrimToLimit(true);
  iLimit = limit;
}
