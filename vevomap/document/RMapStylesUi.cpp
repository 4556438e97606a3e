/*
 * Keeps one process-wide table of function pointers and forwards the document's style calls
 * through it. Installing and reading take the application lock, and each forwarder works on a
 * copy, so the lock taken for the read is released before the installed function runs.
 */
#include "vevomap/document/RMapStylesUi.h"

#include "foundation/RAppLock.h"

namespace {

RMapStylesUi::Table& Storage() {
  static RMapStylesUi::Table table;
  return table;
}

// A null value leaves the target as it was, so several Install calls can each fill part of the
// table, and only Reset can empty an entry again.
template <typename T>
void Merge(T& target, T value) {
  if (value) target = value;
}

}  // namespace

void RMapStylesUi::Install(const Table& table) {
  RMutexLock lock(GetAppLock());
  Table& t = Storage();
  Merge(t.applyThemeLevelStyle, table.applyThemeLevelStyle);
  Merge(t.applyDepthLineWidths, table.applyDepthLineWidths);
  Merge(t.findTheme, table.findTheme);
  Merge(t.findPaletteGroups, table.findPaletteGroups);
}

void RMapStylesUi::Reset() {
  RMutexLock lock(GetAppLock());
  Storage() = Table();
}

RMapStylesUi::Table RMapStylesUi::Get() {
  RMutexLock lock(GetAppLock());
  return Storage();
}

void ApplyThemeLevelStyle(RGUIVevoMapNode* node, int level, bool flag1, bool flag2) {
  if (auto fn = RMapStylesUi::Get().applyThemeLevelStyle) fn(node, level, flag1, flag2);
}

void ApplyDepthLineWidths(RGUIVevoMapNode* node) {
  if (auto fn = RMapStylesUi::Get().applyDepthLineWidths) fn(node);
}

ThemeLevelStyle FindThemeLevelStyle(int themeId) {
  if (auto fn = RMapStylesUi::Get().findTheme) return fn(themeId);
  return ThemeLevelStyle();
}

bool FindPaletteGroups(const std::u16string& name, std::vector<ColorGroup>& groups) {
  if (auto fn = RMapStylesUi::Get().findPaletteGroups) return fn(name, groups);
  return false;
}
