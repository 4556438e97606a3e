/*
 * Keeps the open dialogs as a set of pointers, so noting one twice counts once and removing an
 * absent one does nothing.
 */
#include "gui/widgets/ROpenInputDialogs.h"

#include <set>

namespace {
std::set<RGUIControl*>& OpenDialogs() {
  static std::set<RGUIControl*> open;
  return open;
}
}  // namespace

void NoteInputDialogOpen(RGUIControl* dialog, bool open) {
  if (dialog == nullptr) return;
  if (open) {
    OpenDialogs().insert(dialog);
  } else {
    OpenDialogs().erase(dialog);
  }
}

bool IsAnyInputDialogOpen() { return !OpenDialogs().empty(); }
