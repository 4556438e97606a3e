/*
 * Keeps one shared table of function pointers, which Install merges field by field, so owners can
 * fill their parts in any order.
 */
#include "gui/widgets/RSearchRevealHooks.h"

namespace {
RSearchRevealHooks::Table& Hooks() {
  static RSearchRevealHooks::Table table;
  return table;
}

template <typename T>
void Merge(T& into, T from) {
  if (from) into = from;
}
}  // namespace

void RSearchRevealHooks::Install(const Table& table) {
  Table& t = Hooks();
  Merge(t.findTreeItem, table.findTreeItem);
  Merge(t.expandTreeItem, table.expandTreeItem);
  Merge(t.expandMapNode, table.expandMapNode);
  Merge(t.relayoutFromTop, table.relayoutFromTop);
  Merge(t.markGroupsDirty, table.markGroupsDirty);
}

void RSearchRevealHooks::Reset() { Hooks() = Table(); }

// Returns a copy, so a table fetched earlier does not see later installs.
RSearchRevealHooks::Table RSearchRevealHooks::Get() { return Hooks(); }
