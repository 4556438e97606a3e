/*
 * Tracks the living document editors in one set: the base constructor enters an editor, the
 * destructor removes it, and the queries read the set under the same mutex.
 */
#include "vevomap/document/RGUIDocumentEditor.h"

#include <set>

#include "foundation/RMutex.h"

namespace {

// Never destroyed: an editor that outlives the statics (one a static owns)
// still leaves the set.
std::set<RGUIDocumentEditor*>& OpenEditors() {
  static auto* editors = new std::set<RGUIDocumentEditor*>();
  return *editors;
}

}  // namespace

RMutex& RGUIDocumentEditor::GetMutex() {
  static auto* mtx = new RMutex("RGUIDocumentEditor::mtx");
  return *mtx;
}

RGUIDocumentEditor::RGUIDocumentEditor(int ctControlType, bool bUseDPI)
    : RGUIControl(ctControlType, bUseDPI) {
  RMutexLock lock(GetMutex());
  OpenEditors().insert(this);
}

RGUIDocumentEditor::~RGUIDocumentEditor() {
  RMutexLock lock(GetMutex());
  OpenEditors().erase(this);
}

bool RGUIDocumentEditor::IsAnyDocumentEditorBusy() {
  RMutexLock lock(GetMutex());
  for (RGUIDocumentEditor* editor : OpenEditors()) {
    // IsBusy runs with the mutex held, so an override must not wait for a thread that needs it.
    // The editor cannot leave the set meanwhile.
    if (editor->IsBusy()) return true;
  }
  return false;
}

size_t RGUIDocumentEditor::GetOpenEditorCount() {
  RMutexLock lock(GetMutex());
  return OpenEditors().size();
}
