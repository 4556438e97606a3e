#pragma once
// RGUICloudFileList (control type 78): the drive page of one cloud drive.
// A stand-in until the cloud library arrives: it holds its drive's client
// (may be null, not owned) and the drive's name, lists nothing, its page
// operations are the base's "Not available yet" and its account operations
// only count their calls. Main thread only.
#include <string>

#include "library/RGUIBaseFileList.h"

class RCloudDriveBaseAPI;

class RGUICloudFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 78;

  RGUICloudFileList(RCloudDriveBaseAPI* client, const std::u16string& driveName, bool bUseDPI);

  RCloudDriveBaseAPI* GetCloudClient() const { return pClient; }

  // The account panel, sign-in, resync and the confirmed removal of the
  // drive.
  virtual void OpenAccountPanel() { ++iAccountPanels; }
  virtual void PostConnectCommand() { ++iConnects; }
  virtual void RequestResync() { ++iResyncs; }
  virtual void ConfirmDisconnect() { ++iDisconnects; }

  bool IsCloudList() const override { return true; }
  std::u16string GetDriveTypeName() const override { return sDriveName; }

  int iAccountPanels = 0;
  int iConnects = 0;
  int iResyncs = 0;
  int iDisconnects = 0;

 protected:
  RCloudDriveBaseAPI* pClient = nullptr;
  std::u16string sDriveName;
};
