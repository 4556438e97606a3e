#include "vevomap/document/RGUIDocumentEditor.h"

#include <set>

#include "foundation/RMutex.h"

namespace {

std::set<RGUIDocumentEditor*>& OpenEditors() {
  static std::set<RGUIDocumentEditor*> editors;
  return editors;
}

}  // namespace

RMutex& RGUIDocumentEditor::GetMutex() {
  static RMutex mtx("RGUIDocumentEditor::mtx");
  return mtx;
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
    if (editor->IsBusy()) return true;
  }
  return false;
}

size_t RGUIDocumentEditor::GetOpenEditorCount() {
  RMutexLock lock(GetMutex());
  return OpenEditors().size();
}
