// The page's command handler: the three ranges, then the tables by concern
// (sign-in, transfers, the editor, rows and names, imports).
#include <thread>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RThreadScope.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudConflictDialog.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibraryPaths.h"
#include "library/RMapDetails.h"
#include "library/RMapDetailsPool.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "text/RGUIEditTextSingleline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
// Type numbers passed to IsControlAlive along with a stored or passed-in pointer: 38 goes with
// pNameDialog before its edit box is used, 3 with the crumb a row is dropped on.
constexpr int kInputDialogType = 38;
constexpr int kButtonType = 3;
constexpr char16_t kExportFoldersMessage[] =
    u"You can't export folders. Select files or go into the folder to export its files.";

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// Nothing here checks what the pointer really holds, so a caller must know from the command id
// that it is UTF-16 text. Null stays null, and the result points into the sender's data, so copy
// it if it must outlast the command.
const char16_t* TextOf(void* data) {
  return data != nullptr ? static_cast<const char16_t*>(data) : nullptr;
}

// The liveness and type check must come before the cast, because rows can go away while a command
// or a save prompt is pending. Callers treat null as "no row to work on".
RGUIDetailListItem* AsLiveItem(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, RGUIDetailListItem::kType)) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}

std::u16string BusyPrefix() { return Tr(u"Busy") + u"! "; }

void Floating(const std::u16string& text) { ShowActionBarMessage(text, 0, 5000); }
}  // namespace

// Goes through RInput instead of calling OnCommand directly, as kSignInNow does; it is handled by
// the kConnect case of OnSignInCommand.
void RGUICloudFileList::PostConnectCommand() { RInput::PostMessageId(this, kConnect); }

// The meaning of data1 and data2 depends on the id: text, a pointer to an int32_t, or null.
// Dispatch runs in a fixed order: the posts that need no editor, the client and editor check, the
// numeric ranges, then the tables. Several cases call back into this method with null data, so
// each case has to cope with null.
bool RGUICloudFileList::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // The sync engine's own posts need no editor.
  switch (id) {
    case kShowConflictOpen:
    case kShowConflict: {
      // Both texts are copied into strings, with null becoming an empty one, so the dialog is not
      // handed the sender's pointers.
      const std::u16string path = data1 ? static_cast<const char16_t*>(data1) : u"";
      const std::u16string time = data2 ? static_cast<const char16_t*>(data2) : u"";
      // The sync thread registered the pair; the dialog keeps the entry.
      auto* dialog = new RGUICloudConflictDialog(this, pClient, pEditor, path, time,
                                                 id == kShowConflictOpen, bUseDPI);
      dialog->Show();
      return true;
    }
    case kNavigateTo:
      if (data1 != nullptr) NavigateTo(static_cast<const char16_t*>(data1), true);
      return true;
    case kEditorPathMoved:
      // The editor has to be tested here, as this case runs before the general check below.
      if (data1 != nullptr && EditorAlive())
        pEditor->SetDocumentPath(static_cast<const char16_t*>(data1));
      return true;
    case kDeleteFinished:
      // The reload is only requested through the flag; nothing is reloaded during this command.
      bReloadRequested.store(true);
      EndSelectionModes();
      return true;
    case kAccountProbe:
      // data1 points to an int32_t result. A missing result counts the same as zero: no
      // connection.
      if (data1 != nullptr && *static_cast<const int32_t*>(data1) != 0)
        OpenAccountPanelNow();
      else
        RReceiverHooks::QueueAlert(Tr(u"No internet connection available."));
      return true;
    default:
      break;
  }
  // The ranges and tables below use pClient and pEditor without testing them again, so a case that
  // must work without an editor belongs in the switch above.
  if (pClient == nullptr || !EditorAlive()) return false;

  // Each range is open at the top, so they must be tested from the highest base down. For example,
  // kCopyToBase + 2 means index 2 here, but would be taken for a huge recover index if the next
  // test came first. An id for the tables must lie below kCrumbBase or it never reaches them.
  if (id >= kCopyToBase) {
    CopyToOtherList(static_cast<size_t>(id - kCopyToBase));
    return true;
  }
  if (id >= kRecoverBase) {
    const size_t k = static_cast<size_t>(id - kRecoverBase);
    // The index counts entries in the iteration order of recoverable, so it is right only while
    // that container is unchanged since the id was made. An index past the end is dropped, and the
    // command still counts as handled.
    if (k < recoverable.size()) {
      auto it = recoverable.begin();
      std::advance(it, k);
      AddRestoreRequest(it->first);
    }
    return true;
  }
  if (id >= kCrumbBase) {
    // n is the position of the crumb in its bar. Children 0 and 1 add nothing to the path; folder
    // names start at child 2. With "a", "b" and "c" at positions 2 to 4, n = 4 gives "a/b/c" and n
    // = 3 gives "a/b". For n below 2, or when the bar is gone, the path stays empty and the page
    // goes to the app folder.
    const int n = id - kCrumbBase;
    sCurrentFolder.clear();
    RGUIControl* bar = sender != nullptr && IsControlAlive(sender) ? sender->GetParent() : nullptr;
    if (n >= 2 && bar != nullptr && IsControlAlive(bar)) {
      for (int j = 2; j <= n && j < bar->GetChildCount(); ++j) {
        if (j > 2) sCurrentFolder += u"/";
        sCurrentFolder += bar->GetChild(j)->GetHiddenInfo();
      }
    }
    NavigateTo(JoinRelative(pClient->GetLocalAppFolder(), sCurrentFolder), true);
    return false;
  }

  // A table's return value says whether the id was its own; answer carries what OnCommand should
  // return. The two differ for a refused name, which is claimed but answered with false. The first
  // table to claim an id ends the search, so an id listed in two tables is seen only by the
  // earlier one.
  bool answer = true;
  if (OnSignInCommand(id, data1, answer)) return answer;
  if (OnTransferCommand(id, data1, data2, answer)) return answer;
  if (OnEditorCommand(id, sender, data1, data2, answer)) return answer;
  if (OnImportCommand(id, data1, answer)) return answer;
  if (OnItemCommand(id, sender, data1, data2, answer)) return answer;
  // These ids need no work here, but are answered with true to set them apart from unknown ids.
  switch (id) {
    case 50:
    case 62:
    case 66:
    case 69:
    case 73:
    case 74:
    case 77:
    case 78:
    case 81:
    case 83:
    case 129:
    case 212:
    case 401:
    case 402:
      return true;
    default:
      return false;
  }
}

// Sign-in runs as a conversation: Authenticate is given command ids, and its progress and outcome
// come back here as commands. The buttons mostly raise flags such as bSignInCancelled and
// bRetryRequested instead of acting on the client directly. Setting answer before the id is known
// does no harm, since each table sets it again and it is ignored if none claims the id.
bool RGUICloudFileList::OnSignInCommand(int id, void* data1, bool& answer) {
  answer = true;
  switch (id) {
    case kConnect: {
      // A second press while the page is up must not clear the flags of the attempt already
      // running.
      if (bConnectPageShown.load()) return true;
      // An earlier attempt may have left these set, as kNotNow does with bSignInCancelled, so they
      // are cleared before Authenticate starts and not after.
      bSignInCancelled.store(false);
      bRetryRequested.store(false);
      bCodeSubmitted.store(false);
      SetConnectPageState(true, true, false);
      ROAuth2SignInRequest request;
      request.successId = kSignedIn;
      request.failureId = kSignInFailed;
      request.cancelQueryId = kCancelQuery;
      request.restartQueryId = kRestartQuery;
      request.startedId = kSignInStarted;
      request.signInNeededId = 0;
      request.codeQueryId = kCodeQuery;
      request.codeEntryId = kCodeEntry;
      request.receiver = this;
      request.successPage = sSuccessPage;
      request.text2 = sSecondSignInText;
      pClient->Authenticate(request);
      return true;
    }
    case kRemove:
      // Goes straight to kDisconnect, without the question that kDisconnectRequest asks first, and
      // does nothing while the connect page is up.
      if (!bConnectPageShown.load()) OnCommand(kDisconnect, nullptr, nullptr, nullptr);
      return true;
    case kCancelSignIn:
      bSignInCancelled.store(true);
      return true;
    case kRetry:
    case kOtherWay:
      bRetryRequested.store(true);
      tLastRetry = RAppClock::GetFrameTime();
      if (pRetryButton != nullptr && IsControlAlive(pRetryButton))
        pRetryButton->SetDisabled(true, true);
      return true;
    case kSignInStarted:
      SetConnectPageState(true, true, false);
      return true;
    case kCodeQuery:
    case kCodeDeactivated:
    case kCodeOther:
      return true;
    case kCodeActivated:
      // Pressing the code button takes the code without ending the field's
      // editing first.
      if (pCodeField != nullptr && IsControlAlive(pCodeField) && pCodeButton != nullptr &&
          IsControlAlive(pCodeButton))
        pCodeField->AddCompanionControl(pCodeButton);
      return true;
    // The code itself is not passed on here: it stays in pCodeField and only the flag says it is
    // ready. Both controls are disabled so that the text is not edited or sent twice meanwhile. An
    // empty field is ignored.
    case kCodeSubmit:
      if (pCodeField != nullptr && IsControlAlive(pCodeField) && pCodeField->HasText()) {
        bCodeSubmitted.store(true);
        if (pCodeButton != nullptr && IsControlAlive(pCodeButton))
          pCodeButton->SetDisabled(true, true);
        pCodeField->SetDisabled(true, true);
      }
      return true;
    // Undoes what kCodeSubmit did, so that a further code can be typed after an earlier one: the
    // flag is lowered, the old text removed and both controls enabled again.
    case kCodeEntry:
      SetConnectPageState(true, true, true);
      bCodeSubmitted.store(false);
      if (pCodeField != nullptr && IsControlAlive(pCodeField)) {
        pCodeField->SetText(u"");
        pCodeField->SetVisible(true);
        pCodeField->SetDisabled(false, true);
      }
      if (pCodeButton != nullptr && IsControlAlive(pCodeButton)) {
        pCodeButton->SetVisible(true);
        pCodeButton->SetDisabled(false, true);
      }
      if (pOtherWayButton != nullptr && IsControlAlive(pOtherWayButton))
        pOtherWayButton->SetVisible(false);
      return true;
    case kSignInNeeded: {
      const std::u16string service = pClient->GetServiceFolderName();
      // The two buttons answer with kSignInNow and kNotNow, which lead on to kConnect and
      // kSignInFailed.
      SetPendingAlert(Tr(u"First, you need to sign in to the cloud service") + u": " + service,
                      Tr(u"Sign in"), kSignInNow, Tr(u"Not Now"), kNotNow,
                      u"Icons/Colored/" + service, kAlertColour);
      return true;
    }
    case kSignInNow:
      OnCommand(kConnect, nullptr, nullptr, nullptr);
      return true;
    case kNotNow:
      // With null data, kSignInFailed closes the connect page without showing an alert, which
      // suits a choice the user made.
      OnCommand(kSignInFailed, nullptr, nullptr, nullptr);
      bSignInCancelled.store(true);
      return true;
    case kSignedIn: {
      SetConnectPageState(false, false, false);
      if (pConnectButton != nullptr && IsControlAlive(pConnectButton))
        pConnectButton->SetVisible(false);
      if (pRemoveButton != nullptr && IsControlAlive(pRemoveButton))
        pRemoveButton->SetVisible(false);
      // The last folder is kept under the name of the drive type, so different types do not share
      // it. It is restored before the list is loaded, and the sync thread is started last, once
      // the page is set up.
      NavigateTo(RSettings::GetString(u"App", GetDriveTypeName(), u"LastActivePath", u""), false);
      LoadListSettings();
      OnEnabledChanged();
      StartSyncThread();
      return true;
    }
    case kSignInFailed:
      SetConnectPageState(false, false, false);
      if (TextOf(data1) != nullptr)
        SetPendingAlert(TextOf(data1), u"", 0, u"", 0, u"", kAlertColour);
      // A failed sign-in need not leave the page empty: with a saved session the files can still
      // be enumerated. This is skipped if it has been done already, and ends in kEnumerated or
      // kEnumerationFailed.
      if (pClient->HasSavedSession() && !pClient->IsEnumerated())
        pClient->EnumerateAsync(kEnumerated, kEnumerationFailed, this);
      return true;
    case kEnumerated:
      LoadListSettings();
      OnEnabledChanged();
      return true;
    case kEnumerationFailed:
      if (TextOf(data1) != nullptr)
        SetPendingAlert(TextOf(data1), u"", 0, u"", 0, u"", kAlertColour);
      OnEnabledChanged();
      return true;
    case kOpenAccount:
      // The account panel is refused while the sync is still stopping.
      if (IsSyncStopping())
        SetPendingAlert(BusyPrefix() + Tr(u"Try again later."), u"", 0, u"", 0, u"",
                        kAlertColour);
      else
        OpenAccountPanel();
      return true;
    case kDisconnectRequest:
      ConfirmDisconnect();
      return true;
    case kDisconnect:
      Disconnect();
      return true;
    case kDisconnectCancel:
      CloseSharedAlert();
      return true;
    default:
      return false;
  }
}

// data1 is text throughout this table, but data2 varies: an int32_t progress value for the two
// status commands, text for kUploadConflict and kItemStatus. A new case must match what its sender
// passes.
bool RGUICloudFileList::OnTransferCommand(int id, void* data1, void* data2, bool& answer) {
  answer = true;
  const char16_t* text = TextOf(data1);
  switch (id) {
    case kDownloaded:
    // The ids one above kDownloaded and kUploaded mean the same, but also open the map afterwards.
    // Those two numbers must therefore stay free of other uses.
    case kDownloaded + 1:
    case kUploaded:
    case kUploaded + 1: {
      if (text == nullptr) return true;
      // The text is relative to the app folder, so "a/b.nodl" becomes that folder plus
      // "/a/b.nodl". There may be no row to show for it, in which case there is nothing more to
      // do.
      RGUIDetailListItem* item = AsLiveItem(AddOrRefreshItem(pClient->GetLocalAppFolder() + u"/" + text));
      if (item == nullptr) return true;
      item->SetStatusLine(u"", -1);
      if (id == kDownloaded + 1 || id == kUploaded + 1) OnItemPressed(item, false, false);
      return true;
    }
    case kDownloadFailed:
    case kUploadFailed:
      // Only the row's text changes; no transfer is started from here.
      if (text != nullptr) SetItemStatusText(text, Tr(u"Trying again") + u"...", 0);
      return true;
    case kDownloadStatus:
    case kUploadStatus:
      if (text != nullptr && data2 != nullptr)
        SetItemStatusText(text, Tr(id == kDownloadStatus ? u"Downloading" : u"Uploading") + u"...",
                          *static_cast<const int32_t*>(data2));
      return true;
    case kUploadConflict:
      // The same conflict can be reported again while its dialog is open, so a second dialog for
      // that file is held back.
      if (text != nullptr && data2 != nullptr && !IsConflictDialogOpen(pClient, text))
        ShowConflictDialog(text, static_cast<const char16_t*>(data2), false);
      return true;
    case kItemStatus:
      if (text != nullptr && data2 != nullptr)
        SetItemStatusText(text, static_cast<const char16_t*>(data2), 0);
      return true;
    case kItemAdded: {
      // A map the engine made in the mirror, or the details the reader
      // pool left in the mailbox.
      if (text != nullptr) AddOrRefreshItem(text);
      // Waiting results are applied on every kItemAdded, even one without a path, so a single post
      // can bring in several of them. The list is sorted once, after all have been applied.
      for (auto& result : RMapDetailsPool::GetInstance().TakeResults(this))
        ApplyDetailsResult(std::move(result));
      ResortAndReveal();
      return true;
    }
    default:
      return false;
  }
}

// Finds the cloud path of the map in the editor, trying the last saved path, then the document
// path, then a file in state 8, the editing state. Local paths outside the app folder are passed
// over, because they have no cloud path. The result is empty if the editor is gone, and callers
// test for that.
std::u16string RGUICloudFileList::EditorCloudPath() const {
  if (!EditorAlive()) return std::u16string();
  const std::u16string root = pClient->GetLocalAppFolder();
  const std::u16string saved = pEditor->GetLastSavedPath();
  if (!saved.empty() && StartsWith(saved, root)) return ToCloudPath(saved);
  const std::u16string document = pEditor->GetDocumentPath();
  if (!document.empty() && StartsWith(document, root)) return ToCloudPath(document);
  return pClient->FindPathInState(8);
}

bool RGUICloudFileList::OnEditorCommand(int id, RGUIControl* sender, void* data1, void* data2,
                                        bool& answer) {
  answer = true;
  const char16_t* text = TextOf(data1);
  switch (id) {
    case kPressedWhileModified: {
      pEditor->PromptSaveChanges(false, kSaveAnswered, kSaveCancelled, this);
      if (text != nullptr && pDetailList != nullptr && IsControlAlive(pDetailList))
        pItemAwaitingSave = pDetailList->FindItemByHiddenInfo(text);
      return true;
    }
    // pItemAwaitingSave tells what the save was for: a live row is opened, otherwise a new map is
    // started. It is cleared afterwards so that the next answer does not open an old row.
    case kSaveAnswered:
      if (RGUIDetailListItem* item = AsLiveItem(pItemAwaitingSave))
        OnItemPressed(item, false, false);
      else
        OnCommand(kNewMapAfterSave, nullptr, nullptr, nullptr);
      pItemAwaitingSave = nullptr;
      return true;
    case kSaveCancelled:
      sPendingOpenPath.clear();
      pItemAwaitingSave = nullptr;
      return true;
    case kOpenMap:
      if (text != nullptr && data2 != nullptr)
        pEditor->OpenAndShow(text, *static_cast<const int32_t*>(data2) == 0, kEditorLeft,
                             kEditorSaving, kEditorSaved, this);
      return true;
    case kOpenMapVariant:
      if (text != nullptr && data2 != nullptr)
        pEditor->OpenVariantAndShow(text, kEditorLeft, kEditorSaving, kEditorSaved, this);
      return true;
    case kEditorLeft: {
      const std::u16string path = EditorCloudPath();
      // While the editor is busy the state is left alone. kEditorSaved makes the same change to
      // state 1 later, if the editor is by then neither shown nor busy.
      if (!path.empty() && !pEditor->IsBusy()) {
        pClient->SetFileState(path, 1);
        SetItemStatus(path);
      }
      return true;
    }
    case kEditorSaving:
      // Marks the file as being edited. kDownloadAgain refuses a file in state 8, so the map is
      // not downloaded over in the meantime.
      if (text != nullptr) pClient->SetFileState(ToCloudPath(text), 8);
      return true;
    case kEditorSaved: {
      // Both paths must be read before SetLastSavedPath clears the editor's own copy:
      // EditorCloudPath looks there first, and the row is added from sPendingRevealPath further
      // down.
      sPendingRevealPath = pEditor->GetLastSavedPath();
      const std::u16string path = EditorCloudPath();
      // The upload's copy is claimed before the map is let go, so that no
      // pass downloads over the save meanwhile.
      if (!path.empty() && RFile::FileExists(pEditor->GetLastSavedPath())) {
        pEditor->SetLastSavedPath(u"");
        // With a conflict dialog open for this file, the upload is left out, as the user has yet
        // to settle which copy counts.
        if (!IsConflictDialogOpen(pClient, path)) UploadAfterSave(path);
      }
      if (!path.empty() && !pEditor->IsShown() && !pEditor->IsBusy())
        pClient->SetFileState(path, 1);
      // Only the map just saved may remain in state 8. If A was left there when B is saved, A goes
      // to 1. With an empty path, all of them do.
      for (const std::u16string& other : pClient->ListPathsInState(8)) {
        if (other != path) pClient->SetFileState(other, 1);
      }
      InvalidateWithParents();
      if (!IsInitialised()) LoadListSettings();
      AddOrRefreshItem(sPendingRevealPath);
      Invalidate();
      ResortAndReveal();
      pEditor->EnterEditMode();
      return true;
    }
    case kNewMapButton:
    case kNewMapAfterSave:
      CreateNewMap();
      return true;
    case kNewMapNamed: {
      EndSelectionModes();
      sEnteredName = text != nullptr ? text : u"";
      RStringUtils::Trim(sEnteredName);
      // Returning true claims the command, while answer = false makes OnCommand report that the
      // name was not accepted. The edit box is activated again so the user can type another.
      const auto refuse = [&](const char16_t* message) {
        Floating(Tr(message));
        if (pNameDialog != nullptr && IsControlAlive(pNameDialog, kInputDialogType)) {
          if (RGUIEditTextSingleline* field = pNameDialog->GetEditBox(0))
            field->SetActivated(true, nullptr, true, true);
        }
        answer = false;
        return true;
      };
      if (sEnteredName.empty()) return refuse(u"You must enter a name.");
      // The name is tested as the file it would become: " Plan " is trimmed to "Plan" and looked
      // up as "Plan.nodl" in the current folder.
      if (RFile::FileExists(GetCurrentFullPath() + u"/" + sEnteredName + u".nodl"))
        return refuse(u"Already exists. Use another name.");
      // No file is made here. The wizard gets the name and folder and reports back through the ids
      // it is given, among them kWizardCreated and the editor's own three.
      if (pWizard != nullptr)
        pWizard->Show(pEditor, GetCurrentFullPath(), sEnteredName, kWizardCancelled,
                      kWizardCreated, kWizardBlankCreated, kEditorLeft, kEditorSaving,
                      kEditorSaved, this);
      return true;
    }
    case kWizardCreated:
    case kWizardBlankCreated:
      EndSelectionModes();
      InvalidateWithParents();
      return true;
    case kShowOpenDialog:
      ShowOpenFileDialog();
      return true;
    case kOpenDialogChoice:
      OpenMap(text != nullptr ? text : u"");
      return true;
    case 88:
      if (data2 != nullptr && RFile::IsFolder(static_cast<const char16_t*>(data2)))
        OpenFromCache(static_cast<const char16_t*>(data2));
      return true;
    case 400:
      // Same data, same handling as 88, which answers true, so the result also serves as this
      // table's claim.
      return OnCommand(88, nullptr, data1, data2);
    default:
      (void)sender;
      return false;
  }
}

// item is null unless the sender is a live row, so commands that act on a row test it first.
// Commands sent by dialogs use data1 and data2 instead, along with sRenameSource or sMoveSource,
// which hold the path between the request and its completion.
bool RGUICloudFileList::OnItemCommand(int id, RGUIControl* sender, void* data1, void* data2,
                                      bool& answer) {
  answer = true;
  const char16_t* text = TextOf(data1);
  RGUIDetailListItem* item = AsLiveItem(sender);
  switch (id) {
    case kRowActivated:
      OnItemPressed(sender, false, false);
      return true;
    case 85:
    case kMapEdit:
      if (item != nullptr) OnItemPressed(item, false, false);
      return true;
    case 86:
    case kMapView:
      if (item != nullptr) OnItemPressed(item, true, false);
      return true;
    case kRowMenu:
      pMenuItem = sender;
      ShowItemMenu(sender);
      return true;
    case kRowCheckChanged:
      // In export mode a folder that was just checked is unchecked again. Testing IsChecked keeps
      // the opposite change, from checked to unchecked, from being reversed too.
      if (bExportMode.load() && item != nullptr && RFile::IsFolder(item->GetHiddenInfo()) &&
          item->IsChecked()) {
        Floating(kExportFoldersMessage);
        item->ToggleChecked();
      }
      return true;
    case kExportRequest:
      ExportItems(sender);
      return true;
    case kExportBarExport:
      ShareCheckedItems();
      return true;
    case kExportBarCancel:
    case kDeleteBarCancel:
      EndSelectionModes();
      return true;
    case kDeleteRequest:
      DeleteItems(nullptr);
      return true;
    case kDeleteBarDelete:
      DeleteCheckedItems();
      return true;
    case kMapDelete:
    case kFolderDelete:
      if (item != nullptr) {
        EndSelectionModes();
        DeleteItems(item);
      }
      return true;
    case kMapShare:
      if (item == nullptr) {
        // Without a row there is nothing to share, so the command is claimed but answered with
        // false.
        answer = false;
        return true;
      }
      EndSelectionModes();
      sSharedMapPath = item->GetHiddenInfo();
      pEditor->OpenFileVariant(sSharedMapPath, true);
      pEditor->ReshowEditor();
      return true;
    case kMapDetails:
      if (item != nullptr)
        SetPendingAlert(item->GetTitle() + u"\n\n" + item->GetHiddenInfo(), u"", 0, u"", 0, u"",
                        kAlertColour);
      return true;
    case kDownloadAgain: {
      if (item == nullptr) return true;
      EndSelectionModes();
      const std::u16string path = ToCloudPath(item->GetHiddenInfo());
      if (pClient->IsFolder(path)) return true;
      const int32_t state = pClient->GetFileState(path);
      // Indexed by state - 3, so the order must follow the states: 3 gives "Downloading" and 8
      // gives "Editing". A new state needs both an entry here and a wider range in the test below.
      static const char16_t* const kBusy[] = {u"Downloading", u"Moving", u"Copying",
                                              u"Renaming",    u"Deleting", u"Editing"};
      if (state == 2)
        RInput::QueueActionBarMessage(Tr(u"Uploading"), 0);
      else if (RFile::FileExists(pClient->GetUploadingFolder() + u"/" + path))
        ShowActionBarMessageWithOptions(Tr(u"Waiting to upload"), 5000, nullptr, true, 0, true,
                                        0);
      else if (state >= 3 && state <= 8)
        RInput::QueueActionBarMessage(Tr(kBusy[state - 3]), 0);
      else
        StartDownload(path, true, false);
      return true;
    }
    case 132:
    case 150:
    case 151:
    case 152:
    case 153: {
      // 153 is not tested by name: it is what remains after the other four. A further case label
      // added above needs its own branch, or it would sort by file size.
      const int key = id == 132 ? kSortNodeCount : id == 150 ? kSortTitle
                                                             : id == 151 ? kSortCreated
                                                             : id == 152 ? kSortModified
                                                                         : kSortFileSize;
      ApplySort(key);
      return true;
    }
    case kNewFolder:
      CreateNewFolder();
      return true;
    case kFolderNamed:
      CreateFolderNamed(text != nullptr ? text : u"");
      return true;
    case kFolderCreated:
      LoadListSettings();
      return true;
    case kFolderCreateFailed:
    case kMapRenameFailed:
    case kFolderRenameFailed:
    case kMapCopyFailed:
    case kFolderCopyFailed:
    case kMapMoveFailed:
    case kFolderMoveFailed:
      // For these failures the message is in data2, not data1. Without one, no alert is shown.
      if (data2 != nullptr)
        SetPendingAlert(static_cast<const char16_t*>(data2), u"", 0, u"", 0, u"", kAlertColour);
      return true;
    case kMapRename:
      if (item != nullptr) RenameItem(item, Tr(u"Rename Map"), Tr(u"Rename"));
      return true;
    case kFolderRename:
      if (item != nullptr) RenameFolder(item, Tr(u"Rename Folder"), Tr(u"Rename"));
      return true;
    case kMapNameConfirm:
    case kFolderNameConfirm:
    case kCopyNameConfirm:
      // The result of FinishRename goes back to the dialog's command as the answer, and a missing
      // name is passed on as an empty one.
      answer = FinishRename(text != nullptr ? text : u"");
      return true;
    case kMapNameCancel:
    case kFolderNameCancel:
      sRenameSource.clear();
      return true;
    case kMapRenamed:
    case kFolderRenamed: {
      if (text == nullptr || data2 == nullptr || pDetailList == nullptr ||
          !IsControlAlive(pDetailList))
        return true;
      // The row is still listed under its old path, so it is looked up by sRenameSource. It gets
      // the new path before AddOrRefreshItem runs, so that a row with that path already exists by
      // then.
      if (RGUIDetailListItem* renamed = AsLiveItem(pDetailList->FindItemByHiddenInfo(sRenameSource))) {
        const std::u16string path = ToLocalPath(static_cast<const char16_t*>(data2));
        renamed->SetHiddenInfo(path);
        AddOrRefreshItem(path);
      }
      return true;
    }
    case kMapMove:
    case kFolderMove:
      if (item != nullptr) ShowMoveSelection(item, id == kFolderMove);
      return true;
    case kMoveTargetChosen:
      MoveInto(text != nullptr ? text : u"");
      return true;
    case kMoveTargetCancelled:
      sMoveSource.clear();
      return true;
    case kMapMoved:
    case kFolderMoved:
      LoadListSettings();
      sMoveSource.clear();
      return true;
    case kMapCopy:
    case kFolderCopy:
      answer = item != nullptr && DuplicateItem(item);
      return true;
    case kMapCopied:
    case kFolderCopied: {
      if (text == nullptr || data2 == nullptr) return true;
      const std::u16string path = ToLocalPath(static_cast<const char16_t*>(data2));
      // A row is made only if the copy landed in the folder now shown. If the user has moved
      // elsewhere, there is no row to name and the answer is false.
      RGUIDetailListItem* copy =
          FolderOf(path) == GetCurrentFullPath() ? MakeItem(path, RFile::IsFolder(path)) : nullptr;
      if (copy == nullptr) {
        answer = false;
        return true;
      }
      answer = PromptNameDuplicate(copy, Tr(id == kMapCopied ? u"New File Name" : u"New Folder Name"),
                                   Tr(u"Done"));
      return true;
    }
    case kCopyNameDiscard: {
      if (sRenameSource.empty() || pDetailList == nullptr || !IsControlAlive(pDetailList))
        return true;
      // The copy is removed through the normal deletion of checked rows, so all other checks must
      // be cleared first or those rows would be deleted with it. kMapNameCancel and
      // kFolderNameCancel clear sRenameSource, which makes this case do nothing.
      pDetailList->UncheckAll();
      if (RGUIDetailListItem* copy = AsLiveItem(pDetailList->FindItemByHiddenInfo(sRenameSource)))
        copy->SetChecked(true);
      bDeleteMode.store(true);
      DeleteCheckedItems();
      return true;
    }
    case kFolderOpen:
      if (item != nullptr) {
        sCurrentFolder = JoinRelative(sCurrentFolder, LastComponent(item->GetHiddenInfo()));
        LoadListSettings();
      }
      return true;
    case kCrumbBack:
      // Goes up one level: from "a/b" to "a".
      sCurrentFolder = FolderOf(sCurrentFolder);
      LoadListSettings();
      return true;
    case kAddButton:
      return true;
    case kDragBegun:
      EndSelectionModes();
      // Remembers what is being dragged; the drop commands only know the target.
      if (item != nullptr) sMoveSource = item->GetHiddenInfo();
      return true;
    case kDroppedOnRow:
      if (item != nullptr) {
        if (RFile::IsFolder(item->GetHiddenInfo()))
          MoveInto(item->GetHiddenInfo());
        else
          Floating(Tr(u"Drop the file over a folder."));
        LoadListSettings();
      }
      EndSelectionModes();
      return true;
    case kDroppedOnCrumb: {
      if (sender == nullptr || !IsControlAlive(sender, kButtonType) || sMoveSource.empty())
        return true;
      RGUIControl* bar = sender->GetParent();
      if (bar == nullptr || !IsControlAlive(bar)) return true;
      // The position and hidden text are read before MoveInto, as the crumb may not outlive the
      // move.
      const int index = bar->GetChildIndex(sender);
      const std::u16string hidden = sender->GetHiddenInfo();
      std::u16string target = pClient->GetLocalAppFolder();
      // The target starts as the app folder and stays so for a crumb with no hidden text or one of
      // these two marks. Otherwise names are added from child 2 up to the crumb: index 3 over "a"
      // and "b" gives the app folder plus "/a/b".
      if (!hidden.empty() && hidden != u"::Tarlen::" && hidden != u"::Back::") {
        for (int j = 2; j <= index && j < bar->GetChildCount(); ++j)
          target += u"/" + bar->GetChild(j)->GetHiddenInfo();
      }
      MoveInto(target);
      if (pDetailList != nullptr && IsControlAlive(pDetailList)) {
        // The bar is fetched afresh and the index checked against it, in case the move has changed
        // the crumbs.
        RGUIControl* crumbs = pDetailList->GetToolBar();
        if (crumbs != nullptr && IsControlAlive(crumbs) && index >= 0 &&
            index < crumbs->GetChildCount())
          crumbs->GetChild(index)->SetTextColor(RColorRGBA{0, 0, 255, 255});
      }
      LoadListSettings();
      return true;
    }
    default:
      (void)data2;
      return false;
  }
}
