// The Google Drive client's frame: construction, error texts, ids, the app
// folder, the service test, the two mapping entry points and the
// asynchronous wrappers.
#include "cloud/RGoogleDriveAPI.h"

#include <mutex>

#include "cloud/GoogleDriveHttp.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"

namespace http = web::http;
using namespace GoogleDriveHttp;

namespace {

// Guards the four process-wide values below. Setters replace them under this lock and readers
// return copies, so no reference to them outlives it. Their use differs in time: the auth, token
// and redirect addresses are read once, when a client is constructed, while the API base is read
// again for each request. A later change therefore moves the requests of existing clients, but
// their sign-in addresses are not passed on from here.
std::mutex g_endpointMutex;
std::u16string g_apiBase = u"https://www.googleapis.com/";
std::u16string g_authEndpoint = u"https://accounts.google.com/o/oauth2/v2/auth";
std::u16string g_tokenEndpoint = u"https://oauth2.googleapis.com/token";
uint16_t g_redirectPort = 8080;

std::u16string AuthEndpoint() {
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  return g_authEndpoint;
}
std::u16string TokenEndpoint() {
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  return g_tokenEndpoint;
}
// No path, not even "/": the service compares the address as registered.
std::u16string RedirectUri() {
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  return u"http://localhost:" + RStringUtils::Int64ToString(g_redirectPort);
}

}  // namespace

// An empty argument leaves that endpoint as it is, so one can be replaced alone. To take effect
// for sign-in, the call must come before the client is constructed.
void RGoogleDriveAPI::SetEndpoints(const std::u16string& apiBase,
                                   const std::u16string& authEndpoint,
                                   const std::u16string& tokenEndpoint) {
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  if (!apiBase.empty()) {
    g_apiBase = apiBase;
    // Request paths here start without a slash, as in "drive/v3/files", so the stored base has to
    // end with one: "host/api" is kept as "host/api/", and "host/api/" stays unchanged.
    if (g_apiBase.back() != u'/') g_apiBase += u'/';
  }
  if (!authEndpoint.empty()) g_authEndpoint = authEndpoint;
  if (!tokenEndpoint.empty()) g_tokenEndpoint = tokenEndpoint;
}

void RGoogleDriveAPI::SetRedirectPort(uint16_t port) {
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  // Port 0 restores the default 8080, so the redirect address never carries a zero port.
  g_redirectPort = port == 0 ? 8080 : port;
}

std::u16string RGoogleDriveAPI::GetApiBase() {
  std::lock_guard<std::mutex> lock(g_endpointMutex);
  return g_apiBase;
}

// The base class receives copies of the endpoints as they stand now. The scope is not among its
// arguments, so the settings are read into a local, completed and set again; without the second
// call the scope would stay in the local copy.
RGoogleDriveAPI::RGoogleDriveAPI()
    : RCloudDriveBaseAPI(u"GoogleDrive",
                         u"304726958140-x8ge2mq7tlwz4hb6ncyr1vjaf0sdu9pk.apps.googleusercontent.com",
                         u"KqTbWxeLRfoYdNaJcuMzHpiA", AuthEndpoint(), TokenEndpoint(),
                         RedirectUri(), u"urn:ietf:wg:oauth:2.0:oob",
                         RDevice::IsRunningUnderWine()) {
  ROAuth2Settings settings = GetOAuth2Settings();
  settings.scope = u"https://www.googleapis.com/auth/drive";
  SetOAuth2Settings(settings);
  DisableRedirects();
}

RGoogleDriveAPI::~RGoogleDriveAPI() = default;

// Quotes are removed wherever they stand, not just at the ends: "Bob's map" in double quotes
// becomes Bobs map.
std::u16string RGoogleDriveAPI::CleanValue(const std::u16string& text) {
  std::u16string clean = text;
  RStringUtils::RemoveChars(clean, u"'\"");
  return clean;
}

// Reading the text consumes the response body, so a caller uses either this or Json on a response,
// not both. If the body can't be read, the reason phrase alone is returned.
std::u16string RGoogleDriveAPI::ParseErrorJson(http::http_response& response) {
  const std::u16string reason = CloudHttp::FromLib(response.reason_phrase());
  std::string body;
  try {
    // The argument true makes the library ignore Content-Type, so an error page that is not
    // declared as text is read too.
    body = response.extract_utf8string(true).get();
  } catch (const std::exception&) {
    return reason;
  }
  return ParseErrorText(reason, body);
}

// Only the first entry of error.errors is used. With the reason "Forbidden", a first message
// "Limit reached" gives "Forbidden. Limit reached"; valid JSON without such an entry leaves
// "Forbidden".
std::u16string RGoogleDriveAPI::ParseErrorText(const std::u16string& reason,
                                               const std::string& body) {
  std::u16string text = reason;
  try {
    const web::json::value json = web::json::value::parse(body);
    if (Has(json, "error") && Has(json.at("error"), "errors")) {
      const web::json::value& errors = json.at("error").at("errors");
      if (errors.is_array() && errors.size() > 0 && Has(errors.at(0), "message")) {
        text += u". " + Field(errors.at(0), "message");
      }
    }
  } catch (const std::exception&) {
    // A body that is not JSON, such as a proxy's page, is appended whole, so its content still
    // reaches the error text.
    text += u". " + RStringUtils::ToUTF16(body);
  }
  return text;
}

// The return value and the status answer different questions: callers first test whether the
// request went through, then whether the status is the one they need. Variable parts of the path
// must be encoded beforehand, as SetUpAppFolder does with the stored id.
bool RGoogleDriveAPI::Get(const std::u16string& pathAndQuery, http::http_response& response,
                          uint16_t& status, std::u16string* failure) {
  http::http_request request = Request(http::methods::GET, RStringUtils::ToUTF8(pathAndQuery));
  return SendRequest(web::uri(CloudHttp::ToLib(GetApiBase())), request, response, status, 3,
                     failure);
}

bool RGoogleDriveAPI::Send(http::http_request& request, http::http_response& response,
                           uint16_t& status) {
  return SendRequest(web::uri(CloudHttp::ToLib(GetApiBase())), request, response, status, 3);
}

// For exchanges that bypass SendRequest, so the caller has to deal with a 401 itself, as
// TestService does. It throws when the host is refused, so calls belong inside a try block.
http::client::http_client RGoogleDriveAPI::MakeDirectClient() {
  http::client::http_client_config config;
  {
    // The lock covers only the copy. The changes below touch that copy, so the client's shared
    // configuration keeps its own timeout and chunk size.
    RMutexLock lock(mtxCloud);
    config = pHttp->config;
  }
  // A transfer is not cut by a total time; the library's timer restarts
  // with every chunk, so it ends only a stalled exchange.
  config.set_timeout(std::chrono::milliseconds(GetStallLimitMs()));
  // 256 * 1024 is 262,144 bytes. As the timer restarts with every chunk, the stall limit has to
  // cover one of these, not the whole transfer.
  config.set_chunksize(256 * 1024);
  TrustExtraCertificate(config);
  const web::uri base(CloudHttp::ToLib(GetApiBase()));
  if (!Platform::MayConnectTo(base.host())) throw std::runtime_error("Host refused.");
  return http::client::http_client(base, config);
}

std::u16string RGoogleDriveAPI::LocalPathOf(const std::u16string& path) const {
  return GetLocalAppFolder() + u"/" + path;
}

// A path without a slash, such as "a.txt", lies directly in the app folder. For "Maps/2024/a.txt"
// the parent "Maps/2024" must already be in the path map; if it isn't, the result is false and id
// stays untouched.
bool RGoogleDriveAPI::ParentIdOf(const std::u16string& path, std::u16string& id) const {
  const size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) {
    id = GetAppFolderId();
    return true;
  }
  const std::u16string parent = path.substr(0, slash);
  if (!HasPath(parent)) return false;
  id = GetFileId(parent);
  return true;
}

// An empty return means failure, and errorText is then set on each such path. On success errorText
// is left as it was.
std::u16string RGoogleDriveAPI::GenerateFileId(std::u16string& errorText) {
  try {
    http::http_response response;
    uint16_t status = 0;
    if (!Get(u"drive/v3/files/generateIds?count=1", response, status)) {
      errorText = u"Request failed.";
      return u"";
    }
    if (status < 200 || status > 299) {
      errorText = ParseErrorJson(response);
      return u"";
    }
    const web::json::value json = Json(response);
    if (!Has(json, "ids")) {
      errorText = u"No ids returned by drive/v3/files/generateIds";
      return u"";
    }
    // An empty "ids" array makes at(0) throw, which ends in the extraction error below rather than
    // the empty-id text.
    const std::u16string id = Text(json.at("ids").at(0));
    if (id.empty()) errorText = u"Got an empty id from drive/v3/files/generateIds";
    return id;
  } catch (const std::exception&) {
    errorText = u"Failed to extract ids from the response.";
    return u"";
  }
}

// Sets the app folder id as a side effect when a match is found. False covers a missing folder as
// well as a listing that failed or was stopped by a release request, since the error text is
// dropped.
bool RGoogleDriveAPI::FindAppFolder() {
  try {
    // The fields filter limits what the service returns, so nextPageToken has to be named in it;
    // without it the answer would give no way to reach the second page. No parent is named, so
    // folders at any depth are candidates.
    const std::u16string query =
        u"drive/v3/files?q=(trashed=false+and+mimeType='application/vnd.google-apps.folder')"
        u"&pageSize=1000&fields=nextPageToken,files(id,name)";
    bool found = false;
    // False ends the paging once the folder is found; a page without "files" returns true so the
    // following pages are still read.
    const auto page = [&](const web::json::value& json) {
      if (!Has(json, "files")) return true;
      const web::json::value& files = json.at("files");
      for (size_t i = 0; i < files.size(); ++i) {
        const web::json::value& file = files.at(i);
        if (!Has(file, "name")) continue;
        // Both names are lowered, so a folder whose name differs only in case counts as the app
        // folder. The first match wins.
        if (RStringUtils::ToLower(Field(file, "name")) == RStringUtils::ToLower(kAppFolderName)) {
          SetAppFolderId(Field(file, "id"));
          found = true;
          return false;
        }
      }
      return true;
    };
    // Every page: a second app folder would hide the user's maps.
    std::u16string ignored;
    ForEachPage(*this, query, page, [this]() { return !IsReleaseRequested(); }, ignored);
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

// Tries three ways in turn: the id stored on disk, a search by name, then creating the folder and
// searching again. The last two write the id to disk, so the next run can start with the first.
bool RGoogleDriveAPI::SetUpAppFolder(std::u16string& errorText) {
  if (!IsAlive(this)) return false;
  try {
    LoadModifiedTimes();
    const std::u16string idFile = GetAppFolderIdFile();
    std::u16string stored = RFile::ReadTextFileString(idFile);
    // A file holding only spaces or a line break then counts as having no stored id, and a
    // trailing break does not end up in the request path.
    RStringUtils::Trim(stored);
    if (!stored.empty()) {
      http::http_response response;
      uint16_t status = 0;
      // Without an answer it is unknown whether the folder still exists, so set-up stops here
      // instead of going on to the search and creation steps.
      if (!Get(u"drive/v3/files/" + RStringUtils::ToUTF16(Enc(stored)), response, status)) {
        errorText = u"Failed to enumerate cloud files and folders. Request failed.";
        return false;
      }
      // Must come before the mapping, which takes the root's id from GetAppFolderId. After a
      // status other than 200, say 404, control falls through to the search, which replaces this
      // id on a match.
      SetAppFolderId(stored);
      if (status == 200) {
        if (!IsEnumerated()) CompareCloudAndLocalTimes(errorText);
        return true;
      }
    }
    if (FindAppFolder()) {
      if (!IsEnumerated() && !CompareCloudAndLocalTimes(errorText)) {
        errorText = u"Failed to enumerate cloud files and folders.";
        return false;
      }
      RFile::CreateFolderTree(RFile::GetFolderPath(idFile));
      if (!RFile::WriteTextFileA(idFile, RStringUtils::ToUTF8(GetAppFolderId()))) {
        errorText = u"Failed write the app folder id to file.";
        return false;
      }
      if (!RFile::IsFolder(GetLocalAppFolder()) && !RFile::CreateFolderTree(GetLocalAppFolder())) {
        errorText = u"Failed to create the app folder inside the cloud service folder.";
        return false;
      }
      return true;
    }
    const std::u16string newId = GenerateFileId(errorText);
    if (newId.empty()) return false;
    // The body names no parent, so the service puts the folder in the drive's root. The search in
    // FindAppFolder has no parent condition and can find it there.
    web::json::value body = web::json::value::object();
    body["name"] = web::json::value::string(CloudHttp::ToLib(kAppFolderName));
    body["mimeType"] = web::json::value::string(CloudHttp::ToLib(kFolderMimeType));
    http::http_request request = Request(http::methods::POST, "drive/v3/files");
    SetJsonBody(request, body);
    http::http_response response;
    uint16_t status = 0;
    if (!Send(request, response, status)) {
      errorText = u"Failed to create the folder on the drive. Request failed.";
      return false;
    }
    if (status < 200 || status > 299) {
      errorText = ParseErrorJson(response);
      return false;
    }
    // The id is taken from a new search, not from the answer to the POST, so the same code sets it
    // for found and for created folders.
    if (!FindAppFolder()) {
      errorText = u"Failed to update the app folder id after creating it on the cloud successfully.";
      return false;
    }
    if (!RFile::IsFolder(GetLocalAppFolder()) && !RFile::CreateFolderTree(GetLocalAppFolder())) {
      errorText = u"Failed to create the app folder inside the cloud service folder.";
      return false;
    }
    if (!IsEnumerated()) CompareCloudAndLocalTimes(errorText);
    RFile::CreateFolderTree(RFile::GetFolderPath(idFile));
    if (!RFile::WriteTextFileA(idFile, RStringUtils::ToUTF8(GetAppFolderId()))) {
      errorText = u"Failed to write the app folder id to file.";
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return false;
  }
}

// Makes at most two attempts: a 401 leads to one token refresh and one repeat, so 401 then 200 is
// true, 401 twice is false, and 503 fails at once. errorText is filled after every answer, even
// "OK" for a 200, so it means an error only when the result is false.
bool RGoogleDriveAPI::TestService(std::u16string& errorText) {
  if (!IsAlive(this)) return false;
  try {
    auto once = [&](uint16_t& status) {
      // A new client for each attempt copies the configuration as it stands after RefreshToken;
      // one kept from the first attempt would hold the earlier copy.
      http::client::http_client client = MakeDirectClient();
      http::http_response response =
          client.request(Request(http::methods::GET, "drive/v3/about?fields=appInstalled")).get();
      status = response.status_code();
      errorText = ParseErrorJson(response);
    };
    uint16_t status = 0;
    once(status);
    if (status == 401) {
      if (!RefreshToken(errorText)) return false;
      once(status);
    }
    return status >= 200 && status <= 299;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return false;
  }
}

// True means that the listing finished, or that onlyWhenChanged was set and ReadChanges reported
// nothing to do. Once BeginListingPass has succeeded, the pass must be closed with EndListingPass,
// which is told whether the listing was complete.
bool RGoogleDriveAPI::MapAndPollChanges(const std::u16string& folder, bool recursive,
                                        bool setStates, std::u16string& errorText,
                                        bool onlyWhenChanged) {
  if (!IsAlive(this)) return false;
  // The short cut needs an earlier enumeration; before the first one there is nothing to compare
  // with, so the full listing runs.
  if (onlyWhenChanged && IsEnumerated() && !ReadChanges(errorText)) return true;
  if (!IsAlive(this)) return false;
  if (!BeginListingPass()) return false;
  try {
    std::u16string tokenError;
    // Taken before the listing, so a change made on the drive while it runs comes after the token
    // and can still be reported later. Its error is kept apart and does not stop the listing.
    GetStartPageToken(tokenError, true);
    bool listed = false;
    std::set<std::u16string> seen;
    if (IsAlive(this)) {
      // An empty folder stands for the app folder itself; another path is looked up in the map.
      const std::u16string id = folder.empty() ? GetAppFolderId() : GetFileId(folder);
      listed = ListFolderTree(folder, id, recursive, setStates, errorText, &seen);
    }
    if (listed) {
      // Only a finished listing may prune. Had it broken off after "a" of "a" and "b", seen would
      // lack "b" although it is still on the drive.
      PruneMaps(seen);
      EndListingPass(true);
      return true;
    }
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
  }
  // Reached after a failed listing, a release before it began, or an exception, so the pass is
  // closed in these cases too.
  EndListingPass(false);
  return false;
}

// Rebuilds the maps from the root, unless they exist and ReadChanges reports no change, which
// counts as success. It refuses while another enumeration is running, as it would empty the maps
// being filled.
bool RGoogleDriveAPI::CompareCloudAndLocalTimes(std::u16string& errorText) {
  if (!IsAlive(this) || IsEnumerating()) return false;
  if (IsEnumerated() && !ReadChanges(errorText)) return true;
  // Comes before the reset, so the mapping does not count as complete while the maps are empty.
  ClearMappingComplete();
  ResetPathMaps();
  LoadModifiedTimes();
  // onlyWhenChanged is false because the maps have just been emptied: a second question to
  // ReadChanges could skip the listing and leave them so.
  return MapAndPollChanges(u"", true, true, errorText, false);
}

// ---- Wrappers ----

namespace {

void Post2(RInput* receiver, int32_t id, const std::u16string& a, const std::u16string& b) {
  RReceiverHooks::PostMessageStrStr(receiver, id, a, b);
}

}  // namespace

// Claims the path on the calling thread, before a worker exists, so two quick calls can't both
// start. idleOnly accepts 1 as the present state, otherwise 1 or 0 will do. On false the failure
// message has already been posted, and the caller just returns.
bool RGoogleDriveAPI::ClaimPath(const std::u16string& path, int32_t state, int32_t failureId,
                                RInput* receiver, bool idleOnly) {
  if (!IsMapped()) {
    Post2(receiver, failureId, path, u"Cloud files have not been mapped.");
    return false;
  }
  if (idleOnly ? !ChangeFileState(path, state, 1) : !ChangeFileStateFromEither(path, state, 1, 0)) {
    Post2(receiver, failureId, path, u"The file is busy.");
    return false;
  }
  return true;
}

// Only the source is claimed, not the target. The worker captures copies of the strings, since the
// caller's references may be gone when it runs; the receiver is captured as a plain pointer.
void RGoogleDriveAPI::CopyAsync(const std::u16string& source, const std::u16string& target,
                                int32_t successId, int32_t failureId, RInput* receiver) {
  if (!ClaimPath(source, 5, failureId, receiver, true)) return;
  StartWorker([=, this]() { CopyTask(this, source, target, successId, failureId, receiver); });
}

// Claims with state 4 where a copy uses 5 and a rename 6. Each needs the path in state 1, so a
// move asked for during a copy of the same source is answered with "The file is busy."
void RGoogleDriveAPI::MoveAsync(const std::u16string& source, const std::u16string& target,
                                int32_t successId, int32_t failureId, RInput* receiver) {
  if (!ClaimPath(source, 4, failureId, receiver, true)) return;
  StartWorker([=, this]() { MoveTask(this, source, target, successId, failureId, receiver); });
}

void RGoogleDriveAPI::RenameAsync(const std::u16string& path, const std::u16string& newPath,
                                  int32_t successId, int32_t failureId, RInput* receiver) {
  if (!ClaimPath(path, 6, failureId, receiver, true)) return;
  StartWorker([=, this]() { RenameTask(this, path, newPath, successId, failureId, receiver); });
}

// Claims no path, so neither the mapping nor a busy state is tested before the worker starts.
// CreateFolder runs on the worker, and its result becomes one message: the path alone, or the path
// with the error text.
void RGoogleDriveAPI::CreateFolderAsync(const std::u16string& path, int32_t successId,
                                        int32_t failureId, RInput* receiver) {
  StartWorker([=, this]() {
    std::u16string errorText;
    if (CreateFolder(path, errorText)) {
      RReceiverHooks::PostMessageStr(receiver, successId, path);
    } else {
      Post2(receiver, failureId, path, u"Create folder failed: " + errorText);
    }
  });
}

// No path is involved here or in QueryStorageAsync, so both start their worker without a claim,
// even before the files are mapped.
void RGoogleDriveAPI::QueryAccountAsync(int32_t successId, int32_t failureId, RInput* receiver) {
  StartWorker([=, this]() { AccountTask(this, successId, failureId, receiver); });
}

void RGoogleDriveAPI::QueryStorageAsync(int32_t successId, int32_t failureId, RInput* receiver) {
  StartWorker([=, this]() { StorageTask(this, successId, failureId, receiver); });
}
