// The Dropbox client's downloads: the entry points, the two workers, the
// ranged transfer and the metadata queries it shares with the uploads.
#include <cmath>

#include "cloud/CloudHttp.h"
#include "cloud/RDropBoxAPI.h"
#include "cloud/RDropBoxRpc.h"
#include "cloud/RRangedDownload.h"
#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"

namespace {

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

// Dropbox's content hash of no bytes: the digest of no block digests.
constexpr char kEmptyContentHash[] =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Zero size answers 100, because 0/0 would give NaN, which must not be cast to an integer.
// Truncation keeps 100 for a complete transfer: 999 of 1000 bytes is 99.9 and reports 99, where
// rounding would report 100 early.
int32_t Percent(uint64_t current, uint64_t size) {
  if (size == 0) return 100;
  return static_cast<int32_t>(
      std::trunc(static_cast<double>(current) / static_cast<double>(size) * 100.0));
}

}  // namespace

// The id comes from the base's maps, which are expected to hold it without the "id:" prefix added
// here. The result is unescaped, which suits a JSON body; DownloadFile builds its own form for a
// header.
std::u16string RDropBoxAPI::PathArgument(const std::u16string& path) const {
  const std::u16string id = GetFileId(path);
  if (!id.empty()) return u"id:" + id;
  return u"/Tarlen/" + path;
}

void RDropBoxAPI::DownloadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                                int32_t progressId, RInput* receiver) {
  // Nothing is claimed yet, so this failure is posted directly. FailDownload would also reset the
  // file's state.
  if (!IsEnumerated() || !IsEnumerationComplete()) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                      Translated(u"Cloud files have not been mapped."));
    return;
  }
  // Claims the file by moving it from state 1 or 0 to 3. On refusal another operation may own the
  // state, so it is left untouched and only the message is posted.
  if (!ChangeFileStateFromEither(path, 3, 1, 0)) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path, Translated(u"The file is busy."));
    return;
  }
  TransferRecord record{path, {}, successId, failureId, receiver, progressId};
  // The record is captured by value, since the worker runs on after this call and its arguments
  // are gone.
  StartWorker([this, record]() { DownloadTask(record); });
}

void RDropBoxAPI::DownloadIntoPlaceAsync(const std::u16string& path, int32_t successId,
                                         int32_t failureId, int32_t progressId, RInput* receiver) {
  if (!IsEnumerated() || !IsEnumerationComplete()) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                      Translated(u"Cloud files have not been mapped."));
    return;
  }
  const std::u16string partial = GetDownloadingFolder() + u"/" + path;
  // Without a partial file there is nothing to resume, so the fresh download takes over. This has
  // to come before the claim below: DownloadAsync makes its own claim and would find state 3
  // already set.
  if (!RFile::FileExists(partial)) {
    DownloadAsync(path, successId, failureId, progressId, receiver);
    return;
  }
  if (!ChangeFileStateFromEither(path, 3, 1, 0)) return;
  // Here the target carries the partial file's path, not the final place; the worker hands it on
  // to CompleteDownload.
  TransferRecord record{path, partial, successId, failureId, receiver, progressId};
  StartWorker([this, record]() { DownloadIntoPlaceTask(record); });
}

void RDropBoxAPI::FailDownload(const TransferRecord& record, const std::u16string& text) {
  // The state first: a receiver that acts on the post finds the file idle.
  if (IsAlive(this)) {
    // State 1 stands for a mirror copy on disk, 0 for none. Both are states a download can be
    // claimed from, so a failed file can be tried again.
    const std::u16string mirror = GetLocalAppFolder() + u"/" + record.source;
    SetFileState(record.source, RFile::FileExists(mirror) ? 1 : 0);
  }
  RReceiverHooks::PostMessageStrStr(record.receiver, record.failureId, record.source, text);
}

void RDropBoxAPI::DownloadTask(const TransferRecord& record) {
  RReceiverHooks::PostMessageStrInt(record.receiver, record.progressId, record.source, 0);
  const std::u16string partial = GetDownloadingFolder() + u"/" + record.source;
  const std::u16string folder = RFile::GetFolderPath(partial);
  if (!RFile::IsFolder(folder) && !RFile::CreateFolderTree(folder)) {
    FailDownload(record, Translated(u"Failed to create download folder."));
    return;
  }
  // DownloadFile goes on from whatever bytes the partial file holds, so a fresh download must
  // remove leftovers first. If they cannot be deleted, it stops rather than append to them.
  if (RFile::FileExists(partial) && !RFile::DeleteFile(partial)) {
    FailDownload(record,
                 Translated(u"Could not delete the local file that we are trying to download."));
    return;
  }
  // The claim was made on the calling thread, and the path may have left the maps before this
  // worker got here.
  if (!HasPath(record.source)) {
    FailDownload(record, Translated(u"File is not enumerated. Missing from internal maps."));
    return;
  }
  CompleteDownload(record, partial);
}

void RDropBoxAPI::DownloadIntoPlaceTask(const TransferRecord& record) {
  RReceiverHooks::PostMessageStrInt(record.receiver, record.progressId, record.source, 0);
  // A path no longer in the maps ends the resume. Its partial file is deleted so that a later call
  // does not find it and try to continue.
  if (!HasPath(record.source)) {
    RFile::DeleteFile(record.target);
    FailDownload(record, record.source + Translated(u" canceled."));
    return;
  }
  CompleteDownload(record, record.target);
}

// Shared end of both workers, entered with the file in state 3. The mirror copy is replaced only
// after the transfer and the hash check succeed, so a failure in either leaves the old copy in
// place. Each way out posts one result.
void RDropBoxAPI::CompleteDownload(const TransferRecord& record, const std::u16string& partial) {
  const std::u16string& path = record.source;
  std::u16string error;
  if (!DownloadFile(path, partial, error, record.progressId, record.receiver)) {
    FailDownload(record, error);
    return;
  }
  // One question gives the hash to check and the time to keep.
  std::u16string time;
  std::u16string expected;
  const bool timeKnown = GetServerModifiedAndHash(path, time, expected, error);
  // The content hash is SHA-256 over the joined digests of the file's blocks. An empty file has no
  // blocks, so its value is the fixed digest of empty input.
  const std::string actual = RFile::GetFileSize64(partial) == 0
                                 ? std::string(kEmptyContentHash)
                                 : RCrypt::DropboxContentHash(partial);
  // This is a plain text comparison, which is why the service's hash was lower-cased when it was
  // read.
  if (expected != RStringUtils::ToUTF16(actual)) {
    // Emptying the partial file keeps a later resume from continuing after bytes that failed the
    // check.
    RFile::WriteFileData(partial, "", 0);
    FailDownload(record, Translated(u"Download failed: File checksum failed."));
    return;
  }
  const std::u16string mirror = GetLocalAppFolder() + u"/" + path;
  RFile::CreateParentFolder(mirror);
  if (!RFile::Move(partial, mirror, true, true)) {
    FailDownload(record,
                 Translated(u"Download failed: Failed to move the downloaded file to its final "
                            u"location."));
    return;
  }
  if (!timeKnown) {
    FailDownload(record, Translated(u"Get Modified Time: ") + error);
    return;
  }
  if (IsAlive(this)) {
    // Both records get the server's time, so the cloud and local sides agree after a download.
    // They and the state are set before the success post, so a receiver acting on it sees the
    // finished file.
    SetCloudTime(path, time);
    SetLocalTime(path, time);
    SetFileState(path, 1);
  }
  RReceiverHooks::PostMessageStr(record.receiver, record.successId, path);
}

bool RDropBoxAPI::QueryMetadata(const std::u16string& path, std::string& json,
                                std::u16string& errorText) {
  web::json::value body = web::json::value::object();
  body["path"] = web::json::value::string(CloudHttp::ToLib(PathArgument(path)));
  body["include_deleted"] = web::json::value::boolean(false);
  web::http::http_response response;
  uint16_t status = 0;
  if (!RDropBoxRpc::Send(*this, "files/get_metadata", &body, response, status)) {
    errorText = Translated(u"Download failed: Request for get_metadata failed.");
    return false;
  }
  // Send succeeds even when the service answers with an error status, so the status is checked
  // separately. The body is read once, either for the error text here or as the result below.
  if (status < 200 || status > 299) {
    errorText =
        Translated(u"Download failed: get_metadata request failed: ") + ParseErrorSummary(response);
    return false;
  }
  try {
    // Passing true accepts the body whatever its content type. The get() call blocks this thread
    // and rethrows a failed read, which the catch turns into a failure text.
    json = response.extract_utf8string(true).get();
  } catch (const std::exception& error) {
    errorText = Translated(u"Download failed: Request for get_metadata failed.") + u" " +
                ExceptionText(&error);
    return false;
  }
  return true;
}

namespace {

// A field of a get_metadata answer as the client reads texts; false when
// the answer lacks it or is no JSON object.
bool ReadField(const std::string& json, const char* name, web::json::value& out) {
  // Text that is no JSON makes the parser throw; the catch reports it like a missing field.
  try {
    const web::json::value value = web::json::value::parse(json);
    if (!value.is_object() || !value.has_field(name)) return false;
    out = value.at(name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::u16string RDropBoxAPI::GetContentHash(const std::u16string& path, std::u16string& errorText) {
  std::string json;
  if (!QueryMetadata(path, json, errorText)) return {};
  web::json::value value;
  if (!ReadField(json, "content_hash", value)) {
    errorText = Translated(u"Download failed: Request for get_metadata failed.");
    return {};
  }
  return RStringUtils::ToLower(RDropBoxRpc::Clean(value));
}

bool RDropBoxAPI::GetServerModified(const std::u16string& path, std::u16string& timeText,
                                    std::u16string& errorText) {
  std::u16string hash;
  return GetServerModifiedAndHash(path, timeText, hash, errorText);
}

bool RDropBoxAPI::GetServerModifiedAndHash(const std::u16string& path, std::u16string& timeText,
                                           std::u16string& hash, std::u16string& errorText) {
  // Cleared before the request, so a failed query cannot leave the caller's earlier hash in place.
  hash.clear();
  std::string json;
  if (!QueryMetadata(path, json, errorText)) return false;
  web::json::value value;
  // The time is required, while a missing hash further down still returns true with the hash
  // empty.
  if (!ReadField(json, "server_modified", value)) {
    errorText = Translated(u"Download failed: Request for get_metadata failed.");
    return false;
  }
  timeText = RDropBoxRpc::Clean(value);
  if (ReadField(json, "content_hash", value)) hash = RStringUtils::ToLower(RDropBoxRpc::Clean(value));
  return true;
}

bool RDropBoxAPI::DownloadFile(const std::u16string& path, const std::u16string& partialPath,
                               std::u16string& errorText, int32_t progressId, RInput* receiver) {
  std::string json;
  if (!QueryMetadata(path, json, errorText)) return false;
  uint64_t size = 0;
  try {
    const web::json::value value = web::json::value::parse(json);
    if (!value.is_object() || !value.has_field("size") || !value.at("size").is_number()) {
      errorText = Translated(
          u"Download failed: Failed to get the size field from a get_metadata response.");
      return false;
    }
    const web::json::value& number = value.at("size");
    // Numbers parsed as integers are read exactly; a double is exact only up to 2^53.
    size = number.is_double() ? static_cast<uint64_t>(number.as_double())
                              : number.as_number().to_uint64();
  } catch (const std::exception& error) {
    errorText = Translated(u"Download failed: Exception when trying to reteive the file size.") +
                ExceptionText(&error);
    return false;
  }
  const std::u16string id = GetFileId(path);
  const std::u16string argument = id.empty() ? EscapeApiArg(u"/Tarlen/" + path) : u"id:" + id;
  RRangedDownload::Request request;
  request.url = CloudHttp::ToLib(GetContentBase()) + "files/download";
  request.method = "POST";
  request.headers.push_back(
      {"Dropbox-API-Arg", "{ \"path\": \"" + CloudHttp::ToLib(argument) + "\" }"});
  request.partialPath = partialPath;
  request.size = static_cast<int64_t>(size);
  request.progress = [receiver, progressId, path, size](uint64_t current) {
    RReceiverHooks::PostMessageStrInt(receiver, progressId, path, Percent(current, size));
  };
  request.errorText = [](web::http::http_response& response) {
    return Translated(u"Download failed: ") + ParseErrorSummary(response);
  };
  request.release = pReleaseRequested;
  web::http::client::http_client_config config;
  {
    // The configuration is copied under the lock and the lock released before the transfer, so a
    // long download does not block other users of the session.
    RMutexLock lock(mtxCloud);
    config = pHttp->config;
  }
  return RRangedDownload::Run(request, config, errorText);
}
