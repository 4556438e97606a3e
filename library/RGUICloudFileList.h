#pragma once
// RGUICloudFileList (control type 78): the drive page of one cloud drive,
// named by its service type (1 iCloud, 2 Google Drive, 4 Dropbox, 8 RCloud,
// 16 OneDrive). A stand-in until the cloud library arrives: it knows its
// drive's icon, names and service type, has no drive client of its own (a
// caller may lend one, not owned), so its root is "" and it lists nothing;
// its page operations are the base's "Not available yet" and its account
// operations only count their calls. Main thread only.
#include <string>

#include "library/RGUIBaseFileList.h"

class RCloudDriveBaseAPI;
class RGUIFileListManager;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;

class RGUICloudFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 78;
  static constexpr int kICloud = 1;
  static constexpr int kGoogleDrive = 2;
  static constexpr int kDropBox = 4;
  static constexpr int kRCloud = 8;
  static constexpr int kOneDrive = 16;

  // manager, editor and wizard may be null.
  RGUICloudFileList(int serviceType, RGUIFileListManager* manager, RGUIVevoMapEditor* editor,
                    RGUIVevoMapWizard* wizard, bool bUseDPI);

  int GetServiceType() const { return iServiceType; }
  RCloudDriveBaseAPI* GetCloudClient() const { return pClient; }
  // Lends the page a drive client (null takes it back).
  void SetCloudClient(RCloudDriveBaseAPI* client) { pClient = client; }

  // The account panel, sign-in, resync and the confirmed removal of the
  // drive.
  virtual void OpenAccountPanel() { ++iAccountPanels; }
  virtual void PostConnectCommand() { ++iConnects; }
  virtual void RequestResync() { ++iResyncs; }
  virtual void ConfirmDisconnect() { ++iDisconnects; }

  std::u16string GetDriveIcon() const override;
  std::u16string GetDriveDisplayName() const override;
  bool IsCloudList() const override { return true; }
  std::u16string GetDriveTypeName() const override;
  // No mirror folder without a client of its own.
  std::u16string GetRootPath() override { return std::u16string(); }

  int iAccountPanels = 0;
  int iConnects = 0;
  int iResyncs = 0;
  int iDisconnects = 0;

 protected:
  int iServiceType = 0;
  RGUIFileListManager* pManager = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  RGUIVevoMapWizard* pWizard = nullptr;
  RCloudDriveBaseAPI* pClient = nullptr;
};
