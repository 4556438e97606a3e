// The cloud page's sync thread: its start and stop, the loop with its full
// passes and rounds, and the three operations every transfer starts by.
#include <chrono>
#include <exception>
#include <map>
#include <memory>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RThreadScope.h"
#include "gui/core/RGUIRegistry.h"
#include "library/RGUICloudFileList.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// Null selects the steady clock. The pointer is atomic because the sync thread reads it while
// another thread may set it.
std::atomic<RGUICloudFileList::SyncClock> gSyncClock{nullptr};

// The side files of a pending upload: never files to transfer.
const std::set<std::u16string>& SideExtensions() {
  static const std::set<std::u16string> extensions = {u"uploadid", u"uploadnew", u"uploadoffset",
                                                      u"uploadresume", u"notedmodtime"};
  return extensions;
}

RInput* AsReceiver(RGUICloudFileList* list) { return static_cast<RInput*>(list); }

}  // namespace

void RGUICloudFileList::SetSyncClock(SyncClock clock) { gSyncClock.store(clock); }

int64_t RGUICloudFileList::SyncNow() {
  if (SyncClock clock = gSyncClock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Taking mtxSync keeps the wake from falling between a waiter's test of its flags and its sleep.
// The flag has to be set before this call, or the waiter tests too early and sleeps on.
void RGUICloudFileList::WakeSyncThread() {
  std::lock_guard<std::mutex> lock(mtxSync);
  cvSync.notify_all();
}

std::vector<int64_t> RGUICloudFileList::GetSyncWaitLog() {
  std::lock_guard<std::mutex> lock(mtxSync);
  return vSyncWaitLog;
}

// Sleeps for ms on SyncNow's clock and returns false only for a stop; true means the time ran out
// or, with wakeOnResync, that a resync was asked for. The resync flag is left set for the loop to
// clear. With ms 1000 begun at 5000 the deadline is 6000, so a wake at 5400 finds 600 left and
// waits again.
bool RGUICloudFileList::SyncWait(int64_t ms, bool wakeOnResync) {
  std::unique_lock<std::mutex> lock(mtxSync);
  const int64_t deadline = SyncNow() + ms;
  vSyncWaitLog.push_back(ms);
  ++iSyncWaits;
  cvSync.notify_all();
  for (;;) {
    if (bStopSignal.load()) return false;
    if (wakeOnResync && bResyncRequested.load()) return true;
    const int64_t left = deadline - SyncNow();
    if (left <= 0) return true;
    // The real clock bounds each wait; an injected one is looked at again
    // whenever the thread is woken.
    cvSync.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(left, 1000)));
  }
}

namespace {

// One reading of the editor, shared by its reader and the sync thread,
// which may stop waiting for it first.
struct EditorReading {
  std::mutex mutex;
  std::condition_variable done;
  bool ready = false;
  bool shown = false;
  bool modified = false;
};

}  // namespace

// Returns false only when a stop was asked for, with both results false. Having no editor, finding
// it gone or failing to start the reader also leaves both results false, but returns true as long
// as no stop came.
bool RGUICloudFileList::ReadEditorState(bool& shown, bool& modified) {
  shown = modified = false;
  RGUIVevoMapEditor* editor = pEditor;
  if (editor == nullptr) return !StopRequested();
  // The editor is read under the application lock, which a reader of its
  // own takes: a stop given by the lock's holder (the main thread,
  // mid-frame) must not wait for the sync thread, and the reader touches
  // only the editor, after asking whether it still lives.
  auto reading = std::make_shared<EditorReading>();
  try {
    std::thread([reading, editor]() {
      bool isShown = false, isModified = false;
      {
        RMutexLock hold(GetAppLock());
        if (IsControlAlive(editor)) {
          isShown = editor->IsShown();
          isModified = isShown && editor->IsModified();
        }
      }
      std::lock_guard<std::mutex> lock(reading->mutex);
      reading->shown = isShown;
      reading->modified = isModified;
      reading->ready = true;
      reading->done.notify_all();
    }).detach();
  } catch (const std::exception&) {
    return !StopRequested();
  }
  std::unique_lock<std::mutex> lock(reading->mutex);
  while (!reading->ready) {
    if (StopRequested()) return false;
    // A stop does not notify this condition, so the wait is cut into 5 ms slices to look for one.
    reading->done.wait_for(lock, std::chrono::milliseconds(5));
  }
  shown = reading->shown;
  modified = reading->modified;
  return true;
}

void RGUICloudFileList::StartSyncThread() {
  if (bSyncRunning.load() || bSyncStopping.load()) return;
  if (!pClient || !pClient->HasSavedSession()) return;
  try {
    // Cleared before the thread exists: left over from the last stop, it would end the new loop at
    // its first test.
    bStopSignal.store(false);
    // Assigning to a std::thread that is still joinable ends the program, so the finished one is
    // joined first.
    if (thSync.joinable()) thSync.join();
    thSync = std::thread([this]() { SyncThreadLoop(); });
  } catch (const std::exception&) {
    RReceiverHooks::QueueAlert(RLang::GetInstance().Translate(u"Failed") +
                               u": Failed to start background threads.");
    return;
  }
  bSyncRunning.store(true);
}

void RGUICloudFileList::StopSyncThread() {
  if (!bSyncRunning.load() || bSyncStopping.load()) return;
  {
    // Set under the lock SyncWait holds while testing the flag, so a thread about to sleep cannot
    // miss the wake.
    std::lock_guard<std::mutex> lock(mtxSync);
    bStopSignal.store(true);
    cvSync.notify_all();
  }
  bSyncStopping.store(true);
  // A listing of the whole drive in the pass ends after its request in
  // flight.
  RCloudDriveBaseAPI* client = pClient;
  if (client) client->SetListingStopped(true);
  try {
    if (thSync.joinable()) thSync.join();
  } catch (const std::exception&) {
  }
  // Lifted only after the join; sooner, a pass still ending could go on listing.
  if (client) client->SetListingStopped(false);
  // Running falls before stopping, so StartSyncThread finds one of the two set until the stop is
  // complete.
  bSyncRunning.store(false);
  bSyncStopping.store(false);
}

// Each turn of the outer loop tries to sign in, makes a full pass if the client is signed in, then
// serves requests about once a second until kPassInterval is over. Signed in, a resync request
// ends the rounds early; signed out, a returning connection does. Every return follows a stop.
void RGUICloudFileList::SyncThreadLoop() {
  RThreadScope scope(this, false);
  for (;;) {
    // Top.
    if (!pClient->IsSignedIn()) TryBackgroundSignIn();
    if (StopRequested()) return;
    if (pClient->IsSignedIn()) {
      // A stop ends the pass after the step it is in.
      for (void (RGUICloudFileList::*step)() :
           {&RGUICloudFileList::RestartDownloadsStep, &RGUICloudFileList::ResumeUploadsStep,
            &RGUICloudFileList::FetchNewCloudFilesStep,
            &RGUICloudFileList::ApplyCloudDeletionsStep,
            &RGUICloudFileList::FetchChangedCloudFilesStep}) {
        (this->*step)();
        if (StopRequested()) return;
      }
      ++iFullPasses;
    }
    const int64_t deadline = SyncNow() + kPassInterval;
    bool top = false;
    if (pClient->IsSignedIn()) {
      while (!top) {
        if (SyncNow() >= deadline) break;
        bBetweenRounds.store(true);
        const bool go = SyncWait(1000, true);
        bBetweenRounds.store(false);
        if (!go) return;
        ResolutionTasksStep();
        OpenRequestsStep();
        RestoreRequestsStep();
        CopyRequestsStep();
        DownloadRequestsStep();
        if (StopRequested()) return;
        // Reading and clearing in one step keeps a request that arrives just afterwards for the
        // next round. Without a connection the request is used up by the alert and the rounds go
        // on.
        if (bResyncRequested.exchange(false)) {
          if (RDevice::HasInternetConnection()) {
            top = true;
            break;
          }
          RReceiverHooks::QueueAlert(
              RLang::GetInstance().Translate(u"No internet connection available."));
        }
        if (SyncNow() >= deadline) top = true;
      }
    } else {
      // Remembered so the loop can see the connection come back: false here and true after a wait
      // starts a new turn at once, while a connection that was there all along waits for the
      // deadline.
      bool online = RDevice::HasInternetConnection();
      for (;;) {
        if (StopRequested()) return;
        if (SyncNow() >= deadline && !pClient->IsAuthenticating() && !bSignInCancelled.load() &&
            RDevice::HasInternetConnection())
          break;
        // Nothing in this branch clears bResyncRequested, so waking on it would make every wait
        // return at once and the loop spin.
        if (!SyncWait(1000, false)) return;
        OpenRequestsStep();
        RestoreRequestsStep();
        CopyRequestsStep();
        const bool now = RDevice::HasInternetConnection();
        if (!online && now) break;
        online = now;
      }
    }
  }
}

void RGUICloudFileList::TryBackgroundSignIn() {
  if (!pClient->HasSavedSession() || pClient->IsSignedIn() || pClient->IsAuthenticating() ||
      bSignInCancelled.load() || !RDevice::HasInternetConnection())
    return;
  ROAuth2SignInRequest request;
  request.successId = 300;
  request.failureId = 301;
  request.cancelQueryId = 104;
  request.restartQueryId = 105;
  request.startedId = 106;
  request.signInNeededId = 114;
  request.codeQueryId = 107;
  request.codeEntryId = 113;
  request.receiver = AsReceiver(this);
  try {
    pClient->Authenticate(request);
  } catch (const std::exception&) {
  }
}

// Maps the drive only when no complete map exists, so steps that can work from an older map save a
// poll. The error text is dropped: on false the caller skips its step until a later pass.
bool RGUICloudFileList::IsMappedOrMapNow() {
  if (pClient->IsEnumerated() && pClient->IsEnumerationComplete()) return true;
  std::u16string error;
  return pClient->MapAndPollChanges(u"", true, false, error, true);
}

// Asks for changes even with a complete map, because the deletion and change steps must judge by
// the cloud's present state.
bool RGUICloudFileList::Poll() {
  std::u16string error;
  return pClient->MapAndPollChanges(u"", true, false, error, true);
}

std::u16string RGUICloudFileList::MirrorPath(const std::u16string& cloudPath) const {
  return pClient->GetLocalAppFolder() + u"/" + cloudPath;
}

std::u16string RGUICloudFileList::CloudPathOf(const std::u16string& mirrorPath) const {
  return RFile::GetRelativePath(mirrorPath, pClient->GetLocalAppFolder());
}

// Takes up again the transfers whose files still lie in the uploading or downloading folder, one a
// second, until kStartLimit are running.
void RGUICloudFileList::RestartTransfers(bool uploads) {
  if (!pClient->IsSignedIn() || pClient->IsEnumerating() || !IsMappedOrMapNow()) return;
  const std::u16string folder =
      uploads ? pClient->GetUploadingFolder() : pClient->GetDownloadingFolder();
  std::vector<std::u16string> entries;
  RFile::ListFolder(folder, entries, true, true, true);
  // A transfer with a conflict note waits for the conflict dialog.
  RFile::RemoveFilesPresentIn(entries, folder, pClient->GetConflictsFolder());
  // Side files are no transfers, nor is what a writer is putting in place.
  std::erase_if(entries, [](const std::u16string& entry) {
    return SideExtensions().count(RStringUtils::ToLower(RFile::GetExtension(entry))) != 0 ||
           RFile::IsReplacementFileName(RFile::GetFileNameWithExtension(entry));
  });
  RFile::MakePathsRelative(entries, folder);
  // Transfers already running use up the limit: with a limit of 5 and 3 running, at most 2 would
  // be started.
  int32_t running = uploads ? pClient->CountUploading() : pClient->CountDownloading();
  for (const auto& entry : entries) {
    if (StopRequested()) return;
    if (RFile::IsFolder(folder + u"/" + entry)) continue;
    if (running >= kStartLimit) break;
    const int32_t state = pClient->GetFileState(entry);
    if (state != 0 && state != 1) continue;
    if (uploads)
      StartUpload(entry, true, false);
    else
      StartDownload(entry, true, false);
    ++running;
    if (!SyncWait(1000, false)) return;
  }
}

void RGUICloudFileList::FetchNewCloudFilesStep() {
  if (!pClient->IsSignedIn() || pClient->IsEnumerating() || !IsMappedOrMapNow()) return;
  RCloudDriveBaseAPI::EntryMap entries;
  std::u16string error;
  if (!pClient->ListMissingLocally(u"", entries, error, true, true)) return;
  int32_t running = pClient->CountDownloading();
  for (const auto& [path, folder] : entries) {
    if (StopRequested()) return;
    if (folder) continue;
    if (running >= kStartLimit) break;
    const int32_t state = pClient->GetFileState(path);
    if (pClient->IsFolder(path) || (state != 0 && state != 1)) continue;
    StartDownload(path, true, false);
    ++running;
    if (!SyncWait(1000, false)) return;
  }
}

// Goes over the listing twice: first to find the folders that held cloud files, then to move what
// was deleted in the cloud to the trash and queue unseen files for upload. Unlike RestartTransfers
// it needs a map already made, and polls first, since entries are judged by what the cloud lacks
// now.
void RGUICloudFileList::ApplyCloudDeletionsStep() {
  if (!pClient->IsSignedIn() || !pClient->IsEnumerated() || pClient->IsEnumerating()) return;
  if (!Poll()) return;
  RCloudDriveBaseAPI::EntryMap entries;
  std::u16string error;
  if (!pClient->ListMissingInCloud(u"", entries, error, true, true)) return;
  // Only what the client has seen in the cloud was deleted there; a map
  // made, imported or saved moments ago has no cloud time yet and is
  // uploaded instead of thrown away.
  std::set<std::u16string> seenFolders;
  for (const auto& [path, folder] : entries) {
    if (folder || pClient->GetCloudTime(path).empty()) continue;
    // A seen file marks all its parents: "a/b/c" adds "a/b" and then "a". No cloud time is asked
    // for folders, so this is how they count as seen.
    for (std::u16string up = path; up.find(u'/') != std::u16string::npos;) {
      up = up.substr(0, up.rfind(u'/'));
      seenFolders.insert(up);
    }
  }
  int moved = 0;
  for (const auto& [path, folder] : entries) {
    if (StopRequested()) return;
    const std::u16string mirror = MirrorPath(path);
    const std::u16string pending = pClient->GetUploadingFolder() + u"/" + path;
    const int32_t state = pClient->GetFileState(path);
    // A file waiting to be uploaded, or in a state other than 0 and 1, is neither thrown away nor
    // queued again.
    if (RFile::FileExists(pending) || (state != 0 && state != 1)) continue;
    const bool isFolder = RFile::IsFolder(mirror);
    if (!isFolder && !RFile::FileExists(mirror)) continue;
    const bool seen = isFolder ? seenFolders.count(path) != 0 : !pClient->GetCloudTime(path).empty();
    if (!seen) {
      if (!isFolder) QueueUpload(path);
      continue;
    }
    std::u16string failure;
    if (pClient->MoveToTrash(path, true, failure))
      ++moved;
    else
      RReceiverHooks::QueueActionBarMessage(failure, 0);
  }
  if (moved > 0) bReloadRequested.store(true);
}

// Sorts each changed file by its state and side copies: a conflict is shown when an upload is
// waiting or the state is 8, a file with a note waits, and one in state 0 or 1 is downloaded. The
// order of the tests matters, since the first that fits decides.
void RGUICloudFileList::FetchChangedCloudFilesStep() {
  if (!pClient->IsSignedIn() || !pClient->IsEnumerated() || pClient->IsEnumerating()) return;
  if (!Poll()) return;
  RCloudDriveBaseAPI::EntryMap entries;
  std::u16string error;
  if (!pClient->ListChangedInCloud(u"", entries, error, true, true)) return;
  for (const auto& [path, folder] : entries) {
    if (StopRequested()) return;
    if (folder) continue;
    const int32_t state = pClient->GetFileState(path);
    if (state == 8) {
      const std::u16string cloudTime = pClient->GetCloudTime(path);
      // The same file is shown again only when its cloud time has moved on, else each pass would
      // bring the dialog back. Only the last such file is remembered, and the times are compared
      // as text.
      if (path != sLastEditingConflict || sLastEditingConflictTime < cloudTime) {
        sLastEditingConflict = path;
        sLastEditingConflictTime = cloudTime;
        ShowConflict(path, cloudTime, true);
      }
    } else if (state == 2) {
    } else if (IsCopyForUploadPending(path)) {
      // Saved a moment ago: a change on both sides once its copy is there.
      // Asked before the copy's file, after the state, so a copy ending
      // meanwhile is seen by the test below.
    } else if (RFile::FileExists(pClient->GetUploadingFolder() + u"/" + path)) {
      ShowConflict(path, pClient->GetCloudTime(path), false);
    } else if (!RFile::FileExists(pClient->GetConflictsFolder() + u"/" + path) &&
               (state == 0 || state == 1)) {
      // StartDownload deletes a conflict note, so it may be reached only when there is none;
      // otherwise an unanswered conflict would be lost.
      StartDownload(path, true, false);
      if (!SyncWait(1000, false)) return;
    }
  }
}

void RGUICloudFileList::ShowConflict(const std::u16string& path, const std::u16string& cloudTime,
                                     bool open) {
  // The dialog is a control: the page makes it on the main thread. The
  // registry entry taken here keeps a second one from being asked for.
  if (!RegisterConflictDialog(pClient, path)) return;
  RReceiverHooks::PostMessageStrStr(AsReceiver(this), open ? kShowConflictOpen : kShowConflict,
                                    path, cloudTime);
}

namespace {
std::mutex gConflictMutex;
std::set<std::pair<const RCloudDriveBaseAPI*, std::u16string>>& ConflictRegistry() {
  static std::set<std::pair<const RCloudDriveBaseAPI*, std::u16string>> registry;
  return registry;
}
}  // namespace

bool RGUICloudFileList::IsConflictDialogOpen(const RCloudDriveBaseAPI* client,
                                             const std::u16string& path) {
  std::lock_guard<std::mutex> lock(gConflictMutex);
  return ConflictRegistry().count({client, path}) != 0;
}

bool RGUICloudFileList::RegisterConflictDialog(const RCloudDriveBaseAPI* client,
                                               const std::u16string& path) {
  // Testing and inserting are one locked step, so of two callers with the same pair exactly one
  // gets true.
  std::lock_guard<std::mutex> lock(gConflictMutex);
  return ConflictRegistry().insert({client, path}).second;
}

void RGUICloudFileList::UnregisterConflictDialog(const RCloudDriveBaseAPI* client,
                                                 const std::u16string& path) {
  std::lock_guard<std::mutex> lock(gConflictMutex);
  ConflictRegistry().erase({client, path});
}

bool RGUICloudFileList::StartDownload(const std::u16string& path, bool /*ignored*/, bool open) {
  if (!pClient || pClient->IsFolder(path)) return false;
  const std::u16string note = pClient->GetConflictsFolder() + u"/" + path;
  if (RFile::FileExists(note)) RFile::DeleteFile(note);
  if (!pClient->IsSignedIn() || !pClient->IsEnumerated() || pClient->IsEnumerating())
    return false;
  const int32_t state = pClient->GetFileState(path);
  if (state != 0 && state != 1) return true;
  pClient->DownloadIntoPlaceAsync(path, kDownloaded + (open ? 1 : 0), kDownloadFailed,
                                  kDownloadStatus, AsReceiver(this));
  RReceiverHooks::PostMessageStrStr(AsReceiver(this), kItemStatus, path,
                                    RLang::GetInstance().Translate(u"Downloading") + u"...");
  return true;
}

bool RGUICloudFileList::StartUpload(const std::u16string& path, bool resume, bool open) {
  if (!pClient) return false;
  if (pClient->IsFolder(path)) return true;
  const std::u16string note = pClient->GetConflictsFolder() + u"/" + path;
  if (RFile::FileExists(note)) RFile::DeleteFile(note);
  // With a finished map the caller's wish decides; without one, resuming also takes a copy already
  // in the uploading folder.
  bool resumable = false;
  if (pClient->IsSignedIn() && pClient->IsEnumerated() && !pClient->IsEnumerating())
    resumable = resume;
  else
    resumable = resume && RFile::FileExists(pClient->GetUploadingFolder() + u"/" + path);
  const int32_t done = kUploaded + (open ? 1 : 0);
  if (resumable)
    pClient->UploadResumable(path, done, kUploadFailed, kUploadStatus, kUploadConflict,
                             AsReceiver(this));
  else
    pClient->UploadAsync(path, done, kUploadFailed, kUploadStatus, kUploadConflict,
                         AsReceiver(this));
  RReceiverHooks::PostMessageStrStr(AsReceiver(this), kItemStatus, path,
                                    RLang::GetInstance().Translate(u"Uploading") + u"...");
  return true;
}

// Copies the saved file to the uploading folder on its own thread and starts no transfer. Until
// the copy ends, setCopiesPending tells FetchChangedCloudFilesStep to leave the path alone.
void RGUICloudFileList::UploadAfterSave(const std::u16string& path) {
  RCloudDriveBaseAPI* client = pClient;
  if (!client) return;
  // The scope is made before the thread starts, so a page that goes waits
  // for the copy.
  auto scope = std::make_shared<RThreadScope>(this, false);
  {
    // Entered before the thread starts, so there is no moment when the copy is due but not
    // announced.
    std::lock_guard<std::mutex> lock(mtxSync);
    setCopiesPending.insert(path);
  }
  auto copied = [this, path]() {
    std::lock_guard<std::mutex> lock(mtxSync);
    // Takes out one entry for one insert. The lambda runs once per call, at the thread's end or in
    // the catch, where the thread never ran, so find has an entry to give.
    setCopiesPending.erase(setCopiesPending.find(path));
  };
  try {
    std::thread([scope, client, path, copied]() {
      std::u16string error;
      if (RCloudDriveBaseAPI::IsAlive(client)) client->CopyToUploadingFolder(path, error);
      copied();
    }).detach();
  } catch (const std::exception&) {
    copied();
  }
}

bool RGUICloudFileList::IsCopyForUploadPending(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(mtxSync);
  return setCopiesPending.count(path) != 0;
}

// Marks the file's record with 1 and starts nothing itself. True means there was a client, not
// that the record was written; a failure is shown in the action bar.
bool RGUICloudFileList::QueueUpload(const std::u16string& path) {
  if (!pClient) return false;
  std::u16string error;
  if (!pClient->SetFileRecord(path, error, 1)) RReceiverHooks::QueueActionBarMessage(error, 0);
  return true;
}
