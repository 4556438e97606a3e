#pragma once
// The set of input dialogs that are open; while it is not empty the root
// view covers the whole screen. The input dialog joins it when it opens and
// leaves it when it closes. Main thread.
class RGUIControl;

void NoteInputDialogOpen(RGUIControl* dialog, bool open);
bool IsAnyInputDialogOpen();
