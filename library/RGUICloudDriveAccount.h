#pragma once
// RGUICloudDriveAccount: the modal panel a cloud page opens to show who is
// signed in to its drive and how much of the drive's storage is used: the
// account's e-mail address, the usage as a bar and as a line of text, a
// "Sign out" button (which hands the question back to the page) and a round
// close button. Show asks the drive client for the storage usage and the
// account on the client's worker threads, once per Show; each field shows a
// busy indicator until its posted answer arrives.
//
// Made with the page and its client, neither owned; either may be null. A
// panel without a client (a page whose drive has none) sends no query and
// closes at once with a notice; without a page, "Sign out" does nothing.
// The page closes the panel before it disconnects its client. The panel
// lives on the top layer, swallows the pointer while shown, closes on
// Escape and queues itself for deletion at the first draw after its
// background faded out. Main thread only; failures are the client's
// failure texts, shown as alerts, and leave the panel open.
#include <cstdint>

#include "gui/core/RGUIShape.h"
#include "library/RGUIDialogFrame.h"

class RCloudDriveBaseAPI;
class RGUIButton;
class RGUICloudFileList;
class RGUIEditTextMultiline;
class RGUISliderH;
class RGUIStaticText;

class RGUICloudDriveAccount : public RGUIDialogFrame {
 public:
  static constexpr int kSignOut = 100;
  static constexpr int kClose = 101;
  // The client's answers: used and total bytes (two 64-bit values), the
  // e-mail address (text), and each query's failure text.
  static constexpr int kStorage = 102;
  static constexpr int kStorageFailed = 103;
  static constexpr int kAccount = 104;
  static constexpr int kAccountFailed = 105;

  // Builds the parts; the panel stays hidden on the top layer until Show.
  RGUICloudDriveAccount(RGUICloudFileList* list, RCloudDriveBaseAPI* client,
                        bool bUseDPI = true);

  // Opens the panel and sends the two queries; nothing while open.
  void Show();
  // Hides the panel when it is open.
  void Close();
  bool IsOpen() const { return bShown; }

  RGUIStaticText* GetEmailLabel() const { return pEmailLabel; }
  RGUIEditTextMultiline* GetEmailValue() const { return pEmailValue; }
  RGUIStaticText* GetUsageLabel() const { return pUsageLabel; }
  RGUISliderH* GetUsageBar() const { return pUsageBar; }
  RGUIEditTextMultiline* GetUsageText() const { return pUsageText; }
  RGUIButton* GetSignOutButton() const { return pSignOutButton; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // Lays the panel out when its size or the screen changed; nothing at all
  // while closed.
  void Update() override;
  void ApplySkin() override;

 protected:
  bool IsDialogOpen() const override { return bShown; }
  bool OnEscape() override;

 private:
  void BuildParts();
  // Hides the panel again after Show refused (no client, no session, not
  // signed in).
  void Refuse(const std::u16string& message);
  void ShowUsage(uint64_t used, uint64_t total);

  RGUIShape shpBackground;
  RGUIStaticText* pEmailLabel = nullptr;         // child
  RGUIEditTextMultiline* pEmailValue = nullptr;  // child
  RGUIStaticText* pUsageLabel = nullptr;         // child
  RGUISliderH* pUsageBar = nullptr;              // child
  RGUIEditTextMultiline* pUsageText = nullptr;   // child
  RGUIButton* pSignOutButton = nullptr;          // child
  RGUIButton* pCloseButton = nullptr;            // child
  RGUICloudFileList* pList = nullptr;
  RCloudDriveBaseAPI* pClient = nullptr;
  bool bShown = false;
  // The last storage answer had a total to share out.
  bool bBarShown = true;
  float fLastWidth = 0;
  float fLastHeight = 0;
};
