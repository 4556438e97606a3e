// The Google Drive client's uploads: the upload copy, resumable sessions
// with their bookkeeping files, the conflict check before every pass, and
// the finish (move of a new file, times, MD5).
#include "cloud/GoogleDriveHttp.h"
#include "cloud/RCloudFileBuffer.h"
#include "cloud/RGoogleDriveAPI.h"
#include "cloud/RTransferProgress.h"
#include "foundation/RCrypt.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"

namespace http = web::http;
using namespace GoogleDriveHttp;

namespace {

// A file that can't be read and one that holds only blanks both give an empty text, which callers
// take as "not noted". Trimming keeps a stray line end out of ids and time comparisons.
std::u16string ReadTrimmed(const std::u16string& path) {
  std::string bytes;
  if (!RFile::ReadTextFileA(path, bytes)) return u"";
  std::u16string text = RStringUtils::ToUTF16(bytes);
  RStringUtils::Trim(text);
  return text;
}

bool WriteText(const std::u16string& path, const std::u16string& text) {
  return RFile::WriteTextFileA(path, RStringUtils::ToUTF8(text));
}

std::u16string Dec(uint64_t value) { return RStringUtils::UInt64ToString(value); }

}  // namespace

// Works out names only and touches no file. For "Docs/a.txt" the copy is Docs/a.txt under the
// uploading folder, and the bookkeeping files lie beside it, such as Docs/a.txt.uploadresume. They
// hold the session's upload id, the drive's file id, "true" or "false" for a new file, and the
// time used for the conflict check.
RGoogleDriveAPI::PendingUpload RGoogleDriveAPI::PendingUploadOf(const std::u16string& path) const {
  PendingUpload pending;
  pending.copy = GetUploadingFolder() + u"/" + path;
  const std::u16string stem = pending.copy;
  pending.resume = stem + u".uploadresume";
  pending.id = stem + u".uploadid";
  pending.isNew = stem + u".uploadnew";
  pending.notedTime = stem + u".notedmodtime";
  return pending;
}

// With keepCopy the content waiting to be sent survives while everything about its session goes.
// The next attempt then finds no upload id and opens a new session.
void RGoogleDriveAPI::RemovePendingUpload(const std::u16string& path, bool keepCopy) {
  const PendingUpload pending = PendingUploadOf(path);
  if (!keepCopy) RFile::DeleteFile(pending.copy);
  RFile::DeleteFile(pending.resume);
  RFile::DeleteFile(pending.id);
  RFile::DeleteFile(pending.isNew);
  RFile::DeleteFile(pending.notedTime);
}

void RGoogleDriveAPI::DiscardPendingUpload(const std::u16string& path) {
  RemovePendingUpload(path, false);
}

// Starts an upload from the beginning. The state change is the claim on the path: if it is
// refused, another operation holds the file, so only the failure is posted and the state is left
// alone.
void RGoogleDriveAPI::UploadAsync(const std::u16string& path, int32_t successId,
                                  int32_t failureId, int32_t progressId, int32_t conflictId,
                                  RInput* receiver) {
  if (!ChangeFileStateFromEither(path, 2, 1, 0)) {
    return RReceiverHooks::PostMessageStrStr(receiver, failureId, path, u"The file is busy.");
  }
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    SetFileState(path, 1);
  };
  std::u16string copyError;
  // The copy is made before the worker starts, since UploadTask takes its size and its bytes from
  // that copy.
  if (!PrepareWaitingCopy(path, copyError)) return fail(copyError);
  if (!IsMapped()) return fail(u"Cloud files have not been mapped.");
  // Everything is captured by value because the worker outlives this call and its reference
  // parameters.
  StartWorker([=, this]() {
    UploadTask(this, path, successId, failureId, progressId, conflictId, receiver);
  });
}

// Continues an interrupted upload if its bookkeeping is complete. Without the upload id, the file
// id or the new-file mark there is nothing to continue, and the upload starts over through
// UploadAsync.
void RGoogleDriveAPI::UploadResumable(const std::u16string& path, int32_t successId,
                                      int32_t failureId, int32_t progressId, int32_t conflictId,
                                      RInput* receiver) {
  const PendingUpload pending = PendingUploadOf(path);
  // An empty copy can't be sent in ranges: the last byte in Content-Range would be 0 - 1, which
  // wraps around in unsigned arithmetic.
  if (RFile::GetFileSize64(pending.copy) == 0) {
    RemovePendingUpload(path, false);
    return RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                             u"Upload failed: The file was empty.");
  }
  const std::u16string uploadId = ReadTrimmed(pending.resume);
  const std::u16string fileId = ReadTrimmed(pending.id);
  if (uploadId.empty() || fileId.empty() || !RFile::FileExists(pending.isNew)) {
    return UploadAsync(path, successId, failureId, progressId, conflictId, receiver);
  }
  // Claimed only on this branch, because UploadAsync above makes its own claim.
  if (!ClaimPath(path, 2, failureId, receiver)) return;
  StartWorker([=, this]() {
    ResumeUploadTask(this, fileId, uploadId, path, successId, failureId, progressId, conflictId,
                     receiver);
  });
}

// Asks the drive for a resumable session and returns its upload id, or an empty text with the
// reason in errorText. A new file is a POST carrying a name and an id; an existing one is a PATCH
// on its id without a body.
std::u16string RGoogleDriveAPI::OpenUploadSession(const std::u16string& path,
                                                  const std::u16string& fileId, bool isNew,
                                                  uint64_t size, std::u16string& errorText) {
  http::http_request request;
  try {
    if (isNew) {
      request = Request(http::methods::POST, "upload/drive/v3/files?uploadType=resumable");
      web::json::value body = web::json::value::object();
      body["name"] = web::json::value::string(CloudHttp::ToLib(LastOf(path)));
      // The id is chosen before the upload, not assigned by it, so it can be noted on disk first
      // and a resumed upload knows which file to move and finish.
      body["id"] = web::json::value::string(CloudHttp::ToLib(fileId));
      SetJsonBody(request, body);
    } else {
      request = Request(http::methods::PATCH,
                        "upload/drive/v3/files/" + Enc(fileId) + "?uploadType=resumable");
      request.headers().add("Content-Length", "0");
    }
    request.headers().add("X-Upload-Content-Type", "application/octet-stream");
    // Announces the full size of the copy. UploadFile repeats the same total in each
    // Content-Range, so the copy must not change while the session lives.
    request.headers().add("X-Upload-Content-Length", RStringUtils::ToUTF8(Dec(size)));
  } catch (const std::exception&) {
    errorText = u"Upload failed: failed to prepare request parameters.";
    return u"";
  }
  http::http_response response;
  uint16_t status = 0;
  if (!Send(request, response, status)) {
    errorText = u"Upload failed: Request failed to start an upload session.";
    return u"";
  }
  if (status != 200) {
    errorText = u"Upload failed: " + ParseErrorJson(response);
    return u"";
  }
  const auto location = response.headers().find("Location");
  std::u16string uploadId;
  if (location != response.headers().end()) {
    // The session id is a query parameter of the Location address:
    // "?uploadType=resumable&upload_id=abc" yields "abc". It is decoded here because later
    // requests encode it again.
    const std::string& value = location->second;
    const size_t q = value.find('?');
    if (q != std::string::npos) {
      for (const auto& [key, item] : web::uri::split_query(value.substr(q + 1))) {
        if (key == "upload_id") uploadId = RStringUtils::ToUTF16(web::uri::decode(item));
      }
    }
  }
  if (uploadId.empty()) errorText = u"Upload failed: Could not extract upload_id from the response.";
  return uploadId;
}

// Runs on the worker. The notes are written before the first byte is sent, the upload id last, so
// an interruption during the transfer leaves all that UploadResumable needs.
void RGoogleDriveAPI::UploadTask(RGoogleDriveAPI* api, std::u16string path, int32_t successId,
                                 int32_t failureId, int32_t progressId, int32_t conflictId,
                                 RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    api->SetFileState(path, 1);
  };
  try {
    RReceiverHooks::PostMessageStrInt(receiver, progressId, path, 0);
    const size_t slash = path.rfind(u'/');
    std::u16string parentId;
    if (slash != std::u16string::npos && !api->HasPath(path.substr(0, slash))) {
      std::u16string ignored;
      // The error is ignored on purpose: whether the parent exists now is decided by ParentIdOf
      // just below.
      api->CreateFolder(path.substr(0, slash), ignored);
    }
    if (!api->ParentIdOf(path, parentId)) {
      return fail(u"Upload failed: Could not find the parent folder id or create the folder on the cloud.");
    }
    const PendingUpload pending = api->PendingUploadOf(path);
    const std::u16string copyFolder = RFile::GetFolderPath(pending.copy);
    if (!RFile::IsFolder(copyFolder) && !RFile::CreateFolderTree(copyFolder)) {
      return fail(u"Upload failed: Failed to create upload folder.");
    }
    if (!RFile::FileExists(api->LocalPathOf(path))) {
      return fail(u"Upload failed: The file you are trying to upload was not found.");
    }
    std::u16string fileId = api->GetFileId(path);
    if (!api->HasPath(path)) {
      api->SetFileId(path, u"");
      api->SetIsFolder(path, false);
    }
    const std::u16string noted = ReadTrimmed(pending.notedTime);
    const std::u16string localTime = api->GetLocalTime(path);
    // The noted time only moves forward. A note of 2024-05-01T10:00:00 is replaced by a local time
    // of 2024-05-02T10:00:00, but a later note stays.
    if ((noted.empty() || noted < localTime) && !WriteText(pending.notedTime, localTime)) {
      return fail(u"Upload Failed: Failed to write the cloud modified time to the .notedmodtime file");
    }
    // A path without a drive id is a new file. This decides between creating and updating, and
    // whether FinishUpload has to move the file.
    const bool isNew = fileId.empty();
    // "false" is written too, because UploadResumable asks whether this file exists, and only
    // ResumeUploadTask reads its value.
    if (!WriteText(pending.isNew, isNew ? u"true" : u"false")) {
      return fail(u"Upload failed: Failed write a bool to a file in the upload path.");
    }
    if (isNew) {
      std::u16string idError;
      fileId = api->GenerateFileId(idError);
      if (fileId.empty()) return fail(u"Upload failed: " + idError);
    }
    if (!WriteText(pending.id, fileId)) {
      return fail(u"Upload failed: Failed write the file id to the upload path.");
    }
    const uint64_t size = RFile::GetFileSize64(pending.copy);
    std::u16string errorText;
    const std::u16string uploadId = api->OpenUploadSession(path, fileId, isNew, size, errorText);
    if (uploadId.empty()) return fail(errorText);
    if (!WriteText(pending.resume, uploadId)) {
      return fail(u"Upload failed: Failed write the resume id to file.");
    }
    uint64_t offset = 0;
    bool lost = false;
    if (!api->UploadFile(uploadId, path, pending.copy, pending.notedTime, errorText, size, offset,
                         progressId, conflictId, receiver, lost)) {
      if (lost) return api->SetFileState(path, 1), void();
      return fail(u"Upload failed: " + errorText);
    }
    api->FinishUpload(path, fileId, isNew, parentId, successId, failureId, receiver);
  } catch (const std::exception& error) {
    fail(u"Upload failed: " + ExceptionText(&error));
  }
}

// Common end of fresh and resumed uploads, called once the drive has all the bytes. A new file's
// bookkeeping is removed here after the move; for an existing file it is already gone by now.
void RGoogleDriveAPI::FinishUpload(const std::u16string& path, const std::u16string& fileId,
                                   bool isNew, const std::u16string& parentId, int32_t successId,
                                   int32_t failureId, RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    SetFileState(path, 1);
  };
  if (isNew) {
    // A new file is made in the root; until it is in its folder it stays
    // pending, so that the next resume moves it (the listing would miss it).
    std::u16string moveError;
    bool moved = false;
    try {
      // MoveNewFileToFolder can throw, and that must count as a failed move, so it has a try of
      // its own and the pending files stay.
      moved = MoveNewFileToFolder(fileId, parentId, path, moveError);
    } catch (const std::exception& error) {
      moveError = u"Upload failed: " + ExceptionText(&error);
    }
    if (!moved) return fail(moveError);
    RemovePendingUpload(path, false);
  }
  SetFileId(path, fileId);
  SetIsFolder(path, false);
  std::u16string errorText;
  // Takes the drive's new time for both sides, so the next conflict check compares against the
  // version just uploaded and doesn't see it as a foreign change.
  if (!TakeCloudTime(path, errorText)) return fail(u"Get Modified Time: " + errorText);
  SetFileState(path, 1);
  // Compares with the local file, not with the copy that was sent. An edit made during the upload
  // therefore shows up as a mismatch.
  const auto [cloudMd5, localMd5] = CloudAndLocalMd5(path, LocalPathOf(path));
  if (!cloudMd5.empty() && cloudMd5 == localMd5) {
    RReceiverHooks::PostMessageStr(receiver, successId, path);
    return;
  }
  std::u16string copyError;
  // Puts the local file in the uploading folder again, so its present content is waiting for
  // another upload. The state is already 1, hence the direct post instead of fail.
  CopyToUploadingFolder(path, copyError);
  RReceiverHooks::PostMessageStrStr(receiver, failureId, path, u"File checksum failed.");
}

// Asks the session how far it got and then acts on the answer: finish if all bytes are there, send
// the rest if some are missing, or start over if the session no longer answers as expected.
void RGoogleDriveAPI::ResumeUploadTask(RGoogleDriveAPI* api, std::u16string fileId,
                                       std::u16string uploadId, std::u16string path,
                                       int32_t successId, int32_t failureId, int32_t progressId,
                                       int32_t conflictId, RInput* receiver) {
  auto fail = [&](const std::u16string& text) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, text);
    api->SetFileState(path, 1);
  };
  auto fresh = [&]() {
    // Gives up this task's claim first; UploadAsync has to claim the path again and would
    // otherwise find it busy.
    api->SetFileState(path, 1);
    api->UploadAsync(path, successId, failureId, progressId, conflictId, receiver);
  };
  try {
    RReceiverHooks::PostMessageStrInt(receiver, progressId, path, 0);
    std::u16string parentId;
    if (!api->ParentIdOf(path, parentId)) {
      return fail(u"Upload failed: Could not find the parent folder id or create the folder on the cloud.");
    }
    const PendingUpload pending = api->PendingUploadOf(path);
    const bool isNew = RStringUtils::ToBool(ReadTrimmed(pending.isNew));
    const uint64_t size = RFile::GetFileSize64(pending.copy);
    http::http_request probe = Request(
        http::methods::PUT,
        "upload/drive/v3/files?uploadType=resumable&upload_id=" + Enc(uploadId));
    probe.headers().add("Content-Length", "0");
    probe.headers().add("Content-Range", "bytes */" + RStringUtils::ToUTF8(Dec(size)));
    http::http_response response;
    uint16_t status = 0;
    if (!api->Send(probe, response, status)) {
      return fail(u"Upload failed: Request failed to resume an upload session.");
    }
    if (status == 200 || status == 201) {
      // The drive has every byte; what is left is the finish.
      if (!isNew) api->RemovePendingUpload(path, false);
      return api->FinishUpload(path, fileId, isNew, parentId, successId, failureId, receiver);
    }
    if (status != 308) return fresh();
    uint64_t offset = 0;
    const auto range = response.headers().find("Range");
    if (range != response.headers().end()) {
      const size_t dash = range->second.rfind('-');
      // Range names the last byte stored, so the next one is needed: "bytes=0-524287" gives offset
      // 524288. Without the header nothing is stored yet and the offset stays 0.
      if (dash != std::string::npos) offset = RStringUtils::ToUInt64A(range->second.substr(dash + 1)) + 1;
    }
    std::u16string errorText;
    bool lost = false;
    if (!api->UploadFile(uploadId, path, pending.copy, pending.notedTime, errorText, size, offset,
                         progressId, conflictId, receiver, lost)) {
      // UploadFile has removed the old session's notes but kept the copy, so a new session is
      // opened instead of reporting a failure.
      if (lost) return fresh();
      return fail(errorText);
    }
    api->FinishUpload(path, fileId, isNew, parentId, successId, failureId, receiver);
  } catch (const std::exception& error) {
    fail(u"Upload failed: " + ExceptionText(&error));
  }
}

// True means the upload may go on, false that the drive holds a newer version than the one noted.
// Only then is a note written, under the same relative path in the conflicts folder.
bool RGoogleDriveAPI::WriteConflictNote(const std::u16string& path,
                                        const std::u16string& notedTimeFile,
                                        std::u16string& cloudTime) {
  std::u16string noted = ReadTrimmed(notedTimeFile);
  if (noted.empty()) noted = GetLocalTime(path);
  std::u16string current;
  std::u16string ignored;
  // A time that can't be read isn't treated as a conflict, so a passing error here doesn't stop
  // the upload.
  if (!GetModifiedTime(path, current, ignored)) return true;
  cloudTime = current;
  // Compared as text, which works because both times run from year down to second. Noted
  // 2024-05-01T10:00:00 against 2024-05-01T10:05:00 is a conflict; equal times are not.
  if (!(noted < current)) return true;
  const std::u16string note = GetConflictsFolder() + u"/" + path;
  RFile::CreateFolderTree(RFile::GetFolderPath(note));
  WriteText(note, u"Conflict Detected:" + RTime::FormatNowUtc("%b %d, %Y %I:%M%p"));
  return false;
}

// Adds the target folder and removes the root in a single request, so the file doesn't end up in
// both. Exceptions pass through to FinishUpload.
bool RGoogleDriveAPI::MoveNewFileToFolder(const std::u16string& fileId,
                                          const std::u16string& folderId, const std::u16string&,
                                          std::u16string& errorText) {
  http::http_request request =
      Request(http::methods::PATCH, "drive/v3/files/" + Enc(fileId) + "?addParents=" +
                                        Enc(folderId) + "&removeParents=root");
  http::http_response response;
  uint16_t status = 0;
  if (!Send(request, response, status)) {
    errorText = u"Upload failed: Requested failed to move the new file to its destination folder on the server.";
    return false;
  }
  if (status == 200) return true;
  errorText = u"Upload failed: " + ParseErrorJson(response);
  return false;
}

// Sends the copy from offset to its end, with as many passes as the drive asks for, and returns
// true only on 200 or 201. The offset is advanced for the caller. If sessionLost is set, the
// upload id is dead and a new session is needed.
bool RGoogleDriveAPI::UploadFile(const std::u16string& uploadId, const std::u16string& path,
                                 const std::u16string& localPath,
                                 const std::u16string& notedTimeFile, std::u16string& errorText,
                                 uint64_t size, uint64_t& offset, int32_t progressId,
                                 int32_t conflictId, RInput* receiver, bool& sessionLost) {
  sessionLost = false;
  const std::string systemPath = RFile::PathToSystem(localPath);
  // Tried once up front, so an unreadable copy fails at once with a clear message and doesn't go
  // through the retries below.
  if (!RCloudFileBuffer::OpenForRead(systemPath, 0)) {
    errorText = u"Upload failed: Failed to open local file for read operations.";
    return false;
  }
  // Held by shared pointer, so the flag stays valid inside the progress handler for as long as a
  // request uses it.
  const std::shared_ptr<std::atomic<bool>> release = pReleaseRequested;
  auto progress = std::make_shared<RTransferProgress>(receiver, progressId, path, size);
  // Counts failures in a row, whether from a status or an exception. A 200, 201 or 308 sets it
  // back to 0.
  int tries = 0;
  uint16_t lastStatus = 0;
  bool cleanUp = false;
  int idlePasses = 0;
  while (true) {
    try {
      std::u16string cloudTime;
      // Sits inside the loop, so retries are checked too: the drive's file may have changed during
      // a wait.
      if (!WriteConflictNote(path, notedTimeFile, cloudTime)) {
        errorText = u"Conflict detected for " + RFile::GetFileName(path);
        // The receiver gets the drive's time with the conflict message. The function then returns
        // false, and the calling task posts its failure message as well.
        RReceiverHooks::PostMessageStrStr(receiver, conflictId, path, cloudTime);
        break;
      }
      // With size 1000 and offset 400, 600 bytes remain and the header below reads "bytes
      // 400-999/1000".
      const uint64_t remaining = size - offset;
      const uint64_t passStart = offset;
      auto makeRequest = [&]() {
        http::http_request request = Request(
            http::methods::PUT,
            "upload/drive/v3/files?uploadType=resumable&upload_id=" + Enc(uploadId));
        // Each attempt reads the copy afresh from the pass's first byte.
        const std::shared_ptr<RCloudFileBuffer> file =
            RCloudFileBuffer::OpenForRead(systemPath, passStart);
        if (!file) throw std::runtime_error("Failed to open local file for read operations.");
        request.set_body(RCloudFileBuffer::InputOf(file), remaining, "application/octet-stream");
        request.headers().add("Content-Range",
                              "bytes " + RStringUtils::ToUTF8(Dec(passStart)) + "-" +
                                  RStringUtils::ToUTF8(Dec(passStart + remaining - 1)) + "/" +
                                  RStringUtils::ToUTF8(Dec(size)));
        request.set_progress_handler([release, progress, passStart](
                                         http::message_direction::direction direction,
                                         utility::size64_t soFar) {
          // Throwing is how a running transfer is broken off. The catch below sees the same flag
          // set and doesn't retry.
          if (release->load()) throw pplx::task_canceled();
          // soFar counts from the start of this pass, so the bytes of earlier passes are added.
          // The handler also runs for the download of the answer, which must not move the
          // progress.
          if (direction == http::message_direction::upload) progress->Post(passStart + soFar);
        });
        return request;
      };
      http::http_response response = MakeDirectClient().request(makeRequest()).get();
      if (response.status_code() == 401) {
        std::u16string refreshError;
        // An expired token gets one refresh and one more attempt, with a new request because the
        // first one's body stream is used up. A 401 that remains ends in the unhandled branch
        // below.
        if (RefreshToken(refreshError)) response = MakeDirectClient().request(makeRequest()).get();
      }
      lastStatus = response.status_code();
      bool finished = false;
      if (lastStatus == 200 || lastStatus == 201) {
        // Makes the final progress post show the full size.
        offset = size;
        tries = 0;
        finished = true;
        cleanUp = true;
      } else if (lastStatus == 308) {
        tries = 0;
        const auto range = response.headers().find("Range");
        if (range != response.headers().end()) {
          const size_t dash = range->second.rfind('-');
          offset = RStringUtils::ToUInt64A(range->second.substr(dash + 1)) + 1;
        } else {
          offset = offset + remaining;
        }
        // Keeps size - offset from wrapping to a huge number on the next pass.
        if (offset > size) offset = size;
        // A server that keeps answering without taking bytes would hold
        // the upload for ever.
        idlePasses = offset > passStart ? 0 : idlePasses + 1;
        if (idlePasses >= 3) {
          errorText = u"Upload failed: " + Dec(lastStatus) + u" " +
                      CloudHttp::FromLib(response.reason_phrase());
          finished = true;
        }
      } else if (lastStatus == 403 || lastStatus == 500 || lastStatus == 502 ||
                 lastStatus == 503 || lastStatus == 504) {
        if (!release->load() && tries < 3) {
          ++tries;
          // The wait grows from 3000 to 6000 to 9000, and the fourth failure in a row ends the
          // upload. The offset hasn't changed, so the retry sends the same range.
          RDevice::Sleep(3000 * tries);
          continue;
        }
        try {
          response.extract_utf8string(true).get();
          errorText = u"Upload failed: " + Dec(lastStatus) + u" " +
                      CloudHttp::FromLib(response.reason_phrase());
        } catch (const std::exception&) {
          errorText = u"Upload failed: failed to extract response body.";
        }
        finished = true;
      } else if (lastStatus == 404 || lastStatus == 410) {
        // The drive no longer knows this session, so its notes are useless. The clean-up below
        // drops them but keeps the copy for a new session.
        sessionLost = true;
        finished = true;
        cleanUp = true;
      } else {
        try {
          const std::string body = response.extract_utf8string(true).get();
          errorText = u"Upload failed: Unknown/unhandled response code: " + Dec(lastStatus) + u" " +
                      CloudHttp::FromLib(response.reason_phrase()) + u". " +
                      RStringUtils::ToUTF16(body);
        } catch (const std::exception&) {
          errorText = u"Upload failed: failed to extract response body.";
        }
        finished = true;
      }
      progress->Post(offset);
      if (finished) break;
    } catch (const std::exception& error) {
      // Shares the retry count with the status branch above, so mixed failures can't add up to
      // more than three retries.
      if (!release->load() && tries < 3) {
        ++tries;
        RDevice::Sleep(3000 * tries);
        continue;
      }
      errorText = u"Upload failed: " + ExceptionText(&error);
      break;
    }
  }
  // Other failures skip this, leaving the notes in place so UploadResumable can continue the
  // session later.
  if (cleanUp) {
    // A new file's bookkeeping stays until it is moved into its folder.
    const bool newFile = !sessionLost && ReadTrimmed(PendingUploadOf(path).isNew) == u"true";
    // After success an existing file loses its notes and its copy. After a lost session the notes
    // go and the copy stays, for new and existing files alike.
    if (!newFile) RemovePendingUpload(path, sessionLost);
  }
  return lastStatus == 200 || lastStatus == 201;
}
