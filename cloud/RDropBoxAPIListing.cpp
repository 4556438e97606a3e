// The Dropbox client's application folder, listing and change polling.
#include <map>

#include "cloud/RDropBoxAPI.h"
#include "cloud/RDropBoxRpc.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformNet.h"

namespace {

// The root of all cloud paths of the client. MapAppFolder, CreateFolder, SendTransfer and
// FinishUploadSession spell it out as UTF-16 text of their own, so a change here has to be made
// there as well.
constexpr char kAppFolder[] = "/Tarlen";

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

web::json::value PathBody(const std::string& path) {
  web::json::value body = web::json::value::object();
  body["path"] = web::json::value::string(path);
  return body;
}

// The state files are rewritten only when their text changes, so that a
// pass over an unchanged drive writes nothing.
bool WriteIfChanged(const std::u16string& path, const std::u16string& text) {
  // The existence test makes sure that a missing file is created even when the text to write is
  // empty.
  if (RFile::FileExists(path) && RFile::ReadTextFileString(path) == text) return true;
  return RFile::WriteTextFile(path, text);
}

// The text after the last dot: "a.tar.gz" gives "gz", and both "README" and "x." give an empty
// extension.
std::u16string ExtensionOf(const std::u16string& name) {
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

}  // namespace

// Without a service folder the result is empty, since adding the name to an empty folder would
// point to the root of the file system.
std::u16string RDropBoxAPI::GetRevisionFile() const {
  const std::u16string service = GetServiceFolder();
  return service.empty() ? std::u16string() : service + u"/Revision.txt";
}

// Asks the service for the current account, which succeeds only with a working login. It sends one
// request through a client of its own instead of RDropBoxRpc::Send, so there is no second attempt
// here. errorText is written before the status is judged: callers must go by the return value, not
// by whether the text is empty.
bool RDropBoxAPI::TestService(std::u16string& errorText) {
  if (!IsAlive(this)) return false;
  try {
    web::http::client::http_client_config config;
    {
      // The lock covers just the copying of the configuration, so a slow answer does not keep
      // other threads from the mutex.
      RMutexLock lock(mtxCloud);
      config = pHttp->config;
    }
    const web::uri base(CloudHttp::ToLib(GetApiBase()));
    if (!Platform::MayConnectTo(base.host())) {
      // The cast selects the overload for plain text; a bare nullptr would fit the one for
      // exceptions as well.
      errorText = ExceptionText(static_cast<const char*>(nullptr));
      return false;
    }
    web::http::client::http_client client(base, config);
    web::http::http_request request(web::http::methods::POST);
    request.set_request_uri("users/get_current_account");
    web::http::http_response response = client.request(request).get();
    errorText = ParseErrorSummary(response);
    return response.status_code() >= 200 && response.status_code() <= 299;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return false;
  }
}

// Brings the client into a usable state: stored times and folder id, the folder on the drive, the
// folder in the mirror, then the first listing. Each step needs the ones before it, as the listing
// starts from the folder id and creates subfolders in the mirror.
bool RDropBoxAPI::SetUpAppFolder(std::u16string& errorText) {
  if (!IsAlive(this)) return false;
  LoadModifiedTimes();
  // The id known from the last run is loaded first, so that the answer can be compared with it and
  // the file is written only for a different id.
  SetAppFolderId(RFile::ReadTextFileString(GetAppFolderIdFile()));
  web::json::value metadata = PathBody(kAppFolder);
  metadata["include_deleted"] = web::json::value::boolean(false);
  web::http::http_response response;
  uint16_t status = 0;
  if (!RDropBoxRpc::Send(*this, "files/get_metadata", &metadata, response, status)) {
    errorText = Translated(u"Request failed when setting up the app folder.");
    return false;
  }
  if (status >= 200 && status <= 299) {
    std::u16string id;
    try {
      const web::json::value json = response.extract_json(true).get();
      if (json.is_object() && json.has_field("id")) id = RDropBoxRpc::CleanId(json.at("id"));
    } catch (const std::exception&) {
      errorText = Translated(u"Failed to extract the id from the response.");
      return false;
    }
    // An answer without an id is tolerated here and the stored id stays in use. The branch that
    // creates the folder has no such id to fall back on and fails instead.
    if (!id.empty() && id != GetAppFolderId()) {
      SetAppFolderId(id);
      if (!RFile::WriteTextFile(GetAppFolderIdFile(), id)) {
        errorText = Translated(u"Failed to write the cloud root folder id to file.");
        return false;
      }
    }
  } else {
    // Any status outside 200 to 299 leads here, not just a missing folder. If the cause was
    // something else, the create call is refused too and its error is the one reported.
    web::json::value create = PathBody(kAppFolder);
    create["autorename"] = web::json::value::boolean(false);
    web::http::http_response created;
    if (!RDropBoxRpc::Send(*this, "files/create_folder_v2", &create, created, status)) {
      errorText = Translated(u"Request failed when setting up the app folder.");
      return false;
    }
    if (status < 200 || status > 299) {
      errorText = ParseErrorSummary(created);
      return false;
    }
    std::u16string id;
    try {
      const web::json::value json = created.extract_json(true).get();
      if (json.is_object() && json.has_field("metadata") && json.at("metadata").is_object() &&
          json.at("metadata").has_field("id")) {
        id = RDropBoxRpc::CleanId(json.at("metadata").at("id"));
      }
    } catch (const std::exception&) {
    }
    // Broken JSON and a missing field both leave the id empty, so this one test covers the
    // exception swallowed above.
    if (id.empty()) {
      errorText = Translated(u"Failed to retreive a folder id from the response json.");
      return false;
    }
    if (!RFile::WriteTextFile(GetAppFolderIdFile(), id)) {
      errorText = Translated(u"Failed to write the cloud root folder id to file.");
      return false;
    }
    SetAppFolderId(id);
  }
  const std::u16string mirror = GetLocalAppFolder();
  if (mirror.empty() || (!RFile::IsFolder(mirror) && !RFile::CreateFolderTree(mirror))) {
    errorText = Translated(u"Failed to create the app folder inside the cloud service folder.");
    return false;
  }
  // The result of the first listing is not passed on: the set-up counts as done even when the
  // listing fails, and errorText may hold the listing's text beside a true result.
  if (!IsEnumerated()) CompareCloudAndLocalTimes(errorText);
  return true;
}

// Lists one folder page by page, enters what it finds in the maps and calls itself for each
// subfolder when recursive. Paths are relative to the application folder. keep, when given,
// collects the paths seen, for PruneMaps. False means the listing is incomplete; after a requested
// stop errorText is left as it was.
bool RDropBoxAPI::MapAppFolder(const std::u16string& folder, const std::u16string& folderId,
                               bool recursive, bool setStates, std::u16string& errorText,
                               std::set<std::u16string>* keep) {
  try {
    std::u16string listPath = u"/Tarlen";
    // For the folder "a" with the id "X" this gives "id:X", and "/Tarlen/a" when the id is empty.
    // An empty folder means the root, whatever id was passed.
    if (!folder.empty()) listPath = folderId.empty() ? u"/Tarlen/" + folder : u"id:" + folderId;
    web::json::value body = PathBody(CloudHttp::ToLib(listPath));
    // Subfolders are listed by requests of their own.
    body["recursive"] = web::json::value::boolean(false);
    body["include_deleted"] = web::json::value::boolean(false);
    web::http::http_response response;
    uint16_t status = 0;
    if (IsListingStopped()) return false;
    if (!RDropBoxRpc::Send(*this, "files/list_folder", &body, response, status)) {
      errorText = Translated(u"Request failed when mapping app folder.");
      return false;
    }
    const std::u16string mirror = GetLocalAppFolder();
    int32_t files = 0;
    int32_t subfolders = 0;
    // Per path, the latest server_modified of this call and its id.
    std::map<std::u16string, std::pair<std::u16string, std::u16string>> seen;
    // One round per page. The first answer comes from list_folder and the later ones from
    // list_folder/continue, and the status test at the top serves both.
    for (;;) {
      if (status < 200 || status > 299) {
        errorText = ParseErrorSummary(response);
        return false;
      }
      const web::json::value json = response.extract_json(true).get();
      if (json.is_object() && json.has_field("entries") && json.at("entries").is_array()) {
        for (const web::json::value& entry : json.at("entries").as_array()) {
          // An incomplete entry is passed over, so one odd item does not end the whole listing.
          if (!entry.is_object() || !entry.has_field("name") || !entry.has_field("id") ||
              !entry.has_field(".tag")) {
            continue;
          }
          // The name as listed (quotes and apostrophes are part of names).
          const web::json::value& nameValue = entry.at("name");
          if (!nameValue.is_string()) continue;
          const std::u16string name = CloudHttp::FromLib(nameValue.as_string());
          if (!name.empty() && name.back() == u'.') continue;
          if (!IsUsableCloudName(name)) {
            NoteSkippedName();
            continue;
          }
          const std::u16string path = folder.empty() ? name : folder + u"/" + name;
          const std::u16string id = RDropBoxRpc::CleanId(entry.at("id"));
          const std::u16string local = mirror + u"/" + path;
          if (RDropBoxRpc::Clean(entry.at(".tag")) == u"folder") {
            ++subfolders;
            if (keep) keep->insert(path);
            SetFileId(path, id);
            SetIsFolder(path, true);
            if (setStates) SetFileState(path, 1);
            if (!RFile::IsFolder(local)) RFile::CreateFolderTree(local);
            // A failure below ends the listing of the parents too. Otherwise keep would lack the
            // paths of that subfolder while the pass still looked complete.
            if (recursive && !MapAppFolder(path, id, recursive, setStates, errorText, keep)) {
              return false;
            }
            continue;
          }
          // Files of other types stay out of the maps, the count and keep.
          if (!IsSyncedExtension(ExtensionOf(name))) continue;
          const std::u16string modified =
              entry.has_field("server_modified") ? RDropBoxRpc::Clean(entry.at("server_modified"))
                                                 : std::u16string();
          auto earlier = seen.find(path);
          // The service writes its times as text of fixed width from year to second, so comparing
          // the strings compares the times. On a tie the entry listed last wins.
          if (earlier != seen.end() && earlier->second.first > modified) {
            // The later copy of a listed twice path stays.
            continue;
          }
          seen[path] = {modified, id};
          // Inserting into a std::map leaves its iterators valid, so earlier still tells whether
          // the path was new before the assignment above. A path listed twice is counted once.
          if (earlier == seen.end()) ++files;
          if (keep) keep->insert(path);
          SetFileId(path, id);
          SetIsFolder(path, false);
          const bool exists = RFile::FileExists(local);
          if (setStates) {
            // State 8 must survive a listing, so it is looked for in the previous and in the
            // current state. Other files get 1 when the mirror holds a copy and 0 when it does
            // not.
            const bool editing = GetPreviousFileState(path) == 8 || GetFileState(path) == 8;
            SetFileState(path, editing ? 8 : (exists ? 1 : 0));
          }
          SetCloudTime(path, modified);
          // The cloud time is refreshed on each listing, but a known local time stays. Replacing
          // it would hide the difference that shows which side is newer.
          if (!HasLocalTime(path) && exists) {
            SetLocalTime(path, FormatLocalFileTime(RFile::GetModifiedTime(local)));
          }
        }
      }
      // A missing or wrongly typed "has_more" or "cursor" counts as the last page, so the loop
      // cannot run on without a cursor.
      if (!json.is_object() || !json.has_field("has_more") || !json.has_field("cursor") ||
          !json.at("has_more").is_boolean() || !json.at("has_more").as_bool()) {
        break;
      }
      const std::u16string cursor = RDropBoxRpc::Clean(json.at("cursor"));
      if (cursor.empty()) break;
      web::json::value next = web::json::value::object();
      next["cursor"] = web::json::value::string(CloudHttp::ToLib(cursor));
      response = web::http::http_response();
      if (IsListingStopped()) return false;
      if (!RDropBoxRpc::Send(*this, "files/list_folder/continue", &next, response, status)) {
        errorText = Translated(u"Request failed when mapping app folder.");
        return false;
      }
    }
    // Reached only after the last page, so a broken listing leaves the counts alone. They cover
    // direct children; each subfolder sets its own in the nested call.
    SetFolderCounts(folder, files, subfolders);
    return true;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return false;
  }
}

// Fetches the cursor that marks the drive's present state. With store set, a failure writes an
// empty cursor over the old one, and HasCloudChanges takes an empty cursor for a change, so the
// next poll lists again.
std::u16string RDropBoxAPI::GetLatestCursor(std::u16string& errorText, bool store) {
  std::u16string cursor;
  try {
    web::json::value body = PathBody(kAppFolder);
    web::http::http_response response;
    uint16_t status = 0;
    if (!RDropBoxRpc::Send(*this, "files/list_folder/get_latest_cursor", &body, response,
                           status)) {
      errorText = Translated(u"Request failed when polling for changes.");
    } else if (status == 200) {
      const web::json::value json = response.extract_json(true).get();
      if (json.is_object() && json.has_field("cursor")) {
        cursor = RDropBoxRpc::Clean(json.at("cursor"));
      } else {
        errorText = Translated(u"Response missing \"cursor\" field.");
      }
    } else {
      errorText = ParseErrorSummary(response);
    }
  } catch (const std::exception&) {
    cursor.clear();
    errorText = Translated(u"Revision request failed.");
  }
  if (store) WriteIfChanged(GetRevisionFile(), cursor);
  return cursor;
}

// Answers true in doubt, because a needless listing costs less than a missed change. No stored
// cursor counts as a change, and so does an unfinished listing while there is a connection. A
// failed cursor request returns an empty text, which differs from the stored one.
bool RDropBoxAPI::HasCloudChanges(std::u16string& errorText) {
  const std::u16string stored = RFile::ReadTextFileString(GetRevisionFile());
  if (stored.empty()) return true;
  if (!IsEnumerationComplete() && RDevice::HasInternetConnection()) return true;
  return GetLatestCursor(errorText, false) != stored;
}

// One guarded listing pass. After BeginListingPass has agreed, each way out calls EndListingPass
// as long as the object is alive; without that the pass would never be marked as over. With
// onlyWhenChanged an unchanged drive returns true with no pass at all.
bool RDropBoxAPI::MapAndPollChanges(const std::u16string& folder, bool recursive, bool setStates,
                                    std::u16string& errorText, bool onlyWhenChanged) {
  if (!IsAlive(this)) return false;
  if (onlyWhenChanged && IsEnumerated() && !HasCloudChanges(errorText)) return true;
  // Asked again because the change check above may have waited long for the network.
  if (!IsAlive(this)) return false;
  if (!BeginListingPass()) return false;
  try {
    // The cursor is taken before the listing. A change made while the listing runs is then newer
    // than the cursor and shows up at the next poll; a cursor taken afterwards would already
    // include it.
    GetLatestCursor(errorText, true);
    bool ok = false;
    std::set<std::u16string> keep;
    if (IsAlive(this)) {
      const std::u16string folderId = folder.empty() ? GetAppFolderId() : GetFileId(folder);
      ok = MapAppFolder(folder, folderId, recursive, setStates, errorText, &keep);
    }
    if (!ok) {
      if (IsAlive(this)) EndListingPass(false);
      return false;
    }
    // Pruning needs the complete set of paths. After a broken pass keep would lack items that
    // still exist, so this line is reached only when ok is true.
    PruneMaps(keep);
    if (!IsAlive(this)) return true;
    EndListingPass(true);
    WriteIfChanged(GetHasChangesFile(), u"false");
    return true;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    if (IsAlive(this)) EndListingPass(false);
    return false;
  }
}

// Rebuilds the maps with a full recursive listing that also sets the states. It refuses while
// another pass is running, and returns true without any work when the maps exist and the drive has
// not changed.
bool RDropBoxAPI::CompareCloudAndLocalTimes(std::u16string& errorText) {
  if (IsEnumerating()) return false;
  if (IsEnumerated() && !HasCloudChanges(errorText)) return true;
  // MapAndPollChanges tests the enumerating flag again under the lock
  // before it lists; a pass that starts in between makes it refuse.
  ClearMappingComplete();
  // The order matters: the stored times are loaded into the emptied maps, so that MapAppFolder
  // finds known local times and does not replace them with file times.
  ResetPathMaps();
  LoadModifiedTimes();
  return MapAndPollChanges(u"", true, true, errorText, false);
}
