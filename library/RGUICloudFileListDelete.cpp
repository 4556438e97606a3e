// Deleting cloud maps and folders behind a progress display, and the
// Trash sweep.
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "foundation/RThreadScope.h"
#include "foundation/RTime.h"
#include "library/RGUICloudFileList.h"

void RGUICloudFileList::DeleteItemsAsync(const std::vector<std::u16string>& mirrorPaths) {
  if (!pClient) return;
  RLang& lang = RLang::GetInstance();
  if (!pClient->IsSignedIn()) {
    RReceiverHooks::QueueAlert(lang.Translate(u"No connection") + u"! " +
                               lang.Translate(u"Try again later."));
    return;
  }
  std::vector<std::u16string> paths;
  for (const auto& path : mirrorPaths)
    paths.push_back(RFile::GetRelativePath(path, pClient->GetLocalAppFolder()));
  RCloudDriveBaseAPI* client = pClient;
  RGUICloudFileList* list = this;
  RProcessRequest request;
  request.displayKind = 1;
  // The service test asks the network: it runs here, not on the main
  // thread; when it fails, nothing is deleted and the selection stays.
  request.procedure = [paths, client, list](RProcessInterface::Key job, void*) {
    RThreadScope scope(list, false);
    RLang& lang = RLang::GetInstance();
    RProcessInterface::SetTitle(job, lang.Translate(u"Deleting") + u"...");
    std::u16string error;
    if (!client->TestService(error)) {
      RProcessInterface::SetState(job, RProcessInterface::kFinished);
      return;
    }
    const size_t n = paths.size();
    for (size_t i = 1; i <= n; ++i) {
      RProcessInterface::SetProgress(job, int32_t(100 * i / n));
      RProcessInterface::SetMessage(job, RStringUtils::Int64ToString(int64_t(i)) + u" / " +
                                             RStringUtils::Int64ToString(int64_t(n)));
      std::u16string failure;
      if (!client->Delete(paths[i - 1], failure))
        RReceiverHooks::QueueActionBarMessage(failure, 0);
    }
    RProcessInterface::SetState(job, RProcessInterface::kFinished);
    // Only a post reaches the page: it may be gone by now.
    RReceiverHooks::PostMessageId(static_cast<RInput*>(list), kDeleteFinished);
  };
  StartBackgroundTask(request);
}

void RGUICloudFileList::PurgeTrashTask(const std::u16string& trashFolder) {
  if (trashFolder.empty()) return;
  const int64_t now = RTime::Now();
  std::vector<std::u16string> entries;
  RFile::ListFolder(trashFolder, entries, false, true, true);
  for (const auto& entry : entries) {
    if (RStringUtils::ToLower(RFile::GetExtension(entry)) == u"deletetime") continue;
    // A marker (or a map moved in) being written: the writer's own file.
    if (RFile::IsReplacementFileName(RFile::GetFileNameWithExtension(entry))) continue;
    const std::u16string marker = entry + u".deletetime";
    if (RFile::FileExists(marker)) {
      const int64_t when =
          RStringUtils::ToInt64A(RStringUtils::ToUTF8(RFile::ReadTextFileString(marker)));
      // A marker time in the future keeps its entry.
      if (now - when >= kTrashRetention) {
        if (RFile::IsFolder(entry))
          RFile::DeleteFolder(entry);
        else
          RFile::DeleteFile(entry);
        RFile::DeleteFile(marker);
      }
    } else {
      RFile::WriteTextFile(marker, RStringUtils::Int64ToString(now));
    }
  }
}
