#pragma once
// RGUILocalFileList (control type 77): the drive page of the maps kept on
// this computer, in the data folder's folder of the given name. A stand-in
// until the map library arrives: it lists nothing and its page operations
// are the base's "Not available yet", but for OpenMap, which opens a map
// handed to the program (command line, second instance) in the editor; it
// counts the settings loads and rebuilds it is asked for. Main thread only.
#include <string>

#include "library/RGUIBaseFileList.h"

class RGUIVevoMapEditor;

class RGUILocalFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 77;
  // The ids the editor posts back to the page when it is left.
  static constexpr int kEditorReturnIds[3] = {95, 96, 97};

  RGUILocalFileList(const std::u16string& folderName, bool bUseDPI);

  // The map editor's open job with the editor shown in edit mode; true
  // once started. Refused (false) without a live editor; while the editor
  // opens, saves or imports ("Busy! Try again later."); and while it shows
  // a map with unsaved changes, which it offers to save instead. A path
  // that names no map fails in the open job, which tells the user.
  bool OpenMap(const std::u16string& path) override;
  bool IsLocalList() const override { return true; }
  std::u16string GetDriveTypeName() const override { return u"Local"; }
  void LoadListSettings() override { ++iSettingsLoads; }
  void RebuildItems() override { ++iRebuilds; }

  const std::u16string& GetFolderName() const { return sFolderName; }
  int GetRebuildCount() const { return iRebuilds; }
  int GetSettingsLoadCount() const { return iSettingsLoads; }

  // Set by the library before any open (not owned).
  RGUIVevoMapEditor* pEditor = nullptr;

 protected:
  std::u16string sFolderName;
  int iRebuilds = 0;
  int iSettingsLoads = 0;
};
