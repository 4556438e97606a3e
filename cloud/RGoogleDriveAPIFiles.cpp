// The Google Drive client's file operations: move, rename, copy, delete,
// folder creation, and the account and storage queries.
#include "cloud/GoogleDriveHttp.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"

namespace http = web::http;
using namespace GoogleDriveHttp;

namespace {

bool Is2xx(uint16_t status) { return status >= 200 && status <= 299; }

// Posts a worker's failure and puts the source back to idle.
void Fail(RGoogleDriveAPI* api, RInput* receiver, int32_t failureId, const std::u16string& path,
          const std::u16string& text) {
  RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
  api->SetFileState(path, 1);
}

}  // namespace

// Both time records of a file, or the times folder of a folder, follow
// the item; their results are not looked at.
static void MoveTimeRecords(RGoogleDriveAPI* api, const std::u16string& from,
                            const std::u16string& to, bool folder) {
  // The times folder mirrors the cloud paths: the file "a/b.txt" has its records in
  // "a/b.txt.cloudtime" and "a/b.txt.localtime" below it.
  const std::u16string times = api->GetModifiedTimesFolder() + u"/";
  // The records of a folder's contents lie in a folder of the same path, so one move takes them
  // all along.
  if (folder) {
    RFile::Move(times + from, times + to, true, true);
    return;
  }
  // The destination may have no folder for time records yet, and the two moves below need one.
  RFile::CreateFolderTree(RFile::GetFolderPath(times + to));
  RFile::Move(times + from + u".cloudtime", times + to + u".cloudtime", true, true);
  RFile::Move(times + from + u".localtime", times + to + u".localtime", true, true);
}

// Maps the destination after a move or rename, asks its time, posts.
static void SettleMoved(RGoogleDriveAPI* api, const std::u16string& source,
                        const std::u16string& target, const std::u16string& fileId, bool folder,
                        int32_t successId, RInput* receiver) {
  // The old key goes first, then the keys below a folder are carried over: with "a" renamed to
  // "b", "a/x.txt" becomes "b/x.txt". The target is then mapped to the unchanged id, as the drive
  // keeps an item's id through a move or rename.
  api->ForgetPath(source);
  if (folder) api->RenamePathPrefix(source, target);
  api->SetFileId(target, fileId);
  api->SetIsFolder(target, folder);
  std::u16string ignored;
  // A failed time query does not undo or fail the move, which is already done on the drive and on
  // disk.
  api->TakeCloudTime(target, ignored);
  api->SetFileState(target, 1);
  // Posted last, so a receiver that acts on it at once finds the target mapped and idle.
  RReceiverHooks::PostMessageStrStr(receiver, successId, source, target);
}

// Moves the item on the drive first, then on disk, then in the time records and maps. What can be
// checked locally is checked before the request, so that a foreseeable refusal leaves the drive
// unchanged. Failures put the source back to 1.
void RGoogleDriveAPI::MoveTask(RGoogleDriveAPI* api, std::u16string source, std::u16string target,
                               int32_t successId, int32_t failureId, RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    Fail(api, receiver, failureId, source, u"Move failed: " + text);
  };
  try {
    const std::u16string localSource = api->LocalPathOf(source);
    const std::u16string localTarget = api->LocalPathOf(target);
    if (source == target) return fail(u"Paths are identical.");
    if (!api->HasPath(source)) return fail(u"Could not find the file id that we are moving.");
    // Kept in a local variable because SettleMoved maps the target to it after the source key has
    // been forgotten.
    const std::u16string fileId = api->GetFileId(source);
    std::u16string fromId;
    std::u16string toId;
    // Both parents are needed: the request adds the new one and removes the old one. Without the
    // removal, the item would not have left its old folder.
    if (!api->ParentIdOf(source, fromId)) {
      return fail(u"Could not find the parent folder id that we are moving from.");
    }
    if (!api->ParentIdOf(target, toId)) {
      return fail(u"Could not find the parent folder id that we are moving to.");
    }
    // The kind is read from the disk, and decides below how readability is tested and how the time
    // records move.
    const bool isFolder = RFile::IsFolder(localSource);
    if (!isFolder && !RFile::FileExists(localSource)) return fail(u"local file/folder does not exist.");
    if (isFolder ? !RFile::CanListFolder(localSource) : !RFile::IsReadable(localSource)) {
      return fail(u"Local file could not be opened/read.");
    }
    // Google Drive accepts several items of the same name in one folder, so it would not refuse a
    // taken name; these two local checks do.
    if (RFile::FileExists(localTarget)) return fail(u"file already exists with this name.");
    if (RFile::IsFolder(localTarget)) return fail(u"folder already exists with this name.");
    // This PATCH has no body, so only the parents change; the item's name on the drive stays as it
    // was.
    http::http_request request =
        Request(http::methods::PATCH, "drive/v3/files/" + Enc(fileId) + "?addParents=" +
                                          Enc(toId) + "&removeParents=" + Enc(fromId));
    http::http_response response;
    uint16_t status = 0;
    if (!api->Send(request, response, status)) return fail(u"Request failed.");
    if (status != 200) return fail(ParseErrorJson(response));
    RFile::CreateFolderTree(RFile::GetFolderPath(localTarget));
    // The drive already has the item in its new folder. If this fails, the maps and time records
    // still hold the old path, and the text tells the receiver that the two sides differ.
    if (!RFile::Move(localSource, localTarget, false, false)) {
      return fail(u"Failed to move the file locally even though it was moved on the cloud.");
    }
    // Has to precede SettleMoved, which fetches the target's time anew. In the other order the old
    // records could replace the fresh ones.
    MoveTimeRecords(api, source, target, isFolder);
    SettleMoved(api, source, target, fileId, isFolder, successId, receiver);
  } catch (const std::exception& error) {
    fail(ExceptionText(&error));
  }
}

// Follows the same order as MoveTask: local checks, the drive, the disk, then time records and
// maps. The difference is the request, which sends a new name and leaves the parents alone.
void RGoogleDriveAPI::RenameTask(RGoogleDriveAPI* api, std::u16string source,
                                 std::u16string target, int32_t successId, int32_t failureId,
                                 RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    Fail(api, receiver, failureId, source, u"Rename failed: " + text);
  };
  try {
    const std::u16string localSource = api->LocalPathOf(source);
    const std::u16string localTarget = api->LocalPathOf(target);
    if (source == target) return fail(u"Paths are identical.");
    // Only the name is sent to the drive, so a target in another folder would be renamed there but
    // not moved.
    if (ParentOf(source) != ParentOf(target)) return fail(u"Folders must be identical.");
    if (!api->HasPath(source)) return fail(u"Could not find the file id that we are moving.");
    const std::u16string fileId = api->GetFileId(source);
    const bool isFolder = RFile::IsFolder(localSource);
    if (!isFolder && !RFile::FileExists(localSource)) return fail(u"local file/folder does not exist.");
    if (RFile::FileExists(localTarget)) return fail(u"file already exists with this name.");
    if (RFile::IsFolder(localTarget)) return fail(u"folder already exists with this name.");
    http::http_request request = Request(http::methods::PATCH, "drive/v3/files/" + Enc(fileId));
    web::json::value body = web::json::value::object();
    // The drive stores a bare name, not a path: renaming "docs/a.txt" to "docs/b.txt" sends
    // "b.txt".
    body["name"] = web::json::value::string(CloudHttp::ToLib(LastOf(target)));
    SetJsonBody(request, body);
    http::http_response response;
    uint16_t status = 0;
    if (!api->Send(request, response, status)) return fail(u"Request failed.");
    if (status != 200) return fail(ParseErrorJson(response));
    // Done only after the drive accepted the name. A failure here returns before the maps change,
    // so they keep the old path.
    if (!RFile::Rename(localSource, localTarget)) {
      return fail(isFolder ? u"Failed to rename the folder locally even though it was renamed on the cloud."
                           : u"Failed to rename the file locally even though it was renamed on the cloud.");
    }
    MoveTimeRecords(api, source, target, isFolder);
    SettleMoved(api, source, target, fileId, isFolder, successId, receiver);
  } catch (const std::exception& error) {
    fail(ExceptionText(&error));
  }
}

// The drive makes its copy, and the local one is made from the local source, so nothing is
// downloaded. The source holds the claim throughout and is put back to 1 on success and on failure
// alike.
void RGoogleDriveAPI::CopyTask(RGoogleDriveAPI* api, std::u16string source, std::u16string target,
                               int32_t successId, int32_t failureId, RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    Fail(api, receiver, failureId, source, u"Copy failed: " + text);
  };
  try {
    if (!api->HasPath(source)) return fail(u"Could not find the file id that we are copying.");
    const std::u16string fileId = api->GetFileId(source);
    std::u16string parentId;
    // Only the target's parent matters here: the source stays in its folder, so nothing has to be
    // removed from its parent.
    if (!api->ParentIdOf(target, parentId)) {
      return fail(u"Could not find the parent folder id that we are copying to.");
    }
    const std::u16string localSource = api->LocalPathOf(source);
    const std::u16string localTarget = api->LocalPathOf(target);
    const bool isFolder = RFile::IsFolder(localSource);
    if (!isFolder && !RFile::FileExists(localSource)) return fail(u"local file/folder does not exist.");
    if (isFolder && !RFile::CanListFolder(localSource)) {
      return fail(u"Local folder does not have read permissions currently.");
    }
    if (!isFolder && !RFile::IsReadable(localSource)) {
      return fail(u"Local file does not have read permissions currently.");
    }
    // Checked before the request, because a name taken locally would otherwise be noticed only
    // after the drive had made its copy.
    if (RFile::FileExists(localTarget)) return fail(u"file already exists with this name.");
    if (RFile::IsFolder(localTarget)) return fail(u"folder already exists with this name.");
    http::http_request request =
        Request(http::methods::POST, "drive/v3/files/" + Enc(fileId) + "/copy");
    web::json::value body = web::json::value::object();
    body["name"] = web::json::value::string(CloudHttp::ToLib(LastOf(target)));
    body["parents"] = web::json::value::array({web::json::value::string(CloudHttp::ToLib(parentId))});
    SetJsonBody(request, body);
    http::http_response response;
    uint16_t status = 0;
    if (!api->Send(request, response, status)) return fail(u"Request failed.");
    if (!Is2xx(status)) return fail(ParseErrorJson(response));
    const web::json::value json = Json(response);
    // Unlike a move, a copy is a new item with an id of its own. Without that id the target could
    // not be mapped, so an answer lacking it is a failure.
    if (!Has(json, "id")) return fail(u"Could not locate the id of the new file in the response json.");
    const std::u16string newId = Field(json, "id");
    const std::u16string targetFolder = RFile::GetFolderPath(localTarget);
    if (!RFile::IsFolder(targetFolder) && !RFile::CreateFolderTree(targetFolder)) {
      return fail(u"Failed to create the local folder that we are copying to.");
    }
    // The target is mapped before its time is taken, since TakeCloudTime is given only the key. A
    // failure in the later local steps leaves this mapping in place.
    api->SetFileId(target, newId);
    api->SetIsFolder(target, isFolder);
    if (!isFolder) {
      if (!RFile::CopyFile(localSource, localTarget, false)) return fail(u"Failed to copy the file locally.");
      std::u16string errorText;
      if (!api->TakeCloudTime(target, errorText)) {
        // Calls Fail directly to leave out the "Copy failed: " prefix: at this point the copy
        // exists on the drive and on disk, and only its time is lacking.
        return Fail(api, receiver, failureId, source, u"Get Modified Time: " + errorText);
      }
    } else {
      if (!RFile::CopyFolder(localSource, localTarget, false, false)) {
        return fail(u"Failed to copy the folder locally.");
      }
      const std::u16string times = api->GetModifiedTimesFolder() + u"/";
      // A folder may have no time records at all, which is not an error; only records that exist
      // and cannot be copied are.
      if (RFile::IsFolder(times + source) &&
          !RFile::CopyFolder(times + source, times + target, true, false)) {
        return fail(u"Failed to copy modified times for this folder.");
      }
    }
    // Two paths are settled: the target becomes idle for the first time, and the source is
    // released from the claim made for the copy. The success post comes after both.
    api->SetFileState(target, 1);
    api->SetFileState(source, 1);
    RReceiverHooks::PostMessageStrStr(receiver, successId, source, target);
  } catch (const std::exception& error) {
    fail(ExceptionText(&error));
  }
}

// Expects the path to be claimed already and changes no state when it fails; Delete and DeleteTask
// each put it back to 1. The drive's item goes first, then the local one goes to the trash.
bool RGoogleDriveAPI::DeleteClaimed(const std::u16string& path, const std::u16string& localPath,
                                    std::u16string& errorText) {
  try {
    if (!HasPath(path)) {
      errorText = u"Delete failed: Could not find the file id.";
      return false;
    }
    // Tested before the request, so the drive keeps its item when there is nothing local to put
    // into the trash.
    if (!RFile::FileExists(localPath) && !RFile::IsFolder(localPath)) {
      errorText = u"Delete failed: Local file not found.";
      return false;
    }
    // This request deletes the item for good, past the drive's own trash, and a folder takes its
    // contents with it. What can still be recovered afterwards is the local copy in the trash
    // folder.
    http::http_request request =
        Request(http::methods::DEL, "drive/v3/files/" + Enc(GetFileId(path)));
    http::http_response response;
    uint16_t status = 0;
    if (!Send(request, response, status)) {
      errorText = u"Delete failed: Request failed.";
      return false;
    }
    // Only a 2xx answer removed the file; a 300 asks for a choice.
    if (!Is2xx(status)) {
      errorText = u"Delete failed: " + ParseErrorJson(response);
      return false;
    }
    std::u16string trashError;
    // Reached only after the drive has deleted the item. A failure is reported although the
    // drive's copy is gone; the local one was then not moved as asked.
    if (!MoveToTrash(path, true, trashError)) {
      errorText = u"Delete failed: " + trashError;
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    errorText = u"Delete failed: " + ExceptionText(&error);
    return false;
  }
}

// Turns the result of DeleteClaimed into a post. On failure, Fail also releases the claim that
// DeleteAsync made.
void RGoogleDriveAPI::DeleteTask(RGoogleDriveAPI* api, std::u16string path,
                                 std::u16string localPath, int32_t successId, int32_t failureId,
                                 RInput* receiver) {
  std::u16string errorText;
  if (api->DeleteClaimed(path, localPath, errorText)) {
    RReceiverHooks::PostMessageStr(receiver, successId, path);
  } else {
    Fail(api, receiver, failureId, path, errorText);
  }
}

// The blocking form: it posts nothing and holds its caller until the drive has answered.
// DeleteAsync does the same work on a worker.
bool RGoogleDriveAPI::Delete(const std::u16string& path, std::u16string& errorText) {
  if (!IsMapped()) {
    errorText = u"Cloud files have not been mapped.";
    return false;
  }
  // Goes to 7 only from 1, so a path that is being transferred, or that has no local copy, is
  // refused.
  if (!ChangeFileState(path, 7, 1)) {
    errorText = u"The file is busy.";
    return false;
  }
  if (DeleteClaimed(path, LocalPathOf(path), errorText)) return true;
  // Releases the claim so that the deletion can be tried again.
  SetFileState(path, 1);
  return false;
}

void RGoogleDriveAPI::DeleteAsync(const std::u16string& path, int32_t successId,
                                  int32_t failureId, RInput* receiver) {
  // The last argument narrows the claim to state 1, the same rule as in Delete. A refusal has
  // already been posted.
  if (!ClaimPath(path, 7, failureId, receiver, true)) return;
  const std::u16string localPath = LocalPathOf(path);
  // The claim covers the folder's own key, not the files below it. Transfers in progress there
  // show as files under the same path in the Uploading and Downloading folders, so these are
  // searched.
  if (RFile::IsFolder(localPath)) {
    auto busy = [&](const std::u16string& folder) {
      std::vector<std::u16string> entries;
      // A single entry is enough to refuse: deleting "a" is turned down while "a/x.txt" lies in
      // the Downloading folder under that path.
      RFile::ListFolder(folder + u"/" + path, entries, true, true, true);
      return !entries.empty();
    };
    const char16_t* refusal = nullptr;
    if (busy(GetUploadingFolder())) {
      refusal = u"Delete failed. The folder contains files that are being uploaded.";
    } else if (busy(GetDownloadingFolder())) {
      refusal = u"Delete failed. The folder contains files that are being downloaded.";
    }
    if (refusal) {
      RReceiverHooks::PostMessageStrStr(receiver, failureId, path, refusal);
      // The claim was made before the search, so a refusal has to give it back; otherwise the
      // folder would stay at 7 and later claims would fail.
      SetFileState(path, 1);
      return;
    }
  }
  StartWorker([=, this]() { DeleteTask(this, path, localPath, successId, failureId, receiver); });
}

// Makes the folder on the drive under an id fetched beforehand, then on disk, and maps it last. It
// blocks the caller for at least two requests, one for the id and one for the folder.
bool RGoogleDriveAPI::CreateFolder(const std::u16string& path, std::u16string& errorText) {
  if (!IsMapped()) {
    errorText = u"Cloud files have not been mapped.";
    return false;
  }
  // A new path need not be at 1, so each state but 2 is accepted. Of two simultaneous calls for
  // one path, the second finds 2 and is refused.
  if (!ChangeFileStateUnless(path, 2, 2)) {
    errorText = u"The file is busy.";
    return false;
  }
  auto fail = [&](const std::u16string& text) {
    errorText = u"Create folder failed: " + text;
    // Goes to 0 rather than to 1, as the other operations do: the folder was not completed.
    SetFileState(path, 0);
    return false;
  };
  try {
    // Compared in lower case, so "TARLEN" is refused as well as "Tarlen". Only the last part of
    // the path counts, which makes the rule hold at any depth: "work/tarlen" is refused too.
    const std::u16string name = RStringUtils::ToLower(LastOf(path));
    if (name == RStringUtils::ToLower(kAppFolderName) ||
        name == RStringUtils::ToLower(GetServiceFolderName())) {
      return fail(u"Don't use the app name or the service name for the new folder.");
    }
    std::u16string parentId;
    if (!ParentIdOf(path, parentId)) {
      return fail(u"Could not find the parent folder id that we are creating the folder in.");
    }
    std::u16string idError;
    // With the id chosen before the request, the folder can be mapped later without reading an id
    // from the answer.
    const std::u16string newId = GenerateFileId(idError);
    if (newId.empty()) return fail(u"Could not generate an id for the folder." + idError);
    http::http_request request = Request(http::methods::POST, "drive/v3/files");
    web::json::value body = web::json::value::object();
    body["name"] = web::json::value::string(CloudHttp::ToLib(LastOf(path)));
    body["id"] = web::json::value::string(CloudHttp::ToLib(newId));
    // This type is what makes the new item a folder; without it the drive would create an empty
    // file.
    body["mimeType"] = web::json::value::string(CloudHttp::ToLib(kFolderMimeType));
    body["parents"] = web::json::value::array({web::json::value::string(CloudHttp::ToLib(parentId))});
    SetJsonBody(request, body);
    http::http_response response;
    uint16_t status = 0;
    if (!Send(request, response, status)) return fail(u"Request failed.");
    if (!Is2xx(status)) return fail(ParseErrorJson(response));
    const std::u16string local = LocalPathOf(path);
    // A local folder that already exists is accepted, so only the drive's side is new in that
    // case.
    if (!RFile::IsFolder(local) && !RFile::CreateFolderTree(local)) {
      return fail(u"Failed to create the folder locally.");
    }
    // The maps are written last, so the path becomes a mapped folder only when the drive and the
    // disk both have it.
    SetFileId(path, newId);
    SetIsFolder(path, true);
    SetFileState(path, 1);
    return true;
  } catch (const std::exception& error) {
    return fail(ExceptionText(&error));
  }
}

namespace {

const char16_t* const kAboutFailed = u"Request failed for getting user storage availability.";

// The "about" member `field` of the drive's answer; false after posting the
// failure (the account and storage queries share their texts).
bool ReadAbout(RGoogleDriveAPI* api, const char* field, web::json::value& value,
               int32_t failureId, RInput* receiver) {
  http::http_response response;
  uint16_t status = 0;
  // `field` serves twice: it limits the drive's answer to this one member, and it is the key
  // looked up in the JSON afterwards.
  if (!api->Get(u"drive/v3/about?fields=" + RStringUtils::ToUTF16(field), response, status)) {
    RReceiverHooks::PostMessageStr(receiver, failureId, kAboutFailed);
    return false;
  }
  const web::json::value json = Json(response);
  // The status is not tested before this. An error answer carries "error" instead of the wanted
  // member, so it ends here with the missing-field text.
  if (!Has(json, field)) {
    RReceiverHooks::PostMessageStr(receiver, failureId,
                                   kAboutFailed + (u" Field \"" + RStringUtils::ToUTF16(field) +
                                                   u"\" missing in the json response."));
    return false;
  }
  value = json.at(field);
  return true;
}

void PostExtractionFailure(int32_t failureId, RInput* receiver) {
  RReceiverHooks::PostMessageStr(
      receiver, failureId,
      u"Request faild for getting user storage availability. Json extaction from the response failed.");
}

}  // namespace

void RGoogleDriveAPI::AccountTask(RGoogleDriveAPI* api, int32_t successId, int32_t failureId,
                                  RInput* receiver) {
  try {
    web::json::value user;
    // ReadAbout has posted the failure when it returns false. No path is claimed for this query,
    // so there is no state to put back.
    if (!ReadAbout(api, "user", user, failureId, receiver)) return;
    if (!Has(user, "emailAddress")) {
      return RReceiverHooks::PostMessageStr(
          receiver, failureId,
          kAboutFailed + std::u16string(u" Field \"emailAddress\" missing in the json response."));
    }
    RReceiverHooks::PostMessageStr(receiver, successId, Field(user, "emailAddress"));
  } catch (const std::exception&) {
    PostExtractionFailure(failureId, receiver);
  }
}

void RGoogleDriveAPI::StorageTask(RGoogleDriveAPI* api, int32_t successId, int32_t failureId,
                                  RInput* receiver) {
  try {
    web::json::value quota;
    if (!ReadAbout(api, "storageQuota", quota, failureId, receiver)) return;
    // Only "usage" is required, although the text names both fields; a missing "limit" is handled
    // below.
    if (!Has(quota, "usage")) {
      return RReceiverHooks::PostMessageStr(
          receiver, failureId,
          kAboutFailed +
              std::u16string(u" Fields \"usage\" and/or \"limit\" are missing in the json response."));
    }
    // An unlimited account has no "limit": its usage with a total of 0.
    const uint64_t limit = Has(quota, "limit") ? RStringUtils::ToUInt64(Field(quota, "limit")) : 0;
    // The pair is used bytes, then total bytes: 5 GiB of 15 GiB gives 5368709120 and 16106127360.
    // A receiver that works out a percentage has to treat a total of 0 apart, or it divides by
    // zero.
    RReceiverHooks::PostMessageInt64Pair(
        receiver, successId, static_cast<int64_t>(RStringUtils::ToUInt64(Field(quota, "usage"))),
        static_cast<int64_t>(limit));
  } catch (const std::exception&) {
    PostExtractionFailure(failureId, receiver);
  }
}
