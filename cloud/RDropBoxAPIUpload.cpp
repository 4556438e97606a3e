// The Dropbox client's uploads: the entry points, the two workers, the
// upload session (start, appends in pieces, finish), the conflict check and
// the check of the uploaded bytes.
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "cloud/CloudHttp.h"
#include "cloud/RCloudFileBuffer.h"
#include "cloud/RDropBoxAPI.h"
#include "cloud/RDropBoxRpc.h"
#include "cloud/RTransferProgress.h"
#include "foundation/RCrypt.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "platform/PlatformNet.h"

namespace http = web::http;

namespace {

// Counts the repeats after the first attempt, so UploadFile tries a piece up to four times before
// it gives up.
constexpr uint64_t kRetryLimit = 3;

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

// The bookkeeping files beside a waiting copy.
struct Bookkeeping {
  // The names all derive from the waiting copy: "a.txt" has its session id in "a.txt.uploadresume"
  // and the bytes already accepted in "a.txt.uploadoffset". "a.txt.uploadnew" tells whether the
  // file is new on the drive, and "a.txt.notedmodtime" keeps the time for the conflict check.
  // Together they let a later run continue an upload.
  explicit Bookkeeping(const std::u16string& copy)
      : copy(copy),
        resume(copy + u".uploadresume"),
        offset(copy + u".uploadoffset"),
        isNew(copy + u".uploadnew"),
        noted(copy + u".notedmodtime") {}
  std::u16string copy, resume, offset, isNew, noted;
};

// False means that the file could not be read; an empty file gives true and an empty text.
// Trimming keeps a line break at the end from spoiling an id or a number.
bool ReadTrimmed(const std::u16string& path, std::u16string& text) {
  if (!RFile::ReadTextFile(path, text)) return false;
  RStringUtils::Trim(text);
  return true;
}

// Unsigned decimal, a leading "+" allowed; false for anything else.
bool ParseOffset(const std::u16string& text, uint64_t& offset) {
  size_t at = !text.empty() && text[0] == u'+' ? 1 : 0;
  // Refuses an empty text and a lone "+". Up to 19 digits are allowed because the largest such
  // number, 9999999999999999999, still fits into 64 bits, so the loop below cannot overflow. "+12"
  // gives 12 and "12a" is refused.
  if (at == text.size() || text.size() - at > 19) return false;
  offset = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return false;
    offset = offset * 10 + static_cast<uint64_t>(text[at] - u'0');
  }
  return true;
}

std::string Dec(uint64_t value) { return RStringUtils::UInt64ToStringA(value); }

// A JSON string literal of the text (quotes included).
std::string JsonText(const std::u16string& text) {
  return web::json::value::string(CloudHttp::ToLib(text)).serialize();
}

// The library may hold a JSON number as a double or as a signed or unsigned integer. A negative
// integer wraps to a huge value, -1 to 18446744073709551615, which the caller's comparison with
// the file size rejects.
uint64_t ToUInt64(const web::json::value& value) {
  if (value.is_double()) return static_cast<uint64_t>(value.as_double());
  const web::json::number& number = value.as_number();
  return number.is_uint64() ? number.to_uint64() : static_cast<uint64_t>(number.to_int64());
}

}  // namespace

// ---- Entry points ----

void RDropBoxAPI::UploadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                              int32_t progressId, int32_t conflictId, RInput* receiver) {
  // The claim takes the path from state 1 or 0 to 2. When it is refused the post is made directly:
  // FailUpload would set state 1 and so end the claim of the operation that is running.
  if (!ChangeFileStateFromEither(path, 2, 1, 0)) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, Translated(u"The file is busy."));
    return;
  }
  const UploadRecord record{path, successId, failureId, progressId, conflictId, receiver};
  std::u16string error;
  // From here on the path is ours, so failures go through FailUpload, which gives the claim up
  // before it posts.
  if (!PrepareWaitingCopy(path, error)) return FailUpload(record, error);
  if (!IsEnumerated() || !IsEnumerationComplete()) {
    return FailUpload(record, Translated(u"Cloud files have not been mapped."));
  }
  // The lambda takes the record by value, because the worker goes on after this call has returned.
  StartWorker([this, record]() { UploadTask(record); });
}

// Chooses between three ways. An empty waiting copy is cleared away and reported, a complete set
// of bookkeeping files continues the old session, and anything else starts afresh through
// UploadAsync. That last way must not claim the path here, since UploadAsync makes the claim
// itself and would find the file busy.
void RDropBoxAPI::UploadResumable(const std::u16string& path, int32_t successId,
                                  int32_t failureId, int32_t progressId, int32_t conflictId,
                                  RInput* receiver) {
  const Bookkeeping files(GetWaitingCopyPath(path));
  const UploadRecord record{path, successId, failureId, progressId, conflictId, receiver};
  auto claim = [&]() {
    if (ChangeFileStateFromEither(path, 2, 1, 0)) return true;
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, Translated(u"The file is busy."));
    return false;
  };
  if (RFile::GetFileSize64(files.copy) == 0) {
    // An upload of the file may be running: its files are only ours once
    // the path is claimed.
    if (!claim()) return;
    ClearPendingUpload(path, false);
    return FailUpload(record, Translated(u"Upload failed: The file was empty."));
  }
  // UploadFile reads all three: the session id, the offset and the new flag. With one of them
  // missing the session cannot be continued.
  if (RFile::FileExists(files.resume) && RFile::FileExists(files.offset) &&
      RFile::FileExists(files.isNew)) {
    // Tested before the claim, unlike in UploadAsync, so the failure is posted directly and the
    // state stays untouched.
    if (!IsEnumerated() || !IsEnumerationComplete()) {
      RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                        Translated(u"Cloud files have not been mapped."));
      return;
    }
    if (!claim()) return;
    StartWorker([this, record]() { ResumeUploadTask(record); });
    return;
  }
  UploadAsync(path, successId, failureId, progressId, conflictId, receiver);
}

// ---- Workers ----

void RDropBoxAPI::FailUpload(const UploadRecord& record, const std::u16string& text) {
  // The state first: a receiver that acts on the post finds the file idle.
  if (IsAlive(this)) SetFileState(record.path, 1);
  RReceiverHooks::PostMessageStrStr(record.receiver, record.failureId, record.path, text);
}

// For "a/b/c.txt" the parent is "a/b"; a file at the top has no slash and needs none. A parent
// unknown to the maps is created on the drive and in the mirror by CreateFolder. After false the
// failure has been posted, so the workers simply return.
bool RDropBoxAPI::EnsureUploadParent(const UploadRecord& record) {
  const size_t slash = record.path.rfind(u'/');
  if (slash == std::u16string::npos) return true;
  const std::u16string parent = record.path.substr(0, slash);
  std::u16string ignored;
  if (HasPath(parent) || CreateFolder(parent, ignored)) return true;
  FailUpload(record, Translated(u"Upload failed: Could not find the parent folder id or create "
                                u"the folder on the cloud."));
  return false;
}

// Worker for a fresh upload. It prepares what UploadFile will read: the new flag, the noted time
// and, through StartUploadSession, the session id and the offset. TransferAndVerify does the rest.
// The path has been claimed by UploadAsync.
void RDropBoxAPI::UploadTask(const UploadRecord& record) {
  const std::u16string& path = record.path;
  RReceiverHooks::PostMessageStrInt(record.receiver, record.progressId, path, 0);
  if (!EnsureUploadParent(record)) return;
  const Bookkeeping files(GetWaitingCopyPath(path));
  const std::u16string folder = RFile::GetFolderPath(files.copy);
  if (!RFile::IsFolder(folder) && !RFile::CreateFolderTree(folder)) {
    return FailUpload(record, Translated(u"Upload failed: Failed to create upload folder."));
  }
  if (!RFile::FileExists(GetLocalAppFolder() + u"/" + path)) {
    return FailUpload(
        record, Translated(u"Upload failed: The file you are trying to upload was not found."));
  }
  // An empty id means that the drive has no such file yet. The answer goes to disk because a
  // resumed upload must finish in the same mode, even after a restart of the program.
  const std::u16string id = GetFileId(path);
  if (!RFile::WriteTextFile(files.isNew, RStringUtils::BoolToString(id.empty()))) {
    return FailUpload(record, Translated(u"Upload failed: Failed to write the file id to file."));
  }
  // An id without an entry in the maps is a contradiction and ends the upload. A new file gets an
  // entry with an empty id, which FinishUploadSession replaces with the real one.
  if (!HasPath(path)) {
    if (!id.empty()) {
      return FailUpload(
          record, Translated(u"Upload failed: File is not enumerated. Missing from internal maps."));
    }
    SetFileId(path, u"");
    SetIsFolder(path, false);
  }
  std::u16string noted;
  RFile::ReadTextFile(files.noted, noted);
  const std::u16string localTime = GetLocalTime(path);
  // Keeps the later of the two times, so a newer note from before is not set back. An unreadable
  // note counts as empty and is replaced. When the local time is empty an empty note is written,
  // and WriteConflictNote then asks for the local time again.
  if ((localTime.empty() || noted < localTime) && !RFile::WriteTextFile(files.noted, localTime)) {
    return FailUpload(record, Translated(u"Upload Failed: Failed to write the cloud modified time "
                                         u"to the .notedmodtime file"));
  }
  std::u16string error;
  if (!StartUploadSession(path, error)) return FailUpload(record, error);
  TransferAndVerify(record, false);
}

// Worker for a continued upload. It starts no session and leaves the bookkeeping files alone,
// since they describe the session to continue; apart from that it checks the parent and the maps
// as UploadTask does.
void RDropBoxAPI::ResumeUploadTask(const UploadRecord& record) {
  const std::u16string& path = record.path;
  RReceiverHooks::PostMessageStrInt(record.receiver, record.progressId, path, 0);
  if (!EnsureUploadParent(record)) return;
  const std::u16string id = GetFileId(path);
  if (!HasPath(path)) {
    if (!id.empty()) {
      return FailUpload(record, Translated(u"Resume upload failed: File is not enumerated. "
                                           u"Missing from internal maps."));
    }
    SetFileId(path, u"");
    SetIsFolder(path, false);
    // Puts the claim back on the entry that was just made for the path.
    SetFileState(path, 2);
  }
  TransferAndVerify(record, true);
}

// Second half of both workers: sends the bytes, stores the new time and compares hashes. resumed
// tells which worker called and matters only when the service no longer knows the session.
void RDropBoxAPI::TransferAndVerify(const UploadRecord& record, bool resumed) {
  const std::u16string& path = record.path;
  const Bookkeeping files(GetWaitingCopyPath(path));
  std::u16string error;
  bool restart = false;
  const bool sent = UploadFile(files.resume, path, files.copy, files.offset, files.isNew,
                               files.noted, error, record.progressId, record.conflictId,
                               record.receiver, restart);
  // Tested before sent, because UploadFile returns true for a lost session although nothing was
  // finished.
  if (restart) {
    // UploadAsync below claims the path from state 1 or 0 and would find it busy while it is still
    // in state 2.
    SetFileState(path, 1);
    // A lost session goes on from the waiting copy in a new one.
    if (resumed) {
      UploadAsync(path, record.successId, record.failureId, record.progressId, record.conflictId,
                  record.receiver);
    }
    return;
  }
  if (!sent) return FailUpload(record, Translated(u"Upload failed: ") + error);
  // One question gives the time to keep and the hash to check.
  std::u16string time;
  std::u16string expected;
  if (!GetServerModifiedAndHash(path, time, expected, error)) {
    return FailUpload(record, Translated(u"Get Modified Time: ") + error);
  }
  // Stored before the hashes are compared, as the service holds the uploaded version with this
  // time whatever the comparison says.
  SetCloudTime(path, time);
  SetLocalTime(path, time);
  SetFileState(path, 1);
  // The hash is taken from the mirror file and not from the waiting copy that was sent. An edit
  // made during the upload therefore shows up as a difference.
  const std::u16string actual =
      RStringUtils::ToUTF16(RCrypt::DropboxContentHash(GetLocalAppFolder() + u"/" + path));
  // A missing hash counts as a mismatch, so success is never posted for unchecked bytes.
  if (!expected.empty() && expected == actual) {
    RReceiverHooks::PostMessageStr(record.receiver, record.successId, path);
    return;
  }
  // The drive holds other bytes than the mirror copy (edited meanwhile):
  // the mirror copy waits for the next upload.
  std::u16string copyError;
  CopyToUploadingFolder(path, copyError);
  RReceiverHooks::PostMessageStrStr(record.receiver, record.failureId, path,
                                    Translated(u"File checksum failed."));
}

// ---- The upload session ----

bool RDropBoxAPI::SendContentCall(const char* call, const std::string& argument,
                                  http::http_response& response, uint16_t& status) {
  // Dropbox content calls carry their arguments as JSON in a header and keep the body for file
  // bytes. Starting and finishing a session send no bytes, so the body stays empty; the appends in
  // UploadFile build their own request.
  http::http_request request(http::methods::POST);
  request.set_request_uri(call);
  request.headers()["Dropbox-API-Arg"] = argument;
  request.headers()["Content-Type"] = "application/octet-stream";
  request.headers()["Content-Length"] = "0";
  const web::uri base(CloudHttp::ToLib(GetContentBase()));
  return SendRequest(base, request, response, status, kRetryLimit);
}

// Opens a session on the service and records it on disk, the id first and then the offset. No file
// bytes are sent here. "close" is false so that the session accepts the appends that follow.
bool RDropBoxAPI::StartUploadSession(const std::u16string& path, std::u16string& errorText) {
  const Bookkeeping files(GetWaitingCopyPath(path));
  http::http_response response;
  uint16_t status = 0;
  if (!SendContentCall("files/upload_session/start", "{ \"close\": false }", response, status)) {
    errorText = Translated(u"Upload failed: Request to start upload session failed.");
    return false;
  }
  if (status < 200 || status > 299) {
    errorText = ParseErrorSummary(response);
    return false;
  }
  std::u16string sessionId;
  try {
    const web::json::value json = response.extract_json(true).get();
    if (json.is_object() && json.has_field("session_id")) {
      sessionId = RDropBoxRpc::Clean(json.at("session_id"));
    }
  } catch (const std::exception&) {
  }
  // A broken body and a missing field both end here, which is why the exception above needs no
  // handling of its own.
  if (sessionId.empty()) {
    errorText =
        Translated(u"Upload failed: Failed to extract the upload session id from the response.");
    return false;
  }
  if (!RFile::WriteTextFile(files.resume, sessionId)) {
    errorText = Translated(u"Upload failed: Failed to write the upload session id to file.");
    return false;
  }
  // A new session holds no bytes yet. This also replaces an offset left by an earlier session,
  // which would make the first append start in the wrong place.
  if (!RFile::WriteTextFile(files.offset, u"0")) {
    errorText = Translated(u"Upload failed: Failed to write to the offset file.");
    return false;
  }
  return true;
}

// Turns the bytes of the session into a file on the drive. total has to equal the number of bytes
// the session holds. A new file is added; an existing one is updated against the revision read
// before the transfer, and with autorename the service keeps both versions when that revision is
// no longer current. The caller posts the result and clears the bookkeeping files.
bool RDropBoxAPI::FinishUploadSession(const std::u16string& path, const std::u16string& sessionId,
                                      uint64_t total, bool isNew, const std::u16string& revision,
                                      std::u16string& errorText) {
  const std::u16string id = GetFileId(path);
  // The escaped path goes into the JSON text as it is: its "\u" escapes
  // are the JSON escapes of the characters.
  const std::u16string target = id.empty() ? EscapeApiArg(u"/Tarlen/" + path) : u"id:" + id;
  // For the revision "abc" the mode is {".tag": "update", "update": "abc"}; JsonText supplies the
  // quotes around the value.
  const std::string mode =
      isNew ? std::string("\"add\"")
            : "{\".tag\": \"update\", \"update\": " + JsonText(revision) + "}";
  const std::string argument = "{\"cursor\": {\"session_id\": " + JsonText(sessionId) +
                               ", \"offset\": " + Dec(total) + "}, \"commit\": {\"path\": \"" +
                               CloudHttp::ToLib(target) + "\", \"mode\": " + mode +
                               ", \"autorename\": true, \"mute\": false, \"strict_conflict\": "
                               "false}}";
  http::http_response response;
  uint16_t status = 0;
  // Only the worker posts the failure: a second post under the progress
  // id would reach the receiver as a percentage.
  if (!SendContentCall("files/upload_session/finish", argument, response, status)) {
    errorText = Translated(u"Upload failed: Request to finish upload session failed.");
    return false;
  }
  if (status < 200 || status > 299) {
    errorText = Translated(u"Upload failed: ") + RStringUtils::Int64ToString(status) + u" " +
                ParseErrorSummary(response);
    return false;
  }
  // An update keeps the id that the maps already hold, so the answer is read for new files only.
  if (!isNew) return true;
  std::u16string newId;
  try {
    const web::json::value json = response.extract_json(true).get();
    if (json.is_object() && json.has_field("id")) newId = RDropBoxRpc::CleanId(json.at("id"));
  } catch (const std::exception&) {
  }
  if (newId.empty()) {
    errorText = Translated(u"Upload failed. The upload completed but could not extract the new "
                           u"file id from the json response body.");
    return false;
  }
  SetFileId(path, newId);
  SetIsFolder(path, false);
  return true;
}

// Returns true when the upload may go on and false for a conflict, that is, when the drive's file
// is newer than the version this upload started from. That version's time comes from the noted
// file, or from the maps when the note is empty. serverTime is filled whenever the drive names a
// time, conflict or not.
bool RDropBoxAPI::WriteConflictNote(const std::u16string& path, const std::u16string& notedFile,
                                    std::u16string& serverTime) {
  std::u16string noted;
  ReadTrimmed(notedFile, noted);
  if (noted.empty()) noted = GetLocalTime(path);
  std::u16string time;
  std::u16string ignored;
  // No time on the drive (a new file) is no conflict.
  if (!GetServerModified(path, time, ignored)) return true;
  serverTime = time;
  // The times compare as text. Equal times are no conflict, because the drive then still holds the
  // version that was noted.
  if (!(noted < time)) return true;
  const std::u16string note = GetConflictsFolder() + u"/" + path;
  RFile::CreateFolderTree(RFile::GetFolderPath(note));
  // The results of both file calls are ignored: the conflict is reported to the receiver even if
  // the note could not be written.
  RFile::WriteTextFile(note, u"Conflict Detected:" + RTime::FormatNow("%b %d, %Y %I:%M%p"));
  return false;
}

// Sends the waiting copy from the stored offset in pieces and finishes the session. Each round of
// the loop checks for a conflict, then either finishes or appends one piece, and the answer to the
// append decides where the next round begins. The return value is meaningful only while restart is
// false. The early returns keep the bookkeeping files, so UploadResumable can continue later.
bool RDropBoxAPI::UploadFile(const std::u16string& resumeFile, const std::u16string& path,
                             const std::u16string& waitingCopy, const std::u16string& offsetFile,
                             const std::u16string& newFile, const std::u16string& notedFile,
                             std::u16string& errorText, int32_t progressId, int32_t conflictId,
                             RInput* receiver, bool& restart) {
  restart = false;
  const std::string systemPath = RFile::PathToSystem(waitingCopy);
  // Opened just to find out early whether the copy can be read; the buffer is dropped at once.
  if (!RCloudFileBuffer::OpenForRead(systemPath, 0)) {
    errorText = Translated(u"Upload failed: Failed to open local file for read operations.");
    return false;
  }
  const uint64_t total = RFile::GetFileSize64(waitingCopy);
  std::u16string text;
  if (!ReadTrimmed(newFile, text)) {
    errorText = Translated(
        u"Upload failed: Failed to open the file that tells us if this is a new upload.");
    return false;
  }
  const bool isNew = RStringUtils::ToBool(text);
  std::u16string revision;
  // The revision is fetched before any bytes go out. If someone changes the file on the drive
  // during the transfer, the update at the end names the older revision and the service notices.
  if (!isNew) {
    std::u16string revisionError;
    revision = GetRevision(path, revisionError);
    if (revision.empty()) {
      errorText =
          Translated(u"Upload failed. Could not get the revision id for the current file. ") +
          revisionError;
      return false;
    }
  }
  std::u16string sessionId;
  if (!ReadTrimmed(resumeFile, sessionId)) {
    errorText =
        Translated(u"Upload failed: Failed to open the file gives us the session id for the upload.");
    return false;
  }
  if (!ReadTrimmed(offsetFile, text)) {
    errorText = Translated(u"Upload failed: Failed get the current upload offset from file.");
    return false;
  }
  uint64_t offset = 0;
  if (!ParseOffset(text, offset)) {
    errorText = Translated(u"The upload offset is not a number.");
    return false;
  }
  // An offset past the end cannot be the session's; the service's answer
  // to offset 0 tells where it stands.
  if (offset > total) offset = 0;

  const std::string base = CloudHttp::ToLib(GetContentBase());
  http::client::http_client_config config;
  {
    RMutexLock lock(mtxCloud);
    // A copy is taken under the lock, so the time-out and chunk size set below apply to this
    // upload alone.
    config = pHttp->config;
  }
  // The library's time-out runs from the last byte moved: a stall limit.
  config.set_timeout(std::chrono::milliseconds(GetStallLimitMs()));
  // Larger chunks cost fewer trips through the file stream per piece.
  config.set_chunksize(1024 * 1024);
  std::unique_ptr<http::client::http_client> client;
  try {
    // Thrown inside the try so that a refused host and a failed construction of the client end in
    // the same handler.
    if (!Platform::MayConnectTo(web::uri(base).host())) throw std::runtime_error("Refused host.");
    client = std::make_unique<http::client::http_client>(web::uri(base), config);
  } catch (const std::exception& error) {
    errorText = Translated(u"Upload failed: ") + ExceptionText(&error);
    return false;
  }
  // The loop and the progress handler hold the flag through their own shared pointer, so they can
  // read it without going through the object.
  const std::shared_ptr<std::atomic<bool>> release = pReleaseRequested;
  auto progress = std::make_shared<RTransferProgress>(receiver, progressId, path, total);
  uint64_t retries = 0;
  bool result = true;
  bool cleanUp = false;
  // Records the failure but does not leave the loop; each use needs a break after it, which leads
  // to the clean-up test at the end.
  auto fail = [&](const std::u16string& text) {
    errorText = text;
    result = false;
  };
  // Set when an append took the file's last bytes: the finish belongs to
  // that attempt, whose conflict check ran before it.
  bool completed = false;
  while (true) {
    std::u16string serverTime;
    // Repeated in each round, retries included, because the file on the drive can change while a
    // long upload runs. A conflict returns directly and keeps the session's files.
    if (!completed && !WriteConflictNote(path, notedFile, serverTime)) {
      errorText = Translated(u"Conflict detected for ") + RFile::GetFileName(path);
      RReceiverHooks::PostMessageStrStr(receiver, conflictId, path, serverTime);
      return false;
    }
    // Also true in the first round when a resumed upload had sent everything but was not finished.
    // With 10 bytes in total and a stored offset of 10, no append is made.
    if (offset >= total) {
      if (FinishUploadSession(path, sessionId, total, isNew, revision, errorText)) {
        cleanUp = true;
        progress->Post(total);
      } else {
        result = false;
      }
      break;
    }
    const uint64_t start = offset;
    // The last piece is shorter: a file of two and a half pieces is sent as two full ones and a
    // half.
    const uint64_t piece = std::min(kAppendPieceBytes, total - start);
    http::http_response response;
    try {
      // Thrown so that the handler below deals with it; that one tests the flag first and gives up
      // without a retry.
      if (release->load()) throw pplx::task_canceled();
      http::http_request request(http::methods::POST);
      request.set_request_uri("files/upload_session/append_v2");
      request.headers()["Dropbox-API-Arg"] =
          "{ \"cursor\": { \"session_id\": \"" + CloudHttp::ToLib(sessionId) +
          "\", \"offset\": " + Dec(start) + " }, \"close\": false }";
      // Each attempt reads the copy afresh from the piece's first byte.
      const std::shared_ptr<RCloudFileBuffer> file =
          RCloudFileBuffer::OpenForRead(systemPath, start);
      if (!file) throw std::runtime_error("Failed to open local file for read operations.");
      request.set_body(RCloudFileBuffer::InputOf(file), piece, "application/octet-stream");
      pplx::cancellation_token_source cancel;
      // The handler may be called from another thread, so it captures shared pointers and values
      // but not this. The library counts soFar from the start of the request: with start at 400
      // and 50 bytes sent, 450 is posted. It also reports the download of the answer, which must
      // not count as progress.
      request.set_progress_handler([release, progress, cancel, start](
                                       http::message_direction::direction direction,
                                       utility::size64_t soFar) {
        if (release->load()) cancel.cancel();
        if (direction == http::message_direction::upload) progress->Post(start + soFar);
      });
      // get() returns once the headers have arrived. Waiting for content_ready as well brings
      // errors in the body into this try, where they lead to a retry.
      response = client->request(request, cancel.get_token()).get();
      response.content_ready().wait();
    } catch (const std::exception& error) {
      // The waits grow with the counter: 3000, 6000 and 9000 milliseconds, and the fourth failure
      // in a row ends the upload. The offset is unchanged, so the retry sends the same piece
      // again.
      if (release->load() || retries >= kRetryLimit) {
        fail(Translated(u"Upload failed: ") + ExceptionText(&error));
        break;
      }
      ++retries;
      RDevice::Sleep(static_cast<int64_t>(retries) * 3000);
      continue;
    }
    // Leaves at once, past ClearPendingUpload, so the files stay on disk for a later resume.
    if (release->load()) {
      errorText = Translated(u"Api terminating.");
      return false;
    }
    const uint16_t status = response.status_code();
    if (status == 200) {
      // The service has taken the whole piece. The new offset goes to disk straight away, so an
      // upload cut off in the next piece resumes from here.
      offset = start + piece;
      completed = offset >= total;
      retries = 0;
      if (!RFile::WriteTextFile(offsetFile, RStringUtils::UInt64ToString(offset))) {
        fail(Translated(u"Upload failed: Failed to write the upload offset value to file."));
        break;
      }
    } else if (status == 403 || status == 429 || status == 500 || status == 502 ||
               status == 503 || status == 504) {
      if (!release->load() && retries < kRetryLimit) {
        ++retries;
        // For 429 the service may name the pause itself; -1 stands for no such answer and selects
        // the growing wait. A named pause of 0 is used as it is.
        const int64_t asked = status == 429 ? RetryAfterPauseMs(response) : -1;
        RDevice::Sleep(asked >= 0 ? asked : static_cast<int64_t>(retries) * 3000);
        continue;
      }
      fail(Translated(u"Upload failed: ") + RStringUtils::Int64ToString(status) + u" " +
           ParseErrorSummary(response));
      break;
    } else if (status == 404) {
      // The service no longer knows the session. result stays true, and TransferAndVerify looks at
      // restart to decide what follows.
      restart = true;
      cleanUp = true;
      break;
    } else if (status == 409) {
      // This status is an answer about the offset and not a passing fault, so the retry count
      // starts again. When the answer holds no usable offset the session cannot go on, and its
      // files are cleared.
      retries = 0;
      web::json::value json;
      try {
        json = response.extract_json(true).get();
      } catch (const std::exception&) {
        fail(Translated(u"Upload failed: Failed to extract json body from a 409 response."));
        cleanUp = true;
        break;
      }
      uint64_t correct = 0;
      bool found = false;
      try {
        if (json.is_object() && json.has_field("error") && json.at("error").is_object() &&
            json.at("error").has_field("correct_offset") &&
            json.at("error").at("correct_offset").is_number()) {
          correct = ToUInt64(json.at("error").at("correct_offset"));
          // An offset past the end of the file would lead straight to the finish with bytes the
          // session does not have.
          found = correct <= total;
        }
      } catch (const std::exception&) {
      }
      if (!found) {
        fail(Translated(u"Upload failed: receieved an error about an incorrect offset while "
                        u"uploading and could not locate the \"correct_offset\" value."));
        cleanUp = true;
        break;
      }
      if (correct == start) {
        // The service names the offset just sent: asking again would loop.
        fail(Translated(u"Upload failed: ") + RStringUtils::Int64ToString(status) + u" " +
             CloudHttp::FromLib(response.reason_phrase()));
        break;
      }
      // If 800 was sent and the service names 400, the next piece starts at byte 400. The offset
      // file follows with the next accepted piece.
      offset = correct;
    } else {
      fail(Translated(u"Upload failed: Unknown/unhandled response code: ") +
           RStringUtils::Int64ToString(status) + u" " + ParseErrorSummary(response));
      break;
    }
    // Reached after an accepted piece or a corrected offset, since retries use continue. After a
    // correction the posted value can be lower than the one before.
    progress->Post(offset);
  }
  // Set after a finished upload, a lost session or a 409 without a usable offset. Other failures
  // keep the files for a resume. restart is passed on because a new session still needs the
  // waiting copy.
  if (cleanUp) ClearPendingUpload(path, restart);
  return result;
}
