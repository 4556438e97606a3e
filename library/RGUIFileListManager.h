#pragma once
// RGUIFileListManager (control type 79): the home screen's map library, a
// page flipper of drive pages, and the shared file browser as others see
// it. Until the map library arrives it holds one local drive page and the
// file browser is never open. Main thread only; nothing fails: before
// BuildParts there is no page, and callers test GetCurrentPage for null.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIBaseFileList;
class RGUIPageFlipper;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;

class RGUIFileListManager : public RGUIControl {
 public:
  static constexpr int kType = 79;

  explicit RGUIFileListManager(bool bUseDPI);

  // Builds the page flipper and the drive pages (here the local page, whose
  // maps live in the data folder's folder of that name).
  virtual void BuildParts(RGUIVevoMapEditor* editor, RGUIVevoMapWizard* wizard,
                          const std::u16string& folderName,
                          const std::u16string& enumerationName, bool useDpi);
  // The page on screen; null without pages.
  virtual RGUIBaseFileList* GetCurrentPage() const;
  // The offer to reload a map that failed to load, the last page and path:
  // nothing to restore yet.
  virtual void RestoreLastState() {}
  // Every page rebuilds its rows.
  virtual void RebuildAllLists();

  RGUIPageFlipper* GetPageFlipper() const { return pFlipper; }

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;

  // Set before BuildParts.
  RGUIVevoMapEditor* pEditor = nullptr;

 protected:
  RGUIPageFlipper* pFlipper = nullptr;  // child
  RGUIVevoMapWizard* pWizard = nullptr;
  std::u16string sEnumerationName;
};
