#pragma once
// RGUIVevoMapEditor (control type 27): the map editor as the application
// object and the home screen see it. Kept tiny until the map document
// arrives: a plain control that is hidden (no map is open) unless someone
// shows it, draws nothing, takes the input inside it while shown, records
// the save prompts it is asked for, and finds the cache folders that open
// maps leave in the data folder. Main thread.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIVevoMapEditor : public RGUIControl {
 public:
  static constexpr int kType = 27;

  explicit RGUIVevoMapEditor(bool bUseDPI);

  // The document has unsaved changes.
  virtual bool IsDocumentChanged() const { return bDocumentChanged; }
  // Saves at once or asks "Save Changes"; here only counted.
  virtual void PromptSaveChanges(int reason);
  // The auto-save entry; nothing to save yet.
  virtual bool AutoSave(int reason);
  // Some map's cache folder exists (a map was open when the program ended).
  virtual bool HasCachedMaps() const;

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;

  bool bDocumentChanged = false;
  int iSavePrompts = 0;
  int iInputEvents = 0;
};

// A map's cache folder name: 32 upper-case hexadecimal digits, "_" and the
// map's extension.
bool IsMapCacheFolderName(const std::u16string& name);
