/*
 * Keeps one process-wide table of function pointers that several folders fill piece by piece.
 * Install merges into it and Get returns a copy, both under the application lock. A caller
 * therefore runs a hook after that lock is released, and later installs do not reach a copy
 * already taken.
 */
#include "gui/core/RGuiHooks.h"

#include "foundation/RAppLock.h"

namespace {
RGuiHooks::Table& Hooks() {
  static RGuiHooks::Table table;
  return table;
}

template <typename T>
void Merge(T& into, T from) {
  // Null means keep, so Install can replace a hook but not remove it; Reset does that.
  if (from) into = from;
}
}  // namespace

void RGuiHooks::Install(const Table& table) {
  RMutexLock lock(GetAppLock());
  Table& t = Hooks();
  // A field added to Table needs its own line here, or its hook is silently ignored.
  Merge(t.showActionBarMessage, table.showActionBarMessage);
  Merge(t.showAlertMessage, table.showAlertMessage);
  Merge(t.closeAllActionBars, table.closeAllActionBars);
  Merge(t.formatBarLength, table.formatBarLength);
  Merge(t.isAnyDocumentEditorBusy, table.isAnyDocumentEditorBusy);
  Merge(t.getDocumentCacheFolder, table.getDocumentCacheFolder);
  Merge(t.markDocumentChanged, table.markDocumentChanged);
  Merge(t.clearAudioPlayers, table.clearAudioPlayers);
  Merge(t.clearScrollDragHandlers, table.clearScrollDragHandlers);
  Merge(t.buildSharedTextControls, table.buildSharedTextControls);
  Merge(t.getSharedTextControls, table.getSharedTextControls);
  Merge(t.setTextEditAnchor, table.setTextEditAnchor);
  Merge(t.afterReRegister, table.afterReRegister);
  Merge(t.hitTestConnection, table.hitTestConnection);
}

void RGuiHooks::Reset() {
  RMutexLock lock(GetAppLock());
  Hooks() = Table();
}

RGuiHooks::Table RGuiHooks::Get() {
  RMutexLock lock(GetAppLock());
  return Hooks();
}
