// What the page shows of the sync state besides the rows: the path
// conversions, the status lines, the pending notice, the connect page's
// texts, the New Map button, the folder's entries and its conflict note.
#include <set>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "library/RGUICloudConflictDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibraryPaths.h"
#include "text/RGUIEditTextSingleline.h"

using namespace RLibraryPaths;

const RColorRGBA RGUICloudFileList::kAlertColour{255, 255, 255, 255};

namespace {
std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }
}  // namespace

// A path already under the mirror root comes back unchanged, so converting twice does no harm.
// Without a client there is no root to add.
std::u16string RGUICloudFileList::ToLocalPath(const std::u16string& cloudPath) const {
  if (pClient == nullptr) return cloudPath;
  const std::u16string root = pClient->GetLocalAppFolder();
  if (StartsWith(cloudPath, root)) return cloudPath;
  return root + u"/" + cloudPath;
}

// With root "/d/Cloud", "/d/Cloud/Work/A.mm" becomes "Work/A.mm" and the root itself becomes an
// empty string.
std::u16string RGUICloudFileList::ToCloudPath(const std::u16string& mirrorPath) const {
  if (pClient != nullptr) {
    const std::u16string root = pClient->GetLocalAppFolder();
    if (StartsWith(mirrorPath, root)) {
      std::u16string rest = mirrorPath.substr(root.size());
      // Cloud paths have no leading separator; either kind of slash is accepted here.
      if (!rest.empty() && (rest[0] == u'/' || rest[0] == u'\\')) rest.erase(0, 1);
      return rest;
    }
  }
  const std::u16string data = RFile::GetAppDataFolder();
  // In this fallback the remainder is returned as it is, with any leading separator.
  if (StartsWith(mirrorPath, data)) return mirrorPath.substr(data.size());
  return mirrorPath;
}

void RGUICloudFileList::SetItemStatus(const std::u16string& cloudPath) {
  if (pClient == nullptr) return;
  // Only a row of the shown folder shows a status: for any other path
  // nothing is looked at.
  std::u16string local;
  RGUIDetailListItem* item = StatusRowOf(cloudPath, &local);
  if (item == nullptr) return;
  // The order of the tests below decides what a row shows: a running transfer comes before a
  // conflict, a conflict before a waiting upload, and that before a waiting download. Only then do
  // the other states count.
  const int32_t state = pClient->GetFileState(cloudPath);
  std::u16string text;
  // Stays 0 with a text; -1 goes with an empty text, for an idle row whose file or folder is in
  // the mirror.
  int code = 0;
  // Must run before the SideFileExists calls, which rely on the watched folders. A running
  // transfer is settled by its state alone and needs none of this.
  if (state != 2 && state != 3) WatchSideFolders();
  if (state == 2) {
    text = Tr(u"Uploading");
  } else if (state == 3) {
    text = Tr(u"Downloading");
  } else if (SideFileExists(kConflictsSide, cloudPath)) {
    text = Tr(u"File conflict") + u"!";
  } else if (SideFileExists(kUploadingSide, cloudPath)) {
    text = Tr(u"Waiting to upload");
  } else if (SideFileExists(kDownloadingSide, cloudPath)) {
    text = Tr(u"Waiting to download");
  } else if (state == 0 || state == 1) {
    // The row's path is the mirror path (ToLocalPath).
    if (RFile::FileExists(local) || RFile::IsFolder(local))
      code = -1;
    else
      text = Tr(u"Not ready");
  } else {
    static const char16_t* const kBusy[] = {u"Moving", u"Copying", u"Renaming", u"Deleting",
                                            u"Editing"};
    // The table starts at state 4, so state 6 reads entry 2, "Renaming". The range check keeps
    // unknown states from reading outside the five entries.
    text = state >= 4 && state <= 8 ? Tr(kBusy[state - 4]) : Tr(u"Not ready");
  }
  item->SetStatusLine(text, code);
}

void RGUICloudFileList::WatchSideFolders() {
  // The shown folder's counterparts in the side folders are watched, so
  // that a row's status needs no disk check for a folder known to lack its
  // file (they nearly always do).
  if (pWatchedClient != pClient || sWatchedFolder != sCurrentFolder) {
    const std::u16string folder = Normalised(sCurrentFolder);
    std::vector<std::u16string> counterparts;
    for (const std::u16string& root :
         {pClient->GetConflictsFolder(), pClient->GetUploadingFolder(),
          pClient->GetDownloadingFolder()})
      counterparts.push_back(folder.empty() ? root : root + u"/" + folder);
    // The counterparts must stay in the order conflicts, uploading, downloading, because
    // SideFileExists uses its side constant as the index.
    sideFolders.Set(std::move(counterparts), pClient->GetServiceFolder());
    pWatchedClient = pClient;
    sWatchedFolder = sCurrentFolder;
  }
  // Runs on every call, also when the folder has not changed, since the side folders' contents
  // change as transfers come and go.
  sideFolders.Update();
}

bool RGUICloudFileList::SideFileExists(size_t side, const std::u16string& cloudPath) {
  // The last component is enough because the watched folders already match the shown folder. A
  // path from another folder would be looked up in the wrong place, which is why SetItemStatus
  // first makes sure of a row.
  const std::u16string name = LastComponent(cloudPath);
  if (sideFolders.Lacks(side, name)) return false;
  // Not being known to lack the file is no proof that it exists, so the disk decides.
  return RFile::FileExists(sideFolders.GetFolders()[side] + u"/" + name);
}

RGUIDetailListItem* RGUICloudFileList::StatusRowOf(const std::u16string& cloudPath,
                                                   std::u16string* mirrorPath) {
  if (pClient == nullptr || pDetailList == nullptr || !IsControlAlive(pDetailList)) return nullptr;
  const std::u16string local = pClient->GetLocalAppFolder() + u"/" + cloudPath;
  // Only rows of the shown folder change.
  if (FolderOf(local) != GetCurrentFullPath()) return nullptr;
  RGUIDetailListItem* item = FindRow(local);
  if (item == nullptr || !IsControlAlive(item, RGUIDetailListItem::kType)) return nullptr;
  // Written only when a row is returned; on the null returns the caller's string is untouched.
  if (mirrorPath != nullptr) *mirrorPath = local;
  return item;
}

void RGUICloudFileList::SetItemStatusText(const std::u16string& cloudPath,
                                          const std::u16string& text, int code) {
  if (RGUIDetailListItem* item = StatusRowOf(cloudPath)) item->SetStatusLine(text, code);
}

void RGUICloudFileList::SetPendingAlert(const std::u16string& message,
                                        const std::u16string& firstText, int firstId,
                                        const std::u16string& secondText, int secondId,
                                        const std::u16string& icon, const RColorRGBA& colour) {
  // Workers set it while the tick may be taking it.
  std::lock_guard<std::mutex> lock(mtxAlert);
  // There is a single slot: a new alert replaces one not yet taken. Filling all fields under one
  // lock keeps the reader from mixing two alerts.
  pendingAlert.message = message;
  pendingAlert.firstText = firstText;
  pendingAlert.firstId = firstId;
  pendingAlert.secondText = secondText;
  pendingAlert.secondId = secondId;
  pendingAlert.icon = icon;
  pendingAlert.colour = colour;
}

void RGUICloudFileList::ClearPendingAlert() {
  std::lock_guard<std::mutex> lock(mtxAlert);
  pendingAlert = PendingAlert{};
  // The reset record is given the default colour explicitly, here and after a take.
  pendingAlert.colour = kAlertColour;
}

bool RGUICloudFileList::TakePendingAlert(PendingAlert& alert) {
  std::lock_guard<std::mutex> lock(mtxAlert);
  // An empty message is the mark for "no alert", so an alert set without a message is never
  // delivered.
  if (pendingAlert.message.empty()) return false;
  alert = std::move(pendingAlert);
  // The moved-from record has no defined content; resetting it makes the next call return false,
  // so each alert is taken once.
  pendingAlert = PendingAlert{};
  pendingAlert.colour = kAlertColour;
  return true;
}

RGUICloudFileList::PendingAlert RGUICloudFileList::GetPendingAlert() const {
  std::lock_guard<std::mutex> lock(mtxAlert);
  // Returns a copy and leaves the alert waiting, unlike TakePendingAlert.
  return pendingAlert;
}

void RGUICloudFileList::SetConnectPageTexts() {
  const auto set = [](RGUIControl* control, const char16_t* text) {
    // Controls that are missing or already gone are skipped, so the texts can be set while only
    // part of the page exists.
    if (control != nullptr && IsControlAlive(control)) control->SetText(Tr(text).c_str());
  };
  set(pConnectButton, u"Click here to Connect");
  set(pRemoveButton, u"Remove");
  set(pCancelButton, u"Cancel");
  set(pRetryButton, u"Retry");
  set(pOtherWayButton, u"Try another way");
  // Only the hint is translated; what the user has pasted is kept.
  if (pCodeField != nullptr && IsControlAlive(pCodeField)) pCodeField->SetHint(Tr(u"Paste here"));
  if (pConnectingLabel != nullptr && IsControlAlive(pConnectingLabel)) {
    pConnectingLabel->sText = Tr(u"Connecting") + u"...";
    pConnectingLabel->InvalidateAll(false);
  }
  InvalidateAll(true);
}

void RGUICloudFileList::UpdateNewMapButton() {
  if (pClient == nullptr || !EditorAlive() || pNewMapButton == nullptr ||
      !IsControlAlive(pNewMapButton))
    return;
  // A list that is missing or gone does not count as empty, so the button stays hidden until there
  // is a list to judge by.
  const bool empty =
      pDetailList != nullptr && IsControlAlive(pDetailList) && pDetailList->GetItemCount() == 0;
  // The button needs a saved session, an empty list and no connect page. Visibility is changed
  // only when it differs.
  if (!pClient->HasSavedSession() || !empty || bConnectPageShown.load()) {
    if (pNewMapButton->bVisible) pNewMapButton->SetVisible(false);
    return;
  }
  const std::u16string text = Tr(u"New Map");
  if (!pNewMapButton->bVisible) pNewMapButton->SetVisible(true);
  // The null test must come first, since comparing a string with a null pointer is undefined.
  if (pNewMapButton->GetText() == nullptr || text != pNewMapButton->GetText())
    pNewMapButton->SetText(text.c_str());
  const float w = bUseDPI ? DpiScaleX(300) : 300;
  const float h = bUseDPI ? DpiScaleY(350) : 350;
  pNewMapButton->SetSize(w, h);
  // Centred on the page: a width of 1000 and a button of 300 give x = 350.
  pNewMapButton->SetPosition((iWidth - w) / 2, (iHeight - h) / 2);
}

bool RGUICloudFileList::AddFolderEntries(const std::map<std::u16string, bool>& entries) {
  if (pClient == nullptr) return false;
  const std::u16string root = pClient->GetLocalAppFolder();
  const std::u16string folder = sCurrentFolder.empty() ? root : root + u"/" + sCurrentFolder;
  // A folder not yet in the mirror is created first; if that fails, no row is added.
  if (!RFile::IsFolder(folder) && !RFile::CreateFolderTree(folder)) return false;
  for (const auto& [path, isFolder] : entries)
    MakeItem(StartsWith(path, root) ? path : root + u"/" + path, isFolder);
  // The row count may have changed, and with it whether the button belongs on the page.
  UpdateNewMapButton();
  return true;
}

void RGUICloudFileList::ShowFolderConflict() {
  if (pClient == nullptr) return;
  const std::u16string conflicts = pClient->GetConflictsFolder();
  const std::u16string folder =
      sCurrentFolder.empty() ? conflicts : conflicts + u"/" + sCurrentFolder;
  std::set<std::u16string> notes;
  RFile::ListFolderToSet(folder, notes, false, false, true);
  if (notes.empty()) return;
  // The set is sorted, so of "A.mm" and "B.mm" the first is raised; one call shows one conflict.
  // The note's path relative to the conflicts folder is the cloud path of the file.
  const std::u16string path = RFile::GetRelativePath(*notes.begin(), conflicts);
  ShowConflictDialog(path, pClient->GetCloudTime(path), false);
}

void RGUICloudFileList::ShowConflictDialog(const std::u16string& cloudPath,
                                           const std::u16string& cloudTime, bool open) {
  // A refused registration ends the call before a dialog is created.
  if (pClient == nullptr || !RegisterConflictDialog(pClient, cloudPath)) return;
  auto* dialog = new RGUICloudConflictDialog(this, pClient, pEditor, cloudPath, cloudTime, open,
                                             true);
  dialog->Show();
}
