// The Dropbox client's file operations: create a folder, copy, move,
// rename and delete, each one RPC call followed by the mirror and the maps,
// and the revision query of the uploads.
#include "cloud/CloudHttp.h"
#include "cloud/RDropBoxAPI.h"
#include "cloud/RDropBoxRpc.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"

namespace {

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

web::json::value Text(const std::u16string& text) {
  return web::json::value::string(CloudHttp::ToLib(text));
}

// "metadata"."id" of an answer without "id:"; "" when it has none.
std::u16string NewItemId(const web::json::value& json) {
  // json::at throws on a missing field, so each level is tested before it is read. An answer of
  // another shape ends in an empty id, which the callers report as a failure of their own.
  if (!json.is_object() || !json.has_field("metadata")) return {};
  const web::json::value& metadata = json.at("metadata");
  if (!metadata.is_object() || !metadata.has_field("id")) return {};
  return RDropBoxRpc::CleanId(metadata.at("id"));
}

// The true argument makes the library parse the body whatever its content type says. get() waits
// for the body and throws on broken JSON, so calls belong inside a try block.
web::json::value ReadJson(web::http::http_response& response) {
  return response.extract_json(true).get();
}

// CreateFolder puts this text in front of its messages and CreateFolderTask looks for it there.
// Both translate it first, so the comparison holds in any language.
constexpr char16_t kCreatePrefix[] = u"Create folder failed: ";

}  // namespace

// Creates the folder on the drive first, then in the mirror, and enters it in the maps last. The
// path is relative to the application folder, so "a/b" becomes "/Tarlen/a/b" in the request. A
// false return always comes with errorText set. EnsureUploadParent also calls this from the upload
// workers, so it has to wait for the result and must not post anything itself.
bool RDropBoxAPI::CreateFolder(const std::u16string& path, std::u16string& errorText) {
  // Nothing is claimed yet at this point, so this return and the busy one leave the path's state
  // as they found it.
  if (!IsEnumerated() || !IsEnumerationComplete()) {
    errorText = Translated(u"Cloud files have not been mapped.");
    return false;
  }
  if (!ChangeFileStateUnless(path, 2, 2)) {
    errorText = Translated(u"The file is busy.");
    return false;
  }
  // For use after the claim only: it gives state 2 up again by setting 0. Used before the claim,
  // it would end the work of whoever holds the path.
  auto fail = [&](const std::u16string& text) {
    errorText = text;
    SetFileState(path, 0);
    return false;
  };
  // The last part of the path is compared in lower case on both sides. "Docs/TARLEN" gives
  // "tarlen" and is refused, while "Docs/Tarlen2" passes.
  const std::u16string name = RStringUtils::ToLower(RFile::GetFileNameWithExtension(path));
  if (name == u"tarlen" || name == RStringUtils::ToLower(GetServiceFolderName())) {
    return fail(Translated(
        u"Create folder failed: Don't use the app name or the service name for the new folder."));
  }
  try {
    web::json::value body = web::json::value::object();
    body["path"] = Text(u"/Tarlen/" + path);
    // With autorename off the service refuses a taken name instead of creating the folder under
    // another one, which would no longer match the mirror folder made below.
    body["autorename"] = web::json::value::boolean(false);
    web::http::http_response response;
    uint16_t status = 0;
    if (!RDropBoxRpc::Send(*this, "files/create_folder_v2", &body, response, status))
      return fail(Translated(u"Create folder failed: Request failed."));
    if (status < 200 || status > 299)
      return fail(Translated(kCreatePrefix) + ParseErrorSummary(response));
    // The id is needed before any local step. An answer without one leaves the mirror as it was
    // and the path without an id.
    const std::u16string id = NewItemId(ReadJson(response));
    if (id.empty())
      return fail(Translated(u"Failed to retreive a folder id from the response json."));
    const std::u16string local = GetLocalAppFolder() + u"/" + path;
    if (!RFile::IsFolder(local) && !RFile::CreateFolderTree(local))
      return fail(Translated(u"Create folder failed: Failed to create the folder locally."));
    // State 1 comes last: the path stays claimed until its id and its folder flag are both in
    // place.
    SetFileId(path, id);
    SetIsFolder(path, true);
    SetFileState(path, 1);
    return true;
  } catch (const std::exception& error) {
    return fail(Translated(kCreatePrefix) + ExceptionText(&error));
  }
}

// Runs CreateFolder for record.source and posts exactly one message, the success with the path or
// the failure with the path and the text.
void RDropBoxAPI::CreateFolderTask(const TransferRecord& record) {
  std::u16string error;
  if (CreateFolder(record.source, error)) {
    RReceiverHooks::PostMessageStr(record.receiver, record.successId, record.source);
    return;
  }
  // Most of CreateFolder's texts carry the prefix already: once is enough.
  const std::u16string prefix = Translated(kCreatePrefix);
  // "Create folder failed: Request failed." begins with the prefix and stays as it is, while "The
  // file is busy." becomes "Create folder failed: The file is busy." An error shorter than the
  // prefix is no problem, as compare cuts the length to the text it has.
  if (error.compare(0, prefix.size(), prefix) != 0) error = prefix + error;
  RReceiverHooks::PostMessageStrStr(record.receiver, record.failureId, record.source, error);
}

// Ends a copy, move or rename that failed: the source goes back to state 1 and the receiver gets
// the text. The state needs the living object, hence the IsAlive test; the post uses the record
// alone and goes out either way.
void RDropBoxAPI::FailTransfer(const TransferRecord& record, const std::u16string& text) {
  if (IsAlive(this)) SetFileState(record.source, 1);
  RReceiverHooks::PostMessageStrStr(record.receiver, record.failureId, record.source, text);
}

// First half of copy, move and rename: the local checks, the call to the service and the target's
// parent folder in the mirror. After false the failure has already been posted and the caller just
// returns. After true the service has done its part, id holds the source's id from before the
// call, and the local item still waits at its old place. The answer is stored only when json is
// not null.
bool RDropBoxAPI::SendTransfer(const TransferRecord& record, const TransferTexts& texts,
                               const char* call, std::u16string& id, web::json::value* json) {
  const std::u16string mirror = GetLocalAppFolder();
  const std::u16string source = mirror + u"/" + record.source;
  const std::u16string target = mirror + u"/" + record.target;
  if (!HasPath(record.source)) {
    FailTransfer(record, Translated(texts.unknownId));
    return false;
  }
  id = GetFileId(record.source);
  // A folder is looked for only when no file was found, so the two flags are never both true and
  // the tests below can rely on either one.
  const bool file = RFile::FileExists(source);
  const bool folder = !file && RFile::IsFolder(source);
  // The first test that applies picks the text. A null unreadable text switches its test off,
  // which RenameTask uses. The target is checked before the call, so a name already taken in the
  // mirror changes nothing on the drive.
  const char16_t* refusal = nullptr;
  if (!file && !folder) {
    refusal = texts.missing;
  } else if (texts.unreadableFile && file && !RFile::IsReadable(source)) {
    refusal = texts.unreadableFile;
  } else if (texts.unreadableFolder && folder && !RFile::CanListFolder(source)) {
    refusal = texts.unreadableFolder;
  } else if (RFile::FileExists(target)) {
    refusal = texts.fileExists;
  } else if (RFile::IsFolder(target)) {
    refusal = texts.folderExists;
  }
  if (refusal) {
    FailTransfer(record, Translated(refusal));
    return false;
  }
  try {
    web::json::value body = web::json::value::object();
    body["from_path"] = Text(u"/Tarlen/" + record.source);
    body["to_path"] = Text(u"/Tarlen/" + record.target);
    // The maps and the mirror go on under record.target, so the service must not settle on a name
    // of its own.
    body["autorename"] = web::json::value::boolean(false);
    web::http::http_response response;
    uint16_t status = 0;
    if (!RDropBoxRpc::Send(*this, call, &body, response, status)) {
      FailTransfer(record, Translated(texts.noAnswer));
      return false;
    }
    if (status < 200 || status > 299) {
      FailTransfer(record, Translated(texts.prefix) + ParseErrorSummary(response));
      return false;
    }
    // CopyTask needs the answer for the id of the new item. Moves pass null because a Dropbox id
    // stays with its item. The read sits inside the try because broken JSON throws.
    if (json) *json = ReadJson(response);
  } catch (const std::exception& error) {
    FailTransfer(record, Translated(texts.prefix) + ExceptionText(&error));
    return false;
  }
  // Comes after the call on purpose: a refused transfer leaves no empty folders in the mirror. For
  // the target "a/b/c.txt" the folder "a/b" is made when it is missing.
  const std::u16string parent = RFile::GetFolderPath(target);
  if (!RFile::IsFolder(parent) && !RFile::CreateFolderTree(parent)) {
    FailTransfer(record, Translated(texts.parentFailure));
    return false;
  }
  return true;
}

// Lets the service copy, then repeats the copy in the mirror and gives the target its own entry in
// the maps. A copy is a new item with a new id, so the id that SendTransfer hands back is not used
// here.
void RDropBoxAPI::CopyTask(const TransferRecord& record) {
  static const TransferTexts texts{
      u"Copy failed: Could not find the file id that we are copying.",
      u"Copy failed: local file/folder does not exist.",
      u"Copy failed: Local file does not have read permissions currently.",
      u"Copy failed: Local folder does not have read permissions currently.",
      u"Copy failed: file already exists with the name.",
      u"Copy failed: folder already exists with this name.",
      u"Copy failed: Request failed.",
      u"Copy failed: ",
      u"Copy failed: Failed to create the local folder that we are copying to."};
  std::u16string id;
  web::json::value json;
  if (!SendTransfer(record, texts, "files/copy_v2", id, &json)) return;
  const std::u16string newId = NewItemId(json);
  if (newId.empty()) {
    FailTransfer(record, Translated(u"Failed to retreive a folder id from the response json."));
    return;
  }
  const std::u16string source = GetLocalAppFolder() + u"/" + record.source;
  const std::u16string target = GetLocalAppFolder() + u"/" + record.target;
  const bool folder = RFile::IsFolder(source);
  SetFileId(record.target, newId);
  SetIsFolder(record.target, folder);
  if (!folder) {
    if (!RFile::CopyFile(source, target, true)) {
      FailTransfer(record, Translated(u"Copy failed: Failed to copy the file locally."));
      return;
    }
    std::u16string time;
    std::u16string error;
    if (!GetServerModified(record.target, time, error)) {
      FailTransfer(record, Translated(u"Get Modified Time: ") + error);
      return;
    }
    // One server time goes in as both the cloud and the local time, so the two agree right after
    // the copy.
    SetCloudTime(record.target, time);
    SetLocalTime(record.target, time);
  } else {
    if (!RFile::CopyFolder(source, target, true, true)) {
      FailTransfer(record, Translated(u"Copy failed: Failed to copy the folder locally."));
      return;
    }
    // A folder's time records are copied as a tree, which saves one question to the service per
    // file. A source without a record folder is accepted.
    const std::u16string times = GetModifiedTimesFolder();
    const std::u16string timesFrom = times + u"/" + record.source;
    if (RFile::IsFolder(timesFrom) &&
        !RFile::CopyFolder(timesFrom, times + u"/" + record.target, true, true)) {
      FailTransfer(record,
                   Translated(u"Copy failed: Failed to copy modified times for this folder."));
      return;
    }
  }
  SetFileState(record.target, 1);
  SetFileState(record.source, 1);
  RReceiverHooks::PostMessageStrStr(record.receiver, record.successId, record.source,
                                    record.target);
}

// Shared end of move and rename, once the service and the mirror have both changed. The id comes
// in as an argument because the source entry is forgotten before the target entry is written.
// Paths below a folder are carried over by RenamePathPrefix, while the item itself gets its id and
// flag set directly.
void RDropBoxAPI::FollowMove(const TransferRecord& record, const std::u16string& id, bool folder) {
  ForgetPath(record.source);
  RenamePathPrefix(record.source, record.target);
  SetFileId(record.target, id);
  SetIsFolder(record.target, folder);
  std::u16string time;
  std::u16string error;
  // The move is already done here, so a time that cannot be fetched does not turn it into a
  // failure: the times are left alone and the success is still posted.
  if (!folder && GetServerModified(record.target, time, error)) {
    SetCloudTime(record.target, time);
    SetLocalTime(record.target, time);
  }
  SetFileState(record.target, 1);
  RReceiverHooks::PostMessageStrStr(record.receiver, record.successId, record.source,
                                    record.target);
}

namespace {

// Moves or renames a time record file or folder; the result is not needed:
// a missing record is rebuilt from the files.
void MoveRecord(const std::u16string& from, const std::u16string& to, bool rename) {
  // Leaving early for a missing record also avoids creating a parent folder that would stay empty.
  if (!RFile::FileExists(from) && !RFile::IsFolder(from)) return;
  RFile::CreateParentFolder(to);
  if (rename) {
    RFile::Rename(from, to);
  } else {
    RFile::Move(from, to, true, true);
  }
}

// A folder's records lie in a folder of the same relative path, so one move takes them all. A file
// has two records of its own: "a/x.txt" has "a/x.txt.cloudtime" and "a/x.txt.localtime". The
// rename flag picks the same kind of file call that was used for the item.
void MoveTimeRecords(const std::u16string& times, const std::u16string& source,
                     const std::u16string& target, bool folder, bool rename) {
  if (folder) {
    MoveRecord(times + u"/" + source, times + u"/" + target, rename);
    return;
  }
  for (const char16_t* extension : {u".cloudtime", u".localtime"})
    MoveRecord(times + u"/" + source + extension, times + u"/" + target + extension, rename);
}

}  // namespace

// The order is service, mirror, time records, maps. When the local move fails, the maps still name
// the source path, which goes back to state 1.
void RDropBoxAPI::MoveTask(const TransferRecord& record) {
  static const TransferTexts texts{
      u"Move failed: Could not find the file id that we are copying.",
      u"Move failed: local file/folder does not exist.",
      u"Move failed: Local file does not have read permissions currently.",
      u"Move failed: Local folder does not have read permissions currently.",
      u"Move failed: file already exists with this name.",
      u"Move failed: folder already exists with this name.",
      u"Move failed: Request failed.",
      u"Move failed: ",
      u"Move failed: Failed to create the local folder that we are move to."};
  std::u16string id;
  if (!SendTransfer(record, texts, "files/move_v2", id, nullptr)) return;
  const std::u16string source = GetLocalAppFolder() + u"/" + record.source;
  const std::u16string target = GetLocalAppFolder() + u"/" + record.target;
  // Has to be asked before the move: afterwards nothing is left at the source and a folder would
  // pass for a file.
  const bool folder = RFile::IsFolder(source);
  if (!RFile::Move(source, target, true, true)) {
    FailTransfer(record, Translated(folder ? u"Move failed: Failed to move the folder locally."
                                           : u"Move failed: Failed to move the file locally."));
    return;
  }
  MoveTimeRecords(GetModifiedTimesFolder(), record.source, record.target, folder, false);
  FollowMove(record, id, folder);
}

// Uses the same service call as MoveTask, since a rename is a move to another path there. It
// differs in the local step, RFile::Rename, and in the two null texts, which switch off the read
// permission tests in SendTransfer.
void RDropBoxAPI::RenameTask(const TransferRecord& record) {
  static const TransferTexts texts{
      u"Rename failed: Could not find the file id that we are copying.",
      u"Rename failed: local file/folder does not exist.",
      nullptr,
      nullptr,
      u"Rename failed: file already exists with this name.",
      u"Rename failed: folder already exists with this name.",
      u"Rename failed: Request failed.",
      u"Rename failed: ",
      u"Rename failed: Failed to create the local folder that we are rename into."};
  std::u16string id;
  if (!SendTransfer(record, texts, "files/move_v2", id, nullptr)) return;
  const std::u16string source = GetLocalAppFolder() + u"/" + record.source;
  const std::u16string target = GetLocalAppFolder() + u"/" + record.target;
  const bool folder = RFile::IsFolder(source);
  if (!RFile::Rename(source, target)) {
    FailTransfer(record, Translated(u"Rename failed: Failed to rename the file/folder locally."));
    return;
  }
  MoveTimeRecords(GetModifiedTimesFolder(), record.source, record.target, folder, true);
  FollowMove(record, id, folder);
}

// Claims the path with state 7 and hands the work to DeleteClaimed. When the claim is refused it
// returns without touching the state, which belongs to another operation then.
bool RDropBoxAPI::Delete(const std::u16string& path, std::u16string& errorText) {
  if (!IsEnumerated() || !IsEnumerationComplete()) {
    errorText = Translated(u"Cloud files have not been mapped.");
    return false;
  }
  if (!ChangeFileState(path, 7, 1)) {
    errorText = Translated(u"The file is busy.");
    return false;
  }
  return DeleteClaimed(path, errorText);
}

// Expects the path to be claimed already, and gives the claim up with state 1 on each failure. The
// service deletes first and the local item goes to the trash afterwards, so a refused call leaves
// the mirror copy in place. No state is set here after a success.
bool RDropBoxAPI::DeleteClaimed(const std::u16string& path, std::u16string& errorText) {
  auto fail = [&](const std::u16string& text) {
    errorText = text;
    SetFileState(path, 1);
    return false;
  };
  if (!HasPath(path)) return fail(Translated(u"Delete failed: Could not find the file/folder id."));
  const std::u16string local = GetLocalAppFolder() + u"/" + path;
  if (!RFile::FileExists(local) && !RFile::IsFolder(local))
    return fail(Translated(u"Delete failed: Local file not found."));
  try {
    web::json::value body = web::json::value::object();
    body["path"] = Text(PathArgument(path));
    web::http::http_response response;
    uint16_t status = 0;
    if (!RDropBoxRpc::Send(*this, "files/delete_v2", &body, response, status))
      return fail(Translated(u"Delete failed: Request failed."));
    if (status < 200 || status > 299)
      return fail(Translated(u"Delete failed: ") + ParseErrorSummary(response));
  } catch (const std::exception& error) {
    return fail(Translated(u"Delete failed: ") + ExceptionText(&error));
  }
  // MoveToTrash is given errorText for its own message, so only the state is reset here; going
  // through fail would need a second text.
  if (!MoveToTrash(path, true, errorText)) {
    SetFileState(path, 1);
    return false;
  }
  return true;
}

// Goes straight to DeleteClaimed, so the path must have been claimed before the task starts. It
// posts one message, for success or for failure.
void RDropBoxAPI::DeleteTask(const TransferRecord& record) {
  std::u16string error;
  if (DeleteClaimed(record.source, error)) {
    RReceiverHooks::PostMessageStr(record.receiver, record.successId, record.source);
    return;
  }
  RReceiverHooks::PostMessageStrStr(record.receiver, record.failureId, record.source, error);
}

// An empty result is the sign of failure. UploadFile stops on it and adds errorText to its own
// message; otherwise the revision becomes the one that the finished upload replaces.
std::u16string RDropBoxAPI::GetRevision(const std::u16string& path, std::u16string& errorText) {
  try {
    web::json::value body = web::json::value::object();
    body["path"] = Text(PathArgument(path));
    body["include_deleted"] = web::json::value::boolean(false);
    web::http::http_response response;
    uint16_t status = 0;
    if (!RDropBoxRpc::Send(*this, "files/get_metadata", &body, response, status)) {
      errorText = Translated(u"Request failed when try to get the current revision id.");
      return {};
    }
    if (status < 200 || status > 299) {
      errorText = ParseErrorSummary(response);
      return {};
    }
    const web::json::value json = ReadJson(response);
    // The metadata of a folder has no "rev", so asking for a folder's revision ends here too.
    if (!json.is_object() || !json.has_field("rev")) {
      errorText = Translated(u"Missing \"rev\" field in get_metadata response.");
      return {};
    }
    return RDropBoxRpc::Clean(json.at("rev"));
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return {};
  }
}
