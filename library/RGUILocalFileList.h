#pragma once
// RGUILocalFileList (control type 77): the drive page of the maps kept on
// this computer, in the data folder's folder of the given name. A stand-in
// until the map library arrives: it lists nothing and its page operations
// are the base's "Not available yet"; it counts the settings loads and
// rebuilds it is asked for. Main thread only.
#include <string>

#include "library/RGUIBaseFileList.h"

class RGUILocalFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 77;

  RGUILocalFileList(const std::u16string& folderName, bool bUseDPI);

  bool IsLocalList() const override { return true; }
  std::u16string GetDriveTypeName() const override { return u"Local"; }
  void LoadListSettings() override { ++iSettingsLoads; }
  void RebuildItems() override { ++iRebuilds; }

  const std::u16string& GetFolderName() const { return sFolderName; }
  int GetRebuildCount() const { return iRebuilds; }
  int GetSettingsLoadCount() const { return iSettingsLoads; }

 protected:
  std::u16string sFolderName;
  int iRebuilds = 0;
  int iSettingsLoads = 0;
};
