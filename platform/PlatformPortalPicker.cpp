/*
 * Lets the user pick a file through the desktop portal over D-Bus, and converts between paths and
 * file URIs. Start hands the pick to a worker, where RunPortalPick subscribes to the answer, sends
 * the request and polls for the Response signal. Its result has three meanings: no value sends the
 * pick on to a dialog program, an empty string ends it without a file, and anything else is the
 * chosen path. The cancel generation read in Start is what lets a waiting pick notice that it was
 * cancelled.
 */
#include "platform/PlatformPortalPicker.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/PlatformDBus.h"
#include "platform/PlatformDialogPicker.h"

namespace Platform {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// Raised for each request, so that picks running side by side in this process get different
// request paths.
std::atomic<unsigned> g_token{0};

// Appends one {sv} entry. Containers are closed in the reverse order of opening, as libdbus
// requires, and the value must be valid UTF-8, which callers check for text that comes from a
// request.
void AppendStringVariant(DBusMessageIter* dict, const char* key, const std::string& value) {
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
  const char* v = value.c_str();
  // libdbus takes the address of the value, which for a string is the address of the pointer.
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &v);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

// A path as the portal takes it: bytes with a terminating zero.
void AppendBytesVariant(DBusMessageIter* dict, const char* key, const std::string& value) {
  DBusMessageIter entry, variant, array;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "ay", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &array);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value.c_str());
  // The added byte is the zero that c_str() guarantees: "/tmp" goes out as five bytes.
  dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &bytes,
                                       static_cast<int>(value.size() + 1));
  dbus_message_iter_close_container(&variant, &array);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

// filters: a(sa(us)), each pattern as a glob (kind 0).
void AppendFilters(DBusMessageIter* dict, const std::vector<FileTypeFilter>& filters) {
  DBusMessageIter entry, variant, list;
  const char* key = "filters";
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a(sa(us))", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &list);
  // A filter "Images" with "*.png" and "*.jpg" becomes ("Images", [(0, "*.png"), (0, "*.jpg")]).
  for (const FileTypeFilter& f : filters) {
    DBusMessageIter item, patterns;
    dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &item);
    const char* label = f.label.c_str();
    dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &label);
    dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "(us)", &patterns);
    for (const std::string& p : f.patterns) {
      DBusMessageIter pair;
      dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pair);
      const dbus_uint32_t kind = 0;
      const char* glob = p.c_str();
      dbus_message_iter_append_basic(&pair, DBUS_TYPE_UINT32, &kind);
      dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &glob);
      dbus_message_iter_close_container(&patterns, &pair);
    }
    dbus_message_iter_close_container(&item, &patterns);
    dbus_message_iter_close_container(&list, &item);
  }
  dbus_message_iter_close_container(&variant, &list);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

// The D-Bus check stops at the first zero byte, so an embedded one is looked for separately;
// otherwise text could pass here and then be cut short when sent through c_str().
bool ValidUtf8(const std::string& text) {
  return dbus_validate_utf8(text.c_str(), nullptr) && text.find('\0') == std::string::npos;
}

// The first URI of a Response signal's results; false for any other
// response than success.
bool ReadResponse(DBusMessage* signal, std::string& uri) {
  DBusMessageIter args;
  // Types are tested before each value is read, because dbus_message_iter_get_basic writes
  // whatever type it finds into the given variable.
  if (!dbus_message_iter_init(signal, &args) ||
      dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32) {
    return false;
  }
  dbus_uint32_t response = 2;
  dbus_message_iter_get_basic(&args, &response);
  if (response != 0 || !dbus_message_iter_next(&args) ||
      dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY) {
    return false;
  }
  DBusMessageIter dict;
  dbus_message_iter_recurse(&args, &dict);
  // Past the last entry the type is DBUS_TYPE_INVALID, which ends the loop; results without "uris"
  // therefore give false.
  while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&dict, &entry);
    const char* key = nullptr;
    if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&entry, &key);
    }
    if (key && std::strcmp(key, "uris") == 0 && dbus_message_iter_next(&entry) &&
        dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&entry, &variant);
      if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return false;
      DBusMessageIter uris;
      dbus_message_iter_recurse(&variant, &uris);
      // An empty array also fails this test, since it has no first element.
      if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return false;
      const char* first = nullptr;
      dbus_message_iter_get_basic(&uris, &first);
      // Copied because the string belongs to the message, which the caller releases right after
      // this returns.
      uri = first ? first : "";
      return true;
    }
    dbus_message_iter_next(&dict);
  }
  return false;
}

void AddResponseMatch(DBusConnection* conn, const std::string& portal, const std::string& path) {
  const std::string rule = std::string("type='signal',sender='") + portal + "',interface='" +
                           kRequestInterface + "',member='Response',path='" + path + "'";
  // With no error argument libdbus sends the rule without waiting for the bus to confirm it.
  // Messages on one connection keep their order, so the rule still reaches the bus ahead of the
  // call sent later.
  dbus_bus_add_match(conn, rule.c_str(), nullptr);
}

// One pick on the worker: the request, then the wait for its answer.
// Null when the portal could not be asked at all (no bus, an error reply):
// no dialog was shown, so another picker may serve.
std::optional<std::string> RunPortalPick(const FilePickRequest& request, unsigned generation) {
  SessionBus bus;
  if (!bus.Open()) return std::nullopt;
  DBusConnection* conn = bus.Get();
  std::string sender = dbus_bus_get_unique_name(conn);
  // The request path is built from the connection's own name: ":1.42" becomes "1_42", and the
  // first pick listens on /org/freedesktop/portal/desktop/request/1_42/tarlen1.
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  // Any process on the bus can send a signal with the request's path, so
  // the answer is taken only from the connection the request went to: the
  // one that owns the portal's name.
  const std::string portal = bus.StartedNameOwner(kPortalName);
  if (portal.empty()) return std::nullopt;
  const std::string token = "tarlen" + std::to_string(++g_token);
  std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;
  // Listening before the call, so an answer that comes at once is not lost.
  AddResponseMatch(conn, portal, handle);

  // Addressed to the owner's unique name rather than the well-known one, so the call goes to the
  // same connection whose signals are accepted below.
  DBusMessage* call = dbus_message_new_method_call(portal.c_str(), kPortalPath, kChooserInterface,
                                                   request.save ? "SaveFile" : "OpenFile");
  if (call == nullptr) return std::nullopt;
  DBusMessageIter args, dict;
  dbus_message_iter_init_append(call, &args);
  const char* parent = "";
  // The title has a fixed place among the arguments, so a bad one is replaced by an empty string,
  // whereas unusable options further down are simply left out.
  const std::string title = ValidUtf8(request.title) ? request.title : std::string();
  const char* titleText = title.c_str();
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &titleText);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  AppendStringVariant(&dict, "handle_token", token);
  std::vector<FileTypeFilter> filters;
  for (const FileTypeFilter& f : request.filters) {
    // One bad pattern drops its whole filter, but the other filters are still sent.
    bool ok = ValidUtf8(f.label) && !f.patterns.empty();
    for (const std::string& p : f.patterns) ok = ok && ValidUtf8(p);
    if (ok) filters.push_back(f);
  }
  if (!filters.empty()) AppendFilters(&dict, filters);
  if (request.save && ValidUtf8(request.name) && !request.name.empty()) {
    AppendStringVariant(&dict, "current_name", request.name);
  }
  if (!request.folder.empty() && request.folder.find('\0') == std::string::npos) {
    AppendBytesVariant(&dict, "current_folder", request.folder);
  }
  dbus_message_iter_close_container(&args, &dict);

  DBusError error;
  dbus_error_init(&error);
  // The 30 seconds bound only the reply that carries the request's path, not the user's choice. An
  // error reply also comes back as null, so this one test covers refusal, timeout and a lost
  // connection.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(conn, call, 30000, &error);
  dbus_message_unref(call);
  if (reply == nullptr) {
    dbus_error_free(&error);
    return std::nullopt;
  }
  const char* answered = nullptr;
  // answered points into the reply, so it must be copied to handle before the reply is released.
  if (dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &answered, DBUS_TYPE_INVALID) &&
      answered && handle != answered) {
    // Older portals choose the request's path themselves.
    handle = answered;
    AddResponseMatch(conn, portal, handle);
  }
  dbus_error_free(&error);
  dbus_message_unref(reply);

  // The user takes as long as the user takes; a lost bus or a cancel of
  // every pick ends the wait.
  while (generation == FilePickerService::CancelGeneration() &&
         dbus_connection_read_write(conn, 100)) {
    // The queue is emptied after each read. It may already hold a Response that arrived while the
    // call above was blocking.
    while (DBusMessage* message = dbus_connection_pop_message(conn)) {
      const char* path = dbus_message_get_path(message);
      const char* from = dbus_message_get_sender(message);
      // Path and sender can be null, so both are tested before they are compared with strings.
      if (dbus_message_is_signal(message, kRequestInterface, "Response") && path &&
          handle == path && from && portal == from) {
        std::string uri;
        const bool chosen = ReadResponse(message, uri);
        dbus_message_unref(message);
        // A cancel returns an empty string, not nullopt; nullopt would make Start open a second
        // dialog.
        return chosen ? PathFromFileUri(uri) : std::string();
      }
      dbus_message_unref(message);
    }
  }
  // Reached after a cancel or a lost bus. A dialog may already have been shown, so this too is an
  // answer and not a reason to try another picker.
  return std::string();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// True promises only the portal service, not its file chooser, which is why Start keeps a
// fallback.
bool PortalPicker::IsOffered() { return SessionBusNameOffered(kPortalName); }

bool PortalPicker::Start(const FilePickRequest& request, FilePickDone done) {
  // Read before the worker starts, so a cancel that falls between the two is still seen.
  const unsigned generation = FilePickerService::CancelGeneration();
  // The request is captured by value because the worker can outlive the caller's object. Each way
  // through the worker calls done once.
  return FilePickerService::RunWorker([request, generation, done = std::move(done)] {
    const std::optional<std::string> answer = RunPortalPick(request, generation);
    if (answer) {
      done(*answer);
      return;
    }
    // A portal that runs without a file chooser: a dialog program on PATH
    // serves instead, here on the same worker.
    for (const auto program :
         {DialogProgramPicker::Program::Zenity, DialogProgramPicker::Program::Kdialog}) {
      if (DialogProgramPicker(program).IsOffered()) {
        std::string output;
        const bool chosen = DialogProgramPicker::RunAndCapture(
            DialogProgramPicker::BuildArguments(program, request), output);
        done(chosen ? DialogProgramPicker::AnswerFromOutput(std::move(output)) : std::string());
        return;
      }
    }
    done(std::string());
  });
}

std::string PathFromFileUri(const std::string& uri) {
  static const std::string kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return {};
  std::string rest = uri.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return {};
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return {};
  std::string path;
  // Starts at the slash itself, so the path stays absolute. "%20" becomes 2 * 16 + 0 = 32, a
  // space; a '%' without two hex digits after it, as in "/50%", is kept as it stands.
  for (size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
        HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // A zero byte names no file; the program's paths are UTF-8.
  if (!ValidUtf8(path)) return {};
  return path;
}

std::string FileUriFromPath(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  // The byte must be unsigned: a signed one above 0x7F would give a negative index into kHex. The
  // two bytes of "é", C3 and A9, become "%C3%A9".
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool SessionBusNameOffered(const std::string& name) {
  SessionBus bus;
  if (!bus.Open()) return false;
  return bus.NameOffered(name);
}

}  // namespace Platform
