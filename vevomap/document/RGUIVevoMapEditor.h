#pragma once
// RGUIVevoMapEditor (control type 27): the map editor as the application
// object sees it when the window is asked to close and at auto-save. Kept
// tiny until the map document arrives: a plain control that is never shown
// by the program and records the save prompts it is asked for. Main thread.
#include "gui/core/RGUIControl.h"

class RGUIVevoMapEditor : public RGUIControl {
 public:
  explicit RGUIVevoMapEditor(bool bUseDPI);

  // The document has unsaved changes.
  virtual bool IsDocumentChanged() const { return bDocumentChanged; }
  // Saves at once or asks "Save Changes"; here only counted.
  virtual void PromptSaveChanges(int reason);
  // The auto-save entry; nothing to save yet.
  virtual bool AutoSave(int reason);

  void Draw(RRectF& rect, float scale) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;

  bool bDocumentChanged = false;
  int iSavePrompts = 0;
};
