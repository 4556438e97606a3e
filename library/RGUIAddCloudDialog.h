#pragma once
// RGUIAddCloudDialog: the small modal dialog behind the map library's
// add-cloud tab. Over a dimmed screen, a rounded panel titled "Select Cloud
// Service" offers each cloud service that can still be added (its mirror
// folder is missing and its status setting is not "off"; the OneDrive
// button is never shown), warns first about a service whose status is
// "beta", and posts the chosen service type (2 Google Drive, 4 Dropbox, 16
// OneDrive) with the choice id, or 16 with the closed id from the close
// button, to its target. Escape closes it without a word.
//
// One dialog per request: built hidden on the top layer, shown by its
// owner, and queued for deletion at the first draw after it was closed.
// Main thread only. Nothing fails: an unknown command is not handled.
//
// Sources: RGUIAddCloudDialog.cpp (parts, commands, input);
// RGUIAddCloudDialogLayout.cpp (layout, drawing, skin).
#include "gui/core/RGUIShape.h"
#include "library/RGUIDialogFrame.h"

class RGUIButton;
class RGUIStaticText;

class RGUIAddCloudDialog : public RGUIDialogFrame {
 public:
  // Commands of the dialog's own buttons and warnings.
  static constexpr int kGoogleDrive = 104;
  static constexpr int kGoogleDriveWarningOk = 105;
  static constexpr int kGoogleDriveWarningCancel = 106;
  static constexpr int kDropBox = 107;
  static constexpr int kDropBoxWarningOk = 108;
  static constexpr int kDropBoxWarningCancel = 109;
  static constexpr int kOneDrive = 110;
  static constexpr int kClose = 200;
  // The value the close button posts with the closed id.
  static constexpr int kClosedValue = 16;

  explicit RGUIAddCloudDialog(bool bUseDPI);

  // Makes the parts; the dialog stays hidden and joins the top layer.
  void BuildParts();
  // The height the dialog needs for the services whose folders are
  // missing.
  float GetContentHeight() const;
  // Hides the dialog when it is shown.
  void Close();

  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIButton* GetGoogleDriveButton() const { return pGoogleDrive; }
  RGUIButton* GetDropBoxButton() const { return pDropBox; }
  RGUIButton* GetOneDriveButton() const { return pOneDrive; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void ApplySkin() override;

  // Set by the owner before it sets the shown flag.
  int iChoiceId = 0;
  int iClosedId = 0;
  RInput* pTarget = nullptr;
  bool bShown = false;

 protected:
  void Choose(int serviceType);
  void WarnAboutBeta(bool googleDrive, int okId, int cancelId);

  // ---- The frame's questions ----
  bool IsDialogOpen() const override { return bShown; }
  // Escape closes without a word.
  bool OnEscape() override;

  RGUIShape shpPanel;
  RGUIStaticText* pTitle = nullptr;        // child
  RGUIButton* pGoogleDrive = nullptr;      // child
  RGUIButton* pDropBox = nullptr;          // child
  RGUIButton* pOneDrive = nullptr;         // child
  RGUIButton* pCloseButton = nullptr;      // child
  float fLastWidth = 0;
  float fLastHeight = 0;
};
