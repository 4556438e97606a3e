#pragma once
// RGUIBaseFileList: one drive page of the home screen's map library, the
// interface through which the library, the home screen's menus and the
// application reach a local or a cloud list. Until the map library arrives
// the page operations are those of this base: each tells the user, by the
// action-bar message "Not available yet", that it is not available. Main
// thread only; operations report failure by their result or by a message
// to the user.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIBaseFileList : public RGUIControl {
 public:
  // The command a list posts to itself to refresh.
  static constexpr int kRefreshCommand = 63;

  RGUIBaseFileList(int type, bool bUseDPI);

  virtual bool IsCloudList() const { return false; }
  virtual bool IsLocalList() const { return false; }
  // The list's group name in the settings store ("Local", a service name).
  virtual std::u16string GetDriveTypeName() const = 0;
  virtual void BuildSortMenu(RGUIControl* anchor);
  // Restores the sort key and rebuilds the rows of the current folder.
  virtual void LoadListSettings() {}
  // Every row built again (layout or detail settings changed).
  virtual void RebuildItems() {}
  virtual void ShowRecoverableItems(RGUIControl* anchor);
  // False when nothing was started.
  virtual bool OpenMap(const std::u16string& path);
  // The open dialog for a map file; false when it could not be shown.
  virtual bool ShowOpenFileDialog();
  // The map editor's auto-save when it is shown; false when nothing saved.
  virtual bool AutoSaveOpenMap(int /*reason*/) { return false; }
  virtual void CreateNewMap();
  virtual void CreateNewFolder();
  // Enters the selection mode for deleting or exporting maps, the row
  // (may be null) checked.
  virtual void DeleteItems(RGUIControl* row);
  virtual void ExportItems(RGUIControl* row);

  // Posts the refresh command to the list itself.
  void PostRefresh();

  // The refresh command; no rows yet, so the background shows through.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;

  // What the stand-in lists answer to a page operation, as an action-bar
  // message.
  static const char16_t kNotAvailableMessage[];

 protected:
  static void ShowNotAvailable();
};
