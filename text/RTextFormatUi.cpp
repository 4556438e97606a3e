/*
 * Keeps one table of function pointers for the program, into which Install merges entries and from
 * which Get returns a copy, with the application lock held for each access.
 */
#include "text/RTextFormatUi.h"

#include "foundation/RAppLock.h"

namespace {
RTextFormatUi::Table& Entries() {
  static RTextFormatUi::Table table;
  return table;
}

template <typename T>
void Merge(T& into, T from) {
  // A null entry in a later call leaves an earlier one in place.
  if (from) into = from;
}
}  // namespace

void RTextFormatUi::Install(const Table& table) {
  RMutexLock lock(GetAppLock());
  Table& t = Entries();
  Merge(t.openPopup, table.openPopup);
  Merge(t.showContextMenu, table.showContextMenu);
  Merge(t.showFormatButton, table.showFormatButton);
  Merge(t.createFormatButton, table.createFormatButton);
  Merge(t.placeFormatButton, table.placeFormatButton);
  Merge(t.closeFormatToolBars, table.closeFormatToolBars);
}

void RTextFormatUi::Reset() {
  RMutexLock lock(GetAppLock());
  Entries() = Table();
}

RTextFormatUi::Table RTextFormatUi::Get() {
  RMutexLock lock(GetAppLock());
  return Entries();
}
