#pragma once
// Dropbox's RPC endpoints on FakeHttpServer (127.0.0.1), as far as the
// client's app folder, listing, polling and queries use them: an in-memory
// tree of entries with ids and server_modified texts (two entries may share
// a name, and a name may be anything), list_folder pages of a set size with
// cursors, a change cursor that moves with every change, create_folder_v2
// with conflicts, the account and space answers, a bearer token check that
// answers 401 once tokens are expired, and answers injected per path (429
// with Retry-After, 5xx, a held answer). Header only; the handler runs on
// the server's threads, every member is guarded by one lock.
// Files carry bytes: get_metadata gives their size, rev, content_hash and
// server_modified, and files/download on the content base ("/c/") answers
// "Range" with 206; a download can be cut after some bytes, held, or given
// whole despite its range.
// Uploads go through upload_session/start, append_v2 and finish on the
// content base: appends must name the session's current offset (409 with
// "correct_offset" otherwise), an unknown session is 404, an append over
// 150 MiB is refused as the service does, and finish commits with "add" or
// with "update" and the file's current rev. An append can be cut (part of
// its bytes kept, then the connection reset) or held after its bytes were
// taken.
#ifndef _TURN_OFF_PLATFORM_STRING
#define _TURN_OFF_PLATFORM_STRING
#endif
#include <cpprest/json.h>
#include <openssl/evp.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/FakeHttpServer.h"

class FakeDropbox {
 public:
  struct Entry {
    std::string parent;  // "/tarlen" or "/tarlen/sub", lower case
    std::string name;
    std::string id;      // without "id:"
    bool folder = false;
    std::string modified = "2024-01-01T00:00:00Z";
    std::string content;  // a file's bytes
    std::string rev = "r1";
    std::string hash;  // content_hash, made when first asked for
  };

  FakeDropbox() {
    server.SetHandler([this](FakeHttpRequest& request) { return Answer(request); });
  }
  // The API base, "http://127.0.0.1:<port>/2/".
  std::string ApiBase() const { return server.BaseUrl() + "/2/"; }

  // Adds an entry below `parent` ("" for the app folder, else a path below
  // it such as "a/b"); returns its id.
  std::string Add(const std::string& parent, const std::string& name, bool folder,
                  const std::string& modified = "2024-01-01T00:00:00Z") {
    std::lock_guard<std::mutex> lock(mtx);
    Entry entry;
    entry.parent = Lower(parent.empty() ? "/Tarlen" : "/Tarlen/" + parent);
    entry.name = name;
    entry.id = "e" + std::to_string(++nextId);
    entry.folder = folder;
    entry.modified = modified;
    entries.push_back(entry);
    ++revision;
    return entry.id;
  }
  // Adds a file with bytes; returns its id.
  std::string AddFile(const std::string& parent, const std::string& name,
                      const std::string& content,
                      const std::string& modified = "2024-01-01T00:00:00Z") {
    const std::string id = Add(parent, name, false, modified);
    std::lock_guard<std::mutex> lock(mtx);
    entries.back().content = content;
    return id;
  }
  // The content base, "http://127.0.0.1:<port>/c/".
  std::string ContentBase() const { return server.BaseUrl() + "/c/"; }
  // Dropbox's content hash: SHA-256 over the SHA-256 of each 4 MiB block.
  static std::string ContentHash(const std::string& bytes) {
    std::string digests;
    for (size_t at = 0; at < bytes.size(); at += 4194304)
      digests += Sha256(bytes.data() + at, std::min<size_t>(4194304, bytes.size() - at));
    const std::string whole = Sha256(digests.data(), digests.size());
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : whole) {
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    return out;
  }
  static std::string Sha256(const char* data, size_t size) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), length);
  }
  // Creates "/Tarlen" itself; its id.
  std::string AddAppFolder() {
    std::lock_guard<std::mutex> lock(mtx);
    appFolderId = "app" + std::to_string(++nextId);
    ++revision;
    return appFolderId;
  }
  void Touch() {
    std::lock_guard<std::mutex> lock(mtx);
    ++revision;
  }
  // The next answers to `path` (e.g. "files/list_folder"), in order.
  void Inject(const std::string& path, FakeHttpAnswer answer) {
    std::lock_guard<std::mutex> lock(mtx);
    injected[path].push_back(std::move(answer));
  }
  size_t Count(const std::string& path) const { return RequestsTo(path).size(); }
  std::vector<FakeHttpRequest> RequestsTo(const std::string& path) const {
    std::vector<FakeHttpRequest> out;
    for (const auto& request : server.Requests())
      if (request.target.substr(0, request.target.find('?')) == "/2/" + path)
        out.push_back(request);
    return out;
  }

  FakeHttpServer server;
  mutable std::mutex mtx;
  std::vector<Entry> entries;
  std::string appFolderId;
  size_t pageSize = 100;
  int revision = 1;
  int nextId = 0;
  // Bearer tokens accepted ("" accepts any); `expired` answers 401 to all.
  std::string acceptedToken;
  bool expired = false;
  std::string accountBody = "{\"email\":\"user@example.org\",\"name\":{}}";
  std::string spaceBody =
      "{\"used\":1024,\"allocation\":{\".tag\":\"individual\",\"allocated\":2048}}";
  std::map<std::string, std::deque<FakeHttpAnswer>> injected;
  // Per coming download: the bytes sent before the connection closes.
  std::deque<size_t> cutDownloads;
  // Coming downloads answered 200 with the whole file whatever the range.
  int wholeDownloads = 0;
  // Coming downloads wait for server.ReleaseHeld().
  int heldDownloads = 0;
  // A hash given instead of the right one (once set).
  std::string wrongHash;
  // Upload sessions by id: the bytes appended so far.
  std::map<std::string, std::string> sessions;
  int nextSession = 0;
  // Per coming append: the bytes kept before the connection is reset.
  std::deque<size_t> cutAppends;
  // An append from this offset takes its bytes, then waits for
  // server.ReleaseHeld().
  uint64_t holdAppendAt = static_cast<uint64_t>(-1);
  // The server_modified of files the coming finishes commit.
  std::string uploadTime = "2024-06-01T10:00:00Z";
  static constexpr size_t kMaxAppendBytes = size_t{150} << 20;

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  static FakeHttpAnswer Json(int status, const std::string& body) {
    FakeHttpAnswer answer = FakeHttpAnswer::Status(status, body);
    answer.headers.push_back({"Content-Type", "application/json"});
    return answer;
  }
  static FakeHttpAnswer Error(int status, const std::string& summary) {
    return Json(status, "{\"error_summary\":\"" + summary + "\",\"error\":{\".tag\":\"other\"}}");
  }

 private:
  // The folder a list path names ("/Tarlen...", or "id:..."), lower case;
  // "" when there is none.
  std::string FolderOf(const std::string& path) const {
    if (path.rfind("id:", 0) == 0) {
      const std::string id = path.substr(3);
      if (id == appFolderId) return "/tarlen";
      for (const Entry& entry : entries)
        if (entry.folder && entry.id == id) return entry.parent + "/" + Lower(entry.name);
      return {};
    }
    const std::string lower = Lower(path);
    if (lower == "/tarlen") return appFolderId.empty() ? std::string() : lower;
    for (const Entry& entry : entries)
      if (entry.folder && entry.parent + "/" + Lower(entry.name) == lower) return lower;
    return {};
  }
  FakeHttpAnswer Page(const std::string& folder, size_t offset) const {
    std::vector<const Entry*> list;
    for (const Entry& entry : entries)
      if (entry.parent == folder) list.push_back(&entry);
    web::json::value body = web::json::value::object();
    web::json::value array = web::json::value::array();
    size_t n = 0;
    for (size_t i = offset; i < list.size() && n < pageSize; ++i, ++n) {
      web::json::value item = web::json::value::object();
      item[".tag"] = web::json::value::string(list[i]->folder ? "folder" : "file");
      item["name"] = web::json::value::string(list[i]->name);
      item["id"] = web::json::value::string("id:" + list[i]->id);
      item["path_display"] = web::json::value::string(folder + "/" + list[i]->name);
      if (!list[i]->folder) {
        item["server_modified"] = web::json::value::string(list[i]->modified);
        item["size"] = web::json::value::number(static_cast<uint64_t>(list[i]->content.size()));
      }
      array[n] = item;
    }
    const bool more = offset + n < list.size();
    body["entries"] = array;
    body["has_more"] = web::json::value::boolean(more);
    body["cursor"] = web::json::value::string(
        more ? "page:" + std::to_string(offset + n) + ":" + folder : "done");
    return Json(200, body.serialize());
  }
  // The entry a path names ("id:..." or a full path), -1 when none.
  int Find(const std::string& path) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      if (path.rfind("id:", 0) == 0 ? entry.id == path.substr(3)
                                    : entry.parent + "/" + Lower(entry.name) == Lower(path))
        return static_cast<int>(i);
    }
    return -1;
  }
  Entry* FileOf(const std::string& path) {
    for (Entry& entry : entries) {
      if (entry.folder) continue;
      if (path.rfind("id:", 0) == 0 ? entry.id == path.substr(3)
                                    : entry.parent + "/" + Lower(entry.name) == Lower(path))
        return &entry;
    }
    return nullptr;
  }
  FakeHttpAnswer Download(const FakeHttpRequest& request) {
    auto queue = injected.find("files/download");
    if (queue != injected.end() && !queue->second.empty()) {
      FakeHttpAnswer answer = queue->second.front();
      queue->second.pop_front();
      return answer;
    }
    std::string path;
    try {
      const web::json::value arg = web::json::value::parse(request.Header("dropbox-api-arg"));
      path = arg.at("path").as_string();
    } catch (const std::exception&) {
      return FakeHttpAnswer::Status(400, "Error in call: bad Dropbox-API-Arg");
    }
    const Entry* entry = FileOf(path);
    if (!entry) return Error(409, "path/not_found/..");
    const std::string& bytes = entry->content;
    FakeHttpAnswer answer = FakeHttpAnswer::Status(200, bytes);
    const std::string range = request.Header("range");
    if (!range.empty() && wholeDownloads == 0) {
      if (range.rfind("bytes=", 0) != 0) return FakeHttpAnswer::Status(400);
      const size_t dash = range.find('-');
      const size_t first = std::stoull(range.substr(6, dash - 6));
      size_t last = bytes.empty() ? 0 : bytes.size() - 1;
      if (dash + 1 < range.size())
        last = std::min<size_t>(last, std::stoull(range.substr(dash + 1)));
      if (first >= bytes.size() || first > last) return FakeHttpAnswer::Status(416);
      answer = FakeHttpAnswer::Status(206, bytes.substr(first, last - first + 1));
    } else if (wholeDownloads > 0) {
      --wholeDownloads;
    }
    answer.headers.push_back({"Content-Type", "application/octet-stream"});
    if (!cutDownloads.empty()) {
      answer.mode = FakeHttpAnswer::Mode::kCloseAfter;
      answer.closeAfterBytes = cutDownloads.front();
      cutDownloads.pop_front();
    } else if (heldDownloads > 0) {
      --heldDownloads;
      answer.mode = FakeHttpAnswer::Mode::kHold;
    }
    return answer;
  }
  static std::string MetadataOf(Entry& entry) {
    web::json::value item = web::json::value::object();
    item["name"] = web::json::value::string(entry.name);
    item["id"] = web::json::value::string("id:" + entry.id);
    item["rev"] = web::json::value::string(entry.rev);
    item["size"] = web::json::value::number(static_cast<uint64_t>(entry.content.size()));
    item["server_modified"] = web::json::value::string(entry.modified);
    if (entry.hash.empty()) entry.hash = ContentHash(entry.content);
    item["content_hash"] = web::json::value::string(entry.hash);
    return item.serialize();
  }
  // `call` is "files/upload_session/..."; the lock is held.
  FakeHttpAnswer UploadSession(FakeHttpRequest& request, const std::string& call) {
    auto queue = injected.find(call);
    if (queue != injected.end() && !queue->second.empty()) {
      FakeHttpAnswer answer = queue->second.front();
      queue->second.pop_front();
      return answer;
    }
    if (request.Header("content-type") != "application/octet-stream")
      return FakeHttpAnswer::Status(400, "Error in call: bad Content-Type");
    web::json::value arg;
    try {
      arg = web::json::value::parse(request.Header("dropbox-api-arg"));
    } catch (const std::exception&) {
      return FakeHttpAnswer::Status(400, "Error in call: bad Dropbox-API-Arg");
    }
    try {
      if (call == "files/upload_session/start") {
        if (!request.body.empty() || arg.at("close").as_bool())
          return FakeHttpAnswer::Status(400, "Error in call: unexpected start");
        const std::string id = "sess" + std::to_string(++nextSession);
        sessions[id];
        return Json(200, "{\"session_id\":\"" + id + "\"}");
      }
      const web::json::value& cursor = arg.at("cursor");
      const std::string id = cursor.at("session_id").as_string();
      const uint64_t offset = cursor.at("offset").as_number().to_uint64();
      auto session = sessions.find(id);
      if (call == "files/upload_session/append_v2") {
        if (request.body.size() > kMaxAppendBytes)
          return FakeHttpAnswer::Status(400, "Error in call: the append is over 150 MiB");
        if (arg.at("close").as_bool()) return FakeHttpAnswer::Status(400, "Error in call: close");
        if (session == sessions.end()) return Error(404, "not_found/");
        if (offset != session->second.size())
          return Json(409, "{\"error_summary\":\"incorrect_offset/..\",\"error\":{\".tag\":"
                           "\"incorrect_offset\",\"correct_offset\":" +
                               std::to_string(session->second.size()) + "}}");
        if (!cutAppends.empty()) {
          session->second += request.body.substr(0, cutAppends.front());
          cutAppends.pop_front();
          return FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset);
        }
        // A session's first bytes are taken as they came, not copied.
        if (session->second.empty())
          session->second = std::move(request.body);
        else
          session->second += request.body;
        FakeHttpAnswer answer = Json(200, "null");
        if (offset == holdAppendAt) answer.mode = FakeHttpAnswer::Mode::kHold;
        return answer;
      }
      if (call != "files/upload_session/finish") return Error(400, "unknown_endpoint/");
      if (session == sessions.end()) return Error(409, "lookup_failed/not_found/");
      if (offset != session->second.size()) return Error(409, "lookup_failed/incorrect_offset/");
      const web::json::value& commit = arg.at("commit");
      const std::string path = commit.at("path").as_string();
      const web::json::value& mode = commit.at("mode");
      Entry* entry = FileOf(path);
      if (mode.is_string() && mode.as_string() == "add") {
        if (entry || path.rfind("id:", 0) == 0) return Error(409, "path/conflict/file/..");
        const size_t slash = path.rfind('/');
        Entry made;
        made.parent = Lower(path.substr(0, slash));
        made.name = path.substr(slash + 1);
        made.id = "e" + std::to_string(++nextId);
        entries.push_back(made);
        entry = &entries.back();
      } else if (mode.at(".tag").as_string() == "update") {
        if (!entry) return Error(409, "path/not_found/..");
        if (entry->rev != mode.at("update").as_string()) return Error(409, "path/conflict/file/..");
        entry->rev = "r" + std::to_string(std::stoi(entry->rev.substr(1)) + 1);
      } else {
        return FakeHttpAnswer::Status(400, "Error in call: bad mode");
      }
      entry->content.swap(session->second);
      entry->hash.clear();
      entry->modified = uploadTime;
      sessions.erase(session);
      ++revision;
      return Json(200, MetadataOf(*entry));
    } catch (const std::exception&) {
      return FakeHttpAnswer::Status(400, "Error in call: bad Dropbox-API-Arg");
    }
  }
  FakeHttpAnswer Answer(FakeHttpRequest& request) {
    std::lock_guard<std::mutex> lock(mtx);
    if (request.method == "POST" && request.target.substr(0, request.target.find('?')) ==
                                        "/c/files/download")
      return Download(request);
    if (request.method == "POST" && request.target.rfind("/c/files/upload_session/", 0) == 0)
      return UploadSession(request, request.target.substr(3));
    if (request.method != "POST" || request.target.rfind("/2/", 0) != 0)
      return FakeHttpAnswer::Status(404);
    // The token comes as a bearer header or as a query parameter.
    const size_t query = request.target.find('?');
    const std::string path = request.target.substr(3, query == std::string::npos
                                                           ? std::string::npos
                                                           : query - 3);
    std::string token;
    const std::string auth = request.Header("authorization");
    if (auth.rfind("Bearer ", 0) == 0) token = auth.substr(7);
    if (query != std::string::npos) {
      const std::string params = request.target.substr(query + 1);
      const size_t at = params.find("access_token=");
      if (at != std::string::npos) token = params.substr(at + 13, params.find('&', at) - at - 13);
    }
    auto queue = injected.find(path);
    if (queue != injected.end() && !queue->second.empty()) {
      FakeHttpAnswer answer = queue->second.front();
      queue->second.pop_front();
      return answer;
    }
    if (expired || (!acceptedToken.empty() && token != acceptedToken))
      return Error(401, "expired_access_token/");
    web::json::value body;
    try {
      if (!request.body.empty()) body = web::json::value::parse(request.body);
    } catch (const std::exception&) {
      return FakeHttpAnswer::Status(400, "Error in call: could not decode input as JSON");
    }
    auto text = [&](const char* key) {
      return body.is_object() && body.has_field(key) && body.at(key).is_string()
                 ? body.at(key).as_string()
                 : std::string();
    };
    if (path == "users/get_current_account") return Json(200, accountBody);
    if (path == "users/get_space_usage") return Json(200, spaceBody);
    if (path == "files/get_metadata") {
      if (Lower(text("path")) == "/tarlen" && !appFolderId.empty())
        return Json(200, "{\".tag\":\"folder\",\"name\":\"Tarlen\",\"id\":\"id:" + appFolderId +
                             "\",\"path_display\":\"/Tarlen\"}");
      if (Entry* file = FileOf(text("path"))) {
        web::json::value item = web::json::value::object();
        item[".tag"] = web::json::value::string("file");
        item["name"] = web::json::value::string(file->name);
        item["id"] = web::json::value::string("id:" + file->id);
        item["rev"] = web::json::value::string(file->rev);
        item["size"] = web::json::value::number(static_cast<uint64_t>(file->content.size()));
        item["server_modified"] = web::json::value::string(file->modified);
        if (file->hash.empty()) file->hash = ContentHash(file->content);
        item["content_hash"] = web::json::value::string(wrongHash.empty() ? file->hash : wrongHash);
        return Json(200, item.serialize());
      }
      return Error(409, "path/not_found/..");
    }
    if (path == "files/create_folder_v2" && Lower(text("path")).rfind("/tarlen/", 0) == 0) {
      const std::string full = text("path");
      const size_t slash = full.rfind('/');
      const std::string parent = Lower(full.substr(0, slash));
      if (parent != "/tarlen" && FolderOf(parent).empty()) return Error(409, "path/not_found/..");
      if (Find(full) >= 0) return Error(409, "path/conflict/folder/..");
      Entry entry;
      entry.parent = parent;
      entry.name = full.substr(slash + 1);
      entry.id = "e" + std::to_string(++nextId);
      entry.folder = true;
      entries.push_back(entry);
      ++revision;
      return Json(200, "{\"metadata\":{\"name\":\"" + entry.name + "\",\"id\":\"id:" + entry.id +
                           "\"}}");
    }
    if (path == "files/copy_v2" || path == "files/move_v2") {
      const std::string from = text("from_path");
      const std::string to = text("to_path");
      const int at = Find(from);
      if (at < 0) return Error(409, "from_lookup/not_found/..");
      if (Find(to) >= 0) return Error(409, "to/conflict/file/..");
      const size_t slash = to.rfind('/');
      const std::string oldFull = Lower(from);
      const std::string newParent = Lower(to.substr(0, slash));
      const std::string newFull = Lower(to);
      std::string id;
      if (path == "files/move_v2") {
        entries[at].parent = newParent;
        entries[at].name = to.substr(slash + 1);
        for (Entry& entry : entries)
          if (entry.parent == oldFull || entry.parent.rfind(oldFull + "/", 0) == 0)
            entry.parent = newFull + entry.parent.substr(oldFull.size());
        id = entries[at].id;
      } else {
        std::vector<Entry> copies;
        for (const Entry& entry : entries) {
          if (&entry == &entries[at]) {
            Entry copy = entry;
            copy.parent = newParent;
            copy.name = to.substr(slash + 1);
            copies.insert(copies.begin(), copy);
          } else if (entry.parent == oldFull || entry.parent.rfind(oldFull + "/", 0) == 0) {
            Entry copy = entry;
            copy.parent = newFull + entry.parent.substr(oldFull.size());
            copies.push_back(copy);
          }
        }
        for (Entry& copy : copies) copy.id = "e" + std::to_string(++nextId);
        id = copies.front().id;
        entries.insert(entries.end(), copies.begin(), copies.end());
      }
      ++revision;
      return Json(200, "{\"metadata\":{\"id\":\"id:" + id + "\"}}");
    }
    if (path == "files/delete_v2") {
      const int at = Find(text("path"));
      if (at < 0) return Error(409, "path_lookup/not_found/..");
      const std::string full = entries[at].parent + "/" + Lower(entries[at].name);
      std::vector<Entry> kept;
      for (const Entry& entry : entries)
        if (&entry != &entries[at] && entry.parent != full &&
            entry.parent.rfind(full + "/", 0) != 0)
          kept.push_back(entry);
      entries.swap(kept);
      ++revision;
      return Json(200, "{\"metadata\":{}}");
    }
    if (path == "files/create_folder_v2") {
      if (Lower(text("path")) != "/tarlen") return Error(400, "path/malformed_path/");
      if (!appFolderId.empty()) return Error(409, "path/conflict/folder/...");
      appFolderId = "app" + std::to_string(++nextId);
      ++revision;
      return Json(200, "{\"metadata\":{\"name\":\"Tarlen\",\"id\":\"id:" + appFolderId +
                           "\",\"path_display\":\"/Tarlen\"}}");
    }
    if (path == "files/list_folder") {
      const std::string folder = FolderOf(text("path"));
      if (folder.empty()) return Error(409, "path/not_found/...");
      return Page(folder, 0);
    }
    if (path == "files/list_folder/continue") {
      const std::string cursor = text("cursor");
      if (cursor.rfind("page:", 0) != 0) return Error(409, "reset/...");
      const size_t colon = cursor.find(':', 5);
      return Page(cursor.substr(colon + 1), std::stoul(cursor.substr(5, colon - 5)));
    }
    if (path == "files/list_folder/get_latest_cursor")
      return Json(200, "{\"cursor\":\"rev" + std::to_string(revision) + "\"}");
    return Error(400, "unknown_endpoint/");
  }
};
