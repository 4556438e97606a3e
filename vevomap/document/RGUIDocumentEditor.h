#pragma once
// RGUIDocumentEditor: the abstract base of controls that are documents (the
// map editor). Every document editor is in one process-wide set from its
// construction to its destruction, guarded by "RGUIDocumentEditor::mtx";
// the toolkit's deferred deletion postpones every deletion while any of
// them answers true to IsBusy (IsAnyDocumentEditorBusy, installed as the
// toolkit's hook). Main thread; the set may be read from any thread.
#include "gui/core/RGUIControl.h"

class RMutex;

class RGUIDocumentEditor : public RGUIControl {
 public:
  RGUIDocumentEditor(int ctControlType, bool bUseDPI);
  ~RGUIDocumentEditor() override;

  // A job is loading, importing or saving the document. The base answers
  // false, also while a derived editor is being destroyed.
  virtual bool IsBusy() const { return false; }

  // Whether any open document editor is busy; takes
  // "RGUIDocumentEditor::mtx" itself.
  static bool IsAnyDocumentEditorBusy();
  static size_t GetOpenEditorCount();
  static RMutex& GetMutex();
};
