#pragma once
// The home screen's drive pages and the shared file browser as the
// application object sees them. Kept tiny until the map library arrives:
// the root view holds no file list manager, so document paths that reach
// the application are dropped, and the file browser is never open. Main
// thread.
#include <string>

#include "gui/core/RGUIControl.h"

// One drive page: a list of maps.
class RGUIFileList : public RGUIControl {
 public:
  explicit RGUIFileList(bool bUseDPI);
  // Opens the path like a picked map.
  virtual bool OpenMap(const std::u16string& path);
  // Forwards to the map editor when it is shown.
  virtual bool AutoSave(int reason);
  void Draw(RRectF& rect, float scale) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
};

// RGUIFileListManager (control type 79): the drive pages.
class RGUIFileListManager : public RGUIControl {
 public:
  explicit RGUIFileListManager(bool bUseDPI);
  // The page on screen; null without pages.
  virtual RGUIFileList* GetCurrentPage() const { return nullptr; }
  void Draw(RRectF& rect, float scale) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
};

class RGUIFileBrowser {
 public:
  RGUIFileBrowser() = delete;
  // The shared file browser exists, is alive and is open.
  static bool IsOpen() { return false; }
};
