#pragma once
// RGUIBaseWizard (control type 70): what the home screen and the map
// library know of a multi-step dialog: it is shown for a target and a
// receiver, goes back and forth between its steps, finishes, and closes.
// The concrete wizard holds the steps; this base only names them.
//
// Main thread only. Nothing here fails; the concrete wizard reports its
// outcomes by posting the ids it was shown with.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIVevoMapEditor;

class RGUIBaseWizard : public RGUIControl {
 public:
  static constexpr int kType = 70;

  explicit RGUIBaseWizard(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

  // The target editor is kept only when it is a live map editor.
  virtual void Show(RGUIVevoMapEditor* editor, const std::u16string& folder,
                    const std::u16string& name, int cancelledId, int createdId,
                    int blankCreatedId, int editorId1, int editorId2, int editorId3,
                    RInput* receiver) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Back() = 0;
  virtual void Next() = 0;
  virtual void Finish() = 0;
  virtual bool IsBlankMap() const = 0;
  virtual int GetStep() const = 0;
};
