// The file commands: new maps and folders, names, the selection modes,
// copies and moves, opening maps, and the drive's disconnect, resync and
// account panel.
#include <algorithm>
#include <thread>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RShare.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudConflictDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUICloudDriveAccount.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUISimpleFolderSelection.h"
#include "library/RLibraryPaths.h"
#include "library/RMapDetailsPool.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
// The type number IsControlAlive must confirm before pNameDialog is used again.
constexpr int kInputDialogType = 38;
constexpr int kManagerType = 79;
// Bounds the search for a free numbered name in DuplicateItem, so that the loop ends even if every
// candidate is taken.
constexpr int kMaxTries = 100000;
// Given to the name field as its forbidden characters. Both path separators are among them,
// because a typed name is joined to its folder with "/" and must stay one component.
constexpr char16_t kForbidden[] = u"<>:\"/\\|?*\b\r\n\t";

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// Rows can be removed while a menu, prompt or command still holds their pointer. The registry is
// asked for both life and type before the cast, and callers treat null as "the row has gone".
RGUIDetailListItem* AsLiveItem(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, RGUIDetailListItem::kType)) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}

void Floating(const std::u16string& text) { ShowActionBarMessage(text, 0, 5000); }
}  // namespace

// ---------------------------------------------------------------------------
// Names.

void RGUICloudFileList::ShowNamePrompt(const std::u16string& title, const std::u16string& initial,
                                       const std::u16string& okText, int okId,
                                       const std::u16string& cancelText, int cancelId) {
  // One dialog serves all the name prompts and is made again when the old one is no longer alive.
  // The call returns before the user has answered: the answer reaches this page as the command
  // okId or cancelId.
  if (pNameDialog == nullptr || !IsControlAlive(pNameDialog, kInputDialogType))
    pNameDialog = new RGUIInputDialog(true);
  // The field is filled anew on each call, so a reused dialog does not show the name typed for an
  // earlier prompt.
  pNameDialog->SetupField(0, u"", initial, u"", kForbidden, false,
                          RGUIColorManager::GetInstance().GetTextColor());
  // "Next" is the keyboard's caption only.
  pNameDialog->Show(0, title, okId, cancelId, this, okText, cancelText, 0, u"Next");
}

// Asks for a saved session, not for a live sign-in, so a prompt can open while the client is still
// connecting. CreateFolderNamed therefore tests IsSignedIn itself once the name is known.
bool RGUICloudFileList::MayCreateItems() {
  if (pClient == nullptr) {
    SetPendingAlert(Tr(u"Cloud service is not yet connected."));
    return false;
  }
  if (!pClient->HasSavedSession()) {
    SetPendingAlert(Tr(u"First, you need to sign in to the cloud service") + u": " +
                    GetDriveTypeName());
    return false;
  }
  return true;
}

void RGUICloudFileList::CreateNewMap() {
  if (!MayCreateItems()) return;
  // Unsaved changes in the shown editor are settled before a new map is named. This call ends
  // without a name prompt; the user's answer arrives as kSaveAnswered or kSaveCancelled.
  if (EditorAlive() && pEditor->IsShown() && pEditor->IsModified()) {
    pEditor->PromptSaveChanges(false, kSaveAnswered, kSaveCancelled, this);
    return;
  }
  ShowNamePrompt(Tr(u"New Map"), u"", Tr(u"Create"), kNewMapNamed, Tr(u"Cancel"), 81);
}

void RGUICloudFileList::CreateNewFolder() {
  if (!MayCreateItems()) return;
  ShowNamePrompt(Tr(u"New Folder"), u"", Tr(u"Create"), kFolderNamed, Tr(u"Cancel"), 129);
}

void RGUICloudFileList::CreateFolderNamed(const std::u16string& name) {
  EndSelectionModes();
  if (pClient == nullptr || !pClient->IsSignedIn()) return;
  // The name is kept in a member, trimmed in place, so it outlives this call while the cloud
  // request runs.
  sEnteredName = name;
  RStringUtils::Trim(sEnteredName);
  const std::u16string path = GetCurrentFullPath() + u"/" + sEnteredName;
  // The check looks at the local mirror, which spares a cloud request for a folder already there.
  if (RFile::IsFolder(path)) {
    Floating(Tr(u"That folder already exists."));
    return;
  }
  // Nothing is created in this function beyond the request: the outcome comes back later as
  // kFolderCreated or kFolderCreateFailed.
  pClient->CreateFolderAsync(ToCloudPath(path), kFolderCreated, kFolderCreateFailed, this);
}

void RGUICloudFileList::RenameItem(RGUIControl* row, const std::u16string& title,
                                   const std::u16string& confirm) {
  RGUIDetailListItem* item = AsLiveItem(row);
  if (pClient == nullptr || item == nullptr) return;
  // FinishRename works from this path, not from the row, so the rename still has its source if a
  // rebuild removes the row while the prompt is open.
  sRenameSource = item->GetHiddenInfo();
  EndSelectionModes();
  // The prompt offers the name without its extension; FinishRename puts the extension back through
  // CompleteName.
  ShowNamePrompt(title, BaseNameOf(sRenameSource), confirm, kMapNameConfirm, Tr(u"Cancel"),
                 kMapNameCancel);
}

void RGUICloudFileList::RenameFolder(RGUIControl* row, const std::u16string& title,
                                     const std::u16string& confirm) {
  RGUIDetailListItem* item = AsLiveItem(row);
  if (pClient == nullptr || item == nullptr) return;
  sRenameSource = item->GetHiddenInfo();
  EndSelectionModes();
  // A folder offers its whole last component: a dot in a folder's name starts no extension, so
  // "Plans.old" must not be shortened to "Plans".
  ShowNamePrompt(title, LastComponent(sRenameSource), confirm, kFolderNameConfirm, Tr(u"Cancel"),
                 kFolderNameCancel);
}

// Turns the typed name into a cloud rename of sRenameSource. True means that a request was handed
// to the client, not that the rename succeeded; the result follows as one of the renamed or
// rename-failed commands. Each refusal after the first check tells the user why.
bool RGUICloudFileList::FinishRename(const std::u16string& typed) {
  if (sRenameSource.empty() || pClient == nullptr) return false;
  if (!pClient->IsSignedIn()) {
    Floating(Tr(u"Cloud service is not yet connected."));
    return false;
  }
  const bool isFolder = RFile::IsFolder(sRenameSource);
  // Dots at the end are taken off first, so "Plan.." becomes "Plan" and "..." becomes empty. An
  // empty name skips CompleteName, which would otherwise add an extension to nothing and hide the
  // error from the next test.
  std::u16string name = typed;
  while (!name.empty() && name.back() == u'.') name.pop_back();
  // The old extension comes back unless the name carries it.
  if (!isFolder && !name.empty()) name = RGUICloudConflictDialog::CompleteName(name, sRenameSource);
  if (name.empty()) {
    Floating(Tr(u"Name cannot be empty."));
    return false;
  }
  const std::u16string target = FolderOf(sRenameSource) + u"/" + name;
  // The comparison ignores case, so changing "Plan" to "plan" counts as a name already in use and
  // starts no rename.
  if (RFile::FileExists(target) ||
      Lower(name) == Lower(LastComponent(sRenameSource))) {
    Floating(Tr(u"Already exists. Use another name."));
    return false;
  }
  // Maps and folders have separate client calls and separate result commands. Both paths are
  // turned from mirror paths into cloud paths here.
  if (isFolder)
    pClient->RenameFolderAsync(ToCloudPath(sRenameSource), ToCloudPath(target), kFolderRenamed,
                               kFolderRenameFailed, this);
  else
    pClient->RenameAsync(ToCloudPath(sRenameSource), ToCloudPath(target), kMapRenamed,
                         kMapRenameFailed, this);
  return true;
}

bool RGUICloudFileList::PromptNameDuplicate(RGUIControl* row, const std::u16string& title,
                                            const std::u16string& confirm) {
  RGUIDetailListItem* item = AsLiveItem(row);
  if (pClient == nullptr || item == nullptr) return false;
  // Shares sRenameSource with the rename prompts, so whichever prompt was opened last decides
  // which item the field names.
  sRenameSource = item->GetHiddenInfo();
  EndSelectionModes();
  const std::u16string initial =
      RFile::IsFolder(sRenameSource) ? LastComponent(sRenameSource) : BaseNameOf(sRenameSource);
  ShowNamePrompt(title, initial, confirm, kCopyNameConfirm, Tr(u"Discard"), kCopyNameDiscard);
  return true;
}

// ---------------------------------------------------------------------------
// The selection modes.

std::vector<std::u16string> RGUICloudFileList::CheckedPaths() const {
  // Callers must have checked that pDetailList is alive. The result holds copies of the paths in
  // list order, so it stays valid after the rows are unchecked or removed.
  std::vector<std::u16string> paths;
  for (int i = 0, n = pDetailList->GetItemCount(); i < n; ++i) {
    RGUIDetailListItem* item = pDetailList->GetItem(i);
    if (item != nullptr && item->IsChecked()) paths.push_back(item->GetHiddenInfo());
  }
  return paths;
}

// Starts the delete or export mode, or adds a row to a mode already running. The row may be null
// or gone: the mode then starts with nothing checked.
void RGUICloudFileList::EnterSelection(bool deleting, RGUIControl* row) {
  if (pClient == nullptr || pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  RGUIDetailListItem* item = AsLiveItem(row);
  // A reference to the chosen flag lets one body serve both modes; OnItemPressed reads the same
  // flags to decide whether a press checks a row or opens it.
  std::atomic<bool>& mode = deleting ? bDeleteMode : bExportMode;
  // When the mode is already on, only this row is checked. Going on to UncheckAll would lose what
  // the user has selected so far.
  if (mode.load()) {
    if (item != nullptr) item->SetChecked(true);
    return;
  }
  // Old checks are cleared before the given row is checked; in the other order that row would lose
  // its check too.
  pDetailList->SetShowCheckBoxes(true);
  pDetailList->UncheckAll();
  if (item != nullptr) {
    item->SetChecked(true);
    item->Invalidate();
  }
  mode.store(true);
  ShowSelectionBar(deleting ? u"delete" : u"export");
}

// Any kind other than "delete" and "export" gives the share bar. It sends the same two commands as
// the export bar, since sharing runs in the export mode.
void RGUICloudFileList::ShowSelectionBar(const std::u16string& kind) {
  // "Select items to export" is shown untranslated, as the page always
  // showed it.
  if (kind == u"delete")
    ShowActionBarWithTwoButtons(Tr(u"Select items to delete"), Tr(u"Cancel"), kDeleteBarCancel,
                                Tr(u"Delete"), kDeleteBarDelete, this, 0, false, 0, true, 0);
  else if (kind == u"export")
    ShowActionBarWithTwoButtons(u"Select items to export", Tr(u"Cancel"), kExportBarCancel,
                                Tr(u"Export"), kExportBarExport, this, 0, false, 0, true, 0);
  else
    ShowActionBarWithTwoButtons(Tr(u"Select items to share"), Tr(u"Cancel"), kExportBarCancel,
                                Tr(u"Share"), kExportBarExport, this, 0, false, 0, true, 0);
}

void RGUICloudFileList::DeleteItems(RGUIControl* row) { EnterSelection(true, row); }

void RGUICloudFileList::ExportItems(RGUIControl* row) { EnterSelection(false, row); }

void RGUICloudFileList::DeleteCheckedItems() {
  if (!bDeleteMode.load() || pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  const std::vector<std::u16string> paths = CheckedPaths();
  // With nothing checked the bar is put up again and the mode goes on, so the user can still
  // select items or cancel.
  if (paths.empty()) {
    ShowSelectionBar(u"delete");
    return;
  }
  // The paths have been copied by now, so hiding the boxes cannot change what is deleted. The
  // deletion runs as a background task and may still stop at its service test; it posts
  // kDeleteFinished only after going through the paths.
  pDetailList->SetShowCheckBoxes(false);
  DeleteItemsAsync(paths);
  CloseAllActionBars();
}

void RGUICloudFileList::ShareCheckedItems() {
  if (!bExportMode.load() || pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  const std::vector<std::u16string> paths = CheckedPaths();
  if (paths.empty()) {
    // The selection goes on with the share wording, even if it was started with the export bar.
    ShowSelectionBar(u"share");
    return;
  }
  RShare::ShareFiles(paths);
  // Sharing ends the selection at once: checks, boxes and mode flag are all reset here, so the
  // next press on a row opens it again.
  pDetailList->UncheckAll();
  pDetailList->SetShowCheckBoxes(false);
  bExportMode.store(false);
  CloseAllActionBars();
}

// ---------------------------------------------------------------------------
// Copies and moves.

bool RGUICloudFileList::DuplicateItem(RGUIControl* row) {
  // Copies a map or folder beside itself under a free name. False means that no request was
  // started; true leaves the outcome to the copied or copy-failed commands.
  RGUIDetailListItem* item = AsLiveItem(row);
  if (item == nullptr || pClient == nullptr || !pClient->IsSignedIn()) return false;
  EndSelectionModes();
  const std::u16string path = item->GetHiddenInfo();
  const bool isFolder = RFile::IsFolder(path);
  const std::u16string folder = FolderOf(path);
  const std::u16string name = isFolder ? LastComponent(path) : BaseNameOf(path);
  // A folder's copy is a folder: it gets no map extension.
  const std::u16string extension = isFolder ? u"" : u".nodl";
  // The first candidate is normally the source itself, so numbering starts at 2: "Plan.nodl" gives
  // "Plan (2).nodl", or "Plan (3).nodl" if that is taken as well. Files and folders both block a
  // name, and the test is made in the mirror.
  std::u16string target = folder + u"/" + name + extension;
  for (int n = 2; (RFile::FileExists(target) || RFile::IsFolder(target)) && n < kMaxTries; ++n)
    target = folder + u"/" + name + u" (" + RStringUtils::Int64ToString(n) + u")" + extension;
  if (isFolder)
    pClient->CopyFolderAsync(ToCloudPath(path), ToCloudPath(target), kFolderCopied,
                             kFolderCopyFailed, this);
  else
    pClient->CopyAsync(ToCloudPath(path), ToCloudPath(target), kMapCopied, kMapCopyFailed, this);
  return true;
}

void RGUICloudFileList::ShowMoveSelection(RGUIControl* row, bool folder) {
  RGUIDetailListItem* item = AsLiveItem(row);
  if (item == nullptr || pClient == nullptr) return;
  // The source is remembered here because the selection answers later, through kMoveTargetChosen,
  // and MoveInto then needs to know what to move.
  sMoveSource = item->GetHiddenInfo();
  ShowFolderSelection(kMoveTargetChosen, kMoveTargetCancelled, this,
                      Tr(u"Select a folder to move into."), pClient->GetLocalAppFolder(),
                      u"Tarlen", folder ? sMoveSource : GetCurrentFullPath(), !folder);
}

// Moves sMoveSource into the chosen folder. True means that the request was started or that there
// was nothing to do; false means no sign-in or a target that is not allowed.
bool RGUICloudFileList::MoveInto(const std::u16string& targetFolder) {
  if (pClient == nullptr || !pClient->IsSignedIn()) return false;
  // An empty target or source counts as handled, and the remembered source is dropped so that a
  // later answer cannot move it.
  if (targetFolder.empty() || sMoveSource.empty()) {
    sMoveSource.clear();
    return true;
  }
  const std::u16string root = pClient->GetLocalAppFolder();
  // The root can arrive as a path whose last component is empty or as the marker "::Tarlen::".
  // Both are replaced by the real mirror root before any path is compared or converted.
  const std::u16string last = LastComponent(targetFolder);
  const std::u16string target =
      last.empty() || last == u"::Tarlen::" ? root : Normalised(targetFolder);
  const bool isFolder = RFile::IsFolder(sMoveSource);
  // A folder never goes into itself or below itself.
  if (isFolder && (target == sMoveSource || RFile::IsInsideFolder(target, sMoveSource))) {
    sMoveSource.clear();
    return false;
  }
  const std::u16string source = ToCloudPath(sMoveSource);
  const std::u16string destination =
      RFile::CombinePath(ToCloudPath(target), LastComponent(sMoveSource), u'/');
  // One leading "/" is dropped: "/Plan.nodl" goes to the client as "Plan.nodl", while
  // "Work/Plan.nodl" is passed unchanged.
  const std::u16string cleaned = !destination.empty() && destination[0] == u'/'
                                     ? destination.substr(1)
                                     : destination;
  if (isFolder)
    pClient->MoveFolderAsync(source, cleaned, kFolderMoved, kFolderMoveFailed, this);
  else
    pClient->MoveAsync(source, cleaned, kMapMoved, kMapMoveFailed, this);
  return true;
}

// The index is a position in otherLists as ShowItemMenu last filled it. The target list and the
// row may both have gone since the menu opened, so each is checked before use.
void RGUICloudFileList::CopyToOtherList(size_t index) {
  if (index >= otherLists.size()) return;
  RGUIBaseFileList* target = otherLists[index];
  RGUIDetailListItem* item = AsLiveItem(pMenuItem);
  if (target == nullptr || !IsControlAlive(target) || item == nullptr) return;
  const std::u16string path = item->GetHiddenInfo();
  // The item lands in the folder the other list is showing, under its own name.
  const std::u16string into = JoinRelative(target->GetCurrentPath(), LastComponent(path));
  if (RFile::IsFolder(path))
    target->ReceiveFolderFromOtherList(path, into);
  else
    target->ReceiveFileFromOtherList(path, into);
  // The item has already been handed over at this point; without a live manager only the switch to
  // the other list's page is left out.
  if (pManager == nullptr || !IsControlAlive(reinterpret_cast<RGUIControl*>(pManager), kManagerType))
    return;
  if (RGUIPageFlipper* flipper = pManager->GetPageFlipper())
    pManager->ShowPage(flipper->GetChildIndex(target));
}

// ---------------------------------------------------------------------------
// Opening maps.

bool RGUICloudFileList::ShowOpenFileDialog() {
  EndSelectionModes();
  RGUIContextMenu::CloseAllContextMenus();
  // The dialog's answer comes back as the command kOpenDialogChoice, so the true returned below
  // says nothing about a file having been chosen.
  RFile::PickFile(kOpenDialogChoice, this, Tr(u"Map Files") + u"|*.mm;*.opml;*.nodl",
                  RSettings::GetString(u"Folders", u"Generic", u"Path", u""), 62, 66);
  return true;
}

// Opens a map now, hands it to an importer, or remembers it for later. False covers both failure
// and postponement; sPendingOpenPath tells them apart, as it is set when the opening is postponed.
bool RGUICloudFileList::OpenMap(const std::u16string& path) {
  if (!EditorAlive()) return false;
  // A busy editor refuses the request outright: the path is not remembered, and the user has to
  // try again.
  if (pEditor->IsSaving() || pEditor->IsLoading() || pEditor->IsBusy()) {
    ShowActionBarMessageWithOptions(Tr(u"Busy") + u"! " + Tr(u"Try again later."), 5000, nullptr,
                                    true, 0, true, 0);
    return false;
  }
  const bool modified = pEditor->IsShown() && pEditor->IsModified();
  // An action bar on screen, a program not yet started or unsaved changes postpone the opening.
  if (IsAnyActionBarShown() || !RAppInterface::IsStarted() || modified) {
    sPendingOpenPath = path;
    // The user settles the changes first; the tick tries again.
    if (modified) pEditor->PromptSaveChanges(false, 0, 0, nullptr);
    return false;
  }
  // FreeVevo and OPML files go to the import commands and are not copied into the mirror.
  // OnImportCommand copies the text into its own string first, so the pointer has to last only for
  // the call.
  const std::u16string extension = Lower(ExtensionOf(path));
  if (!RFile::IsFolder(path) && (extension == u"mm" || extension == u"opml")) {
    sPendingOpenPath.clear();
    return OnCommand(extension == u"mm" ? kStartFreeVevoImport : kStartOpmlImport, nullptr,
                     const_cast<char16_t*>(path.c_str()), nullptr);
  }
  if (pClient == nullptr) return false;
  std::u16string error;
  // A native map is brought into the shown folder and the editor opens that copy. An empty result
  // means failure, which is reported if there is an error text.
  const std::u16string copy =
      CopyOrMoveItems(path, JoinRelative(sCurrentFolder, LastComponent(path)), error);
  if (copy.empty()) {
    if (!error.empty()) RReceiverHooks::QueueAlert(error);
    return false;
  }
  pClient->SetFileState(ToCloudPath(copy), 8);
  pEditor->OpenAndShow(copy, true, kEditorLeft, kEditorSaving, kEditorSaved, this);
  sPendingOpenPath.clear();
  return true;
}

void RGUICloudFileList::OpenFromCache(const std::u16string& cacheFolder) {
  EndSelectionModes();
  std::u16string path = RFile::ReadTextFileString(cacheFolder + u"/path.txt");
  // The stored path holds a placeholder for the app data folder, so it still fits when that folder
  // is somewhere else than when the path was written.
  RStringUtils::ReplaceAll(path, u"___APPFOLDER_PLACEHOLDER___",
                           RFile::GetAppDataFolder().c_str());
  // A line break at the end of the text file would otherwise become part of the path.
  RStringUtils::Trim(path);
  if (pClient == nullptr || !EditorAlive()) return;
  const std::u16string cloudPath = ToCloudPath(path);
  const int32_t state = pClient->GetFileState(cloudPath);
  // States other than 0 and 1 end the call without a message, before the state is changed or the
  // editor touched.
  if (state != 0 && state != 1) return;
  pClient->SetFileState(cloudPath, 8);
  pEditor->OpenFromCache(cacheFolder);
  pEditor->ShowEditor(kEditorLeft, kEditorSaving, kEditorSaved, this);
}

// ---------------------------------------------------------------------------
// Disconnect, resync, account panel.

void RGUICloudFileList::ConfirmDisconnect() {
  if (pClient == nullptr) return;
  // The lambda returns nothing, so "return busy(...)" shows the alert and leaves the function in
  // one statement.
  const auto busy = [&](const char16_t* what) {
    SetPendingAlert(Tr(what) + u" " + Tr(u"Files") + u". " + Tr(u"Try again later."));
  };
  if (pClient->IsDownloading()) return busy(u"Downloading");
  if (pClient->IsUploading()) return busy(u"Uploading");
  // Uploads still waiting do not prevent the disconnect; they are named in the question, as "1
  // File" or "3 Files". With none waiting the note stays empty.
  const int32_t pending = pClient->CountPendingUploads();
  std::u16string note;
  if (pending > 0)
    note = Tr(u"Waiting to upload") + u" " + RStringUtils::Int64ToString(pending) + u" " +
           Tr(pending == 1 ? u"File" : u"Files");
  // Without a saved session there is nothing to ask about: the command behind the alert's
  // Disconnect button is run directly.
  if (!pClient->HasSavedSession()) {
    OnCommand(kDisconnect, nullptr, nullptr, nullptr);
    return;
  }
  SetAlertButtonColors(kAlertColour, RGUIColorManager::GetInstance().GetTextColor());
  SetPendingAlert(Tr(u"Are you sure you want to disconnect the cloud service") + u": " +
                      GetDriveTypeName() + u"? " + note,
                  Tr(u"Disconnect"), kDisconnect, Tr(u"Cancel"), kDisconnectCancel,
                  u"Icons/Colored/ShutdownCloud", kAlertColour);
}

void RGUICloudFileList::Disconnect() {
  if (pClient == nullptr) return;
  const std::u16string busy = Tr(u"Busy") + u"! ";
  // Transfers are tested again although ConfirmDisconnect did so, because one may have started
  // while its question was open.
  if (IsSyncStopping()) {
    SetPendingAlert(busy + Tr(u"Try again later."));
    return;
  }
  if (pClient->IsDownloading()) {
    SetPendingAlert(busy + Tr(u"Downloading from cloud") + u". " + Tr(u"Try again later."));
    return;
  }
  if (pClient->IsUploading()) {
    SetPendingAlert(busy + Tr(u"Uploading to cloud") + u". " + Tr(u"Try again later."));
    return;
  }
  // The panel was made with this client, so it is hidden and forgotten before the client
  // disconnects.
  if (pAccountPanel != nullptr && IsControlAlive(pAccountPanel)) pAccountPanel->SetVisible(false);
  pAccountPanel = nullptr;
  // The sync thread and the pending detail reads are stopped before the client disconnects and the
  // rows go, so that neither works on for a list being emptied.
  StopSyncThread();
  RMapDetailsPool::GetInstance().CancelFor(this);
  pClient->Disconnect();
  if (pDetailList != nullptr && IsControlAlive(pDetailList)) pDetailList->RemoveAllItems();
  InvalidateAll(false);
  InvalidateWithParents();
  // The page goes back to the root and counts as not loaded; the next full rebuild in
  // LoadListSettings sets bInitialised again.
  sCurrentFolder.clear();
  bInitialised.store(false);
  OnEnabledChanged();
  UpdateNewMapButton();
}

void RGUICloudFileList::RequestResync() {
  if (pClient == nullptr) return;
  const int64_t now = SyncNow();
  // bResyncedOnce lets the first request through whatever the clock reads. A refused request
  // leaves tLastResync alone, so pressing again does not lengthen the wait.
  if (bResyncedOnce && now - tLastResync < kResyncIntervalMs) {
    RReceiverHooks::QueueAlert(Tr(u"Please wait at least 10 seconds before trying again."));
    return;
  }
  bResyncedOnce = true;
  tLastResync = now;
  // The sync thread checks the connection before its pass and says so when
  // there is none; without the thread nothing waits for the request.
  bResyncRequested.store(true);
  // The request flag is set before the wake, so the woken thread finds it.
  WakeSyncThread();
  // The worker captures nothing of the page and may therefore outlive it. It reports a missing
  // connection and does not start a sync.
  if (!IsSyncRunning()) {
    std::thread([]() {
      if (!RDevice::HasInternetConnection())
        RReceiverHooks::QueueAlert(
            RLang::GetInstance().Translate(u"No internet connection available."));
    }).detach();
  }
}

void RGUICloudFileList::OpenAccountPanel() {
  if (pClient == nullptr) return;
  // The probe may take seconds: a worker asks, the answer comes as a post
  // (dropped when the page has gone).
  RInput* self = this;
  // The pointer serves just as the address of the post and is not followed by the worker. The
  // value 1 stands for a connection, 0 for none.
  std::thread([self]() {
    RInput::PostMessageInt(self, kAccountProbe, RDevice::HasInternetConnection() ? 1 : 0);
  }).detach();
}

void RGUICloudFileList::OpenAccountPanelNow() {
  // A new panel is made on each call. It is kept in pAccountPanel so that Disconnect can find and
  // hide it.
  auto* panel = new RGUICloudDriveAccount(this, pClient);
  panel->Show();
  pAccountPanel = panel;
}
