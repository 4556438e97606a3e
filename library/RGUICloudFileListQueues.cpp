// The cloud page's five work queues and the round's steps that drain them
// on the sync thread.
#include <algorithm>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "library/RGUICloudFileList.h"

namespace {

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// Moves the queue's records into a batch, leaving it empty.
template <class Queue>
Queue TakeBatch(RMutex& lock, Queue& queue) {
  // The lock covers only the swap, so the caller works through the batch without blocking the Add
  // methods; what they add meanwhile waits for the next call. A step that returns early drops the
  // rest of its batch, as those records have already left the queue.
  RMutexLock hold(lock);
  Queue batch;
  batch.swap(queue);
  return batch;
}

// The first of `path`, "<B> imported(2)[.X]", ... that names no entry at
// all: a folder of that name would be replaced by the move or copy.
std::u16string FreeImportName(std::u16string path, const std::u16string& base,
                              const std::u16string& extension) {
  // Taken once from the first path, so each candidate stays in that folder. Later names are built
  // from `base`, not from `path`: with source "A.mm" and a taken target "Sub/B.mm", the next try
  // is "Sub/A imported(2).mm".
  const std::u16string folder = RFile::GetFolderPath(path);
  for (int i = 2; (RFile::FileExists(path) || RFile::IsFolder(path)) && i < 100000; ++i) {
    path = folder + u"/" + base + u" imported(" + RStringUtils::Int64ToString(i) + u")";
    if (!extension.empty()) path += u"." + extension;
  }
  return path;
}

}  // namespace

void RGUICloudFileList::AddResolutionTask(const RCloudResolutionTask& task) {
  // This one mutex guards all five queues, whichever thread adds or drains.
  RMutexLock hold(mtxTasks);
  qResolutions.push_back(task);
}

void RGUICloudFileList::AddOpenRequest(const RCloudOpenRequest& request) {
  RMutexLock hold(mtxTasks);
  qOpenRequests.push_back(request);
}

void RGUICloudFileList::AddRestoreRequest(const std::u16string& trashEntry) {
  RMutexLock hold(mtxTasks);
  // The shown folder is stored with the entry now, since the user may have gone elsewhere by the
  // time RestoreRequestsStep runs.
  qRestores.emplace_back(trashEntry, sCurrentFolder);
}


void RGUICloudFileList::AddCopyRequest(const RCloudCopyRequest& request) {
  RMutexLock hold(mtxTasks);
  qCopies.push_back(request);
}

void RGUICloudFileList::AddDownloadRequest(const RCloudDownloadRequest& request) {
  RMutexLock hold(mtxTasks);
  qDownloads.push_back(request);
}

// A snapshot that may be out of date once the lock is released. This queue shrinks by one for each
// download started, whereas the others drop to zero as soon as their step takes the batch.
size_t RGUICloudFileList::CountDownloadRequests() {
  RMutexLock hold(mtxTasks);
  return qDownloads.size();
}

size_t RGUICloudFileList::CountOpenRequests() {
  RMutexLock hold(mtxTasks);
  return qOpenRequests.size();
}

size_t RGUICloudFileList::CountRestoreRequests() {
  RMutexLock hold(mtxTasks);
  return qRestores.size();
}

size_t RGUICloudFileList::CountCopyRequests() {
  RMutexLock hold(mtxTasks);
  return qCopies.size();
}

// Returns copies and leaves the tasks queued, so the caller can walk them without the lock.
std::vector<RCloudResolutionTask> RGUICloudFileList::PeekResolutionTasks() {
  RMutexLock hold(mtxTasks);
  return {qResolutions.begin(), qResolutions.end()};
}

void RGUICloudFileList::ResolutionTasksStep() {
  for (const auto& task : TakeBatch(mtxTasks, qResolutions)) {
    const std::u16string& path = task.path;
    const std::u16string mirror = MirrorPath(path);
    // The note has the cloud path's place under the conflicts folder. While it exists the row
    // shows a file conflict, so each branch deletes it only after its own work has been started.
    const std::u16string note = pClient->GetConflictsFolder() + u"/" + path;
    if (task.kind == RCloudResolutionTask::kKeepBoth) {
      const size_t slash = path.rfind(u'/');
      const std::u16string folder = slash == std::u16string::npos ? u"" : path.substr(0, slash);
      // Here `task.text` is the new file name: "Work/A.mm" with "B.mm" gives "Work/B.mm", and a
      // root file "A.mm" gives "B.mm" without a leading slash.
      const std::u16string newPath = folder.empty() ? task.text : folder + u"/" + task.text;
      const std::u16string newMirror = MirrorPath(newPath);
      // The new name must be free both in the cloud and in the mirror. Leaving here keeps the
      // note, so the conflict stays open for another name.
      if (pClient->HasCloudPath(newPath) || RFile::FileExists(newMirror) ||
          RFile::IsFolder(newMirror)) {
        RReceiverHooks::QueueAlert(Tr(u"File already exists."));
        continue;
      }
      // The local version has to leave the old name before the cloud version is downloaded to it
      // below. Nothing has been changed before this point, so a failed rename leaves the conflict
      // as it was.
      if (!RFile::Rename(mirror, newMirror)) {
        RReceiverHooks::QueueAlert(Tr(u"Failed") + u": " + Tr(u"Rename"));
        continue;
      }
      pClient->DiscardPendingUpload(path);
      std::u16string error;
      if (!pClient->SetFileRecord(newPath, error, 1)) {
        RReceiverHooks::QueueAlert(error);
        continue;
      }
      // The editor is the main thread's: the page hands it the new path.
      // Stopping, the editor counts as hidden: the upload starts now.
      bool shown = false, modified = false;
      ReadEditorState(shown, modified);
      if (shown)
        RReceiverHooks::PostMessageStr(static_cast<RInput*>(this), kEditorPathMoved, newMirror);
      else
        StartUpload(newPath, false, task.bOpenWhenDone);
      // The old path now receives the cloud version. It is not opened afterwards: in this branch
      // the open flag belongs to the renamed local version.
      StartDownload(path, false, false);
      if (RFile::FileExists(note)) RFile::DeleteFile(note);
      RReceiverHooks::PostMessageStr(static_cast<RInput*>(this), kItemAdded, newMirror);
    } else if (task.kind == RCloudResolutionTask::kKeepLocal) {
      // The version to upload is a copy in the uploading folder. One already waiting there is used
      // as it is; otherwise the mirror file is copied.
      const std::u16string pending = pClient->GetUploadingFolder() + u"/" + path;
      if (!RFile::FileExists(pending)) {
        const std::u16string folder = RFile::GetFolderPath(pending);
        if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
        // The conflict stays and is raised again; so do the rest.
        if (!RFile::CopyFile(mirror, pending, true)) return;
      }
      // In this branch `task.text` is the content of the ".notedmodtime" file beside the pending
      // copy. It must be written before the upload starts; if that fails, nothing is sent and the
      // note stays.
      if (!RFile::WriteTextFile(pending + u".notedmodtime", task.text)) {
        RReceiverHooks::QueueAlert(Tr(u"Failed") + u": " + Tr(u"Upload"));
        return;
      }
      pClient->SetFileState(path, 1);
      // A kept local version is always opened once it is up.
      StartUpload(path, false, true);
      if (RFile::FileExists(note)) RFile::DeleteFile(note);
    } else {
      pClient->DiscardPendingUpload(path);
      pClient->SetFileState(path, 1);
      // The note goes only if the download was really started; otherwise the row keeps showing the
      // conflict.
      if (StartDownload(path, false, task.bOpenWhenDone) && RFile::FileExists(note))
        RFile::DeleteFile(note);
    }
  }
}

void RGUICloudFileList::OpenRequestsStep() {
  for (const auto& request : TakeBatch(mtxTasks, qOpenRequests)) {
    const std::u16string& mirror = request.mirrorPath;
    const std::u16string path = CloudPathOf(mirror);
    // A file in the downloading folder means the download is not finished, so the map is refused
    // even if a mirror file already exists.
    const bool partial = RFile::FileExists(pClient->GetDownloadingFolder() + u"/" + path);
    const int32_t state = pClient->GetFileState(path);
    const char16_t* message = nullptr;
    if (state == 2)
      message = u"Uploading";
    else if (state == 3)
      message = u"Downloading";
    else if (partial)
      message = u"Waiting to download";
    else if (state == 4)
      message = u"Moving";
    else if (state == 5)
      message = u"Copying";
    else if (state == 6)
      message = u"Renaming";
    else if (state == 7)
      message = u"Deleting";
    else if ((state != 0 && state != 1) || !RFile::FileExists(mirror))
      message = u"Not ready";
    // A refused request is not queued again; the user has to press the row once more.
    if (message) {
      RReceiverHooks::QueueActionBarMessage(Tr(message), 0);
      continue;
    }
    bool shown = false, modified = false;
    if (!ReadEditorState(shown, modified)) return;
    if (shown && modified) {
      // The page asks the editor to save first.
      RReceiverHooks::PostMessageStr(static_cast<RInput*>(this), kPressedWhileModified, mirror);
      continue;
    }
    // Set before the message is posted, so that a second request for the same map in this batch
    // finds state 8, which is neither 0 nor 1, and gets "Not ready" instead of opening it twice.
    pClient->SetFileState(path, 8);
    RReceiverHooks::PostMessageStrInt(static_cast<RInput*>(this),
                                      request.bVariant ? kOpenMapVariant : kOpenMap, mirror,
                                      request.bView ? 1 : 0);
  }
}

void RGUICloudFileList::UploadFolderTree(const std::u16string& folder) {
  std::vector<std::u16string> entries;
  RFile::ListFolder(folder, entries, true, true, true);
  entries.push_back(folder);
  // Sorting puts a folder before its contents, as "a" is a prefix of "a/b". Parents are therefore
  // created in the cloud before their subfolders.
  std::sort(entries.begin(), entries.end());
  std::vector<std::u16string> files;
  for (const auto& entry : entries) {
    if (RFile::IsFolder(entry)) {
      std::u16string error;
      // A failure is only reported; the remaining folders and files are still handled.
      if (!pClient->CreateFolder(CloudPathOf(entry), error))
        RReceiverHooks::QueueActionBarMessage(error, 0);
    } else {
      files.push_back(entry);
    }
  }
  // Files are queued only after the loop has gone through all the folders they belong in.
  for (const auto& file : files) QueueUpload(CloudPathOf(file));
}

void RGUICloudFileList::RestoreRequestsStep() {
  for (const auto& [entry, shownFolder] : TakeBatch(mtxTasks, qRestores)) {
    const bool isFolder = RFile::IsFolder(entry);
    const std::u16string name = RFile::GetFileNameWithExtension(entry);
    // A folder's name is not split at a dot: a second folder "v1.2" becomes "v1.2 imported(2)",
    // not "v1 imported(2).2".
    const std::u16string base = isFolder ? name : RFile::GetFileName(entry);
    const std::u16string extension = isFolder ? u"" : RFile::GetExtension(entry);
    std::u16string folder = pClient->GetLocalAppFolder();
    if (!shownFolder.empty()) folder += u"/" + shownFolder;
    const std::u16string target = FreeImportName(folder + u"/" + name, base, extension);
    RReceiverHooks::PostMessageStr(static_cast<RInput*>(this), kNavigateTo,
                                   RFile::GetFolderPath(target));
    if (!RFile::Move(entry, target, true, true)) {
      RReceiverHooks::QueueActionBarMessage(
          Tr(u"Failed") + u" " + Tr(u"Moving") + u": " + base, 0);
      continue;
    }
    if (isFolder)
      UploadFolderTree(target);
    else
      QueueUpload(CloudPathOf(target));
    // Reached only after a successful move, so an entry that could not be restored keeps its
    // deletion time beside it.
    RFile::DeleteFile(entry + u".deletetime");
  }
}

void RGUICloudFileList::CopyRequestsStep() {
  for (const auto& request : TakeBatch(mtxTasks, qCopies)) {
    std::u16string error;
    if (CopyOrMoveItems(request.source, request.target, error).empty())
      RReceiverHooks::QueueAlert(error);
  }
}

// Copies in both cases, leaving the source in place, then queues the uploads. Returns the path
// really used, which may carry an "imported" number, or an empty string on failure, which is what
// CopyRequestsStep tests.
std::u16string RGUICloudFileList::CopyOrMoveItems(const std::u16string& source,
                                                  const std::u16string& target,
                                                  std::u16string& error) {
  if (!pClient) return std::u16string();
  const bool isFolder = RFile::IsFolder(source);
  const std::u16string name = RFile::GetFileNameWithExtension(source);
  const std::u16string base = isFolder ? name : RFile::GetFileName(source);
  const std::u16string extension = isFolder ? u"" : RFile::GetExtension(source);
  // `target` is relative to the mirror root and includes the item's new name; when empty, the item
  // goes into the root under its own name.
  const std::u16string first =
      pClient->GetLocalAppFolder() + u"/" + (target.empty() ? name : target);
  const std::u16string path = FreeImportName(first, base, extension);
  if (isFolder) {
    if (!RFile::CopyFolder(source, path, false, false)) {
      error = Tr(u"Copy failed") + u"! " + Tr(u"Folder Name") + u": " + base;
      return std::u16string();
    }
    UploadFolderTree(path);
  } else {
    if (!RFile::CopyFile(source, path, false)) {
      error = Tr(u"Move failed") + u"! " + Tr(u"File") + u": " + base;
      return std::u16string();
    }
    QueueUpload(CloudPathOf(path));
  }
  RReceiverHooks::PostMessageStr(static_cast<RInput*>(this), kNavigateTo,
                                 RFile::GetFolderPath(path));
  return path;
}

void RGUICloudFileList::DownloadRequestsStep() {
  std::deque<RCloudDownloadRequest> batch;
  {
    RMutexLock hold(mtxTasks);
    // Copied rather than taken: requests not started in this call stay queued for the next one.
    batch = qDownloads;
  }
  int started = 0;
  for (const auto& request : batch) {
    // At most five downloads start in one call, so 12 requests need three calls: 5, 5 and 2.
    if (started == 5 || StopRequested()) break;
    StartDownload(request.path, request.bFlag, request.bOpenWhenDone);
    {
      RMutexLock hold(mtxTasks);
      // The front is the request just started, because AddDownloadRequest appends only at the
      // back. It is removed whatever StartDownload returned, and before the wait, so that ending
      // there does not start it again.
      if (!qDownloads.empty()) qDownloads.pop_front();
    }
    ++started;
    if (!SyncWait(300, false)) return;
  }
}
