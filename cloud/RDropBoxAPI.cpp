// The Dropbox client's frame: identity, endpoints, the asynchronous
// operations' checks and workers, release, the queries and the request
// frame's helpers. The listing is in RDropBoxAPIListing.cpp.
#include "cloud/RDropBoxAPI.h"

#include <cstdio>
#include <mutex>

#include "cloud/CloudHttp.h"
#include "cloud/RDropBoxRpc.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"

namespace {

// Process-wide settings shared by all clients. Each access takes mtx and copies values in or out.
// The mutex is not recursive, so code that holds it must not call another helper that locks it,
// such as GetApiBase.
struct Endpoints {
  std::mutex mtx;
  std::u16string api = u"https://api.dropboxapi.com/2/";
  std::u16string content = u"https://content.dropboxapi.com/2/";
  std::u16string authorize = u"https://www.dropbox.com/oauth2/authorize";
  std::u16string token = u"https://api.dropboxapi.com/oauth2/token";
  uint16_t redirectPort = 8889;
  bool codeEntryFirst = false;
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive together.
Endpoints& Settings() {
  static Endpoints endpoints;
  return endpoints;
}

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

std::u16string RedirectUri() {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  return u"http://127.0.0.1:" + RStringUtils::Int64ToString(Settings().redirectPort) + u"/";
}

std::u16string Authorize() {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  return Settings().authorize;
}

std::u16string Token() {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  return Settings().token;
}

bool CodeEntryFirst() {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  // Under Wine the answer is true whatever SetCodeEntryFirst was given.
  return Settings().codeEntryFirst || RDevice::IsRunningUnderWine();
}

// A JSON answer's value as the services' texts are read: its JSON text
// without double quotes and apostrophes.
std::u16string CleanValue(const web::json::value& value) {
  // Serializing works for any JSON type, so a number or a boolean also comes out as text and no
  // type check is needed. A string arrives in double quotes, which the removal below strips.
  std::u16string text = CloudHttp::FromLib(value.serialize());
  RStringUtils::RemoveChars(text, u"\"'");
  return text;
}

// Integers keep all their 64 bits, which a double could not hold exactly above 2^53. A value that
// is not a number makes as_number throw, so callers need a try block, as StorageTask has.
uint64_t ToUInt64(const web::json::value& value) {
  if (value.is_double()) return static_cast<uint64_t>(value.as_double());
  const web::json::number& number = value.as_number();
  return number.is_uint64() ? number.to_uint64() : static_cast<uint64_t>(number.to_int64());
}

}  // namespace

// ---- The request frame ----

namespace RDropBoxRpc {

std::u16string Clean(const web::json::value& value) { return CleanValue(value); }

std::u16string CleanId(const web::json::value& value) {
  std::u16string id = CleanValue(value);
  // "id:abc" becomes "abc"; an id without the prefix, or shorter than it, passes unchanged.
  if (id.compare(0, 3, u"id:") == 0) id.erase(0, 3);
  return id;
}

// Posts one call to the API base joined with the relative path. A null body sends neither content
// nor a content type, for calls without arguments. True does not promise that the service accepted
// the call: an error answer can come back this way too, so callers look at the status or at the
// fields they need.
bool Send(RDropBoxAPI& client, const char* path, const web::json::value* body,
          web::http::http_response& response, uint16_t& status) {
  web::http::http_request request(web::http::methods::POST);
  request.set_request_uri(path);
  if (body) {
    // The length header must count the bytes of the serialized text, not its characters, so both
    // it and the body are taken from this one string.
    const std::string text = body->serialize();
    request.set_body(std::vector<unsigned char>(text.begin(), text.end()));
    request.headers()["Content-Length"] = RStringUtils::Int64ToStringA(
        static_cast<int64_t>(text.size()));
    // A body given as bytes is labelled as plain binary by default, so the JSON type has to be
    // named.
    request.headers()["Content-Type"] = "application/json";
  }
  // The base is read anew for each request, so a change through SetEndpoints also reaches clients
  // that already exist.
  const web::uri base(CloudHttp::ToLib(RDropBoxAPI::GetApiBase()));
  return client.SendRequest(base, request, response, status, kRetryLimit);
}

}  // namespace RDropBoxRpc

// Builds one line for the user from the reason phrase and the service's own summary: "Conflict"
// with an error_summary of "path/not_found" gives "Conflict. path/not_found". It waits for the
// body and uses it up, so the caller cannot extract the body again afterwards.
std::u16string RDropBoxAPI::ParseErrorSummary(web::http::http_response& response) {
  std::u16string text = CloudHttp::FromLib(response.reason_phrase());
  std::string body;
  try {
    // The argument true accepts the body whatever content type the answer declares.
    body = response.extract_utf8string(true).get();
  } catch (const std::exception&) {
    return text;
  }
  try {
    const web::json::value json = web::json::value::parse(body);
    if (json.is_object() && json.has_field("error_summary")) {
      text += u". " + CleanValue(json.at("error_summary"));
    }
  } catch (const std::exception&) {
    // A body that does not parse as JSON is shown as it came, since it may be a plain text
    // message.
    text += u". " + RStringUtils::ToUTF16(body);
  }
  return text;
}

// Escapes text for use inside a JSON string with no unit above 127 left in it. The enclosing
// quotes are not added. Each continue in the switch goes on to the next character, so only units
// without a short escape reach the test below.
std::u16string RDropBoxAPI::EscapeApiArg(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case 8: out += u"\\b"; continue;
      case 9: out += u"\\t"; continue;
      case 10: out += u"\\n"; continue;
      case 12: out += u"\\f"; continue;
      case 13: out += u"\\r"; continue;
      case u'"': out += u"\\\""; continue;
      case u'\\': out += u"\\\\"; continue;
      default: break;
    }
    if (c < 32 || c >= 128) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "u%04x", static_cast<unsigned>(c));
      out += u'\\';
      out += RStringUtils::ToUTF16(hex);
    } else {
      out += c;
    }
  }
  return out;
}

// ---- Identity and endpoints ----

RDropBoxAPI::RDropBoxAPI()
    : RCloudDriveBaseAPI(u"DropBox", u"t5cyb8ru3ldkx0v", u"qz7kw2hxa9pemtr", Authorize(), Token(),
                         RedirectUri(), u"-", CodeEntryFirst()) {}

RDropBoxAPI::~RDropBoxAPI() = default;

// An empty argument keeps the present value, so one address can be changed alone. The authorize
// and token addresses are handed over in the constructor and must be set before a client is made.
void RDropBoxAPI::SetEndpoints(const std::u16string& apiBase, const std::u16string& contentBase,
                               const std::u16string& authorize, const std::u16string& token) {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  if (!apiBase.empty()) Settings().api = apiBase;
  if (!contentBase.empty()) Settings().content = contentBase;
  if (!authorize.empty()) Settings().authorize = authorize;
  if (!token.empty()) Settings().token = token;
}

void RDropBoxAPI::SetRedirectPort(uint16_t port) {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  // Port 0 brings back the default 8889.
  Settings().redirectPort = port == 0 ? 8889 : port;
}

void RDropBoxAPI::SetCodeEntryFirst(bool on) {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  Settings().codeEntryFirst = on;
}

std::u16string RDropBoxAPI::GetApiBase() {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  return Settings().api;
}

std::u16string RDropBoxAPI::GetContentBase() {
  std::lock_guard<std::mutex> lock(Settings().mtx);
  return Settings().content;
}

// ---- The asynchronous pattern ----

bool RDropBoxAPI::CheckAndClaim(const std::u16string& path, int32_t claim, int32_t failureId,
                                RInput* receiver, bool isDelete) {
  // Every refusal in this method posts failureId itself, so callers just return on false and must
  // not report again.
  if (!IsEnumerated() || !IsEnumerationComplete()) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                      Translated(u"Cloud files have not been mapped."));
    return false;
  }
  // From here the path is claimed, with 5 for a copy, 4 for a move, 6 for a rename and 7 for a
  // delete. On true the claim is still held when the worker starts.
  if (!ChangeFileState(path, claim, 1)) {
    RReceiverHooks::PostMessageStrStr(receiver, failureId, path,
                                      Translated(u"The file is busy."));
    return false;
  }
  if (!isDelete) return true;
  const std::u16string mirror = GetLocalAppFolder();
  // Only a folder can have transfers pending below it, so a plain file, or a client without a
  // mirror folder, needs no further check.
  if (mirror.empty() || !RFile::IsFolder(mirror + u"/" + path)) return true;
  // Both folders are searched under the same relative path as the mirror. Uploads come first, so
  // their message is the one posted when both kinds are pending.
  const std::pair<std::u16string, const char16_t*> pending[] = {
      {GetUploadingFolder(), u"Delete failed. The folder contains files that are being uploaded."},
      {GetDownloadingFolder(),
       u"Delete failed. The folder contains files that are being downloaded."}};
  for (const auto& [folder, text] : pending) {
    std::vector<std::u16string> files;
    RFile::ListFolder(folder + u"/" + path, files, true, false, true);
    if (!files.empty()) {
      RReceiverHooks::PostMessageStrStr(receiver, failureId, path, Translated(text));
      // Puts back state 1, the state the claim started from; otherwise the refused folder would
      // stay claimed with no worker to release it.
      SetFileState(path, 1);
      return false;
    }
  }
  return true;
}

// The source is claimed on the calling thread, before the worker starts, so a second request for
// the same path is refused at once. The record is copied into the lambda because the references
// may be gone when the worker runs. The lambda holds a bare this and receiver, so both must
// outlive the work.
void RDropBoxAPI::CopyAsync(const std::u16string& source, const std::u16string& target,
                            int32_t successId, int32_t failureId, RInput* receiver) {
  if (!CheckAndClaim(source, 5, failureId, receiver, false)) return;
  TransferRecord record{source, target, successId, failureId, receiver};
  StartWorker([this, record]() { CopyTask(record); });
}

void RDropBoxAPI::MoveAsync(const std::u16string& source, const std::u16string& target,
                            int32_t successId, int32_t failureId, RInput* receiver) {
  if (!CheckAndClaim(source, 4, failureId, receiver, false)) return;
  TransferRecord record{source, target, successId, failureId, receiver};
  StartWorker([this, record]() { MoveTask(record); });
}

void RDropBoxAPI::RenameAsync(const std::u16string& path, const std::u16string& newPath,
                              int32_t successId, int32_t failureId, RInput* receiver) {
  if (!CheckAndClaim(path, 6, failureId, receiver, false)) return;
  TransferRecord record{path, newPath, successId, failureId, receiver};
  StartWorker([this, record]() { RenameTask(record); });
}

void RDropBoxAPI::DeleteAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                              RInput* receiver) {
  // The last argument turns on the search for pending transfers, which only a delete needs. The
  // record's target stays empty.
  if (!CheckAndClaim(path, 7, failureId, receiver, true)) return;
  TransferRecord record{path, {}, successId, failureId, receiver};
  StartWorker([this, record]() { DeleteTask(record); });
}

// Nothing is claimed or checked here, so a folder can be requested even before the listing is
// complete.
void RDropBoxAPI::CreateFolderAsync(const std::u16string& path, int32_t successId,
                                    int32_t failureId, RInput* receiver) {
  TransferRecord record{path, {}, successId, failureId, receiver};
  StartWorker([this, record]() { CreateFolderTask(record); });
}

// Account and storage queries concern no path, so they need neither a claim nor a finished
// listing.
void RDropBoxAPI::QueryAccountAsync(int32_t successId, int32_t failureId, RInput* receiver) {
  QueryRecord record{successId, failureId, receiver};
  StartWorker([this, record]() { AccountTask(record); });
}

void RDropBoxAPI::QueryStorageAsync(int32_t successId, int32_t failureId, RInput* receiver) {
  QueryRecord record{successId, failureId, receiver};
  StartWorker([this, record]() { StorageTask(record); });
}

// For "a/b.txt" this removes the side files "a/b.txt.uploadresume", "a/b.txt.uploadoffset" and so
// on from the uploading folder, and the copy itself unless keepCopy is set. The results of the
// deletions are ignored, so files that do not exist are no obstacle.
void RDropBoxAPI::ClearPendingUpload(const std::u16string& path, bool keepCopy) {
  const std::u16string copy = GetUploadingFolder() + u"/" + path;
  if (!keepCopy) RFile::DeleteFile(copy);
  for (const char16_t* suffix :
       {u".uploadresume", u".uploadoffset", u".uploadnew", u".notedmodtime"}) {
    RFile::DeleteFile(copy + suffix);
  }
}

void RDropBoxAPI::DiscardPendingUpload(const std::u16string& path) {
  ClearPendingUpload(path, false);
}

// ---- Account and storage ----

void RDropBoxAPI::AccountTask(const QueryRecord& record) {
  web::http::http_response response;
  uint16_t status = 0;
  if (!RDropBoxRpc::Send(*this, "users/get_current_account", nullptr, response, status)) {
    RReceiverHooks::PostMessageStr(
        record.receiver, record.failureId,
        Translated(u"Request failed for getting user storage availability."));
    return;
  }
  std::u16string text;
  // Starts as a failure and changes only once the address is in hand, so the single post at the
  // end serves every outcome after the request.
  int32_t id = record.failureId;
  try {
    // The status is not looked at: an error answer lacks the field.
    const web::json::value json = response.extract_json(true).get();
    if (json.is_object() && json.has_field("email")) {
      text = CleanValue(json.at("email"));
      id = record.successId;
    } else {
      text = Translated(
          u"Request failed for getting user storage availability. Field \"email\" missing in "
          u"the json response.");
    }
  } catch (const std::exception&) {
    text = Translated(
        u"Request faild for getting user storage availability. Json extaction from the "
        u"response failed.");
  }
  RReceiverHooks::PostMessageStr(record.receiver, id, text);
}

void RDropBoxAPI::StorageTask(const QueryRecord& record) {
  web::http::http_response response;
  uint16_t status = 0;
  if (!RDropBoxRpc::Send(*this, "users/get_space_usage", nullptr, response, status)) {
    RReceiverHooks::PostMessageStr(
        record.receiver, record.failureId,
        Translated(u"Request failed for getting user storage availability."));
    return;
  }
  // Stays empty only when both numbers were read; any text in it decides for the failure message.
  std::u16string failure;
  uint64_t used = 0;
  uint64_t allocated = 0;
  try {
    const web::json::value json = response.extract_json(true).get();
    // The fields are tested from the outside in, because at() throws on a missing one and the user
    // would get the less exact message below.
    if (!json.is_object() || !json.has_field("used") || !json.has_field("allocation")) {
      failure = Translated(
          u"Request failed for getting user storage availability. Fields \"used\" and/or "
          u"\"allocation\" missing in the json response.");
    } else if (!json.at("allocation").is_object() ||
               !json.at("allocation").has_field("allocated")) {
      failure = Translated(
          u"Request failed for getting user storage availability. Field \"allocated\" missing "
          u"in the json response.");
    } else {
      used = ToUInt64(json.at("used"));
      // For {"used":300,"allocation":{"allocated":1000}} the receiver gets the pair 300 and 1000.
      // If this conversion throws, the catch sets failure, so a half-read pair is not posted.
      allocated = ToUInt64(json.at("allocation").at("allocated"));
    }
  } catch (const std::exception&) {
    failure = Translated(
        u"Request faild for getting user storage availability. Json extaction from the "
        u"response failed.");
  }
  if (!failure.empty()) {
    RReceiverHooks::PostMessageStr(record.receiver, record.failureId, failure);
    return;
  }
  RReceiverHooks::PostMessageInt64Pair(record.receiver, record.successId,
                                       static_cast<int64_t>(used),
                                       static_cast<int64_t>(allocated));
}
