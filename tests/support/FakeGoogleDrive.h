/*
 * Answers a Drive client's HTTP calls from tables in memory. Requests enter at Answer, which asks
 * the fault hook, takes the lock, checks the bearer token and then picks a route by decoded path
 * and method. `files` holds the records and `order` their ids as they were added, which fixes the
 * order of listings and pages. An upload spans several requests: a POST or PATCH opens an entry in
 * `sessions`, later requests append to it, and Finish moves the bytes into a file. The test shapes
 * the same tables through the public methods and fields.
 */
#pragma once
// A Google Drive on FakeHttpServer (127.0.0.1) for the Drive client's
// tests and benchmarks: files with ids, one parent, names, the folder mime
// type, modifiedTime with milliseconds and "Z", md5Checksum and size; the
// two listing queries with pageSize and nextPageToken (only when "fields"
// names it, as the drive does); the change feed; generateIds; create,
// PATCH (name, addParents/removeParents), copy, delete (204); about;
// resumable upload sessions (Location with upload_id, 308 with Range, the
// "bytes */size" probe, 404 or 410 once expired); alt=media with Range;
// error bodies "error"."errors"[0]."message". Query values are decoded as
// the drive decodes them ("+" is a blank), so an unencoded value is seen
// as the drive would see it. A bearer token outside `tokens` gets 401; a
// fault hook answers before anything else. Every member is guarded by one
// lock; the server's threads and the test may use the fake at once.
#define _TURN_OFF_PLATFORM_STRING
#include <cpprest/base_uri.h>
#include <cpprest/json.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/RCrypt.h"
#include "support/FakeHttpServer.h"

// The mutex is not recursive. The public methods that touch the tables lock it themselves, while
// the private ones run with it already held by Answer (or by Add, for NextTime), so a route must
// not call Add, Find or the other locking methods.
class FakeGoogleDrive {
 public:
  static constexpr const char* kFolder = "application/vnd.google-apps.folder";

  // Add fills this by position, so the order of the first six fields matters. `md5` is a cache:
  // whatever changes `content` must clear it, as SetContent and Finish do.
  struct File {
    std::string id, name, parent, mimeType, modifiedTime;
    std::string content;
    bool trashed = false;
    // An md5Checksum to answer instead of the content's.
    std::string md5Override;
    // The content's, once asked.
    std::string md5;
  };
  // An upload in progress. `size` is the total announced at the start, and the length of
  // `received` is the offset the next pass must begin at.
  struct Session {
    std::string fileId, name;
    bool isNew = false;
    uint64_t size = 0;
    std::string received;
  };

  // The handler keeps `this`, so the object has to stay where it was built; the mutex member
  // already rules out copying and moving.
  FakeGoogleDrive() {
    server.SetHandler([this](const FakeHttpRequest& request) { return Answer(request); });
  }
  std::string BaseUrl() const { return server.BaseUrl() + "/"; }

  // ---- The drive's content (the test's thread) ----
  std::string AddFolder(const std::string& name, const std::string& parent,
                        const std::string& id = {}) {
    return Add(name, parent, kFolder, "", id);
  }
  std::string AddFile(const std::string& name, const std::string& parent,
                      const std::string& content, const std::string& modifiedTime = {},
                      const std::string& id = {}) {
    return Add(name, parent, "application/octet-stream", content, id, modifiedTime);
  }
  // An id that exists already has its record replaced but keeps its place in `order`; pushing it
  // again would list the file twice. An empty id becomes "id" plus the next counter value, and an
  // empty time becomes the next clock time.
  std::string Add(const std::string& name, const std::string& parent, const std::string& mime,
                  const std::string& content, std::string id = {},
                  const std::string& modifiedTime = {}) {
    std::lock_guard<std::mutex> lock(mutex);
    if (id.empty()) id = "id" + std::to_string(++counter);
    File file{id, name, parent, mime, modifiedTime.empty() ? NextTime() : modifiedTime, content};
    if (!files.count(id)) order.push_back(id);
    files[id] = file;
    return id;
  }
  // Gives a copy, and also finds deleted files: their record stays with `trashed` set.
  std::optional<File> Find(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = files.find(id);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  // The live files of a folder, by name.
  std::vector<File> Children(const std::string& parent) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<File> list;
    for (const auto& id : order) {
      const File& file = files[id];
      if (file.parent == parent && !file.trashed) list.push_back(file);
    }
    return list;
  }
  // The id must exist: operator[] would otherwise make a record that is missing from `order`, and
  // no listing would show it.
  void SetContent(const std::string& id, const std::string& content, const std::string& time) {
    std::lock_guard<std::mutex> lock(mutex);
    files[id].content = content;
    files[id].md5.clear();
    files[id].modifiedTime = time;
  }
  // The override outlives later content changes, since those clear just the computed `md5`.
  void SetMd5(const std::string& id, const std::string& md5) {
    std::lock_guard<std::mutex> lock(mutex);
    files[id].md5Override = md5;
  }
  // Drops the open sessions and sets the status given from then on to any upload_id that is not in
  // the table, for example 410.
  void ExpireSessions(int status) {
    std::lock_guard<std::mutex> lock(mutex);
    expiredStatus = status;
    sessions.clear();
  }
  std::map<std::string, Session> Sessions() {
    std::lock_guard<std::mutex> lock(mutex);
    return sessions;
  }
  // A session as an earlier run of the client left it open.
  void OpenSession(const std::string& uploadId, const Session& session) {
    std::lock_guard<std::mutex> lock(mutex);
    sessions[uploadId] = session;
  }

  FakeHttpServer server;
  std::mutex mutex;
  std::map<std::string, File> files;
  std::vector<std::string> order;
  std::map<std::string, Session> sessions;
  std::set<std::string> tokens{"access"};
  // The "+" and "/" are there to be encoded: sent raw, "tok+1/a" is decoded to "tok 1/a" and the
  // change feed refuses it. Page tokens and upload ids hold the same characters.
  std::string startPageToken = "tok+1/a";
  // A poll does not reset this; the feed reports the change until the test sets it back.
  bool changesPending = false;
  size_t pageSize = 1000;  // the most the drive gives per page
  // Bytes the drive takes per upload pass (0: all); a pass gets 308.
  size_t acceptPerPass = 0;
  // When false, a 308 carries no Range even though bytes were taken, so the client cannot read the
  // offset from it.
  bool rangeOn308 = true;
  // Media answers are whole (200), whatever range was asked.
  bool ignoreRange = false;
  int expiredStatus = 404;
  std::string email = "user@example.com";
  std::string quota = "{\"usage\":\"1234\",\"limit\":\"5000000\"}";
  // Asked before the routes: an answer to give instead.
  std::function<std::optional<FakeHttpAnswer>(const FakeHttpRequest&)> fault;
  // Shared by file ids, generated ids and upload ids, so the numbers of one kind may have gaps.
  int counter = 0;
  int clock = 0;

  // Splits at "&" and "=" before decoding, so an encoded "%26" or "%3D" stays part of its value. A
  // name without "=" gets an empty value, empty pairs are skipped, and the last of two equal names
  // wins.
  static std::map<std::string, std::string> Query(const std::string& raw) {
    std::map<std::string, std::string> params;
    const size_t q = raw.find('?');
    if (q == std::string::npos) return params;
    size_t at = q + 1;
    while (at <= raw.size()) {
      size_t end = raw.find('&', at);
      if (end == std::string::npos) end = raw.size();
      const std::string pair = raw.substr(at, end - at);
      const size_t eq = pair.find('=');
      if (!pair.empty()) {
        params[Decode(pair.substr(0, eq))] =
            eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
      }
      at = end + 1;
    }
    return params;
  }
  // "a%2Bb+c" becomes "a+b c". A "%" with fewer than two characters after it is copied as it
  // stands.
  static std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  static FakeHttpAnswer Json(int status, const web::json::value& value) {
    FakeHttpAnswer answer = FakeHttpAnswer::Status(status, value.serialize());
    answer.headers.push_back({"Content-Type", "application/json"});
    return answer;
  }
  // The message goes into the JSON unescaped, so it must hold no quotes or backslashes.
  static FakeHttpAnswer Error(int status, const std::string& message) {
    return FakeHttpAnswer::Status(
        status, "{\"error\":{\"errors\":[{\"message\":\"" + message + "\"}],\"code\":" +
                    std::to_string(status) + "}}");
  }

 private:
  // Each call moves the clock by one, which shows in the seconds and the milliseconds: 1 gives
  // 15:00:01.001, 61 gives 15:01:01.061. Times rise up to tick 3599; at 3600 the minutes start
  // again from 00.
  std::string NextTime() {
    ++clock;
    char text[64];
    snprintf(text, sizeof text, "2024-03-05T15:%02d:%02d.%03dZ", (clock / 60) % 60, clock % 60,
             clock % 1000);
    return text;
  }
  // Gives the same four fields whatever "fields" asked for; size and checksum come from Metadata.
  web::json::value Describe(const File& file) {
    web::json::value value = web::json::value::object();
    value["id"] = web::json::value::string(file.id);
    value["name"] = web::json::value::string(file.name);
    value["mimeType"] = web::json::value::string(file.mimeType);
    value["modifiedTime"] = web::json::value::string(file.modifiedTime);
    return value;
  }
  // Recognises two query texts, compared character by character, and answers 400 to others. A page
  // token holds the count of matching files already given, not a place in `order`. With five
  // matches and a page size of 2, the tokens are "pg+2/n" and "pg+4/n", and the third page has one
  // file and no token.
  FakeHttpAnswer List(const std::map<std::string, std::string>& params) {
    auto get = [&](const char* key) {
      auto it = params.find(key);
      return it == params.end() ? std::string() : it->second;
    };
    const std::string q = get("q");
    const std::string fields = get("fields");
    std::function<bool(const File&)> match;
    const std::string folderQuery = "(trashed=false and mimeType='" + std::string(kFolder) + "')";
    if (q == folderQuery) {
      match = [](const File& f) { return f.mimeType == kFolder; };
    } else if (q.rfind("(trashed=false and '", 0) == 0 && q.size() > 33 &&
               q.substr(q.size() - 13) == "' in parents)") {
      const std::string parent = q.substr(20, q.size() - 33);
      match = [parent](const File& f) { return f.parent == parent; };
    } else {
      return Error(400, "Invalid Value");
    }
    size_t size = pageSize;
    if (!get("pageSize").empty()) size = std::min<size_t>(size, std::stoul(get("pageSize")));
    else size = std::min<size_t>(size, 100);
    size_t start = 0;
    const std::string token = get("pageToken");
    if (!token.empty()) {
      if (token.rfind("pg+", 0) != 0 || token.find('/') == std::string::npos)
        return Error(400, "Invalid page token");
      // stoul stops at the "/", so "pg+2/n" gives 2.
      start = std::stoul(token.substr(3));
    }
    web::json::value list = web::json::value::array();
    size_t index = 0;
    size_t taken = 0;
    bool more = false;
    for (const auto& id : order) {
      const File& file = files[id];
      if (file.trashed || !match(file)) continue;
      if (index++ < start) continue;
      // Tested when a further match turns up, so a full page that ends the list gets no token.
      if (taken == size) {
        more = true;
        break;
      }
      list[taken++] = Describe(file);
    }
    web::json::value body = web::json::value::object();
    body["files"] = list;
    if (more && (fields.empty() || fields.find("nextPageToken") != std::string::npos)) {
      body["nextPageToken"] = web::json::value::string("pg+" + std::to_string(start + taken) + "/n");
    }
    return Json(200, body);
  }
  // `fields` is compared whole: one name gives that field beside the id, and a list such as
  // "size,md5Checksum" gives the id alone.
  FakeHttpAnswer Metadata(File& file, const std::string& fields) {
    web::json::value body = web::json::value::object();
    body["id"] = web::json::value::string(file.id);
    if (fields.empty() || fields == "modifiedTime") {
      body["modifiedTime"] = web::json::value::string(file.modifiedTime);
    }
    if (fields == "md5Checksum") {
      // Hashed once and kept, so repeated queries for a large file do not read its content again.
      if (file.md5.empty()) {
        file.md5 = RCrypt::MD5Hex(reinterpret_cast<const unsigned char*>(file.content.data()),
                                  file.content.size());
      }
      body["md5Checksum"] =
          web::json::value::string(file.md5Override.empty() ? file.md5 : file.md5Override);
    }
    if (fields == "size") body["size"] = web::json::value::string(std::to_string(file.content.size()));
    return Json(200, body);
  }
  // Expects both ends in the range. For a file of 1000 bytes, "bytes=990-1999" gives the last 10,
  // as substr clips the end; a start at or past the end gives 416, which covers any range of an
  // empty file.
  FakeHttpAnswer Media(const File& file, const FakeHttpRequest& request) {
    const std::string range = request.Header("range");
    if (range.empty() || ignoreRange) return FakeHttpAnswer::Status(200, file.content);
    const size_t eq = range.find('=');
    const size_t dash = range.find('-');
    const uint64_t from = std::stoull(range.substr(eq + 1, dash - eq - 1));
    const uint64_t to = std::stoull(range.substr(dash + 1));
    if (from >= file.content.size() || to < from) return FakeHttpAnswer::Status(416);
    FakeHttpAnswer answer = FakeHttpAnswer::Status(206, file.content.substr(from, to - from + 1));
    return answer;
  }
  // Whether the file is made or overwritten depends on its id being in `files`. A new file thus
  // appears once its last byte is in, and is placed in "root".
  FakeHttpAnswer Finish(Session& session) {
    auto it = files.find(session.fileId);
    if (it == files.end()) {
      File made;
      made.id = session.fileId;
      made.name = session.name;
      made.parent = "root";
      made.mimeType = "application/octet-stream";
      // Must come before the move below, which leaves `made.id` unspecified.
      order.push_back(made.id);
      it = files.emplace(made.id, std::move(made)).first;
    }
    // Moved, not copied: the benches send files of 100 MB.
    File& file = it->second;
    file.content = std::move(session.received);
    file.md5.clear();
    file.modifiedTime = NextTime();
    return Json(200, Describe(file));
  }
  // POST and PATCH open a session; other methods are passes or probes on the session that
  // upload_id names. The Location repeats uploadType because it is checked on those requests too.
  FakeHttpAnswer Upload(const FakeHttpRequest& request, const std::string& path,
                        const std::map<std::string, std::string>& params) {
    auto get = [&](const char* key) {
      auto it = params.find(key);
      return it == params.end() ? std::string() : it->second;
    };
    if (get("uploadType") != "resumable") return Error(400, "uploadType");
    if (request.method == "POST" || request.method == "PATCH") {
      Session session;
      session.size = std::stoull(request.Header("x-upload-content-length"));
      if (request.method == "POST") {
        const web::json::value body = web::json::value::parse(request.body);
        session.isNew = true;
        session.fileId = body.at("id").as_string();
        session.name = body.at("name").as_string();
      } else {
        session.fileId = path.substr(std::string("/upload/drive/v3/files/").size());
        if (!files.count(session.fileId)) return Error(404, "File not found");
      }
      const std::string uploadId = "up+" + std::to_string(++counter) + "/s";
      sessions[uploadId] = session;
      FakeHttpAnswer answer = FakeHttpAnswer::Status(200);
      answer.headers.push_back(
          {"Location", BaseUrl() + "upload/drive/v3/files?uploadType=resumable&upload_id=" +
                           web::uri::encode_data_string(uploadId)});
      return answer;
    }
    auto it = sessions.find(get("upload_id"));
    if (it == sessions.end()) return FakeHttpAnswer::Status(expiredStatus, "Not Found");
    Session& session = it->second;
    const std::string range = request.Header("content-range");
    auto incomplete = [&]() {
      FakeHttpAnswer answer = FakeHttpAnswer::Status(308);
      // Range names the last byte held, size - 1, which would wrap around for an empty session; no
      // header means nothing was received.
      if (rangeOn308 && !session.received.empty()) {
        answer.headers.push_back({"Range", "bytes=0-" + std::to_string(session.received.size() - 1)});
      }
      return answer;
    };
    if (range.rfind("bytes */", 0) == 0) {
      if (session.received.size() == session.size) return Finish(session);
      return incomplete();
    }
    const size_t space = range.find(' ');
    const size_t dash = range.find('-');
    const uint64_t from = std::stoull(range.substr(space + 1, dash - space - 1));
    // A pass must continue exactly where the received bytes end; a gap or an overlap is refused
    // and the session stays as it was.
    if (from != session.received.size()) return Error(400, "Content-Range mismatch");
    size_t taken = request.body.size();
    // With a limit of 100 and a file of 250 bytes, the first pass keeps 100 and answers
    // "bytes=0-99", the second, from 100, answers "bytes=0-199", and the third, from 200, brings
    // the last 50 and finishes.
    if (acceptPerPass && taken > acceptPerPass) taken = acceptPerPass;
    // Reserves the announced size once, so that later passes append without moving the bytes
    // already held.
    if (session.received.empty()) session.received.reserve(session.size);
    session.received.append(request.body, 0, taken);
    if (session.received.size() >= session.size) return Finish(session);
    return incomplete();
  }
  FakeHttpAnswer Answer(const FakeHttpRequest& request) {
    // Called before the lock is taken, so the hook may itself use Find, SetContent and the other
    // locking methods.
    if (fault) {
      if (auto answer = fault(request)) return *answer;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string auth = request.Header("authorization");
    if (auth.rfind("Bearer ", 0) != 0 || !tokens.count(auth.substr(7))) {
      return Error(401, "Invalid Credentials");
    }
    const std::string& raw = request.rawTarget;
    // Cut at "?" before decoding, so an encoded "%3F" stays in the path.
    const std::string path = Decode(raw.substr(0, raw.find('?')));
    const auto params = Query(raw);
    auto get = [&](const char* key) {
      auto it = params.find(key);
      return it == params.end() ? std::string() : it->second;
    };
    if (path.rfind("/upload/drive/v3/files", 0) == 0) return Upload(request, path, params);
    if (path == "/drive/v3/about") {
      const std::string fields = get("fields");
      if (fields == "appInstalled") return Json(200, web::json::value::parse("{\"appInstalled\":true}"));
      if (fields == "user") {
        return Json(200, web::json::value::parse("{\"user\":{\"emailAddress\":\"" + email + "\"}}"));
      }
      return Json(200, web::json::value::parse("{\"storageQuota\":" + quota + "}"));
    }
    if (path == "/drive/v3/changes/startPageToken") {
      return Json(200, web::json::value::parse("{\"startPageToken\":\"" + startPageToken + "\"}"));
    }
    if (path == "/drive/v3/changes") {
      if (get("pageToken") != startPageToken) return Error(400, "Invalid page token");
      return Json(200, web::json::value::parse(changesPending ? "{\"changes\":[{\"fileId\":\"x\"}]}"
                                                              : "{\"changes\":[]}"));
    }
    // Has to stand before the "/drive/v3/files/" prefix route, which would take "generateIds" for
    // a file id and answer 404. No record is made until a create or upload names the id.
    if (path == "/drive/v3/files/generateIds") {
      return Json(200, web::json::value::parse("{\"ids\":[\"gen" + std::to_string(++counter) + "\"]}"));
    }
    if (path == "/drive/v3/files" && request.method == "GET") return List(params);
    if (path == "/drive/v3/files" && request.method == "POST") {
      const web::json::value body = web::json::value::parse(request.body);
      File file;
      file.id = body.has_field("id") ? body.at("id").as_string() : "id" + std::to_string(++counter);
      file.name = body.at("name").as_string();
      file.mimeType = body.has_field("mimeType") ? body.at("mimeType").as_string() : "";
      file.parent = body.has_field("parents") ? body.at("parents").at(0).as_string() : "root";
      file.modifiedTime = NextTime();
      order.push_back(file.id);
      files[file.id] = file;
      return Json(200, Describe(file));
    }
    const std::string prefix = "/drive/v3/files/";
    if (path.rfind(prefix, 0) != 0) return Error(404, "Not Found");
    std::string id = path.substr(prefix.size());
    // More than 5 characters means an id is left before the suffix: "abc/copy" gives "abc".
    const bool copy = id.size() > 5 && id.substr(id.size() - 5) == "/copy";
    if (copy) id.resize(id.size() - 5);
    auto it = files.find(id);
    if (it == files.end() || it->second.trashed) return Error(404, "File not found: " + id + ".");
    File& file = it->second;
    if (copy) {
      const web::json::value body = web::json::value::parse(request.body);
      // The twin also takes over the cached checksum, still right for the same content, and any
      // override.
      File twin = file;
      twin.id = "id" + std::to_string(++counter);
      twin.name = body.at("name").as_string();
      twin.parent = body.at("parents").at(0).as_string();
      twin.modifiedTime = NextTime();
      order.push_back(twin.id);
      files[twin.id] = twin;
      return Json(200, Describe(twin));
    }
    if (request.method == "DELETE") {
      // The record is marked rather than erased, so its id in `order` still leads to a record;
      // listings and lookups by id pass over it.
      file.trashed = true;
      return FakeHttpAnswer::Status(204);
    }
    if (request.method == "PATCH") {
      const std::string add = get("addParents");
      const std::string remove = get("removeParents");
      if (!add.empty()) {
        // A move must name the current parent: from "a" to "b" takes addParents=b and
        // removeParents=a. A mismatch returns before the rename below, so nothing changes.
        if (remove != file.parent) return Error(400, "Parent mismatch");
        file.parent = add;
      }
      if (!request.body.empty()) {
        const web::json::value body = web::json::value::parse(request.body);
        if (body.has_field("name")) file.name = body.at("name").as_string();
      }
      return Json(200, Describe(file));
    }
    if (get("alt") == "media") return Media(file, request);
    return Metadata(file, get("fields"));
  }
};
