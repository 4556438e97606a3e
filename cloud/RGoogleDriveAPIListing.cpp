// The Google Drive client's read-only requests: one file's MD5 and time,
// the paged folder listing into the maps, and the change feed.
#include <map>
#include <vector>

#include "cloud/GoogleDriveHttp.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace http = web::http;
using namespace GoogleDriveHttp;

namespace {

// Drops the fraction of a second and whatever follows it, so "2024-05-01T10:20:30.123Z" becomes
// "2024-05-01T10:20:30". Text without a dot comes back whole. Times are compared as plain text in
// this client, so both sides of a comparison need this same shape.
std::u16string CutAtDot(const std::u16string& time) {
  const size_t dot = time.find(u'.');
  return dot == std::u16string::npos ? time : time.substr(0, dot);
}

}  // namespace

// One metadata field of one file; the texts are the drive's, shared by the
// MD5 and the time (so worded).
static bool ReadFileField(RGoogleDriveAPI& api, const std::u16string& path, const char* field,
                          std::u16string& value, std::u16string& errorText) {
  try {
    // The id lookup and the JSON reading both sit inside the try, so an exception from either
    // turns into errorText and false instead of reaching the caller.
    const std::u16string id = api.GetFileId(path);
    http::http_request request = Request(
        http::methods::GET, "drive/v3/files/" + Enc(id) + "?fields=" + std::string(field));
    http::http_response response;
    uint16_t status = 0;
    if (!api.SendRequest(web::uri(CloudHttp::ToLib(RGoogleDriveAPI::GetApiBase())), request,
                         response, status, 3)) {
      errorText = u"Get modified time failed : Request failed to reteive the file size.";
      return false;
    }
    if (status < 200 || status > 299) {
      errorText = u"Get modified time failed: metadata request failed: " +
                  RGoogleDriveAPI::ParseErrorJson(response);
      return false;
    }
    const web::json::value json = Json(response);
    // A good answer can still lack the field: the drive gives no md5Checksum for its own document
    // formats, for instance. That counts as a failure, and value stays untouched.
    if (!Has(json, field)) {
      errorText = u"Get modified time failed: Failed to get the size field from a metadata response.";
      return false;
    }
    value = Field(json, field);
    return true;
  } catch (const std::exception& error) {
    errorText = u"Get modified time failed: Exception when trying to reteive the file size." +
                RCloudDriveBaseAPI::ExceptionText(&error);
    return false;
  }
}

// An empty result means the MD5 could not be read, with the reason in errorText. It must not be
// taken for a checksum that differs.
std::u16string RGoogleDriveAPI::GetFileMd5(const std::u16string& path, std::u16string& errorText) {
  std::u16string md5;
  if (!ReadFileField(*this, path, "md5Checksum", md5, errorText)) return u"";
  return md5;
}

// Writes time only on success, already cut at the dot. On failure the caller's old value stays as
// it was.
bool RGoogleDriveAPI::GetModifiedTime(const std::u16string& path, std::u16string& time,
                                      std::u16string& errorText) {
  std::u16string value;
  if (!ReadFileField(*this, path, "modifiedTime", value, errorText)) return false;
  time = CutAtDot(value);
  return true;
}

// Gives the path one and the same value as cloud and local time, which marks both sides as in
// step. If the drive's time can't be read, neither is changed.
bool RGoogleDriveAPI::TakeCloudTime(const std::u16string& path, std::u16string& errorText) {
  std::u16string time;
  if (!GetModifiedTime(path, time, errorText)) return false;
  SetCloudTime(path, time);
  SetLocalTime(path, time);
  return true;
}

// Fetches a listing page by page and hands each parsed page to the callback. Both failed-request
// results leave errorText alone, so the caller words them; a refusal fills it from the drive's
// error. The query must already contain a "?", because the page token is appended with "&".
GoogleDriveHttp::PagesEnd GoogleDriveHttp::ForEachPage(
    RGoogleDriveAPI& api, const std::u16string& query,
    const std::function<bool(const web::json::value&)>& page, const std::function<bool()>& goOn,
    std::u16string& errorText) {
  http::http_response response;
  uint16_t status = 0;
  if (!api.Get(query, response, status)) return PagesEnd::kFirstFailed;
  while (true) {
    // The loop returns here after each further request, so this one check covers the first page
    // and all later ones.
    if (status < 200 || status > 299) {
      errorText = RGoogleDriveAPI::ParseErrorJson(response);
      return PagesEnd::kRefused;
    }
    const web::json::value json = Json(response);
    if (!page(json)) return PagesEnd::kTaken;
    const std::u16string token = Has(json, "nextPageToken") ? Field(json, "nextPageToken") : u"";
    // A missing token and an empty one both mean the last page.
    if (token.empty()) return PagesEnd::kAll;
    // Asked only when another page is due, so a stop request never discards a page that has
    // already been handled.
    if (!goOn()) return PagesEnd::kStopped;
    if (!api.Get(query + u"&pageToken=" + RStringUtils::ToUTF16(Enc(token)), response, status)) {
      return PagesEnd::kNextFailed;
    }
  }
}

bool RGoogleDriveAPI::ListFolderTree(const std::u16string& folder, const std::u16string& folderId,
                                     bool recursive, bool setStates, std::u16string& errorText,
                                     std::set<std::u16string>* seen) {
  if (!IsAlive(this)) return false;
  const std::u16string mirror = GetLocalAppFolder();
  const std::u16string timeFormat = GetCloudTimeFormat();
  // Folders still to list, taken from the back: depth first without a
  // call per level.
  std::vector<std::pair<std::u16string, std::u16string>> pending{{folder, folderId}};
  try {
    while (!pending.empty()) {
      // The pair is copied, not referenced, because pop_back destroys the element on the next
      // line.
      const auto [path, id] = pending.back();
      pending.pop_back();
      // The same q and fields on every page: without them the drive would
      // list the whole drive from the second page on.
      const std::u16string query = u"drive/v3/files?q=(trashed=false+and+'" +
                                   RStringUtils::ToUTF16(Enc(id)) +
                                   u"'+in+parents)&pageSize=1000"
                                   u"&fields=nextPageToken,files(id,name,mimeType,modifiedTime)";
      if (IsListingStopped()) return false;
      int32_t files = 0;
      int32_t folders = 0;
      // Lives for one folder across all its pages, so two files of one name are matched even when
      // they arrive on different pages.
      std::map<std::u16string, std::pair<std::u16string, std::u16string>> held;  // time, id
      std::vector<std::pair<std::u16string, std::u16string>> subfolders;
      const auto page = [&](const web::json::value& json) {
        if (Has(json, "files")) {
          const web::json::value& list = json.at("files");
          for (size_t i = 0; i < list.size(); ++i) {
            const web::json::value& entry = list.at(i);
            if (!Has(entry, "name") || !Has(entry, "id") || !Has(entry, "mimeType")) continue;
            const std::u16string name = StringText(entry.at("name"));
            const std::u16string entryId = StringText(entry.at("id"));
            const std::u16string mime = StringText(entry.at("mimeType"));
            // Names ending in a dot are passed over silently, while the unusable names below are
            // noted.
            if (!name.empty() && name.back() == u'.') continue;
            if (!IsUsableCloudName(name)) {
              NoteSkippedName();
              continue;
            }
            // Paths are relative and have no leading slash: "a.txt" in the top folder stays
            // "a.txt", and in "Docs" it becomes "Docs/a.txt".
            const std::u16string entryPath = path.empty() ? name : path + u"/" + name;
            const std::u16string local = mirror + u"/" + entryPath;
            if (mime == kFolderMimeType) {
              ++folders;
              if (seen) seen->insert(entryPath);
              SetFileId(entryPath, entryId);
              SetIsFolder(entryPath, true);
              if (setStates) SetFileState(entryPath, 1);
              // The local mirror gets the folder at once, even if the folder turns out to be
              // empty.
              if (!RFile::IsFolder(local)) RFile::CreateFolderTree(local);
              if (recursive) subfolders.push_back({entryPath, entryId});
              continue;
            }
            // Comes before the count and the maps, so a file with an extension that isn't synced
            // leaves no trace in either.
            if (!IsSyncedExtension(RFile::GetExtension(name))) continue;
            ++files;
            if (seen) seen->insert(entryPath);
            SetFileId(entryPath, entryId);
            SetIsFolder(entryPath, false);
            const bool exists = RFile::FileExists(local);
            if (setStates) {
              // State 8 survives a listing: if the previous or the current state is 8, the path
              // gets 8 again. Otherwise the state follows the disk, 1 when the mirror has the file
              // and 0 when it doesn't.
              if (GetPreviousFileState(entryPath) != 8 && GetFileState(entryPath) != 8) {
                SetFileState(entryPath, exists ? 1 : 0);
              } else {
                SetFileState(entryPath, 8);
              }
            }
            const std::u16string time = CutAtDot(StringText(entry.at("modifiedTime")));
            SetCloudTime(entryPath, time);
            // A local time that is already known is kept. The disk's time only fills the gap for a
            // file that is present without one.
            if (!HasLocalTime(entryPath) && exists) {
              SetLocalTime(entryPath, FormatLocalFileTime(RFile::GetModifiedTime(local)));
            }
            // The setters above have already stored this entry, so an older duplicate has to be
            // undone. With "a.txt" held at 2024-05-02T08:00:00 and this entry at
            // 2024-05-01T09:00:00, the held id and time are put back. On equal times the entry
            // listed last stands.
            auto it = held.find(entryPath);
            if (it != held.end() && time < it->second.first) {
              // Of two files of one name the later one stands for the path.
              SetFileId(entryPath, it->second.second);
              SetIsFolder(entryPath, false);
              SetCloudTime(entryPath, it->second.first);
            } else {
              held[entryPath] = {time, entryId};
            }
          }
        }
        // Never ends the listing early, so ForEachPage can't answer kTaken here.
        return true;
      };
      const auto goOn = [this]() {
        return IsAlive(this) && !IsReleaseRequested() && !IsListingStopped();
      };
      // Only kAll goes on to the next folder. The default branch keeps errorText as it is: the
      // drive's own text after a refusal, unchanged after a stop.
      switch (ForEachPage(*this, query, page, goOn, errorText)) {
        case PagesEnd::kAll: break;
        case PagesEnd::kFirstFailed:
          errorText = u"Request failed for folder list: " + path;
          return false;
        case PagesEnd::kNextFailed:
          errorText = u"Request failed for next page of files: " + path;
          return false;
        default: return false;
      }
      // Set only after the last page, so a broken listing leaves no partial counts. They cover
      // direct children, not the whole subtree.
      SetFolderCounts(path, files, folders);
      // Pushed in reverse because the list is taken from the back: for A and B, B goes in first,
      // so A and everything below it is listed before B.
      for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) pending.push_back(*it);
    }
    return true;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return false;
  }
}

// The token marks the present point in the change feed. With save set it goes into Revision.txt,
// where ReadChanges later picks it up as its starting point.
std::u16string RGoogleDriveAPI::GetStartPageToken(std::u16string& errorText, bool save) {
  try {
    http::http_response response;
    uint16_t status = 0;
    if (!Get(u"drive/v3/changes/startPageToken", response, status)) {
      errorText = u"Request failed for startPageToken.";
      return u"";
    }
    if (status < 200 || status > 299) {
      errorText = ParseErrorJson(response);
      return u"";
    }
    const web::json::value json = Json(response);
    if (!Has(json, "startPageToken")) {
      errorText = u"Response missing \"startPageToken\" field.";
      return u"";
    }
    const std::u16string token = Field(json, "startPageToken");
    if (save) {
      RFile::CreateFolderTree(GetServiceFolder());
      RFile::WriteTextFileA(GetServiceFolder() + u"/Revision.txt", RStringUtils::ToUTF8(token));
    }
    return token;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return u"";
  }
}

// False means the drive answered and reported no change. Anything uncertain, such as no saved
// token, a failed request, a refusal or an exception, answers true, so a caller can't mistake a
// failure for "nothing new".
bool RGoogleDriveAPI::ReadChanges(std::u16string& errorText) {
  try {
    std::string token;
    if (!RFile::ReadTextFileA(GetServiceFolder() + u"/Revision.txt", token) || token.empty()) {
      return true;
    }
    if (!IsEnumerationComplete() && RDevice::HasInternetConnection()) return true;
    http::http_response response;
    uint16_t status = 0;
    if (!Get(u"drive/v3/changes?pageToken=" + RStringUtils::ToUTF16(Enc(RStringUtils::ToUTF16(token))),
             response, status)) {
      errorText = u"Request failed when mapping app folder.";
      return true;
    }
    if (status < 200 || status > 299) {
      errorText = ParseErrorJson(response);
      return true;
    }
    const web::json::value json = Json(response);
    // The saved token isn't moved on here, so the same changes are reported again until
    // GetStartPageToken saves a newer one.
    return Has(json, "changes") && json.at("changes").is_array() && json.at("changes").size() > 0;
  } catch (const std::exception& error) {
    errorText = ExceptionText(&error);
    return true;
  }
}
